#pragma once
// A real X server (Xvfb) of the test's own. It picks a free display number
// itself and tells it when it accepts connections (-displayfd), so tests
// running side by side, and anything else on the machine, never share one.
// The destructor ends it, whatever the test did.

#include <QProcess>
#include <QSize>
#include <QString>
#include <QTest>
#include <csignal>
#include <sys/types.h>

namespace vyk::test {

class XServer {
 public:
  // Waits up to startMs for the server to accept connections; ok() says
  // whether it does. Its one screen is `screen` large.
  explicit XServer(int startMs = 30000, QSize screen = QSize(1280, 1024)) {
    server_.setProgram(QStringLiteral("Xvfb"));
    // -displayfd 1: the display number on standard output once the server
    // listens. No TCP, and no reset when its last client leaves.
    server_.setArguments({QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                          QStringLiteral("tcp"), QStringLiteral("-noreset"), QStringLiteral("-screen"),
                          QStringLiteral("0"),
                          QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height())});
    server_.setProcessChannelMode(QProcess::SeparateChannels);
    server_.start();
    if (!server_.waitForStarted(startMs)) {
      error_ = server_.errorString();
      return;
    }
    if (!QTest::qWaitFor([this] { return server_.canReadLine() || server_.state() == QProcess::NotRunning; }, startMs)) {
      error_ = QStringLiteral("no display number within %1 ms").arg(startMs);
      return;
    }
    const QString number = QString::fromLatin1(server_.readLine()).trimmed();
    if (number.isEmpty()) {
      error_ = QStringLiteral("Xvfb ended: %1").arg(QString::fromLocal8Bit(server_.readAllStandardError()));
      return;
    }
    display_ = QLatin1Char(':') + number;
  }
  ~XServer() {
    if (server_.state() != QProcess::NotRunning) {
      server_.kill();
      server_.waitForFinished(10000);
    }
  }
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  bool ok() const { return !display_.isEmpty(); }
  QString error() const { return error_; }
  // ":N", for DISPLAY.
  QString display() const { return display_; }
  pid_t pid() const { return static_cast<pid_t>(server_.processId()); }
  void signal(int signo) {
    if (server_.state() != QProcess::NotRunning) ::kill(pid(), signo);
  }
  // True once the server has ended (reaped).
  bool waitForEnd(int ms) { return server_.state() == QProcess::NotRunning || server_.waitForFinished(ms); }

 private:
  QProcess server_;
  QString display_;
  QString error_;
};

}  // namespace vyk::test
