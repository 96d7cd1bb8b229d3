/*
 * Turns raw converter counts, hundredths of a degree and frequencies into physical readings, and
 * converts temperatures and speeds between units. Temperatures pass between the display unit and
 * Celsius only through toCelsius and fromCelsius, so each formula works in Celsius and its result
 * goes back to the display unit. "F" is the only unit string that changes a value; any other
 * string is treated as Celsius. A failure gives a marker value (999 °C, kLightErrorValue, or
 * kSupplyFallbackVolts with "Error") or nullopt. The humidity derivations share one set of
 * preconditions.
 */
#include "measure/conversions.h"

#include <algorithm>
#include <cmath>

#include "measure/reading_text.h"

namespace vyk {

namespace {

// This is an exact, case-sensitive match, so "f" or "Fahrenheit" is treated as Celsius in every
// function below.
bool isF(const QString& unit) { return unit == QLatin1String("F"); }

// Returns -1, 0 or 1. NaN gives 0 because both comparisons are false.
int sgn(double x) { return (x > 0) - (x < 0); }

}  // namespace

// ------------------------------------------------------------- temperature

double CelsiusToFahrenheit(double x) { return x * 9.0 / 5.0 + 32.0; }
double FahrenheitToCelsius(double x) { return (x - 32.0) * 5.0 / 9.0; }

double ConvertTemperature(const QString& from, const QString& to, double x) {
  if (from == QLatin1String("C") && to == QLatin1String("F")) return CelsiusToFahrenheit(x);
  if (from == QLatin1String("F") && to == QLatin1String("C")) return FahrenheitToCelsius(x);
  return x;
}

double toCelsius(double x, const QString& unitTempStr) {
  return isF(unitTempStr) ? FahrenheitToCelsius(x) : x;
}

double fromCelsius(double celsius, const QString& unitTempStr) {
  return isF(unitTempStr) ? CelsiusToFahrenheit(celsius) : celsius;
}

bool infraredImpossible(double value, const QString& unitTempStr) {
  // Example: -150 in "F" is about -101.1 °C, below the -100 floor, so it is impossible. Infinities
  // and NaN fail isfinite before any unit conversion.
  return !std::isfinite(value) || toCelsius(value, unitTempStr) < kInfraredFloorC;
}

std::optional<double> thermistorCelsius(double count, double pullUp, double resAt25, double beta) {
  // The divider gives the thermistor's resistance. A count of 511.5 makes 1023/count - 1 equal 1,
  // so r equals pullUp. A count of 0 makes r zero and a count of 1023 makes it infinite. Both are
  // rejected below, which is why callers clamp to 1..1022.
  const double r = pullUp / (1023.0 / count - 1.0);
  if (!std::isfinite(r) || r <= 0.0) return std::nullopt;
  if (!std::isfinite(resAt25) || resAt25 <= 0.0) return std::nullopt;
  if (!std::isfinite(beta) || beta == 0.0) return std::nullopt;
  // Beta equation in kelvin around 25 °C. With r equal to resAt25 the log term is 0 and t comes
  // out at exactly 25.
  const double t = 1.0 / (std::log(r / resAt25) / beta + 1.0 / (273.15 + 25.0)) - 273.15;
  if (!std::isfinite(t) || t < -273.15) return std::nullopt;
  return t;
}

AmbientNtcResult UpdateAmbientNtc(const Reduction& count, const ElectricalConstants& k,
                                  const QString& unitTempStr, double ambTempOffset) {
  double celsius = kNoTemperatureC;
  bool valid = false;
  // Counts above 1030 are treated as no reading. Counts from 1023 to 1030 are clamped to 1022
  // instead of being rejected.
  if (count.valid && count.value <= 1030.0) {
    const double raw = std::clamp(count.value, 1.0, 1022.0);
    if (auto t = thermistorCelsius(raw, k.AmbPullUpResistance, k.AmbResAt25, k.AmbBeta)) {
      celsius = *t;
      valid = true;
    }
  }
  // Without a result, the 999 °C marker still goes through the unit conversion and the offset
  // subtraction, and AmbientValid stays false.
  return {fromCelsius(celsius, unitTempStr) - ambTempOffset, valid};
}

SensorTempResult UpdateSensorTemp(const Reduction& hundredths, const QString& unitTempStr,
                                  double ambTempOffset, QChar decimal) {
  const double t = hundredths.value / 100.0;
  // The label stays in Celsius as the sensor sent it, while the value is in the display unit with
  // the ambient offset subtracted.
  return {fromCelsius(t, unitTempStr) - ambTempOffset, formatReading(t, 1, 1, decimal)};
}

SkyRawResult skyRawFromSamples(const Reduction& hundredths, const QString& unitTempStr,
                               double irTempOffset, QChar decimal) {
  const double t = hundredths.value / 100.0;
  return {fromCelsius(t, unitTempStr) - irTempOffset, formatReading(t, 1, 1, decimal)};
}

double cloudTempCorrectionAmount(double taC, const CloudTempFactors& k) {
  const double d = taC - k.K2 / 10.0;
  double g;
  // Below |d| = 1 a linear term replaces the log term, because log10 heads to minus infinity as d
  // nears 0. With the defaults (K6 = 0), g is 0 in both branches, so at taC = 20 the amount is
  // 0.33*20 + 0.04*exp(2) ≈ 6.90.
  if (std::fabs(d) < 1.0)
    g = sgn(k.K6) * d;
  else
    g = (k.K6 / 10.0) * sgn(d) * (std::log10(std::fabs(d)) + k.K7 / 100.0);
  return (k.K1 / 100.0) * d + (k.K3 / 100.0) * std::pow(std::exp(k.K4 * taC / 1000.0), k.K5 / 100.0) + g;
}

double CloudTempCorrection(double ta, const QString& unitTempStr, bool cloudTempFactor,
                           const CloudTempFactors& k) {
  ta = toCelsius(ta, unitTempStr);
  if (!cloudTempFactor) return 0.0;
  const double td = cloudTempCorrectionAmount(ta, k);
  // The result is a difference, so Fahrenheit scales by 9/5 without the 32 offset: an amount of
  // 6.90 °C becomes -12.42. It is negated because the correction lowers the measured sky.
  return isF(unitTempStr) ? -td * 9.0 / 5.0 : -td;
}

double correctedSkyTemperature(double cloudRaw, double valueTemp, const QString& unitTempStr,
                               bool cloudTempFactor, const CloudTempFactors& k) {
  if (!(cloudRaw < kSkyNoReadingFrom)) return cloudRaw;  // no valid reading (or not a number)
  if (!cloudTempFactor) return cloudRaw;
  // 999 °C expressed in the display unit, which is 1830.2 in Fahrenheit.
  const double noReading = fromCelsius(kNoTemperatureC, unitTempStr);
  const double taC = toCelsius(valueTemp, unitTempStr);
  // A broken ambient thermistor reads hundreds of degrees; corrected with it,
  // any sky would look clear.
  if (!(taC > kCorrectionAmbientMinC && taC < kCorrectionAmbientMaxC)) return noReading;
  const double c = CloudTempCorrection(valueTemp, unitTempStr, true, k);
  const double corrected = cloudRaw + c;
  // Extreme factors can overflow the exp and pow term. An infinite or NaN sum then counts as no
  // reading.
  if (!std::isfinite(corrected)) return noReading;
  return corrected;
}

CloudTempSetView CloudTempSet(bool show) {
  return {show, show ? QStringLiteral("Factors") : QString()};
}

RainTempResult UpdateRainTemp(const Reduction& count, const ElectricalConstants& k,
                              const QString& unitTempStr, QChar decimal) {
  double value;
  // Only counts at or below 990 reach the thermistor formula, so only the lower end needs
  // clamping.
  if (count.value > kRainTempCountAbove) {
    value = count.value;  // no thermistor reading: the count itself
  } else {
    const double raw = std::max(count.value, 1.0);
    const auto t = thermistorCelsius(raw, k.RainPullUpResistance, k.RainResAt25, k.RainBeta);
    // If the formula fails because of its constants, the value falls back to 22 °C converted to
    // the display unit.
    value = fromCelsius(t ? *t : kRainTempFallbackC, unitTempStr);
  }
  return {value, formatReading(value, 1, 1, decimal)};
}

// ------------------------------------------------------------------ light

double SkyQualityFromFrequency(double f, double valueTemp, const QString& unitTempStr,
                               const SkyQualitySettings& sqm) {
  // Requiring f > 0 keeps 250000/f and its log10 finite.
  if (!std::isfinite(f) || f <= 0.0) return kLightErrorValue;
  const double ta = toCelsius(valueTemp, unitTempStr);
  const double mag = sqm.DarkReference - std::log10(250000.0 / f) * sqm.SqmGain - 0.042 + 0.00212 * ta;
  return std::isfinite(mag) ? mag : kLightErrorValue;
}

double UpdateLight(const LightInput& in) {
  if (in.LightIsFrequency) {
    if (!in.skyQuality.valid) return kLightErrorValue;
    return SkyQualityFromFrequency(in.skyQuality.value, in.Value_Temp, in.UnitTempStr, in.sqm);
  }
  if (!in.light.valid) return kLightErrorValue;
  double raw = in.light.value;
  if (lightIsCount(in.firmware)) {
    // The count is capped so the result stays in 0..50000. A count of 0 gives 50000, and a count
    // of 60000 gives 0.
    raw = std::min(raw, 50000.0);
    return 50000.0 - raw;
  }
  if (raw > 1030.0) return kLightErrorValue;
  raw = std::clamp(raw, 1.0, 1022.0);
  // Uses the same divider as the thermistor: a raw count of 511.5 gives a resistance equal to
  // LDRPullupResistance, in its units.
  const double r = in.LDRPullupResistance / (1023.0 / raw - 1.0);
  return std::isfinite(r) ? r : kLightErrorValue;
}

// -------------------------------------------------------- rain, supply

RainFrequencyResult UpdateRainFrequency(const Reduction& frequency, QChar decimal) {
  return {frequency.value, formatReading(frequency.value, 1, 1, decimal)};
}

SupplyVoltageResult UpdateSupplyVoltage(const Reduction& count, double zenerVoltage, QChar decimal) {
  // A zero count would divide by zero in the formula below.
  if (!count.valid || count.value == 0.0) return {kSupplyFallbackVolts, QStringLiteral("Error")};
  // Example: a zenerVoltage of 1.25 and a count of 256 give 1023*1.25/256 ≈ 4.995 volts.
  const double v = 1023.0 * zenerVoltage / count.value;
  if (!std::isfinite(v)) return {kSupplyFallbackVolts, QStringLiteral("Error")};
  return {v, formatReading(v, 2, 1, decimal)};
}

// ------------------------------------------------------------------- speed

double ConvertSpeed(const QString& from, const QString& to, double v) {
  const auto code = [](const QString& u) -> char {
    if (u == QLatin1String("K")) return 'K';
    if (u == QLatin1String("M")) return 'M';
    if (u == QLatin1String("m")) return 'm';
    if (u == QLatin1String("k")) return 'k';
    return 0;
  };
  const char f = code(from), t = code(to);
  if (!f || !t || f == t) return v;
  switch (f) {
    case 'K':
      if (t == 'M') return v / 1.609344;
      // Example: 36 km/h * 1000 / 3600 = 10 m/s.
      if (t == 'm') return v * 1000 / 3600;
      // The last line of each case handles the one target left: knots for 'K', 'M' and 'm', and
      // m/s for 'k'.
      return v / 1.852;
    case 'M':
      if (t == 'K') return v * 1.609344;
      if (t == 'm') return v * 1609.344 / 3600;
      return v * 1.609344 / 1.852;
    case 'm':
      if (t == 'K') return v * 3600 / 1000;
      if (t == 'M') return v * 3.6 / 1.609344;
      return v * 3.6 / 1.852;
    case 'k':
      if (t == 'K') return v * 1.852;
      if (t == 'M') return v * 1.852 / 1.609344;
      return v * 1.852 / 3.6;
  }
  return v;
}

// ------------------------------------------------- humidity and pressure

namespace {

// The common preconditions of the humidity derivations; the ambient
// temperature in Celsius when they hold.
std::optional<double> humidityAmbientC(const HumidityDerivationInput& in) {
  // The sensor state must be exactly 1 and the ambient must be flagged valid. The negated range
  // tests below also reject NaN.
  if (in.HumiditySensorState != 1 || !in.AmbientValid) return std::nullopt;
  if (!(in.Value_HumidityRel >= 0.0 && in.Value_HumidityRel <= 100.0)) return std::nullopt;
  const double ta = toCelsius(in.Value_Temp, in.UnitTempStr);
  // The range is checked in Celsius, so -20..60 °C applies in either display unit.
  if (!(ta >= -20.0 && ta <= 60.0)) return std::nullopt;
  return ta;
}

}  // namespace

std::optional<double> CorrectHumidityToAmbient(const HumidityDerivationInput& in) {
  const auto ta = humidityAmbientC(in);
  if (!ta) return std::nullopt;
  // A sensor warmer than the ambient scales the humidity up, and a colder one scales it down;
  // equal temperatures leave it unchanged. A NaN sensor temperature gives NaN and therefore
  // nullopt, while an infinite product is clamped to 95.
  const double rh = std::exp((in.Value_HumSensTemp - *ta) * 0.06235398) * in.Value_HumidityRel;
  if (std::isnan(rh)) return std::nullopt;
  return std::clamp(rh, 5.0, 95.0);
}

std::optional<DewPointResult> ComputeDewPoint(const HumidityDerivationInput& in) {
  const auto ta = humidityAmbientC(in);
  if (!ta) return std::nullopt;
  if (!(in.Value_HumidityRel > 0.0)) return std::nullopt;  // no dew point of dry air
  // Example: 20 °C and 100 % give gamma = 17.67*20/263.5 ≈ 1.341 and a dew point of 20.0 °C, equal
  // to the ambient.
  const double gamma = std::log(in.Value_HumidityRel / 100.0) + 17.67 * *ta / (*ta + 243.5);
  const double dewC = 243.5 * gamma / (17.67 - gamma);
  if (!std::isfinite(dewC)) return std::nullopt;
  const double dew = fromCelsius(dewC, in.UnitTempStr);
  // Both values are in the display unit, so the delta is a plain difference with no offset
  // involved.
  return DewPointResult{dew, std::fabs(in.Value_Temp - dew)};
}

std::optional<SeaLevelPressureResult> ComputeSeaLevelPressure(const PressureDerivationInput& in) {
  if (in.PressureSensorState != 1 || !in.AmbientValid) return std::nullopt;
  const double ta = toCelsius(in.Value_Temp, in.UnitTempStr);
  if (!(ta >= -20.0 && ta <= 60.0)) return std::nullopt;
  const double x = 0.0065 * in.AASL;
  // At an AASL of 0 the divisor is 1, so the sea-level pressure equals the absolute pressure.
  const double p = in.Value_AbsPressure / std::pow(1.0 - x / (x + ta + 273.15), 5.257);
  if (!std::isfinite(p)) return std::nullopt;
  return SeaLevelPressureResult{in.AASL, p};
}

}  // namespace vyk
