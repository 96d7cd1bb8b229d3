// The station's read cycle without a window: Start, a whole cycle against
// the simulated unit ended in the steps' order, a silent unit's failed
// cycles, and Stop. The steps of the other modules are stand-ins that note
// their calls; no Qt Widgets are linked.

#include <gtest/gtest.h>

#include <QDir>
#include <string>
#include <utility>
#include <vector>

#include "platform/serial_port.h"
#include "station/station.h"
#include "station/station_cycle.h"
#include "tests/support/cycle_end_order.h"
#include "tests/support/cycle_test_host.h"
#include "tests/support/line_budget.h"
#include "tests/support/unit_heard.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vyk;
using vyk::test::exchangeCharacters;
using vyk::test::lineBudgetMs;
using vyk::test::unitHeard;
using vyk::test::waitUntil;
using Commands = std::vector<std::string>;

namespace {

constexpr int kReplyTimeoutMs = 1000;
constexpr qint64 kStampMs = 1'781'000'000'000;

struct StationCycleOnUnit : ::testing::Test {
  std::unique_ptr<sim::SimulatedUnit> unit;
  Station station;
  StationSettings settings;
  // The calls of the steps since the last cycle's end, and per ended cycle.
  QStringList calls;
  std::vector<QStringList> cycles;
  std::vector<qint64> stamps;
  QStringList observed;
  QList<QPair<QString, qint32>> statuses;
  QList<CycleRunDisplay> runStates;
  test::CycleTestHost host;
  std::unique_ptr<StationCycle> cycle;
  // The initialisation's questions and dialogs, answered by the test.
  MasterAnswer answer = MasterAnswer::Cancel;
  QList<bool> askedFirstUse;
  bool firstRunConfirms = true;
  bool startRecording = false;
  QList<bool> rolesSelected;
  QList<CycleInitDisplay> initStates;
  QStringList messages;
  int unloads = 0;
  // The link's settings: the reply time-out they give, and how often they
  // have been read.
  int replyTimeoutSeconds = kReplyTimeoutMs / 1000;
  int linkSettingsReads = 0;
  int cycleSettingsReads = 0;

  void SetUp() override {
    QDir().mkpath(platform::portsFolder());
    unit = std::make_unique<sim::SimulatedUnit>((platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
    ASSERT_TRUE(unit->start()) << unit->error();

    settings.MasterRole = true;
    settings.unknown.UnknownRS232NoError = 2;
    settings.unknown.UnknownNoReading = 3;
    settings.WindLimit2 = 150;
    settings.StatsUniverse = 2;

    test::CycleStepFunctions& s = host.steps;
    s.linkSettings = [this] {
      ++linkSettingsReads;
      LinkSettings l;
      l.COMPort = QStringLiteral("COM1");
      l.PORTTimeout = replyTimeoutSeconds;
      return l;
    };
    s.cycleSettings = [this] {
      ++cycleSettingsReads;
      CycleSettings c;
      c.StatsUniverse = 2;
      c.CheckStartRecording = startRecording;
      return c;
    };
    s.stationSettings = [this]() -> const StationSettings& { return settings; };
    auto note = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
    s.UpdateSupplyVoltage = note("UpdateSupplyVoltage");
    s.ConvertReadings = note("convertReadings");
    // The decision module marks that it has decided since Start.
    s.EvaluateSafety = [this] {
      calls << QStringLiteral("EvaluateSafety");
      station.cycle.judgedSinceStart = true;
    };
    s.ControlRainHeater = note("ControlRainHeater");
    s.UpdateGraph = [this](GraphKind kind) { calls << QStringLiteral("Update%1Graph").arg(graphTag(kind)); };
    s.WriteRecordLine = note("WriteRecordLine");
    s.WriteNetDataFile = note("WriteNetDataFile");
    s.WriteOutputFiles = note("WriteOutputFiles");
    s.ResetSafetyForStart = note("ResetSafetyForStart");
    s.PublishStopped = note("PublishStopped");
    s.ShowStatus = [this](const QString& text, qint32 colour) { statuses.append({text, colour}); };
    s.showRunState = [this](CycleRunDisplay state) { runStates << state; };
    s.Record_Start = [this](bool append) { calls << (append ? QStringLiteral("Record_Start(append)") : QStringLiteral("Record_Start")); };
    s.askMasterInstallation = [this](bool firstUse) {
      askedFirstUse << firstUse;
      return answer;
    };
    s.showRole = [this](bool master) { rolesSelected << master; };
    s.runFirstRunDialog = [this](platform::SerialPort&) {
      if (firstRunConfirms) station.setDeviceInitialized(1);
    };
    s.showInitState = [this](CycleInitDisplay state) { initStates << state; };
    s.ShowMessage = [this](const QString& text, const QString&) { messages << text; };
    s.closeProgram = [this] { ++unloads; };
    cycle = std::make_unique<StationCycle>(station, host.hosts(station));
    host.clock.setWall([] { return kStampMs; });
    QObject::connect(cycle.get(), &StationCycle::cycleFinished, [this](qint64 stamp, const CycleFinishSteps& ran) {
      observed << test::stepNames(ran);
      stamps.push_back(stamp);
      cycles.push_back(calls);
      calls.clear();
    });
  }

  void TearDown() override {
    cycle.reset();
    unit.reset();
  }

  // The colour of the lit one of the sensor lamp pair (each blink lights
  // the other one).
  qint32 litLamp() const {
    return cycle->link().LEDSensor(0) != kColourGrey ? cycle->link().LEDSensor(0) : cycle->link().LEDSensor(1);
  }
  bool idle() const {
    return !cycle->TimerGraph.isActive() && !station.cycle.CycleBusy && cycle->link().queue().QueueActive == 0;
  }
  // A whole run of the queue across the line.
  static int periodBudgetMs() { return lineBudgetMs(exchangeCharacters(DeviceLink::kQueueSlots)); }
  // A few exchanges and the reply time-out that ends them unanswered.
  static int failureBudgetMs() { return lineBudgetMs(exchangeCharacters(4), vyk::test::kLineBaud, kReplyTimeoutMs); }

  // Start, with the periods then driven by the test: the first cycle opens
  // the port and asks the version only.
  void start() {
    cycle->ButtSTART_Click();
    ASSERT_TRUE(cycle->TimerCommOn.isActive());
    cycle->TimerCommOn.stop();
    ASSERT_TRUE(waitUntil([this] { return idle() && station.unit.FirmwareMajor != 0; }, periodBudgetMs()))
        << "the version cycle did not end";
    ASSERT_TRUE(station.run.IsRunning);
  }
  Commands runPeriod() {
    const std::size_t before = unit->commands().size();
    cycle->TimerCommOn_Timer();
    EXPECT_TRUE(waitUntil([this] { return idle(); }, periodBudgetMs())) << "the cycle did not end";
    const Commands all = unit->commands();
    return Commands(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
  }
};

const QStringList kWholeCycle = test::answeredCycleEndSteps();

TEST_F(StationCycleOnUnit, AWholeCycleEndsInTheStepsOrderAndPublishesItsStamp) {
  start();
  EXPECT_EQ(unit->commands(), (Commands{"z", "B", "K"}));
  EXPECT_TRUE(cycles.empty()) << "the version cycle has no readings to end";
  EXPECT_EQ(calls, QStringList{"ResetSafetyForStart"});
  EXPECT_EQ(runStates, QList<CycleRunDisplay>{CycleRunDisplay::Running});
  calls.clear();

  // Firmware 5.82 with humidity and pressure; the anemometer is learnt from
  // this cycle's first answer, and its speed is asked at the cycle's end.
  const Commands commands = runPeriod();
  EXPECT_EQ(commands, (Commands{"v", "h", "t", "p", "S", "T", "C", "E", "S", "T", "C", "E", "Q", "D", "F", "V"}));
  ASSERT_EQ(cycles.size(), 1u);
  EXPECT_EQ(cycles[0], kWholeCycle);
  EXPECT_EQ(observed, (QStringList{"UpdateSupplyVoltage", "conversions", "EvaluateSafety", "ControlRainHeater", "graphs",
                                   "counters", "WriteRecordLine", "WriteNetDataFile", "WriteOutputFiles"}));
  EXPECT_EQ(stamps, std::vector<qint64>{kStampMs});
  EXPECT_EQ(cycle->finishStampMs(), kStampMs);
  EXPECT_EQ(station.counters.ReadingCount, 1);
  EXPECT_TRUE(station.run.Vyk_DataReady);
  EXPECT_FALSE(station.cycle.ReadCyclePending);
  EXPECT_FALSE(station.unit.PortFault);
  EXPECT_EQ(litLamp(), kColourBlue) << "a healthy cycle ends blue";

  // Stop: the heater-off command reaches the unit, the data say stopped,
  // and the window is told the run's states in turn.
  const std::size_t beforeStop = unit->commands().size();
  cycle->ButtStop_Click();
  EXPECT_FALSE(station.run.IsRunning);
  ASSERT_TRUE(waitUntil([this] { return !cycle->stopping(); }, failureBudgetMs()));
  ASSERT_TRUE(unitHeard(*unit, "P0000", beforeStop)) << "the heater-off command never reached the unit";
  EXPECT_EQ(unit->commands().back(), "P0000");
  EXPECT_TRUE(calls.contains(QStringLiteral("PublishStopped")));
  EXPECT_EQ(runStates, (QList<CycleRunDisplay>{CycleRunDisplay::Running, CycleRunDisplay::Stopping,
                                               CycleRunDisplay::Stopped}));
  EXPECT_FALSE(cycle->TimerCommOn.isActive());
  EXPECT_FALSE(cycle->link().port().isOpen());
}

// A cycle reads the link's settings once for all its commands and answers,
// and its own settings once at its start; the next cycle reads them afresh.
TEST_F(StationCycleOnUnit, ACycleReadsTheLinkSettingsOnceForAllItsCommands) {
  start();
  for (const int seconds : {2, 3}) {
    replyTimeoutSeconds = seconds;
    const int reads = linkSettingsReads;
    const int cycleReads = cycleSettingsReads;
    const Commands commands = runPeriod();
    EXPECT_GT(commands.size(), 4u);
    EXPECT_EQ(linkSettingsReads - reads, 1) << seconds;
    EXPECT_EQ(cycleSettingsReads - cycleReads, 1) << seconds;
    EXPECT_EQ(cycle->TimerRS232Timeout.interval(), seconds * 1000) << "the time-out armed for the last command";
  }
}

TEST_F(StationCycleOnUnit, ASilentUnitGivesTheFailedCycleAndAtTheCountEveryReadingIsUnknown) {
  start();
  runPeriod();
  ASSERT_EQ(cycles.size(), 1u);
  ASSERT_TRUE(station.cycle.judgedSinceStart);
  cycles.clear();
  observed.clear();
  statuses.clear();

  sim::Faults silent;
  silent.silent = true;
  unit->setFaults(silent);
  cycle->TimerCommOn_Timer();
  // The cycle's first command gets no answer; the time-out ends the cycle,
  // reopens the port and probes. The next period's cycle, which probes
  // again, is the second failure.
  ASSERT_TRUE(waitUntil([this] { return cycles.size() >= 1; }, failureBudgetMs())) << "no failed cycle";
  cycle->TimerCommOn_Timer();
  ASSERT_TRUE(waitUntil([this] { return cycles.size() >= 2; }, 2 * failureBudgetMs())) << "no second failed cycle";
  EXPECT_TRUE(station.unit.PortFault);
  EXPECT_EQ(station.counters.RS232ErrorTotal, 2);
  EXPECT_EQ(station.counters.ReadingCount, 1) << "a failed cycle takes no reading";
  // The first failure leaves the last decision standing: only the outputs
  // are written.
  EXPECT_EQ(cycles[0], (QStringList{"WriteRecordLine", "WriteNetDataFile", "WriteOutputFiles"}));
  // At UnknownRS232NoError failures the error samples are converted, decided
  // on and drawn; the heater and the counters stay out.
  EXPECT_EQ(cycles[1], (QStringList{"convertReadings", "EvaluateSafety", "UpdateCloudGraph", "UpdateRainGraph",
                                    "UpdateWindGraph", "UpdateDayGraph", "UpdateTempGraph", "UpdateHumidityGraph",
                                    "UpdatePressureGraph", "WriteRecordLine", "WriteNetDataFile", "WriteOutputFiles"}));
  EXPECT_TRUE(station.cycle.SamplesForcedUnknown);
  EXPECT_DOUBLE_EQ(station.unit.Value_Wind, 159);
  ASSERT_GE(statuses.size(), 2);
  EXPECT_EQ(statuses[0], (QPair<QString, qint32>{QStringLiteral("Serial comm. OFF (1) - check Cable and Power"), kColourRed}));
  EXPECT_EQ(statuses[1], (QPair<QString, qint32>{QStringLiteral("Serial comm. OFF (2) - check Cable and Power"), kColourRed}));
  EXPECT_EQ(litLamp(), kColourRed) << "a failed cycle ends red";
  cycle->disarmTimers();
}

TEST_F(StationCycleOnUnit, AStartAskedForDuringAStopRunsWhenTheStopHasEnded) {
  start();
  cycle->ButtStop_Click();
  ASSERT_TRUE(cycle->stopping());
  cycle->ButtSTART_Click();
  EXPECT_FALSE(cycle->TimerCommOn.isActive()) << "Start must wait for the stop";
  ASSERT_TRUE(waitUntil([this] { return !cycle->stopping(); }, failureBudgetMs()));
  EXPECT_TRUE(cycle->TimerCommOn.isActive()) << "the deferred Start ran";
  EXPECT_EQ(runStates.back(), CycleRunDisplay::Running);
  cycle->disarmTimers();
}

// The initialisation: the question on first use and when asked again, the
// MASTER's identification of the unit, and the start options.
TEST_F(StationCycleOnUnit, TheInitialisationAsksOnFirstUseAndFindsTheUnit) {
  struct Case {
    const char* name;
    qint32 stored;
    MasterAnswer answer;
    bool firstRunConfirms;
    qint32 storedAfter;
    QList<bool> roles;
    int unloads;
    bool running;
  };
  const Case cases[] = {
      {"first use, REMOTE", 0, MasterAnswer::No, true, 1, {false}, 0, false},
      {"first use, Cancel", 0, MasterAnswer::Cancel, true, 0, {}, 1, false},
      {"first use, MASTER, dialog left", 0, MasterAnswer::Yes, false, 0, {true}, 1, false},
      {"asked again, MASTER", 3, MasterAnswer::Yes, true, 2, {true}, 0, true},
      {"installed", 2, MasterAnswer::Cancel, true, 2, {}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cycle->link().ClosePort();
    station.run = RunState{};
    station.setDeviceInitialized(c.stored);
    answer = c.answer;
    firstRunConfirms = c.firstRunConfirms;
    askedFirstUse.clear();
    rolesSelected.clear();
    initStates.clear();
    unloads = 0;
    cycle->TimerInitialization_Timer();
    EXPECT_FALSE(cycle->initializationRunning());
    EXPECT_EQ(station.deviceInitialized(), c.storedAfter);
    EXPECT_EQ(rolesSelected, c.roles);
    EXPECT_EQ(unloads, c.unloads);
    EXPECT_EQ(station.run.IsRunning, c.running);
    if (c.stored == 0 || c.stored == 3)
      EXPECT_EQ(askedFirstUse, QList<bool>{c.stored == 0});
    else
      EXPECT_TRUE(askedFirstUse.isEmpty());
    if (c.running) {
      // The port is checked with the controls locked, then released.
      EXPECT_EQ(initStates, (QList<CycleInitDisplay>{CycleInitDisplay::Locked, CycleInitDisplay::Checking,
                                                    CycleInitDisplay::Done}));
      EXPECT_TRUE(cycle->link().port().isOpen());
      EXPECT_EQ(station.unit.FirmwareMajor, 5);
    }
    EXPECT_FALSE(cycle->TimerCommOn.isActive()) << "no start option ticked";
  }
  EXPECT_TRUE(messages.isEmpty()) << messages.join(QStringLiteral(" | ")).toStdString();
}

TEST_F(StationCycleOnUnit, TheRecordingStartOptionStartsTheDeviceAndRecordingAfterTheUpdateReport) {
  station.setDeviceInitialized(2);
  // The stored update report.
  host.model.setValue(Setting::LastUpdateMessage, QStringLiteral("Updated to 1.2"));
  startRecording = true;
  cycle->TimerInitialization_Timer();
  EXPECT_EQ(messages, QStringList{"Updated to 1.2"});
  EXPECT_TRUE(host.model.text(Setting::LastUpdateMessage).isEmpty()) << "shown once";
  EXPECT_TRUE(cycle->TimerCommOn.isActive());
  EXPECT_EQ(calls, (QStringList{"ResetSafetyForStart", "Record_Start(append)"}));
  cycle->disarmTimers();
}

}  // namespace
