// The simulated unit's boot loader on a real pseudo-terminal, driven by a
// plain host written here on the serial port layer of Qt: the reset
// commands at 9600 baud, then the transfer at the boot speed.

#include <gtest/gtest.h>

#include <QSerialPort>
#include <chrono>
#include <string>

#include "tests/support/test_env.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace {

using namespace std::chrono_literals;
using vyk::sim::BootLoaderOptions;
using vyk::sim::SimulatedUnit;
using State = vyk::sim::BootLoaderReport::State;
using Clock = std::chrono::steady_clock;
constexpr auto kGuard = 10s;  // against a hang; never a measure of speed

std::string comPath() { return (vyk::test::configHome() + "/Vyk/ports/COM1").toStdString(); }

struct Host {
  QSerialPort port;
  QByteArray input;

  bool open(int baud) {
    port.setPortName(QString::fromStdString(comPath()));
    if (!port.open(QIODevice::ReadWrite)) return false;
    return port.setBaudRate(baud) && port.setFlowControl(QSerialPort::NoFlowControl);
  }
  void send(const QByteArray& bytes) {
    port.write(bytes);
    port.waitForBytesWritten(1000);
  }
  // The next received character; 0 when none comes in time.
  char next(std::chrono::milliseconds wait = kGuard) {
    const auto deadline = Clock::now() + wait;
    while (input.isEmpty() && Clock::now() < deadline) {
      if (port.waitForReadyRead(50)) input += port.readAll();
    }
    if (input.isEmpty()) return 0;
    const char c = input.at(0);
    input.remove(0, 1);
    return c;
  }
};

std::string image(int size) {
  std::string b(static_cast<std::size_t>(size), '\0');
  for (int i = 0; i < size; ++i) b[static_cast<std::size_t>(i)] = static_cast<char>((i * 31 + 7) & 0xFF);
  return b;
}

// Resets the unit with the reset commands at 9600 baud and reopens at the
// boot speed.
void resetAndReopen(SimulatedUnit& unit, Host& host) {
  ASSERT_TRUE(host.open(9600)) << host.port.errorString().toStdString();
  for (const char* command : {"B!", "O!", "O!", "T!"}) {
    host.send(command);
    ASSERT_TRUE(unit.waitForCommand(std::string(command, 1), kGuard)) << command;
  }
  host.port.close();
  ASSERT_TRUE(unit.waitForBootState(State::WaitingForSpeed, kGuard));
  ASSERT_TRUE(host.open(56000));
  // The firmware's answers to the reset commands are still in the line.
  host.port.clear(QSerialPort::Input);
}

TEST(SimulatedBootLoader, TakesTheResetThenRebuildsTheImage) {
  SimulatedUnit unit(comPath());
  unit.setBootLoader({.enabled = true});
  ASSERT_TRUE(unit.start()) << unit.error();
  Host host;
  resetAndReopen(unit, host);

  const std::string img = image(1000);
  const int n = 500;
  EXPECT_EQ(host.next(), 'c');
  host.send("d");
  QByteArray answers;
  answers += char(n / 256);
  answers += char(n % 256);
  for (int i = 0; i < n; ++i) {
    answers += img[static_cast<std::size_t>(i)];
    answers += img[static_cast<std::size_t>(n + i)];
  }
  // Skip the "c"s that were on their way before the "d" arrived.
  char c;
  while ((c = host.next()) == 'c') {
  }
  for (int i = 0; i < answers.size(); ++i) {
    if (i > 0) c = host.next();
    ASSERT_EQ(c, i % 2 == 0 ? '0' : '1') << "request " << i;
    host.send(answers.mid(i, 1));
  }
  ASSERT_TRUE(unit.waitForBootState(State::Done, kGuard)) << unit.bootLoaderReport().error;
  const auto report = unit.bootLoaderReport();
  EXPECT_EQ(report.image, img);
  EXPECT_EQ(report.countHigh, 1);
  EXPECT_EQ(report.countLow, 244);
  EXPECT_EQ(report.bytesAfterHandshake, 1002u);
  EXPECT_EQ(report.transferBaud, 56000);
  for (const auto& record : unit.log()) EXPECT_EQ(record.baud, 9600) << record.text;
}

TEST(SimulatedBootLoader, KnobsShapeWhatTheHostSees) {
  SimulatedUnit unit(comPath());
  unit.setBootLoader({.enabled = true,
                      .requestsBeforeHandshake = 2,
                      .duplicateHandshake = true,
                      .duplicateRequestAt = 0,
                      .stallAfterRequests = 3});
  ASSERT_TRUE(unit.start()) << unit.error();
  Host host;
  resetAndReopen(unit, host);
  // Two early requests, each repeated until it gets its byte.
  EXPECT_EQ(host.next(), '0');
  host.send("A");
  char c;
  while ((c = host.next()) == '0') {
  }
  EXPECT_EQ(c, '1');
  host.send("B");
  while ((c = host.next()) == '1') {
  }
  EXPECT_EQ(c, 'c');
  host.send("d");
  while ((c = host.next()) == 'c') {
  }
  // The extra "c" came before the first request, which came twice.
  EXPECT_EQ(c, '0');
  EXPECT_EQ(host.next(), '0');
  host.send(QByteArray(1, '\0'));
  EXPECT_EQ(host.next(), '1');
  host.send("\x02");
  EXPECT_EQ(host.next(), '0');
  host.send("x");
  ASSERT_TRUE(unit.waitForBootState(State::Stalled, kGuard));
  EXPECT_EQ(host.next(300ms), 0) << "a stalled boot loader asks nothing";
  const auto report = unit.bootLoaderReport();
  EXPECT_EQ(report.answersBeforeHandshake, "AB");
  EXPECT_EQ(report.requests, 3);
}

TEST(SimulatedBootLoader, OnItsOwnTimeItAsksAFewTimesAndTakesADOnlyAtTheBootSpeed) {
  SimulatedUnit unit(comPath());
  unit.setBootLoader({.enabled = true, .firstHandshakeAfter = 0ms, .handshakeTries = 2});
  ASSERT_TRUE(unit.start()) << unit.error();
  Host host;
  ASSERT_TRUE(host.open(9600));
  for (const char* command : {"O!", "O!", "T!"}) host.send(command);
  // The host stays at 9600: the "c"s come all the same (after the end
  // blocks of the two "O!"), and its "d"s do not count.
  for (int i = 0; i < 2; ++i) {
    char c;
    while ((c = host.next()) != 'c' && c != 0) {
    }
    ASSERT_EQ(c, 'c') << i;
    host.send("d");
  }
  ASSERT_TRUE(unit.waitForBootState(State::Failed, kGuard));
  EXPECT_EQ(unit.bootLoaderReport().handshakes, 0);
  EXPECT_EQ(host.next(300ms), 0) << "two tries only";
}

TEST(SimulatedBootLoader, OlderFirmwareNeedsTheResetButton) {
  SimulatedUnit unit(comPath());
  unit.updateScenario([](vyk::sim::Scenario& s) { s.firmware = "5.71"; });
  unit.setBootLoader({.enabled = true, .resetsOnCommand = vyk::sim::firmwareResetsItself("5.71")});
  ASSERT_TRUE(unit.start()) << unit.error();
  Host host;
  ASSERT_TRUE(host.open(9600));
  for (const char* command : {"O!", "O!", "T!"}) host.send(command);
  ASSERT_TRUE(unit.waitForCommand("T", kGuard));
  EXPECT_EQ(unit.bootLoaderReport().state, State::Firmware);
  unit.pressReset();
  ASSERT_TRUE(unit.waitForBootState(State::WaitingForSpeed, kGuard));
  host.port.close();
  ASSERT_TRUE(host.open(56000));
  char c;
  while ((c = host.next()) != 'c' && c != 0) {
  }
  EXPECT_EQ(c, 'c');
  EXPECT_TRUE(vyk::sim::firmwareResetsItself("5.72"));
}

}  // namespace
