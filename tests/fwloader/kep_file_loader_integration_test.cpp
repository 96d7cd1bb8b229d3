// The loader window against the simulated unit's boot loader on a real
// pseudo-terminal: whole loads compared byte for byte, the line speeds of
// the reset and of the transfer, the two ways to reset, and both time-outs.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <chrono>
#include <memory>

#include "fwloader/kep_file_loader_form.h"
#include "platform/serial_port.h"
#include "platform/settings_tree.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;
using namespace vyk::fwloader;
using State = sim::BootLoaderReport::State;

namespace {

constexpr int kGuardMs = 30000;  // against a hang; never a measure of speed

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
    form = std::make_unique<KEPFileLoaderForm1>();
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
  void finishAndConfirm() {
    QTRY_VERIFY_WITH_TIMEOUT(form->Form3->isVisible(), kGuardMs);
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
