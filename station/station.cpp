#include "station/station.h"

#include <cmath>
#include <limits>

namespace vyk {

namespace {

qint32 rounded(double v) { return static_cast<qint32>(std::lround(v)); }

}  // namespace

void Station::ensureSampleStores(qint32 statsUniverse) {
  if (unit.samples.StatsUniverse != statsUniverse) unit.samples.allocate(statsUniverse);
}

void Station::advanceGraphPoint() {
  FormCycle& c = cycle;
  if (c.GraphCycleCount >= c.GraphEveryCycles) c.GraphCycleCount = 0;
  c.GraphPointDue = c.GraphCycleCount == 0;
  c.GraphCycleCount += 1;
}

CycleFinish Station::finishCycle(const StationSettings& settings) {
  CycleFinishInput in;
  in.IsRunning = run.IsRunning;
  in.MasterRole = settings.MasterRole;
  // A REMOTE cycle without current data is its silent unit.
  in.PortFault = in.MasterRole ? unit.PortFault : cycle.remoteWithoutData;
  in.SamplesForcedUnknown = cycle.SamplesForcedUnknown;
  in.RS232ErrorCount = cycle.RS232ErrorCount;
  in.UnknownRS232NoError = rounded(settings.unknown.UnknownRS232NoError);
  CycleFinish f;
  f.steps = cycleFinishSteps(in);
  f.portFault = in.PortFault;
  if (f.steps.counters) cycle.RS232ErrorCount = 0;
  return f;
}

void Station::countReading() {
  counters.ReadingCount += 1;
  counters.PECErrorTotal += unit.PECByte4;
  run.Vyk_DataReady = true;
}

void Station::linkFailed() {
  unit.PortFault = true;
  counters.RS232ErrorTotal += 1;
}

FailedCycle Station::failCycle(const StationSettings& settings) {
  FailedCycle f;
  cycle.RS232ErrorCount += 1;
  cycle.ReadCyclePending = false;
  f.status = QStringLiteral("Serial comm. OFF (%1) - check Cable and Power").arg(cycle.RS232ErrorCount);
  const UnknownSettings& u = settings.unknown;
  if (failureMakesReadingsUnknown(cycle.RS232ErrorCount, rounded(u.UnknownRS232NoError), cycle.decidedSinceStart)) {
    f.readingsUnknown = true;
    cycle.SamplesForcedUnknown = true;
    ensureSampleStores(settings.StatsUniverse);
    unit.samples.FillErrorValues(settings.SkyQualityErrorValue);
    unit.Value_Wind = settings.WindLimit2 + 9;
    advanceGraphPoint();
    const auto unknown = static_cast<qint32>(std::nearbyint(u.UnknownRS232NoError + u.UnknownNoReading));
    cycle.CloudUnknownCount = cycle.RainUnknownCount = cycle.WindUnknownCount = cycle.DayUnknownCount = unknown;
  }
  cycle.ReadCyclePending = true;
  return f;
}

void Station::stop(const SafetyTime& now) {
  run.Stopped = true;
  run.Vyk_DataReady = false;
  safety.resetForStop(now);
  safety.ShownColour = kColourGrey;
}

qint32 Station::SecondsSinceGoodData(const StationSettings& settings) const {
  // A stopped device has no good data, however good the last were, and
  // neither has one that has not decided once since its Start.
  if (run.Stopped || !cycle.decidedSinceStart) return 1000;
  GoodDataInput in;
  in.RS232ErrorCount = cycle.RS232ErrorCount;
  // A failed read of the MASTER's file while its last good data are within
  // COMTimeout leaves those data and their decision standing: they are still
  // good data. Once they are older, the cycle has none and says so.
  in.XFERFileErr = run.XFERFileErr && cycle.remoteWithoutData;
  // Each Unknown report takes one off its counter, which would then read as
  // good data while the level shows Unknown: judge an Unknown level by the
  // count it was reported with.
  auto reported = [](qint32 count, qint32 level) {
    return level == kLevelUnknown && count < std::numeric_limits<qint32>::max() ? count + 1 : count;
  };
  in.CloudUnknownCount = reported(cycle.CloudUnknownCount, conditions.Vyk_CloudCondition);
  in.RainUnknownCount = reported(cycle.RainUnknownCount, conditions.Vyk_RainCondition);
  in.DayUnknownCount = reported(cycle.DayUnknownCount, conditions.Vyk_DayCondition);
  in.Value_Cloud = readings.Value_Cloud;
  in.Value_Rain = readings.Value_Rain;
  in.Value_Day = readings.Value_Day;
  in.CloudImpossible = skyImpossible(settings);
  in.unknown = settings.unknown;
  return static_cast<qint32>(vyk::SecondsSinceGoodData(in));
}

SafetyOutputs Station::EvaluateSafety(const StationSettings& settings, const SafetyTime& now) {
  cycle.decidedSinceStart = true;
  SafetyInputs in = settings.decision;
  in.Vyk_CloudCondition = conditions.Vyk_CloudCondition;
  in.Vyk_RainCondition = conditions.Vyk_RainCondition;
  in.Vyk_WindCondition = conditions.Vyk_WindCondition;
  in.Vyk_DayCondition = conditions.Vyk_DayCondition;
  in.Vyk_HumidityCondition = conditions.Vyk_HumidityCondition;
  in.Vyk_PressureCondition = conditions.Vyk_PressureCondition;
  in.IsWindPresent = unit.IsWindPresent;
  in.IsRunning = run.IsRunning;
  const SafetyOutputs out = evaluateSafety(safety, in, now);
  if (out.evaluated && !out.relayCommand.isEmpty()) unit.Value_Switch = static_cast<qint32>(out.Value_Switch);
  return out;
}

HeaterResult Station::ControlRainHeater(const StationSettings& settings, double nowMs) {
  HeaterInputs in;
  in.remoteRole = settings.RemoteRole;
  in.fahrenheit = settings.Fahrenheit;
  in.Value_RainTemp = readings.Value_RainTemp;
  in.Value_Temp = readings.Value_Temp;
  in.Value_RainHeat = unit.Value_RainHeat;
  in.Vyk_RainCondition = conditions.Vyk_RainCondition;
  in.settings = settings.heater;
  heater.HeatImpulseRainCondition = cycle.HeatImpulseRainCondition;
  const HeaterResult r = heater.control(in, nowMs);
  cycle.HeatImpulseRainCondition = static_cast<qint32>(heater.HeatImpulseRainCondition);
  return r;
}

}  // namespace vyk
