/*
 * Table-driven checks of the measurement conversions: each test lists inputs and expected outputs,
 * runs them through one conversion and compares with a tolerance. Raw samples arrive as Reduction
 * values made with ok() or error(). In the ambient, sky and light tables an error reduction yields
 * a fixed no-reading value rather than a converted number. The humidity, dew point and sea-level
 * tests share the humidity() builder and the same validity gates. formatReading is checked last,
 * first with the default separator and then with each of '.' and ','.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "measure/conversions.h"
#include "measure/reading_text.h"

namespace {

using vyk::Reduction;

// Unit strings shared by the tables that take a temperature unit.
const QString C = QStringLiteral("C");
const QString F = QStringLiteral("F");
// Used to show that formatReading gives empty text and that the sky correction reports 999 for an
// ambient that is not a number.
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// An unknown source unit "X" or an empty target leaves the value unchanged; 212 F gives (212 - 32)
// x 5 / 9 = 100 C, and -40 is the same in both scales.
TEST(ConvertTemperature, Table) {
  const struct {
    const char *from, *to;
    double in, out;
  } cases[] = {
      {"C", "C", 20, 20},   {"F", "C", 212, 100}, {"C", "F", 100, 212}, {"C", "F", -40, -40},
      {"F", "F", 3, 3},     {"X", "F", 5, 5},     {"C", "", 7, 7},      {"C", "F", 0, 32},
  };
  // EXPECT_DOUBLE_EQ allows only a few units in the last place, so these conversions must be exact
  // to near double precision.
  for (const auto& c : cases)
    EXPECT_DOUBLE_EQ(vyk::ConvertTemperature(QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.in), c.out)
        << c.from << "->" << c.to << " " << c.in;
  // 20 x 9 / 5 + 32 = 68.
  EXPECT_DOUBLE_EQ(vyk::CelsiusToFahrenheit(20), 68);
  EXPECT_DOUBLE_EQ(vyk::FahrenheitToCelsius(68), 20);
}

TEST(UpdateAmbientNtc, Table) {
  // A default-constructed set holds the constants the case names call built-in.
  vyk::ElectricalConstants builtIn;
  vyk::ElectricalConstants noResistance;
  // A resistance constant of 0 makes the thermistor value uncomputable; the last case expects the
  // 999 reading with AmbientValid false.
  noResistance.AmbResAt25 = 0;
  const struct {
    const char* what;
    Reduction count;
    vyk::ElectricalConstants k;
    QString unit;
    double offset;
    double temp;
    bool valid;
  } cases[] = {
      {"count 512: R 9.919 kOhm, 25.19 C", Reduction::ok(512), builtIn, C, 0, 25.188946, true},
      {"count 512 in F", Reduction::ok(512), builtIn, F, 0, 77.340104, true},
      {"offset taken off", Reduction::ok(512), builtIn, C, 1.5, 23.688946, true},
      {"count 0 clamped to 1", Reduction::ok(0), builtIn, C, 0, 379.129265, true},
      {"count 1030 clamped to 1022", Reduction::ok(1030), builtIn, C, 0, -79.714160, true},
      {"count 1031: no reading, 999 C", Reduction::ok(1031), builtIn, C, 0, 999, false},
      {"count 1031 in F, minus offset", Reduction::ok(1031), builtIn, F, 2, 1828.2, false},
      {"no sample this cycle", Reduction::error(99999), builtIn, C, 0, 999, false},
      {"a resistance of 0 cannot be computed", Reduction::ok(512), noResistance, C, 0, 999, false},
  };
  // Counts 0 and 1030 are clamped into a usable range and stay valid, while 1031 and an error
  // reduction give 999 C. The F case shows that the no-reading value is converted and offset like
  // a real one: 999 x 1.8 + 32 - 2 = 1828.2.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = vyk::UpdateAmbientNtc(c.count, c.k, c.unit, c.offset);
    // Expected temperatures are written to six decimals, hence the 1e-5 tolerance; 77.340104 is
    // 25.188946 x 1.8 + 32.
    EXPECT_NEAR(r.Value_Temp, c.temp, 1e-5);
    EXPECT_EQ(r.AmbientValid, c.valid);
  }
}

// The sample is hundredths of a degree Celsius: 2150 becomes 21.5. The label always shows the
// Celsius value to one decimal without the offset, while the value is converted and then offset:
// 21.5 x 1.8 + 32 - 0.7 = 70.0, and -12.34 - 1 = -13.34.
TEST(UpdateSensorTempAndSkyRaw, Table) {
  const struct {
    double hundredths;
    QString unit;
    double offset;
    double value;
    const char* label;
  } cases[] = {
      {2150, C, 0, 21.5, "21.5"},      {2150, F, 0.7, 70.0, "21.5"}, {-1234, C, 1, -13.34, "-12.3"},
      {99900, C, 0, 999, "999.0"},     {99900, F, 0, 1830.2, "999.0"},
  };
  // The ambient sensor path and the sky path are fed the same sample, and the cases expect
  // identical numbers and labels from both.
  for (const auto& c : cases) {
    const auto s = vyk::UpdateSensorTemp(Reduction::ok(c.hundredths), c.unit, c.offset);
    EXPECT_NEAR(s.Value_CloudTemp, c.value, 1e-9) << c.hundredths;
    EXPECT_EQ(s.LblSkySensorTemp, QString::fromLatin1(c.label));
    const auto k = vyk::skyRawFromSamples(Reduction::ok(c.hundredths), c.unit, c.offset);
    EXPECT_NEAR(k.Value_CloudRaw, c.value, 1e-9) << c.hundredths;
    EXPECT_EQ(k.LblSkyIRTemp, QString::fromLatin1(c.label));
  }
}

// Correction off returns 0 in either unit. In F the result is the Celsius correction scaled by 9/5
// with no +32, because it is a difference: -6.895562 x 1.8 = -12.412012.
TEST(CloudTempCorrection, Table) {
  const vyk::CloudTempFactors defaults;  // 33, 0, 4, 100, 100, 0, 0
  vyk::CloudTempFactors k6 = defaults;
  k6.K6 = 20;
  k6.K7 = 50;
  vyk::CloudTempFactors k2 = defaults;
  // With K2 = 100 the 20 C result moves by 3.3, which is K1 / 100 x 10.
  k2.K2 = 100;
  const struct {
    const char* what;
    double ta;
    QString unit;
    bool on;
    vyk::CloudTempFactors k;
    double expected;
  } cases[] = {
      {"defaults at 20 C: Td 6.8956", 20, C, true, defaults, -6.895562},
      {"defaults at 68 F: a difference in F", 68, F, true, defaults, -12.412012},
      {"off in C", 20, C, false, defaults, 0},
      {"off in F", 68, F, false, defaults, 0},
      {"|d| just below 1: sgn(K6) x d", 0.5, C, true, k6, -0.707051},
      {"|d| exactly 1: logarithmic form, K7 only", 1, C, true, k6, -1.374207},
      {"d exactly -1", -1, C, true, k6, 1.293807},
      {"K2 shifts d", 20, C, true, k2, -3.595562},
  };
  // The k6 cases sit on either side of |d| = 1, where the case names say the form of the
  // correction changes.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(vyk::CloudTempCorrection(c.ta, c.unit, c.on, c.k), c.expected, 1e-6);
  }
}

// The corrected value is raw plus correction: -10 - 6.895562 = -16.895562. A raw reading of 900 or
// more comes back untouched. A missing ambient (999 C, its F form 1830.2, NaN, or the 379.13 that
// a count of 0 gives) gives 999 in C and 1830.2 in F, but only while the correction is on.
TEST(CorrectedSkyTemperature, Table) {
  // Default factors, the same ones the CloudTempCorrection defaults case uses.
  const vyk::CloudTempFactors k;
  const struct {
    const char* what;
    double raw, ta;
    QString unit;
    bool on;
    double expected;
  } cases[] = {
      {"corrected", -10, 20, C, true, -16.895562},
      {"corrected in F", 14, 68, F, true, 14 - 12.412012},
      {"sentinel 999 stays uncorrected", 999, 20, C, true, 999},
      {"900 and above is no reading", 950, 20, C, true, 950},
      {"correction off", -10, 20, C, false, -10},
      {"correction off ignores a missing ambient", -10, 999, C, false, -10},
      {"ambient 999 C: no sky reading", -10, 999, C, true, 999},
      {"ambient 999 C in F: no sky reading", 14, 1830.2, F, true, 1830.2},
      {"shorted thermistor at 379 C: no sky reading", -10, 379.13, C, true, 999},
      {"ambient not a number: no sky reading", -10, kNaN, C, true, 999},
      {"cold site at -59 C still corrected", -10, -59, C, true, -10 + 19.469890},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(vyk::correctedSkyTemperature(c.raw, c.ta, c.unit, c.on, k), c.expected, 1e-5);
  }
}

// The factors caption is shown only while the correction is on and is empty otherwise.
TEST(CloudTempSet, ShowsFactorsWhileOn) {
  const auto on = vyk::CloudTempSet(true);
  EXPECT_TRUE(on.factorsVisible);
  EXPECT_EQ(on.factorsCaption, QStringLiteral("Factors"));
  const auto off = vyk::CloudTempSet(false);
  EXPECT_FALSE(off.factorsVisible);
  EXPECT_TRUE(off.factorsCaption.isEmpty());
}

// Counts 991 and the error count 999 are reported as they are, with no unit conversion; 990 and
// below go through the formula. A zero constant gives 22 C, or 22 x 1.8 + 32 = 71.6 F. Labels keep
// one decimal, so 24.949635 shows as "24.9".
TEST(UpdateRainTemp, Table) {
  vyk::ElectricalConstants builtIn;
  vyk::ElectricalConstants broken;
  broken.RainResAt25 = 0;
  const struct {
    const char* what;
    Reduction count;
    vyk::ElectricalConstants k;
    QString unit;
    double expected;
    const char* label;
  } cases[] = {
      {"991 is kept as the count", Reduction::ok(991), builtIn, C, 991, "991.0"},
      {"991 is kept in F too", Reduction::ok(991), builtIn, F, 991, "991.0"},
      {"no sample: the error count", Reduction::error(999), builtIn, C, 999, "999.0"},
      {"990 goes through the formula", Reduction::ok(990), builtIn, C, -42.728391, "-42.7"},
      {"512", Reduction::ok(512), builtIn, C, 24.949635, "24.9"},
      {"512 in F", Reduction::ok(512), builtIn, F, 76.909342, "76.9"},
      {"0 raised to 1", Reduction::ok(0), builtIn, C, 470.089761, "470.1"},
      {"constant of 0: 22 C", Reduction::ok(512), broken, C, 22, "22.0"},
      {"constant of 0: 71.6 F", Reduction::ok(512), broken, F, 71.6, "71.6"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = vyk::UpdateRainTemp(c.count, c.k, c.unit);
    EXPECT_NEAR(r.Value_RainTemp, c.expected, 1e-5);
    EXPECT_EQ(r.LblRainT, QString::fromLatin1(c.label));
  }
}

TEST(UpdateLight, Table) {
  // Builds one light input with fixed dark reference, gain and pull-up values. Ambient temperature
  // and unit matter only to the frequency cases.
  auto make = [](int fw, bool sqm, Reduction light, Reduction freq, double ta = 0, QString unit = C) {
    vyk::LightInput in;
    in.firmware.FirmwareMajor = fw;
    in.LightIsFrequency = sqm;
    in.light = light;
    in.skyQuality = freq;
    in.Value_Temp = ta;
    in.UnitTempStr = unit;
    in.sqm.DarkReference = 20;
    in.sqm.SqmGain = 2.5;
    in.LDRPullupResistance = 56;
    return in;
  };
  // Placeholder for whichever of the two light inputs a case does not read.
  const Reduction none = Reduction::error(0);
  const struct {
    const char* what;
    vyk::LightInput in;
    // With fw 6 or 7 and no frequency, the result is 50000 minus the count, with the count limited
    // to 50000. With fw 5 the count becomes a resistance and 1031 means no reading. 77 F gives the
    // same quality as 25 C, so the ambient is taken in Celsius. A frequency of 0 or below, and any
    // error reduction, give 99999.
    double expected;
  } cases[] = {
      {"count 60000 limited to 50000", make(6, false, Reduction::ok(60000), none), 0},
      {"count 0", make(6, false, Reduction::ok(0), none), 50000},
      {"count 20000", make(7, false, Reduction::ok(20000), none), 30000},
      {"resistor 512: 56.11 kOhm", make(5, false, Reduction::ok(512), none), 56.109589},
      {"resistor 1031", make(5, false, Reduction::ok(1031), none), 99999},
      {"resistor 0 clamped to 1", make(5, false, Reduction::ok(0), none), 0.054795},
      {"sky quality 250000 Hz at 0 C", make(6, true, none, Reduction::ok(250000), 0), 19.958},
      {"sky quality 250000 Hz at 25 C", make(6, true, none, Reduction::ok(250000), 25), 20.011},
      {"sky quality 250000 Hz at 77 F", make(6, true, none, Reduction::ok(250000), 77, F), 20.011},
      {"sky quality 1000 Hz at 10 C", make(6, true, none, Reduction::ok(1000), 10), 13.98435},
      {"sky quality frequency 0", make(6, true, none, Reduction::ok(0), 10), 99999},
      {"sky quality frequency negative", make(6, true, none, Reduction::ok(-5), 10), 99999},
      {"no light count", make(6, false, Reduction::error(9999), none), 99999},
      {"no resistor count", make(5, false, Reduction::error(9999), none), 99999},
      {"no sky quality frequency", make(6, true, none, Reduction::error(536870910)), 99999},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NEAR(vyk::UpdateLight(c.in), c.expected, 1e-5);
  }
}

// The rain frequency is passed through unchanged, including an error reduction's -1, and labelled
// with one decimal.
TEST(UpdateRainFrequencyAndSupply, Table) {
  const auto rain = vyk::UpdateRainFrequency(Reduction::ok(2500));
  EXPECT_EQ(rain.Value_Rain, 2500);
  EXPECT_EQ(rain.LblRainF, QStringLiteral("2500.0"));
  EXPECT_EQ(vyk::UpdateRainFrequency(Reduction::error(-1)).Value_Rain, -1);

  // The supply is the reference scaled by 1023 over the count: 2.54 x 1023 / 512 = 5.075039,
  // labelled "5.08". A count of 0 or an error reduction gives the label "Error" and 5 V.
  const struct {
    Reduction count;
    double volts;
    const char* label;
  } supplies[] = {
      {Reduction::ok(0), 5, "Error"},
      {Reduction::error(0), 5, "Error"},
      {Reduction::ok(512), 5.075039, "5.08"},
      {Reduction::ok(1023), 2.54, "2.54"},
  };
  for (const auto& s : supplies) {
    const auto r = vyk::UpdateSupplyVoltage(s.count, 2.54);
    EXPECT_NEAR(r.SupplyVoltage, s.volts, 1e-6) << s.count.value;
    EXPECT_EQ(r.LblVref, QString::fromLatin1(s.label));
  }
}

TEST(ConvertSpeed, Table) {
  const struct {
    const char *from, *to;
    double in, out;
  } cases[] = {
      {"K", "m", 36, 10},          {"m", "K", 10, 36},          {"k", "K", 10, 18.52},
      {"K", "X", 5, 5},            {"X", "K", 5, 5},            {"K", "K", 7, 7},
      {"K", "M", 1.609344, 1},     {"M", "K", 1, 1.609344},     {"M", "m", 1, 0.44704},
      {"M", "k", 1, 0.868976},     {"m", "M", 1, 2.236936},     {"m", "k", 1, 1.943844},
      {"K", "k", 1.852, 1},        {"k", "M", 1, 1.150779},     {"k", "m", 3.6, 1.852},
      {"M", "M", 3, 3},            {"m", "m", 3, 3},            {"k", "k", 3, 3},
  };
  for (const auto& c : cases)
    EXPECT_NEAR(vyk::ConvertSpeed(QString::fromLatin1(c.from), QString::fromLatin1(c.to), c.in), c.out, 1e-6)
        << c.from << "->" << c.to;
}

// By default the sensor state is 1 and the ambient valid, which the humidity, dew point and
// sea-level gates all require; the last cases pass 0 or false to fail them.
vyk::HumidityDerivationInput humidity(double rh, double sensorT, double ta, QString unit = C, int state = 1,
                                      bool ambient = true) {
  vyk::HumidityDerivationInput in;
  in.HumiditySensorState = state;
  in.AmbientValid = ambient;
  in.Value_HumidityRel = rh;
  in.Value_HumSensTemp = sensorT;
  in.Value_Temp = ta;
  in.UnitTempStr = unit;
  return in;
}

// Humidity read at the sensor's temperature is re-expressed at the ambient: 50 % at 25 C becomes
// 68.29 % at 20 C, and 68 F gives the same result. Results are held to 5..95 %. The ambient must
// lie in -20..60 C and the reading in 0..100 %, otherwise there is no value.
TEST(CorrectHumidityToAmbient, Table) {
  const struct {
    const char* what;
    vyk::HumidityDerivationInput in;
    std::optional<double> expected;
  } cases[] = {
      {"50 % at the sensor's 25 C, ambient 20 C", humidity(50, 25, 20), 68.292019},
      {"the same with the ambient in F", humidity(50, 25, 68, F), 68.292019},
      {"sensor 10 C warmer: limited to 95", humidity(90, 30, 20), 95},
      {"0 % limited to 5", humidity(0, 20, 20), 5},
      {"ambient -20 C inside", humidity(50, -20, -20), 50},
      {"ambient 60 C inside", humidity(50, 60, 60), 50},
      {"ambient -20.1 C outside", humidity(50, 20, -20.1), std::nullopt},
      {"humidity above 100", humidity(100.1, 20, 20), std::nullopt},
      {"humidity -1", humidity(-1, 20, 20), std::nullopt},
      {"sensor off", humidity(50, 20, 20, C, 0), std::nullopt},
      {"no ambient", humidity(50, 20, 20, C, 1, false), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = vyk::CorrectHumidityToAmbient(c.in);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_NEAR(*got, *c.expected, 1e-5);
    }
  }
}

// The delta is ambient minus dew point, 20 - 9.270086 = 10.729914. In F the dew point is
// converted, 9.270086 x 1.8 + 32 = 48.686155, and the delta becomes 19.313845. Saturated air gives
// a delta of 0, and 0 % humidity has no dew point.
TEST(ComputeDewPoint, Table) {
  const struct {
    const char* what;
    vyk::HumidityDerivationInput in;
    bool valid;
    double dew, delta;
  } cases[] = {
      {"50 % at 20 C", humidity(50, 20, 20), true, 9.270086, 10.729914},
      {"50 % at 68 F", humidity(50, 20, 68, F), true, 48.686155, 19.313845},
      {"saturated air: dew point is the ambient", humidity(100, 20, 20), true, 20, 0},
      {"humidity 0 has no dew point", humidity(0, 20, 20), false, 0, 0},
      {"ambient -20.1 C", humidity(50, 20, -20.1), false, 0, 0},
      {"sensor off", humidity(50, 20, 20, C, 0), false, 0, 0},
      {"no ambient", humidity(50, 20, 20, C, 1, false), false, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = vyk::ComputeDewPoint(c.in);
    ASSERT_EQ(got.has_value(), c.valid);
    if (got) {
      EXPECT_NEAR(got->Value_DewPointT, c.dew, 1e-5);
      EXPECT_NEAR(got->Value_DewPointDelta, c.delta, 1e-5);
      EXPECT_GE(got->Value_DewPointDelta, 0);
    }
  }
}

// At altitude 0 the absolute pressure comes back unchanged; an ambient of 61 C, a sensor off or no
// valid ambient gives no result. The altitude is echoed back into Value_Altitude.
TEST(ComputeSeaLevelPressure, Table) {
  auto make = [](double abs, double alt, double ta, QString unit = C, int state = 1, bool ambient = true) {
    vyk::PressureDerivationInput in;
    in.PressureSensorState = state;
    in.AmbientValid = ambient;
    in.Value_AbsPressure = abs;
    in.AASL = alt;
    in.Value_Temp = ta;
    in.UnitTempStr = unit;
    return in;
  };
  const struct {
    const char* what;
    vyk::PressureDerivationInput in;
    std::optional<double> expected;
  } cases[] = {
      {"altitude 0: the absolute pressure", make(900, 0, 10), 900},
      {"1000 m, 900 hPa, 10 C: about 114 more", make(900, 1000, 10), 1014.052837},
      {"the same with the ambient in F", make(900, 1000, 50, F), 1014.052837},
      {"ambient 61 C", make(900, 1000, 61), std::nullopt},
      {"sensor off", make(900, 1000, 10, C, 0), std::nullopt},
      {"no ambient", make(900, 1000, 10, C, 1, false), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = vyk::ComputeSeaLevelPressure(c.in);
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (got) {
      EXPECT_NEAR(got->Value_RelPressure, *c.expected, 1e-5);
      EXPECT_EQ(got->Value_Altitude, c.in.AASL);
    }
  }
}

// A rounded negative zero prints as "0.0". Halves round away from zero (0.5 to "1", -0.5 to "-1").
// integerDigits pads with zeros after the sign, as in "-005.0". NaN and infinity give empty text,
// and very large values are written in full with no exponent.
TEST(FormatReading, Table) {
  const struct {
    double value;
    int decimals, integerDigits;
    const char* text;
  } cases[] = {
      {5.0750390625, 2, 1, "5.08"}, {-0.04, 1, 1, "0.0"},   {-12.34, 1, 1, "-12.3"}, {2500.4, 0, 1, "2500"},
      {0.5, 0, 1, "1"},             {-0.5, 0, 1, "-1"},     {1013.25, 1, 3, "1013.3"}, {900, 1, 3, "900.0"},
      {12.3, 1, 3, "012.3"},        {-5, 1, 3, "-005.0"},   {kNaN, 1, 1, ""},
      {std::numeric_limits<double>::infinity(), 0, 1, ""},
      {1e16, 1, 1, "10000000000000000.0"}, {-2.5e15, 2, 1, "-2500000000000000.00"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vyk::formatReading(c.value, c.decimals, c.integerDigits), QString::fromLatin1(c.text)) << c.value;
  // The window passes the user's decimal separator; nothing else changes.
  for (const QChar decimal : {QLatin1Char('.'), QLatin1Char(',')})
    for (const auto& c : cases)
      EXPECT_EQ(vyk::formatReading(c.value, c.decimals, c.integerDigits, decimal),
                QString::fromLatin1(c.text).replace(QLatin1Char('.'), decimal))
          << c.value << " with " << decimal.toLatin1();
}

}  // namespace
