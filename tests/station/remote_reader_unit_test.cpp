// The REMOTE reader without a window: real network data files in the test's
// folder, the station and the settings model, and a host that finishes the
// cycle with the station's own steps. A REMOTE cycle without current data is
// the station's failed cycle: from Start on, its counts and states are those
// of a MASTER whose unit is silent.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <fcntl.h>
#include <functional>
#include <limits>
#include <unistd.h>

#include "base/colours.h"
#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "platform/atomic_file.h"
#include "settings/settings_model.h"
#include "station/remote_reader.h"
#include "station/station_clock.h"
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_screen.h"
#include "station/station_settings.h"
#include "tests/support/master_record.h"
#include "tests/support/test_env.h"

using namespace vyk;

namespace {

const QDateTime kNow = QDateTime::fromMSecsSinceEpoch(1709647509000);  // 5 March 2024, 14:05:09 UTC

// The end of a cycle as the program runs it, for the steps the station
// computes: conversions, decision (or the end of a cycle without one),
// counters.
struct Finished {
  CycleFinishSteps steps;
  bool ran = false;
};
Finished finishCycle(Station& st, const StationSettings& s, double steadyMs) {
  Finished f;
  if (!st.cycle.ReadCyclePending) return f;
  f.ran = true;
  f.steps = st.finishCycle(s).steps;
  if (f.steps.UpdateSupplyVoltage) st.UpdateSupplyVoltage(s);
  if (f.steps.conversions) st.convertReadings(s);
  if (f.steps.EvaluateSafety) st.EvaluateSafety(s, SafetyTime{steadyMs, kNow.toLocalTime()});
  else if (st.run.IsRunning) cycleEndedUndecided(st.safety);
  if (f.steps.counters) st.countReading();
  st.cycle.ReadCyclePending = false;
  return f;
}

// The read cycle around the reader: its end, the lamp, the settings, the
// safety module's steps and what the screen shows.
struct Host : RemoteCycleHost, CycleSettingsSource, SafetySteps, StationView, StationPainter {
  Station& station;
  SettingsModel model;
  std::unique_ptr<StationSettingsCache> source;
  // The wall clock the reader dates the data by.
  QDateTime clock = kNow;
  StationClock stationClock;
  double steadyMs = 1e6;
  QString status1, status2;
  QList<qint32> lamps;
  std::vector<Finished> finishes;
  // The station's flag, which the safety module keeps.
  bool& alarmSounding;
  int alarmStarts = 0, reloadShown = 0;

  // What the reader shows comes to this host as the screen's view.
  StationScreen screen{station, model};

  explicit Host(Station& st) : station(st), alarmSounding(st.carryOut.alarm.CommAlarmSounding) {
    source = std::make_unique<StationSettingsCache>(model);
    stationClock.setWall([this] { return clock.toMSecsSinceEpoch(); });
    screen.setView(this);
    screen.setPainter(this);
  }

  LinkSettings linkSettings() const override { return {}; }
  CycleSettings cycleSettings() const override { return {}; }
  void chooseRole(bool) override {}
  QString takeUpdateReport() override { return {}; }
  void setDeviceInitialized(qint32) override {}
  const StationSettings& stationSettings() const override {
    StationRuntimeInputs runtime;
    return source->settings(runtime);
  }
  void FinishReadCycle() override { finishes.push_back(finishCycle(station, stationSettings(), steadyMs)); }
  void paintStatus(const QString& text, qint32) override { status1 = text; }
  void paintStatus2(const QString& text, qint32) override { status2 = text; }
  void BlinkLEDSensor(qint32 colour) override { lamps << colour; }
  // Of the safety module's steps the reader calls only the communication
  // alarm's.
  void startCommAlarm() override {
    alarmSounding = true;
    ++alarmStarts;
  }
  void stopCommAlarm() override { alarmSounding = false; }
  SafetyEvaluation evaluate() override { return {}; }
  void cycleEndedUndecided() override {}
  void ControlRainHeater() override {}
  bool CheckScriptFiles(QString&) const override { return false; }
  void publishStopped() override {}
  void resetForStart() override {}
  void stopSafetyAlarm() override {}
  void setSafetyUnknown(SafetyMagnitude) override {}
  void showReloadButton() override { ++reloadShown; }
};

struct RemoteReaderTest : ::testing::Test {
  Station station;
  Host host{station};
  RemoteReader reader{station, host.model, host, host.stationClock, host, host.screen, host};
  QString folder;

  void SetUp() override {
    folder = test::tempRoot() + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(folder));
    SettingsModel& m = host.model;
    ASSERT_TRUE(m.setValue(QStringLiteral("NBRole(0).Value"), false));
    ASSERT_TRUE(m.setValue(QStringLiteral("NBRole(1).Value"), true));
    ASSERT_TRUE(m.setValue(QStringLiteral("NetPathRemote"), folder));
    ASSERT_TRUE(m.setValue(QStringLiteral("COMTimeout.Value"), 60));
    ASSERT_TRUE(m.setValue(QStringLiteral("AlarmCom.Value"), 1));
    ASSERT_EQ(m.text(QStringLiteral("LblNetFileName.Caption")), QStringLiteral("Vyk_NBNetData.dat"));
    ASSERT_EQ(m.whole(QStringLiteral("UnknownRS232NoError.Value")), 3);
    ASSERT_TRUE(m.setValue(QStringLiteral("UnitsSpeed(0).Value"), false));
    ASSERT_TRUE(m.setValue(QStringLiteral("UnitsSpeed(2).Value"), true));  // m/s
    start(station);
  }

  // What Start leaves: running, no decision yet, no failures.
  static void start(Station& st) {
    st.run.IsRunning = true;
    st.cycle = CycleState{};
    st.unit.HumiditySensorState = -1;
    st.unit.PressureSensorState = -1;
    st.ensureSampleStores(1);
  }

  QString filePath() const { return folder + QStringLiteral("/Vyk_NBNetData.dat"); }

  // The MASTER's record, stamped `secondsAgo` before now.
  NetDataRecord record(double secondsAgo) const {
    return test::masterRecord(dayNumberOf(host.clock) - secondsAgo / 86400.0);
  }
  void writeRecord(const NetDataRecord& r) {
    QString error;
    QFile::remove(filePath());
    ASSERT_TRUE(platform::writeFileAtomically(filePath(), encodeNetDataFile(r), &error)) << qPrintable(error);
  }
  void writeBytes(const QByteArray& bytes) {
    QFile::remove(filePath());
    QFile f(filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
  }
  // A name in the folder that lists as a file but cannot be opened for
  // reading, as while another program holds the file. Root reads any file
  // whatever its mode, so for root: a link to a kernel setting that is
  // write-only even for root.
  bool makeUnopenable() {
    QFile::remove(filePath());
    if (::geteuid() != 0) {
      writeBytes(QByteArray(620, '\0'));
      QFile::setPermissions(filePath(), QFileDevice::Permissions());
    } else if (!QFile::link(QStringLiteral("/proc/sys/vm/drop_caches"), filePath())) {
      return false;
    }
    const int fd = ::open(QFile::encodeName(filePath()).constData(), O_RDONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
    return fd < 0;
  }

  // One period of the REMOTE: the cycle start's part, then the read, its
  // waits stepped at once.
  void period() {
    station.cycle.CycleBusy = true;
    station.advanceGraphPoint();
    reader.ReadMasterNetData();
    while (reader.pending()) reader.tick();
    EXPECT_FALSE(station.cycle.CycleBusy) << "the read ends the busy cycle";
  }
  // Every level Unknown (the wind's only with an anemometer).
  bool allUnknown() const {
    const ConditionLevels& c = station.conditions;
    return c.Vyk_CloudCondition == kLevelUnknown && c.Vyk_RainCondition == kLevelUnknown &&
           c.Vyk_DayCondition == kLevelUnknown &&
           (c.Vyk_WindCondition == kLevelUnknown || !station.unit.IsWindPresent);
  }
  qint32 secondsSinceGoodData() {
    return station.SecondsSinceGoodData(host.stationSettings(), host.clock.toMSecsSinceEpoch());
  }
};

TEST_F(RemoteReaderTest, ACurrentFileIsTakenIntoTheStationInTheLocalUnits) {
  writeRecord(record(5));
  station.cycle.CycleBusy = true;
  reader.ReadMasterNetData();
  EXPECT_EQ(host.status1, QStringLiteral("Remote mode - Reading data"));
  EXPECT_TRUE(reader.pending());
  // The read waits on a timer; the program's events go on meanwhile.
  const QDeadlineTimer budget(30000);  // half a second of waiting, on a busy machine
  while (reader.pending() && !budget.hasExpired()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_FALSE(reader.pending()) << "the read did not end";
  EXPECT_FALSE(station.cycle.CycleBusy);

  EXPECT_NEAR(station.readings.Value_Temp, 10.0, 1e-9);
  EXPECT_NEAR(station.readings.Value_CloudRaw, -10.0, 1e-9);
  EXPECT_NEAR(station.unit.Value_Wind, 5.0, 1e-9);
  EXPECT_NEAR(station.unit.Value_Gust, 10.0, 1e-9);
  EXPECT_EQ(station.readings.Value_Rain, 3400.0);
  EXPECT_EQ(station.unit.Value_Switch, 1);
  EXPECT_TRUE(station.unit.IsWindPresent);
  EXPECT_EQ(station.unit.HumiditySensorState, 0);
  EXPECT_NEAR(station.run.LastReading, record(5).LastReading, 1e-12);
  EXPECT_FALSE(station.run.XFERFileErr);
  ASSERT_EQ(host.finishes.size(), 1u);
  EXPECT_TRUE(host.finishes[0].steps.EvaluateSafety);
  EXPECT_TRUE(host.finishes[0].steps.counters);
  EXPECT_NE(station.conditions.Vyk_CloudCondition, kLevelUnknown);
  EXPECT_NE(station.conditions.Vyk_RainCondition, kLevelUnknown);
  EXPECT_EQ(station.counters.ReadingCount, 1);
  EXPECT_EQ(secondsSinceGoodData(), 3);
  EXPECT_FALSE(host.lamps.contains(kColourOrange));
  EXPECT_EQ(host.reloadShown, 1);
  ASSERT_TRUE(reader.lastMasterRecord().has_value());
  EXPECT_EQ(host.alarmStarts, 0);
}

// Data older than COMTimeout are no current data, whether the REMOTE has
// decided on current data before or not: the readings turn Unknown by the
// station's own rules and the decision on them is UNSAFE.
TEST_F(RemoteReaderTest, AStaleFileIsNoDataAndUnsafe) {
  for (bool decidedBefore : {false, true}) {
    SCOPED_TRACE(decidedBefore ? "after a decision on current data" : "first read after Start");
    start(station);
    station.run.LastReading = 0;
    host.finishes.clear();
    host.lamps.clear();
    host.alarmSounding = false;
    if (decidedBefore) {
      writeRecord(record(5));
      period();
      ASSERT_FALSE(allUnknown());
      ASSERT_TRUE(station.cycle.judgedSinceStart);
    }
    host.finishes.clear();
    writeRecord(record(75));
    period();
    EXPECT_EQ(host.status2, QStringLiteral("w42"));
    EXPECT_EQ(host.status1, QStringLiteral("Reading is 75 sec wrong"));
    EXPECT_TRUE(station.run.XFERFileErr);
    ASSERT_EQ(host.finishes.size(), 1u);
    EXPECT_TRUE(host.finishes[0].steps.EvaluateSafety);
    EXPECT_FALSE(host.finishes[0].steps.counters);
    EXPECT_EQ(station.readings.Value_Temp, 999.0);
    EXPECT_EQ(station.readings.Value_Cloud, 99900.0);
    EXPECT_TRUE(allUnknown());
    EXPECT_TRUE(station.safety.Value_Unsafe);
    EXPECT_EQ(secondsSinceGoodData(), 1000);
    EXPECT_EQ(station.cycle.RS232ErrorCount, 1);
    EXPECT_EQ(host.lamps.back(), kColourOrange);
    EXPECT_EQ(host.alarmStarts, decidedBefore ? 2 : 1) << "the communication alarm sounds";
    // The MASTER writes again: current data at once.
    writeRecord(record(1));
    period();
    EXPECT_FALSE(allUnknown());
    EXPECT_FALSE(station.run.XFERFileErr);
    EXPECT_EQ(station.cycle.RS232ErrorCount, 0);
    EXPECT_EQ(secondsSinceGoodData(), 3);
    EXPECT_FALSE(host.alarmSounding);
  }
}

// A file that cannot be read is a failed read; while the last good data are
// current they stand, and once they are older than COMTimeout the cycle has
// none.
TEST_F(RemoteReaderTest, AFileThatCannotBeReadFailsTheRead) {
  struct Row {
    const char* what;
    std::function<bool(RemoteReaderTest&)> make;
  };
  const Row rows[] = {
      {"missing", [](RemoteReaderTest& t) { QFile::remove(t.filePath()); return true; }},
      {"half written",
       [](RemoteReaderTest& t) {
         t.writeBytes(encodeNetDataFile(t.record(0)).left(300));
         return true;
       }},
      {"no record",
       [](RemoteReaderTest& t) {
         NetDataRecord r = t.record(0);
         r.LastReading = std::numeric_limits<double>::quiet_NaN();
         t.writeBytes(encodeNetDataFile(r));
         return true;
       }},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    start(station);
    station.safety = SafetyDecision{};
    host.clock = kNow;
    writeRecord(record(0));
    period();
    ASSERT_FALSE(allUnknown());
    const bool safe = !station.safety.Value_Unsafe;
    const double ambient = station.readings.Value_Temp;
    ASSERT_TRUE(row.make(*this));
    host.finishes.clear();

    // 30 s later: the good data and their levels stand, the error shows,
    // and the cycle ends through the cycle's end without a decision: no
    // good cycle, and the data are 30 s old.
    host.clock = kNow.addSecs(30);
    period();
    EXPECT_EQ(host.status1, QStringLiteral("Error accessing MASTER data file"));
    EXPECT_EQ(host.status2, QStringLiteral("r31"));
    EXPECT_TRUE(station.run.XFERFileErr);
    ASSERT_EQ(host.finishes.size(), 1u) << "the cycle ends through the cycle's end";
    EXPECT_FALSE(host.finishes[0].steps.EvaluateSafety);
    EXPECT_FALSE(host.finishes[0].steps.conversions);
    EXPECT_FALSE(host.finishes[0].steps.counters);
    EXPECT_TRUE(host.finishes[0].steps.WriteOutputFiles);
    EXPECT_FALSE(station.safety.LastCycleGood);
    EXPECT_FALSE(allUnknown());
    EXPECT_EQ(secondsSinceGoodData(), 30);
    EXPECT_EQ(station.cycle.RS232ErrorCount, 0) << "the data stand: no failure counts yet";
    EXPECT_EQ(station.readings.Value_Temp, ambient);
    EXPECT_EQ(station.safety.Value_Unsafe, !safe);
    EXPECT_EQ(host.lamps.back(), kColourOrange);

    // 70 s later: no current data; Unknown and UNSAFE, dated a day back.
    host.finishes.clear();
    host.clock = kNow.addSecs(70);
    period();
    EXPECT_EQ(host.status1, QStringLiteral("Error accessing MASTER data file"));
    EXPECT_EQ(host.status2, QStringLiteral("r31"));
    ASSERT_EQ(host.finishes.size(), 1u);
    EXPECT_TRUE(host.finishes[0].steps.EvaluateSafety);
    EXPECT_EQ(station.readings.Value_Temp, 999.0);
    EXPECT_TRUE(allUnknown());
    EXPECT_TRUE(station.safety.Value_Unsafe);
    EXPECT_EQ(secondsSinceGoodData(), 1000);
    EXPECT_NEAR(station.run.LastReading, dayNumberOf(host.clock.addDays(-1)), 1e-9);
  }
}

// A file that cannot be opened is tried again, fifteen times 200 ms apart,
// before the read fails; a file that can be opened meanwhile is taken.
TEST_F(RemoteReaderTest, AFileThatCannotBeOpenedIsRetriedThenFails) {
  if (!makeUnopenable()) GTEST_SKIP() << "no file here that cannot be opened for reading";
  for (bool opensLater : {false, true}) {
    SCOPED_TRACE(opensLater ? "opens on the sixth try" : "never opens");
    ASSERT_TRUE(makeUnopenable());
    start(station);
    host.finishes.clear();
    station.cycle.CycleBusy = true;
    reader.ReadMasterNetData();
    for (int tries = 1; tries <= RemoteReader::kOpenRetries; ++tries) {
      if (opensLater && tries == 6) writeRecord(record(2));
      reader.tick();
      if (opensLater && tries == 6) break;
      ASSERT_TRUE(reader.pending()) << "try " << tries << " ended the read";
      EXPECT_TRUE(station.cycle.CycleBusy);
      EXPECT_TRUE(host.finishes.empty());
    }
    if (opensLater) {
      EXPECT_FALSE(reader.pending());
      EXPECT_FALSE(allUnknown());
      EXPECT_FALSE(station.run.XFERFileErr);
      EXPECT_EQ(host.finishes.size(), 1u);
      continue;
    }
    // The sixteenth open fails too: the failure path. With no data since
    // Start the cycle has none.
    reader.tick();
    EXPECT_FALSE(reader.pending());
    EXPECT_FALSE(station.cycle.CycleBusy);
    EXPECT_EQ(host.status1, QStringLiteral("Error accessing MASTER data file"));
    EXPECT_EQ(host.status2, QStringLiteral("r31"));
    EXPECT_EQ(host.finishes.size(), 1u);
    EXPECT_TRUE(allUnknown());
    EXPECT_TRUE(station.safety.Value_Unsafe);
  }
}

TEST_F(RemoteReaderTest, AStopWhileAReadWaitsEndsItUnread) {
  writeRecord(record(0));
  station.cycle.CycleBusy = true;
  reader.ReadMasterNetData();
  station.run.IsRunning = false;
  reader.tick();
  EXPECT_FALSE(reader.pending());
  EXPECT_FALSE(station.cycle.CycleBusy);
  EXPECT_TRUE(host.finishes.empty());
  EXPECT_FALSE(reader.lastMasterRecord().has_value());

  station.run.IsRunning = true;
  station.cycle.CycleBusy = true;
  reader.ReadMasterNetData();
  reader.cancel();
  EXPECT_FALSE(reader.pending());
  EXPECT_FALSE(station.cycle.CycleBusy);
}

// What the cycle leaves in the station that its failure touches.
struct FailedState {
  qint32 RS232ErrorCount, CloudUnknownCount, RainUnknownCount, WindUnknownCount, DayUnknownCount;
  qint32 GraphCycleCount;
  bool GraphPointDue, SamplesForcedUnknown, judgedSinceStart;
  qint32 cloud, rain, day, wind;
  bool unsafe;
  qint32 secondsSinceGoodData;
  bool finished, conversions, EvaluateSafety, ControlRainHeater, graphs, counters, WriteRecordLine, WriteOutputFiles;
  bool operator==(const FailedState&) const = default;
};
std::ostream& operator<<(std::ostream& o, const FailedState& s) {
  return o << "failures " << s.RS232ErrorCount << ", unknown counts " << s.CloudUnknownCount << '/' << s.RainUnknownCount
           << '/' << s.WindUnknownCount << '/' << s.DayUnknownCount << ", graph count " << s.GraphCycleCount
           << (s.GraphPointDue ? " due" : "") << (s.SamplesForcedUnknown ? ", forced Unknown" : "")
           << (s.judgedSinceStart ? ", decided" : "") << ", levels " << s.cloud << s.rain << s.day << s.wind
           << (s.unsafe ? ", UNSAFE" : ", SAFE") << ", good data " << s.secondsSinceGoodData << ", finish "
           << (s.finished ? "" : "none ") << s.conversions << s.EvaluateSafety << s.ControlRainHeater << s.graphs
           << s.counters << s.WriteRecordLine << s.WriteOutputFiles;
}
FailedState stateOf(const Station& st, const StationSettings& s, const Finished& f) {
  const CycleState& c = st.cycle;
  const ConditionLevels& l = st.conditions;
  return {c.RS232ErrorCount,
          c.CloudUnknownCount,
          c.RainUnknownCount,
          c.WindUnknownCount,
          c.DayUnknownCount,
          c.GraphCycleCount,
          c.GraphPointDue,
          c.SamplesForcedUnknown,
          c.judgedSinceStart,
          l.Vyk_CloudCondition,
          l.Vyk_RainCondition,
          l.Vyk_DayCondition,
          l.Vyk_WindCondition,
          st.safety.Value_Unsafe,
          st.SecondsSinceGoodData(s, kNow.toMSecsSinceEpoch()),
          f.ran,
          f.steps.conversions,
          f.steps.EvaluateSafety,
          f.steps.ControlRainHeater,
          f.steps.graphs,
          f.steps.counters,
          f.steps.WriteRecordLine,
          f.steps.WriteOutputFiles};
}

// From Start, a REMOTE without its MASTER's file and a MASTER whose unit is
// silent go through the same failed cycles: the same failure counts, the
// same Unknown counts, graph points, forced Unknown readings, levels,
// decisions and finish steps, period by period past the setting's count. A
// rule of the REMOTE's own for its failed cycles shows here as a difference.
// The one there is: with no anemometer known, a MASTER's unit reported none
// (the calm of a station without one), while a REMOTE without data has seen
// nothing at all, so its wind level is Unknown.
TEST_F(RemoteReaderTest, ARemoteWithoutDataFailsItsCyclesAsAMasterWithASilentUnit) {
  QFile::remove(filePath());
  Station master;
  start(master);
  master.cycle.GraphEveryCycles = station.cycle.GraphEveryCycles = 2;
  master.run.LastReading = 0;
  const StationSettings remoteSettings = host.stationSettings();
  StationSettings masterSettings = remoteSettings;
  masterSettings.MasterRole = true;
  masterSettings.RemoteRole = false;
  ASSERT_FALSE(remoteSettings.MasterRole);
  ASSERT_EQ(remoteSettings.unknown.UnknownRS232NoError, 3);

  for (int i = 1; i <= 8; ++i) {
    SCOPED_TRACE(testing::Message() << "period " << i);
    host.clock = kNow.addSecs(10 * i);
    // The MASTER's period: its cycle start, then the reply time-out.
    master.cycle.CycleBusy = true;
    master.advanceGraphPoint();
    master.cycle.SamplesForcedUnknown = false;
    master.linkFailed();
    master.failCycle(masterSettings);
    const Finished masterFinish = finishCycle(master, masterSettings, host.steadyMs);
    master.cycle.CycleBusy = false;
    // The REMOTE's period.
    host.finishes.clear();
    period();
    const Finished remoteFinish = host.finishes.empty() ? Finished{} : host.finishes.back();
    EXPECT_EQ(host.finishes.size(), 1u);
    FailedState remote = stateOf(station, remoteSettings, remoteFinish);
    const FailedState masterState = stateOf(master, masterSettings, masterFinish);
    EXPECT_EQ(remote.wind, kLevelUnknown) << "no calm the REMOTE did not see";
    EXPECT_EQ(masterState.wind, 1);
    remote.wind = masterState.wind;
    EXPECT_EQ(remote, masterState);
    EXPECT_TRUE(station.safety.Value_Unsafe);
  }
}

TEST_F(RemoteReaderTest, ReloadWritesTheMastersConstantsThroughTheSettingsModel) {
  reader.ApplyMasterCloudConstants();
  EXPECT_EQ(host.model.number(QStringLiteral("CloudTempK1.Value")), 33) << "nothing before a record was read";
  writeRecord(record(0));
  period();
  QStringList changed;
  QObject::connect(&host.model, &SettingsModel::changed,
                   [&](int index) { changed << host.model.key(index).target; });
  reader.ApplyMasterCloudConstants();
  EXPECT_EQ(changed, (QStringList{"CloudTempK1.Value", "CloudTempK2.Value", "CloudTempK3.Value", "CloudTempK4.Value",
                                  "CloudTempK5.Value", "UnknowCloudGT.Value", "UnknowRainLT.Value", "UnknownDayGT.Value",
                                  "CloudTempK6.Value", "CloudTempK7.Value"}));
  EXPECT_EQ(host.model.number(QStringLiteral("CloudTempK1.Value")), 30);
  EXPECT_EQ(host.model.number(QStringLiteral("CloudTempK5.Value")), 95);
  EXPECT_EQ(host.model.number(QStringLiteral("CloudTempK7.Value")), 7);
  // 50 °F on the MASTER is 10 °C here.
  EXPECT_EQ(host.model.number(QStringLiteral("UnknowCloudGT.Value")), 10);
  EXPECT_EQ(host.model.number(QStringLiteral("UnknowRainLT.Value")), 900);
  EXPECT_EQ(host.model.number(QStringLiteral("UnknownDayGT.Value")), 40000);
}

}  // namespace
