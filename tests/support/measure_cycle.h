#pragma once
// One read cycle's replies for the conversion tests: what the replies carry,
// the stores they fill, and the unit the tests start from (firmware 5.82 with
// a humidity sensor that reads the ambient temperature, a pressure sensor and
// an anemometer).

#include <array>
#include <cmath>
#include <optional>

#include "measure/reply_decode.h"
#include "station/station_state.h"

namespace vyk::test {

// What a cycle's replies carry, in physical terms where the unit measures
// them so, or as the raw value of the store.
struct MeasureCycle {
  std::optional<double> skyC = -25.0;
  std::optional<double> sensorC = 10.0;
  std::optional<double> ambientCount;  // ambient thermistor (old units)
  std::optional<double> light = 3000.0 * 1023 / (3000 + 56);  // resistor count of 3000 kOhm
  std::optional<double> skyQualityHz;
  std::optional<double> rainTempCount = 500;
  std::optional<double> rainHz = 3400;
  std::optional<double> supplyCount = 512;
};

// Fills the stores as this cycle's replies would: five rounds of samples.
inline void feedMeasureCycle(ReplyState& unit, const MeasureCycle& c) {
  auto& s = unit.samples;
  s.ResetReplySamples();
  auto add = [](ReplySampleStore& store, std::optional<double> v) {
    if (!v) return;
    for (int i = 0; i < 5; ++i) store.add(*v);
  };
  add(s.SkyIR, c.skyC ? std::optional(*c.skyC * 100) : std::nullopt);
  add(s.SensorTemp, c.sensorC ? std::optional(*c.sensorC * 100) : std::nullopt);
  add(s.Ambient, c.ambientCount);
  add(s.Light, c.light);
  add(s.SkyQuality, c.skyQualityHz);
  add(s.RainTemp, c.rainTempCount);
  add(s.RainFreq, c.rainHz);
  add(s.Supply, c.supplyCount);
}

inline void presetMeasureUnit(ReplyState& u) {
  u.FirmwareMajor = 5;
  u.FirmwareMinor = 8;
  u.FirmwarePatch = 2;
  u.samples.allocate(5);
  u.allocateWindAverageBuffer(3);
  // A humidity sensor that reads the ambient temperature.
  u.RHTempValid = true;
  u.HumiditySensorState = 1;
  u.Value_HumSensTemp = 10;
  u.Value_HumidityRel = 60;
  u.PressureSensorState = 1;
  u.Value_AbsPressure = 1013;
  u.Value_RelPressure = 1013;
  u.IsWindPresent = true;
  u.Value_Wind = 2;
  u.Value_Gust = 2;
}

// How the unit measures light: a resistor, a count (firmware 6), or the sky
// quality as a frequency; and the light thresholds each mode is tested with.
enum class LightMode { Resistor, Count, SkyQuality };

inline std::array<double, 3> lightLimitsFor(LightMode mode) {
  switch (mode) {
    case LightMode::Resistor: return {1000, 10, 0};
    case LightMode::Count: return {49000, 40000, 0};
    case LightMode::SkyQuality: break;
  }
  return {19, 12, 0};
}

inline void useLightMode(ReplyState& u, LightMode mode) {
  u.LightIsFrequency = mode == LightMode::SkyQuality;
  u.FirmwareMajor = mode == LightMode::Count ? 6 : 5;
}

// A cycle whose light reply carries `sample` in the mode's store.
inline MeasureCycle lightCycleOf(LightMode mode, double sample) {
  MeasureCycle c;
  c.light = mode == LightMode::SkyQuality ? std::nullopt : std::optional(sample);
  c.skyQualityHz = mode == LightMode::SkyQuality ? std::optional(sample) : std::nullopt;
  return c;
}

// The sky-quality frequency that reads `mag` at 10 °C with dark reference
// 19.6 and the sky-quality gain of the tests.
inline double hzForMagnitude(double mag) {
  return 250000.0 / std::pow(10.0, (19.6 - 0.042 + 0.00212 * 10 - mag) / 2.5);
}

// The state a cycle leaves after the link was declared dead: every store
// holds the unit's error value, the samples are forced Unknown, and every
// magnitude has counted past its Unknown limit.
inline void forceDeadLink(ReplyState& unit, CycleState& cycle) {
  auto& s = unit.samples;
  s.ResetReplySamples();
  auto fillAll = [](ReplySampleStore& store, double v) {
    for (std::size_t i = 1; i < store.values.size(); ++i) store.values[i] = v;
  };
  fillAll(s.SkyIR, 99900);
  fillAll(s.SensorTemp, 99900);
  fillAll(s.Ambient, 99999);
  fillAll(s.Light, 9999);
  fillAll(s.SkyQuality, 536870910);
  fillAll(s.RainTemp, 999);
  fillAll(s.RainFreq, -1);
  cycle.SamplesForcedUnknown = true;
  cycle.RS232ErrorCount = 3;
  unit.Value_Wind = 100 + 9;
  cycle.CloudUnknownCount = cycle.RainUnknownCount = cycle.WindUnknownCount = cycle.DayUnknownCount = 6;
}

}  // namespace vyk::test
