#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "measure/device_link.h"
#include "tests/measure/fake_link_host.h"
#include "tests/measure/reply_blocks.h"
#include "tests/platform/pseudo_terminal.h"

using namespace vyk;
using vyk::test::endBlock;
using vyk::test::FakeLinkHost;
using vyk::test::PseudoTerminal;
using vyk::test::replyBlock;
using vyk::test::serialBlock;

namespace {

// Plays the sensor unit on the master side of a pseudo-terminal, on the
// test's own event loop: each command ("...!") is answered by the script.
class ScriptedUnit {
 public:
  using Script = std::function<QByteArray(const QByteArray& command)>;

  explicit ScriptedUnit(Script script) : script_(std::move(script)) {
    notifier_ = std::make_unique<QSocketNotifier>(pty_.masterFd(), QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { onReadable(); });
  }
  PseudoTerminal& pty() { return pty_; }
  QList<QByteArray> commands;

  void vanish() {
    notifier_.reset();
    pty_.closeMaster();
  }

 private:
  void onReadable() {
    const QByteArray in = pty_.read();
    if (in.isEmpty()) {
      // The program closed its side: nothing to read until it opens again.
      notifier_->setEnabled(false);
      QTimer::singleShot(20, [this] {
        if (notifier_) notifier_->setEnabled(true);
      });
      return;
    }
    pending_ += in;
    qsizetype bang;
    while ((bang = pending_.indexOf('!')) >= 0) {
      const QByteArray command = pending_.left(bang);
      pending_.remove(0, bang + 1);
      commands << command;
      const QByteArray answer = script_(command);
      if (!answer.isEmpty()) pty_.write(answer);
    }
  }

  PseudoTerminal pty_;
  Script script_;
  std::unique_ptr<QSocketNotifier> notifier_;
  QByteArray pending_;
};

// A unit of the given firmware with serial number 1234 and an anemometer.
ScriptedUnit::Script unitWithFirmware(const QByteArray& version) {
  return [version](const QByteArray& c) -> QByteArray {
    if (c == "B") return replyBlock('V', version) + endBlock();
    if (c == "K") return serialBlock("1234") + endBlock();
    if (c == "v") return replyBlock('v', "1") + endBlock();
    return endBlock();
  };
}

struct LinkOnPty : ::testing::Test {
  FakeLinkHost host;
  std::unique_ptr<DeviceLink> link;

  void SetUp() override {
    host.settings.COMPort = QStringLiteral("COM1");
    host.settings.PORTTimeout = 1;
    link = std::make_unique<DeviceLink>(host);
  }
  void TearDown() override { link.reset(); }
};

}  // namespace

TEST_F(LinkOnPty, IdentifiesFirmware571WithAnemometer) {
  ScriptedUnit unit(unitWithFirmware("5.71"));
  ASSERT_TRUE(unit.pty().linkAs(1));
  ASSERT_TRUE(link->OpenPort()) << host.lastStatus().toStdString();
  ASSERT_TRUE(link->IdentifyDevice());
  EXPECT_EQ(link->state().FirmwareMajor, 5);
  EXPECT_EQ(link->state().FirmwareMinor, 7);
  EXPECT_EQ(link->state().FirmwarePatch, 1);
  EXPECT_TRUE(link->state().IsWindPresent);
  EXPECT_TRUE(link->state().SensorReplySeen);
  EXPECT_EQ(link->state().HumiditySensorState, -1);
  EXPECT_EQ(host.humidityDerivedCleared, 1);
  // The last answers settle: the serial number and the exchange's last command.
  QTRY_VERIFY_WITH_TIMEOUT(link->state().SerialNo == QStringLiteral("1234") && unit.commands.size() >= 6, 3000);
  EXPECT_EQ(link->state().SerialNo, QStringLiteral("1234"));
  EXPECT_GE(host.count(ReplyEffect::ShowWindControls), 1);
  EXPECT_GE(host.count(ReplyEffect::SetDeviceInitialized), 1);
  // The probe of the opening, then the identification's exchange.
  EXPECT_EQ(unit.commands, (QList<QByteArray>{"z", "z", "B", "K", "z", "v"}));
  EXPECT_FALSE(link->identifying());
}

// The version block and its end block can arrive in separate reads; the
// serial number asked after the version must still be asked and read.
TEST_F(LinkOnPty, SerialNumberIsReadWhenTheVersionAnswerComesInPieces) {
  ScriptedUnit* self = nullptr;
  ScriptedUnit unit([&self](const QByteArray& c) -> QByteArray {
    if (c == "B") {
      QTimer::singleShot(80, [&self] { self->pty().write(endBlock()); });
      return replyBlock('V', "5.71");
    }
    return unitWithFirmware("5.71")(c);
  });
  self = &unit;
  ASSERT_TRUE(unit.pty().linkAs(1));
  ASSERT_TRUE(link->OpenPort()) << host.lastStatus().toStdString();
  ASSERT_TRUE(link->IdentifyDevice());
  QTRY_VERIFY_WITH_TIMEOUT(link->state().SerialNo == QStringLiteral("1234") && unit.commands.size() >= 6, 3000);
  EXPECT_EQ(unit.commands, (QList<QByteArray>{"z", "z", "B", "K", "z", "v"}));
  EXPECT_EQ(link->state().SerialNo, QStringLiteral("1234"));
}

TEST_F(LinkOnPty, Firmware4ReturnsAfterOneExchange) {
  ScriptedUnit unit(unitWithFirmware("4.10"));
  ASSERT_TRUE(unit.pty().linkAs(1));
  ASSERT_TRUE(link->OpenPort());
  ASSERT_TRUE(link->IdentifyDevice());
  EXPECT_EQ(link->state().FirmwareMajor, 4);
  EXPECT_EQ(host.count(ReplyEffect::ShowWindControls), 1);
  EXPECT_EQ(unit.commands.count("B"), 1);
  EXPECT_FALSE(unit.commands.contains("v"));
}

TEST_F(LinkOnPty, SilentUnitFailsAfterTwoTimeouts) {
  ScriptedUnit unit([](const QByteArray&) { return QByteArray(); });
  ASSERT_TRUE(unit.pty().linkAs(1));
  link->state().IsWindPresent = true;
  ASSERT_TRUE(link->OpenPort());
  QElapsedTimer waited;
  waited.start();
  EXPECT_FALSE(link->IdentifyDevice());
  EXPECT_GE(waited.elapsed(), 2 * 1000 - 50);  // two tries of PORTTimeout each
  EXPECT_FALSE(link->state().IsWindPresent);
  QTRY_VERIFY_WITH_TIMEOUT(unit.commands.size() >= 3, 3000);
  // Nothing answers, so only the first command of each run leaves.
  EXPECT_EQ(unit.commands, (QList<QByteArray>{"z", "z", "z"}));
}

TEST_F(LinkOnPty, IdentificationRefusesToRunInsideItself) {
  bool inner = true;
  ScriptedUnit unit([&](const QByteArray& c) -> QByteArray {
    if (c == "B") {
      // An event arriving during the wait asks for another identification.
      QTimer::singleShot(0, [&] { inner = link->IdentifyDevice(); });
      return QByteArray();  // answered a little later
    }
    return endBlock();
  });
  ASSERT_TRUE(unit.pty().linkAs(1));
  ASSERT_TRUE(link->OpenPort());
  QTimer::singleShot(300, [&] { unit.pty().write(replyBlock('V', "3.10") + endBlock()); });
  EXPECT_TRUE(link->IdentifyDevice());
  EXPECT_FALSE(inner);
  EXPECT_EQ(link->state().FirmwareMajor, 3);
}

TEST_F(LinkOnPty, QueueRunsThroughTheRealPort) {
  ScriptedUnit unit([](const QByteArray& c) -> QByteArray {
    if (c == "Q") {
      // Split write: the end block arrives in two pieces.
      return replyBlock('Q', "512") + endBlock().left(5);
    }
    return replyBlock('X', "0") + endBlock();
  });
  ASSERT_TRUE(unit.pty().linkAs(1));
  int finishes = 0;
  host.onFinish = [&] { ++finishes; };
  ASSERT_TRUE(link->OpenPort());
  link->QueueCommand("G");
  link->QueueCommand("Q");
  link->QueueCommand("F");
  QTRY_COMPARE_WITH_TIMEOUT(unit.commands.size(), 3, 3000);  // "z", "G", "Q": waits for the rest of Q's end
  unit.pty().write(endBlock().mid(5));
  QTRY_COMPARE_WITH_TIMEOUT(finishes, 1, 3000);
  EXPECT_EQ(unit.commands, (QList<QByteArray>{"z", "G", "Q", "F"}));
  EXPECT_DOUBLE_EQ(link->state().Value_RainHeat, 512.0 / 1023);
  EXPECT_EQ(link->state().Value_Switch, 1);
  EXPECT_FALSE(host.timeoutArmed);
}

TEST_F(LinkOnPty, PortTestProbesAndCloses) {
  ScriptedUnit unit(unitWithFirmware("5.71"));
  ASSERT_TRUE(unit.pty().linkAs(1));
  link->ButtCOMMTest_Click();
  EXPECT_EQ(host.lastStatus(), QStringLiteral("Port can be opened, probably OK"));
  EXPECT_FALSE(link->port().isOpen());
  EXPECT_FALSE(host.timeoutArmed);
  QTRY_COMPARE_WITH_TIMEOUT(unit.commands.size(), 1, 2000);
  EXPECT_EQ(unit.commands.first(), QByteArray("z"));
}

TEST_F(LinkOnPty, VanishedPortIsReportedOnce) {
  ScriptedUnit unit(unitWithFirmware("5.71"));
  ASSERT_TRUE(unit.pty().linkAs(1));
  ASSERT_TRUE(link->OpenPort());
  QTRY_VERIFY_WITH_TIMEOUT(!unit.commands.isEmpty(), 3000);  // the opening's probe has arrived
  const int before = host.statuses.size();
  unit.vanish();
  QTRY_VERIFY_WITH_TIMEOUT(!link->port().isOpen(), 3000);
  // Deliberately a fixed wait: room for a wrong second report to show.
  QTest::qWait(300);
  int lostReports = 0;
  for (int i = before; i < host.statuses.size(); ++i)
    lostReports += host.statuses[i].first.startsWith(QStringLiteral("Serial port COM1 error: ")) &&
                   host.statuses[i].second == 255;
  EXPECT_EQ(lostReports, 1);
  // A command now finds no port: it is sent nowhere and the time-out recovers.
  link->QueueCommand("B");
  EXPECT_TRUE(host.timeoutArmed);
}

TEST_F(LinkOnPty, ShutDownWritesStraightToThePort) {
  ScriptedUnit unit([](const QByteArray&) { return QByteArray(); });
  ASSERT_TRUE(unit.pty().linkAs(1));
  ASSERT_TRUE(link->OpenPort());
  EXPECT_TRUE(link->writeCommandDirect(heaterCommandForPercent(50)));
  link->ClosePort();
  QTRY_COMPARE_WITH_TIMEOUT(unit.commands.size(), 2, 2000);
  EXPECT_EQ(unit.commands.last(), QByteArray("P0512"));
  EXPECT_FALSE(link->writeCommandDirect("P0000"));
}
