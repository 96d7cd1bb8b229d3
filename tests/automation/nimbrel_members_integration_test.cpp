// The members of class Nimbrel without a window: the program's core objects
// (station, settings model, safety and alarms, outputs, read cycle, REMOTE
// reader) run against the simulated unit, the members are served on a
// session bus of the test's own and a client calls them there. No Qt Widgets
// are linked.

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <memory>

#include "automation/bus_server.h"
#include "automation/nimbrel_object.h"
#include "automation/nimbrel_services.h"
#include "measure/background_sound_device.h"
#include "platform/serial_port.h"
#include "settings/settings_model.h"
#include "station/remote_reader.h"
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_cycle.h"
#include "station/station_outputs.h"
#include "station/station_settings.h"
#include "tests/automation/bus_test_support.h"
#include "tests/support/cycle_test_host.h"
#include "tests/support/line_budget.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/unit_heard.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;
using namespace vyk::automation;
using vyk::test::exchangeCharacters;
using vyk::test::lineBudgetMs;
using vyk::test::SessionBus;
using vyk::test::unitHeard;
using vyk::test::waitUntil;

namespace {

constexpr int kReplyTimeoutMs = 1000;
const QString kTyped = QStringLiteral("Vyk_Nimbrel._Nimbrel");

// The core modules put together as the program does, with no window.
struct Program : NimbrelServices, UnitCommands, DecisionFiles {
  Station station_;
  SettingsModel model;
  StationSettingsCache source{model};
  StationScreen screen{station_, model};
  StationSettingsSource outputSettings{model, station_, screen};
  StationClock clock;
  test::RecordingSoundDevice sound;
  BackgroundSoundDevice player{sound};
  std::unique_ptr<SafetyAlarms> alarms_;
  std::unique_ptr<StationOutputs> outputs;
  test::CycleTestHost cycleHost;
  std::unique_ptr<StationCycle> cycle_;
  // The decision each time the files for other programs were written outside a cycle.
  QList<bool> readerFilesSaidUnsafe;

  Program() {
    // The module reads the program's settings (the cycle host's) and sends
    // to the cycle's link; its record lines go nowhere.
    alarms_ = std::make_unique<SafetyAlarms>(station_, player, clock, cycleHost, *this, *this, screen);
    outputs = std::make_unique<StationOutputs>(station_, model, outputSettings, screen, clock);

    test::CycleStepFunctions& s = cycleHost.steps;
    s.linkSettings = [] {
      LinkSettings l;
      l.COMPort = QStringLiteral("COM1");
      l.PORTTimeout = kReplyTimeoutMs / 1000;
      return l;
    };
    s.cycleSettings = [] {
      CycleSettings c;
      c.StatsUniverse = 2;
      return c;
    };
    s.stationSettings = [this]() -> const StationSettings& { return stationSettings(); };
    s.UpdateSupplyVoltage = [this] { station_.UpdateSupplyVoltage(stationSettings()); };
    s.ConvertReadings = [this] { station_.convertReadings(stationSettings()); };
    s.EvaluateSafety = [this] { alarms_->evaluate(); };
    s.ControlRainHeater = [this] { alarms_->ControlRainHeater(); };
    s.PublishResult = [this](qint64 stampMs) {
      outputs->publish(outputs->resultAt(QDateTime::fromMSecsSinceEpoch(stampMs), stationSettings(), OutputRuntimeInputs{}));
    };
    s.EndResult = [this] { outputs->endCycle(); };
    s.ResetSafetyForStart = [this] { alarms_->resetForStart(); };
    s.PublishStopped = [this] { alarms_->publishStopped(); };
    s.StopSafetyAlarm = [this] { alarms_->stopSafetyAlarm(); };
    s.SetSafetyUnknown = [this](SafetyMagnitude m) { alarms_->setSafetyUnknown(m); };
    cycle_ = std::make_unique<StationCycle>(station_, cycleHost.hosts(station_));
  }
  ~Program() override { cycle_->disarmTimers(); }

  Station& station() override { return station_; }
  SettingsModel& settingsModel() override { return model; }
  const StationSettings& stationSettings() override { return source.settings(StationRuntimeInputs{}); }
  SafetyAlarms& alarms() override { return *alarms_; }
  StationOutputs& stationOutputs() override { return *outputs; }
  StationCycle& cycle() override { return *cycle_; }
  RemoteReader& remoteReader() override { return cycle_->remoteReader(); }
  WindowAdaptor* window() override { return nullptr; }

  void QueueCommand(const QString& command) override { cycle_->link().QueueCommand(command); }
  void Record_DebugInfo(const QString&) override {}
  void Record_ClientDecisionInfo(const QString&) override {}
  void writeReaderFilesNow() override { readerFilesSaidUnsafe << station_.safety.Value_Unsafe; }
};

class NimbrelWithoutWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-run-session did not start";
    QDir().mkpath(platform::portsFolder());
    unit = std::make_unique<sim::SimulatedUnit>((platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
    ASSERT_TRUE(unit->start()) << unit->error();
    program = std::make_unique<Program>();
    QString error;
    server = serveNimbrel(bus.connect(QStringLiteral("program")), [this]() -> NimbrelServices* { return program.get(); },
                          &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    client = bus.connect(QStringLiteral("client"));
    object = createOn(client);
    ASSERT_FALSE(object.isEmpty());
  }
  void TearDown() override {
    delete server;
    program.reset();
    unit.reset();
  }

  // A whole run of the queue across the line.
  static int periodBudgetMs() { return lineBudgetMs(exchangeCharacters(DeviceLink::kQueueSlots)); }
  // A few exchanges and the reply time-out that may end them.
  static int stopBudgetMs() { return lineBudgetMs(exchangeCharacters(4), vyk::test::kLineBaud, kReplyTimeoutMs); }
  // The bus answers within the same thread's events; a guard against a hang.
  static constexpr int kCallGuardMs = 30000;

  // Calls without blocking this thread, which serves the program too.
  QDBusMessage callOn(QDBusConnection& c, const QString& path, const QString& interface, const QString& member,
                      const QVariantList& args = {}) {
    return test::callWithoutBlocking(c, path, interface, member, args, kCallGuardMs);
  }
  QString createOn(QDBusConnection& c) { return test::createNimbrelWithoutBlocking(c, kCallGuardMs); }
  // A method of the object; its answer.
  QVariant call(const QString& member, const QVariantList& args = {}) {
    const QDBusMessage r = callOn(client, object, kTyped, member, args);
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << qPrintable(member) << ": " << qPrintable(r.errorMessage());
    return r.arguments().value(0);
  }
  void put(const QString& property, const QVariant& value) {
    const QDBusMessage r = callOn(client, object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Set"),
                                  {kTyped, property, QVariant::fromValue(QDBusVariant(value))});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << qPrintable(property) << ": " << qPrintable(r.errorMessage());
  }
  QVariant get(const QString& property) {
    const QDBusMessage r = callOn(client, object, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"),
                                  {kTyped, property});
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << qPrintable(property) << ": " << qPrintable(r.errorMessage());
    return r.arguments().value(0).value<QDBusVariant>().variant();
  }

  bool idle() const {
    const StationCycle& c = *program->cycle_;
    return !c.TimerGraph.isActive() && !program->station_.cycle.CycleBusy && c.link().queue().QueueActive == 0;
  }
  // Start through the members, with the periods then driven by the test:
  // the first cycle opens the port and asks the version only.
  void startThroughTheMembers() {
    call(QStringLiteral("Device_Start"));
    ASSERT_TRUE(program->cycle_->TimerCommOn.isActive());
    program->cycle_->TimerCommOn.stop();
    ASSERT_TRUE(waitUntil([this] { return idle() && program->station_.unit.FirmwareMajor != 0; }, periodBudgetMs()))
        << "the version cycle did not end";
  }
  void runPeriod() {
    const qint64 before = program->station_.counters.ReadingCount;
    program->cycle_->TimerCommOn_Timer();
    ASSERT_TRUE(waitUntil([&] { return idle() && program->station_.counters.ReadingCount > before; }, periodBudgetMs()))
        << "the cycle did not end";
  }

  SessionBus bus;
  std::unique_ptr<sim::SimulatedUnit> unit;
  std::unique_ptr<Program> program;
  BusClassServer* server = nullptr;
  QDBusConnection client{QStringLiteral("none")};
  QString object;
};

TEST_F(NimbrelWithoutWindow, TheReadsAfterACycleAgreeWithTheCyclesPublishedResult) {
  startThroughTheMembers();
  runPeriod();
  const OutputSnapshot* result = program->outputs->lastCycleResult();
  ASSERT_NE(result, nullptr);

  struct Real {
    const char* member;
    double expected;
  };
  for (const Real& r : {Real{"SkyTemperature", result->Value_Cloud}, Real{"SkySensorTemperature", result->Value_CloudTemp},
                        Real{"AmbientTemperature", result->Value_Temp}, Real{"RainValue", result->Value_Rain},
                        Real{"BrightnessValue", result->Value_Day}, Real{"WindValue", result->Value_Wind},
                        Real{"HumidityRelative", result->Value_HumidityRel},
                        Real{"RelativePressure", result->Value_RelPressure}}) {
    SCOPED_TRACE(r.member);
    EXPECT_DOUBLE_EQ(call(QString::fromLatin1(r.member)).toDouble(), r.expected);
  }
  struct Whole {
    const char* member;
    qint32 expected;
  };
  for (const Whole& w : {Whole{"Condition_Cloud", result->Vyk_CloudCondition}, Whole{"Condition_Rain", result->Vyk_RainCondition},
                         Whole{"Condition_Brightness", result->Vyk_DayCondition},
                         Whole{"Condition_Wind", result->Vyk_WindCondition},
                         Whole{"Condition_Pressure", result->Vyk_PressureCondition},
                         Whole{"SwitchStatus", result->Value_Switch},
                         Whole{"SecondsSinceGoodData", result->SecondsSinceGoodData}}) {
    SCOPED_TRACE(w.member);
    EXPECT_EQ(call(QString::fromLatin1(w.member)).toInt(), w.expected);
  }
  EXPECT_EQ(call(QStringLiteral("Safe")).toBool(), !result->Value_Unsafe);
  EXPECT_TRUE(call(QStringLiteral("DataReady")).toBool());
  EXPECT_EQ(result->SecondsSinceGoodData, 3) << "a good cycle";
}

// A client's hold on the decision: its own SAFE stands while it holds; when
// its connection leaves the bus the hold ends and the decision is UNSAFE at
// once, before any further cycle.
TEST_F(NimbrelWithoutWindow, AClientsHoldEndsWithTheClientAndTheDecisionIsUnsafeAtOnce) {
  startThroughTheMembers();
  runPeriod();
  {
    // The holder's connection: its last reference goes with this block, so
    // that it leaves the bus when the test lets it go.
    QDBusConnection holder = bus.connect(QStringLiteral("holder"));
    const QString held = createOn(holder);
    ASSERT_FALSE(held.isEmpty());
    EXPECT_EQ(program->station_.run.COMNoUsers, 2);
    for (const auto& [member, args] : {std::pair{QStringLiteral("Vyk_LocalControl"), QVariantList{true, QStringLiteral("dome")}},
                                       std::pair{QStringLiteral("SetUnSafe"), QVariantList{false}}}) {
      const QDBusMessage r = callOn(holder, held, kTyped, member, args);
      ASSERT_EQ(r.type(), QDBusMessage::ReplyMessage) << qPrintable(member) << ": " << qPrintable(r.errorMessage());
    }
  }
  EXPECT_TRUE(program->alarms_->decision().LocalControl);
  EXPECT_TRUE(call(QStringLiteral("Safe")).toBool()) << "the holder's SAFE stands";

  const qint64 readings = program->station_.counters.ReadingCount;
  bus.disconnect(QStringLiteral("holder"));
  ASSERT_TRUE(waitUntil([this] { return program->station_.run.COMNoUsers == 1; }, kCallGuardMs))
      << "the departed client's object was not released";
  EXPECT_FALSE(program->alarms_->decision().LocalControl);
  EXPECT_TRUE(program->alarms_->decision().Value_Unsafe);
  EXPECT_FALSE(call(QStringLiteral("Safe")).toBool());
  EXPECT_EQ(program->station_.counters.ReadingCount, readings) << "UNSAFE without waiting for a cycle";
}

// A setting member writes the model, and the read cycle's settings built
// from it carry the value; the member reads it back.
TEST_F(NimbrelWithoutWindow, ASettingMemberWriteReachesTheModelAndTheStationsSettings) {
  struct Case {
    const char* member;
    QVariant value;
    const char* place;
    std::function<double(const StationSettings&)> used;
  };
  const Case cases[] = {
      {"ThreshTempClear", -7.5, "CloudLimit(0).Value", [](const StationSettings& s) { return s.measure.CloudLimit[0]; }},
      {"ThreshRainWet", 2500.0, "RainLimit(1).Value", [](const StationSettings& s) { return s.measure.RainLimit[1]; }},
      {"CloudUnknowConditionValue", 25, "UnknowCloudGT.Value",
       [](const StationSettings& s) { return s.measure.CloudLimit[2]; }},
      {"Vyk_SafeDelayValue", 45, "SafeDelayVal.Value", [](const StationSettings& s) { return s.decision.SafeDelayVal; }},
      {"Vyk_CloudAlarmDelay", 120, "CloudAlarmDelay.Value",
       [](const StationSettings& s) { return double(s.decision.CloudAlarmDelay); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.member);
    const QString member = QString::fromLatin1(c.member);
    put(member, c.value);
    EXPECT_DOUBLE_EQ(program->model.number(QString::fromLatin1(c.place)), c.value.toDouble());
    EXPECT_DOUBLE_EQ(c.used(program->stationSettings()), c.value.toDouble());
    EXPECT_DOUBLE_EQ(get(member).toDouble(), c.value.toDouble());
  }
  // The relay switch is the client's: the decision no longer drives it.
  ASSERT_TRUE(program->stationSettings().decision.relayEnabled);
  put(QStringLiteral("Vyk_DeviceSwitchCtrl"), true);
  EXPECT_TRUE(program->model.flag(QStringLiteral("SWRole(1).Value")));
  EXPECT_FALSE(program->model.flag(QStringLiteral("SWRole(0).Value")));
  EXPECT_FALSE(program->stationSettings().decision.relayEnabled);
  EXPECT_FALSE(get(QStringLiteral("Vyk_DeviceSwitchCtrl")).toBool());
}

// A client that switches a graph off without a window clears its image box,
// as the window's click does; the box may be ticked again while it is off.
TEST_F(NimbrelWithoutWindow, AGraphSwitchedOffByAClientClearsItsImageBox) {
  put(QStringLiteral("GraphCreateImageRain"), qint32(1));
  put(QStringLiteral("GraphGenerateRain"), qint32(0));
  EXPECT_EQ(get(QStringLiteral("GraphCreateImageRain")).toInt(), 0);
  EXPECT_EQ(program->model.whole(QStringLiteral("GraphRainImage.Value")), 0);
  put(QStringLiteral("GraphCreateImageRain"), qint32(1));
  EXPECT_EQ(get(QStringLiteral("GraphCreateImageRain")).toInt(), 1);
  put(QStringLiteral("GraphGenerateRain"), qint32(2));
  EXPECT_EQ(get(QStringLiteral("GraphCreateImageRain")).toInt(), 1);
  EXPECT_EQ(program->model.whole(QStringLiteral("GraphCloudImage.Value")), 1);
}

// Start and Stop through the members: a Stop publishes UNSAFE with no data
// ready to every reader at once.
TEST_F(NimbrelWithoutWindow, StartAndStopThroughTheMembersAndTheStopPublishesUnsafe) {
  EXPECT_FALSE(call(QStringLiteral("DeviceIsRunning")).toBool());
  startThroughTheMembers();
  EXPECT_TRUE(call(QStringLiteral("DeviceIsRunning")).toBool());
  runPeriod();
  // A client's SAFE, so that the Stop has a SAFE to take away.
  call(QStringLiteral("SetUnSafe"), {false});
  ASSERT_TRUE(call(QStringLiteral("Safe")).toBool());

  const std::size_t beforeStop = unit->commands().size();
  call(QStringLiteral("Device_Stop"));
  EXPECT_FALSE(call(QStringLiteral("DeviceIsRunning")).toBool());
  EXPECT_FALSE(call(QStringLiteral("Safe")).toBool());
  EXPECT_FALSE(call(QStringLiteral("DataReady")).toBool());
  EXPECT_EQ(call(QStringLiteral("SecondsSinceGoodData")).toInt(), 1000);
  ASSERT_TRUE(waitUntil([this] { return !program->cycle_->stopping(); }, stopBudgetMs()));
  ASSERT_TRUE(unitHeard(*unit, "P0000", beforeStop)) << "the heater-off command never reached the unit";
  EXPECT_EQ(unit->commands().back(), "P0000") << "the heater is switched off at the stop";
  EXPECT_FALSE(program->cycle_->link().port().isOpen());
}

}  // namespace
