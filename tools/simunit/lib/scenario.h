#pragma once
// What the simulated sensor unit measures: physical values, the unit's
// identity and the sensors it carries. The defaults describe a clear, dry,
// dark and calm night with every optional sensor fitted.

#include <string>
#include <vector>

namespace vyk::sim {

enum class HumiditySensor { None, Older, Newer };

// How a fitted sensor answers: with its readings, with its error marker
// (all ones, 65535, as a sensor that has died), or not at all (the unit
// answers the command with its end block alone).
enum class SensorAnswers { Readings, ErrorMarker, NoBlock };

// Relay states as the unit reports them: 1 opened ("X"), 2 closed ("Y").
inline constexpr int kRelayOpened = 1;
inline constexpr int kRelayClosed = 2;

struct Scenario {
  // Identity.
  std::string firmware = "5.82";  // version text of the "V" reply, e.g. "5.71"
  std::string serial = "1234";    // up to four characters

  // Temperatures in degrees Celsius.
  double skyTemp = -25.0;      // infrared sky temperature, before the host's correction
  double ambientTemp = 10.0;   // also the infrared sensor's body temperature
  double rainSensorTemp = 16.0;
  double humiditySensorTemp = 10.0;

  // Rain sensor frequency (dry is high).
  double rainFrequency = 3400.0;

  // Light, by sensor: light-dependent resistor (firmware before 6), light
  // count 0..50000 (firmware 6 and later; bright is high), or a sky-quality
  // sensor's frequency when `hasSkyQuality`.
  double ldrKilohms = 3000.0;
  double lightCount = 10.0;
  double skyQualityHz = 368000.0;  // about 20 mag/arcsec^2 at 10 C with the host's defaults

  // Weather.
  double windKmh = 2.0;          // raw speed the anemometer reports, km/h
  double humidity = 60.0;        // relative humidity at the humidity sensor, %
  double pressure = 1013.25;     // absolute pressure, hPa
  double supplyVolts = 5.0;

  // Sensors fitted.
  bool hasAnemometer = true;
  HumiditySensor humiditySensor = HumiditySensor::Newer;
  bool hasPressure = true;
  bool hasSkyQuality = false;
  // How the fitted humidity sensor (its humidity and its temperature), the
  // pressure sensor and the anemometer (its speed) answer.
  SensorAnswers humidityAnswers = SensorAnswers::Readings;
  SensorAnswers pressureAnswers = SensorAnswers::Readings;
  SensorAnswers windAnswers = SensorAnswers::Readings;

  // Device state. The "G"/"H" commands change the relay, "P" the heater duty.
  int relay = kRelayOpened;
  int heaterDuty = 0;  // 0..1023
  // When true, the rain sensor's temperature follows the heater: ambient plus
  // heaterRise at full duty, in proportion; rainSensorTemp is then ignored.
  bool heaterModel = false;
  double heaterRise = 20.0;

  // The device's error counters of the "E" replies (sub-codes 1 to 4).
  int errorCounters[4] = {0, 0, 0, 0};

  // Rain-sensor temperature the unit measures now.
  double effectiveRainSensorTemp() const;

  // Firmware version digits as the host reads them (positions 1, 3, 4 of the
  // text); -1 for a missing digit.
  int firmwareMajor() const;
  int firmwareMinor() const;
  int firmwarePatch() const;
};

// Problems that would make the unit send blocks that do not fit or that
// mean something else than intended; empty when the scenario is sound.
std::vector<std::string> validate(const Scenario& s);

}  // namespace vyk::sim
