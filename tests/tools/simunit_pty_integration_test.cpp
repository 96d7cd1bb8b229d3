// The simulated unit on a real pseudo-terminal, reached through its link with
// plain POSIX calls, as the host's serial layer reaches a device.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <QFile>
#include <QProcess>
#include <QSerialPort>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace {

using namespace std::chrono_literals;
using vyk::sim::Faults;
using vyk::sim::SimulatedUnit;
using Clock = std::chrono::steady_clock;

// The end block that every answer ends with, 15 bytes long, as each answer block is. One value
// plus the end is therefore 30 bytes, the count the serial-port test below waits for.
const std::string kEnd = std::string("!\x11") + std::string(13, ' ');
// Generous guard against a hang; never a measure of speed.
constexpr auto kGuard = 10s;

// All tests here use this one link path. Each fixture's TearDown therefore checks that the unit
// removed the link, so the next test can create it again.
std::string comPath() { return (vyk::test::configHome() + "/Vyk/ports/COM1").toStdString(); }

// lstat looks at the link itself, not its target, so a dangling link still counts as present.
bool linkExists(const std::string& path) {
  struct stat st{};
  return ::lstat(path.c_str(), &st) == 0;
}

// O_NOCTTY keeps the pty from becoming this process's controlling terminal. O_NONBLOCK makes read
// return EAGAIN instead of blocking. Raw mode passes bytes unchanged, with no echo or line
// editing. Returns -1 when the open fails, for example once the link is gone.
int openPort(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  if (fd >= 0) {
    termios tio{};
    ::tcgetattr(fd, &tio);
    ::cfmakeraw(&tio);
    ::tcsetattr(fd, TCSANOW, &tio);
  }
  return fd;
}

// reads counts only the read calls that returned data; the split-write test uses it to see that an
// answer came in more than one piece.
struct Received {
  std::string bytes;
  int reads = 0;
  bool hangUp = false;
};

// Reads until the bytes end with the end block, the port hangs up, or the
// wait runs out.
Received readAnswer(int fd, std::chrono::milliseconds wait = kGuard) {
  Received r;
  const auto deadline = Clock::now() + wait;
  while (Clock::now() < deadline) {
    // The end check comes before each poll, so the loop stops as soon as the bytes end with kEnd
    // rather than waiting out the deadline.
    if (r.bytes.size() >= kEnd.size() && r.bytes.compare(r.bytes.size() - kEnd.size(), kEnd.size(), kEnd) == 0) break;
    pollfd p{fd, POLLIN, 0};
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The poll timeout is the time left, clamped at zero. A timeout or an interrupted poll just
    // goes round again to re-check the deadline.
    if (::poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0) continue;
    char buf[256];
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n > 0) {
      r.bytes.append(buf, static_cast<std::size_t>(n));
      ++r.reads;
    } else if (n == 0 || (errno != EAGAIN && errno != EINTR)) {
      r.hangUp = true;
      break;
    } else if (p.revents & (POLLHUP | POLLERR)) {
      r.hangUp = true;
      break;
    }
  }
  return r;
}

// A failed ASSERT here returns only from send, not from the calling test.
void send(int fd, const std::string& text) { ASSERT_EQ(::write(fd, text.data(), text.size()), ssize_t(text.size())); }

class SimUnitPty : public ::testing::Test {
 protected:
  void SetUp() override {
    // The unit is started before the port is opened because the link exists only once start
    // succeeds.
    unit = std::make_unique<SimulatedUnit>(comPath());
    ASSERT_TRUE(unit->start()) << unit->error();
    fd = openPort(comPath());
    ASSERT_GE(fd, 0) << "cannot open " << comPath();
  }
  void TearDown() override {
    // The fd is closed before the unit is destroyed, and destroying the unit must remove the link.
    if (fd >= 0) ::close(fd);
    unit.reset();
    EXPECT_FALSE(linkExists(comPath())) << "the link outlived the unit";
  }
  std::unique_ptr<SimulatedUnit> unit;
  int fd = -1;
};

TEST_F(SimUnitPty, AnswersThroughTheLink) {
  // rfind with position 0 is a prefix test: the device must lie under /dev/pts/.
  EXPECT_EQ(unit->devicePath().rfind("/dev/pts/", 0), 0u) << unit->devicePath();
  send(fd, "z!");
  EXPECT_EQ(readAnswer(fd).bytes, kEnd);
  send(fd, "B!");
  EXPECT_EQ(readAnswer(fd).bytes, "!V         5.82" + kEnd);
  // A command written in two pieces is still one command.
  send(fd, "P05");
  send(fd, "12!");
  EXPECT_EQ(readAnswer(fd).bytes, kEnd);
  EXPECT_TRUE(unit->waitForCommand("P0512", kGuard));
  // Commands are recorded without their trailing '!', and the two-piece "P05" + "12!" shows up as
  // one entry.
  EXPECT_EQ(unit->commands(), (std::vector<std::string>{"z", "B", "P0512"}));
  // "P0512" sets the heater duty to 512, the digits after P read as a number.
  EXPECT_EQ(unit->scenario().heaterDuty, 512);
}

TEST_F(SimUnitPty, ScenarioChangesWhileRunning) {
  send(fd, "S!");
  // The sky temperature is answered in hundredths: -25.00 reads -2500 here, and -5.5 below reads
  // -550.
  EXPECT_EQ(readAnswer(fd).bytes, "!1        -2500" + kEnd);
  unit->updateScenario([](vyk::sim::Scenario& s) { s.skyTemp = -5.5; });
  send(fd, "S!");
  EXPECT_EQ(readAnswer(fd).bytes, "!1         -550" + kEnd);
}

TEST_F(SimUnitPty, InjectedFaultsShapeTheAnswer) {
  const std::string clean = "!V         5.82" + kEnd;
  struct Row {
    const char* what;
    Faults faults;
    std::string expected;
  };
  Faults garbage;
  garbage.garbageBefore = "\x03xx";
  Faults lose;
  lose.loseCharacterAt = 4;
  Faults nonNumeric;
  nonNumeric.nonNumeric = true;
  const std::vector<Row> table = {
      {"garbage", garbage, "\x03xx" + clean},
      {"lost character", lose, clean.substr(0, 4) + clean.substr(5)},
      {"non-numeric", nonNumeric, "!V        ?ERR?" + kEnd},
  };
  // Each row is copied so that count can be set on it; a count of 1 limits the fault to one
  // answer.
  for (auto row : table) {
    row.faults.count = 1;
    unit->setFaults(row.faults);
    send(fd, "B!");
    EXPECT_EQ(readAnswer(fd).bytes, row.expected) << row.what;
    // One answer only: the next is clean again.
    send(fd, "B!");
    EXPECT_EQ(readAnswer(fd).bytes, clean) << row.what;
  }
}

TEST_F(SimUnitPty, SilenceAnswersNothingButLogsTheCommand) {
  Faults f;
  f.silent = true;
  f.onlyFor = "z";
  unit->setFaults(f);
  send(fd, "z!");
  ASSERT_TRUE(unit->waitForCommand("z", kGuard));
  // A short wait is enough: waitForCommand already showed that the unit received z, so an empty
  // result means it stayed silent.
  const Received r = readAnswer(fd, 300ms);
  EXPECT_EQ(r.bytes, "");
  send(fd, "B!");  // other commands still answered
  EXPECT_EQ(readAnswer(fd).bytes, "!V         5.82" + kEnd);
  unit->clearFaults();
  send(fd, "z!");
  EXPECT_EQ(readAnswer(fd).bytes, kEnd);
  EXPECT_EQ(unit->log().front().faults, "silent");
}

TEST_F(SimUnitPty, SplitWritesArriveInPieces) {
  Faults f;
  f.splitEvery = 4;
  f.splitPause = 30ms;
  unit->setFaults(f);
  send(fd, "D!");
  const Received r = readAnswer(fd);
  // D answers five 15-byte blocks, 75 bytes. The 30 ms pauses between 4-byte pieces let at least
  // two reads see data.
  EXPECT_EQ(r.bytes.size(), 5 * 15u);
  EXPECT_EQ(r.bytes.substr(0, 15), "!E1           0");
  EXPECT_GE(r.reads, 2);
}

TEST_F(SimUnitPty, LateAnswersAndPacingNeverComeEarly) {
  // Lower bounds only: the unit holds each answer back at least this long.
  Faults f;
  f.delay = 200ms;
  unit->setFaults(f);
  auto start = Clock::now();
  send(fd, "z!");
  EXPECT_EQ(readAnswer(fd).bytes, kEnd);
  EXPECT_GE(Clock::now() - start, 200ms);

  unit->clearFaults();
  unit->setBaud(9600);  // 30 characters at about 1.04 ms each
  start = Clock::now();
  send(fd, "B!");
  EXPECT_EQ(readAnswer(fd).bytes, "!V         5.82" + kEnd);
  // 29 ms lies just under 30 × 1.04 ≈ 31 ms, leaving room for rounding of the pacing.
  EXPECT_GE(Clock::now() - start, 29ms);
}

TEST_F(SimUnitPty, PortVanishesAndComesBack) {
  send(fd, "z!");
  EXPECT_EQ(readAnswer(fd).bytes, kEnd);
  unit->vanish();
  EXPECT_FALSE(linkExists(comPath()));
  // After vanish, the open fd must report a hang-up instead of waiting out the guard for bytes.
  EXPECT_TRUE(readAnswer(fd).hangUp);
  ::close(fd);
  fd = openPort(comPath());
  // With the link removed, opening the path fails.
  EXPECT_LT(fd, 0);

  ASSERT_TRUE(unit->restore()) << unit->error();
  EXPECT_TRUE(linkExists(comPath()));
  fd = openPort(comPath());
  ASSERT_GE(fd, 0);
  send(fd, "z!");
  EXPECT_EQ(readAnswer(fd).bytes, kEnd);
}

// The host's serial layer (QSerialPort) opens the link and talks to the unit,
// twice in a row, as a port test followed by the real opening would.
TEST(SimUnitSerialPort, QtSerialPortTalksThroughTheLink) {
  SimulatedUnit unit(comPath());
  ASSERT_TRUE(unit.start()) << unit.error();
  // Two rounds check that the link can be opened again after a QSerialPort close.
  for (int round = 0; round < 2; ++round) {
    QSerialPort port;
    port.setPortName(QString::fromStdString(comPath()));
    port.setBaudRate(9600);
    port.setFlowControl(QSerialPort::NoFlowControl);
    ASSERT_TRUE(port.open(QIODevice::ReadWrite)) << port.errorString().toStdString();
    // Drops any bytes already waiting, so only this round's answer is read.
    port.readAll();
    port.write("B!");
    ASSERT_TRUE(port.waitForBytesWritten(10000));
    QByteArray in;
    const auto deadline = Clock::now() + kGuard;
    // 30 bytes is one 15-byte value block plus the end block.
    while (in.size() < 30 && Clock::now() < deadline) {
      if (port.waitForReadyRead(1000)) in += port.readAll();
    }
    EXPECT_EQ(in.toStdString(), "!V         5.82" + kEnd) << "round " << round;
    port.close();
  }
}

TEST(SimUnitLink, KeepsOthersPathsAndReplacesOnlyDanglingLinks) {
  const std::string path = comPath();
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  {
    // Somebody's real port link: left alone, with a clear error.
    std::filesystem::create_symlink("/dev/null", path);
    SimulatedUnit unit(path);
    // The link points at an existing device, so start refuses and leaves it as it is; the error
    // must name the path.
    EXPECT_FALSE(unit.start());
    EXPECT_NE(unit.error().find(path), std::string::npos) << unit.error();
    EXPECT_EQ(std::filesystem::read_symlink(path), "/dev/null");
    std::filesystem::remove(path);
  }
  {
    // Left by a unit that died: replaced.
    std::filesystem::create_symlink("/dev/pts/does-not-exist", path);
    SimulatedUnit unit(path);
    // A link to a missing target is replaced by one to this unit's device.
    ASSERT_TRUE(unit.start()) << unit.error();
    EXPECT_EQ(std::filesystem::read_symlink(path), unit.devicePath());
  }
  // Both units are gone at the end of their scopes, so the link must be too.
  EXPECT_FALSE(linkExists(path));
}

TEST(SimUnitProgram, ServesUntilTerminatedThenRemovesItsLink) {
  const std::string link = comPath();
  QProcess prog;
  prog.start(vyk::test::binDir() + "/vyk_simunit",
             {"--link", QString::fromStdString(link), "--firmware", "5.71", "--serial", "42", "--sky", "-12.5",
              "--log", vyk::test::tempRoot() + "/sim.log"});
  ASSERT_TRUE(prog.waitForStarted());
  vyk::test::waitUntil([&] { return linkExists(link); },
                       static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(kGuard).count()));
  const int fd = openPort(link);
  ASSERT_GE(fd, 0) << prog.readAllStandardError().toStdString();
  send(fd, "B!");
  // Each option shows up in an answer: --serial 42 gives "K0042", and --sky -12.5 gives -1250 in
  // hundredths.
  EXPECT_EQ(readAnswer(fd).bytes, "!V         5.71" + kEnd);
  send(fd, "K!");
  EXPECT_EQ(readAnswer(fd).bytes, "!K0042         " + kEnd);
  send(fd, "S!");
  EXPECT_EQ(readAnswer(fd).bytes, "!1        -1250" + kEnd);
  ::close(fd);

  ::kill(static_cast<pid_t>(prog.processId()), SIGTERM);
  // SIGTERM must end the program normally with exit code 0 and remove its link.
  ASSERT_TRUE(prog.waitForFinished(10000));
  EXPECT_EQ(prog.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(prog.exitCode(), 0);
  EXPECT_FALSE(linkExists(link));
  QFile log(vyk::test::tempRoot() + "/sim.log");
  ASSERT_TRUE(log.open(QIODevice::ReadOnly));
  // The log records the raw bytes received, quoted after "rx".
  EXPECT_TRUE(log.readAll().contains("rx \"K!\""));
}

TEST(SimUnitProgram, RejectsBadOptionsClearly) {
  struct Row {
    QStringList args;
    const char* message;
  };
  // Each bad option must make the program exit with code 2 and name the problem on stderr; "-2,5"
  // uses a comma, which --sky does not accept.
  const std::vector<Row> table = {
      {{}, "--link PATH is required"},
      {{"--link", "x", "--sky", "-2,5"}, "--sky takes a number"},
      {{"--link", "x", "--humidity", "120"}, "humidity 120 is outside"},
      {{"--link", "x", "--frobnicate", "1"}, "unknown option --frobnicate"},
      {{"--link", "x", "--noise", "loud"}, "--noise takes random, half or late"},
  };
  for (const auto& row : table) {
    QProcess prog;
    prog.start(vyk::test::binDir() + "/vyk_simunit", row.args);
    ASSERT_TRUE(prog.waitForFinished(10000));
    EXPECT_EQ(prog.exitCode(), 2) << row.message;
    EXPECT_TRUE(prog.readAllStandardError().contains(row.message)) << row.message;
  }
}

}  // namespace
