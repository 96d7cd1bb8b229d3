#include "platform/close_signals.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <sys/socket.h>
#include <unistd.h>

namespace vyk::platform {
namespace {
int g_signalPipe[2] = {-1, -1};
// Set once the program is ready to close in order.
volatile std::sig_atomic_t g_armed = 0;

void onCloseSignal(int signo) {
  if (!g_armed) {
    // Still loading: no event loop runs yet to close the window, and the
    // load may be waiting on a slow settings file.
    ::signal(signo, SIG_DFL);
    ::raise(signo);
    return;
  }
  const char c = 1;
  [[maybe_unused]] auto n = ::write(g_signalPipe[1], &c, 1);
}
}  // namespace

bool installCloseSignals(std::function<void()> close, QString* error) {
  if (g_signalPipe[0] >= 0) return true;  // installed already
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_signalPipe) != 0) {
    if (error) *error = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  auto* notifier = new QSocketNotifier(g_signalPipe[0], QSocketNotifier::Read, QCoreApplication::instance());
  QObject::connect(notifier, &QSocketNotifier::activated, notifier, [close = std::move(close)] {
    char c;
    [[maybe_unused]] auto n = ::read(g_signalPipe[0], &c, 1);
    if (close) close();
  });
  struct sigaction sa {};
  sa.sa_handler = onCloseSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = SA_RESTART;
  // A terminal or remote session that hangs up (SIGHUP) ends the program
  // the same way: with its settings saved.
  for (int signo : {SIGTERM, SIGINT, SIGHUP}) ::sigaction(signo, &sa, nullptr);
  return true;
}

void armCloseSignals() { g_armed = 1; }

}  // namespace vyk::platform
