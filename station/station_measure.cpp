// The read cycle's conversions, derived values and condition updates. The
// arithmetic and the classification are pure functions of measure/; the
// steps here feed them the station's state and the settings, keep the
// results and say what the window shows.

#include <cmath>
#include <limits>
#include <span>

#include "measure/classification.h"
#include "measure/conversions.h"
#include "measure/sample_stats.h"
#include "station/station.h"

namespace vyk {

namespace {

// Slots 1 to the upper bound of a store (slot 0 is never a sample).
std::span<const double> slotsOf(const ReplySampleStore& store) {
  std::span<const double> all(store.values);
  return all.empty() ? all : all.subspan(1);
}

CloudTempFactors factorsOf(const MeasureSettings& m) {
  const auto& k = m.CloudTempK;
  return {k[0], k[1], k[2], k[3], k[4], k[5], k[6]};
}

// One store reduced for this cycle.
Reduction reduce(const Station& st, const StationSettings& s, const ReplySampleStore& store, SampleStore which) {
  return reduceCycleSamples(slotsOf(store), store.count, s.measure.StatsSigma,
                            sampleErrorValue(which, s.SkyQualityErrorValue), st.cycle.SamplesForcedUnknown);
}

HumidityDerivationInput humidityInputOf(const Station& st, const StationSettings& s) {
  HumidityDerivationInput in;
  in.HumiditySensorState = st.unit.HumiditySensorState;
  in.AmbientValid = st.valid.AmbientValid;
  in.Value_HumidityRel = st.unit.Value_HumidityRel;
  in.Value_HumSensTemp = st.unit.Value_HumSensTemp;
  in.Value_Temp = st.readings.Value_Temp;
  in.UnitTempStr = s.measure.UnitTempStr;
  return in;
}

DewPointBarsView dewPointBarsOf(const Station& st, const StationSettings& s, bool withTemperature) {
  return dewPointBars(st.cycle.HumidityDerivedValid, st.readings.Value_Temp, st.readings.Value_DewPointT,
                      st.readings.Value_DewPointDelta, s.measure.unitTempText(), withTemperature, s.measure.decimal);
}

}  // namespace

// An Unknown level never keeps the safety value of an earlier known level.
void Station::setLevel(qint32& condition, SafetyMagnitude magnitude, long level) {
  condition = static_cast<qint32>(level);
  if (level == kLevelUnknown) setSafetyUnknown(safety, magnitude);
}

// ------------------------------------------------------------- conversions

MeasureView Station::convertReadings(const StationSettings& s) {
  MeasureView v;
  // Without a humidity sensor the ambient temperature is the infrared
  // sensor's body: read it first, or the first cycle after a start has no
  // ambient temperature and every later one the previous cycle's.
  UpdateSensorTemp(s, v);
  UpdateAmbientNtc(s, v);
  takeReadingsAwaitingAmbient(s, v);
  UpdateSkyTemp(s, v);
  UpdateRainTemp(s, v);
  UpdateLight(s, v);
  UpdateRainFrequency(s, v);
  UpdateWindReadings(s, v);
  return v;
}

MeasureView Station::UpdateSupplyVoltage(const StationSettings& s) {
  MeasureView v;
  if (!s.MasterRole) return v;
  const auto r = vyk::UpdateSupplyVoltage(reduce(*this, s, unit.samples.Supply, SampleStore::Supply),
                                          unit.electrical.ZenerVoltage, s.measure.decimal);
  readings.SupplyVoltage = r.SupplyVoltage;
  v.LblVref = r.LblVref;
  return v;
}

void Station::UpdateAmbientNtc(const StationSettings& s, MeasureView& v) {
  if (!s.MasterRole) return;
  valid.AmbientValid = false;
  if (!ambientFromThermistor(unit.firmware())) {
    UpdateAmbientTemperature(s, v);
  } else {
    const auto r = vyk::UpdateAmbientNtc(reduce(*this, s, unit.samples.Ambient, SampleStore::Ambient), unit.electrical,
                                         s.measure.UnitTempStr, s.measure.AmbTempOffset);
    readings.Value_Temp = r.Value_Temp;
    valid.AmbientValid = r.AmbientValid;
    valid.AmbientStandIn = false;  // 999 degrees without a reading, in the display unit
  }
  // Without an ambient temperature humidity and pressure keep their levels;
  // the bars of a sensor that is off are blanked all the same.
  if (!valid.AmbientValid) {
    UpdateHumidityCondition(s, v);
    UpdatePressureCondition(s, v);
  }
}

void Station::UpdateSkyTemp(const StationSettings& s, MeasureView& v) {
  if (s.MasterRole) {
    const auto r = skyRawFromSamples(reduce(*this, s, unit.samples.SkyIR, SampleStore::SkyIR), s.measure.UnitTempStr,
                                     s.measure.IRTempOffset, s.measure.decimal);
    readings.Value_CloudRaw = r.Value_CloudRaw;
    v.LblSkyIRTemp = r.LblSkyIRTemp;
  }
  // A missing ambient temperature must not correct the sky as if it were 20°.
  const double ambient = valid.AmbientValid ? readings.Value_Temp : std::numeric_limits<double>::quiet_NaN();
  readings.Value_Cloud = correctedSkyTemperature(readings.Value_CloudRaw, ambient, s.measure.UnitTempStr,
                                                 s.measure.CloudTempFactor, factorsOf(s.measure));
  UpdateCloudCondition(s, v);
}

void Station::UpdateSensorTemp(const StationSettings& s, MeasureView& v) {
  if (s.MasterRole) {
    const auto r = vyk::UpdateSensorTemp(reduce(*this, s, unit.samples.SensorTemp, SampleStore::SensorTemp),
                                         s.measure.UnitTempStr, s.measure.AmbTempOffset, s.measure.decimal);
    readings.Value_CloudTemp = r.Value_CloudTemp;
    v.LblSkySensorTemp = r.LblSkySensorTemp;
  }
  valid.SensorTempValid = true;
}

void Station::UpdateRainTemp(const StationSettings& s, MeasureView& v) {
  if (!s.MasterRole) return;
  const auto r = vyk::UpdateRainTemp(reduce(*this, s, unit.samples.RainTemp, SampleStore::RainTemp), unit.electrical,
                                     s.measure.UnitTempStr, s.measure.decimal);
  readings.Value_RainTemp = r.Value_RainTemp;
  v.LblRainT = r.LblRainT;
}

void Station::UpdateLight(const StationSettings& s, MeasureView& v) {
  if (s.MasterRole) {
    LightInput in;
    in.LightIsFrequency = unit.LightIsFrequency;
    in.firmware = unit.firmware();
    in.light = reduce(*this, s, unit.samples.Light, SampleStore::Light);
    in.skyQuality = reduce(*this, s, unit.samples.SkyQuality, SampleStore::SkyQuality);
    in.Value_Temp = readings.Value_Temp;
    in.UnitTempStr = s.measure.UnitTempStr;
    in.sqm.DarkReference = s.measure.DarkReference;
    in.sqm.SqmGain = s.measure.SqmGain;
    in.LDRPullupResistance = unit.electrical.LDRPullupResistance;
    readings.Value_Day = vyk::UpdateLight(in);
  }
  UpdateDayCondition(s, v);
}

void Station::UpdateRainFrequency(const StationSettings& s, MeasureView& v) {
  if (s.MasterRole) {
    const auto r = vyk::UpdateRainFrequency(reduce(*this, s, unit.samples.RainFreq, SampleStore::RainFreq), s.measure.decimal);
    readings.Value_Rain = r.Value_Rain;
    v.LblRainF = r.LblRainF;
  }
  UpdateRainCondition(s, v);
}

void Station::UpdateWindReadings(const StationSettings& s, MeasureView& v) {
  if (unit.IsWindPresent) {
    UpdateWindCondition(s, v);
    return;
  }
  const NoWindView w = windNotPresent();
  if (!s.MasterRole && remoteCycleUnread()) {
    // A REMOTE without the MASTER's data has not seen whether an anemometer
    // is there, let alone a calm: the wind keeps the marker of no reading
    // and its level is Unknown, not the calm of a station without one.
    unit.Value_Gust = unit.Value_Wind;
    setLevel(conditions.Vyk_WindCondition, SafetyMagnitude::Wind, kLevelUnknown);
    v.BarWindSpeed = w.speedBar;
    return;
  }
  unit.Value_Wind = w.Value_Wind;
  unit.Value_Gust = w.Value_Gust;
  auto& window = unit.WindAverageBuffer;
  for (std::size_t i = 1; i < window.size(); ++i) window[i] = 0;
  conditions.Vyk_WindCondition = static_cast<qint32>(w.level);
  v.BarWindSpeed = w.speedBar;
}

// -------------------------------------------------------------- conditions

bool Station::skyImpossible(const StationSettings& s) const {
  const QString& unit = s.measure.UnitTempStr;
  return infraredImpossible(readings.Value_Cloud, unit) || infraredImpossible(readings.Value_CloudRaw, unit) ||
         (valid.SensorTempValid && infraredImpossible(readings.Value_CloudTemp, unit));
}

void Station::UpdateCloudCondition(const StationSettings& s, MeasureView& v) {
  const auto r = vyk::UpdateCloudCondition(readings.Value_Cloud, skyImpossible(s),
                                           {conditions.Vyk_CloudCondition, cycle.CloudUnknownCount},
                                           s.measure.CloudLimit, s.unknown, s.measure.ColorCloud,
                                           s.measure.unitTempText(), s.measure.decimal);
  setLevel(conditions.Vyk_CloudCondition, SafetyMagnitude::Cloud, r.state.level);
  cycle.CloudUnknownCount = r.state.unknownCount;
  v.BarCloud = r.bar;
}

void Station::UpdateRainCondition(const StationSettings& s, MeasureView& v) {
  const auto r = vyk::UpdateRainCondition(readings.Value_Rain, {conditions.Vyk_RainCondition, cycle.RainUnknownCount},
                                          s.measure.RainLimit, s.unknown, s.measure.ColorRain, s.measure.decimal);
  setLevel(conditions.Vyk_RainCondition, SafetyMagnitude::Rain, r.state.level);
  cycle.RainUnknownCount = r.state.unknownCount;
  v.BarRain = r.bar;
}

void Station::UpdateDayCondition(const StationSettings& s, MeasureView& v) {
  const auto r = vyk::UpdateDayCondition(readings.Value_Day, unit.LightIsFrequency,
                                         {conditions.Vyk_DayCondition, cycle.DayUnknownCount}, s.measure.DayLimit,
                                         s.unknown, s.measure.ColorDay, s.measure.decimal);
  setLevel(conditions.Vyk_DayCondition, SafetyMagnitude::Day, r.state.level);
  cycle.DayUnknownCount = r.state.unknownCount;
  v.BarDay = r.bar;
}

void Station::UpdateWindCondition(const StationSettings& s, MeasureView& v) {
  const auto r = vyk::UpdateWindCondition(unit.Value_Wind, unit.Value_Gust,
                                          {conditions.Vyk_WindCondition, cycle.WindUnknownCount}, s.measure.WindLimit,
                                          s.unknown, s.measure.ColorWind, s.measure.decimal);
  unit.Value_Gust = r.Value_Gust;
  setLevel(conditions.Vyk_WindCondition, SafetyMagnitude::Wind, r.state.level);
  cycle.WindUnknownCount = r.state.unknownCount;
  v.BarWindSpeed = r.speedBar;
  v.BarWindGust = GustView{r.gustColour, r.gustCaption};
}

// ------------------------------------------------- humidity and pressure

void Station::CorrectHumidityToAmbient(const StationSettings& s) {
  cycle.HumidityDerivedValid = false;
  // Without an ambient temperature, or without a humidity-sensor
  // temperature read since the Start, the reading waits for the cycle's own;
  // with both it is corrected now, and only now.
  const bool inputs = valid.AmbientValid && unit.HumSensTempRead;
  cycle.humidityAwaitsAmbient = !inputs && unit.HumiditySensorState == 1;
  if (!inputs) return;
  if (const auto rh = vyk::CorrectHumidityToAmbient(humidityInputOf(*this, s))) {
    unit.Value_HumidityRel = *rh;
    cycle.HumidityDerivedValid = true;
  }
}

void Station::ComputeDewPoint(const StationSettings& s) {
  cycle.HumidityDerivedValid = false;
  if (const auto d = vyk::ComputeDewPoint(humidityInputOf(*this, s))) {
    readings.Value_DewPointT = d->Value_DewPointT;
    readings.Value_DewPointDelta = d->Value_DewPointDelta;
    cycle.HumidityDerivedValid = true;
  }
}

void Station::UpdateHumidityCondition(const StationSettings& s, MeasureView& v) {
  HumidityConditionInput in;
  in.AmbientValid = valid.AmbientValid;
  in.HumiditySensorState = unit.HumiditySensorState;
  in.Value_HumidityRel = unit.Value_HumidityRel;
  in.HumidityLimit = s.measure.HumidityLimit;
  in.decimal = s.measure.decimal;
  const LevelResult r = vyk::UpdateHumidityCondition(in, s.measure.ColorHumidity);
  if (r.level) {
    // A level is set only from the sensor's reading of this cycle.
    setLevel(conditions.Vyk_HumidityCondition, SafetyMagnitude::Humidity, *r.level);
    unit.HumidityEvidence = {.seen = true, .read = true};
  }
  v.BarRH = r.bar;
  if (!in.AmbientValid) return;
  ComputeDewPoint(s);
  v.dewPoint = dewPointBarsOf(*this, s, true);
}

void Station::UpdateAmbientTemperature(const StationSettings& s, MeasureView& v) {
  AmbientTemperatureInput in;
  // Once the link was declared dead, the sensors' last temperatures are as
  // old as the link's last answer: no source.
  const bool dead = cycle.SamplesForcedUnknown;
  in.RHTempValid = unit.RHTempValid && !dead;
  in.Value_HumSensTemp = unit.Value_HumSensTemp;
  in.SensorTempValid = valid.SensorTempValid && !dead;
  in.Value_CloudTemp = readings.Value_CloudTemp;
  in.UnitTempStr = s.measure.UnitTempStr;
  in.UnitTempText = s.measure.unitTempText();
  in.AmbTempOffset = s.measure.AmbTempOffset;
  in.decimal = s.measure.decimal;
  const AmbientTemperatureResult r = vyk::UpdateAmbientTemperature(in);
  readings.Value_Temp = r.Value_Temp;
  // The 20° shown without a source is a placeholder, never a valid ambient
  // temperature for the derivations.
  valid.AmbientValid = r.AmbientValid;
  valid.AmbientStandIn = !r.AmbientValid;
  v.BarTemperature0 = r.BarTemperature0;
  ComputeDewPoint(s);
  v.dewPoint = dewPointBarsOf(*this, s, false);
}

void Station::ComputeSeaLevelPressure(const StationSettings& s) {
  cycle.pressureAwaitsAmbient = !valid.AmbientValid && unit.PressureSensorState == 1;
  PressureDerivationInput in;
  in.PressureSensorState = unit.PressureSensorState;
  in.AmbientValid = valid.AmbientValid;
  in.Value_AbsPressure = unit.Value_AbsPressure;
  in.AASL = s.measure.AASL;
  in.Value_Temp = readings.Value_Temp;
  in.UnitTempStr = s.measure.UnitTempStr;
  const auto r = vyk::ComputeSeaLevelPressure(in);
  cycle.seaLevelPressureDerived = r.has_value();
  if (r) {
    readings.Value_Altitude = r->Value_Altitude;
    unit.Value_RelPressure = r->Value_RelPressure;
  }
}

void Station::takeReadingsAwaitingAmbient(const StationSettings& s, MeasureView& v) {
  if (valid.AmbientValid) {
    if (cycle.humidityAwaitsAmbient && unit.HumSensTempRead) {
      CorrectHumidityToAmbient(s);
      UpdateHumidityCondition(s, v);
    }
    if (cycle.pressureAwaitsAmbient) {
      ComputeSeaLevelPressure(s);
      UpdatePressureCondition(s, v);
    }
  }
  // A reading that still has no ambient temperature waits no longer: the
  // next cycle brings its own.
  cycle.humidityAwaitsAmbient = cycle.pressureAwaitsAmbient = false;
}

void Station::UpdatePressureCondition(const StationSettings& s, MeasureView& v) {
  PressureConditionInput in;
  in.decimal = s.measure.decimal;
  in.AmbientValid = valid.AmbientValid;
  in.PressureSensorState = unit.PressureSensorState;
  in.Value_RelPressure = unit.Value_RelPressure;
  in.PressureLimit = s.measure.PressureLimit;
  const LevelResult r = vyk::UpdatePressureCondition(in, s.measure.ColorPressure);
  if (r.level) {
    setLevel(conditions.Vyk_PressureCondition, SafetyMagnitude::Pressure, *r.level);
    // A MASTER's level comes from this cycle's reading only where the
    // sea-level pressure was derived from it (outside -20..60 °C ambient it
    // keeps an older value); a REMOTE's comes from the MASTER's record.
    unit.PressureEvidence = {.seen = true, .read = !s.MasterRole || cycle.seaLevelPressureDerived};
  }
  v.BarAtmPres = r.bar;
}

}  // namespace vyk
