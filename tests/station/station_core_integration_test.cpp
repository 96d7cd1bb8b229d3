// A station core without a window: whole read cycles against the simulated
// unit, from Start to Stop. The core takes its settings from the model,
// converts the readings, decides, and writes the files for other programs and
// the network data file from the cycle's one result; no Qt Widgets are
// linked.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>
#include <string>
#include <vector>

#include "measure/device_commands.h"
#include "outputs/net_data_file.h"
#include "tests/support/headless_core.h"
#include "tests/support/line_budget.h"
#include "tests/support/unit_heard.h"

using namespace vyk;
using vyk::test::unitHeard;

namespace {

constexpr int kReplyTimeoutSeconds = 1;

QByteArray readAll(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

struct StationCoreHeadless : test::HeadlessCoreTest {
  QTemporaryDir folder;
  std::vector<qint64> stamps;

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    startUnit();
    // The first entry of the port list is COM1.
    selectPort(kReplyTimeoutSeconds);
    settings.setValue(QStringLiteral("StatsUniverse"), 2);
    settings.setValue(QStringLiteral("LblPathNameCCDAP4.Caption"), folder.path());
    settings.setValue(QStringLiteral("NetPathMaster"), folder.path());
    settings.setValue(QStringLiteral("GraphCloudGenerate.Value"), 1);
    settings.setValue(QStringLiteral("GraphRainGenerate.Value"), 0);
    makeCore();
    QObject::connect(&core->cycle(), &StationCycle::cycleFinished, [this](qint64 stamp) { stamps.push_back(stamp); });
  }

  bool stopEnded() { return HeadlessCoreTest::stopEnded(kReplyTimeoutSeconds); }
  QString dataFile(const char* name) const { return folder.filePath(QString::fromLatin1(name)); }
};

TEST_F(StationCoreHeadless, RunsWholeCyclesFromStartToStopWithoutAView) {
  Station& st = core->station();
  core->cycle().ButtSTART_Click();
  ASSERT_TRUE(core->cycle().TimerCommOn.isActive()) << "Start arms the period";
  EXPECT_EQ(core->cycle().TimerCommOn.interval(), 10000) << "the model's period";
  core->cycle().TimerCommOn.stop();
  ASSERT_TRUE(versionCycleEnded()) << "the version cycle did not end";
  ASSERT_TRUE(st.run.IsRunning);

  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(cycle);
    ASSERT_TRUE(readingEnded(cycle)) << "the cycle did not end";
  }
  ASSERT_EQ(stamps.size(), 2u);

  // The readings were converted and classified on the model's settings.
  EXPECT_TRUE(std::isfinite(st.readings.Value_Cloud));
  EXPECT_TRUE(st.valid.AmbientValid);
  EXPECT_EQ(st.unit.samples.StatsUniverse, 2) << "the model's samples per cycle";
  for (qint32 level : {st.conditions.Vyk_CloudCondition, st.conditions.Vyk_RainCondition, st.conditions.Vyk_DayCondition})
    EXPECT_TRUE(level >= 1 && level <= 3) << level;
  // A decision was made on them and good data are ready.
  EXPECT_TRUE(st.cycle.judgedSinceStart);
  EXPECT_NE(st.safety.SafetyState, SafetyPhase::JustStarted);
  EXPECT_NE(st.safety.Vyk_CloudSafe, SafeCondUnknown);
  EXPECT_EQ(core->station().SecondsSinceGoodData(core->stationSettings(), core->clock().wallMs()), 3);
  // The graphs that are generated took the cycles' points, at the readings'
  // time; the others none.
  const GraphStore& cloud = st.graphStore(GraphKind::Cloud);
  ASSERT_GE(cloud.count(), 1) << "no cloud graph point without a window";
  EXPECT_EQ(cloud.valueAt(cloud.last()), st.readings.Value_Cloud);
  EXPECT_EQ(cloud.timeAt(cloud.last()), st.run.LastReading);
  EXPECT_EQ(st.graphStore(GraphKind::Rain).count(), 0);

  // The outputs were written from the cycle's one result, at its stamp.
  const OutputSnapshot* result = core->outputs().lastCycleResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->Now.toMSecsSinceEpoch(), stamps.back());
  EXPECT_EQ(result->Value_Unsafe, st.safety.Value_Unsafe);
  const QByteArray json = readAll(dataFile("vyk_json.dat"));
  ASSERT_FALSE(json.isEmpty()) << "no JSON status file";
  EXPECT_TRUE(json.contains(st.safety.Value_Unsafe ? "\"safe\" : 0" : "\"safe\" : 1")) << json.constData();
  EXPECT_FALSE(readAll(dataFile("Vyk_SLD.dat")).isEmpty()) << "no single-line data file";
  const auto net = decodeNetDataFile(readAll(dataFile("Vyk_NBNetData.dat")));
  ASSERT_TRUE(net.has_value()) << "no network data file";

  // Stop: the model's heater power for a stop reaches the unit and the
  // files say UNSAFE with no good data.
  const std::size_t beforeStop = unit->commands().size();
  core->cycle().ButtStop_Click();
  EXPECT_FALSE(st.run.IsRunning);
  ASSERT_TRUE(stopEnded());
  const QString heaterOff = heaterCommandForPercent(settings.number(QStringLiteral("HeatOffValue.Value")));
  ASSERT_TRUE(unitHeard(*unit, heaterOff.toStdString(), beforeStop)) << "the heater-off command never reached the unit";
  EXPECT_EQ(QString::fromStdString(unit->commands().back()), heaterOff);
  EXPECT_FALSE(core->cycle().TimerCommOn.isActive());
  EXPECT_FALSE(core->deviceLink().port().isOpen());
  EXPECT_TRUE(st.safety.Value_Unsafe);
  EXPECT_EQ(core->station().SecondsSinceGoodData(core->stationSettings(), core->clock().wallMs()), 1000);
  EXPECT_TRUE(readAll(dataFile("vyk_json.dat")).contains("\"safe\" : 0"));
}

// Humidity and pressure are judged each on its own level and its own unsafe
// boxes, and the status file names each decision under its own member: a
// humid night with the third humidity level's box ticked is "Unsafe" for
// humidity while a normal pressure stays "Safe", and the other way round.
TEST_F(StationCoreHeadless, HumidityAndPressureEachReachTheStatusFileUnderTheirOwnMember) {
  Station& st = core->station();
  core->cycle().ButtSTART_Click();
  core->cycle().TimerCommOn.stop();
  ASSERT_TRUE(versionCycleEnded()) << "the version cycle did not end";

  struct Case {
    const char* what;
    double humidity;  // % at the unit; borders 50 and 80 % by default
    double pressure;  // hPa at the unit; sea-level borders 980 and 1030 hPa by default
    qint32 humidityLevel, pressureLevel;
    const char* humSafe;
    const char* pressureSafe;
  };
  const Case cases[] = {
      {"humid, normal pressure", 95, 1000, 3, 2, "Unsafe", "Safe"},
      {"normal humidity, high pressure", 60, 1060, 2, 3, "Safe", "Unsafe"},
  };
  // Only the third level of each is unsafe.
  for (int level = 0; level < 3; ++level) {
    ASSERT_TRUE(settings.setValue(QStringLiteral("CheckHumidity(%1).Value").arg(level), level == 2 ? 1 : 0));
    ASSERT_TRUE(settings.setValue(QStringLiteral("CheckPressure(%1).Value").arg(level), level == 2 ? 1 : 0));
  }
  // A first full cycle brings the ambient temperature, on which the
  // humidity and pressure replies of the next cycles are judged.
  qint64 readings = st.counters.ReadingCount + 1;
  ASSERT_TRUE(readingEnded(readings)) << "the first cycle did not end";
  ASSERT_TRUE(st.valid.AmbientValid);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit->updateScenario([&c](sim::Scenario& s) {
      s.humidity = c.humidity;
      s.pressure = c.pressure;
    });
    ++readings;
    ASSERT_TRUE(readingEnded(readings)) << "the cycle did not end";
    ASSERT_EQ(st.unit.HumiditySensorState, 1);
    ASSERT_EQ(st.unit.PressureSensorState, 1);
    ASSERT_EQ(st.conditions.Vyk_HumidityCondition, c.humidityLevel);
    ASSERT_EQ(st.conditions.Vyk_PressureCondition, c.pressureLevel);

    const QJsonObject json = QJsonDocument::fromJson(readAll(dataFile("vyk_json.dat"))).object();
    ASSERT_FALSE(json.isEmpty()) << "no JSON status file";
    EXPECT_EQ(json.value(QStringLiteral("humSafe")).toString().toStdString(), c.humSafe);
    EXPECT_EQ(json.value(QStringLiteral("pressureSafe")).toString().toStdString(), c.pressureSafe);
    EXPECT_EQ(json.value(QStringLiteral("safe")).toInt(-1), 0) << "one unsafe magnitude makes the whole UNSAFE";
    // The station's decision (which the automation members read) and the
    // published result say the same.
    const OutputSnapshot* result = core->outputs().lastCycleResult();
    ASSERT_NE(result, nullptr);
    const long humidity = std::string(c.humSafe) == "Unsafe" ? SafeCondUnsafe : SafeCondSafe;
    const long pressure = std::string(c.pressureSafe) == "Unsafe" ? SafeCondUnsafe : SafeCondSafe;
    EXPECT_EQ(st.safety.Vyk_HumiditySafe, humidity);
    EXPECT_EQ(st.safety.Vyk_PressureSafe, pressure);
    EXPECT_EQ(result->Vyk_HumiditySafe, humidity);
    EXPECT_EQ(result->Vyk_PressureSafe, pressure);
  }
  core->cycle().ButtStop_Click();
  ASSERT_TRUE(stopEnded());
}

// What the cycle's outputs take of the stored settings comes from the model,
// with no window to copy it anywhere: the network data file goes to the
// folder of the role the model selects, and the sky correction is on or off
// as the model says.
TEST_F(StationCoreHeadless, TheCycleTakesItsStoredSettingsFromTheModel) {
  Station& st = core->station();
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("master")));
  ASSERT_TRUE(QDir(folder.path()).mkpath(QStringLiteral("remote")));
  settings.setValue(QStringLiteral("NetPathMaster"), folder.filePath(QStringLiteral("master")));
  settings.setValue(QStringLiteral("NetPathRemote"), folder.filePath(QStringLiteral("remote")));

  core->cycle().ButtSTART_Click();
  core->cycle().TimerCommOn.stop();
  ASSERT_TRUE(versionCycleEnded()) << "the version cycle did not end";

  struct Case {
    bool CloudTempFactor;
  };
  const Case cases[] = {{false}, {true}};
  int cycle = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.CloudTempFactor);
    settings.setValue(QStringLiteral("CloudTempFactor"), c.CloudTempFactor);
    ++cycle;
    ASSERT_TRUE(readingEnded(cycle)) << "the cycle did not end";
    ASSERT_TRUE(std::isfinite(st.readings.Value_CloudRaw));
    if (c.CloudTempFactor)
      EXPECT_NE(st.readings.Value_Cloud, st.readings.Value_CloudRaw) << "the model's correction is on";
    else
      EXPECT_EQ(st.readings.Value_Cloud, st.readings.Value_CloudRaw) << "the model's correction is off";
  }

  // The MASTER writes into the MASTER's folder, and names it in the result.
  const OutputSnapshot* result = core->outputs().lastCycleResult();
  ASSERT_NE(result, nullptr);
  EXPECT_EQ(result->LblNetPath.toStdString(), folder.filePath(QStringLiteral("master")).toStdString());
  EXPECT_TRUE(decodeNetDataFile(readAll(folder.filePath(QStringLiteral("master/Vyk_NBNetData.dat")))).has_value())
      << "no network data file in the model's MASTER folder";
  EXPECT_FALSE(QFile::exists(folder.filePath(QStringLiteral("remote/Vyk_NBNetData.dat"))));
  core->cycle().ButtStop_Click();
  ASSERT_TRUE(stopEnded());
}

// The initialisation state a load puts into the model is the station's: a
// device found on an earlier run is not asked about again, and the
// initialisation goes on to start it.
TEST_F(StationCoreHeadless, TheInitialisationTakesTheModelsDeviceState) {
  settings.setValue(QStringLiteral("DeviceInitialized"), 2);
  settings.setValue(QStringLiteral("CheckStartRecording.Value"), 1);
  EXPECT_EQ(core->station().deviceInitialized(), 2);
  core->cycle().TimerInitialization_Timer();
  ASSERT_TRUE(core->cycle().TimerCommOn.isActive())
      << "the device was not started: without a window nobody answers the first-use question";
  core->cycle().TimerCommOn.stop();
  ASSERT_TRUE(versionCycleEnded()) << "the version cycle did not end";
  EXPECT_TRUE(core->station().run.IsRunning);
  core->cycle().ButtStop_Click();
  ASSERT_TRUE(stopEnded());
}

// The close with the device running and SAFE standing: the device stops at
// once (heater off straight to the port), the files for other programs say
// UNSAFE before anything is saved, the icon files go after the save, and
// the port and the record file close last; the caller's steps run in their
// places.
TEST_F(StationCoreHeadless, TheCloseStopsTheDeviceAndLeavesNoSafeStandingInItsOrder) {
  Station& st = core->station();
  // A clear sky decides SAFE at once on the cloud alone.
  settings.setValue(QStringLiteral("SafeDelayVal.Value"), 0);
  settings.setValue(QStringLiteral("CloudAlarmDelay.Value"), 0);
  for (const char* box : {"CheckRain", "CheckWind", "CheckDay", "CheckHumidity", "CheckPressure"})
    for (int level = 0; level < 3; ++level)
      settings.setValue(QStringLiteral("%1(%2).Value").arg(QLatin1String(box)).arg(level), false);
  settings.setValue(QStringLiteral("HeatOffValue.Value"), 50);
  settings.setValue(QStringLiteral("LblPathName.Caption"), folder.path());
  settings.setValue(QStringLiteral("FileName.Text"), QStringLiteral("record"));

  core->cycle().ButtSTART_Click();
  core->cycle().TimerCommOn.stop();
  ASSERT_TRUE(versionCycleEnded()) << "the version cycle did not end";
  for (int cycle = 1; cycle <= 2; ++cycle) {
    ASSERT_TRUE(readingEnded(cycle));
  }
  core->outputs().Record_Start(false);
  ASSERT_TRUE(core->outputs().recordingOn());
  ASSERT_FALSE(st.safety.Value_Unsafe) << "no SAFE to end";
  ASSERT_TRUE(readAll(dataFile("vyk_json.dat")).contains("\"safe\" : 1"));
  core->cycle().TimerCommOn.start(60000);
  core->iconFiles().setFolder(folder.path());
  ASSERT_TRUE(core->iconFiles().write(QByteArray("icon")));
  const std::size_t commandsBefore = unit->commands().size();

  // What each of the caller's steps finds when it runs.
  QStringList steps;
  auto note = [&](const char* step) {
    steps << QStringLiteral("%1: running %2, unsafe %3, json unsafe %4, port %5, recording %6, timer %7, icon %8")
                 .arg(QLatin1String(step))
                 .arg(st.run.IsRunning)
                 .arg(st.safety.Value_Unsafe)
                 .arg(readAll(dataFile("vyk_json.dat")).contains("\"safe\" : 0"))
                 .arg(core->deviceLink().port().isOpen())
                 .arg(core->outputs().recordingOn())
                 .arg(core->cycle().TimerCommOn.isActive())
                 .arg(QFile::exists(core->iconFiles().iconPath()));
  };
  StationCore::CloseHooks hooks;
  hooks.afterDeviceStop = [&] { note("device stopped"); };
  hooks.stopTimers = [&] { note("timers"); };
  hooks.saveSettings = [&] { note("save"); };
  hooks.released = [&] { note("released"); };
  const CloseSteps done = core->closeStation(false, hooks);

  EXPECT_FALSE(done.refuse);
  EXPECT_EQ(steps, (QStringList{
                       QStringLiteral("device stopped: running 1, unsafe 0, json unsafe 0, port 1, recording 1, timer 0, icon 1"),
                       QStringLiteral("timers: running 0, unsafe 1, json unsafe 1, port 1, recording 1, timer 0, icon 1"),
                       QStringLiteral("save: running 0, unsafe 1, json unsafe 1, port 1, recording 1, timer 0, icon 1"),
                       QStringLiteral("released: running 0, unsafe 1, json unsafe 1, port 0, recording 0, timer 0, icon 0"),
                   }))
      << steps.join(u'\n').toStdString();
  // The heater-off command is the one command the close sends.
  EXPECT_TRUE(unit->waitForCommand(heaterCommandForPercent(50).toStdString(), std::chrono::milliseconds(
                                       vyk::test::lineBudgetMs(vyk::test::exchangeCharacters(1))), commandsBefore));
  EXPECT_EQ(core->station().SecondsSinceGoodData(core->stationSettings(), core->clock().wallMs()), 1000);
  EXPECT_FALSE(readAll(dataFile("Vyk_SLD.dat")).isEmpty());
  for (QTimer* t : {&core->cycle().TimerCommOn, &core->cycle().TimerGraph, &core->cycle().TimerRS232Timeout,
                    &core->cycle().TimerStop, &core->cycle().TimerInitialization, &core->alarms().TimerAlarmAjo})
    EXPECT_FALSE(t->isActive()) << "a timer still ticks after the close";
}

// Attached clients keep the program open against the close button: nothing
// stops, nothing is saved. The system's order closes it all the same.
TEST_F(StationCoreHeadless, AttachedClientsRefuseTheCloseButNotTheSystemsOrder) {
  Station& st = core->station();
  st.run.IsRunning = true;
  st.addUsers(1);
  core->cycle().TimerCommOn.start(60000);
  QStringList steps;
  StationCore::CloseHooks hooks;
  hooks.afterDeviceStop = [&] { steps << QStringLiteral("device stopped"); };
  hooks.saveSettings = [&] { steps << QStringLiteral("save"); };
  hooks.released = [&] { steps << QStringLiteral("released"); };

  EXPECT_TRUE(core->closeStation(false, hooks).refuse);
  EXPECT_TRUE(steps.isEmpty()) << steps.join(u',').toStdString();
  EXPECT_TRUE(st.run.IsRunning);
  EXPECT_TRUE(core->cycle().TimerCommOn.isActive()) << "the device goes on";

  const CloseSteps done = core->closeStation(true, hooks);
  EXPECT_FALSE(done.refuse);
  EXPECT_TRUE(done.clientsOverruled);
  EXPECT_EQ(steps, (QStringList{QStringLiteral("device stopped"), QStringLiteral("save"), QStringLiteral("released")}));
  EXPECT_FALSE(st.run.IsRunning);
  EXPECT_TRUE(st.safety.Value_Unsafe);
  EXPECT_FALSE(core->cycle().TimerCommOn.isActive());
}

// A Start clears the readings display without a window as with one: the
// REMOTE's data error of an earlier run and the error counters start afresh.
TEST_F(StationCoreHeadless, AStartClearsTheDataErrorAndTheErrorCounters) {
  Station& st = core->station();
  st.run.XFERFileErr = true;
  st.counters.PECErrorTotal = 4;
  st.counters.RS232ErrorTotal = 5;
  core->cycle().ButtSTART_Click();
  core->cycle().TimerCommOn.stop();
  EXPECT_FALSE(st.run.XFERFileErr);
  EXPECT_EQ(st.counters.PECErrorTotal, 0);
  EXPECT_EQ(st.counters.RS232ErrorTotal, 0);
  ASSERT_TRUE(versionCycleEnded()) << "the version cycle did not end";
  core->cycle().ButtStop_Click();
  ASSERT_TRUE(stopEnded());
}

// The installation state is written to the settings: each change is in the
// model at once (which stores it) and the station's; the model's value, from
// a load, is the station's. The stored update report is emptied as the
// initialisation shows it, so the next save does not bring it back.
TEST_F(StationCoreHeadless, TheInstallationStateAndTheUpdateReportLiveInTheModel) {
  Station& st = core->station();
  for (qint32 state : {3, 1, 0, 2}) {
    core->settingsSource().setDeviceInitialized(state);
    EXPECT_EQ(settings.whole(QStringLiteral("DeviceInitialized")), state);
    EXPECT_EQ(st.deviceInitialized(), state);
  }
  settings.setValue(QStringLiteral("DeviceInitialized"), 1);
  EXPECT_EQ(st.deviceInitialized(), 1);
  settings.setValue(QStringLiteral("DeviceInitialized"), 2);
  settings.setValue(QStringLiteral("LastUpdateMessage"), QStringLiteral("Updated to 1.2"));
  core->cycle().TimerInitialization_Timer();
  EXPECT_EQ(settings.text(QStringLiteral("LastUpdateMessage")), QString()) << "shown once";
  EXPECT_EQ(st.deviceInitialized(), 2);
  EXPECT_FALSE(core->cycle().TimerCommOn.isActive()) << "no start option ticked";
}

// The reading period is the model's, kept within 10 to 60 whole seconds.
TEST_F(StationCoreHeadless, ThePeriodFollowsTheModelWithinItsRange) {
  const std::pair<double, double> cases[] = {{25, 25}, {5, 10}, {75, 60}, {12.4, 12}};
  for (auto [asked, kept] : cases) {
    SCOPED_TRACE(asked);
    settings.setValue(QStringLiteral("RefreshPeriod.Value"), asked);
    EXPECT_EQ(settings.number(QStringLiteral("RefreshPeriod.Value")), kept) << "the model holds the period kept";
    EXPECT_EQ(core->station().cycle.CyclePeriodMs, static_cast<qint32>(kept * 1000));
  }
}

// The record takes every n-th reading as the model says, n a whole number of
// at least 1, with no window to apply the rule.
TEST_F(StationCoreHeadless, TheRecordsSaveEveryCountFollowsTheModel) {
  const std::pair<double, int> cases[] = {{3, 3}, {0, 1}, {-4, 1}, {2.5, 2}, {12, 12}};
  for (auto [asked, every] : cases) {
    SCOPED_TRACE(asked);
    settings.setValue(Setting::SaveFreq, asked);
    EXPECT_EQ(core->outputs().recordEvery(), every);
    EXPECT_EQ(settings.number(Setting::SaveFreq), every) << "the model holds the count taken";
  }
}

}  // namespace
