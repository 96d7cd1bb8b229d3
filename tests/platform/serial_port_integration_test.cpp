#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTemporaryFile>
#include <QTest>

#include "platform/serial_port.h"
#include "tests/platform/pseudo_terminal.h"
#include "tests/support/test_env.h"
#include "tools/simunit/lib/line_speed.h"

using namespace vyk::platform;
using vyk::test::PseudoTerminal;

namespace {

// Waits for the port to announce data, then reads all of it.
QByteArray receive(SerialPort& port, int expected) {
  QByteArray got;
  QElapsedTimer t;
  t.start();
  while (got.size() < expected && t.elapsed() < 5000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QByteArray chunk;
    if (port.readAll(&chunk)) got += chunk;
  }
  return got;
}

// A pseudo-terminal, and a port opened on it through the link COM<n>.
struct LinkedPort {
  PseudoTerminal pty;
  SerialPort port;

  ::testing::AssertionResult open(int n, const char* settings = "9600,n,8,1") {
    if (!pty.ok() || !pty.linkAs(n)) return ::testing::AssertionFailure() << "no pseudo-terminal linked as COM" << n;
    if (!port.open(n, QString::fromLatin1(settings))) return ::testing::AssertionFailure() << port.errorString().toStdString();
    return ::testing::AssertionSuccess();
  }
};

}  // namespace

TEST(SerialPortPty, OpensThroughTheLinkAndWrites) {
  LinkedPort linked;
  ASSERT_TRUE(linked.open(1));
  auto& [pty, port] = linked;
  EXPECT_TRUE(port.isOpen());
  EXPECT_EQ(port.devicePath(), portsFolder() + QStringLiteral("/COM1"));
  ASSERT_TRUE(port.write("z!"));
  EXPECT_EQ(pty.read(2000), QByteArray("z!"));
  port.close();
  EXPECT_FALSE(port.isOpen());
  QByteArray none;
  EXPECT_FALSE(port.readAll(&none));
  EXPECT_FALSE(port.write("z!"));
  EXPECT_TRUE(port.errorString().contains(QStringLiteral("COM1")));
}

TEST(SerialPortPty, ControlCharactersArriveUnaltered) {
  LinkedPort linked;
  ASSERT_TRUE(linked.open(1));
  auto& [pty, port] = linked;
  QSignalSpy spy(&port, &SerialPort::dataReceived);
  port.setReceiveNotification(true);
  // XON, XOFF, carriage return, line feed, NUL and a high byte.
  const QByteArray bytes("!\x11\x13\r\n\0\xff!", 8);
  ASSERT_TRUE(pty.write(bytes));
  EXPECT_EQ(receive(port, bytes.size()), bytes);
  EXPECT_GE(spy.count(), 1);
  // And the other way: the port sends byte 17 too.
  ASSERT_TRUE(port.write(QByteArray("\x11\x13", 2)));
  EXPECT_EQ(pty.read(2000), QByteArray("\x11\x13", 2));
}

TEST(SerialPortPty, NotificationOnlyWhileOn) {
  LinkedPort linked;
  ASSERT_TRUE(linked.open(2));
  auto& [pty, port] = linked;
  QSignalSpy spy(&port, &SerialPort::dataReceived);
  pty.write("abc");
  // Deliberately a fixed wait: no notification may come within it.
  QTest::qWait(200);
  EXPECT_EQ(spy.count(), 0);
  port.setReceiveNotification(true);  // what waits is announced
  EXPECT_TRUE(spy.wait(2000));
  QByteArray got;
  ASSERT_TRUE(port.readAll(&got));
  EXPECT_EQ(got, QByteArray("abc"));
  // Discarding also drops what the system holds.
  port.setReceiveNotification(false);
  pty.write("old");
  // Deliberately a fixed wait: "old" is to reach the system's input buffer,
  // which the test cannot look into without reading it.
  QTest::qWait(100);
  ASSERT_TRUE(port.discardInput());
  pty.write("new");
  EXPECT_EQ(receive(port, 3), QByteArray("new"));
}

// The unit answers in blocks: after a command the port does not wake for
// each character of the answer but reads when a block has had time to come;
// characters that come later are still announced.
TEST(SerialPortPty, AnAnswerIsReadByTheBlockAndNothingIsLeftWaiting) {
  LinkedPort linked;
  // At 300 baud a command and a block take more than half a second.
  ASSERT_TRUE(linked.open(3, "300,n,8,1"));
  auto& [pty, port] = linked;
  QSignalSpy spy(&port, &SerialPort::dataReceived);
  port.setReceiveBatch(15);
  port.setReceiveNotification(true);
  ASSERT_TRUE(port.write("V!"));
  EXPECT_EQ(pty.read(2000), QByteArray("V!"));
  const QByteArray block("!w         2.0");
  for (char c : block) {
    ASSERT_TRUE(pty.write(QByteArray(1, c)));
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(spy.count(), 0);
  ASSERT_TRUE(pty.write("\n"));
  ASSERT_TRUE(spy.wait(5000));
  EXPECT_EQ(spy.count(), 1);
  QByteArray got;
  ASSERT_TRUE(port.readAll(&got));
  EXPECT_EQ(got, block + "\n");
  // Fewer than a block, then silence: announced all the same.
  ASSERT_TRUE(pty.write("!\x11 "));
  EXPECT_EQ(receive(port, 3), QByteArray("!\x11 "));
}

TEST(SerialPortPty, ErrorsNameTheDevice) {
  SerialPort port;
  EXPECT_FALSE(port.open(7, QStringLiteral("9600,n,8,1")));
  EXPECT_TRUE(port.errorString().startsWith(QStringLiteral("/dev/ttyS6: "))) << port.errorString().toStdString();

  QDir().mkpath(portsFolder());
  ASSERT_TRUE(QFile::link(QStringLiteral("/nonexistent/ttyUSB9"), portsFolder() + QStringLiteral("/COM4")));
  EXPECT_FALSE(port.open(4, QStringLiteral("9600,n,8,1")));
  EXPECT_TRUE(port.errorString().contains(QStringLiteral("/Vyk/ports/COM4 (-> /nonexistent/ttyUSB9): ")))
      << port.errorString().toStdString();

  // A file that is no terminal.
  QFile plain(vyk::test::tempRoot() + QStringLiteral("/plain"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  plain.close();
  ASSERT_TRUE(QFile::link(plain.fileName(), portsFolder() + QStringLiteral("/COM5")));
  EXPECT_FALSE(port.open(5, QStringLiteral("9600,n,8,1")));
  EXPECT_TRUE(port.errorString().contains(QStringLiteral("COM5"))) << port.errorString().toStdString();

  PseudoTerminal pty;
  ASSERT_TRUE(pty.linkAs(6));
  EXPECT_FALSE(port.open(6, QStringLiteral("9600,q,8,1")));
  EXPECT_TRUE(port.errorString().contains(QStringLiteral("COM6"))) << port.errorString().toStdString();
  EXPECT_TRUE(port.errorString().contains(QStringLiteral("parity"))) << port.errorString().toStdString();
}

TEST(SerialPortPty, VanishedPortIsReportedOnceAndClosed) {
  auto pty = std::make_unique<PseudoTerminal>();
  ASSERT_TRUE(pty->linkAs(1));
  SerialPort port;
  ASSERT_TRUE(port.open(1, QStringLiteral("9600,n,8,1")));
  port.setReceiveNotification(true);
  QSignalSpy lost(&port, &SerialPort::portLost);
  pty.reset();  // the other end goes away
  ASSERT_TRUE(lost.wait(5000));
  // Deliberately a fixed wait: room for a wrong second report to show.
  QTest::qWait(300);
  EXPECT_EQ(lost.count(), 1);
  EXPECT_FALSE(port.isOpen());
  const QString reason = lost.at(0).at(0).toString();
  EXPECT_TRUE(reason.contains(QStringLiteral("COM1"))) << reason.toStdString();
  EXPECT_TRUE(reason.contains(QStringLiteral("the device is gone"))) << reason.toStdString();
}

TEST(SerialPortPty, CloseDrainsWhatWasWritten) {
  LinkedPort linked;
  ASSERT_TRUE(linked.open(1));
  auto& [pty, port] = linked;
  const QByteArray off("P0512!");
  ASSERT_TRUE(port.write(off));
  port.close();
  EXPECT_EQ(pty.read(2000), off);
}

// The step of the open that switches software flow control off: it checks
// what the terminal kept. A terminal cannot be made to refuse it after
// the port's own set-up has succeeded on the same descriptor, so the step
// is shown here on its own: a terminal with XON/XOFF on, and descriptors that
// are no terminal.
TEST(SerialPortPty, SoftwareFlowControlIsSwitchedOffOrTheOpenFails) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.ok());
  const int slave = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
  ASSERT_GE(slave, 0);
  termios tio{};
  ASSERT_EQ(::tcgetattr(slave, &tio), 0);
  tio.c_iflag |= IXON | IXOFF | ICRNL;
  ASSERT_EQ(::tcsetattr(slave, TCSANOW, &tio), 0);
  QString why;
  EXPECT_TRUE(switchOffSoftwareFlowControl(slave, &why)) << why.toStdString();
  ASSERT_EQ(::tcgetattr(slave, &tio), 0);
  EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | IXANY | ICRNL), 0u);
  ::close(slave);

  QFile plain(vyk::test::tempRoot() + QStringLiteral("/not a terminal"));
  ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
  for (const int fd : {plain.handle(), -1}) {
    why.clear();
    EXPECT_FALSE(switchOffSoftwareFlowControl(fd, &why)) << fd;
    EXPECT_FALSE(why.isEmpty()) << fd;
  }
}

// The terminal keeps its settings from one session to the next (a USB
// adapter does while plugged in; here the slave is held open). Whatever an
// earlier session left, an open runs both directions at the speed asked
// for: an adapter that honours split speeds would otherwise send at one rate
// and misread the answers at the other. 56000 has no B constant and goes
// another way than 9600, so every change between the two is in the list.
TEST(SerialPortPty, EveryOpenSetsTheInputAndTheOutputSpeed) {
  PseudoTerminal pty;
  ASSERT_TRUE(pty.linkAs(1));
  const int held = ::open(pty.slavePath().toLocal8Bit().constData(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  ASSERT_GE(held, 0);
  SerialPort port;
  for (const int baud : {9600, 56000, 9600, 57600, 56000, 56000, 115200, 56000, 57600, 9600}) {
    ASSERT_TRUE(port.open(1, QStringLiteral("%1,n,8,1").arg(baud))) << baud << ": " << port.errorString().toStdString();
    const vyk::sim::LineSpeeds speeds = vyk::sim::lineSpeeds(pty.masterFd());
    EXPECT_EQ(speeds.input, baud) << "input speed after opening at " << baud;
    EXPECT_EQ(speeds.output, baud) << "output speed after opening at " << baud;
    port.close();
  }
  ::close(held);
}
