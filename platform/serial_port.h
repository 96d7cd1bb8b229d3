#pragma once
// The serial port of the device link, on the system's terminal interface
// (termios) with a socket notifier on the window's event loop.
//
// Ports are named as the settings name them, "COM1" to "COM32". Port n is the
// device that $XDG_CONFIG_HOME/Vyk/ports/COMn links to (default
// ~/.config/Vyk/ports/COMn, for example a link to /dev/ttyUSB0), or
// /dev/ttyS<n-1> when there is no such link.
//
// The line is opened raw with no flow control at all: the unit ends every
// answer with byte 17, which must arrive as it is (no XON/XOFF handling).
// The device is locked (flock) while open, so two names of one device share
// one lock. Received characters are announced by dataReceived() on the
// thread that owns the port (the GUI thread), while receive notification is
// on. Every error text names the device path and gives the system's reason.
//
// The unit answers in 15-character blocks, a character per millisecond at
// 9600 baud. Watching the line wakes the program for every character, which
// costs far more than the character is worth, so a receiver can ask for a
// batch: after a write, or once characters have come, the port stops
// watching and reads again when the batch has had time to arrive at the
// line's speed; what has come by then is announced. When nothing has come,
// it watches the line again, so no character waits unannounced.
//
// A port that goes away while open (device unplugged, pseudo-terminal closed)
// is closed and reported once through portLost(); it is never polled again.
//
// The working members are virtual so that tests can put a scripted port in
// its place.

#include <QByteArray>
#include <QObject>
#include <QSerialPort>
#include <QString>
#include <QSocketNotifier>
#include <QStringList>
#include <QTimer>
#include <optional>

#include "platform/port_list.h"

namespace vyk::platform {

// Line settings such as "9600,n,8,1": baud, parity (n, e, o, m, s), data
// bits (5 to 8), stop bits (1, 1.5 or 2).
struct LineSettings {
  qint32 baud = 9600;
  QSerialPort::Parity parity = QSerialPort::NoParity;
  QSerialPort::DataBits dataBits = QSerialPort::Data8;
  QSerialPort::StopBits stopBits = QSerialPort::OneStop;
};

// Parses line settings text; on bad text returns nothing and, when error is
// given, a reason naming the text.
std::optional<LineSettings> parseLineSettings(const QString& text, QString* error = nullptr);

// The port number of a port list entry: the text from its fourth character
// on, trimmed, as a 16-bit integer ("COM12" gives 12). Nothing when that is
// not a number of 1 or more.
std::optional<int> portNumberFromEntry(const QString& entry);

// The port list (portListEntries, portListEntry) is in platform/port_list.h.

// Switches software flow control (XON/XOFF) and the input translations off
// on an open terminal, so that byte 17 and carriage returns arrive as sent,
// and reads the settings back to be sure they hold. False, with the
// system's reason in why, when the terminal refuses or keeps them on.
bool switchOffSoftwareFlowControl(int fd, QString* why);

// $XDG_CONFIG_HOME/Vyk/ports (default ~/.config/Vyk/ports).
QString portsFolder();

// The device path of port n: the link in portsFolder() when one exists
// (dangling or not), else /dev/ttyS<n-1>.
QString portDevicePath(int portNumber);

class SerialPort : public QObject {
  Q_OBJECT
 public:
  explicit SerialPort(QObject* parent = nullptr);
  ~SerialPort() override;

  // Opens port n with the line settings text. False on failure, with
  // errorString() set to "<device path>: <reason>". Receive notification is
  // off after opening.
  virtual bool open(int portNumber, const QString& lineSettings);
  virtual bool isOpen() const;
  // Sends what is still queued for writing, waits until it has left the
  // line, then closes. Nothing when the port is closed.
  virtual void close();

  // Everything received and not yet read. Fails (false, errorString() set)
  // when the port is not open.
  virtual bool readAll(QByteArray* out);
  // Throws away everything received and not yet read, including what the
  // system holds but has not announced yet. Fails when the port is not open.
  virtual bool discardInput();
  // Queues the bytes and pushes out as much as the line takes at once.
  // Fails when the port is not open or the system refuses the write.
  virtual bool write(const QByteArray& bytes);
  // Sends everything queued for writing and waits until it has left the line.
  virtual bool drain();

  // Receive notification: dataReceived() is emitted for arriving characters
  // only while this is on. Turning it on with characters already waiting
  // announces them too: those the port has read at once, those the line
  // still holds when the port reads the line next.
  virtual void setReceiveNotification(bool on);
  // While notification is on: after a write or an announcement, announce
  // again once this many more characters have had time to arrive (1, the
  // default: as soon as any arrives). Kept over closing and opening.
  virtual void setReceiveBatch(int characters);

  QString devicePath() const { return devicePath_; }
  QString errorString() const { return error_; }

 signals:
  void dataReceived();
  // The open port went away; it has been closed. Emitted once per loss.
  void portLost(const QString& reason);

 protected:
  void setErrorString(const QString& text) { error_ = text; }
  bool notify_ = false;

 private:
  void onReadable();
  void onPace();
  // Reads what the line holds into the receive buffer. False when the device
  // is gone (then closed and reported).
  bool pull();
  void lose(const QString& why);
  void closeDevice();
  // Stops watching the line until `characters` have had time to arrive.
  void pace(int characters);
  void watch();
  // watch(), but inside an announcement only soon after it (see
  // announcing_).
  void watchSoon();
  // Emits dataReceived() and then paces or watches the line, whichever the
  // receiver left it to do.
  void announce();
  QString describe(const QString& reason) const;

  int fd_ = -1;
  QSocketNotifier* readable_ = nullptr;
  QTimer* pace_ = nullptr;
  QByteArray received_;
  QString devicePath_;
  QString error_;
  qint32 baud_ = 9600;
  int batch_ = 1;
  bool announcePending_ = false;
  // Inside an announcement the receiver usually writes the next command,
  // which paces the line again: a watch asked for meanwhile is left to the
  // pace clock at 0 ms, so the line's notifier is not switched on and off
  // again (each switch wakes the event loop once more). The clock watches
  // the line on its next turn unless a write has set the pace by then, also
  // when the receiver runs an event loop of its own.
  bool announcing_ = false;
  bool watchDeferred_ = false;  // the pace clock runs for watchSoon()
  // An announcement is under way right after a read of the line.
  bool justRead_ = false;
};

}  // namespace vyk::platform
