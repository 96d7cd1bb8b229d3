// What backs a SAFE, on a station core without a window serving Nimbrel on a
// session bus of the test's own: a MASTER against the simulated unit, or a
// REMOTE reading a MASTER's network data file that the test writes, each on
// a steady clock of the test's (ten seconds a period) and the files for
// other programs in the test's folder. A level backs a SAFE only while a
// current reading backs it: a humidity or pressure sensor that dies, a rain
// plate stuck above 8000 Hz, a MASTER's humidity and pressure that turn
// valid or invalid after the REMOTE's start, and a Stop and a Start within
// the SAFE delay. "No SAFE" is asked of every output: the bus's Safe, the
// decision display, the single-line files, the JSON file and the debug dump,
// the relay's "G" and the SAFE script. The test drives the periods itself.
// No Qt Widgets are linked.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>
#include <string>
#include <vector>

#include "base/colours.h"
#include "outputs/data_file_builder.h"
#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "platform/atomic_file.h"
#include "platform/serial_port.h"
#include "station/remote_reader.h"
#include "tests/automation/core_on_bus.h"
#include "tests/support/safety_test_support.h"
#include "tests/support/headless_core.h"
#include "tests/support/master_record.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;
using vyk::test::markerLines;
using vyk::test::readAllOf;
using vyk::test::waitUntil;

namespace {

constexpr int kReplyTimeoutSeconds = 1;
constexpr int kSafeDelaySeconds = 60;
constexpr int kPeriodSeconds = 10;
constexpr qint64 kStartMs = 1709647509000;  // 5 March 2024, 14:05:09 UTC

// The outputs of a station core on the bus, each asked whether it says SAFE.
struct BackedOnBus : test::CoreOnBusFixture {
  double steadyMs = 1e6;
  qint64 wallMs = kStartMs;
  QString scriptMarker;

  // The settings every case shares, the SAFE and UNSAFE scripts (each adds
  // its word to the marker file), the test's clocks; then served.
  void serveWith(const std::function<void()>& settingsOfTheCase) {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(bus.ok()) << "dbus-run-session did not start";
    const QString scripts = folder.path() + QStringLiteral("/scripts");
    ASSERT_TRUE(QDir().mkpath(scripts));
    scriptMarker = folder.path() + QStringLiteral("/scripts.txt");
    ASSERT_NO_FATAL_FAILURE(test::writeScript(scripts, QStringLiteral("unsafe.sh"), QStringLiteral("UNSAFE"), scriptMarker));
    ASSERT_NO_FATAL_FAILURE(test::writeScript(scripts, QStringLiteral("safe.sh"), QStringLiteral("SAFE"), scriptMarker));
    settings.setValue(QStringLiteral("ScriptFileUNSAFE.Text"), QStringLiteral("unsafe.sh"));
    settings.setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), scripts);
    settings.setValue(QStringLiteral("ScriptFileSAFE.Text"), QStringLiteral("safe.sh"));
    settings.setValue(QStringLiteral("ScriptPathSAFE.Caption"), scripts);
    settings.setValue(QStringLiteral("SafeDelayVal.Value"), kSafeDelaySeconds);
    settingsOfTheCase();
    serve([this](StationCore& c) { c.setClocks([this] { return steadyMs; }, [this] { return wallMs; }); });
  }

  void advanceClocks(int seconds) {
    steadyMs += seconds * 1000.0;
    wallMs += seconds * 1000;
  }

  // The relay commands sent since the test began (MASTER only).
  virtual std::vector<std::string> relayCommands() const { return {}; }

  // Whether each output says SAFE now: every one the same, or none at all.
  struct Outputs {
    bool bus, display, files, relay;
  };
  Outputs outputs() {
    Outputs o{};
    o.bus = safe();
    o.display = core->station().carryOut.ShownColour == kColourBrightGreen;
    const QJsonObject json = QJsonDocument::fromJson(readAllOf(files->Json)).object();
    const QString sld = QString::fromLatin1(readAllOf(files->Sld));
    const bool dumpSafe = readAllOf(files->Debug).contains("\r\nSafe [1]\r\n");
    o.files = json.value(QStringLiteral("safe")).toInt() == 1 && sld.size() >= kSldRecordLength &&
              sld.mid(kSldRecordLength - 3, 3) == QStringLiteral("0 0") && dumpSafe;
    const bool anyFileSafe = json.value(QStringLiteral("safe")).toInt() == 1 ||
                             (sld.size() >= kSldRecordLength && sld.mid(kSldRecordLength - 3, 3) == QStringLiteral("0 0")) ||
                             dumpSafe;
    EXPECT_EQ(anyFileSafe, o.files) << "the files disagree: " << qPrintable(sld);
    const std::vector<std::string> relay = relayCommands();
    o.relay = !relay.empty() && relay.back() == "G";
    return o;
  }
  // No output says SAFE.
  void expectNoSafe(const char* when) {
    SCOPED_TRACE(when);
    const Outputs o = outputs();
    EXPECT_FALSE(o.bus) << "Safe";
    EXPECT_FALSE(o.display) << "the decision display";
    EXPECT_FALSE(o.files) << "the files for other programs";
    EXPECT_FALSE(o.relay) << "the relay";
    EXPECT_FALSE(core->alarms().gate().relaySafe) << "the SAFE script's reading";
  }
  // Every output says SAFE.
  void expectSafe(const char* when, bool relayDriven = true) {
    SCOPED_TRACE(when);
    const Outputs o = outputs();
    EXPECT_TRUE(o.bus) << "Safe";
    EXPECT_TRUE(o.display) << "the decision display";
    EXPECT_TRUE(o.files) << "the files for other programs";
    if (relayDriven) {
      EXPECT_TRUE(o.relay) << "the relay";
    }
  }
  // The scripts that ran, in order, once `last` has run.
  QStringList scriptsOnceRan(const QString& last) {
    waitUntil([&] { return markerLines(scriptMarker).value(markerLines(scriptMarker).size() - 1) == last; }, 10000);
    return markerLines(scriptMarker);
  }
};

// ---- MASTER -----------------------------------------------------------------

struct MasterOnBus : BackedOnBus {
  std::unique_ptr<sim::SimulatedUnit> unit;

  void SetUp() override {}
  void TearDown() override {
    BackedOnBus::TearDown();
    unit.reset();
  }
  // The simulated unit on COM1 and the core on the bus; `settingsOfTheCase`
  // ticks the boxes of the case.
  void serveMaster(sim::Scenario scenario, const std::function<void()>& settingsOfTheCase = [] {}) {
    QDir().mkpath(platform::portsFolder());
    unit = std::make_unique<sim::SimulatedUnit>((platform::portsFolder() + QStringLiteral("/COM1")).toStdString(),
                                                std::move(scenario));
    ASSERT_TRUE(unit->start()) << unit->error();
    unit->setBaud(57600);
    serveWith([&] {
      settings.setValue(QStringLiteral("COMPort.ListIndex"), 0);
      settings.setValue(QStringLiteral("PORTTimeout.Value"), kReplyTimeoutSeconds);
      settings.setValue(QStringLiteral("RS232Settings"), QStringLiteral("57600,n,8,1"));
      settings.setValue(QStringLiteral("StatsUniverse"), 2);
      settingsOfTheCase();
    });
  }
  std::vector<std::string> relayCommands() const override {
    std::vector<std::string> relay;
    for (const std::string& c : unit->commands())
      if (c == "G" || c == "H") relay.push_back(c);
    return relay;
  }
  qint64 readings() const { return core->station().counters.ReadingCount; }
  // Start through the members; the first cycle opens the port and asks the
  // version only, then the periods are the test's.
  void start() {
    call(QStringLiteral("Device_Start"));
    ASSERT_TRUE(core->cycle().TimerCommOn.isActive());
    core->cycle().TimerCommOn.stop();
    ASSERT_TRUE(waitUntil([this] { return test::coreIdle(*core) && core->station().unit.FirmwareMajor != 0; },
                          test::corePeriodBudgetMs()))
        << "the version cycle did not end";
  }
  // One period, `seconds` after the last, to its cycle's end.
  void period(int seconds = kPeriodSeconds) {
    advanceClocks(seconds);
    const qint64 before = readings();
    core->cycle().TimerCommOn_Timer();
    ASSERT_TRUE(waitUntil([&] { return test::coreIdle(*core) && readings() > before; }, test::corePeriodBudgetMs()))
        << "the cycle did not end";
  }
  void stop() {
    call(QStringLiteral("Device_Stop"));
    ASSERT_TRUE(waitUntil([this] { return !core->cycle().stopping(); }, test::coreStopBudgetMs(kReplyTimeoutSeconds)))
        << "the stop did not end";
  }
};

// How a humidity or pressure sensor goes.
struct DeadSensor {
  const char* name;
  void (*dies)(sim::Scenario&);
  void (*answersAgain)(sim::Scenario&);
  bool switchedOff;  // its errors switch it off (the marker); a missing block does not
  qint16 (*state)(const Station&);
};

void PrintTo(const DeadSensor& sensor, std::ostream* os) { *os << sensor.name; }

qint16 humidityState(const Station& st) { return st.unit.HumiditySensorState; }
qint16 pressureState(const Station& st) { return st.unit.PressureSensorState; }
qint16 anemometerState(const Station& st) { return st.unit.IsWindPresent ? 1 : 0; }

const DeadSensor kDeadSensors[] = {
    {"HumidityAnswersTheMarker", [](sim::Scenario& s) { s.humidityAnswers = sim::SensorAnswers::ErrorMarker; },
     [](sim::Scenario& s) { s.humidityAnswers = sim::SensorAnswers::Readings; }, true, humidityState},
    {"HumidityBlockStopsComing", [](sim::Scenario& s) { s.humidityAnswers = sim::SensorAnswers::NoBlock; },
     [](sim::Scenario& s) { s.humidityAnswers = sim::SensorAnswers::Readings; }, false, humidityState},
    {"PressureAnswersTheMarker", [](sim::Scenario& s) { s.pressureAnswers = sim::SensorAnswers::ErrorMarker; },
     [](sim::Scenario& s) { s.pressureAnswers = sim::SensorAnswers::Readings; }, true, pressureState},
    {"PressureBlockStopsComing", [](sim::Scenario& s) { s.pressureAnswers = sim::SensorAnswers::NoBlock; },
     [](sim::Scenario& s) { s.pressureAnswers = sim::SensorAnswers::Readings; }, false, pressureState},
    {"AnemometerSpeedStopsComing", [](sim::Scenario& s) { s.windAnswers = sim::SensorAnswers::NoBlock; },
     [](sim::Scenario& s) { s.windAnswers = sim::SensorAnswers::Readings; }, false, anemometerState},
};

struct SensorDies : MasterOnBus, ::testing::WithParamInterface<DeadSensor> {};

// The unsafe boxes the operator ticks: "Humid" and "Low", neither of
// which the simulated night (60 %, 1013 hPa) reaches.
void tickHumidAndLow(SettingsModel& settings) {
  settings.setValue(QStringLiteral("CheckHumidity(2).Value"), 1);
  settings.setValue(QStringLiteral("CheckPressure(0).Value"), 1);
}
// And "Very Windy" (the night's wind is calm).
void tickHumidLowAndVeryWindy(SettingsModel& settings) {
  tickHumidAndLow(settings);
  settings.setValue(QStringLiteral("CheckWind(2).Value"), 1);
}

}  // namespace

// A sensor seen since the Start, with its box ticked, dies: from its first
// bad cycle on no output says SAFE, through the eleventh bad answer that
// switches it off and after it, while the cycle goes on asking it. When it
// answers again, SAFE comes after the SAFE delay. An anemometer the unit
// still reports but whose speed no longer comes is the same.
TEST_P(SensorDies, NoOutputSaysSafeUntilItAnswersAgainAndTheDelayIsServed) {
  const DeadSensor& sensor = GetParam();
  ASSERT_NO_FATAL_FAILURE(serveMaster({}, [this] { tickHumidLowAndVeryWindy(settings); }));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(period());
  ASSERT_NO_FATAL_FAILURE(expectSafe("a clear night, every sensor answering"));
  ASSERT_EQ(sensor.state(core->station()), 1);

  // Past the eleventh bad answer by more than the SAFE delay.
  unit->updateScenario(sensor.dies);
  for (int bad = 1; bad <= 11 + kSafeDelaySeconds / kPeriodSeconds + 2; ++bad) {
    SCOPED_TRACE(testing::Message() << "bad cycle " << bad);
    ASSERT_NO_FATAL_FAILURE(period());
    ASSERT_NO_FATAL_FAILURE(expectNoSafe("the sensor is dead"));
  }
  if (sensor.switchedOff) {
    EXPECT_EQ(sensor.state(core->station()), 0) << "its errors switched it off";
  }

  // The delay counts from the first good cycle: SAFE at the cycle the delay
  // after it.
  unit->updateScenario(sensor.answersAgain);
  for (int good = 1; good <= kSafeDelaySeconds / kPeriodSeconds; ++good) {
    SCOPED_TRACE(testing::Message() << "good cycle " << good);
    ASSERT_NO_FATAL_FAILURE(period());
    ASSERT_NO_FATAL_FAILURE(expectNoSafe("the SAFE delay is not served yet"));
  }
  EXPECT_EQ(sensor.state(core->station()), 1) << "it answers again";
  ASSERT_NO_FATAL_FAILURE(period());
  ASSERT_NO_FATAL_FAILURE(expectSafe("the delay served"));
  EXPECT_EQ(scriptsOnceRan(QStringLiteral("SAFE")), (QStringList{"SAFE", "UNSAFE", "SAFE"}));
}

INSTANTIATE_TEST_SUITE_P(Ways, SensorDies, ::testing::ValuesIn(kDeadSensors),
                         [](const ::testing::TestParamInfo<DeadSensor>& p) { return std::string(p.param.name); });

// A unit without humidity and pressure sensors, their boxes ticked: they are
// never seen since the Start, so they are not judged, and a clear night
// reaches SAFE (once the pressure's error answers have switched it off).
TEST_F(MasterOnBus, AUnitWithoutTheSensorsAndTheirBoxesTickedStillReachesSafe) {
  sim::Scenario scenario;
  scenario.humiditySensor = sim::HumiditySensor::None;
  scenario.hasPressure = false;
  ASSERT_NO_FATAL_FAILURE(serveMaster(scenario, [this] { tickHumidAndLow(settings); }));
  ASSERT_NO_FATAL_FAILURE(start());
  bool safeSeen = false;
  for (int cycle = 1; cycle <= 20 && !safeSeen; ++cycle) {
    ASSERT_NO_FATAL_FAILURE(period());
    safeSeen = outputs().bus;
  }
  ASSERT_TRUE(safeSeen) << "no SAFE in 20 cycles";
  ASSERT_NO_FATAL_FAILURE(expectSafe("a clear night without the sensors"));
  EXPECT_EQ(core->station().unit.HumiditySensorState, 0);
  EXPECT_EQ(core->station().unit.PressureSensorState, 0);
}

// A rain plate stuck above 8000 Hz on default settings: the bands take it
// for dry while it counts, and it turns Unknown at the third such reading;
// from then on no output says SAFE, however long it stays, and the health
// figure says 1000. The night starts with rain, so the SAFE delay runs while
// the plate counts.
TEST_F(MasterOnBus, ARainPlateStuckAbove8000IsUnknownAtTheCountAndNoSafeFollows) {
  sim::Scenario scenario;
  scenario.rainFrequency = 1500;  // rain
  ASSERT_NO_FATAL_FAILURE(serveMaster(scenario));
  ASSERT_EQ(settings.whole(QStringLiteral("UnknownNoReading.Value")), 3) << "the default";
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(period());
  ASSERT_NO_FATAL_FAILURE(expectNoSafe("rain"));

  unit->updateScenario([](sim::Scenario& s) { s.rainFrequency = 9000; });
  const Station& st = core->station();
  for (int reading = 1; reading <= 2; ++reading) {
    SCOPED_TRACE(testing::Message() << "stuck reading " << reading);
    ASSERT_NO_FATAL_FAILURE(period());
    EXPECT_EQ(st.conditions.Vyk_RainCondition, 1) << "the bands classify it while it counts";
    ASSERT_NO_FATAL_FAILURE(expectNoSafe("the SAFE delay runs"));
  }
  for (int reading = 3; reading <= 12; ++reading) {
    SCOPED_TRACE(testing::Message() << "stuck reading " << reading);
    ASSERT_NO_FATAL_FAILURE(period());
    EXPECT_EQ(st.conditions.Vyk_RainCondition, kLevelUnknown);
    EXPECT_EQ(call(QStringLiteral("SecondsSinceGoodData")).toInt(), 1000);
    ASSERT_NO_FATAL_FAILURE(expectNoSafe("the plate is stuck"));
  }
}

namespace {

// Recording on with the debug lines, into the test's folder.
struct MasterRecording : MasterOnBus {
  void serveRecording(sim::Scenario scenario) {
    ASSERT_NO_FATAL_FAILURE(serveMaster(std::move(scenario), [this] {
      settings.setValue(QStringLiteral("LblPathName.Caption"), folder.path());
      settings.setValue(QStringLiteral("FileName.Text"), QStringLiteral("night"));
      settings.setValue(QStringLiteral("chkDebug.Value"), 1);
    }));
    call(QStringLiteral("RecordStart"), {false});
    ASSERT_TRUE(core->outputs().recordingOn());
  }
  QString record() { return QString::fromLatin1(readAllOf(core->outputs().recordPath())); }
};

}  // namespace

// SafeDelayVal 60, rain until 45 s, then a client's Device_Stop and
// Device_Start at 50 s under a dry sky: the Start does not serve the delay,
// which counts from the rain at 45 s, so no output says SAFE before 105 s.
// The program's first Start, with nothing judged before it, still says SAFE
// at once.
TEST_F(MasterRecording, AStopAndAStartWithinTheDelayDoNotServeIt) {
  ASSERT_NO_FATAL_FAILURE(serveRecording({}));
  const double t0 = steadyMs;
  auto at = [&] { return (steadyMs - t0) / 1000.0; };
  ASSERT_NO_FATAL_FAILURE(start());
  advanceClocks(5);
  ASSERT_NO_FATAL_FAILURE(period());  // 15 s
  ASSERT_NO_FATAL_FAILURE(expectSafe("the program's first Start"));
  EXPECT_TRUE(record().contains(QStringLiteral("Just started, setting SAFE"))) << qPrintable(record());

  unit->updateScenario([](sim::Scenario& s) { s.rainFrequency = 1500; });
  ASSERT_NO_FATAL_FAILURE(period());  // 25 s
  ASSERT_NO_FATAL_FAILURE(period());  // 35 s
  ASSERT_NO_FATAL_FAILURE(period());  // 45 s: the last rain
  ASSERT_EQ(at(), 45);
  ASSERT_NO_FATAL_FAILURE(expectNoSafe("rain"));

  unit->updateScenario([](sim::Scenario& s) { s.rainFrequency = 3400; });
  advanceClocks(5);  // 50 s
  ASSERT_NO_FATAL_FAILURE(stop());
  const int linesBefore = static_cast<int>(record().count(QLatin1Char('\n')));
  ASSERT_NO_FATAL_FAILURE(start());
  for (int cycle = 1; at() + kPeriodSeconds < 105; ++cycle) {
    ASSERT_NO_FATAL_FAILURE(period(cycle == 1 ? 5 : kPeriodSeconds));  // 55 s, 65 s, ... 95 s
    SCOPED_TRACE(testing::Message() << "at " << at() << " s");
    ASSERT_NO_FATAL_FAILURE(expectNoSafe("within the delay after the Start"));
    if (cycle == 1) {
      const QString since = record().section(QLatin1Char('\n'), linesBefore);
      EXPECT_TRUE(since.contains(QStringLiteral("SAFE condition delayed by 50 s"))) << qPrintable(since);
      EXPECT_FALSE(since.contains(QStringLiteral("Just started, setting SAFE"))) << qPrintable(since);
    }
  }
  ASSERT_NO_FATAL_FAILURE(period());
  ASSERT_EQ(at(), 105);
  ASSERT_NO_FATAL_FAILURE(expectSafe("the delay served at 105 s"));
  EXPECT_EQ(scriptsOnceRan(QStringLiteral("SAFE")).join(QLatin1Char(' ')), QStringLiteral("SAFE UNSAFE UNSAFE SAFE"))
      << "the SAFE script at the first Start and at 105 s, the UNSAFE script at the rain and at the Start";
}

// ---- REMOTE -----------------------------------------------------------------

namespace {

// A REMOTE read: its first wait and, at worst, every retry of the open; the
// rest is a guard against a hang, not a measure of speed.
constexpr int kReadGuardMs =
    RemoteReader::kFirstWaitMs + RemoteReader::kOpenRetries * RemoteReader::kRetryWaitMs + 30000;

struct RemoteOnBus : BackedOnBus {
  QString share() const { return folder.path() + QStringLiteral("/share"); }
  QString masterFile() const { return share() + QStringLiteral("/Vyk_NBNetData.dat"); }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(QDir().mkpath(share()));
    ASSERT_NO_FATAL_FAILURE(serveWith([this] {
      settings.setValue(QStringLiteral("NBRole(0).Value"), false);
      settings.setValue(QStringLiteral("NBRole(1).Value"), true);
      settings.setValue(QStringLiteral("NetPathRemote"), share());
      settings.setValue(QStringLiteral("COMTimeout.Value"), 60);
      tickHumidAndLow(settings);
    }));
  }

  // The MASTER's record of a clear, dry night, stamped now, with its
  // humidity and pressure (-1.0: not valid).
  void writeRecord(double humidity, double pressure) {
    NetDataRecord r = test::masterRecord(dayNumberOf(QDateTime::fromMSecsSinceEpoch(wallMs)));
    r.Value_HumidityRel = humidity;
    r.Value_DewPointT = humidity > 0 ? 40.0 : -1.0;
    r.Value_RelPressure = pressure;
    QString error;
    ASSERT_TRUE(platform::writeFileAtomically(masterFile(), encodeNetDataFile(r), &error)) << qPrintable(error);
  }
  void waitRead() {
    ASSERT_TRUE(waitUntil([this] { return test::coreIdle(*core) && !core->remoteReader().pending(); }, kReadGuardMs))
        << "the read did not end";
  }
  void start() {
    call(QStringLiteral("Device_Start"));
    ASSERT_TRUE(core->cycle().TimerCommOn.isActive());
    core->cycle().TimerCommOn.stop();
    ASSERT_NO_FATAL_FAILURE(waitRead());
  }
  // One period ten seconds on, the MASTER's record (when given) written
  // just before it.
  void period(std::optional<std::pair<double, double>> record) {
    advanceClocks(kPeriodSeconds);
    if (record) {
      ASSERT_NO_FATAL_FAILURE(writeRecord(record->first, record->second));
    }
    core->cycle().TimerCommOn_Timer();
    ASSERT_TRUE(waitUntil([this] { return core->remoteReader().pending() || core->station().cycle.CycleBusy; },
                          kReadGuardMs))
        << "the read did not begin";
    ASSERT_NO_FATAL_FAILURE(waitRead());
  }
};

constexpr std::pair<double, double> kNotValid{-1.0, -1.0};
constexpr std::pair<double, double> kNormal{60.0, 1013.0};
constexpr std::pair<double, double> kHumidAndLow{97.0, 960.0};

}  // namespace

// The MASTER's humidity and pressure are not valid when the REMOTE starts,
// and turn valid later at 97 % and 960 hPa, "Humid" and "Low" ticked: the
// REMOTE judges them from that record on, UNSAFE in every output.
TEST_F(RemoteOnBus, AMastersHumidityAndPressureThatTurnValidAreJudgedFromThen) {
  ASSERT_NO_FATAL_FAILURE(writeRecord(kNotValid.first, kNotValid.second));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(period(kNotValid));
  ASSERT_NO_FATAL_FAILURE(expectSafe("no valid humidity or pressure: not judged", false));

  for (int cycle = 1; cycle <= 8; ++cycle) {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle << " of 97 % and 960 hPa");
    ASSERT_NO_FATAL_FAILURE(period(kHumidAndLow));
    ASSERT_NO_FATAL_FAILURE(expectNoSafe("humid and low"));
    const Station& st = core->station();
    EXPECT_EQ(st.conditions.Vyk_HumidityCondition, 3);
    EXPECT_EQ(st.conditions.Vyk_PressureCondition, 1);
    EXPECT_EQ(st.safety.Vyk_HumiditySafe, SafeCondUnsafe);
    EXPECT_EQ(st.safety.Vyk_PressureSafe, SafeCondUnsafe);
  }
  EXPECT_EQ(scriptsOnceRan(QStringLiteral("UNSAFE")), (QStringList{"SAFE", "UNSAFE"}));
}

// The converse: valid and normal, then not valid. The level the REMOTE kept
// is no reading: no output says SAFE on it, however long, until the MASTER's
// values are valid again and the SAFE delay is served.
TEST_F(RemoteOnBus, AMastersHumidityAndPressureThatTurnInvalidBackNothing) {
  ASSERT_NO_FATAL_FAILURE(writeRecord(kNormal.first, kNormal.second));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(period(kNormal));
  ASSERT_NO_FATAL_FAILURE(expectSafe("normal humidity and pressure", false));

  for (int cycle = 1; cycle <= 8; ++cycle) {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle << " without valid values");
    ASSERT_NO_FATAL_FAILURE(period(kNotValid));
    ASSERT_NO_FATAL_FAILURE(expectNoSafe("no valid humidity or pressure"));
  }
  for (int cycle = 1; cycle <= kSafeDelaySeconds / kPeriodSeconds; ++cycle) {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle << " valid again");
    ASSERT_NO_FATAL_FAILURE(period(kNormal));
    ASSERT_NO_FATAL_FAILURE(expectNoSafe("the SAFE delay runs"));
  }
  ASSERT_NO_FATAL_FAILURE(period(kNormal));
  ASSERT_NO_FATAL_FAILURE(expectSafe("the delay served", false));
}

// A REMOTE that finds no MASTER file at all has seen no wind: the
// single-line record gives its wind as the marker of no reading and its
// level Unknown, never a calm of 0.0.
TEST_F(RemoteOnBus, WithoutTheMastersFileTheWindIsNoCalm) {
  ASSERT_NO_FATAL_FAILURE(start());
  const QString sld = QString::fromLatin1(readAllOf(files->Sld));
  ASSERT_GE(sld.size(), kSldRecordLength) << qPrintable(sld);
  EXPECT_EQ(sld.mid(48, 7).trimmed(), QStringLiteral("9999.0")) << qPrintable(sld);
  EXPECT_EQ(sld.mid(95, 2).trimmed(), QStringLiteral("0")) << qPrintable(sld);
  EXPECT_EQ(core->station().conditions.Vyk_WindCondition, kLevelUnknown);
  ASSERT_NO_FATAL_FAILURE(expectNoSafe("no data"));
}
