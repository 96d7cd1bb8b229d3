#include "platform/serial_port.h"
#include "platform/serial_line_speed.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>
#include <utility>

namespace vyk::platform {

namespace {

QString configHome() {
  const QByteArray xdg = qgetenv("XDG_CONFIG_HOME");
  if (!xdg.isEmpty() && QDir::isAbsolutePath(QFile::decodeName(xdg))) return QFile::decodeName(xdg);
  return QDir::homePath() + QStringLiteral("/.config");
}

}  // namespace

std::optional<LineSettings> parseLineSettings(const QString& text, QString* error) {
  auto fail = [&](const QString& why) -> std::optional<LineSettings> {
    if (error)
      *error = QStringLiteral("bad line settings \"%1\": %2 (expected baud,parity,data bits,stop bits, such as 9600,n,8,1)")
                   .arg(text, why);
    return std::nullopt;
  };
  const QStringList parts = text.split(QLatin1Char(','));
  if (parts.size() != 4) return fail(QStringLiteral("four fields are needed"));
  LineSettings s;
  bool ok = false;
  const qint64 baud = parts[0].trimmed().toLongLong(&ok);
  if (!ok || baud <= 0 || baud > 4000000) return fail(QStringLiteral("baud rate \"%1\"").arg(parts[0].trimmed()));
  s.baud = static_cast<qint32>(baud);

  const QString parity = parts[1].trimmed().toLower();
  if (parity == QLatin1String("n")) s.parity = QSerialPort::NoParity;
  else if (parity == QLatin1String("e")) s.parity = QSerialPort::EvenParity;
  else if (parity == QLatin1String("o")) s.parity = QSerialPort::OddParity;
  else if (parity == QLatin1String("m")) s.parity = QSerialPort::MarkParity;
  else if (parity == QLatin1String("s")) s.parity = QSerialPort::SpaceParity;
  else return fail(QStringLiteral("parity \"%1\" is not one of n, e, o, m, s").arg(parts[1].trimmed()));

  const QString data = parts[2].trimmed();
  if (data == QLatin1String("5")) s.dataBits = QSerialPort::Data5;
  else if (data == QLatin1String("6")) s.dataBits = QSerialPort::Data6;
  else if (data == QLatin1String("7")) s.dataBits = QSerialPort::Data7;
  else if (data == QLatin1String("8")) s.dataBits = QSerialPort::Data8;
  else return fail(QStringLiteral("data bits \"%1\" are not 5 to 8").arg(data));

  const QString stop = parts[3].trimmed();
  if (stop == QLatin1String("1")) s.stopBits = QSerialPort::OneStop;
  else if (stop == QLatin1String("1.5")) s.stopBits = QSerialPort::OneAndHalfStop;
  else if (stop == QLatin1String("2")) s.stopBits = QSerialPort::TwoStop;
  else return fail(QStringLiteral("stop bits \"%1\" are not 1, 1.5 or 2").arg(stop));
  return s;
}

std::optional<int> portNumberFromEntry(const QString& entry) {
  bool ok = false;
  const int n = entry.mid(3).trimmed().toShort(&ok);
  if (!ok || n < 1) return std::nullopt;
  return n;
}

bool switchOffSoftwareFlowControl(int fd, QString* why) {
  constexpr tcflag_t kOff = IXON | IXOFF | IXANY | ISTRIP | INLCR | IGNCR | ICRNL;
  auto fail = [why] {
    if (why) *why = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  };
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) return fail();
  tio.c_iflag &= ~kOff;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return fail();
  // tcsetattr succeeds when any of the changes took; check that these did.
  termios now{};
  if (::tcgetattr(fd, &now) != 0) return fail();
  if ((now.c_iflag & kOff) != 0) {
    if (why) *why = QStringLiteral("the terminal keeps software flow control on");
    return false;
  }
  return true;
}

QString portsFolder() { return configHome() + QStringLiteral("/Vyk/ports"); }

QString portDevicePath(int portNumber) {
  const QString link = portsFolder() + QStringLiteral("/COM") + QString::number(portNumber);
  if (QFileInfo(link).isSymLink() || QFileInfo::exists(link)) return link;
  return QStringLiteral("/dev/ttyS") + QString::number(portNumber - 1);
}

SerialPort::SerialPort(QObject* parent) : QObject(parent), pace_(new QTimer(this)) {
  pace_->setSingleShot(true);
  pace_->setTimerType(Qt::PreciseTimer);
  connect(pace_, &QTimer::timeout, this, &SerialPort::onPace);
}

SerialPort::~SerialPort() { closeDevice(); }

QString SerialPort::describe(const QString& reason) const {
  QString where = devicePath_;
  const QFileInfo info(devicePath_);
  if (info.isSymLink()) where += QStringLiteral(" (-> %1)").arg(info.symLinkTarget());
  return where + QStringLiteral(": ") + reason;
}

namespace {

QString systemError(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

std::optional<speed_t> speedOf(qint32 baud) {
  static const std::pair<qint32, speed_t> speeds[] = {
      {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
      {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
      {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
      {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
      {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
      {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
  };
  for (const auto& [rate, speed] : speeds)
    if (rate == baud) return speed;
  return std::nullopt;
}

// Raw line, no flow control, the given speed and framing. An empty text when
// done, else why not.
QString configureLine(int fd, const LineSettings& s) {
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0)
    return errno == ENOTTY ? QStringLiteral("not a serial device") : systemError(errno);
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~static_cast<tcflag_t>(CRTSCTS | CSIZE | CSTOPB | PARENB | PARODD | CMSPAR);
  // No software flow control either: byte 17 ends every answer.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | ISTRIP | INLCR | IGNCR | ICRNL | INPCK);
  switch (s.dataBits) {
    case QSerialPort::Data5: tio.c_cflag |= CS5; break;
    case QSerialPort::Data6: tio.c_cflag |= CS6; break;
    case QSerialPort::Data7: tio.c_cflag |= CS7; break;
    default: tio.c_cflag |= CS8; break;
  }
  switch (s.parity) {
    case QSerialPort::EvenParity: tio.c_cflag |= PARENB; break;
    case QSerialPort::OddParity: tio.c_cflag |= PARENB | PARODD; break;
    case QSerialPort::MarkParity: tio.c_cflag |= PARENB | CMSPAR | PARODD; break;
    case QSerialPort::SpaceParity: tio.c_cflag |= PARENB | CMSPAR; break;
    default: break;
  }
  if (s.stopBits == QSerialPort::TwoStop) tio.c_cflag |= CSTOPB;
  else if (s.stopBits == QSerialPort::OneAndHalfStop) return QStringLiteral("1.5 stop bits are not supported here");
  // One speed for both directions. The terminal keeps its settings from the
  // last session: a rate without a B constant (56000) leaves the input speed
  // as a number of its own, and a B constant set here would change only the
  // output speed. With no input speed of its own, the input runs at the
  // output speed. A rate without a B constant is set afterwards through
  // termios2, for both directions.
  tio.c_cflag &= ~static_cast<tcflag_t>(CIBAUD);
  const auto speed = speedOf(s.baud);
  ::cfsetispeed(&tio, speed ? *speed : B38400);
  ::cfsetospeed(&tio, speed ? *speed : B38400);
  // Reads never wait (the descriptor does not block); with a minimum of one
  // character, "nothing yet" reads as EAGAIN and a hung-up line as 0.
  tio.c_cc[VMIN] = 1;
  tio.c_cc[VTIME] = 0;
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) return systemError(errno);
  if (!speed) {
    if (const int e = setAnyLineSpeed(fd, s.baud); e != 0)
      return QStringLiteral("the baud rate %1 cannot be set (%2)").arg(s.baud).arg(systemError(e));
  }
  // An adapter that honours split speeds would send at one rate and misread
  // the answers at the other. An input speed of 0 means the output speed.
  int input = 0, output = 0;
  if (const int e = readLineSpeeds(fd, &input, &output); e != 0)
    return QStringLiteral("the line speeds cannot be read back (%1)").arg(systemError(e));
  if (input != 0 && input != output)
    return QStringLiteral("the line receives at %1 baud and sends at %2 baud, not both at %3 baud")
        .arg(input)
        .arg(output)
        .arg(s.baud);
  return QString();
}

}  // namespace

bool SerialPort::open(int portNumber, const QString& lineSettings) {
  if (isOpen()) close();
  devicePath_ = portDevicePath(portNumber);
  QString why;
  const auto settings = parseLineSettings(lineSettings, &why);
  if (!settings) {
    error_ = describe(why);
    return false;
  }
  const int fd = ::open(QFile::encodeName(devicePath_).constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error_ = describe(systemError(errno));
    return false;
  }
  // The lock belongs to the device itself, whatever name opened it.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    const int e = errno;
    ::close(fd);
    error_ = describe(e == EWOULDBLOCK ? QStringLiteral("the port is in use by another program") : systemError(e));
    return false;
  }
  why = configureLine(fd, *settings);
  if (!why.isEmpty()) {
    ::close(fd);
    error_ = describe(why);
    return false;
  }
  // configureLine asked for no software flow control; a port that keeps it
  // on would lose the end of every answer (byte 17): refuse it.
  if (!switchOffSoftwareFlowControl(fd, &why)) {
    ::close(fd);
    error_ = describe(QStringLiteral("cannot switch software flow control off (%1)").arg(why));
    return false;
  }
  fd_ = fd;
  baud_ = settings->baud;
  received_.clear();
  readable_ = new QSocketNotifier(fd_, QSocketNotifier::Read, this);
  connect(readable_, &QSocketNotifier::activated, this, &SerialPort::onReadable);
  notify_ = false;
  announcePending_ = false;
  error_.clear();
  return true;
}

bool SerialPort::isOpen() const { return fd_ >= 0; }

void SerialPort::closeDevice() {
  pace_->stop();
  watchDeferred_ = false;
  notify_ = false;
  received_.clear();
  if (fd_ < 0) return;
  delete readable_;
  readable_ = nullptr;
  ::close(fd_);
  fd_ = -1;
}

void SerialPort::close() {
  if (!isOpen()) return;
  drain();
  closeDevice();
}

bool SerialPort::pull() {
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd_, buffer, sizeof buffer);
    if (n > 0) {
      received_.append(buffer, n);
      // A short read took all there was; no second call to hear so.
      if (n < static_cast<ssize_t>(sizeof buffer)) return true;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
    lose(n == 0 ? QStringLiteral("the line was hung up") : systemError(errno));
    return false;
  }
}

void SerialPort::lose(const QString& why) {
  // A read that fails on an open port means the device is gone (a removed
  // adapter, a closed pseudo-terminal); left open, the port would signal
  // readable again and again.
  const QString reason = describe(QStringLiteral("the device is gone, the port was closed (%1)").arg(why));
  closeDevice();
  error_ = reason;
  // Reported from the event loop: the loss may be found inside a read.
  QMetaObject::invokeMethod(this, [this, reason] { emit portLost(reason); }, Qt::QueuedConnection);
}

bool SerialPort::readAll(QByteArray* out) {
  out->clear();
  if (!isOpen()) {
    error_ = describe(QStringLiteral("the port is not open"));
    return false;
  }
  // The read that led to the announcement under way took all there was: the
  // receiver's first read takes what it brought without asking the line
  // again a few microseconds later. Any other read asks the line.
  if (!std::exchange(justRead_, false) && !pull()) return false;
  out->swap(received_);
  return true;
}

bool SerialPort::discardInput() {
  if (!isOpen()) {
    error_ = describe(QStringLiteral("the port is not open"));
    return false;
  }
  received_.clear();
  justRead_ = false;
  // The system throws away what it holds; the line is read only when it
  // refuses, which finds a device that has gone (one that is gone without
  // refusing is found by the next read of the line).
  if (::tcflush(fd_, TCIFLUSH) != 0) {
    if (!pull()) return false;
    received_.clear();
  }
  return true;
}

bool SerialPort::write(const QByteArray& bytes) {
  if (!isOpen()) {
    error_ = describe(QStringLiteral("the port is not open"));
    return false;
  }
  qsizetype done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd_, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
    if (n > 0) {
      done += n;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // The output buffer is full: wait for the line to take more.
      pollfd p{fd_, POLLOUT, 0};
      if (::poll(&p, 1, 2000) > 0 && !(p.revents & (POLLERR | POLLHUP | POLLNVAL))) continue;
      error_ = describe(QStringLiteral("the line takes no more characters"));
      return false;
    }
    error_ = describe(systemError(n < 0 ? errno : EIO));
    return false;
  }
  // The answer cannot be complete before the command and a batch have
  // crossed the line.
  if (notify_ && batch_ > 1) pace(static_cast<int>(bytes.size()) + batch_);
  return true;
}

bool SerialPort::drain() {
  if (!isOpen()) return false;
  if (::tcdrain(fd_) != 0) {
    error_ = describe(systemError(errno));
    return false;
  }
  return true;
}

void SerialPort::pace(int characters) {
  if (!isOpen()) return;
  readable_->setEnabled(false);
  watchDeferred_ = false;
  // 10 bits a character, and one character more for the scheduler.
  const qint64 ms = (static_cast<qint64>(characters + 1) * 10 * 1000 + baud_ - 1) / std::max<qint32>(baud_, 1);
  pace_->start(static_cast<int>(std::clamp<qint64>(ms, 1, 60000)));
}

void SerialPort::watch() {
  pace_->stop();
  watchDeferred_ = false;
  if (readable_) readable_->setEnabled(true);
}

void SerialPort::watchSoon() {
  if (!announcing_ || !isOpen()) return watch();
  pace_->start(0);
  watchDeferred_ = true;
}

void SerialPort::announce() {
  const bool outer = std::exchange(announcing_, true);
  justRead_ = true;
  emit dataReceived();
  justRead_ = false;
  announcing_ = outer;
  // The rest of the batch is read by the clock, unless the receiver has
  // already set the pace (with a write).
  if (!isOpen() || (pace_->isActive() && !watchDeferred_)) return;
  if (notify_ && batch_ > 1)
    pace(batch_);
  else
    watch();
}

void SerialPort::setReceiveNotification(bool on) {
  notify_ = on;
  // Off: the line is still watched, so that a device that goes away is
  // noticed and what arrives is kept.
  watchSoon();
  // What has been read already is announced at once; what the line still
  // holds is announced when the line is read next (watched or paced), so
  // the line is not read here as well.
  if (on && isOpen() && !announcePending_) {
    if (received_.isEmpty()) return;
    announcePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          announcePending_ = false;
          if (notify_ && isOpen() && !received_.isEmpty()) emit dataReceived();
        },
        Qt::QueuedConnection);
  }
}

void SerialPort::setReceiveBatch(int characters) {
  batch_ = std::clamp(characters, 1, 4096);
  if (batch_ == 1 && pace_->isActive()) watchSoon();
}

void SerialPort::onReadable() {
  if (!pull()) return;
  if (!notify_ || received_.isEmpty()) return;
  announce();
}

void SerialPort::onPace() {
  if (!isOpen() || !pull()) return;
  if (!notify_) return watch();
  if (received_.isEmpty()) {
    // Nothing yet (a slow answer, or none): the first character will wake
    // the receiver.
    watch();
    return;
  }
  announce();
}

}  // namespace vyk::platform
