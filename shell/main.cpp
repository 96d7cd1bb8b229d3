// Vyk_Nimbrel: watches the sky over an observatory and says whether it is
// safe to observe.

#include <QApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

#include "shell/vyk_nimbrel_bas.h"
#include "shell/vyk_nimbrel_form.h"

namespace {
int g_signalPipe[2] = {-1, -1};

void onSignal(int) {
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}

// SIGTERM and SIGINT ask the main window to close, as its close button does:
// a close refused while automation clients are attached keeps running.
void installCloseOnSignals(QApplication& app) {
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0) return;
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, &app);
  QObject::connect(notifier, &QSocketNotifier::activated, &app, [] {
    char c;
    [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
    if (auto* form = VykNimbrelBas::mainForm()) form->close();
  });
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  ::sigaction(SIGTERM, &sa, nullptr);
  ::sigaction(SIGINT, &sa, nullptr);
}
}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vyk_Nimbrel"));
  QApplication::setOrganizationName(QStringLiteral("Vyk"));
  installCloseOnSignals(app);
  // The end of the desktop session closes the window like its close button.
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager& manager) {
    auto* form = VykNimbrelBas::mainForm();
    if (form && !form->close()) manager.cancel();
  });

  if (!VykNimbrelBas::Main()) return 0;  // another instance runs
  app.exec();
  return 0;
}
