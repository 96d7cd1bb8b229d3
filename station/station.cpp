#include "station/station.h"

#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <limits>

#include "base/helpers.h"
#include "measure/conversions.h"

namespace vyk {

namespace {

qint32 rounded(double v) { return static_cast<qint32>(std::lround(v)); }

}  // namespace

namespace {
// The kept bar of a magnitude with a bar of its own in the run frame.
template <typename Shown>
auto* barOf(Shown& shown, SafetyMagnitude magnitude) {
  switch (magnitude) {
    case SafetyMagnitude::Cloud: return &shown.BarCloud;
    case SafetyMagnitude::Rain: return &shown.BarRain;
    case SafetyMagnitude::Day: return &shown.BarDay;
    case SafetyMagnitude::Wind: return &shown.BarWindSpeed;
    default: break;
  }
  return static_cast<decltype(&shown.BarCloud)>(nullptr);
}
}  // namespace

void Station::showBar(SafetyMagnitude magnitude, const BarView& view, const std::array<qint32, 3>& levelColours,
                      qint32 unknownColour) {
  if (BarLook* look = barOf(shown_, magnitude)) *look = barElement2After(*look, view, levelColours, unknownColour);
}

void Station::blankBars() {
  for (BarLook* look : {&shown_.BarCloud, &shown_.BarRain, &shown_.BarDay, &shown_.BarWindSpeed}) *look = BarLook{};
}

const BarLook& Station::bar(SafetyMagnitude magnitude) const {
  static const BarLook none;
  const BarLook* look = barOf(shown_, magnitude);
  return look ? *look : none;
}

void Station::convertTemperatureUnit(const QString& from, const QString& to) {
  auto temperature = [&](double& value) { value = ConvertTemperature(from, to, value); };
  ReadingValues& r = readings;
  if (!valid.AmbientStandIn) temperature(r.Value_Temp);
  // The REMOTE's marker for a sky it has not got is no temperature.
  for (double* sky : {&r.Value_Cloud, &r.Value_CloudRaw, &r.Value_CloudTemp})
    if (*sky != kRemoteUnknownSky) temperature(*sky);
  // Above the thermistor's counts the rain-sensor temperature is the count
  // itself (the REMOTE's marker among them).
  if (!(r.Value_RainTemp > kRainTempCountAbove)) temperature(r.Value_RainTemp);
  temperature(r.Value_DewPointT);
  // A distance between two temperatures: the scale changes, not the zero.
  r.Value_DewPointDelta = ConvertTemperature(from, to, r.Value_DewPointDelta) - ConvertTemperature(from, to, 0.0);
  convertTemperatureStore(graphStore(GraphKind::Temp), from, to);
  convertTemperatureStore(graphStore(GraphKind::Cloud), from, to);
}

void Station::convertSpeedUnit(const QString& from, const QString& to, double windCeiling) {
  for (double* speed : {&unit.Value_Wind, &unit.Value_Gust})
    if (!(*speed > windCeiling)) *speed = ConvertSpeed(from, to, *speed);
  std::vector<double>& window = unit.WindAverageBuffer;
  for (std::size_t i = 1; i < window.size(); ++i) window[i] = ConvertSpeed(from, to, window[i]);
  convertSpeedStore(graphStore(GraphKind::Wind), from, to);
}

void Station::ensureSampleStores(qint32 statsUniverse) {
  if (unit.samples.StatsUniverse != statsUniverse) unit.samples.allocate(statsUniverse);
}

void Station::advanceGraphPoint() {
  CycleState& c = cycle;
  if (c.GraphCycleCount >= c.GraphEveryCycles) c.GraphCycleCount = 0;
  c.GraphPointDue = c.GraphCycleCount == 0;
  c.GraphCycleCount += 1;
}

CycleFinish Station::finishCycle(const StationSettings& settings) {
  CycleFinishInput in;
  in.IsRunning = run.IsRunning;
  in.MasterRole = settings.MasterRole;
  // A REMOTE cycle without current data is its silent unit.
  in.PortFault = in.MasterRole ? unit.PortFault : remoteCycleUnread();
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
  if (failureMakesReadingsUnknown(cycle.RS232ErrorCount, rounded(u.UnknownRS232NoError), cycle.judgedSinceStart)) {
    f.readingsUnknown = true;
    cycle.SamplesForcedUnknown = true;
    ensureSampleStores(settings.StatsUniverse);
    unit.samples.fillErrorValues(settings.SkyQualityErrorValue);
    unit.Value_Wind = settings.WindLimit2 + 9;
    // A REMOTE converts no samples: its readings take their error markers.
    if (!settings.MasterRole) takeRemoteErrorReadings();
    advanceGraphPoint();
    const auto unknown = static_cast<qint32>(std::nearbyint(u.UnknownRS232NoError + u.UnknownNoReading));
    cycle.CloudUnknownCount = cycle.RainUnknownCount = cycle.WindUnknownCount = cycle.DayUnknownCount = unknown;
  }
  cycle.ReadCyclePending = true;
  return f;
}

// ---- REMOTE reader ------------------------------------------------------------

void Station::takeRemoteReadings(const RemoteReadings& r, qint32 unknownCount) {
  readings.Value_Temp = r.Value_Temp;
  readings.Value_Cloud = r.Value_Cloud;
  readings.Value_CloudRaw = r.Value_CloudRaw;
  readings.Value_CloudTemp = r.Value_CloudTemp;
  if (r.cloudUnknown) cycle.CloudUnknownCount = unknownCount;
  readings.Value_RainTemp = r.Value_RainTemp;
  unit.IsWindPresent = r.IsWindPresent;
  readings.Value_Rain = r.Value_Rain;
  if (r.rainUnknown) cycle.RainUnknownCount = unknownCount;
  unit.Value_RainHeat = r.Value_RainHeat;
  unit.LightIsFrequency = r.LightIsFrequency;
  readings.Value_Day = r.Value_Day;
  if (r.dayUnknown) cycle.DayUnknownCount = unknownCount;
  unit.Value_Switch = r.Value_Switch;
  readings.Value_Cycle = r.Value_Cycle;
  readings.Value_DewPointT = r.Value_DewPointT;
  unit.Value_HumidityRel = r.Value_HumidityRel;
  unit.HumiditySensorState = r.HumiditySensorState;
  unit.Value_RelPressure = r.Value_RelPressure;
  unit.PressureSensorState = r.PressureSensorState;
  valid.AmbientValid = !r.ambientUnknown;
  valid.AmbientStandIn = r.ambientUnknown;
  unit.Value_Wind = r.Value_Wind;
  if (r.windUnknown) cycle.WindUnknownCount = unknownCount;
  // The MASTER's anemometer, reported in this record, with a speed in it.
  if (r.IsWindPresent) unit.WindEvidence.seen = true;
  unit.WindEvidence.read = r.IsWindPresent && !r.windUnknown;
  readings.Value_WindDir = r.Value_WindDir;
  unit.Value_Gust = r.Value_Gust;
  // Whole data: the link is sound, as after a cycle with whole answers.
  cycle.remoteWithoutData = false;
  cycle.remoteReadMissed = false;
  cycle.RS232ErrorCount = 0;
  cycle.SamplesForcedUnknown = false;
  cycle.ReadCyclePending = true;
}

void Station::remoteLinkFailed() {
  // The first cycle of a spell without data: the decision standing was made
  // on the data now past their grace, so no decision stands. The later
  // cycles of the spell count on as a MASTER's failed cycles do.
  if (!cycle.remoteWithoutData) cycle.judgedSinceStart = false;
  cycle.remoteWithoutData = true;
  cycle.remoteReadMissed = false;
}

void Station::remoteReadMissed() {
  cycle.remoteReadMissed = true;
  cycle.ReadCyclePending = true;
}

void Station::setMasterStamp(const MasterStamp& stamp) {
  run.LastReading = stamp.LastReading;
  run.StaleCount = stamp.StaleCount;
}

void Station::takeRemoteErrorReadings() {
  readings.Value_Temp = kRemoteUnknownAmbient;
  readings.Value_Cloud = readings.Value_CloudRaw = readings.Value_CloudTemp = kRemoteUnknownSky;
  readings.Value_RainTemp = kRemoteUnknownAmbient;
  // The rain marker, not 0: a rain frequency of 0 reads as heavy rain, not
  // as an unknown rain level.
  readings.Value_Rain = kRemoteUnknownRain;
  unit.Value_RainHeat = 0;
  unit.Value_Wind = kRemoteUnknownWind;
  readings.Value_Day = kRemoteUnknownLight;
  valid.AmbientValid = false;
  valid.AmbientStandIn = true;
}

void Station::startRun() {
  unit.HumidityEvidence = unit.PressureEvidence = unit.WindEvidence = SensorEvidence{};
  setLevel(conditions.Vyk_HumidityCondition, SafetyMagnitude::Humidity, kLevelUnknown);
  setLevel(conditions.Vyk_PressureCondition, SafetyMagnitude::Pressure, kLevelUnknown);
  // Nor do the last run's rain and light levels: a reading of this run that
  // sets no level (within its count, or in no band) would otherwise keep
  // them standing for another count. The sky's reading always sets its level.
  setLevel(conditions.Vyk_RainCondition, SafetyMagnitude::Rain, kLevelUnknown);
  setLevel(conditions.Vyk_DayCondition, SafetyMagnitude::Day, kLevelUnknown);
  valid.AmbientValid = false;
  cycle.humidityAwaitsAmbient = cycle.pressureAwaitsAmbient = false;
}

void Station::stop(const SafetyTime& now) {
  run.Stopped = true;
  run.Vyk_DataReady = false;
  safety.resetForStop(now);
  carryOut.ShownColour = kColourGrey;
}

qint32 Station::SecondsSinceGoodData(const StationSettings& settings, qint64 nowMs) const {
  // A stopped device has no good data, however good the last were, and
  // neither has one that has not decided once since its Start.
  if (run.Stopped || !cycle.judgedSinceStart) return 1000;
  GoodDataInput in;
  in.RS232ErrorCount = cycle.RS232ErrorCount;
  // A failed read of the MASTER's file while the data read last are within
  // COMTimeout leaves those data and their levels standing: the figure says
  // how long ago they were read (below). Once they are older, the cycle has
  // none and says so.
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
  in.RainLimit = settings.measure.RainLimit;
  in.DayLimit = settings.measure.DayLimit;
  const auto figure = static_cast<qint32>(vyk::SecondsSinceGoodData(in));
  if (figure != 3 || !cycle.remoteReadMissed) return figure;
  // The data read last stand, but the latest read found none: how long ago
  // they were read, whichever way the wall clock was set since.
  const double seconds = std::abs(static_cast<double>(nowMs - cycle.remoteDataReadMs)) / 1000.0;
  return static_cast<qint32>(std::clamp(std::round(seconds), 4.0, 1000.0));
}

bool Station::cycleGood(const StationSettings& settings, qint64 nowMs) const {
  if (!run.IsRunning || run.Stopped) return false;
  const bool portFault = settings.MasterRole ? unit.PortFault : remoteCycleUnread();
  if (portFault || cycle.SamplesForcedUnknown || unit.RepliesRejected) return false;
  if (SecondsSinceGoodData(settings, nowMs) != 3) return false;
  // An Unknown cloud, rain or light level makes no good cycle, whatever
  // left it Unknown: its count, or a reading in no band (below the rain's
  // Unknown threshold) that keeps a level not known since the Start.
  const ConditionLevels& c = conditions;
  if (c.Vyk_CloudCondition == kLevelUnknown || c.Vyk_RainCondition == kLevelUnknown ||
      c.Vyk_DayCondition == kLevelUnknown)
    return false;
  const SafetyInputs& d = settings.decision;
  auto judged = [](const LevelBoxes& boxes) { return boxes[0] || boxes[1] || boxes[2]; };
  auto levelMissing = [&](bool reported, const LevelBoxes& boxes, qint32 level) {
    return reported && judged(boxes) && level == kLevelUnknown;
  };
  // A judged humidity or pressure whose answer this cycle was impossible
  // stands on an older level: no good cycle.
  if ((judged(d.CheckHumidity) && unit.HumidityImplausible) || (judged(d.CheckPressure) && unit.PressureImplausible))
    return false;
  // A judged sensor seen since the Start that this cycle did not read (it
  // stopped answering, its errors switched it off, the anemometer is no
  // longer reported, the MASTER's record has no valid value) stands on an
  // older level: no good cycle until it answers again.
  auto unread = [&](const LevelBoxes& boxes, const SensorEvidence& evidence, bool present) {
    return judged(boxes) && evidence.seen && !(present && evidence.read);
  };
  if (unread(d.CheckHumidity, unit.HumidityEvidence, true) || unread(d.CheckPressure, unit.PressureEvidence, true) ||
      unread(d.CheckWind, unit.WindEvidence, unit.IsWindPresent))
    return false;
  return !levelMissing(unit.IsWindPresent, d.CheckWind, conditions.Vyk_WindCondition) &&
         !levelMissing(unit.HumiditySensorState == 1, d.CheckHumidity, conditions.Vyk_HumidityCondition) &&
         !levelMissing(unit.PressureSensorState == 1, d.CheckPressure, conditions.Vyk_PressureCondition);
}

SafetyOutputs Station::EvaluateSafety(const StationSettings& settings, const SafetyTime& now) {
  cycle.judgedSinceStart = true;
  SafetyInputs in = settings.decision;
  in.GoodCycle = cycleGood(settings, now.local.toMSecsSinceEpoch());
  in.Vyk_CloudCondition = conditions.Vyk_CloudCondition;
  in.Vyk_RainCondition = conditions.Vyk_RainCondition;
  in.Vyk_WindCondition = conditions.Vyk_WindCondition;
  in.Vyk_DayCondition = conditions.Vyk_DayCondition;
  in.Vyk_HumidityCondition = conditions.Vyk_HumidityCondition;
  in.Vyk_PressureCondition = conditions.Vyk_PressureCondition;
  in.IsWindPresent = unit.IsWindPresent;
  in.IsRunning = run.IsRunning;
  const SafetyOutputs out = nextDecision(safety, carryOut, in, now);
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

void Station::resetForLoad() {
  readings.Value_DewPointT = 0;
  unit.Value_HumSensTemp = 20;
  unit.Value_HumidityRel = 50;
  unit.Value_AbsPressure = 1000;
  unit.Value_RelPressure = 1000;
  unit.RHErrors = 0;
  unit.AtmErrors = 0;
  run.StaleCount = 0;
}

bool Station::feedGraph(GraphKind kind, bool generate, int points) {
  if (!generate || !cycle.GraphPointDue) return false;
  double value = 0;
  switch (kind) {
    case GraphKind::Cloud: value = readings.Value_Cloud; break;
    case GraphKind::Rain: value = readings.Value_Rain; break;
    case GraphKind::Wind: value = unit.Value_Wind; break;
    case GraphKind::Day: value = readings.Value_Day; break;
    case GraphKind::Temp: value = readings.Value_Temp; break;
    case GraphKind::Humidity:
      if (unit.HumiditySensorState != 1) return false;
      value = unit.Value_HumidityRel;
      break;
    case GraphKind::Pressure:
      if (unit.PressureSensorState != 1) return false;
      value = unit.Value_RelPressure;
      break;
  }
  graphStore(kind).append(points, run.LastReading, value);
  return true;
}

void Station::restartGraphs() {
  for (GraphStore& store : graphStores) store.clear();
  cycle.GraphCycleCount = 0;
}

void Station::resetErrorCounters() {
  counters.PECErrorTotal = 0;
  counters.RS232ErrorTotal = 0;
  unit.PECByte4 = 0;
}

qint32 Station::addUsers(qint32 delta) {
  run.COMNoUsers = std::max<qint32>(0, run.COMNoUsers + delta);
  return run.COMNoUsers;
}

}  // namespace vyk
