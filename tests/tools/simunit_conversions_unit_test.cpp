// The unit's raw values, fed through the host's conversions (written out here
// as the host computes them), give back the scenario's physical values.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "tools/simunit/lib/conversions.h"

namespace {

using namespace vyk::sim;

// The host's side of each conversion, built-in constants.
double hostThermistor(double raw, double pullUp, double r25, double beta) {
  // Clamping to 1..1022 keeps the divider finite and positive: a count of 0 or 1023 would make
  // 1023 / raw - 1 infinite or zero.
  raw = std::clamp(raw, 1.0, 1022.0);
  // Resistance of the thermistor from its divider with the pull-up; for a count of 512, 1023 / 512
  // - 1 is about 0.998, so r is about 1.002 times the pull-up.
  const double r = pullUp / (1023.0 / raw - 1.0);
  // Beta equation, 1/T = ln(r / r25) / beta + 1/298.15 in kelvin, turned back to degrees Celsius.
  return 1.0 / (std::log(r / r25) / beta + 1.0 / (273.15 + 25.0)) - 273.15;
}
double hostAmbient(double raw) { return hostThermistor(raw, 9.9, 10, 3811); }
// Here the pull-up and the resistance at 25 C are equal, so only their ratio counts.
double hostRainTemp(double raw) { return hostThermistor(std::max(raw, 1.0), 1, 1, 3450); }
// Same divider with a 56 kilohm resistor: a count of 512 gives 56 / 0.998, about 56.11 kilohms.
double hostLdr(double raw) { return 56.0 / (1023.0 / std::clamp(raw, 1.0, 1022.0) - 1.0); }
// The supply reads as the inverse of the count: 512 gives 1023 * 2.54 / 512, about 5.075 V.
double hostSupply(double raw) { return 1023.0 * 2.54 / raw; }
// The newer sensor sends a 16-bit word; the older one sends hundredths on the same 125-point
// scale.
double hostHumidityNewer(double r) { return r * 125.0 / 65536.0 - 6.0; }
double hostHumidityOlder(double r) { return r * 125.0 / 100.0 - 6.0; }
double hostHumTempNewer(double r) { return r * 175.72 / 65536.0 - 46.85; }
double hostHumTempOlder(double r) { return r * 1.7572 - 46.85; }
// Pressure comes in sixteenths of a hectopascal: 1000 hPa is 16000.
double hostPressure(double r) { return r / 16.0; }

// inverse turns a physical value into the unit's count, and forward is the host's reading of that
// count.
struct RoundTrip {
  const char* name;
  std::function<int(double)> inverse;
  std::function<double(double)> forward;
  std::vector<double> values;
};

// The raw value is the best the unit can send: no neighbouring raw value
// would bring the host closer to the physical value.
TEST(SimUnitConversions, RawValuesAreTheNearestTheHostCanRead) {
  const std::vector<RoundTrip> table = {
      {"ambient thermistor", [](double c) { return ambientCount(c); }, hostAmbient, {-20, -5, 0, 10, 25, 40}},
      {"rain thermistor", [](double c) { return rainTempCount(c); }, hostRainTemp, {-10, 0, 16, 25, 40, 60}},
      {"LDR", [](double k) { return ldrCount(k); }, hostLdr, {1, 10, 56, 500, 3000}},
      {"supply", [](double v) { return supplyCount(v); }, hostSupply, {3.3, 4.8, 5.0, 5.5}},
      {"humidity newer", humidityRawNewer, hostHumidityNewer, {0, 12.5, 60, 99.9, 100}},
      {"humidity older", humidityRawOlder, hostHumidityOlder, {0, 30, 60, 100}},
      {"humidity temp newer", humidityTempRawNewer, hostHumTempNewer, {-39.9, 0, 10, 21.7, 85}},
      {"humidity temp older", humidityTempRawOlder, hostHumTempOlder, {-40, 0, 10, 30}},
      {"pressure", pressureRaw, hostPressure, {800, 950.3, 1013.25, 1100}},
  };
  for (const auto& row : table) {
    for (double x : row.values) {
      const int raw = row.inverse(x);
      const double err = std::abs(row.forward(raw) - x);
      // The 1e-9 lets a tie with a neighbouring count pass.
      EXPECT_LE(err, std::abs(row.forward(raw - 1) - x) + 1e-9) << row.name << " " << x << " raw " << raw;
      EXPECT_LE(err, std::abs(row.forward(raw + 1) - x) + 1e-9) << row.name << " " << x << " raw " << raw;
    }
  }
}

TEST(SimUnitConversions, KnownPointsOfTheHostConversions) {
  // The host's value for count 512, fed back through ambientCount, must land on 512 again.
  EXPECT_EQ(ambientCount(hostAmbient(512)), 512);        // about 25.2 C
  EXPECT_NEAR(hostAmbient(ambientCount(25.2)), 25.2, 0.1);
  EXPECT_EQ(ldrCount(hostLdr(512)), 512);                // about 56.11 kilohms
  EXPECT_EQ(supplyCount(1023.0 * 2.54 / 512), 512);      // about 5.075 V
  EXPECT_EQ(pressureRaw(1000.0), 16000);
  EXPECT_EQ(hundredthsOfDegree(-25.0), -2500);
  EXPECT_EQ(hundredthsOfDegree(12.345), 1235);
  // Duty runs from 0 to 1023: half is 511.5, which the checks expect to become 512.
  EXPECT_EQ(heaterDutyCount(0.5), 512);
  EXPECT_EQ(heaterDutyCount(1.0), 1023);
  EXPECT_EQ(heaterDutyCount(0.0), 0);
}

TEST(SimUnitConversions, SentinelsAreNeverProducedForReadings) {
  // 65535 means "no reading" to the host, 100 "no older sensor", 0 a pressure error.
  EXPECT_LT(humidityRawNewer(100), 65535);
  EXPECT_LT(humidityTempRawNewer(200), 65535);
  EXPECT_NE(humidityRawOlder(100), 100);
  EXPECT_NE(humidityTempRawOlder(100), 100);
  // The smallest pressure still gives a count above 0, so it is never read as an error.
  EXPECT_GT(pressureRaw(0.01), 0);
  EXPECT_LT(pressureRaw(5000), 65535);
}

TEST(SimUnitConversions, SkyQualityFrequencyGivesTheMagnitudeBack) {
  auto host = [](double f, double ta, double dark, double gain) {
    return dark - std::log10(250000.0 / f) * gain - 0.042 + 0.00212 * ta;
  };
  // With f at 250000 the logarithm is 0, leaving 20 - 0.042 + 0 = 19.958.
  EXPECT_NEAR(host(250000, 0, 20, 2.5), 19.958, 1e-9);  // the host's own example
  struct Row { double mag, ta, dark, gain; };
  for (const Row r : {Row{20, 10, 19.6, 2.5}, Row{18.5, -5, 19.6, 2.5}, Row{21.2, 25, 20, 2.2}}) {
    EXPECT_NEAR(host(skyQualityFrequency(r.mag, r.ta, r.dark, r.gain), r.ta, r.dark, r.gain), r.mag, 1e-9);
  }
}

TEST(SimUnitConversions, BlackAnemometerRawGivesTheSpeedBack) {
  // The host adds 3 km/h to any positive raw value, so speeds of 3 or less can only be sent as 0.
  auto host = [](double v) { return v > 0 ? v * 0.84 + 3.0 : v; };
  for (double kmh : {4.0, 11.4, 30.0}) EXPECT_NEAR(host(blackAnemometerRaw(kmh)), kmh, 1e-9);
  EXPECT_EQ(blackAnemometerRaw(2.0), 0.0);
}

TEST(SimUnitConversions, OutOfRangeInputsAreClampedToTheConverter) {
  EXPECT_EQ(dividerCount(0, 10), 0);
  EXPECT_EQ(dividerCount(INFINITY, 10), 1023);
  EXPECT_EQ(supplyCount(0), 0);
  EXPECT_EQ(supplyCount(1.0), 1023);
  EXPECT_GT(rainTempCount(-60), 990);  // too cold: the host shows the count itself
}

}  // namespace
