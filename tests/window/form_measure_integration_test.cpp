// Readings and condition levels of the real main window against the
// simulated unit: a clear night clouding over, rain arriving, the infrared
// sensor losing its reading and the whole unit falling silent.

#include <QTest>

#include "window/cycle_view.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/widget_colours.h"

using namespace vyk;
using vyk::test::LinkWindowTest;

namespace {

struct MeasureCycle : LinkWindowTest {
  // Stored state 2 (device found before) and the recording start option:
  // the window starts by itself; periods are then driven by the test.
  void startRunning(sim::Scenario scenario = {}) {
    startUnit(std::move(scenario));
    storeStartsByItself();
    storeFastLine();
    loadWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, 3000)) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
    runPeriod();  // the first full cycle; the anemometer is learnt here
  }
  QString levels() const {
    // The record file's condition texts.
    const OutputSnapshot r = form->core().outputs().resultAt(form->core().clock().wallNow());
    return QStringList{r.CloudConditionText, r.RainConditionText, r.DayConditionText, r.WindConditionText}.join(
        QLatin1Char(' '));
  }
};

TEST_F(MeasureCycle, ClearNightCloudsOverAndRainArrives) {
  startRunning();
  runPeriod();
  EXPECT_EQ(levels(), QStringLiteral("Clear Dry Dark Calm"));
  EXPECT_TRUE(form->core().station().valid.AmbientValid);
  EXPECT_NEAR(form->core().station().readings.Value_Temp, 10, 0.1);
  EXPECT_NEAR(form->core().station().readings.Value_CloudRaw, -25, 0.01);
  EXPECT_EQ(form->cycleView().runFrame().BarCloud[2]->text(), QStringLiteral("Clear"));
  EXPECT_EQ(test::backColourOf(form->cycleView().runFrame().BarCloud[2]), test::backColourOf(form->settingsPanel().limits().ColorCloud[0]));
  EXPECT_EQ(form->core().station().conditions.Vyk_HumidityCondition, 2);  // 60 % with the default limits
  EXPECT_EQ(form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs()), 3);

  unit->updateScenario([](sim::Scenario& s) {
    s.skyTemp = 5;
    s.rainFrequency = 2000;
  });
  runPeriod();
  EXPECT_EQ(levels(), QStringLiteral("Overcast Rain Dark Calm"));
  EXPECT_EQ(form->cycleView().runFrame().BarRain[0]->text(), QStringLiteral("2000"));
  EXPECT_EQ(test::backColourOf(form->cycleView().runFrame().BarRain[2]), test::backColourOf(form->settingsPanel().limits().ColorRain[2]));
}

// The sea-level pressure is worked out from each pressure reply, so the
// pressure level follows the unit (default limits 980 and 1030 hPa).
TEST_F(MeasureCycle, PressureLevelFollowsTheSeaLevelPressure) {
  sim::Scenario low;
  low.pressure = 960;
  startRunning(low);
  runPeriod();
  EXPECT_NEAR(form->core().station().unit.Value_AbsPressure, 960, 0.5);
  EXPECT_GT(form->core().station().unit.Value_RelPressure, form->core().station().unit.Value_AbsPressure);  // 100 m above the sea
  EXPECT_EQ(form->core().station().conditions.Vyk_PressureCondition, 1);

  unit->updateScenario([](sim::Scenario& s) { s.pressure = 1060; });
  runPeriod();
  EXPECT_EQ(form->core().station().conditions.Vyk_PressureCondition, 3);
}

TEST_F(MeasureCycle, InfraredSensorWithoutReadingTurnsUnknown) {
  startRunning();
  runPeriod();
  ASSERT_EQ(form->core().station().conditions.Vyk_CloudCondition, 1);
  unit->updateScenario([](sim::Scenario& s) { s.skyTemp = 100; });  // the sensor's "no reading"
  const qint32 expected[] = {3, 3, 0};  // UnknownNoReading is 3
  for (qint32 level : expected) {
    runPeriod();
    EXPECT_GE(form->core().station().readings.Value_Cloud, 900);
    EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, level);
  }
  EXPECT_EQ(form->cycleView().runFrame().BarCloud[2]->text(), QStringLiteral("Unknown"));
  EXPECT_EQ(form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs()), 1000);
  EXPECT_EQ(form->core().station().conditions.Vyk_RainCondition, 1) << "the other sensors are not touched";

  unit->updateScenario([](sim::Scenario& s) { s.skyTemp = -25; });
  runPeriod();
  EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, 1);
  EXPECT_EQ(form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs()), 3);
}

// Humidity and pressure have no reading to judge without the unit: their
// levels stand, so an UNSAFE they hold stays.
TEST_F(MeasureCycle, SilentUnitMakesSkyRainLightAndWindUnknownAndKeepsHumidityAndPressure) {
  startRunning();
  runPeriod();
  ASSERT_EQ(levels(), QStringLiteral("Clear Dry Dark Calm"));
  const qint32 humidity = form->core().station().conditions.Vyk_HumidityCondition;
  const qint32 pressure = form->core().station().conditions.Vyk_PressureCondition;
  ASSERT_NE(humidity, 0);
  ASSERT_NE(pressure, 0);
  sim::Faults silent;
  silent.silent = true;
  unit->setFaults(silent);
  form->core().cycle().TimerCommOn_Timer();
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().station().cycle.RS232ErrorCount >= 1; }, 5000));
  // UnknownRS232NoError is 2: the second failed cycle, the next period's,
  // forces the error values.
  form->core().cycle().TimerCommOn_Timer();
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().station().cycle.SamplesForcedUnknown; }, 5000));
  EXPECT_EQ(levels(), QStringLiteral("Unknown Unknown Unknown Unknown"));
  EXPECT_EQ(form->core().station().conditions.Vyk_HumidityCondition, humidity);
  EXPECT_EQ(form->core().station().conditions.Vyk_PressureCondition, pressure);
  EXPECT_FALSE(form->core().station().valid.AmbientValid);
  for (const LabelTriple* bar : {&form->cycleView().runFrame().BarCloud, &form->cycleView().runFrame().BarRain, &form->cycleView().runFrame().BarDay, &form->cycleView().runFrame().BarWindSpeed})
    EXPECT_EQ((*bar)[2]->text(), QStringLiteral("Unknown"));
  EXPECT_EQ(form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs()), 1000);
}

}  // namespace
