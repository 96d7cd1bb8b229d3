/*
 * Checks the heater control law: the target temperature drawn from ambient and settings, the duty
 * step chosen from the error, and the control() cycle that turns sensor inputs and a millisecond
 * clock into a HeaterResult. Each test drives a fresh HeaterControl through control() and checks
 * both the result (direction, duty count, message, colour) and public state such as HeatState,
 * LastRainTemp and LastHeaterChange. Some tests set that state directly between calls to force a
 * case. A Celsius run and a Fahrenheit run of the same situation are expected to give identical
 * commands.
 */
#include <gtest/gtest.h>

#include <vector>

#include "measure/heater_control.h"

using namespace vyk;

namespace {

double cToF(double c) { return c * 9.0 / 5.0 + 32.0; }

// Absolute temperatures get the full conversion with the +32 offset, while HeatDelta and
// HeatImpTemp are differences and are only scaled: a 4 ºC delta becomes 7.2 ºF, not 39.2 ºF.
HeaterSettings fahrenheitSettings(const HeaterSettings& c) {
  HeaterSettings f = c;
  for (std::size_t i = 0; i < 2; ++i) {
    f.HeatTemp[i] = cToF(c.HeatTemp[i]);
    f.HeatDelta[i] = c.HeatDelta[i] * 9.0 / 5.0;
  }
  f.HeatImpTemp = c.HeatImpTemp * 9.0 / 5.0;
  return f;
}

// Settings are left at their defaults; rain is the Vyk_RainCondition level, and the impulse tests
// pass 2 or 3 where they want the unit wet.
HeaterInputs inputs(double rainTemp, double ambient, double rainHeat, long rain = 1) {
  HeaterInputs in;
  in.Value_RainTemp = rainTemp;
  in.Value_Temp = ambient;
  in.Value_RainHeat = rainHeat;
  in.Vyk_RainCondition = rain;
  return in;
}

constexpr double kT0 = 1'000'000;  // ms, an arbitrary steady time

}  // namespace

// Each row gives ambient, HeatTemp[1], HeatDelta[1] and the expected target, with the other
// settings at their defaults; above HeatTemp[1] the target is ambient + HeatDelta[1] (25 → 29)
// until the 40 cap (38 → 40).
TEST(HeaterTarget, BreakpointsCapAndEqualBreakpoints) {
  struct Row {
    double ambient;
    double t1;
    double d1;
    double want;
  } rows[] = {
      {10, 20, 4, 15}, {25, 20, 4, 29}, {0, 20, 4, 6}, {-5, 20, 4, 0},
      {38, 20, 4, 40},  // capped
      {15, 0, 4, 15},   // T0 = T1: the ambient itself
      {-12, 0, 4, -12},
  };
  // The target is asked in HeatState 1, the normal state; the same row is then repeated with
  // settings given in ºF and converted back, which must land within 1e-9 of the ºC answer.
  for (const Row& r : rows) {
    SCOPED_TRACE(r.ambient);
    HeaterSettings s;
    s.HeatTemp[1] = r.t1;
    s.HeatDelta[1] = r.d1;
    HeaterControl h;
    h.HeatState = 1;
    EXPECT_DOUBLE_EQ(h.targetCelsius(r.ambient, s), r.want);
    // The same settings and ambient given in ºF give the same target in ºC.
    EXPECT_NEAR(h.targetCelsius((cToF(r.ambient) - 32) * 5 / 9, heaterSettingsInCelsius(fahrenheitSettings(s), true)),
                r.want, 1e-9);
  }
  // In HeatState 2 the target is ambient + HeatImpTemp, so 38 gives 48 even though that passes the
  // 40 cap of the normal state.
  HeaterControl impulse;
  impulse.HeatState = 2;
  HeaterSettings s;
  EXPECT_DOUBLE_EQ(impulse.targetCelsius(38, s), 48);  // the impulse target is not capped
}

// The step grows with the size of the error whatever its sign (9 and −8.5 both give 0.4); errors
// at or below the 0.3 passed as second argument give 0.
TEST(HeaterStep, Table) {
  struct Row {
    double error, step;
  } rows[] = {{9, 0.4}, {-8.5, 0.4}, {8, 0.2}, {5, 0.2}, {4, 0.1}, {-3.5, 0.1}, {3, 0.06},
              {2.5, 0.06}, {2, 0.04}, {1.5, 0.04}, {1, 0.02}, {0.6, 0.02}, {0.5, 0.01},
              {0.4, 0.01}, {0.3, 0}, {-0.2, 0}, {0, 0}};
  HeaterControl h;
  h.HeatState = 1;
  for (const Row& r : rows) EXPECT_DOUBLE_EQ(h.step(r.error, 0.3), r.step) << r.error;
  // During the impulse only a negative error (sensor below target) gives a step, of 0.7; a
  // positive one gives none.
  h.HeatState = 2;
  EXPECT_DOUBLE_EQ(h.step(-0.1, 0.3), 0.7);
  EXPECT_DOUBLE_EQ(h.step(0.1, 0.3), 0);
}

// With ambient 10 and default settings the target is 15. A row heats when the sensor is below 15
// and not already rising, cools when it is above and not already falling, and otherwise sends only
// the minimum-duty count if the duty is below the minimum.
TEST(HeaterControl, StepDirectionAndCommands) {
  // Defaults, ambient 10: target 15.
  struct Row {
    const char* name;
    double lastRain;   // rain temperature at the previous step
    double rain;       // now
    double heat;       // Value_RainHeat
    std::optional<int> count;
    const char* message;
    int direction;
  } rows[] = {
      {"warming already", 9.8, 10, 0.5, std::nullopt, " ", 0},
      {"heat up", 10, 10, 0.5, 716, "Heating UP", +1},
      {"heat up to full", 4, 4, 0.9, 1023, "", +1},
      {"within 0.3", 15.2, 15.2, 0.5, std::nullopt, " ", 0},
      {"cool down", 20, 20, 0.5, 307, "Heating DOWN", -1},
      {"cool below the minimum", 20, 20, 0.15, 102, "", -1},
      {"cooling already", 20.5, 20, 0.5, std::nullopt, " ", 0},
      {"idle below the minimum", 15, 15, 0.05, 102, " ", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    HeaterControl h;
    // The first call seeds the controller; clearing LastHeaterChange and setting LastRainTemp
    // afterwards makes the second call, 60 s later, act with the row's chosen trend.
    h.control(inputs(r.lastRain, 10, r.heat), kT0);  // first call: takes the rain temperature
    h.LastHeaterChange = 0;
    h.LastRainTemp = r.lastRain;
    const HeaterResult out = h.control(inputs(r.rain, 10, r.heat), kT0 + 60000);
    EXPECT_TRUE(out.acted);
    EXPECT_EQ(out.direction, r.direction);
    EXPECT_EQ(out.dutyCount, r.count);
    EXPECT_EQ(out.message, QString::fromLatin1(r.message));
    EXPECT_EQ(out.colour, kColourDarkBlue);
    // A message goes out after the command only when nothing was stepped; e.g. "heat up" steps 0.5
    // by 0.2 (error 5) to 0.7, 716 counts, with the message sent first.
    EXPECT_EQ(out.messageAfterCommand, r.direction == 0);
  }
}

// The first call heats; later calls are measured against the time of that change, and a new step
// is allowed only when more than 5000 ms have passed.
TEST(HeaterControl, ControlStepOnlyAfterFiveSeconds) {
  HeaterControl h;
  const HeaterResult first = h.control(inputs(10, 10, 0.5), kT0);
  ASSERT_EQ(first.direction, +1);
  // 4 s later: no step, newDuty 0, the minimum-duty command in the normal state.
  HeaterResult out = h.control(inputs(10, 10, 0.7), kT0 + 4000);
  EXPECT_EQ(out.direction, 0);
  EXPECT_EQ(out.newDuty, 0);
  EXPECT_EQ(out.dutyCount, 102);
  EXPECT_EQ(out.message, QStringLiteral(" "));
  out = h.control(inputs(10, 10, 0.7), kT0 + 5000);
  EXPECT_EQ(out.direction, 0);
  // At 5001 ms the error of 5 adds 0.2 to the reported 0.7, giving 0.9.
  out = h.control(inputs(10, 10, 0.7), kT0 + 5001);
  EXPECT_EQ(out.direction, +1);
  EXPECT_EQ(out.dutyCount, 921);  // 0.9 × 1023 = 920.7
}

// With HeatMinValue zero no minimum-duty count is sent in the idle call one second later.
TEST(HeaterControl, NoMinimumDutyWhenTheMinimumIsZero) {
  HeaterControl h;
  HeaterInputs in = inputs(10, 10, 0.5);
  in.settings.HeatMinValue = 0;
  h.control(in, kT0);
  const HeaterResult out = h.control(in, kT0 + 1000);
  EXPECT_FALSE(out.dutyCount.has_value());
}

// In the remote role control() does not act and leaves HeatState at 0 and HeaterStarted false.
TEST(HeaterControl, RemoteRoleDoesNothing) {
  HeaterControl h;
  HeaterInputs in = inputs(0, 10, 0);
  in.remoteRole = true;
  const HeaterResult out = h.control(in, kT0);
  EXPECT_FALSE(out.acted);
  EXPECT_FALSE(out.dutyCount.has_value());
  EXPECT_EQ(h.HeatState, 0);
  EXPECT_FALSE(h.HeaterStarted);
}

// The impulse runs as states 1 (normal) → 2 (warming at full duty) → 3 (holding) → 1: it starts
// after 600 s of continuous wetness at the level first seen, and holding lasts 60 s once the
// sensor reaches ambient + 10.
TEST(HeaterControl, HeatImpulseCycle) {
  HeaterControl h;
  double t = kT0;
  // Wet from the start: the first call resets and takes the wet level.
  h.control(inputs(15, 10, 0.3, 2), t);
  EXPECT_EQ(h.HeatState, 1);
  EXPECT_EQ(h.HeatImpulseRainCondition, 2);
  t += 599000;
  h.control(inputs(15, 10, 0.3, 2), t);
  EXPECT_EQ(h.HeatState, 1);
  // After 600 s of wet: warming up at full duty, whatever the trend.
  t += 1000;
  // Forcing a rising trend shows the impulse starts at full duty regardless of it.
  h.LastRainTemp = 14;  // rising
  HeaterResult out = h.control(inputs(15, 10, 0.3, 2), t);
  EXPECT_EQ(h.HeatState, 2);
  EXPECT_EQ(out.message, QStringLiteral("Heat Impulse - Warming up"));
  EXPECT_EQ(out.colour, kColourRed);
  EXPECT_EQ(out.dutyCount, 1023);
  // Nothing is sent during the impulse when the duty does not change.
  out = h.control(inputs(17, 10, 1.0, 1), t + 1000);  // dried meanwhile: the impulse goes on
  EXPECT_EQ(h.HeatState, 2);
  EXPECT_FALSE(out.dutyCount.has_value());
  // Sensor reaches ambient + 10: holding.
  t += 60000;
  out = h.control(inputs(20, 10, 1.0, 1), t);
  EXPECT_EQ(h.HeatState, 3);
  EXPECT_EQ(out.message, QStringLiteral("Heat Impulse - Holding for 60s"));
  t += 59000;
  h.control(inputs(20, 10, 1.0, 1), t);
  EXPECT_EQ(h.HeatState, 3);
  t += 1000;
  h.control(inputs(20, 10, 1.0, 1), t);
  EXPECT_EQ(h.HeatState, 1);
}

// Zeroing any one of HeatImpCycle, HeatImpDuration or HeatImpTemp must keep the unit in state 1
// through 20 calls a minute apart, well past the 600 s wet time.
TEST(HeaterControl, ImpulseOffWhenASettingIsZero) {
  for (int which = 0; which < 3; ++which) {
    HeaterControl h;
    HeaterInputs in = inputs(15, 10, 0.3, 3);
    if (which == 0) in.settings.HeatImpCycle = 0;
    if (which == 1) in.settings.HeatImpDuration = 0;
    if (which == 2) in.settings.HeatImpTemp = 0;
    for (int i = 0; i < 20; ++i) {
      h.control(in, kT0 + i * 60000.0);
      EXPECT_EQ(h.HeatState, 1) << which << " " << i;
    }
  }
}

// onStart() makes the next call reset the wet clock, so the 600 s count restarts at kT0 + 550000:
// still state 1 at +650000, impulse at +1150000.
TEST(HeaterControl, StartRestartsTheWetClock) {
  HeaterControl h;
  h.control(inputs(15, 10, 0.3, 2), kT0);
  h.control(inputs(15, 10, 0.3, 2), kT0 + 500000);
  h.onStart();
  h.control(inputs(15, 10, 0.3, 2), kT0 + 550000);  // resets
  h.control(inputs(15, 10, 0.3, 2), kT0 + 650000);
  EXPECT_EQ(h.HeatState, 1);
  h.control(inputs(15, 10, 0.3, 2), kT0 + 1150000);
  EXPECT_EQ(h.HeatState, 2);
}

// The law works in ºC: the same physical situation given in ºF sends the same
// commands and shows the same messages.
TEST(HeaterControl, FahrenheitBehavesLikeCelsius) {
  struct Step {
    double dtMs, rainC, ambientC, heat;
    long rain;
  };
  // The steps pass through heating, cooling near the 40 cap, a 600 s wet stretch into the impulse,
  // a 61 s hold and a dry return.
  const std::vector<Step> steps = {
      {0, 5, 10, 0.2, 1},       {6000, 5.5, 10, 0.4, 1},   {6000, 5.5, 10, 0.6, 1},
      {6000, 14.2, 10, 0.6, 1}, {6000, 17.7, 10, 0.6, 1},  {6000, 26.5, 25, 0.5, 1},
      {6000, 31.5, 25, 0.5, 1}, {6000, 41.7, 38, 0.5, 1},  {6000, 38.9, 38, 0.5, 1},
      {6000, 2.2, -5, 0.3, 2},  {600000, 2.2, -5, 0.3, 2}, {6000, 3.3, -5, 1.0, 2},
      {6000, 5.4, -5, 1.0, 2},  {61000, 5.4, -5, 1.0, 2},  {6000, 0.7, -5, 0.9, 1},
  };
  HeaterControl celsius, fahrenheit;
  double t = kT0;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i);
    const Step& s = steps[i];
    t += s.dtMs;
    HeaterInputs c = inputs(s.rainC, s.ambientC, s.heat, s.rain);
    // Only temperatures are converted; the heater duty and rain level are unit-free and stay the
    // same.
    HeaterInputs f = inputs(cToF(s.rainC), cToF(s.ambientC), s.heat, s.rain);
    f.fahrenheit = true;
    f.settings = fahrenheitSettings(c.settings);
    const HeaterResult rc = celsius.control(c, t);
    const HeaterResult rf = fahrenheit.control(f, t);
    EXPECT_EQ(rc.dutyCount, rf.dutyCount);
    EXPECT_EQ(rc.message, rf.message);
    EXPECT_EQ(rc.direction, rf.direction);
    EXPECT_EQ(celsius.HeatState, fahrenheit.HeatState);
  }
}

// In ºF the 40 degree cap is 40 ºC: at 77 ºF ambient the target is 84.2 ºF,
// so a sensor at 80 ºF is still heated.
TEST(HeaterControl, FahrenheitCapIsFortyCelsius) {
  HeaterControl h;
  HeaterInputs in = inputs(80, 77, 0.5);
  in.fahrenheit = true;
  in.settings = fahrenheitSettings(HeaterSettings{});
  const HeaterResult out = h.control(in, kT0);
  EXPECT_EQ(out.direction, +1);
  EXPECT_EQ(out.message, QStringLiteral("Heating UP"));
}

TEST(HeaterControl, MinimumValueAndCounts) {
  // clampHeatMinValue caps the minimum at 30 and keeps lower values.
  EXPECT_EQ(clampHeatMinValue(45), 30);
  EXPECT_EQ(clampHeatMinValue(30), 30);
  EXPECT_EQ(clampHeatMinValue(12), 12);
  // dutyToCount scales by 1023 and rounds: 0.7 × 1023 = 716.1 gives 716.
  EXPECT_EQ(dutyToCount(0.7), 716);
  EXPECT_EQ(dutyToCount(1), 1023);
  EXPECT_EQ(dutyToCount(0), 0);
  EXPECT_EQ(dutyToCount(0.5), 512);     // 511.5: halves to the even neighbour
  EXPECT_EQ(dutyToCount(2.5 / 1023), 2);  // 2.5 → 2
  EXPECT_EQ(dutyToCount(1.2), 1023);    // four digits at most
}
