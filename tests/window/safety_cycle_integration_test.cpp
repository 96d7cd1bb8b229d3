// The safety decision and the rain-sensor heater of the running window,
// driven by the read cycle against the simulated sensor unit: rain turns the
// window UNSAFE within one cycle (relay, script, alarm sound), clear turns it
// SAFE only after the delay; the heater's duty commands follow its law from
// the unit's own rain-sensor temperature, the same digits in ºC and in ºF.
// The decision's and the heater's clock is the test's, advanced by hand.

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <cmath>

#include "settings/settings_panel_rules.h"
#include "tests/support/safety_test_support.h"
#include "base/colours.h"
#include "platform/media_player.h"
#include "base/helpers.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/rain_alarm.h"
#include "tests/support/test_env.h"
#include "window/cycle_view.h"

using namespace vyk;
using vyk::test::LinkWindowTest;
using Commands = std::vector<std::string>;

namespace {

constexpr double kClear = 3400;  // rain-sensor frequency: dry
constexpr double kRain = 1500;   // below the wet threshold: level "Rain"

using vyk::test::markerLines;
using vyk::test::openedSound;
using vyk::test::playing;
using vyk::test::writeScript;
using vyk::test::writeWav;

struct SafetyCycle : LinkWindowTest {
  double nowMs = 5'000'000;

  // The scripts unsafe.sh and safe.sh in a folder of their own; each adds
  // its word (UNSAFE, SAFE) to the marker file. The folder and the marker.
  static std::pair<QString, QString> writeSafetyScripts() {
    const QString folder = test::tempRoot() + QStringLiteral("/scripts");
    QDir().mkpath(folder);
    const QString marker = test::tempRoot() + QStringLiteral("/marker.txt");
    writeScript(folder, QStringLiteral("unsafe.sh"), QStringLiteral("UNSAFE"), marker);
    writeScript(folder, QStringLiteral("safe.sh"), QStringLiteral("SAFE"), marker);
    return {folder, marker};
  }

  // Stored state 2 and the recording start option: the window starts by
  // itself on the decision's clock of the test; the periods are then driven
  // by the test, the first (version) cycle already done.
  // `beforeStart` runs on the loaded window before the device starts.
  void startRunning(sim::Scenario scenario, bool fahrenheit = false,
                    const std::function<void(VykNimbrelForm&)>& beforeStart = {}) {
    startUnit(std::move(scenario));
    storeStartsByItself();
    storeFastLine();
    store("Window", "UnitsTemp0", fahrenheit ? QStringLiteral("False") : QStringLiteral("True"));
    store("Window", "UnitsTemp", fahrenheit ? QStringLiteral("True") : QStringLiteral("False"));
    loadWindow([this](VykNimbrelForm& f) { f.core().alarms().setSteadyClock([this] { return nowMs; }); },
               [this, &beforeStart](VykNimbrelForm& f) {
                 setSafetyControls();
                 if (beforeStart) beforeStart(f);
               });
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, 3000)) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(temperatureUnitCode(form->settingsModel()), fahrenheit ? QStringLiteral("F") : QStringLiteral("C"));
  }

  // Nothing left to the defaults: Unknown cloud, rain or light is unsafe;
  // overcast, rain, strong wind and daylight are unsafe; wet, cloudy, humidity
  // and pressure levels are not. No cloud delay, no suspended sounds.
  void setSafetyControls() {
    form->settingsPanel().limits().UnKnownUnsafe->setChecked(true);
    auto set = [](CheckTriple& boxes, bool l1, bool l2, bool l3) {
      boxes[0]->setChecked(l1);
      boxes[1]->setChecked(l2);
      boxes[2]->setChecked(l3);
    };
    set(form->settingsPanel().unsafe().CheckCloud, false, false, true);
    set(form->settingsPanel().unsafe().CheckRain, false, false, true);
    set(form->settingsPanel().unsafe().CheckWind, false, false, true);
    set(form->settingsPanel().unsafe().CheckDay, false, false, true);
    set(form->settingsPanel().unsafe().CheckHumidity, false, false, false);
    set(form->settingsPanel().unsafe().CheckPressure, false, false, false);
    for (AlarmTriple* t : {&form->safetyView().setupAlarm().AlarmCloud, &form->safetyView().setupAlarm().AlarmRain, &form->safetyView().setupAlarm().AlarmWind, &form->safetyView().setupAlarm().AlarmDay,
                           &form->safetyView().setupAlarm().AlarmHumidity, &form->safetyView().setupAlarm().AlarmPressure})
      for (TaggedCheckBox* b : *t) b->setChecked(false);
    form->safetyView().setupAlarm().SuspendSoundAlarm->setChecked(false);
    form->safetyView().setupAlarm().CloudAlarmDelay->setValue(0);
    form->settingsPanel().unsafe().SafeDelayVal->setValue(0);
    form->outputsView().setupNetwork().NBRole[0]->setChecked(true);
    form->settingsPanel().unsafe().SWRole[0]->setChecked(true);
  }

  // One period, the decision's clock advanced before it.
  Commands period(double advanceMs) {
    nowMs += advanceMs;
    return runPeriod();
  }
  std::string relayCommand() const {
    for (const auto& c : finishCommands)
      if (c == "H" || c == "G") return c;
    return "none";
  }
  std::string heaterCommand() const {
    for (const auto& c : finishCommands)
      if (!c.empty() && c[0] == 'P') return c;
    return "none";
  }
};

TEST_F(SafetyCycle, RainIsUnsafeWithinOneCycleAndClearIsSafeOnlyAfterTheDelay) {
  const auto [folder, marker] = writeSafetyScripts();
  const QString wav = writeWav(QStringLiteral("rain alarm.wav"), 20);

  sim::Scenario clear;
  clear.skyTemp = -25;
  clear.ambientTemp = 10;
  clear.rainFrequency = kClear;
  startRunning(clear);
  form->settingsPanel().setupScript().ScriptFileUNSAFE->setText(QStringLiteral("unsafe.sh"));
  form->settingsModel().setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), folder);
  form->settingsPanel().setupScript().ScriptFileSAFE->setText(QStringLiteral("safe.sh"));
  form->settingsModel().setValue(QStringLiteral("ScriptPathSAFE.Caption"), folder);
  test::armRainAlarm(*form, wav + QStringLiteral("|repeat"));
  form->settingsPanel().unsafe().SafeDelayVal->setValue(60);

  // Clear: SAFE from the first decision after Start, relay opened.
  period(10'000);
  EXPECT_EQ(period(10'000), fullCycle(5, true, true, true));
  ASSERT_EQ(form->core().station().conditions.Vyk_RainCondition, 1) << "dry sensor";
  ASSERT_EQ(form->core().station().conditions.Vyk_CloudCondition, 1) << "clear sky";
  EXPECT_FALSE(form->core().station().safety.Value_Unsafe);
  EXPECT_EQ(form->cycleView().runFrame().LblStatus->text(), QStringLiteral("Safe"));
  EXPECT_EQ(relayCommand(), "G");
  EXPECT_FALSE(playing());
  // The SAFE script of the first decision after Start.
  ASSERT_TRUE(QTest::qWaitFor([&] { return markerLines(marker).size() == 1; }, 5000));
  EXPECT_EQ(markerLines(marker), QStringList{QStringLiteral("SAFE")});

  // Rain: UNSAFE in the cycle that reads it.
  unit->updateScenario([](sim::Scenario& s) { s.rainFrequency = kRain; });
  period(10'000);
  EXPECT_EQ(form->core().station().conditions.Vyk_RainCondition, 3);
  EXPECT_EQ(form->core().station().safety.Vyk_RainSafe, 2);
  EXPECT_TRUE(form->core().station().safety.Value_Unsafe);
  EXPECT_EQ(form->cycleView().runFrame().LblStatus->text(), QStringLiteral("Unsafe"));
  EXPECT_EQ(relayCommand(), "H");
  EXPECT_EQ(form->core().station().unit.Value_Switch, 2);
  EXPECT_EQ(unit->scenario().relay, sim::kRelayClosed);
  EXPECT_TRUE(playing());
  EXPECT_EQ(openedSound(), wav);
  EXPECT_EQ(form->core().station().carryOut.alarm.SoundingAlarmCode, QStringLiteral("R2"));
  EXPECT_FALSE(form->cycleView().runFrame().ButtStopAlarm->isHidden());
  ASSERT_TRUE(QTest::qWaitFor([&] { return markerLines(marker).size() == 2; }, 5000));

  // Still raining: the relay is driven again, nothing else starts again.
  period(10'000);
  EXPECT_TRUE(form->core().station().safety.Value_Unsafe);
  EXPECT_EQ(relayCommand(), "H");
  EXPECT_TRUE(playing());

  // Clear again: the wait starts; UNSAFE until 60 s have passed.
  unit->updateScenario([](sim::Scenario& s) { s.rainFrequency = kClear; });
  period(10'000);
  EXPECT_EQ(form->core().station().conditions.Vyk_RainCondition, 1);
  EXPECT_TRUE(form->core().station().safety.Value_Unsafe);
  EXPECT_EQ(form->cycleView().runFrame().SafeDelayMsg->text(), QStringLiteral("SAFE condition delayed by 60 s"));
  EXPECT_EQ(relayCommand(), "H");
  EXPECT_FALSE(playing()) << "the rain alarm's cause has gone";
  period(30'000);
  EXPECT_TRUE(form->core().station().safety.Value_Unsafe);
  EXPECT_EQ(form->cycleView().runFrame().SafeDelayMsg->text(), QStringLiteral("SAFE condition delayed by 30 s"));
  EXPECT_EQ(form->core().station().safety.SafeDelayWait, 30);
  EXPECT_EQ(relayCommand(), "H");
  EXPECT_EQ(markerLines(marker).size(), 2) << "no script while waiting";

  period(30'000);
  EXPECT_FALSE(form->core().station().safety.Value_Unsafe);
  EXPECT_EQ(form->cycleView().runFrame().LblStatus->text(), QStringLiteral("Safe"));
  EXPECT_TRUE(form->cycleView().runFrame().SafeDelayMsg->text().isEmpty());
  EXPECT_EQ(relayCommand(), "G");
  EXPECT_EQ(form->core().station().unit.Value_Switch, 1);
  EXPECT_FALSE(playing());
  EXPECT_TRUE(form->cycleView().runFrame().ButtStopAlarm->isHidden());
  EXPECT_TRUE(form->core().station().carryOut.alarm.SoundingAlarmCode.isEmpty());
  ASSERT_TRUE(QTest::qWaitFor([&] { return markerLines(marker).size() == 3; }, 5000));

  period(10'000);
  EXPECT_EQ(relayCommand(), "G");
  QThread::msleep(200);  // deliberately fixed: room for a wrongly started extra run to show
  EXPECT_EQ(markerLines(marker),
            (QStringList{QStringLiteral("SAFE"), QStringLiteral("UNSAFE"), QStringLiteral("SAFE")}));
  // The unit's relay follows.
  EXPECT_EQ(unit->scenario().relay, sim::kRelayOpened);
}

// A unit without humidity and pressure sensors (firmware 5.10) and the sky
// correction on: the first cycle takes its ambient temperature from that
// cycle's own infrared-sensor reading, so a clear sky is SAFE from the start:
// relay "G" only, the SAFE script once, no overcast alarm, and the bars of
// the sensors that are not fitted stay blank.
TEST_F(SafetyCycle, UnitWithoutHumidityOrPressureSensorIsSafeFromTheFirstCycle) {
  const auto [folder, marker] = writeSafetyScripts();
  const QString wav = writeWav(QStringLiteral("overcast.wav"), 20);

  sim::Scenario s;
  s.firmware = "5.10";
  s.humiditySensor = sim::HumiditySensor::None;
  s.hasPressure = false;
  s.skyTemp = -25;
  s.ambientTemp = 10;
  s.rainFrequency = kClear;
  store("Window", "CloudTempFactor", QStringLiteral("True"));
  startRunning(s, false, [&](VykNimbrelForm& f) {
    f.settingsPanel().setupScript().ScriptFileUNSAFE->setText(QStringLiteral("unsafe.sh"));
    f.settingsModel().setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), folder);
    f.settingsPanel().setupScript().ScriptFileSAFE->setText(QStringLiteral("safe.sh"));
    f.settingsModel().setValue(QStringLiteral("ScriptPathSAFE.Caption"), folder);
    f.settingsModel().setValue(QStringLiteral("AlarmCloud(2).Tag"), wav);
    f.safetyView().setupAlarm().AlarmCloud[2]->setChecked(true);
  });
  ASSERT_TRUE(form->settingsModel().flag(QStringLiteral("CloudTempFactor")));

  auto expectBlank = [&](const LabelTriple& bar, const char* what) {
    for (QLabel* l : bar) {
      EXPECT_TRUE(l->text().isEmpty()) << what << " shows " << qPrintable(l->text());
      EXPECT_EQ(backColourRef(l), kColourLightGrey) << what;
    }
  };
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(::testing::Message() << "period " << i);
    period(10'000);
    EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, 1) << "sky " << form->core().station().readings.Value_Cloud;
    EXPECT_LT(form->core().station().readings.Value_Cloud, -25) << "corrected with this cycle's ambient temperature";
    EXPECT_FALSE(form->core().station().safety.Value_Unsafe);
    EXPECT_EQ(form->cycleView().runFrame().LblStatus->text(), QStringLiteral("Safe"));
    EXPECT_FALSE(playing());
    EXPECT_TRUE(openedSound().isEmpty()) << "an alarm was started";
    expectBlank(form->cycleView().runFrame().BarRH, "BarRH");
    expectBlank(form->cycleView().runFrame().BarAtmPres, "BarAtmPres");
  }
  const auto all = unit->commands();
  EXPECT_EQ(std::count(all.begin(), all.end(), std::string("H")), 0) << "the relay was closed";
  EXPECT_GE(std::count(all.begin(), all.end(), std::string("G")), 1);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !markerLines(marker).isEmpty(); }, 5000));
  QThread::msleep(200);  // deliberately fixed: room for a wrongly started extra run to show
  EXPECT_EQ(markerLines(marker), QStringList{QStringLiteral("SAFE")});
}

// The heater law against the unit's rain-sensor temperature, ambient 10 ºC,
// target 5 ºC above it (15 ºC). The same physical state gives the same duty
// commands whatever the display unit.
struct HeaterCycle : SafetyCycle, ::testing::WithParamInterface<bool> {};

TEST_P(HeaterCycle, DutyCommandsFollowTheLawFromTheUnitsRainSensorTemperature) {
  const bool fahrenheit = GetParam();
  sim::Scenario s;
  s.ambientTemp = 10;
  s.rainSensorTemp = 10;  // 5 ºC below the target
  s.rainFrequency = kClear;
  s.heaterDuty = 511;     // the unit reports 0.4995
  startRunning(s, fahrenheit);
  // 0 and 20 ºC breakpoints, 5 ºC above ambient at both.
  form->settingsPanel().setupDevice().HeatTemp[0]->setValue(fahrenheit ? 32 : 0);
  form->settingsPanel().setupDevice().HeatTemp[1]->setValue(fahrenheit ? 68 : 20);
  form->settingsPanel().setupDevice().HeatDelta[0]->setValue(fahrenheit ? 9 : 5);
  form->settingsPanel().setupDevice().HeatDelta[1]->setValue(fahrenheit ? 9 : 5);
  form->settingsPanel().setupDevice().HeatImpTemp->setValue(fahrenheit ? 18 : 10);
  form->settingsPanel().setupDevice().HeatImpDuration->setValue(60);
  form->settingsPanel().setupDevice().HeatImpCycle->setValue(600);
  form->settingsPanel().setupDevice().HeatMinValue->setValue(10);

  struct Step {
    double advanceMs;
    double rainSensorTemp;
    const char* command;
    const char* message;
  };
  const Step steps[] = {
      // Error -5: step 0.2 up from the reported duty.
      {10'000, 10, "P0716", " Heating UP"},
      {10'000, 10, "P0921", " Heating UP"},
      {10'000, 10, "P1023", " "},  // full duty: no message
      // Error +15 and warming: step 0.4 down.
      {10'000, 30, "P0614", " Heating DOWN"},
      {10'000, 30, "P0205", " Heating DOWN"},
      {10'000, 30, "P0102", " "},  // below the minimum: the minimum duty
      // Error -5 and cooling: up again; then a call only 4 s after that
      // change makes no step and sends the minimum duty.
      {10'000, 10, "P0307", " Heating UP"},
      {4'000, 10, "P0102", "  "},  // the idle blank
  };
  period(10'000);  // the anemometer's cycle: a first heater call
  ASSERT_NE(form->core().station().readings.Value_Temp, 0.0) << "the conversions gave no ambient temperature";
  const double ambientShown = form->core().station().readings.Value_Temp;
  EXPECT_NEAR(ambientShown, fahrenheit ? 50 : 10, 0.2);
  // Back to the duty the steps start from.
  unit->updateScenario([](sim::Scenario& sc) { sc.heaterDuty = 511; });
  int i = 0;
  for (const Step& st : steps) {
    SCOPED_TRACE(::testing::Message() << "step " << i++ << (fahrenheit ? " in F" : " in C"));
    unit->updateScenario([&](sim::Scenario& sc) { sc.rainSensorTemp = st.rainSensorTemp; });
    period(st.advanceMs);
    EXPECT_NEAR(form->core().station().readings.Value_RainTemp, fahrenheit ? st.rainSensorTemp * 9 / 5 + 32 : st.rainSensorTemp, 0.3);
    EXPECT_EQ(heaterCommand(), st.command);
    EXPECT_EQ(form->cycleView().statusLines().LblHeating->text(), QString::fromLatin1(st.message));
  }
}

INSTANTIATE_TEST_SUITE_P(DisplayUnit, HeaterCycle, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& p) {
                           return p.param ? std::string("Fahrenheit") : std::string("Celsius");
                         });

}  // namespace
