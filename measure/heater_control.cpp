/*
 * Computes each call's rain-sensor heater duty command and status line, working in Celsius.
 * control converts the inputs and advances the heat-impulse state machine through
 * updateHeatImpulse. At most once per 5 s it then compares the sensor with targetCelsius and moves
 * the duty by the step table. HeaterControl's public fields carry state between calls: the impulse
 * phase and its timers, the time of the last change, and the last sensor temperature used for the
 * trend.
 */
#include "measure/heater_control.h"

#include <algorithm>
#include <cmath>

namespace vyk {

namespace {

double toCelsius(double t, bool fahrenheit) { return fahrenheit ? (t - 32.0) * 5.0 / 9.0 : t; }
double differenceToCelsius(double d, bool fahrenheit) { return fahrenheit ? d * 5.0 / 9.0 : d; }

// Halves go to the even neighbour: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2.
double roundHalfEven(double v) {
  const double f = std::floor(v);
  const double d = v - f;
  if (d > 0.5) return f + 1;
  if (d < 0.5) return f;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1;
}

constexpr double kTargetCapC = 40.0;

}  // namespace

HeaterSettings heaterSettingsInCelsius(const HeaterSettings& s, bool fahrenheit) {
  HeaterSettings c = s;
  for (std::size_t i = 0; i < 2; ++i) {
    c.HeatTemp[i] = toCelsius(s.HeatTemp[i], fahrenheit);
    c.HeatDelta[i] = differenceToCelsius(s.HeatDelta[i], fahrenheit);
  }
  c.HeatImpTemp = differenceToCelsius(s.HeatImpTemp, fahrenheit);
  return c;
}

double clampHeatMinValue(double value) { return std::min(value, kHeatMinValueCeiling); }

namespace {
// The four digits of the command hold 0..1023.
int wholeCount(double value) {
  const double n = roundHalfEven(value);
  return static_cast<int>(n < 0 ? 0 : n > 1023 ? 1023 : n);
}
}  // namespace

// Example: duty 0.5 gives 511.5, which rounds to the even 512.
int dutyToCount(double duty) { return wholeCount(duty * 1023.0); }

double HeaterControl::targetCelsius(double ambientC, const HeaterSettings& sc) const {
  if (HeatState == 2 || HeatState == 3) return ambientC + sc.HeatImpTemp;
  const double t0 = sc.HeatTemp[0], t1 = sc.HeatTemp[1];
  const double d0 = sc.HeatDelta[0], d1 = sc.HeatDelta[1];
  // Equal breakpoints would divide by zero in the interpolation, so the target is simply the
  // ambient.
  if (t1 == t0) return ambientC;
  double target;
  // Below the first breakpoint the target is that breakpoint itself. Between the breakpoints the
  // difference is interpolated: with the defaults 0/20 and 6/4, ambient 10 gives 10 + 6 - 1 = 15.
  // Ambient 38 gives 42, capped to 40.
  if (ambientC < t0)
    target = t0;
  else if (ambientC < t1)
    target = ambientC + d0 + (d1 - d0) / (t1 - t0) * (ambientC - t0);
  else
    target = ambientC + d1;
  return target > kTargetCapC ? kTargetCapC : target;
}

double HeaterControl::step(double errorC, double rainHeat) const {
  // While warming up, any shortfall returns 1 - rainHeat, which control adds to the duty to reach
  // full power.
  if (HeatState == 2) return errorC < 0 ? 1.0 - rainHeat : 0.0;
  const double e = std::fabs(errorC);
  if (e > 8) return 0.4;
  if (e > 4) return 0.2;
  if (e > 3) return 0.1;
  if (e > 2) return 0.06;
  if (e > 1) return 0.04;
  if (e > 0.5) return 0.02;
  if (e > 0.3) return 0.01;
  return 0;
}

void HeaterControl::resetImpulse(long rainCondition, double nowMs) {
  HeatState = 1;
  HeatImpulseRainCondition = rainCondition;
  HeatImpulseStart = nowMs;
  HeatHoldStart = 0;
}

void HeaterControl::updateHeatImpulse(bool enabled, const HeaterInputs& in, const HeaterSettings& sc,
                                      double rainTempC, double ambientC, double nowMs) {
  const long rain = in.Vyk_RainCondition;
  auto wet = [](long level) { return level == 2 || level == 3; };
  // The machine is held in state 1 with its clock restarted in these cases: control has not run
  // before, an impulse setting is zero, or the sensor is dry outside an impulse. Drying does not
  // abort warming or holding.
  if (!enabled || sc.HeatImpCycle == 0 || sc.HeatImpDuration == 0 || sc.HeatImpTemp == 0 ||
      (HeatState < 2 && !wet(rain))) {
    resetImpulse(rain, nowMs);
    return;
  }
  if (!wet(HeatImpulseRainCondition)) {
    resetImpulse(rain, nowMs);
    return;
  }
  // After HeatImpCycle seconds wet, warming starts. When the sensor reaches ambient plus
  // HeatImpTemp, the hold starts. After HeatImpDuration seconds of holding, the machine resets.
  if (HeatState == 1 && nowMs - HeatImpulseStart >= sc.HeatImpCycle * 1000.0) {
    HeatState = 2;
    HeatHoldStart = 0;
  } else if (HeatState == 2 && rainTempC >= ambientC + sc.HeatImpTemp) {
    HeatState = 3;
    HeatHoldStart = nowMs;
  } else if (HeatState == 3 && nowMs - HeatHoldStart >= sc.HeatImpDuration * 1000.0) {
    resetImpulse(rain, nowMs);
  }
}

HeaterResult HeaterControl::control(const HeaterInputs& in, double nowMs) {
  HeaterResult r;
  if (in.remoteRole) return r;
  r.acted = true;

  const HeaterSettings sc = heaterSettingsInCelsius(in.settings, in.fahrenheit);
  const double rainTempC = toCelsius(in.Value_RainTemp, in.fahrenheit);
  const double ambientC = toCelsius(in.Value_Temp, in.fahrenheit);

  // The impulse update sees HeaterStarted before it is set, so the first call resets the machine;
  // seeding LastRainTemp makes the first trend zero.
  updateHeatImpulse(HeaterStarted, in, sc, rainTempC, ambientC, nowMs);
  if (!HeaterStarted) {
    LastRainTemp = rainTempC;
    HeaterStarted = true;
  }

  double newDuty = 0;
  int direction = 0;
  // fabs also lets a clock that went backwards pass. Inside the 5 s wait newDuty stays 0 and
  // direction 0.
  if (std::fabs(nowMs - LastHeaterChange) > 5000) {
    newDuty = in.Value_RainHeat;
    const double error = rainTempC - targetCelsius(ambientC, sc);
    const double st = step(error, in.Value_RainHeat);
    // The trend is forced to 0 while warming up below target, so the sensor's rise does not block
    // the step to full power. Example: error +2.5, duty 0.5, trend +0.1 gives 0.44, direction -1.
    const double trend = (error <= 0 && HeatState == 2) ? 0.0 : rainTempC - LastRainTemp;
    if (error > 0 && st > 0 && trend >= 0) {
      newDuty = in.Value_RainHeat - st;
      if (newDuty <= 0) newDuty = 0;
      LastHeaterChange = nowMs;
      direction = -1;
    } else if (error < 0 && st > 0 && trend <= 0) {
      newDuty = in.Value_RainHeat + st;
      if (newDuty >= 1) newDuty = 1;
      LastHeaterChange = nowMs;
      direction = +1;
    }
    LastRainTemp = rainTempC;
  }
  r.newDuty = newDuty;
  r.direction = direction;

  // HeatMinValue 10 gives 0.1; below it the command is 102.3, sent as 102.
  const double minDuty = in.settings.HeatMinValue / 100.0;
  const bool belowMin = minDuty > newDuty;
  const int command = belowMin ? wholeCount(in.settings.HeatMinValue * 1023.0 / 100.0) : dutyToCount(newDuty);

  if (HeatState == 2 || HeatState == 3) {
    r.colour = kColourRed;
    r.message = HeatState == 2 ? QStringLiteral("Heat Impulse - Warming up")
                               : QStringLiteral("Heat Impulse - Holding for %1s")
                                     .arg(QString::number(in.settings.HeatImpDuration, 'g', 15));
    if (direction != 0) r.dutyCount = command;
  } else {
    r.colour = kColourDarkBlue;
    if (direction == +1) {
      r.message = newDuty < 1 ? QStringLiteral("Heating UP") : QString();
      r.dutyCount = command;
    } else if (direction == -1) {
      r.message = minDuty < newDuty ? QStringLiteral("Heating DOWN") : QString();
      r.dutyCount = command;
    } else {
      r.message = QStringLiteral(" ");
      r.messageAfterCommand = true;
      // The minimum is sent whenever it exceeds newDuty, including each call inside the 5 s wait.
      if (belowMin) r.dutyCount = command;
    }
  }
  return r;
}

}  // namespace vyk
