#include "tools/simunit/lib/conversions.h"

#include <algorithm>
#include <cmath>

namespace vyk::sim {

namespace {
constexpr double kKelvin = 273.15;
constexpr double k25C = kKelvin + 25.0;

int roundedClamped(double v, int lo, int hi) {
  if (std::isnan(v)) return lo;
  return static_cast<int>(std::lround(std::clamp(v, static_cast<double>(lo), static_cast<double>(hi))));
}

// Of the two whole raw values around `exact`, the one whose forward
// conversion lands nearer `target` (the conversions are not linear, so
// rounding the raw value alone can pick the worse one).
template <class Forward>
int nearestRaw(double exact, int lo, int hi, double target, Forward forward) {
  if (std::isnan(exact)) return lo;
  exact = std::clamp(exact, static_cast<double>(lo), static_cast<double>(hi));
  const int a = static_cast<int>(std::floor(exact));
  const int b = std::min(a + 1, hi);
  return std::abs(forward(a) - target) <= std::abs(forward(b) - target) ? a : b;
}

// The host's reading of a divider count: the sensor's resistance.
double dividerResistance(int count, double pullUp) {
  if (count <= 0) return 0;
  if (count >= 1023) return INFINITY;
  return pullUp / (1023.0 / count - 1.0);
}

double thermistorCelsius(double resistance, double beta, double resAt25) {
  return 1.0 / (std::log(resistance / resAt25) / beta + 1.0 / k25C) - kKelvin;
}

int thermistorCount(double celsius, double beta, double resAt25, double pullUp) {
  const double r = thermistorResistance(celsius, beta, resAt25);
  if (!(r > 0) || std::isinf(r)) return dividerCount(r, pullUp);
  return nearestRaw(1023.0 * r / (r + pullUp), 1, 1022, celsius, [&](int c) {
    return thermistorCelsius(dividerResistance(c, pullUp), beta, resAt25);
  });
}
}  // namespace

int hundredthsOfDegree(double celsius) { return static_cast<int>(std::lround(celsius * 100.0)); }

double thermistorResistance(double celsius, double beta, double resAt25) {
  return resAt25 * std::exp(beta * (1.0 / (celsius + kKelvin) - 1.0 / k25C));
}

int dividerCount(double resistance, double pullUp) {
  // resistance = pullUp / (1023 / count - 1)  <=>  count = 1023 * R / (R + pullUp)
  if (!(resistance > 0)) return 0;
  if (std::isinf(resistance)) return 1023;
  return nearestRaw(1023.0 * resistance / (resistance + pullUp), 0, 1023, resistance,
                    [&](int c) { return dividerResistance(c, pullUp); });
}

int ambientCount(double celsius, const ElectricalConstants& k) {
  return thermistorCount(celsius, k.ambBeta, k.ambResAt25, k.ambPullUpResistance);
}

int rainTempCount(double celsius, const ElectricalConstants& k) {
  return thermistorCount(celsius, k.rainBeta, k.rainResAt25, k.rainPullUpResistance);
}

int ldrCount(double kilohms, const ElectricalConstants& k) {
  return dividerCount(kilohms, k.ldrPullupResistance);
}

int supplyCount(double volts, const ElectricalConstants& k) {
  if (!(volts > 0)) return 0;
  return nearestRaw(1023.0 * k.zenerVoltage / volts, 1, 1023, volts,
                    [&](int c) { return 1023.0 * k.zenerVoltage / c; });
}

int humidityRawNewer(double percent) {
  // host: r * 125 / 65536 - 6; 65535 means "no reading", so stay below it.
  return roundedClamped((percent + 6.0) * 65536.0 / 125.0, 0, 65534);
}

int humidityRawOlder(double percent) {
  // host: r * 125 / 100 - 6; 100 means "no sensor fitted" and is never sent
  // for a reading (it would be 119 %).
  return roundedClamped((percent + 6.0) * 100.0 / 125.0, 0, 99);
}

int humidityTempRawNewer(double celsius) {
  // host: r * 175.72 / 65536 - 46.85
  return roundedClamped((celsius + 46.85) * 65536.0 / 175.72, 0, 65534);
}

int humidityTempRawOlder(double celsius) {
  // host: r * 1.7572 - 46.85
  return roundedClamped((celsius + 46.85) / 1.7572, 0, 99);
}

int pressureRaw(double hectopascals) {
  // host: r / 16; 0 and 65535 are error values.
  return roundedClamped(hectopascals * 16.0, 1, 65534);
}

double skyQualityFrequency(double magnitude, double ambientCelsius, double darkReference, double gain) {
  // host: mag = dark - log10(250000 / f) * gain - 0.042 + 0.00212 * Ta
  const double exponent = (darkReference - 0.042 + 0.00212 * ambientCelsius - magnitude) / gain;
  return kSqmReferenceFrequency / std::pow(10.0, exponent);
}

double blackAnemometerRaw(double kmh) {
  if (kmh <= 3.0) return 0.0;
  return (kmh - 3.0) / 0.84;
}

int heaterDutyCount(double fraction) { return roundedClamped(fraction * 1023.0, 0, 1023); }

}  // namespace vyk::sim
