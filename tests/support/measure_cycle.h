#pragma once
// One read cycle's replies for the conversion tests: what the replies carry,
// the stores they fill, and the unit the tests start from (firmware 5.82 with
// a humidity sensor that reads the ambient temperature, a pressure sensor and
// an anemometer).

#include <optional>

#include "measure/reply_decode.h"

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

}  // namespace vyk::test
