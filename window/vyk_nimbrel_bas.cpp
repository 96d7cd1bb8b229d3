#include "window/vyk_nimbrel_bas.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QMessageBox>
#include <cstdio>
#include <dlfcn.h>

#include "platform/close_signals.h"
#include "platform/display_loss.h"
#include "platform/folders.h"
#include "platform/free_image.h"
#include "platform/modal_dialog.h"
#include "base/app_title.h"
#include "window/program_state.h"
#include "window/vyk_nimbrel_form.h"

namespace VykNimbrelBas {
namespace {
vyk::VykNimbrelForm* g_form = nullptr;

// True when the program draws on an X server whose connection is in error
// (it broke: the server died or was stopped). Asked of libxcb, which the
// platform plugin has loaded, so the program needs no X library of its own;
// false on any other platform.
bool xConnectionBroken() {
#if QT_CONFIG(xcb)
  if (QCoreApplication::closingDown()) return false;
  const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
  const auto* x11 = app ? app->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
  if (!connection) return false;
  using HasError = int (*)(xcb_connection_t*);
  static const auto hasError = reinterpret_cast<HasError>(::dlsym(RTLD_DEFAULT, "xcb_connection_has_error"));
  return hasError && hasError(connection) != 0;
#else
  return false;
#endif
}
}  // namespace

vyk::VykNimbrelForm* mainForm() { return g_form; }

bool requestClose() {
  vyk::VykNimbrelForm* form = g_form;
  if (!form) return false;
  return form->closeOnSystemOrder();
}

void installCloseOnSignals() {
  QString error;
  if (!vyk::platform::installCloseSignals([] { requestClose(); }, &error))
    std::fprintf(stderr, "Vyk_Nimbrel: SIGTERM handling: %s\n", qPrintable(error));
}

void installCloseOnDisplayLoss() {
  vyk::platform::installDisplayLossClose(xConnectionBroken, [] {
    if (g_form) g_form->closeOnLostDisplay();
  });
}

void windowUp() {
  vyk::platform::armCloseSignals();
  vyk::platform::armDisplayLossClose();
}

void windowClosed() { vyk::platform::programClosed(); }

void EnableCloseButton(QWidget* window, bool enable) {
  if (!window || window->testAttribute(Qt::WA_DontShowOnScreen)) return;
  if (window->windowFlags().testFlag(Qt::WindowCloseButtonHint) == enable) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::WindowCloseButtonHint, enable);
  if (visible) window->show();  // changing the flags hides a shown window
}

bool Main(vyk::ProgramState& program) {
  program.objectSafety = {true, true};
  program.AppTitle = vyk::appTitle();
  if (!takeSingleInstanceLock()) {
    // Said, since the terminal that started this one may not be the one of
    // the instance that runs.
    std::fprintf(stderr, "%s: this start ends\n", qPrintable(runsAlreadyText()));
    return false;
  }
  installDownloadedUpdater(vyk::platform::programFolder());

  g_form = new vyk::VykNimbrelForm(program);
  g_form->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(g_form, &QObject::destroyed, [] { g_form = nullptr; });
  g_form->Form_Load();

  if (program.FreeImageAvailable && !vyk::platform::FreeImageLibrary::initialise()) {
    std::fprintf(stderr, "Vyk_Nimbrel: FreeImage: %s\n", qPrintable(vyk::platform::FreeImageLibrary::error()));
    QMessageBox box(QMessageBox::Warning, program.AppTitle, freeImageMissingText(vyk::platform::programFolder()),
                    QMessageBox::Ok);
    vyk::platform::execModal(box);
  }
  return true;
}

}  // namespace VykNimbrelBas
