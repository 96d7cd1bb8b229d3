// The station's conversions and condition updates, driven as a read cycle
// drives them: the sample stores are filled the way the replies fill them,
// then the conversions run in the cycle's order. What the window would show
// is followed through the views the steps return.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "measure/conversions.h"
#include "station/station.h"
#include "tests/support/measure_cycle.h"

using namespace vyk;

namespace {

const QString kDegC = QString(QChar(0x00BA)) + QStringLiteral("C");
// The wall clock the health figure is read at (a MASTER's figure does not
// depend on it).
constexpr qint64 kWallMs = 1762207200000;  // 2025-11-03 22:00 UTC

// A bar as the views leave it: each view writes over what the one before
// showed, as the window paints them. It starts as the cleared display, blank
// on grey.
struct ShownBar {
  std::array<QString, 3> text;
  std::array<BarColour, 3> colour{BarColour::Grey, BarColour::Grey, BarColour::Grey};

  void apply(const std::optional<BarView>& view) {
    if (!view) return;
    const BarView& v = *view;
    if (v.caption[2]) text[2] = *v.caption[2];
    if (v.caption[1]) text[1] = *v.caption[1];
    if (v.element1CopiesElement2) text[1] = text[2];
    if (v.caption[0]) text[0] = *v.caption[0];
    if (v.colour != BarColour::Keep)
      for (int i = 0; i < (v.element2Kept ? 2 : 3); ++i) colour[i] = v.colour;
  }
  bool allOf(BarColour c) const { return colour[0] == c && colour[1] == c && colour[2] == c; }
};

using Cycle = vyk::test::MeasureCycle;

class MeasureStation : public ::testing::Test {
 protected:
  void SetUp() override {
    st = Station{};
    // A running station that has decided since its Start.
    st.cycle.judgedSinceStart = true;
    s = StationSettings{};
    s.MasterRole = true;
    MeasureSettings& m = s.measure;
    m.UnitTempStr = QStringLiteral("C");
    m.CloudLimit = {-15, -5, 30};
    m.RainLimit = {2500, 2000, 400};
    m.DayLimit = {1000, 10, 0};
    m.WindLimit = {10, 40, 100};
    m.HumidityLimit = {50, 80};
    m.PressureLimit = {980, 1030};
    s.unknown.UnknowCloudGT = 30;
    s.unknown.UnknowRainLT = 400;
    s.unknown.UnknownDayGT = 60000;
    s.unknown.UnknownNoReading = 3;
    s.unknown.UnknownRS232NoError = 3;
    m.DarkReference = 19.6;
    m.CloudTempK = {33, 0, 4, 100, 100, 0, 0};
    m.ColorCloud = {"Clear", "Cloudy", "Overcast"};
    m.ColorRain = {"Dry", "Wet", "Rain"};
    m.ColorDay = {"Dark", "Light", "Very Light"};
    m.ColorWind = {"Calm", "Windy", "Very Windy"};
    m.ColorHumidity = {"Dry", "Normal", "Humid"};
    m.ColorPressure = {"Low", "Normal", "High"};
    m.StatsSigma = 1;
    m.SqmGain = 2.5;
    s.SkyQualityErrorValue = 536870910;
    m.CloudTempFactor = false;
    auto& u = st.unit;
    vyk::test::presetMeasureUnit(u);
    shown = {};
  }

  void feed(const Cycle& c) { vyk::test::feedMeasureCycle(st.unit, c); }

  // What the window keeps of the views.
  struct Shown {
    ShownBar cloud, rain, day, wind, rh, pressure;
    QString LblVref, LblSkyIRTemp, LblSkySensorTemp, LblRainF, BarTemperature0, BarDewPoint0, BarDewPointDelta0;
    std::optional<GustView> gust;
  } shown;

  void show(const MeasureView& v) {
    shown.cloud.apply(v.BarCloud);
    shown.rain.apply(v.BarRain);
    shown.day.apply(v.BarDay);
    shown.wind.apply(v.BarWindSpeed);
    shown.rh.apply(v.BarRH);
    shown.pressure.apply(v.BarAtmPres);
    if (v.LblVref) shown.LblVref = *v.LblVref;
    if (v.LblSkyIRTemp) shown.LblSkyIRTemp = *v.LblSkyIRTemp;
    if (v.LblSkySensorTemp) shown.LblSkySensorTemp = *v.LblSkySensorTemp;
    if (v.LblRainF) shown.LblRainF = *v.LblRainF;
    if (v.BarTemperature0) shown.BarTemperature0 = *v.BarTemperature0;
    if (v.dewPoint && !v.dewPoint->blankGrey) {
      if (v.dewPoint->temperature) shown.BarTemperature0 = *v.dewPoint->temperature;
      shown.BarDewPoint0 = v.dewPoint->dewPoint;
      shown.BarDewPointDelta0 = v.dewPoint->dewPointDelta;
    }
    if (v.BarWindGust) shown.gust = v.BarWindGust;
  }

  // The conversions at the end of a cycle, in the cycle's order.
  void convert() {
    show(st.UpdateSupplyVoltage(s));
    show(st.convertReadings(s));
  }

  void cycle(const Cycle& c) {
    feed(c);
    convert();
  }

  void humidity() {
    MeasureView v;
    st.UpdateHumidityCondition(s, v);
    show(v);
  }
  void pressure() {
    MeasureView v;
    st.UpdatePressureCondition(s, v);
    show(v);
  }

  // What a dead link leaves for the conversions: error values in every slot,
  // the wind above its ceiling and every Unknown counter at its limit.
  void deadLink() {
    vyk::test::forceDeadLink(st.unit, st.cycle);
    convert();
  }

  void evaluate() { st.EvaluateSafety(s, {1000, QDateTime(QDate(2024, 3, 5), QTime(22, 0))}); }

  static void expectBar(const ShownBar& bar, const QString& reading, const QString& caption, BarColour colour) {
    EXPECT_EQ(bar.text[0], reading);
    EXPECT_EQ(bar.text[2], caption);
    EXPECT_EQ(bar.text[1], caption);
    EXPECT_TRUE(bar.allOf(colour));
  }

  Station st;
  StationSettings s;
};

}  // namespace

// ------------------------------------------------------------------ cloud

TEST_F(MeasureStation, SkyCorrectionUsesTheAmbientTemperature) {
  s.measure.CloudTempFactor = true;
  cycle(Cycle{});  // ambient 10 from the humidity sensor
  EXPECT_TRUE(st.valid.AmbientValid);
  EXPECT_DOUBLE_EQ(st.readings.Value_Temp, 10);
  // Td = 0.33 * 10 + 0.04 * e^1
  EXPECT_NEAR(st.readings.Value_Cloud, -25 - (3.3 + 0.04 * std::exp(1.0)), 1e-9);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 1);
}

// Without a humidity sensor the first cycle after a start corrects the sky
// with the infrared sensor's body temperature of that same cycle, and each
// later cycle with its own.
TEST_F(MeasureStation, AmbientWithoutHumiditySensorIsThisCyclesInfraredBody) {
  st.unit.RHTempValid = false;
  st.unit.HumiditySensorState = 0;
  s.measure.CloudTempFactor = true;
  ASSERT_FALSE(st.valid.SensorTempValid);
  cycle(Cycle{});
  EXPECT_TRUE(st.valid.AmbientValid);
  EXPECT_DOUBLE_EQ(st.readings.Value_Temp, 10);
  EXPECT_EQ(shown.BarTemperature0, QStringLiteral("10.0 ") + kDegC);
  EXPECT_NEAR(st.readings.Value_Cloud, -25 - (3.3 + 0.04 * std::exp(1.0)), 1e-9);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 1);
  Cycle warmer;
  warmer.sensorC = 0;
  cycle(warmer);
  EXPECT_DOUBLE_EQ(st.readings.Value_Temp, 0);
  EXPECT_NEAR(st.readings.Value_Cloud, -25 - 0.04, 1e-9);
}

TEST_F(MeasureStation, SkyCorrectionWithoutAmbientIsNoReading) {
  // No humidity sensor and an infrared body that gives no reading: the
  // correction has no ambient temperature to work with.
  st.unit.RHTempValid = false;
  st.unit.HumiditySensorState = 0;
  s.measure.CloudTempFactor = true;
  Cycle noBody;
  noBody.sensorC = std::nullopt;  // no sample: the error value, 999 degrees
  cycle(noBody);
  EXPECT_FALSE(st.valid.AmbientValid);
  EXPECT_EQ(shown.BarTemperature0, QStringLiteral("N.A."));
  EXPECT_GE(st.readings.Value_Cloud, 900);
  EXPECT_NE(st.conditions.Vyk_CloudCondition, 1);
  // The next cycle reads the infrared body again.
  cycle(Cycle{});
  EXPECT_TRUE(st.valid.AmbientValid);
  EXPECT_NEAR(st.readings.Value_Cloud, -25 - (3.3 + 0.04 * std::exp(1.0)), 1e-9);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 1);
}

TEST_F(MeasureStation, OffsetsAreTakenOffOnce) {
  st.unit.RHTempValid = false;  // ambient from the infrared sensor's body
  s.measure.AmbTempOffset = 2;
  s.measure.IRTempOffset = 1.5;
  cycle(Cycle{});
  cycle(Cycle{});
  EXPECT_DOUBLE_EQ(st.readings.Value_CloudTemp, 8);
  EXPECT_DOUBLE_EQ(st.readings.Value_Temp, 8);
  EXPECT_EQ(shown.BarTemperature0, QStringLiteral("8.0 ") + kDegC);
  EXPECT_DOUBLE_EQ(st.readings.Value_CloudRaw, -26.5);
  EXPECT_EQ(shown.LblSkySensorTemp, QStringLiteral("10.0"));
}

TEST_F(MeasureStation, AmbientThermistorOfOldUnits) {
  st.unit.FirmwareMajor = 2;
  st.unit.RHTempValid = false;
  Cycle c;
  c.ambientCount = 512;
  cycle(c);
  EXPECT_TRUE(st.valid.AmbientValid);
  EXPECT_NEAR(st.readings.Value_Temp, 25.2, 0.05);
  c.ambientCount = std::nullopt;  // the thermistor went silent
  cycle(c);
  EXPECT_FALSE(st.valid.AmbientValid);
}

// A sensor that stops answering: the store that received nothing this cycle
// must not be reduced from the samples of earlier cycles.
TEST_F(MeasureStation, SilentSkySensorTurnsUnknownAfterUnknownNoReading) {
  cycle(Cycle{});
  ASSERT_EQ(st.conditions.Vyk_CloudCondition, 1);
  evaluate();  // the decision's safety value of a known level
  ASSERT_EQ(st.safety.Vyk_CloudSafe, 1);
  Cycle silent;
  silent.skyC = std::nullopt;
  const qint32 levels[] = {3, 3, 0, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    cycle(silent);
    EXPECT_GE(st.readings.Value_Cloud, 900);
    EXPECT_EQ(st.conditions.Vyk_CloudCondition, levels[i]);
  }
  expectBar(shown.cloud, shown.cloud.text[0], QStringLiteral("Unknown"), BarColour::Unknown);
  EXPECT_EQ(st.safety.Vyk_CloudSafe, 0);
  EXPECT_EQ(conditionText(st.conditions.Vyk_CloudCondition, s.measure.ColorCloud), QStringLiteral("Unknown"));
  EXPECT_EQ(st.SecondsSinceGoodData(s, kWallMs), 1000);
  // It answers again: classified at once.
  cycle(Cycle{});
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 1);
  EXPECT_EQ(st.cycle.CloudUnknownCount, 0);
  EXPECT_EQ(st.SecondsSinceGoodData(s, kWallMs), 3);
}

TEST_F(MeasureStation, SilentRainSensorHoldsItsLevelThenTurnsUnknown) {
  cycle(Cycle{});
  ASSERT_EQ(st.conditions.Vyk_RainCondition, 1);
  Cycle silent;
  silent.rainHz = std::nullopt;
  const qint32 levels[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    cycle(silent);
    EXPECT_DOUBLE_EQ(st.readings.Value_Rain, -1);
    EXPECT_EQ(st.conditions.Vyk_RainCondition, levels[i]);
  }
  EXPECT_EQ(shown.rain.text[2], QStringLiteral("Unknown"));
}

// A Start keeps no level of the run before it: a rain or light reading that
// sets no level (implausible within its count, or in no band) leaves the
// level Unknown after a Start, never the level the last run ended on.
TEST_F(MeasureStation, AStartKeepsNoRainOrLightLevelOfTheRunBefore) {
  cycle(Cycle{});
  ASSERT_EQ(st.conditions.Vyk_RainCondition, 1);
  ASSERT_EQ(st.conditions.Vyk_DayCondition, 1);
  st.startRun();
  st.cycle.RainUnknownCount = st.cycle.DayUnknownCount = 0;  // as the Start sets them
  Cycle unsure;
  unsure.rainHz = 300;  // below the rain's Unknown threshold: no level within its count
  cycle(unsure);
  EXPECT_EQ(st.cycle.RainUnknownCount, 1);
  EXPECT_EQ(st.conditions.Vyk_RainCondition, 0);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 1);  // the sky's reading sets its level at once
  EXPECT_EQ(st.conditions.Vyk_DayCondition, 1);
}

// ------------------------------------------------------------------- rain

TEST_F(MeasureStation, RainLevelsByFrequency) {
  const struct {
    double hz;
    qint32 level;
    const char* caption;
  } cases[] = {{3400, 1, "Dry"}, {2500, 1, "Dry"}, {2200, 2, "Wet"}, {1000, 3, "Rain"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hz);
    Cycle cy;
    cy.rainHz = c.hz;
    cycle(cy);
    EXPECT_DOUBLE_EQ(st.readings.Value_Rain, c.hz);
    EXPECT_EQ(st.conditions.Vyk_RainCondition, c.level);
    expectBar(shown.rain, QString::number(c.hz, 'f', 0), QString::fromLatin1(c.caption), levelColour(c.level));
    EXPECT_EQ(shown.LblRainF, QString::number(c.hz, 'f', 1));
  }
}

TEST_F(MeasureStation, RainSensorTemperatureAndSupply) {
  Cycle c;
  c.rainTempCount = 991;  // no thermistor reading: the count itself
  c.supplyCount = 512;
  cycle(c);
  EXPECT_DOUBLE_EQ(st.readings.Value_RainTemp, 991);
  EXPECT_NEAR(st.readings.SupplyVoltage, 1023 * 2.54 / 512, 1e-9);
  EXPECT_EQ(shown.LblVref, QStringLiteral("5.08"));
  c.supplyCount = std::nullopt;
  cycle(c);
  EXPECT_DOUBLE_EQ(st.readings.SupplyVoltage, 5);
  EXPECT_EQ(shown.LblVref, QStringLiteral("Error"));
}

// ------------------------------------------------------------------ light

namespace {

using vyk::test::LightMode;
using vyk::test::hzForMagnitude;

class LightModes : public MeasureStation {
 protected:
  void useMode(LightMode mode) {
    vyk::test::useLightMode(st.unit, mode);
    s.measure.DayLimit = vyk::test::lightLimitsFor(mode);
  }
  void lightCycle(LightMode mode, double sample) { cycle(vyk::test::lightCycleOf(mode, sample)); }
};


// The resistor count of a resistance in kilohms (pull-up 56).
double countForKilohms(double r) { return 1023.0 * r / (r + 56.0); }

}  // namespace

TEST_F(LightModes, DarkLightVeryLightInEachMode) {
  const struct {
    LightMode mode;
    double sample;  // store "4" or "8"
    qint32 level;
    const char* caption;
  } cases[] = {
      {LightMode::Resistor, countForKilohms(3000), 1, "Dark"},
      {LightMode::Resistor, countForKilohms(50), 2, "Light"},
      {LightMode::Resistor, countForKilohms(2), 3, "Very Light"},
      {LightMode::Count, 10, 1, "Dark"},
      {LightMode::Count, 5000, 2, "Light"},
      {LightMode::Count, 30000, 3, "Very Light"},
      {LightMode::SkyQuality, hzForMagnitude(20.5), 1, "Dark"},
      {LightMode::SkyQuality, hzForMagnitude(15), 2, "Light"},
      {LightMode::SkyQuality, hzForMagnitude(5), 3, "Very Light"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(QStringLiteral("mode %1 level %2").arg(int(c.mode)).arg(c.level).toStdString());
    useMode(c.mode);
    lightCycle(c.mode, c.sample);
    EXPECT_EQ(st.conditions.Vyk_DayCondition, c.level);
    EXPECT_EQ(shown.day.text[2], QString::fromLatin1(c.caption));
    EXPECT_EQ(shown.day.text[1], QString::fromLatin1(c.caption));
    EXPECT_TRUE(shown.day.allOf(levelColour(c.level)));
    EXPECT_TRUE(shown.day.text[0].endsWith(QStringLiteral("\n\r(K)")));
  }
  // Sky quality shows two decimals.
  useMode(LightMode::SkyQuality);
  lightCycle(LightMode::SkyQuality, hzForMagnitude(20.5));
  EXPECT_NEAR(st.readings.Value_Day, 20.5, 1e-9);
  EXPECT_EQ(shown.day.text[0], QStringLiteral("20.50\n\r(K)"));
}

TEST_F(LightModes, DeadLinkGivesUnknownLightInEveryMode) {
  for (LightMode mode : {LightMode::Resistor, LightMode::Count, LightMode::SkyQuality}) {
    SCOPED_TRACE(int(mode));
    SetUp();
    useMode(mode);
    lightCycle(mode, mode == LightMode::SkyQuality ? hzForMagnitude(20.5) : 10);
    ASSERT_NE(st.conditions.Vyk_DayCondition, 0);
    deadLink();
    EXPECT_EQ(st.conditions.Vyk_DayCondition, 0);
    EXPECT_EQ(shown.day.text[2], QStringLiteral("Unknown"));
    EXPECT_TRUE(shown.day.allOf(BarColour::Unknown));
  }
}

// ------------------------------------------------------------------- wind

TEST_F(MeasureStation, WindLevels) {
  const struct {
    double wind, gust;
    qint32 level;
    const char* speedCaption;
    double gustShown;
  } cases[] = {
      {5, 5, 1, "Calm", 5},
      {20, 25, 2, "Windy", 25},
      {60, 30, 3, "Very Windy", 60},  // a gust below the speed is raised to it
      {5, 30, 2, "Calm", 30},         // the speed bar follows the speed, the level the gust
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.wind);
    st.unit.Value_Wind = c.wind;
    st.unit.Value_Gust = c.gust;
    cycle(Cycle{});
    EXPECT_EQ(st.conditions.Vyk_WindCondition, c.level);
    EXPECT_DOUBLE_EQ(st.unit.Value_Gust, c.gustShown);
    EXPECT_EQ(shown.wind.text[2], QString::fromLatin1(c.speedCaption));
    EXPECT_EQ(shown.wind.text[1], QString::fromLatin1(c.speedCaption));
    EXPECT_EQ(shown.wind.text[0], QString::number(c.wind, 'f', 1));
    ASSERT_TRUE(shown.gust);
    EXPECT_EQ(shown.gust->caption, QString::number(c.gustShown, 'f', 1));
    EXPECT_EQ(shown.gust->colour, levelColour(c.level));
    EXPECT_EQ(conditionText(st.conditions.Vyk_WindCondition, s.measure.ColorWind), s.measure.ColorWind[c.level - 1]);
  }
}

// ------------------------------------------------- humidity and pressure

TEST_F(MeasureStation, HumidityLevels) {
  st.valid.AmbientValid = true;
  st.readings.Value_Temp = 20;
  const struct {
    double rh;
    qint32 level;
    const char* caption;
  } cases[] = {
      {30, 1, "Dry"}, {-5, 1, "Dry"}, {60, 2, "Normal"}, {100, 3, "Humid"}, {100.1, 0, "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rh);
    st.unit.Value_HumidityRel = c.rh;
    humidity();
    EXPECT_EQ(st.conditions.Vyk_HumidityCondition, c.level);
    EXPECT_EQ(shown.rh.text[2], QStringLiteral("RH ") + QString::fromLatin1(c.caption));
    EXPECT_EQ(shown.rh.text[1], QString::fromLatin1(c.caption));
    EXPECT_EQ(shown.rh.text[0], QString::number(c.rh, 'f', 0) + QLatin1Char('%'));
    EXPECT_TRUE(shown.rh.allOf(levelColour(c.level)));
  }
  // 50 % at 20 °C: dew point about 9.27 °C.
  st.unit.Value_HumidityRel = 50;
  humidity();
  EXPECT_TRUE(st.cycle.HumidityDerivedValid);
  EXPECT_NEAR(st.readings.Value_DewPointT, 9.27, 0.01);
  EXPECT_EQ(shown.BarDewPoint0, QStringLiteral("9.3 ") + kDegC);
  EXPECT_EQ(shown.BarDewPointDelta0, QStringLiteral("10.7 ") + kDegC);
  EXPECT_EQ(shown.BarTemperature0, QStringLiteral("20.0 ") + kDegC);
}

TEST_F(MeasureStation, HumiditySensorOffBlanksTheBarsAndKeepsTheLevel) {
  st.valid.AmbientValid = true;
  st.unit.Value_HumidityRel = 60;
  humidity();
  ASSERT_EQ(st.conditions.Vyk_HumidityCondition, 2);
  evaluate();
  ASSERT_EQ(st.safety.Vyk_HumiditySafe, 1);
  st.unit.HumiditySensorState = 0;
  humidity();
  EXPECT_EQ(st.conditions.Vyk_HumidityCondition, 2);
  EXPECT_EQ(st.safety.Vyk_HumiditySafe, 1);
  expectBar(shown.rh, QString(), QString(), BarColour::Grey);
  // A level again, then the ambient temperature goes missing: nothing changes.
  st.unit.HumiditySensorState = 1;
  humidity();
  ASSERT_EQ(shown.rh.text[2], QStringLiteral("RH Normal"));
  st.valid.AmbientValid = false;
  st.unit.Value_HumidityRel = 95;
  humidity();
  EXPECT_EQ(st.conditions.Vyk_HumidityCondition, 2);
  EXPECT_EQ(shown.rh.text[0], QStringLiteral("60%"));
  EXPECT_EQ(shown.rh.text[1], QStringLiteral("Normal"));
  EXPECT_EQ(shown.rh.text[2], QStringLiteral("RH Normal"));
  EXPECT_TRUE(shown.rh.allOf(BarColour::Level2));
}

// A humidity or pressure sensor that fails, or an ambient temperature that
// goes missing, leaves the level where it was: an UNSAFE that level holds
// stands until a reading says otherwise.
TEST_F(MeasureStation, FailedHumidityOrPressureSensorKeepsTheUnsafeItsLevelHolds) {
  auto& u = st.unit;
  const struct {
    const char* what;
    bool humidity;
    std::function<void()> fail;
  } cases[] = {
      {"humidity sensor off", true, [&] { u.HumiditySensorState = 0; u.Value_HumidityRel = 50; }},
      {"humidity without a reading", true, [&] { u.Value_HumidityRel = -1; }},
      {"humidity without ambient temperature", true, [&] { st.valid.AmbientValid = false; }},
      {"pressure sensor off", false, [&] { u.PressureSensorState = 0; u.Value_RelPressure = 1000; }},
      {"pressure without a reading", false, [&] { u.Value_RelPressure = -1; }},
      {"pressure without ambient temperature", false, [&] { st.valid.AmbientValid = false; }},
  };
  s.decision.UnKnownUnsafe = false;
  s.decision.SafeDelayVal = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    st.valid.AmbientValid = true;
    u.HumiditySensorState = 1;
    u.Value_HumidityRel = 95;
    u.PressureSensorState = 1;
    u.Value_RelPressure = 1100;
    s.decision.CheckHumidity = {false, false, c.humidity};
    s.decision.CheckPressure = {false, false, !c.humidity};
    auto update = [&] { c.humidity ? humidity() : pressure(); };
    auto level = [&] { return c.humidity ? st.conditions.Vyk_HumidityCondition : st.conditions.Vyk_PressureCondition; };
    auto safety = [&] { return c.humidity ? st.safety.Vyk_HumiditySafe : st.safety.Vyk_PressureSafe; };
    update();
    evaluate();
    ASSERT_EQ(level(), 3);
    ASSERT_TRUE(st.safety.Value_Unsafe);
    c.fail();
    for (int reading = 0; reading < 11; ++reading) {
      update();
      evaluate();
    }
    EXPECT_EQ(level(), 3);
    EXPECT_EQ(safety(), SafeCondUnsafe);
    EXPECT_TRUE(st.safety.Value_Unsafe);
  }
}

TEST_F(MeasureStation, HumidityCorrectedToAmbient) {
  st.valid.AmbientValid = true;
  st.readings.Value_Temp = 20;
  st.unit.Value_HumSensTemp = 25;
  st.unit.HumSensTempRead = true;
  st.unit.Value_HumidityRel = 50;
  st.CorrectHumidityToAmbient(s);
  EXPECT_TRUE(st.cycle.HumidityDerivedValid);
  EXPECT_NEAR(st.unit.Value_HumidityRel, 50 * std::exp(5 * 0.06235398), 1e-9);
  st.valid.AmbientValid = false;
  st.unit.Value_HumidityRel = 50;
  st.CorrectHumidityToAmbient(s);
  EXPECT_FALSE(st.cycle.HumidityDerivedValid);
  EXPECT_DOUBLE_EQ(st.unit.Value_HumidityRel, 50);
  // A humidity-sensor temperature never read since the Start corrects
  // nothing: the reading waits for the cycle's own.
  st.valid.AmbientValid = true;
  st.unit.HumiditySensorState = 1;
  st.unit.HumSensTempRead = false;
  st.CorrectHumidityToAmbient(s);
  EXPECT_FALSE(st.cycle.HumidityDerivedValid);
  EXPECT_TRUE(st.cycle.humidityAwaitsAmbient);
  EXPECT_DOUBLE_EQ(st.unit.Value_HumidityRel, 50);
}

TEST_F(MeasureStation, PressureLevelsAndSeaLevel) {
  st.valid.AmbientValid = true;
  st.readings.Value_Temp = 10;
  const struct {
    double hpa;
    qint32 level;
    const char* caption;
  } cases[] = {
      {950, 1, "Low"}, {1013, 2, "Normal"}, {1040, 3, "High"}, {800, 1, "Low"}, {799.9, 0, "Unknown"}, {1200, 0, "Unknown"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hpa);
    st.unit.Value_AbsPressure = c.hpa;
    st.ComputeSeaLevelPressure(s);  // altitude 0: the same pressure
    EXPECT_DOUBLE_EQ(st.unit.Value_RelPressure, c.hpa);
    pressure();
    EXPECT_EQ(st.conditions.Vyk_PressureCondition, c.level);
    expectBar(shown.pressure, QString::number(c.hpa, 'f', 1) + QStringLiteral(" HPa"), QString::fromLatin1(c.caption),
              levelColour(c.level));
  }
  s.measure.AASL = 1000;
  st.unit.Value_AbsPressure = 900;
  st.ComputeSeaLevelPressure(s);
  EXPECT_DOUBLE_EQ(st.readings.Value_Altitude, 1000);
  EXPECT_NEAR(st.unit.Value_RelPressure - 900, 114, 2);
}

// Cycles without an ambient temperature on a unit without humidity and
// pressure sensors: nothing is there to be Unknown, the bars stay blank.
// Outside -20..60 °C ambient the sea-level pressure is not derived and keeps
// an older value: the level classified from it is no reading of this cycle.
TEST_F(MeasureStation, ASeaLevelPressureNotDerivedThisCycleBacksNoLevel) {
  st.valid.AmbientValid = true;
  st.unit.PressureSensorState = 1;
  st.readings.Value_Temp = 10;
  st.unit.Value_AbsPressure = 950;
  st.ComputeSeaLevelPressure(s);
  pressure();
  ASSERT_EQ(st.conditions.Vyk_PressureCondition, 1);
  ASSERT_TRUE(st.unit.PressureEvidence.read);
  const struct {
    double ambientC;
    bool derived;
  } cases[] = {{-25, false}, {-20, true}, {60, true}, {61, false}, {10, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.ambientC);
    st.beginCycle();
    st.readings.Value_Temp = c.ambientC;
    st.unit.Value_AbsPressure = 1013;
    st.ComputeSeaLevelPressure(s);
    pressure();
    EXPECT_DOUBLE_EQ(st.unit.Value_RelPressure, c.derived ? 1013 : 950);
    EXPECT_TRUE(st.unit.PressureEvidence.seen);
    EXPECT_EQ(st.unit.PressureEvidence.read, c.derived);
    st.unit.Value_AbsPressure = 950;  // back to the older value for the next row
    st.readings.Value_Temp = 10;
    st.ComputeSeaLevelPressure(s);
  }
}

TEST_F(MeasureStation, BarsOfSensorsNotFittedStayBlankWithoutAmbient) {
  auto& u = st.unit;
  u.HumiditySensorState = 0;
  u.PressureSensorState = 0;
  u.RHTempValid = false;
  Cycle noAmbient;
  noAmbient.sensorC = std::nullopt;
  for (int i = 0; i < 2; ++i) {
    cycle(noAmbient);
    ASSERT_FALSE(st.valid.AmbientValid);
    expectBar(shown.rh, QString(), QString(), BarColour::Grey);
    expectBar(shown.pressure, QString(), QString(), BarColour::Grey);
  }
}

// A cycle without any ambient temperature leaves the humidity and pressure
// levels of an earlier cycle.
TEST_F(MeasureStation, CycleWithoutAmbientKeepsHumidityAndPressureLevels) {
  cycle(Cycle{});
  humidity();
  pressure();
  ASSERT_EQ(st.conditions.Vyk_HumidityCondition, 2);
  ASSERT_EQ(st.conditions.Vyk_PressureCondition, 2);
  st.unit.RHTempValid = false;
  Cycle c;
  c.sensorC = std::nullopt;  // the infrared body reads 999: no source either
  cycle(c);
  cycle(c);
  EXPECT_FALSE(st.valid.AmbientValid);
  EXPECT_EQ(shown.BarTemperature0, QStringLiteral("N.A."));
  EXPECT_DOUBLE_EQ(st.readings.Value_Temp, 20);
  EXPECT_EQ(st.conditions.Vyk_HumidityCondition, 2);
  EXPECT_EQ(st.conditions.Vyk_PressureCondition, 2);
}

// --------------------------------------------------------- the REMOTE role

TEST_F(MeasureStation, RemoteRoleClassifiesTheMastersReadings) {
  s.MasterRole = false;
  st.readings.Value_CloudRaw = -8;
  st.readings.Value_Rain = 1000;
  st.readings.Value_Day = 50;
  cycle(Cycle{});  // the stores are not the REMOTE's business
  EXPECT_DOUBLE_EQ(st.readings.Value_Cloud, -8);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 2);
  EXPECT_EQ(st.conditions.Vyk_RainCondition, 3);
  EXPECT_EQ(st.conditions.Vyk_DayCondition, 2);
  EXPECT_TRUE(shown.LblSkyIRTemp.isEmpty());
}

// A sky that no infrared thermometer reads (below the infrared floor, below
// absolute zero, or not a number), or a sensor body that cold, is never a
// clear sky: after an overcast start the cloud level turns Unknown at once,
// the health figure says 1000 and the decision stays UNSAFE. The MASTER
// judges the samples it reduced, the REMOTE the readings the MASTER's file
// gave it, by the same rule. A real cold sky stays clear.
TEST_F(MeasureStation, ImpossibleSkyIsUnknownAtOnceInBothRoles) {
  const double kNaN = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* what;
    double skyC;
    double bodyC;
    bool fromRawSample;  // the MASTER's store holds -999999 hundredths
    bool masterToo;      // a MASTER's store cannot hold what is not a number
    bool impossible;
  };
  const Case cases[] = {
      {"sky -300", -300, 10, false, true, true},
      {"sky -9999", -9999, 10, false, true, true},
      {"sample -999999 of a corrupted answer", -9999.99, 10, true, true, true},
      {"sky just below absolute zero", -273.16, 10, false, true, true},
      {"sky just below the infrared floor", kInfraredFloorC - 0.1, 10, false, true, true},
      {"sky not a number", kNaN, 10, false, false, true},
      {"sensor body -300 under a cold sky", -45, -300, false, true, true},
      {"sensor body not a number", -45, kNaN, false, false, true},
      {"a real cold sky stays clear", -45, 10, false, true, false},
      {"the coldest sky the thermometer reads stays clear", kInfraredFloorC, 10, false, true, false},
  };
  for (const bool master : {true, false}) {
    for (const Case& c : cases) {
      if (master && !c.masterToo) continue;
      SCOPED_TRACE(std::string(master ? "MASTER: " : "REMOTE: ") + c.what);
      SetUp();
      s.MasterRole = master;
      s.decision.CheckCloud = {false, true, true};
      s.decision.UnKnownUnsafe = true;
      st.run.IsRunning = true;
      st.safety.resetForStart({1000, QDateTime(QDate(2024, 3, 5), QTime(22, 0))});
      // An overcast start.
      Cycle overcast;
      overcast.skyC = 5;
      if (!master) {  // what the MASTER's file gave: dry and dark
        st.readings.Value_CloudRaw = 5;
        st.readings.Value_CloudTemp = 10;
        st.readings.Value_Rain = 3000;
        st.readings.Value_Day = 3000;
      }
      cycle(overcast);
      evaluate();
      ASSERT_EQ(st.conditions.Vyk_CloudCondition, 3);
      ASSERT_TRUE(st.safety.Value_Unsafe);

      Cycle next;
      next.skyC = c.fromRawSample ? std::nullopt : std::optional(c.skyC);
      next.sensorC = c.bodyC;
      if (master) {
        feed(next);
        if (c.fromRawSample)
          for (int i = 0; i < 5; ++i) st.unit.samples.SkyIR.add(-999999);
      } else {
        st.readings.Value_CloudRaw = c.skyC;
        st.readings.Value_CloudTemp = c.bodyC;
      }
      convert();
      evaluate();
      if (c.impossible) {
        EXPECT_EQ(st.conditions.Vyk_CloudCondition, 0);
        EXPECT_EQ(shown.cloud.text[2], QStringLiteral("Unknown"));
        EXPECT_EQ(st.SecondsSinceGoodData(s, kWallMs), 1000);
        EXPECT_EQ(st.safety.Vyk_CloudSafe, SafeCondUnknown);
        EXPECT_TRUE(st.safety.Value_Unsafe);
      } else {
        EXPECT_EQ(st.conditions.Vyk_CloudCondition, 1);
        EXPECT_EQ(st.SecondsSinceGoodData(s, kWallMs), 3);
        EXPECT_FALSE(st.safety.Value_Unsafe);
      }
    }
  }
}

// The same floor in the Fahrenheit display unit: -300 °C is -508 °F.
TEST_F(MeasureStation, ImpossibleSkyInFahrenheit) {
  s.measure.UnitTempStr = QStringLiteral("F");
  s.measure.CloudLimit = {5, 23, 86};
  s.unknown.UnknowCloudGT = 86;
  Cycle c;
  c.skyC = -300;
  cycle(c);
  EXPECT_NEAR(st.readings.Value_Cloud, -508, 1e-9);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 0);
  EXPECT_EQ(st.SecondsSinceGoodData(s, kWallMs), 1000);
  c.skyC = -60;  // -76 °F: a real sky
  cycle(c);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 1);
  EXPECT_EQ(st.SecondsSinceGoodData(s, kWallMs), 3);
}

// A sensor body below the infrared floor is no ambient temperature: without
// a humidity sensor the ambient is missing ("N.A."), so neither the sky
// correction nor the rain-sensor heater works from it.
TEST_F(MeasureStation, ImpossibleSensorBodyIsNoAmbientTemperature) {
  st.unit.RHTempValid = false;
  st.unit.HumiditySensorState = 0;
  Cycle c;
  c.sensorC = -300;
  cycle(c);
  EXPECT_FALSE(st.valid.AmbientValid);
  EXPECT_EQ(shown.BarTemperature0, QStringLiteral("N.A."));
  EXPECT_NE(st.readings.Value_Temp, -300);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 0);
  cycle(Cycle{});
  EXPECT_TRUE(st.valid.AmbientValid);
  EXPECT_DOUBLE_EQ(st.readings.Value_Temp, 10);
  EXPECT_EQ(st.conditions.Vyk_CloudCondition, 1);
}

// A switch of a display unit converts what the station holds in the old
// unit, and only that: the temperature switch the cloud and temperature
// graphs, the speed switch the wind averaging window (not its slot 0) and the
// wind graph.
TEST(StationUnitSwitch, ConvertsWhatTheStationHoldsInTheOldUnitOnly) {
  Station st;
  for (GraphKind kind : {GraphKind::Cloud, GraphKind::Temp, GraphKind::Wind, GraphKind::Humidity})
    ASSERT_TRUE(st.graphStore(kind).append(4, 1.0, 10));
  st.unit.WindAverageBuffer = {7, 36, 72};

  st.convertTemperatureUnit(QStringLiteral("C"), QStringLiteral("F"));
  const std::pair<GraphKind, double> afterTemperature[] = {
      {GraphKind::Cloud, 50}, {GraphKind::Temp, 50}, {GraphKind::Wind, 10}, {GraphKind::Humidity, 10}};
  for (const auto& [kind, value] : afterTemperature) EXPECT_DOUBLE_EQ(st.graphStore(kind).valueAt(1), value) << int(kind);
  EXPECT_EQ(st.unit.WindAverageBuffer, (std::vector<double>{7, 36, 72}));

  st.convertSpeedUnit(QStringLiteral("K"), QStringLiteral("m"));
  EXPECT_EQ(st.unit.WindAverageBuffer[0], 7) << "slot 0 holds no reading";
  EXPECT_DOUBLE_EQ(st.unit.WindAverageBuffer[1], 10);
  EXPECT_DOUBLE_EQ(st.unit.WindAverageBuffer[2], 20);
  EXPECT_NEAR(st.graphStore(GraphKind::Wind).valueAt(1), 10 * 1000.0 / 3600, 1e-9);
  EXPECT_DOUBLE_EQ(st.graphStore(GraphKind::Cloud).valueAt(1), 50);
}


// A switch of the temperature unit puts every temperature the station holds
// into the new unit at once, the dew point's distance from the ambient as a
// difference; what stands for no reading and is the same number in every
// unit keeps its value. Switching back restores each.
TEST(StationUnitSwitch, EveryHeldTemperatureIsInTheUnitInForceAtOnce) {
  const struct {
    const char* what;
    double ReadingValues::*reading;
    double celsius, fahrenheit;
    bool ambientStandIn;
  } cases[] = {
      {"ambient", &ReadingValues::Value_Temp, 10, 50, false},
      {"sky", &ReadingValues::Value_Cloud, -25, -13, false},
      {"raw sky", &ReadingValues::Value_CloudRaw, -20, -4, false},
      {"sensor body", &ReadingValues::Value_CloudTemp, 12, 53.6, false},
      {"rain sensor", &ReadingValues::Value_RainTemp, 16, 60.8, false},
      {"dew point", &ReadingValues::Value_DewPointT, -1.5, 29.3, false},
      {"dew point's distance", &ReadingValues::Value_DewPointDelta, 11.5, 20.7, false},
      // No reading, but in the display unit, as a cycle in either unit gives it.
      {"sky without a reading", &ReadingValues::Value_CloudRaw, 999, 1830.2, false},
      {"ambient without a source", &ReadingValues::Value_Temp, 20, 20, true},
      {"REMOTE's sky marker", &ReadingValues::Value_Cloud, kRemoteUnknownSky, kRemoteUnknownSky, false},
      {"rain-sensor count", &ReadingValues::Value_RainTemp, 995, 995, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Station st;
    st.valid.AmbientStandIn = c.ambientStandIn;
    st.readings.*c.reading = c.celsius;
    st.convertTemperatureUnit(QStringLiteral("C"), QStringLiteral("F"));
    EXPECT_NEAR(st.readings.*c.reading, c.fahrenheit, 1e-9);
    st.convertTemperatureUnit(QStringLiteral("F"), QStringLiteral("C"));
    EXPECT_NEAR(st.readings.*c.reading, c.celsius, 1e-9);
  }
}

// A switch of the speed unit puts the wind and gust readings into the new
// unit with the averaging window; the error speed above the plausible
// ceiling (the same number in every unit) keeps its value.
TEST(StationUnitSwitch, WindAndGustAreInTheUnitInForceAtOnce) {
  const struct {
    const char* what;
    double wind, gust;
    double windAfter, gustAfter;
  } cases[] = {
      {"readings", 36, 72, 10, 20},
      {"error speed", 159, 159, 159, 159},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Station st;
    st.unit.Value_Wind = c.wind;
    st.unit.Value_Gust = c.gust;
    st.convertSpeedUnit(QStringLiteral("K"), QStringLiteral("m"), 150);
    EXPECT_NEAR(st.unit.Value_Wind, c.windAfter, 1e-9);
    EXPECT_NEAR(st.unit.Value_Gust, c.gustAfter, 1e-9);
  }
}
