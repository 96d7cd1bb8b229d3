#include "window/vyk_nimbrel_bas.h"

#include <QCoreApplication>
#include <QMessageBox>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/folders.h"
#include "platform/free_image.h"
#include "platform/modal_dialog.h"
#include "base/app_title.h"
#include "window/vyk_nimbrel_form.h"

namespace VykNimbrelBas {
namespace {
vyk::VykNimbrelForm* g_form = nullptr;
int g_signalPipe[2] = {-1, -1};
// Set once the window has read its settings and is about to be shown.
volatile std::sig_atomic_t g_windowUp = 0;

void onCloseSignal(int signo) {
  if (!g_windowUp) {
    // Still loading: no event loop runs yet to close the window, and the
    // load may be waiting on a slow settings file. Nothing has been changed
    // that a close would save, so the signal ends the program as it would
    // without a handler.
    ::signal(signo, SIG_DFL);
    ::raise(signo);
    return;
  }
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}
}  // namespace

vyk::VykNimbrelForm* mainForm() { return g_form; }

bool RequestClose() {
  vyk::VykNimbrelForm* form = g_form;
  if (!form) return false;
  return form->closeOnSystemOrder();
}

void InstallCloseOnSignals() {
  if (g_signalPipe[0] >= 0) return;  // installed already
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
    std::perror("Vyk_Nimbrel: SIGTERM handling");
    return;
  }
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [] {
    char c;
    [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
    RequestClose();
  });
  struct sigaction sa {};
  sa.sa_handler = onCloseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // A terminal or remote session that hangs up (SIGHUP) ends the program
  // the same way: with its settings saved.
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signo, &sa, nullptr);
}

void WindowUp() { g_windowUp = 1; }

void EnableCloseButton(QWidget* window, bool enable) {
  if (!window || window->testAttribute(Qt::WA_DontShowOnScreen)) return;
  if (window->windowFlags().testFlag(Qt::WindowCloseButtonHint) == enable) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::WindowCloseButtonHint, enable);
  if (visible) window->show();  // changing the flags hides a shown window
}

bool Main() {
  SafeForScripting = true;
  SafeForInitializing = true;
  AppTitle = vyk::appTitle();
  if (!TakeSingleInstanceLock()) return false;
  InstallDownloadedUpdater(vyk::platform::programFolder());

  g_form = new vyk::VykNimbrelForm;
  g_form->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(g_form, &QObject::destroyed, [] { g_form = nullptr; });
  g_form->Form_Load();

  if (FreeImageAvailable && !vyk::platform::FreeImageLibrary::initialise()) {
    std::fprintf(stderr, "Vyk_Nimbrel: FreeImage: %s\n", qPrintable(vyk::platform::FreeImageLibrary::error()));
    QMessageBox box(QMessageBox::Warning, AppTitle, FreeImageMissingText(vyk::platform::programFolder()),
                    QMessageBox::Ok);
    vyk::platform::execModal(box);
  }
  return true;
}

}  // namespace VykNimbrelBas
