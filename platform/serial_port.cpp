#include "platform/serial_port.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <QtGlobal>
#include <cerrno>
#include <cstring>
#include <termios.h>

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

QStringList portListEntries() {
  QStringList entries;
  for (int n = 1; n <= 32; ++n) entries << QStringLiteral("COM%1").arg(n);
  return entries;
}

QString portsFolder() { return configHome() + QStringLiteral("/Vyk/ports"); }

QString portDevicePath(int portNumber) {
  const QString link = portsFolder() + QStringLiteral("/COM") + QString::number(portNumber);
  if (QFileInfo(link).isSymLink() || QFileInfo::exists(link)) return link;
  return QStringLiteral("/dev/ttyS") + QString::number(portNumber - 1);
}

SerialPort::SerialPort(QObject* parent) : QObject(parent) {}

SerialPort::~SerialPort() {
  if (port_ && port_->isOpen()) port_->close();
}

QString SerialPort::describe(const QString& reason) const {
  QString where = devicePath_;
  const QFileInfo info(devicePath_);
  if (info.isSymLink()) where += QStringLiteral(" (-> %1)").arg(info.symLinkTarget());
  return where + QStringLiteral(": ") + reason;
}

bool SerialPort::open(int portNumber, const QString& lineSettings) {
  if (isOpen()) close();
  devicePath_ = portDevicePath(portNumber);
  QString why;
  const auto settings = parseLineSettings(lineSettings, &why);
  if (!settings) {
    error_ = describe(why);
    return false;
  }
  if (!port_) {
    port_ = new QSerialPort(this);
    connect(port_, &QSerialPort::readyRead, this, &SerialPort::onReadyRead);
    connect(port_, &QSerialPort::errorOccurred, this, &SerialPort::onError);
  }
  // Open the device the link points to, so that two names of one device
  // share one lock.
  QString target = devicePath_;
  const QFileInfo info(devicePath_);
  if (info.isSymLink() && !info.canonicalFilePath().isEmpty()) target = info.canonicalFilePath();
  port_->setPortName(target);
  if (!port_->open(QIODevice::ReadWrite)) {
    error_ = describe(port_->errorString());
    return false;
  }
  const bool configured = port_->setBaudRate(settings->baud) && port_->setParity(settings->parity) &&
                          port_->setDataBits(settings->dataBits) && port_->setStopBits(settings->stopBits) &&
                          port_->setFlowControl(QSerialPort::NoFlowControl);
  if (!configured) {
    error_ = describe(port_->errorString());
    port_->close();
    return false;
  }
  // QSerialPort leaves the line raw (no echo, no line editing, no character
  // translation); make sure no software flow control eats byte 17. A port
  // that keeps it on would lose the end of every answer: refuse it.
  if (!switchOffSoftwareFlowControl(port_->handle(), &why)) {
    error_ = describe(QStringLiteral("cannot switch software flow control off (%1)").arg(why));
    port_->close();
    return false;
  }
  notify_ = false;
  announcePending_ = false;
  error_.clear();
  return true;
}

bool SerialPort::isOpen() const { return port_ && port_->isOpen(); }

void SerialPort::close() {
  if (!isOpen()) return;
  drain();
  port_->close();
  notify_ = false;
}

bool SerialPort::readAll(QByteArray* out) {
  out->clear();
  if (!isOpen()) {
    error_ = describe(QStringLiteral("the port is not open"));
    return false;
  }
  *out = port_->readAll();
  return true;
}

bool SerialPort::discardInput() {
  QByteArray dropped;
  if (!readAll(&dropped)) return false;
  port_->clear(QSerialPort::Input);
  return true;
}

bool SerialPort::write(const QByteArray& bytes) {
  if (!isOpen()) {
    error_ = describe(QStringLiteral("the port is not open"));
    return false;
  }
  if (port_->write(bytes) != bytes.size()) {
    error_ = describe(port_->errorString());
    return false;
  }
  port_->flush();
  return true;
}

bool SerialPort::drain() {
  if (!isOpen()) return false;
  while (port_->bytesToWrite() > 0) {
    if (!port_->waitForBytesWritten(2000)) {
      error_ = describe(port_->errorString());
      return false;
    }
  }
  if (::tcdrain(port_->handle()) != 0) {
    error_ = describe(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  return true;
}

void SerialPort::setReceiveNotification(bool on) {
  notify_ = on;
  if (on && isOpen() && port_->bytesAvailable() > 0 && !announcePending_) {
    announcePending_ = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
          announcePending_ = false;
          if (notify_ && isOpen() && port_->bytesAvailable() > 0) emit dataReceived();
        },
        Qt::QueuedConnection);
  }
}

void SerialPort::onReadyRead() {
  if (notify_) emit dataReceived();
}

void SerialPort::onError(QSerialPort::SerialPortError error) {
  if (!isOpen()) return;
  // A read that fails on an open port means the device is gone (a removed
  // adapter, a closed pseudo-terminal); left open, the port would signal
  // readable again and again.
  if (error != QSerialPort::ResourceError && error != QSerialPort::ReadError) return;
  const QString reason =
      describe(QStringLiteral("the device is gone, the port was closed (%1)").arg(port_->errorString()));
  port_->clearError();
  port_->close();
  notify_ = false;
  error_ = reason;
  emit portLost(reason);
}

}  // namespace vyk::platform
