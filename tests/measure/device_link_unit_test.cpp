#include <gtest/gtest.h>

#include "measure/device_link.h"
#include "tests/measure/fake_link_host.h"
#include "tests/measure/reply_blocks.h"

using namespace vyk;
using vyk::test::endBlock;
using vyk::test::FakeLinkHost;
using vyk::test::replyBlock;

namespace {

// A port that records what is written and hands out scripted input.
class ScriptedPort : public platform::SerialPort {
 public:
  bool opened = false;
  bool failOpen = false;
  QByteArray written;
  QByteArray pending;
  int opens = 0;

  bool open(int, const QString&) override {
    ++opens;
    if (failOpen) {
      setErrorString(QStringLiteral("/dev/ttyS0: No such file or directory"));
      return false;
    }
    return opened = true;
  }
  bool isOpen() const override { return opened; }
  void close() override { opened = false; }
  bool readAll(QByteArray* out) override {
    if (!opened) return false;
    *out = pending;
    pending.clear();
    return true;
  }
  bool discardInput() override {
    if (!opened) return false;
    pending.clear();
    return true;
  }
  bool write(const QByteArray& bytes) override {
    if (!opened) return false;
    written += bytes;
    return true;
  }
  bool drain() override { return opened; }
  void setReceiveNotification(bool on) override { notify_ = on; }
  int batch = 1;
  void setReceiveBatch(int characters) override { batch = characters; }

  // The unit answers: the bytes arrive and the receive event runs.
  void arrive(const QByteArray& bytes) {
    pending += bytes;
    if (notify_) emit dataReceived();
  }
  QByteArray take() {
    QByteArray w = written;
    written.clear();
    return w;
  }
};

struct LinkFixture : ::testing::Test {
  FakeLinkHost host;
  ScriptedPort* port = new ScriptedPort;
  DeviceLink link{host, port};
  LinkFixture() { port->setParent(&link); }
};

}  // namespace

TEST_F(LinkFixture, OpenPortProbesWithZ) {
  ASSERT_TRUE(link.OpenPort());
  EXPECT_EQ(port->take(), QByteArray("z!"));
  EXPECT_TRUE(host.timeoutArmed);
  EXPECT_EQ(host.lastTimeoutMs, 5000);
  EXPECT_EQ(host.traces.last(), QStringLiteral("Tx: z!"));
  // Already open: not opened again, but the queue restarts with "z".
  link.state().FirmwareMajor = 5;
  ASSERT_TRUE(link.OpenPort());
  EXPECT_EQ(port->opens, 1);
  EXPECT_EQ(link.state().FirmwareMajor, 0);
  EXPECT_EQ(port->take(), QByteArray("z!"));
}

TEST_F(LinkFixture, OpenPortFailureReports) {
  port->failOpen = true;
  host.settings.COMPort = QStringLiteral("COM3");
  EXPECT_FALSE(link.OpenPort());
  EXPECT_EQ(host.lastStatus(), QStringLiteral("Serial port COM3 error: /dev/ttyS0: No such file or directory"));
  EXPECT_EQ(host.statuses.last().second, 255);
  EXPECT_EQ(host.beeps, 1);
  EXPECT_EQ(host.conditionsUnknown, 1);

  host.settings.COMPort = QStringLiteral("COMx");
  EXPECT_FALSE(link.OpenPort());
  EXPECT_TRUE(host.lastStatus().startsWith(QStringLiteral("Serial port COMx error: ")));
}

TEST_F(LinkFixture, RemoteRoleTouchesNoPort) {
  host.settings.MasterRole = false;
  link.state().FirmwareMajor = 5;
  EXPECT_TRUE(link.OpenPort());
  EXPECT_EQ(link.state().FirmwareMajor, 0);
  EXPECT_EQ(port->opens, 0);
  EXPECT_TRUE(link.IdentifyDevice());
  link.ButtCOMMTest_Click();
  EXPECT_EQ(host.lastStatus(), QStringLiteral("Port can be opened, probably OK"));
  EXPECT_EQ(port->opens, 0);
}

TEST_F(LinkFixture, OneCommandInFlight) {
  ASSERT_TRUE(link.OpenPort());
  port->arrive(endBlock());  // answer to "z": run over
  EXPECT_EQ(host.finishes, 1);
  port->take();

  link.QueueCommand("B");
  link.QueueCommand("K");
  link.QueueCommand("Q");
  EXPECT_EQ(port->take(), QByteArray("B!"));  // only the first at once
  port->arrive(replyBlock('V', "5.71"));
  EXPECT_EQ(port->take(), QByteArray());      // no end block yet
  port->arrive(endBlock());
  EXPECT_EQ(port->take(), QByteArray("K!"));
  EXPECT_EQ(host.disarmed, 2);
  port->arrive(vyk::test::serialBlock("1234") + endBlock());
  EXPECT_EQ(port->take(), QByteArray("Q!"));
  EXPECT_EQ(host.finishes, 1);
  port->arrive(replyBlock('Q', "512") + endBlock());
  EXPECT_EQ(port->take(), QByteArray());
  EXPECT_EQ(host.finishes, 2);  // the run ended inside the receive event
  EXPECT_EQ(host.cycleBusyCleared, 2);
  EXPECT_EQ(link.queue().QueueActive, 0);
  EXPECT_EQ(link.state().FirmwareMajor, 5);
  EXPECT_EQ(link.state().SerialNo, QStringLiteral("1234"));
}

TEST_F(LinkFixture, EndBlockFollowedByMoreBlocksSendsNextOnce) {
  ASSERT_TRUE(link.OpenPort());
  link.QueueCommand("G");
  link.QueueCommand("H");
  port->take();
  port->arrive(endBlock() + replyBlock('X', "") + endBlock());
  EXPECT_EQ(link.state().Value_Switch, 1);
  EXPECT_EQ(port->take(), QByteArray("G!"));
}

TEST_F(LinkFixture, HundredCommandsFitAndTheNextIsDropped) {
  ASSERT_TRUE(link.OpenPort());  // "z" is slot 1
  for (int i = 2; i <= 100; ++i) link.QueueCommand("S");
  EXPECT_TRUE(host.debugLines.isEmpty());
  EXPECT_EQ(link.queue().QueueLastIndex, 100);
  link.QueueCommand("F");
  EXPECT_EQ(host.debugLines, QStringList{"Serial port lost - USB/Serial malfunction?"});
  EXPECT_EQ(link.queue().QueueLastIndex, 100);
  port->take();
  int sent = 1;
  while (link.queue().QueueActive) {
    port->arrive(endBlock());
    sent += !port->take().isEmpty();
  }
  EXPECT_EQ(sent, 100);
  EXPECT_EQ(host.finishes, 1);
}

// The stop's heater command, for each state of the queue: it goes after the
// answer of the command in flight and the rest of the run is dropped, or at
// once when nothing waits; the run never grows past its last slot.
TEST_F(LinkFixture, StopCommandReplacesTheRestOfTheRun) {
  struct Row {
    const char* name;
    int queued;      // commands of the run ("z" included)
    int answered;    // end blocks received before the stop
    bool portFault;
    bool waiting;    // a command waits for its answer at the stop
    const char* atOnce;
    const char* afterNextAnswer;
  };
  const Row rows[] = {
      {"first in flight", 3, 0, false, true, "", "P0000!"},
      {"middle in flight", 3, 1, false, true, "", "P0000!"},
      {"last in flight", 3, 2, false, true, "", "P0000!"},
      {"last slot of a full run", 100, 99, false, true, "", "P0000!"},
      {"run ended", 3, 3, false, false, "P0000!", ""},
      {"port fault", 3, 1, true, true, "P0000!", ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    FakeLinkHost h;
    auto* p = new ScriptedPort;
    DeviceLink l{h, p};
    p->setParent(&l);
    ASSERT_TRUE(l.OpenPort());
    for (int i = 2; i <= row.queued; ++i) l.QueueCommand(QStringLiteral("S"));
    for (int i = 0; i < row.answered; ++i) p->arrive(endBlock());
    p->take();
    l.state().PortFault = row.portFault;
    EXPECT_EQ(l.commandWaiting(), row.waiting);

    l.queueStopCommand(QStringLiteral("P0000"));
    EXPECT_LE(l.queue().QueueLastIndex, DeviceLink::kQueueSlots);
    EXPECT_EQ(p->take(), QByteArray(row.atOnce));
    EXPECT_EQ(l.stopCommandWaiting(), *row.afterNextAnswer != 0);
    l.state().PortFault = false;
    p->arrive(endBlock());
    EXPECT_EQ(p->take(), QByteArray(row.afterNextAnswer)) << "nothing else of the run goes out";
    EXPECT_FALSE(l.stopCommandWaiting());
    p->arrive(endBlock());
    EXPECT_EQ(l.queue().QueueActive, 0);
    EXPECT_TRUE(l.finishStopCommand());
    EXPECT_EQ(p->take(), QByteArray()) << "written once";
  }
}

// A stop command that the queue lost (reset by a reply time-out, or never
// reached) is written straight to the port at the end of the stop.
TEST_F(LinkFixture, StopCommandLostByTheQueueIsWrittenDirectly) {
  ASSERT_TRUE(link.OpenPort());
  link.QueueCommand(QStringLiteral("S"));
  port->take();
  link.queueStopCommand(QStringLiteral("P0512"));
  EXPECT_TRUE(link.stopCommandWaiting());
  link.ResetCommandQueue();
  EXPECT_FALSE(link.stopCommandWaiting());
  EXPECT_TRUE(link.finishStopCommand());
  EXPECT_EQ(port->take(), QByteArray("P0512!"));
  EXPECT_TRUE(link.finishStopCommand()) << "nothing left to write";
  EXPECT_EQ(port->take(), QByteArray());
  // With the port closed it cannot be written, and says so.
  port->close();
  link.queueStopCommand(QStringLiteral("P0512"));
  EXPECT_FALSE(link.finishStopCommand());
}

TEST_F(LinkFixture, PortFaultSendsEachCommandAtOnce) {
  ASSERT_TRUE(link.OpenPort());
  port->take();
  link.state().PortFault = true;
  link.QueueCommand("B");
  link.QueueCommand("K");
  link.QueueCommand("P0512");
  EXPECT_EQ(port->take(), QByteArray("B!K!P0512!"));
  // With the port gone as well, the command cannot go anywhere.
  port->close();
  link.QueueCommand("H");
  EXPECT_EQ(host.debugLines, QStringList{"Serial port lost - USB/Serial malfunction?"});
}

TEST_F(LinkFixture, ReceiveHandlerStatusBufferAndPortFault) {
  ASSERT_TRUE(link.OpenPort());
  link.state().PortFault = true;
  port->arrive("xx" + replyBlock('v', "1") + "!");
  EXPECT_FALSE(link.state().PortFault);
  EXPECT_TRUE(link.state().IsWindPresent);
  EXPECT_EQ(link.RxBuffer(), QByteArray("!"));
  EXPECT_EQ(host.bufferLength, 1);
  EXPECT_EQ(host.lastStatus(), QStringLiteral("Serial comm. ON"));
  EXPECT_EQ(host.statuses.last().second, 8388608);
  EXPECT_EQ(host.count(ReplyEffect::ShowWindControls), 1);
  host.recording = true;
  port->arrive(QByteArray(14, ' '));
  EXPECT_EQ(host.lastStatus(), QStringLiteral("Serial comm. ON - DATA is being recorded to file"));
}

// At the line's pace most receive events bring a character or two; such an
// event shows the buffer length once and reads the window's settings only
// when it has a block to apply.
TEST_F(LinkFixture, ReceiveEventDoesOnlyWhatItsCharactersChange) {
  ASSERT_TRUE(link.OpenPort());
  const QByteArray block = replyBlock('v', "1");
  const int reads = host.settingsReads;
  const int shown = host.bufferLengthShown;
  // The port is asked for what must still come before there is something
  // to do: after a command a block and the end block, then the rest of a
  // data block and the end block after it, then at least the end block.
  EXPECT_EQ(port->batch, 30);
  port->arrive("xx");
  EXPECT_EQ(port->batch, 30);
  port->arrive(block.left(4));
  EXPECT_EQ(port->batch, 26);
  for (char c : block.mid(4)) port->arrive(QByteArray(1, c));
  EXPECT_EQ(port->batch, 15);
  port->arrive(endBlock().left(3));
  EXPECT_EQ(port->batch, 12);
  EXPECT_EQ(link.queue().QueueActive, 1);
  EXPECT_TRUE(link.state().IsWindPresent);
  EXPECT_EQ(host.settingsReads - reads, 1);
  EXPECT_EQ(host.bufferLengthShown - shown, block.size() - 1);
  EXPECT_EQ(host.bufferLength, 3);
  EXPECT_EQ(host.lastStatus(), QStringLiteral("Serial comm. ON"));
  // Two blocks and the start of a third in one event: the length is shown
  // once, with what is left.
  port->arrive(endBlock().mid(3) + replyBlock('v', "0") + replyBlock('v', "1") + "!");
  EXPECT_EQ(host.bufferLengthShown - shown, block.size());
  EXPECT_EQ(host.bufferLength, 1);
  EXPECT_EQ(port->batch, 14);
  EXPECT_EQ(host.count(ReplyEffect::ShowWindControls), 3);
}

// A command's answer is awaited whole, as long as its last answer was: the
// port then wakes the link once per answer, not once per block.
TEST_F(LinkFixture, AnAnswerIsAwaitedAsLongAsTheLastAnswerToTheSameCommand) {
  ASSERT_TRUE(link.OpenPort());
  port->arrive(endBlock());
  struct Case {
    const char* command;
    int batch;
  };
  const QByteArray samples = replyBlock('1', "10") + replyBlock('2', "20") + endBlock();
  // Unknown yet: a block and the end block; then what came the last time.
  for (const Case& c : {Case{"S", 30}, Case{"S", 45}, Case{"z", 15}}) {
    link.QueueCommand(QString::fromLatin1(c.command));
    EXPECT_EQ(port->batch, c.batch) << c.command;
    port->arrive(c.command[0] == 'S' ? samples : endBlock());
    EXPECT_EQ(link.queue().QueueActive, 0) << c.command;
  }
  // A shorter answer than the last is still taken when it is complete.
  link.QueueCommand(QStringLiteral("S"));
  port->arrive(replyBlock('1', "10").left(7));
  EXPECT_EQ(port->batch, 38);
  port->arrive(replyBlock('1', "10").mid(7) + endBlock());
  EXPECT_EQ(link.queue().QueueActive, 0);
}

// The event that ends an answer reads the settings once: its blocks and the
// time-out of the command it sends next take the same reading, which is
// taken afresh by every such event.
TEST_F(LinkFixture, AnAnswerAndTheCommandItSendsReadTheSettingsOnce) {
  ASSERT_TRUE(link.OpenPort());
  port->arrive(endBlock());
  ASSERT_EQ(link.queue().QueueActive, 0);
  host.settings.PORTTimeout = 5;
  const int reads = host.settingsReads;
  for (const char* command : {"A", "B", "C"}) link.QueueCommand(QString::fromLatin1(command));
  EXPECT_EQ(host.settingsReads - reads, 1);
  EXPECT_EQ(host.lastTimeoutMs, 5000);
  struct Answer {
    QByteArray bytes;
    int timeoutSeconds;  // set before the answer comes
    int reads;           // settings read since the run began
    int queueActive;
  };
  const Answer answers[] = {
      {replyBlock('v', "1") + endBlock(), 7, 2, 1},
      {endBlock(), 9, 3, 1},
      {endBlock(), 4, 4, 0},
  };
  int sent = 1;
  for (const Answer& a : answers) {
    host.settings.PORTTimeout = a.timeoutSeconds;
    port->arrive(a.bytes);
    EXPECT_EQ(host.settingsReads - reads, a.reads) << sent;
    EXPECT_EQ(link.queue().QueueActive, a.queueActive) << sent;
    if (a.queueActive) {
      EXPECT_EQ(host.lastTimeoutMs, a.timeoutSeconds * 1000) << sent;
    }
    ++sent;
  }
}

TEST_F(LinkFixture, DamagedAndNonNumericBlocksGoToTheDebugLines) {
  host.settings.IsRunning = true;
  link.state().samples.allocate(5);
  ASSERT_TRUE(link.OpenPort());
  QByteArray damaged = replyBlock('1', "1500");
  damaged.remove(6, 1);
  port->arrive(damaged + replyBlock('p', "16x00") + replyBlock('2', "2500"));
  EXPECT_EQ(link.state().samples.SensorTemp.count, 1);
  EXPECT_EQ(link.state().samples.SkyIR.count, 0);
  ASSERT_EQ(host.debugLines.size(), 2);
  EXPECT_TRUE(host.debugLines[0].startsWith(QStringLiteral("Rx damaged block dropped: ")));
  EXPECT_TRUE(host.debugLines[1].startsWith(QStringLiteral("Rx rejected: ")));
}

TEST_F(LinkFixture, BlinkLEDSensorAlternates) {
  link.BlinkLEDSensor(kColourBlue);
  EXPECT_EQ(link.LEDSensor(0), kColourBlue);
  EXPECT_EQ(link.LEDSensor(1), kColourGrey);
  link.BlinkLEDSensor(255);
  EXPECT_EQ(link.LEDSensor(0), kColourGrey);
  EXPECT_EQ(link.LEDSensor(1), 255);
  // Grey then blue leaves blue first, whatever the state before.
  for (qint32 before : {kColourGrey, 255}) {
    link.BlinkLEDSensor(before);
    link.BlinkLEDSensor(kColourGrey);
    link.BlinkLEDSensor(kColourBlue);
    EXPECT_EQ(link.LEDSensor(0), kColourBlue);
    EXPECT_EQ(link.LEDSensor(1), kColourGrey);
  }
  EXPECT_EQ(host.lamps.last(), qMakePair(kColourBlue, kColourGrey));
}

TEST_F(LinkFixture, PortTestClosesAndLeavesNoTimeoutArmed) {
  link.ButtCOMMTest_Click();
  EXPECT_EQ(port->take(), QByteArray("z!"));
  EXPECT_FALSE(port->isOpen());
  EXPECT_FALSE(host.timeoutArmed);
  EXPECT_EQ(link.queue().QueueActive, 0);
  EXPECT_EQ(host.lastStatus(), QStringLiteral("Port can be opened, probably OK"));
  EXPECT_EQ(host.statuses.last().second, 8388608);

  port->failOpen = true;
  link.ButtCOMMTest_Click();
  EXPECT_TRUE(host.lastStatus().startsWith(QStringLiteral("Serial port COM1 error: ")));
}
