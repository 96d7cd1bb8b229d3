// The station's safety decision and rain-sensor heater: the levels of the
// cycle in, the decision and what the window must do out.

#include <gtest/gtest.h>

#include "measure/device_commands.h"
#include "station/station.h"

using namespace vyk;

namespace {

class StationSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    st.run.IsRunning = true;
    s.decision.masterRole = true;
    s.decision.relayEnabled = true;
    st.safety.resetForStart(now());
    setLevels(1);
  }

  SafetyTime now() const { return {nowMs, QDateTime(QDate(2024, 3, 5), QTime(22, 0)).addMSecs(qint64(nowMs))}; }
  void setLevels(qint32 level) {
    ConditionLevels& c = st.conditions;
    c.Vyk_CloudCondition = c.Vyk_RainCondition = c.Vyk_WindCondition = c.Vyk_DayCondition = level;
    c.Vyk_HumidityCondition = c.Vyk_PressureCondition = level;
  }
  SafetyOutputs evaluate() { return st.EvaluateSafety(s, now()); }

  double nowMs = 5'000'000;
  Station st;
  StationSettings s;
};

}  // namespace

TEST_F(StationSafety, SafeComesOnlyAfterTheDelayWithACountdown) {
  s.decision.CheckRain = {false, false, true};
  s.decision.SafeDelayVal = 300;
  st.conditions.Vyk_RainCondition = 3;
  SafetyOutputs out = evaluate();
  ASSERT_TRUE(st.safety.Value_Unsafe);
  EXPECT_EQ(out.relayCommand, QStringLiteral("H"));
  EXPECT_EQ(st.unit.Value_Switch, 2) << "the relay state the command makes";

  setLevels(1);
  struct Step {
    double advanceMs;
    bool unsafe;
    QString message;
    const char* relay;
  };
  // H while waiting, G once SAFE is published.
  const Step steps[] = {
      {60'000, true, QStringLiteral("SAFE condition delayed by 300 s"), "H"},  // the wait starts here
      {60'000, true, QStringLiteral("SAFE condition delayed by 240 s"), "H"},
      {239'000, true, QStringLiteral("SAFE condition delayed by 1 s"), "H"},
      {1'000, false, QString(), "G"},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.message.toStdString());
    nowMs += step.advanceMs;
    out = evaluate();
    EXPECT_EQ(st.safety.Value_Unsafe, step.unsafe);
    ASSERT_TRUE(out.SafeDelayMsg.has_value());
    EXPECT_EQ(*out.SafeDelayMsg, step.message);
    EXPECT_EQ(out.relayCommand, QString::fromLatin1(step.relay));
  }
  EXPECT_EQ(st.safety.SafeDelayWait, 0);
  EXPECT_EQ(st.unit.Value_Switch, 1);
}

TEST_F(StationSafety, TheRelayStateChangesOnlyWithACommandTheDecisionSends) {
  struct Row {
    const char* name;
    bool master, relayEnabled, clientHolds;
    const char* relay;
    qint32 Value_Switch;
  };
  const Row rows[] = {
      {"MASTER driving the relay", true, true, false, "H", 2},
      {"relay driving disabled", true, false, false, "", 0},
      {"REMOTE", false, true, false, "", 0},
      {"a client holds the decision", true, true, true, "", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Station fresh;
    fresh.run.IsRunning = true;
    fresh.safety.resetForStart(now());
    fresh.safety.LocalControl = r.clientHolds;
    fresh.conditions = st.conditions;
    fresh.conditions.Vyk_RainCondition = 3;
    StationSettings rs = s;
    rs.decision.CheckRain = {false, false, true};
    rs.decision.masterRole = r.master;
    rs.decision.relayEnabled = r.relayEnabled;
    const SafetyOutputs out = fresh.EvaluateSafety(rs, now());
    EXPECT_EQ(out.relayCommand, QString::fromLatin1(r.relay));
    EXPECT_EQ(fresh.unit.Value_Switch, r.Value_Switch);
  }
}

// The heater law in ºC and in ºF: the same physical state gives the same
// duty command. 10 ºC ambient, target 5 ºC above, sensor at ambient, duty
// 0.5: error -5 ºC, step 0.2, duty 0.7, "P0716". (Worked in ºF the error
// would be -9 and the step 0.4.)
TEST_F(StationSafety, HeaterCommandIsTheSameInCelsiusAndFahrenheit) {
  struct Case {
    const char* unit;
    double heatTemp0, heatTemp1, heatDelta0, heatDelta1, impTemp, ambient, rainTemp;
  };
  const Case cases[] = {
      {"C", 0, 20, 5, 5, 10, 10, 10},
      {"F", 32, 68, 9, 9, 18, 50, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.unit);
    Station heated;
    StationSettings hs;
    hs.Fahrenheit = std::string(c.unit) == "F";
    hs.heater.HeatTemp = {c.heatTemp0, c.heatTemp1};
    hs.heater.HeatDelta = {c.heatDelta0, c.heatDelta1};
    hs.heater.HeatImpTemp = c.impTemp;
    hs.heater.HeatImpDuration = 60;
    hs.heater.HeatImpCycle = 600;
    hs.heater.HeatMinValue = 10;
    heated.readings.Value_Temp = c.ambient;
    heated.readings.Value_RainTemp = c.rainTemp;
    heated.unit.Value_RainHeat = 0.5;
    heated.conditions.Vyk_RainCondition = 1;

    const HeaterResult r = heated.ControlRainHeater(hs, nowMs);
    ASSERT_TRUE(r.acted);
    ASSERT_TRUE(r.dutyCount.has_value());
    EXPECT_EQ(heaterCommandForCount(*r.dutyCount), QStringLiteral("P0716"));
    EXPECT_EQ(r.message, QStringLiteral("Heating UP"));
  }
}

// A Stop publishes UNSAFE with no good data and no data ready, even under a
// client's hold, and keeps the readings; the next decision is a first one,
// as after a Start.
TEST_F(StationSafety, AStopPublishesUnsafeWithNoGoodDataUntilTheFirstDecisionAfterAStart) {
  for (const bool clientHolds : {false, true}) {
    SCOPED_TRACE(clientHolds ? "a client holds the decision" : "the station decides");
    SetUp();
    st.readings.Value_Cloud = -25;
    evaluate();
    ASSERT_FALSE(st.safety.Value_Unsafe);
    st.run.Vyk_DataReady = true;
    ASSERT_EQ(st.SecondsSinceGoodData(s, now().local.toMSecsSinceEpoch()), 3);
    if (clientHolds) {
      applyHold(st.safety, true, 0, st.run.IsRunning);
      setClientDecision(st.safety, false, st.run.IsRunning);
    }

    st.run.IsRunning = false;
    nowMs += 1000;
    st.stop(now());
    EXPECT_TRUE(st.safety.Value_Unsafe);
    EXPECT_EQ(st.SecondsSinceGoodData(s, now().local.toMSecsSinceEpoch()), 1000);
    EXPECT_FALSE(st.run.Vyk_DataReady);
    EXPECT_EQ(st.safety.SafetyState, SafetyPhase::JustStarted);
    EXPECT_DOUBLE_EQ(st.safety.LastSafetyChangeMs, nowMs);
    EXPECT_DOUBLE_EQ(st.readings.Value_Cloud, -25);
    if (clientHolds) applyHold(st.safety, false, 0, st.run.IsRunning);

    // The next Start: the first decision rules at once.
    st.run.Stopped = false;
    st.run.IsRunning = true;
    st.safety.resetForStart(now());
    const SafetyOutputs out = evaluate();
    EXPECT_FALSE(st.safety.Value_Unsafe);
    EXPECT_TRUE(out.debugLines.contains(QStringLiteral("Just started, setting SAFE")));
    EXPECT_EQ(st.SecondsSinceGoodData(s, now().local.toMSecsSinceEpoch()), 3);
  }
}

// Before its first decision since a Start the station has no good data, even
// with every level at its best.
TEST_F(StationSafety, NoGoodDataBeforeTheFirstDecisionSinceAStart) {
  EXPECT_EQ(st.SecondsSinceGoodData(s, now().local.toMSecsSinceEpoch()), 1000);
  evaluate();
  EXPECT_EQ(st.SecondsSinceGoodData(s, now().local.toMSecsSinceEpoch()), 3);
}

// The decision knows what its display shows: a change (and its script) is a
// decision that differs from the one shown, with no window to ask. After a
// Stop nothing is shown, so the first decision of the next Start is a change.
TEST_F(StationSafety, AChangeIsADecisionOtherThanTheOneShownWithoutAWindow) {
  s.decision.CheckRain = {false, false, true};
  struct Step {
    qint32 rain;
    bool changed;
  };
  const Step steps[] = {{1, true}, {1, false}, {3, true}, {3, false}, {1, true}, {1, false}};
  for (const Step& step : steps) {
    st.conditions.Vyk_RainCondition = step.rain;
    nowMs += 60'000;
    const SafetyOutputs out = evaluate();
    EXPECT_EQ(out.SafetyStateChanged, step.changed) << "rain level " << step.rain;
    EXPECT_EQ(out.runScript, step.changed) << "rain level " << step.rain;
    EXPECT_EQ(st.carryOut.ShownColour, step.rain == 3 ? long(kColourRed) : long(kColourBrightGreen));
  }

  st.stop(now());
  EXPECT_EQ(st.carryOut.ShownColour, long(kColourGrey));
  st.run.Stopped = false;
  st.safety.resetForStart(now());
  nowMs += 60'000;
  EXPECT_TRUE(evaluate().SafetyStateChanged) << "nothing was shown after the Stop";
}
