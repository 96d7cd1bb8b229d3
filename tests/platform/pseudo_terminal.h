#pragma once
// A pseudo-terminal for tests that need a real serial device: the test holds
// the master side and plays the sensor unit; the program opens the slave
// through the port link $XDG_CONFIG_HOME/Vyk/ports/COMn.

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>

#include "platform/serial_port.h"

namespace vyk::test {

class PseudoTerminal {
 public:
  PseudoTerminal() {
    fd_ = ::posix_openpt(O_RDWR | O_NOCTTY);
    if (fd_ < 0 || ::grantpt(fd_) != 0 || ::unlockpt(fd_) != 0) {
      closeMaster();
      return;
    }
    slave_ = QString::fromLocal8Bit(::ptsname(fd_));
    termios tio{};
    ::tcgetattr(fd_, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd_, TCSANOW, &tio);
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) | O_NONBLOCK);
  }
  ~PseudoTerminal() { closeMaster(); }
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  bool ok() const { return fd_ >= 0; }
  int masterFd() const { return fd_; }
  QString slavePath() const { return slave_; }

  // Links the slave as port n of the settings' port list.
  bool linkAs(int portNumber) const {
    const QString folder = platform::portsFolder();
    QDir().mkpath(folder);
    return QFile::link(slave_, folder + QStringLiteral("/COM") + QString::number(portNumber));
  }

  bool write(const QByteArray& bytes) const {
    return fd_ >= 0 && ::write(fd_, bytes.constData(), bytes.size()) == bytes.size();
  }

  // What the program has written, waiting up to waitMs for the first byte.
  QByteArray read(int waitMs = 0) const {
    QByteArray out;
    if (fd_ < 0) return out;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0 || !(p.revents & POLLIN)) return out;
    char buf[4096];
    for (;;) {
      const ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n <= 0) break;
      out.append(buf, n);
    }
    return out;
  }

  void closeMaster() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  QString slave_;
};

}  // namespace vyk::test
