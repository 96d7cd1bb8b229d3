#pragma once
// Conversions of the reduced samples and direct readings into physical
// readings. Plain inputs in, plain results out; the station keeps them in
// its readings and hands what they show to its screen.

#include <QString>
#include <optional>

#include "measure/device_types.h"
#include "measure/sample_stats.h"

namespace vyk {

// ---------------------------------------------------------------- constants


// Firmware before 3 has an ambient thermistor; later ones take the ambient
// temperature from the humidity or infrared sensor.
inline bool ambientFromThermistor(const FirmwareVersion& fw) { return fw.FirmwareMajor < 3; }
// Firmware 6 and later send a light count instead of a resistor count.
inline bool lightIsCount(const FirmwareVersion& fw) { return fw.FirmwareMajor >= 6; }

// A temperature that stands for "no reading", degrees Celsius.
inline constexpr double kNoTemperatureC = 999.0;
// A sky temperature (display unit) of this or more is no valid sky reading.
inline constexpr double kSkyNoReadingFrom = 900.0;
// The rain-sensor temperature when the thermistor formula cannot be computed.
inline constexpr double kRainTempFallbackC = 22.0;
// A rain-sensor thermistor count above this is no thermistor reading: the
// rain-sensor temperature is then the count itself, in every unit (no rain
// sensor is that hot in either unit).
inline constexpr double kRainTempCountAbove = 990.0;
// The light value of a missing light reading: in the implausible range of
// every light mode.
inline constexpr double kLightErrorValue = 99999.0;
// The nominal supply voltage shown with "Error".
inline constexpr double kSupplyFallbackVolts = 5.0;
// The sky correction is only applied for an ambient temperature inside this
// range (degrees Celsius, both bounds excluded); outside it, or without a
// finite result, the sky reading counts as missing.
inline constexpr double kCorrectionAmbientMinC = -60.0;
inline constexpr double kCorrectionAmbientMaxC = 70.0;
// The coldest temperature, degrees Celsius, that the infrared thermometer can
// report for the sky or for its own body. Its measuring range ends at about
// -70 °C and the clearest sky over a high, dry site reads about -60 °C or a
// little lower; nothing real comes near -100 °C, while a corrupted answer or
// a broken sensor gives hundreds or thousands of degrees below zero (below
// absolute zero, even). A reading below this floor is as impossible as one
// that is not a number: it never makes a clear sky.
inline constexpr double kInfraredFloorC = -100.0;

// ------------------------------------------------------------- temperature

double CelsiusToFahrenheit(double x);
double FahrenheitToCelsius(double x);
// "C" to "F" and "F" to "C"; any other pair gives x unchanged.
double ConvertTemperature(const QString& from, const QString& to, double x);
// A temperature in the display unit ("C" or "F") to and from Celsius.
double toCelsius(double x, const QString& unitTempStr);
double fromCelsius(double celsius, const QString& unitTempStr);
// An infrared reading (sky or sensor body, in the display unit) that no
// thermometer gives: not a number, or below kInfraredFloorC.
bool infraredImpossible(double value, const QString& unitTempStr);

// Thermistor on a pull-up to the 10-bit converter's reference: the
// temperature in degrees Celsius for a count in 1..1022, or nullopt when the
// constants make the formula meaningless.
std::optional<double> thermistorCelsius(double count, double pullUp, double resAt25, double beta);

// Ambient thermistor (firmware before 3).
struct AmbientNtcResult {
  double Value_Temp = 0;      // display unit, offset taken off
  bool AmbientValid = false;  // a real ambient temperature was computed
};
AmbientNtcResult UpdateAmbientNtc(const Reduction& count, const ElectricalConstants& k,
                                  const QString& unitTempStr, double ambTempOffset);

// Infrared sensor body (hundredths of a degree Celsius).
struct SensorTempResult {
  double Value_CloudTemp = 0;  // display unit, AmbTempOffset taken off
  QString LblSkySensorTemp;    // degrees Celsius, "0.0"
};
SensorTempResult UpdateSensorTemp(const Reduction& hundredths, const QString& unitTempStr,
                                  double ambTempOffset, QChar decimal = QLatin1Char('.'));

// Sky infrared (hundredths of a degree Celsius), before the correction.
struct SkyRawResult {
  double Value_CloudRaw = 0;  // display unit, IRTempOffset taken off
  QString LblSkyIRTemp;       // degrees Celsius, "0.0"
};
SkyRawResult skyRawFromSamples(const Reduction& hundredths, const QString& unitTempStr,
                               double irTempOffset, QChar decimal = QLatin1Char('.'));

// The seven sky-correction factors, with their default values.
struct CloudTempFactors {
  double K1 = 33, K2 = 0, K3 = 4, K4 = 100, K5 = 100, K6 = 0, K7 = 0;
};

// The amount by which the correction lowers the measured sky temperature, in
// degrees Celsius, at the ambient temperature `taC` (degrees Celsius): the one
// correction formula, used by the measurement and drawn by the factor dialog.
//   d = taC - K2/10
//   g = sgn(K6) * d                                  when |d| < 1
//       (K6/10) * sgn(d) * (log10|d| + K7/100)       otherwise
//   amount = (K1/100) * d + (K3/100) * exp(K4 * taC / 1000)^(K5/100) + g
double cloudTempCorrectionAmount(double taC, const CloudTempFactors& k);

// The correction added to the measured sky temperature, for the ambient
// temperature `ta` (display unit); a temperature difference in the display
// unit. 0 when the correction is off.
double CloudTempCorrection(double ta, const QString& unitTempStr, bool cloudTempFactor,
                           const CloudTempFactors& k);

// `Value_Cloud` from `Value_CloudRaw` and the ambient `Value_Temp`: the raw
// value itself when it is no valid reading; with the correction on and an
// ambient temperature that is missing or implausible, no valid reading
// (999 °C in the display unit).
double correctedSkyTemperature(double cloudRaw, double valueTemp, const QString& unitTempStr,
                               bool cloudTempFactor, const CloudTempFactors& k);

// What the correction factors' controls show.
struct CloudTempSetView {
  bool factorsVisible = false;  // CloudTempK1..K7 and their captions "K1".."K7"
  QString factorsCaption;       // Label8(24): "Factors" or ""
};
CloudTempSetView CloudTempSet(bool show);
// The Label8 elements captioned "K1" to "K7", in that order.
inline constexpr int kFactorCaptionLabels[7] = {27, 28, 29, 30, 5, 32, 33};

// Rain-sensor thermistor. A count above kRainTempCountAbove is kept as the
// count itself.
struct RainTempResult {
  double Value_RainTemp = 0;  // display unit (or the raw count); no offset
  QString LblRainT;           // "0.0"
};
RainTempResult UpdateRainTemp(const Reduction& count, const ElectricalConstants& k,
                              const QString& unitTempStr, QChar decimal = QLatin1Char('.'));

// ------------------------------------------------------------------ light

struct SkyQualitySettings {
  double DarkReference = 19.6;
  double SqmGain = 2.5;
};

// Sky brightness (magnitudes per square arc-second) for the frequency `f` at
// the ambient temperature `valueTemp` (display unit). A frequency of 0 or
// less, or one that is not a number, gives kLightErrorValue.
double SkyQualityFromFrequency(double f, double valueTemp, const QString& unitTempStr,
                               const SkyQualitySettings& sqm);

struct LightInput {
  bool LightIsFrequency = false;
  FirmwareVersion firmware;
  Reduction light;       // store "4"
  Reduction skyQuality;  // store "8"
  double Value_Temp = 20;
  QString UnitTempStr = QStringLiteral("C");
  SkyQualitySettings sqm;
  double LDRPullupResistance = 56;
};
// `Value_Day`. A store with no reading this cycle gives kLightErrorValue in
// every mode.
double UpdateLight(const LightInput& in);

// -------------------------------------------------------- rain, supply

struct RainFrequencyResult {
  double Value_Rain = 0;
  QString LblRainF;  // "0.0"
};
RainFrequencyResult UpdateRainFrequency(const Reduction& frequency, QChar decimal = QLatin1Char('.'));

struct SupplyVoltageResult {
  double SupplyVoltage = kSupplyFallbackVolts;
  QString LblVref;  // "0.00" or "Error"
};
SupplyVoltageResult UpdateSupplyVoltage(const Reduction& count, double zenerVoltage, QChar decimal = QLatin1Char('.'));

// ------------------------------------------------------------------- speed

// Units "K" km/h, "M" mph, "m" m/s, "k" knots; any other code gives v.
double ConvertSpeed(const QString& from, const QString& to, double v);

// ------------------------------------------------- humidity and pressure

struct HumidityDerivationInput {
  int HumiditySensorState = -1;
  bool AmbientValid = false;
  double Value_HumidityRel = 50;  // percent
  double Value_HumSensTemp = 20;  // degrees Celsius
  double Value_Temp = 20;         // display unit
  QString UnitTempStr = QStringLiteral("C");
};

// The humidity measured at the sensor's temperature referred to the ambient
// temperature, limited to 5..95. nullopt: not computed (HumidityDerivedValid
// cleared, the humidity keeps its value).
std::optional<double> CorrectHumidityToAmbient(const HumidityDerivationInput& in);

struct DewPointResult {
  double Value_DewPointT = 0;      // display unit
  double Value_DewPointDelta = 0;  // display unit, never negative
};
// Magnus formula. nullopt: not computed (HumidityDerivedValid cleared, the
// dew point keeps its value); so is a humidity of 0, which has no dew point.
std::optional<DewPointResult> ComputeDewPoint(const HumidityDerivationInput& in);

struct PressureDerivationInput {
  int PressureSensorState = -1;
  bool AmbientValid = false;
  double Value_AbsPressure = 1000;  // hPa
  double AASL = 100;                // metres
  double Value_Temp = 20;           // display unit
  QString UnitTempStr = QStringLiteral("C");
};
struct SeaLevelPressureResult {
  double Value_Altitude = 0;     // metres
  double Value_RelPressure = 0;  // hPa
};
// nullopt: not computed, both values keep what they hold.
std::optional<SeaLevelPressureResult> ComputeSeaLevelPressure(const PressureDerivationInput& in);

}  // namespace vyk
