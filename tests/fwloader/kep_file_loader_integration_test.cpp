// The loader window against the simulated unit's boot loader on a real
// pseudo-terminal: whole loads compared byte for byte, the line speeds of
// the reset and of the transfer, the two ways to reset, a boot loader that
// asks soon after the reset, and both time-outs. The spacing of the reset
// commands and the time-outs are measured at the window's own port by the
// steady clock: each is a lower bound (never early); a busy machine only
// makes them longer.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <memory>
#include <vector>

#include "fwloader/kep_file_loader_form.h"
#include "platform/serial_port.h"
#include "platform/settings_tree.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;
using namespace vyk::fwloader;
using State = sim::BootLoaderReport::State;

namespace {

constexpr int kGuardMs = 120000;  // against a hang; never a measure of speed
using Clock = std::chrono::steady_clock;

qint64 msBetween(Clock::time_point from, Clock::time_point to) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(to - from).count();
}

// The window's port, noting when each open, write and close began.
class TimedPort : public platform::SerialPort {
 public:
  struct Call {
    QByteArray what;  // "open <settings>", "write <bytes>", "close"
    Clock::time_point at;
  };
  std::vector<Call> calls;

  bool open(int portNumber, const QString& settings) override {
    calls.push_back({"open " + settings.toLatin1(), Clock::now()});
    return SerialPort::open(portNumber, settings);
  }
  bool write(const QByteArray& bytes) override {
    calls.push_back({"write " + bytes, Clock::now()});
    return SerialPort::write(bytes);
  }
  void close() override {
    if (isOpen()) calls.push_back({"close", Clock::now()});
    SerialPort::close();
  }
  // The last call that was `what`, at or before `before` (the end: -1).
  std::ptrdiff_t last(const QByteArray& what, std::ptrdiff_t before = -1) const {
    for (std::ptrdiff_t i = before < 0 ? std::ptrdiff_t(calls.size()) - 1 : before; i >= 0; --i)
      if (calls[std::size_t(i)].what == what) return i;
    return -1;
  }
};

QByteArray imageBytes(int size) {
  QByteArray b(size, '\0');
  for (int i = 0; i < size; ++i) b[i] = static_cast<char>((i * 37 + i / 256 + 11) & 0xFF);
  return b;
}

QString writeImage(const QByteArray& bytes) {
  const QString path = test::tempRoot() + QStringLiteral("/firmware.kep");
  test::writeFile(path, bytes);
  return path;
}

struct LoaderOnPty : ::testing::Test {
  std::unique_ptr<sim::SimulatedUnit> unit;
  TimedPort port;  // outlives the window
  std::unique_ptr<KEPFileLoaderForm1> form;

  void startUnit(const std::string& firmware, sim::BootLoaderOptions boot) {
    QDir().mkpath(platform::portsFolder());
    unit = std::make_unique<sim::SimulatedUnit>((platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
    unit->updateScenario([&](sim::Scenario& s) { s.firmware = firmware; });
    boot.enabled = true;
    boot.resetsOnCommand = sim::firmwareResetsItself(firmware);
    unit->setBootLoader(boot);
    ASSERT_TRUE(unit->start()) << unit->error();
  }
  void openLoader(const QString& imagePath, const char* timeout = "10000") {
    platform::SettingsTree tree(QString::fromLatin1(kLoaderApplication));
    ASSERT_TRUE(tree.setValues({{QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("0")},
                                {QStringLiteral("Communication"), QStringLiteral("Timeout"), QString::fromLatin1(timeout)},
                                {QStringLiteral("KEPFileloaderform1"), QStringLiteral("FileName"), imagePath}}));
    form = std::make_unique<KEPFileLoaderForm1>(&port);
    form->show();
    QTRY_VERIFY_WITH_TIMEOUT(form->portReady(), kGuardMs);
  }
  // The load ended: the port is closed and the controls are enabled again.
  void expectIdle() {
    EXPECT_FALSE(form->port().isOpen());
    EXPECT_FALSE(form->resetting());
    for (QWidget* w : {static_cast<QWidget*>(form->ComPort), static_cast<QWidget*>(form->ButtFile),
                       static_cast<QWidget*>(form->ButtLoad), static_cast<QWidget*>(form->TimeOutInterval)})
      EXPECT_TRUE(w->isEnabled());
    EXPECT_FALSE(form->ProgressBar1->isVisible());
  }
  // The load runs one byte per request and answer: the wait runs the
  // window's events as they come (see waitUntil).
  void finishAndConfirm() {
    ASSERT_TRUE(test::waitUntil([this] { return form->Form3->isVisible(); }, kGuardMs))
        << qPrintable(form->StatusBar->text());
    EXPECT_EQ(form->Form3->Label1[0]->text(), QStringLiteral("Loading has finished."));
    EXPECT_EQ(form->StatusBar->text(), QStringLiteral("Loading terminated."));
    form->Form3->Command1->click();
    EXPECT_EQ(form->StatusBar->text(), QString());
    expectIdle();
  }
};

TEST_F(LoaderOnPty, WholeImagesArriveByteForByteAtTheBootSpeed) {
  startUnit("5.82", {});
  struct Case {
    int size, high, low;
  };
  const Case cases[] = {{1000, 1, 244}, {8192, 16, 0}};
  openLoader(writeImage(imageBytes(1000)));
  for (const Case& c : cases) {
    const QByteArray bytes = imageBytes(c.size);
    form->FileName->setText(writeImage(bytes));
    unit->clearLog();
    form->ButtLoad->click();
    finishAndConfirm();
    ASSERT_TRUE(unit->waitForBootState(State::Done, std::chrono::milliseconds(kGuardMs)));
    const auto report = unit->bootLoaderReport();
    EXPECT_TRUE(report.image == bytes.toStdString()) << c.size << ": the unit's image differs";
    EXPECT_EQ(report.countHigh, c.high);
    EXPECT_EQ(report.countLow, c.low);
    EXPECT_EQ(report.bytesAfterHandshake, 2u + std::size_t(c.size)) << c.size;
    EXPECT_EQ(report.transferBaud, 56000);
    // The reset commands went at 9600 baud.
    const auto log = unit->log();
    ASSERT_GE(log.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
      EXPECT_EQ(log[i].text, i == 0 ? "B" : "O");
      EXPECT_EQ(log[i].baud, 9600) << log[i].text;
    }
    // ... each at least the spacing after the one before.
    const QByteArray commands[] = {"B!", "O!", "O!", "T!"};
    std::ptrdiff_t at = port.last("write T!");
    ASSERT_GE(at, 0);
    for (int i = 2; i >= 0; --i) {
      const std::ptrdiff_t before = port.last("write " + commands[i], at - 1);
      ASSERT_GE(before, 0) << commands[i].constData();
      EXPECT_GE(msBetween(port.calls[std::size_t(before)].at, port.calls[std::size_t(at)].at), kResetCommandSpacingMs)
          << commands[i].constData() << " to " << commands[i + 1].constData();
      at = before;
    }
    EXPECT_EQ(form->ProgressBar1->Caption().left(5), QStringLiteral("100% "));
  }
}

TEST_F(LoaderOnPty, OlderFirmwareAsksForTheResetButton) {
  startUnit("5.71", {});
  const QByteArray bytes = imageBytes(1000);
  openLoader(writeImage(bytes));
  form->ButtLoad->click();
  QTRY_COMPARE_WITH_TIMEOUT(form->StatusBar->text(), QStringLiteral("RESET microprocessor to start loading."), kGuardMs);
  EXPECT_FALSE(form->ButtLoad->isEnabled());
  EXPECT_EQ(unit->bootLoaderReport().state, State::Firmware);
  unit->pressReset();
  finishAndConfirm();
  ASSERT_TRUE(unit->waitForBootState(State::Done, std::chrono::milliseconds(kGuardMs)));
  EXPECT_TRUE(unit->bootLoaderReport().image == bytes.toStdString());
}

TEST_F(LoaderOnPty, ABootLoaderThatAsksSoonAfterTheResetIsAnswered) {
  // Its few "c"s all come before the reset's spacing would have passed: the
  // window must listen at the boot speed as soon as "T!" has gone.
  struct Case {
    int firstMs, tries;
  };
  const Case cases[] = {{50, 3}, {110, 1}};
  startUnit("5.82", {});
  const QByteArray bytes = imageBytes(1000);
  openLoader(writeImage(bytes));
  for (const Case& c : cases) {
    unit->setBootLoader({.enabled = true,
                         .firstHandshakeAfter = std::chrono::milliseconds(c.firstMs),
                         .handshakeTries = c.tries});
    form->ButtLoad->click();
    ASSERT_TRUE(test::waitUntil(
        [&] {
          return form->Form3->isVisible() || form->StatusBar->text().startsWith(QStringLiteral("Loading cancelled"));
        },
        kGuardMs));
    ASSERT_TRUE(form->Form3->isVisible()) << c.firstMs << " ms: " << qPrintable(form->StatusBar->text()) << "; unit: "
                                          << unit->bootLoaderReport().error;
    finishAndConfirm();
    ASSERT_TRUE(unit->waitForBootState(State::Done, std::chrono::milliseconds(kGuardMs)));
    EXPECT_TRUE(unit->bootLoaderReport().image == bytes.toStdString()) << c.firstMs;
  }
}

TEST_F(LoaderOnPty, OddRequestsAreAnsweredOnlyInTurn) {
  // Early requests, a second "c" after the "d" and a request sent twice: the
  // unit still gets exactly the count bytes and the image, "d" only once.
  startUnit("5.82", {.requestsBeforeHandshake = 2, .duplicateHandshake = true, .duplicateRequestAt = 7});
  const QByteArray bytes = imageBytes(1000);
  openLoader(writeImage(bytes));
  form->ButtLoad->click();
  finishAndConfirm();
  ASSERT_TRUE(unit->waitForBootState(State::Done, std::chrono::milliseconds(kGuardMs)));
  const auto report = unit->bootLoaderReport();
  EXPECT_EQ(report.answersBeforeHandshake, bytes.mid(0, 1).toStdString() + bytes.mid(500, 1).toStdString());
  EXPECT_TRUE(report.image == bytes.toStdString());
  EXPECT_EQ(report.bytesAfterHandshake, 1002u) << "no second d, no answer to the repeated request";
}

TEST_F(LoaderOnPty, NoHandshakeEndsWithTheStartupTimeout) {
  // The unit resets itself (5.72) but its boot loader waits for a line speed
  // the loader never uses, so no "c" comes.
  startUnit("5.72", {.bootBaud = 57600});
  openLoader(writeImage(imageBytes(1000)), "2000");
  form->ButtLoad->click();
  QTRY_COMPARE_WITH_TIMEOUT(form->StatusBar->text(), QStringLiteral("Unit is resetting..."), kGuardMs);
  EXPECT_TRUE(form->ProgressBar1->isVisible());
  QTRY_COMPARE_WITH_TIMEOUT(form->StatusBar->text(), QStringLiteral("Loading cancelled due to timeout on Startup."),
                            kGuardMs);
  EXPECT_EQ(form->StatusBar->palette().color(QPalette::WindowText), QColor(255, 0, 0));
  expectIdle();
  // Not early: from the open at the boot speed (the time-out is armed after
  // it) to the close that the time-out made.
  const std::ptrdiff_t closed = port.last("close");
  const std::ptrdiff_t opened = port.last("open 56000,n,8,1", closed);
  ASSERT_GE(opened, 0);
  EXPECT_GE(msBetween(port.calls[std::size_t(opened)].at, port.calls[std::size_t(closed)].at), 2000);
}

TEST_F(LoaderOnPty, AStallEndsWithTheCommunicationTimeout) {
  startUnit("5.82", {.stallAfterRequests = 100});
  openLoader(writeImage(imageBytes(1000)), "2000");
  form->ButtLoad->click();
  // The window runs on this thread: wait with its events running.
  QTRY_VERIFY_WITH_TIMEOUT(unit->bootLoaderReport().state == State::Stalled, kGuardMs);
  QTRY_COMPARE_WITH_TIMEOUT(form->StatusBar->text(),
                            QStringLiteral("Loading cancelled due to timeout on Communications."), kGuardMs);
  EXPECT_FALSE(form->Form3->isVisible());
  expectIdle();
  // Not early: from the last answer (the time-out is re-armed after it) to
  // the close that the time-out made.
  const std::ptrdiff_t closed = port.last("close");
  ASSERT_EQ(closed, std::ptrdiff_t(port.calls.size()) - 1);
  ASSERT_TRUE(port.calls[std::size_t(closed) - 1].what.startsWith("write ")) << "the last answer";
  EXPECT_GE(msBetween(port.calls[std::size_t(closed) - 1].at, port.calls[std::size_t(closed)].at), 2000);
}

TEST(LoaderProgram, ASecondInstanceEndsAtOnce) {
  QProcess first;
  first.start(test::binDir() + QStringLiteral("/Vyk_KEPFileLoader"), {});
  ASSERT_TRUE(first.waitForStarted());
  const QString lock = test::runtimeDir() + QStringLiteral("/Vyk_KEPFileLoader-") + qEnvironmentVariable("USER") +
                       QStringLiteral(".lock");
  QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(lock), kGuardMs);
  QProcess second;
  second.start(test::binDir() + QStringLiteral("/Vyk_KEPFileLoader"), {});
  ASSERT_TRUE(second.waitForFinished(kGuardMs));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  first.kill();
  first.waitForFinished();
}

}  // namespace
