/*
 * Table tests for the serial port helpers that need no device: parsing "baud,parity,data,stop"
 * text, reading a port number from a COMn entry, the fixed list of entries, and choosing a device
 * path. The path is a link in the ports folder when one exists, and otherwise /dev/ttyS with the
 * number less one.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/serial_port.h"
#include "tests/support/test_env.h"

using namespace vyk::platform;

TEST(SerialPortSettings, LineSettingsTable) {
  struct Case {
    const char* text;
    bool ok;
    qint32 baud;
    QSerialPort::Parity parity;
    QSerialPort::DataBits data;
    QSerialPort::StopBits stop;
  } cases[] = {
      {"9600,n,8,1", true, 9600, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
      {"19200,E,7,2", true, 19200, QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop},
      {" 4800 , o , 5 , 1.5 ", true, 4800, QSerialPort::OddParity, QSerialPort::Data5, QSerialPort::OneAndHalfStop},
      {"1200,m,6,1", true, 1200, QSerialPort::MarkParity, QSerialPort::Data6, QSerialPort::OneStop},
      {"1200,s,8,1", true, 1200, QSerialPort::SpaceParity, QSerialPort::Data8, QSerialPort::OneStop},
  };
  for (const auto& c : cases) {
    const auto s = parseLineSettings(QString::fromLatin1(c.text));
    ASSERT_TRUE(s) << c.text;
    EXPECT_EQ(s->baud, c.baud);
    EXPECT_EQ(s->parity, c.parity);
    EXPECT_EQ(s->dataBits, c.data);
    EXPECT_EQ(s->stopBits, c.stop);
  }
  // Each refusal puts both the rejected text and the example "9600,n,8,1" in the reason, so the
  // user sees what was wrong and what is wanted.
  for (const char* bad : {"", "9600", "9600,n,8", "fast,n,8,1", "0,n,8,1", "9600,x,8,1", "9600,n,9,1",
                          "9600,n,8,3", "9600,n,8,1,1"}) {
    QString why;
    EXPECT_FALSE(parseLineSettings(QString::fromLatin1(bad), &why)) << bad;
    EXPECT_TRUE(why.contains(QString::fromLatin1(bad))) << why.toStdString();
    EXPECT_TRUE(why.contains(QStringLiteral("9600,n,8,1"))) << why.toStdString();
  }
}

TEST(SerialPortSettings, PortNumbers) {
  EXPECT_EQ(portNumberFromEntry(QStringLiteral("COM1")), 1);
  EXPECT_EQ(portNumberFromEntry(QStringLiteral("COM12")), 12);
  EXPECT_EQ(portNumberFromEntry(QStringLiteral("COM32")), 32);
  // Blanks after COM are accepted; zero, letters and a number such as 99999 give no port.
  EXPECT_EQ(portNumberFromEntry(QStringLiteral("COM 7 ")), 7);
  EXPECT_EQ(portNumberFromEntry(QStringLiteral("COM0")), std::nullopt);
  EXPECT_EQ(portNumberFromEntry(QStringLiteral("COMx")), std::nullopt);
  EXPECT_EQ(portNumberFromEntry(QStringLiteral("COM99999")), std::nullopt);
}

// A stored position names the same port whether the list is made or not;
// a position outside the list names none.
TEST(SerialPortSettings, PortListEntryAtAPosition) {
  const QStringList list = portListEntries();
  ASSERT_EQ(list.size(), 32);
  EXPECT_EQ(list.first(), QStringLiteral("COM1"));
  EXPECT_EQ(list.last(), QStringLiteral("COM32"));
  // QStringList::value gives an empty string outside 0..31, so -1, 32 and 1000 must name no port.
  for (const int index : {-1, 0, 1, 9, 31, 32, 1000})
    EXPECT_EQ(portListEntry(index), list.value(index)) << index;
}

TEST(SerialPortSettings, DevicePathFromLinkOrTtyS) {
  const QString folder = vyk::test::configHome() + QStringLiteral("/Vyk/ports");
  EXPECT_EQ(portsFolder(), folder);
  EXPECT_EQ(portDevicePath(3), QStringLiteral("/dev/ttyS2"));
  QDir().mkpath(folder);
  // Only the presence of the link counts: its target need not exist, and other numbers still fall
  // back to ttyS.
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/ttyUSB7"), folder + QStringLiteral("/COM3")));  // dangling is fine
  EXPECT_EQ(portDevicePath(3), folder + QStringLiteral("/COM3"));
  EXPECT_EQ(portDevicePath(1), QStringLiteral("/dev/ttyS0"));
}
