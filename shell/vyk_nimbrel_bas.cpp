/*
 * Starts the program. It sets the module flags, takes the single-instance lock, installs a
 * downloaded updater and then creates and loads the main window. Only after the load does it
 * initialise the graph image library, when its flag is set.
 */
#include "shell/vyk_nimbrel_bas.h"

#include <QMessageBox>
#include <cstdio>

#include "platform/folders.h"
#include "platform/free_image.h"
#include "shell/app_title.h"
#include "shell/vyk_nimbrel_form.h"

namespace VykNimbrelBas {
namespace {
// Cleared when the window is destroyed. Because the window deletes itself on close, mainForm
// returns null after that.
vyk::VykNimbrelForm* g_form = nullptr;
}  // namespace

vyk::VykNimbrelForm* mainForm() { return g_form; }

void EnableCloseButton(QWidget* window, bool enable) {
  // Windows never shown on screen are left alone.
  if (!window || window->testAttribute(Qt::WA_DontShowOnScreen)) return;
  // A flag that already matches changes nothing, so a shown window is not shown again.
  if (window->windowFlags().testFlag(Qt::WindowCloseButtonHint) == enable) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::WindowCloseButtonHint, enable);
  if (visible) window->show();  // changing the flags hides a shown window
}

bool Main() {
  SafeForScripting = true;
  SafeForInitializing = true;
  SensorTempValid = false;
  RHTempValid = false;
  AmbientValid = false;
  AppTitle = vyk::appTitle();
  if (!TakeSingleInstanceLock()) return false;
  InstallDownloadedUpdater(vyk::platform::programFolder());

  g_form = new vyk::VykNimbrelForm;
  g_form->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(g_form, &QObject::destroyed, [] { g_form = nullptr; });
  g_form->Form_Load();

  // A failed initialisation only warns: the start still returns true.
  if (FreeImageAvailable && !vyk::platform::FreeImageLibrary::initialise()) {
    std::fprintf(stderr, "Vyk_Nimbrel: FreeImage: %s\n", qPrintable(vyk::platform::FreeImageLibrary::error()));
    QMessageBox::warning(nullptr, AppTitle, FreeImageMissingText(vyk::platform::programFolder()));
  }
  return true;
}

}  // namespace VykNimbrelBas
