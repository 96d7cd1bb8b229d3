// The main window's conversions and condition displays, driven as a read
// cycle drives them: the sample stores are filled the way the replies fill
// them, then the conversions run in the cycle's order.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/helpers.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"
#include "tests/support/widget_colours.h"
#include "tests/support/loaded_window.h"
#include "tools/simunit/lib/conversions.h"

namespace {

using vyk::VykNimbrelForm;

// Temperature suffix built from one code point and a letter, compared against the tails of the
// window's Celsius reading texts; kDegF does the same for Fahrenheit.
const QString kDegC = QString(QChar(0x00BA)) + QStringLiteral("C");
const QString kDegF = QString(QChar(0x00BA)) + QStringLiteral("F");
// Back colour the tests expect on bars that are blanked, for example with no anemometer, a sensor
// switched off, or after ClearMeasureDisplay.
const quint32 kGrey = 14737632;

using vyk::test::backColourOf;

// Back colours are set through the palette's Window role with auto-fill on, so backColourOf reads
// them from the labels the same way as it reads the bars.
void setBack(QLabel* l, quint32 ref) {
  l->setAutoFillBackground(true);
  QPalette p = l->palette();
  p.setColor(QPalette::Window, vyk::colorFromRef(ref));
  l->setPalette(p);
}

// Level i (0 to 2) gets caption i and colour base + i, so a condition level n (1 to 3) is expected
// as base + n - 1. For example ColorCloud at 0x00A000 makes Cloudy (level 2) 0x00A001, which is
// the arithmetic the bar checks repeat.
void setLevels(vyk::LabelTriple& labels, const QStringList& captions, quint32 base) {
  for (int i = 0; i < 3; ++i) {
    labels[i]->setText(captions[i]);
    setBack(labels[i], base + i);
  }
}

// Writes the three limit fields of one condition in index order.
void setNumbers(vyk::NumberTriple& fields, std::array<double, 3> values) {
  for (int i = 0; i < 3; ++i) fields[i]->setValue(values[i]);
}

// What a cycle's replies carry, in physical terms where the unit measures
// them so, or as the raw value of the store.
struct Cycle {
  // In degrees Celsius; feed multiplies by 100, so -25 goes into the store as -2500. An empty
  // optional adds no sample at all, which is how a silent sensor is modelled.
  std::optional<double> skyC = -25.0;
  std::optional<double> sensorC = 10.0;
  std::optional<double> ambientCount;  // ambient thermistor (old units)
  // 3000 * 1023 / 3056 is about 1004.25, the same count countForKilohms(3000) gives: a dark
  // reading in resistor mode.
  std::optional<double> light = 3000.0 * 1023 / (3000 + 56);  // resistor count of 3000 kOhm
  std::optional<double> skyQualityHz;
  // Raw count left as is, which the rain-temperature test expects to read back unchanged as 991.
  std::optional<double> rainTempCount = 500;
  std::optional<double> rainHz = 3400;
  // 512 gives a supply of 1023 * 2.54 / 512, about 5.075 V, shown as "5.08".
  std::optional<double> supplyCount = 512;
};

// Each test gets a freshly built window whose limits, correction factors, level colours and unit
// state are all set here. This keeps every expected level below traceable to the numbers in SetUp.
class MeasureWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Forces "." as the separator for the number fields; TearDown clears the override only after
    // the window is destroyed.
    VykGetNumber::setSeparatorsOverrideForTests(vyk::NumberSeparators::point());
    f = std::make_unique<VykNimbrelForm>();
    f->setupNetwork->NBRole[0]->setChecked(true);
    f->setupDevice->UnitsTemp[0]->setChecked(true);
    // Sky limits in Celsius: -15 or colder is Clear, up to -5 is Cloudy, warmer is Overcast.
    setNumbers(f->limits->CloudLimit, {-15, -5, 30});
    // Rain goes by frequency, with higher meaning drier: 2500 Hz and above is Dry, 2200 is Wet,
    // 1000 is Rain.
    setNumbers(f->limits->RainLimit, {2500, 2000, 400});
    setNumbers(f->limits->DayLimit, {1000, 10, 0});
    setNumbers(f->limits->WindLimit, {10, 40, 100});
    setNumbers(f->limits->HumidityLimit, {50, 80, 100});
    setNumbers(f->limits->PressureLimit, {980, 1030, 1200});
    // The Unknown thresholds used by the silent-sensor tests: with UnknownNoReading 3, the third
    // silent cycle in a row is the first to show Unknown.
    f->limits->UnknowCloudGT->setValue(30);
    f->limits->UnknowRainLT->setValue(400);
    f->limits->UnknownDayGT->setValue(60000);
    f->limits->UnknownNoReading->setValue(3);
    // Matched by deadLink, which sets RS232ErrorCount to this same 3.
    f->limits->UnknownRS232NoError->setValue(3);
    f->setupDevice->AmbTempOffset->setValue(0);
    f->setupDevice->IRTempOffset->setValue(0);
    f->setupDevice->AASL->setValue(0);
    // Dark reference in magnitudes, the same 19.6 that hzForMagnitude uses to build its
    // frequencies.
    f->setupDevice->DarkReference->setValue(19.6);
    // With these factors the correction tests expect 0.33 * T + 0.04 * e at T = 10, about 3.409,
    // and 0.04 at T = 0.
    const double k[] = {33, 0, 4, 100, 100, 0, 0};
    VykGetNumber* fields[] = {f->setupDevice->CloudTempK1, f->setupDevice->CloudTempK2, f->setupDevice->CloudTempK3, f->setupDevice->CloudTempK4,
                              f->setupDevice->CloudTempK5, f->setupDevice->CloudTempK6, f->setupDevice->CloudTempK7};
    for (int i = 0; i < 7; ++i) fields[i]->setValue(k[i]);
    setLevels(f->limits->ColorCloud, {"Clear", "Cloudy", "Overcast"}, 0x00A000);
    setLevels(f->limits->ColorRain, {"Dry", "Wet", "Rain"}, 0xA00000);
    setLevels(f->limits->ColorDay, {"Dark", "Light", "Very Light"}, 0x0000A0);
    setLevels(f->limits->ColorWind, {"Calm", "Windy", "Very Windy"}, 0x00A0A0);
    setLevels(f->limits->ColorHumidity, {"Dry", "Normal", "Humid"}, 0xA000A0);
    setLevels(f->limits->ColorPressure, {"Low", "Normal", "High"}, 0xA0A000);
    setBack(f->limits->LblUnknowColor[0], kUnknown);
    // The sky-quality error value is repeated in deadLink's fill, so a dead link's sky-quality
    // samples equal it exactly.
    f->device.StatsSigma = 1;
    f->device.SqmGain = 2.5;
    f->device.SkyQualityErrorValue = 536870910;
    // With the correction off, Value_Cloud equals the raw sky temperature, which is what most
    // cloud cases check.
    f->station.run.CloudTempFactor = false;
    auto& u = f->unit();
    u.FirmwareMajor = 5;
    u.FirmwareMinor = 8;
    u.FirmwarePatch = 2;
    // Five samples per store, matching the five rounds that feed and night add per cycle.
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
    // Wind and gust of 2 are under WindLimit(0) = 10, so a default cycle reads Calm.
    u.IsWindPresent = true;
    u.Value_Wind = 2;
    u.Value_Gust = 2;
  }

  void TearDown() override {
    f.reset();
    VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
  }

  // Fills the stores as this cycle's replies would: five rounds of samples.
  void feed(const Cycle& c) {
    // Stores are emptied first so that a value missing from this cycle leaves its store empty and
    // is not averaged with the samples of the previous cycle.
    auto& s = f->unit().samples;
    s.ResetReplySamples();
    auto add = [](vyk::ReplySampleStore& store, std::optional<double> v) {
      if (!v) return;
      for (int i = 0; i < 5; ++i) store.add(*v);
    };
    // Only the two temperatures are scaled to hundredths of a degree; every other store takes the
    // Cycle value unchanged.
    add(s.SkyIR, c.skyC ? std::optional(*c.skyC * 100) : std::nullopt);
    add(s.SensorTemp, c.sensorC ? std::optional(*c.sensorC * 100) : std::nullopt);
    add(s.Ambient, c.ambientCount);
    add(s.Light, c.light);
    add(s.SkyQuality, c.skyQualityHz);
    add(s.RainTemp, c.rainTempCount);
    add(s.RainFreq, c.rainHz);
    add(s.Supply, c.supplyCount);
  }

  // The conversions at the end of a cycle, in the cycle's order.
  void convert() {
    // The supply voltage is updated before the other conversions, as a cycle runs them.
    f->UpdateSupplyVoltage();
    f->convertReadings();
  }

  void cycle(const Cycle& c) {
    feed(c);
    convert();
  }

  // What a dead link leaves for the conversions: error values in every slot,
  // the wind above its ceiling and every Unknown counter at its limit.
  void deadLink() {
    // Sets every slot from index 1 on, leaving slot 0 untouched, then forces the cycle flags
    // before converting.
    auto& s = f->unit().samples;
    s.ResetReplySamples();
    auto fillAll = [](vyk::ReplySampleStore& store, double v) {
      for (std::size_t i = 1; i < store.values.size(); ++i) store.values[i] = v;
    };
    fillAll(s.SkyIR, 99900);
    fillAll(s.SensorTemp, 99900);
    fillAll(s.Ambient, 99999);
    fillAll(s.Light, 9999);
    fillAll(s.SkyQuality, 536870910);
    fillAll(s.RainTemp, 999);
    fillAll(s.RainFreq, -1);
    f->station.cycle.SamplesForcedUnknown = true;
    f->station.cycle.RS232ErrorCount = 3;
    f->unit().Value_Wind = 100 + 9;
    f->station.cycle.CloudUnknownCount = f->station.cycle.RainUnknownCount = f->station.cycle.WindUnknownCount = f->station.cycle.DayUnknownCount = 6;
    convert();
  }

  // The reading goes in label 0 and the caption in labels 1 and 2, and all three labels must share
  // one back colour.
  void expectBar(const vyk::LabelTriple& bar, const QString& reading, const QString& caption, quint32 colour) {
    EXPECT_EQ(bar[0]->text(), reading);
    EXPECT_EQ(bar[2]->text(), caption);
    EXPECT_EQ(bar[1]->text(), caption);
    for (QLabel* l : bar) EXPECT_EQ(backColourOf(l), colour) << l->objectName().toStdString();
  }

  // The colour given to LblUnknowColor[0] in SetUp, expected on every bar classed as Unknown.
  static constexpr quint32 kUnknown = 0x606060;
  std::unique_ptr<VykNimbrelForm> f;
};

// ------------------------------------------------------------------ cloud

TEST_F(MeasureWindow, SkyLevelsWithReadingTextAndColours) {
  // -15 sits exactly on CloudLimit(0) and still reads Clear; -10 falls between the two limits; 2.5
  // is above -5.
  const struct {
    double skyC;
    qint32 level;
    const char* caption;
    const char* text;
  } cases[] = {
      {-25, 1, "Clear", "-25.0"},
      {-15, 1, "Clear", "-15.0"},  // at CloudLimit(0)
      {-10, 2, "Cloudy", "-10.0"},
      {2.5, 3, "Overcast", "2.5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.skyC);
    Cycle cy;
    cy.skyC = c.skyC;
    cycle(cy);
    EXPECT_DOUBLE_EQ(f->station.readings.Value_CloudRaw, c.skyC);
    EXPECT_DOUBLE_EQ(f->station.readings.Value_Cloud, c.skyC);
    EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, c.level);
    // For example, -10 is level 2 and gives 0x00A001.
    expectBar(f->runFrame->BarCloud, QString::fromLatin1(c.text) + QLatin1Char(' ') + kDegC, QString::fromLatin1(c.caption),
              0x00A000 + c.level - 1);
    EXPECT_EQ(f->CloudConditionText(), QString::fromLatin1(c.caption));
    EXPECT_EQ(f->devicePage->LblSkyIRTemp->text(), QString::fromLatin1(c.text));
    // A good cycle gives 3 here; the silent and dead-link tests expect 1000 once the level is
    // Unknown.
    EXPECT_EQ(f->SecondsSinceGoodData(), 3);
  }
}

TEST_F(MeasureWindow, SkyCorrectionUsesTheAmbientTemperature) {
  f->station.run.CloudTempFactor = true;
  // With the correction on, -25 - 3.409 is about -28.41, still below -15, so the level stays
  // Clear.
  cycle(Cycle{});  // ambient 10 from the humidity sensor
  EXPECT_TRUE(f->station.valid.AmbientValid);
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Temp, 10);
  // Td = 0.33 * 10 + 0.04 * e^1
  EXPECT_NEAR(f->station.readings.Value_Cloud, -25 - (3.3 + 0.04 * std::exp(1.0)), 1e-9);
  EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, 1);
}

// Without a humidity sensor the first cycle after a start corrects the sky
// with the infrared sensor's body temperature of that same cycle, and each
// later cycle with its own.
TEST_F(MeasureWindow, AmbientWithoutHumiditySensorIsThisCyclesInfraredBody) {
  f->unit().RHTempValid = false;
  f->unit().HumiditySensorState = 0;
  f->station.run.CloudTempFactor = true;
  ASSERT_FALSE(f->station.valid.SensorTempValid);
  // SensorTempValid is false before the first cycle, yet the expected correction already uses this
  // cycle's 10 °C body temperature.
  cycle(Cycle{});
  EXPECT_TRUE(f->station.valid.AmbientValid);
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Temp, 10);
  EXPECT_EQ(f->runFrame->BarTemperature[0]->text(), QStringLiteral("10.0 ") + kDegC);
  EXPECT_NEAR(f->station.readings.Value_Cloud, -25 - (3.3 + 0.04 * std::exp(1.0)), 1e-9);
  EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, 1);
  Cycle warmer;
  warmer.sensorC = 0;
  // At 0 °C only the 0.04 term of the correction remains, giving -25.04.
  cycle(warmer);
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Temp, 0);
  EXPECT_NEAR(f->station.readings.Value_Cloud, -25 - 0.04, 1e-9);
}

TEST_F(MeasureWindow, SkyCorrectionWithoutAmbientIsNoReading) {
  // No humidity sensor and an infrared body that gives no reading: the
  // correction has no ambient temperature to work with.
  f->unit().RHTempValid = false;
  f->unit().HumiditySensorState = 0;
  f->station.run.CloudTempFactor = true;
  Cycle noBody;
  noBody.sensorC = std::nullopt;  // no sample: the error value, 999 degrees
  cycle(noBody);
  EXPECT_FALSE(f->station.valid.AmbientValid);
  EXPECT_EQ(f->runFrame->BarTemperature[0]->text(), QStringLiteral("N.A."));
  // The missing body sample makes the corrected sky value huge, far above any cloud limit.
  EXPECT_GE(f->station.readings.Value_Cloud, 900);
  EXPECT_NE(f->station.conditions.Vyk_CloudCondition, 1);
  // The next cycle reads the infrared body again.
  cycle(Cycle{});
  EXPECT_TRUE(f->station.valid.AmbientValid);
  EXPECT_NEAR(f->station.readings.Value_Cloud, -25 - (3.3 + 0.04 * std::exp(1.0)), 1e-9);
  EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, 1);
}

// -25 °C is -13 °F. The limits 5, 23 and 86 °F are the fixture's -15, -5 and 30 °C converted, so
// the level is still Clear.
TEST_F(MeasureWindow, FahrenheitDisplay) {
  f->setupDevice->UnitsTemp[1]->setChecked(true);
  setNumbers(f->limits->CloudLimit, {5, 23, 86});
  cycle(Cycle{});
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Cloud, -13);
  EXPECT_EQ(f->runFrame->BarCloud[0]->text(), QStringLiteral("-13.0 ") + kDegF);
  EXPECT_EQ(f->devicePage->LblSkyIRTemp->text(), QStringLiteral("-25.0"));  // always Celsius
  // The humidity sensor's 10 °C is shown as 50 °F.
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Temp, 50);
  EXPECT_EQ(f->runFrame->BarTemperature[0]->text(), QStringLiteral("50.0 ") + kDegF);
  EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, 1);
}

// Ambient 10 - 2 = 8 and sky -25 - 1.5 = -26.5. Two cycles are run so that a second subtraction
// would show up as 6 and -28.
TEST_F(MeasureWindow, OffsetsAreTakenOffOnce) {
  f->unit().RHTempValid = false;  // ambient from the infrared sensor's body
  f->setupDevice->AmbTempOffset->setValue(2);
  f->setupDevice->IRTempOffset->setValue(1.5);
  cycle(Cycle{});
  cycle(Cycle{});
  EXPECT_DOUBLE_EQ(f->station.readings.Value_CloudTemp, 8);
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Temp, 8);
  EXPECT_EQ(f->runFrame->BarTemperature[0]->text(), QStringLiteral("8.0 ") + kDegC);
  EXPECT_DOUBLE_EQ(f->station.readings.Value_CloudRaw, -26.5);
  // The device page shows the infrared body temperature before the offset.
  EXPECT_EQ(f->devicePage->LblSkySensorTemp->text(), QStringLiteral("10.0"));
}

TEST_F(MeasureWindow, AmbientThermistorOfOldUnits) {
  // A major version of 2 makes the ambient come from the thermistor count, since RHTempValid is
  // cleared as well.
  f->unit().FirmwareMajor = 2;
  f->unit().RHTempValid = false;
  Cycle c;
  c.ambientCount = 512;
  cycle(c);
  EXPECT_TRUE(f->station.valid.AmbientValid);
  // A count of 512 is expected to convert to about 25.2 °C.
  EXPECT_NEAR(f->station.readings.Value_Temp, 25.2, 0.05);
  c.ambientCount = std::nullopt;  // the thermistor went silent
  cycle(c);
  EXPECT_FALSE(f->station.valid.AmbientValid);
}

// A sensor that stops answering: the store that received nothing this cycle
// must not be reduced from the samples of earlier cycles.
TEST_F(MeasureWindow, SilentSkySensorTurnsUnknownAfterUnknownNoReading) {
  // A good cycle and a safety evaluation come first, so the later Unknown and safety value 0 are
  // shown as changes.
  cycle(Cycle{});
  ASSERT_EQ(f->station.conditions.Vyk_CloudCondition, 1);
  f->EvaluateSafety();  // the decision's safety value of a known level
  ASSERT_EQ(f->safetyDecision().Vyk_CloudSafe, 1);
  Cycle silent;
  silent.skyC = std::nullopt;
  // Held at Overcast for two silent cycles because the error value is hot, then Unknown from the
  // third, when UnknownNoReading is reached.
  const qint32 levels[] = {3, 3, 0, 0};
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    cycle(silent);
    EXPECT_GE(f->station.readings.Value_Cloud, 900);
    EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, levels[i]);
  }
  // Passes the bar's own text as the reading, so only the caption and colours are checked.
  expectBar(f->runFrame->BarCloud, f->runFrame->BarCloud[0]->text(), QStringLiteral("Unknown"), kUnknown);
  EXPECT_EQ(f->safetyDecision().Vyk_CloudSafe, 0);
  EXPECT_EQ(f->CloudConditionText(), QStringLiteral("Unknown"));
  EXPECT_EQ(f->SecondsSinceGoodData(), 1000);
  // It answers again: classified at once.
  cycle(Cycle{});
  EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, 1);
  // One good answer resets the counter, so the next silence would again need three cycles.
  EXPECT_EQ(f->station.cycle.CloudUnknownCount, 0);
  EXPECT_EQ(f->SecondsSinceGoodData(), 3);
}

TEST_F(MeasureWindow, SilentRainSensorHoldsItsLevelThenTurnsUnknown) {
  cycle(Cycle{});
  ASSERT_EQ(f->station.conditions.Vyk_RainCondition, 1);
  Cycle silent;
  silent.rainHz = std::nullopt;
  // A silent rain sensor reads -1 yet keeps Dry for two cycles before turning Unknown.
  const qint32 levels[] = {1, 1, 0};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    cycle(silent);
    EXPECT_DOUBLE_EQ(f->station.readings.Value_Rain, -1);
    EXPECT_EQ(f->station.conditions.Vyk_RainCondition, levels[i]);
  }
  EXPECT_EQ(f->runFrame->BarRain[2]->text(), QStringLiteral("Unknown"));
}

// ------------------------------------------------------------------- rain

TEST_F(MeasureWindow, RainLevelsByFrequency) {
  // 2500 Hz lies on RainLimit(0) and still reads Dry.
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
    EXPECT_DOUBLE_EQ(f->station.readings.Value_Rain, c.hz);
    EXPECT_EQ(f->station.conditions.Vyk_RainCondition, c.level);
    // The bar shows whole hertz, while the device page's LblRainF shows one decimal.
    expectBar(f->runFrame->BarRain, QString::number(c.hz, 'f', 0), QString::fromLatin1(c.caption), 0xA00000 + c.level - 1);
    EXPECT_EQ(f->devicePage->LblRainF->text(), QString::number(c.hz, 'f', 1));
  }
}

TEST_F(MeasureWindow, RainSensorTemperatureAndSupply) {
  Cycle c;
  c.rainTempCount = 991;  // no thermistor reading: the count itself
  c.supplyCount = 512;
  cycle(c);
  EXPECT_DOUBLE_EQ(f->station.readings.Value_RainTemp, 991);
  // 1023 * 2.54 / 512 is about 5.075, rounded to "5.08" on the page.
  EXPECT_NEAR(f->station.readings.SupplyVoltage, 1023 * 2.54 / 512, 1e-9);
  EXPECT_EQ(f->devicePage->LblVref->text(), QStringLiteral("5.08"));
  c.supplyCount = std::nullopt;
  cycle(c);
  // With no supply sample the voltage falls back to 5 and the page reads "Error".
  EXPECT_DOUBLE_EQ(f->station.readings.SupplyVoltage, 5);
  EXPECT_EQ(f->devicePage->LblVref->text(), QStringLiteral("Error"));
}

// ------------------------------------------------------------------ light

enum class LightMode { Resistor, Count, SkyQuality };

// sample is the raw value for the Light store, or a frequency for the SkyQuality store in
// sky-quality mode; level and caption are the expected outcome.
struct LightCase {
  LightMode mode;
  double sample;  // store "4" or "8"
  qint32 level;
  const char* caption;
};

class LightModes : public MeasureWindow {
 protected:
  // Each mode needs its own unit flags and its own DayLimit: major version 6 only for Count mode,
  // and the frequency flag only for SkyQuality.
  void useMode(LightMode mode) {
    auto& u = f->unit();
    u.LightIsFrequency = mode == LightMode::SkyQuality;
    u.FirmwareMajor = mode == LightMode::Count ? 6 : 5;
    switch (mode) {
      case LightMode::Resistor: setNumbers(f->limits->DayLimit, {1000, 10, 0}); break;
      case LightMode::Count: setNumbers(f->limits->DayLimit, {49000, 40000, 0}); break;
      // Limits in magnitudes, with a larger value meaning darker: 20.5 is above 19 (Dark), 15 lies
      // between 12 and 19, and 5 is below 12.
      case LightMode::SkyQuality: setNumbers(f->limits->DayLimit, {19, 12, 0}); break;
    }
  }
  void lightCycle(LightMode mode, double sample) {
    Cycle c;
    // Exactly one of the two light stores is fed, so the other has no samples this cycle.
    c.light = mode == LightMode::SkyQuality ? std::nullopt : std::optional(sample);
    c.skyQualityHz = mode == LightMode::SkyQuality ? std::optional(sample) : std::nullopt;
    cycle(c);
  }
};

// The sky-quality frequency that reads `mag` at 10 °C with the settings above.
double hzForMagnitude(double mag) {
  // 250000 divided by 10^((zero point - mag) / 2.5), so each 2.5 magnitudes brighter multiplies
  // the frequency by 10.
  return 250000.0 / std::pow(10.0, (19.6 - 0.042 + 0.00212 * 10 - mag) / 2.5);
}

// The resistor count of a resistance in kilohms (pull-up 56).
double countForKilohms(double r) { return 1023.0 * r / (r + 56.0); }

TEST_F(LightModes, DarkLightVeryLightInEachMode) {
  const LightCase cases[] = {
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
    EXPECT_EQ(f->station.conditions.Vyk_DayCondition, c.level);
    EXPECT_EQ(f->runFrame->BarDay[2]->text(), QString::fromLatin1(c.caption));
    EXPECT_EQ(f->runFrame->BarDay[1]->text(), QString::fromLatin1(c.caption));
    for (QLabel* l : f->runFrame->BarDay) EXPECT_EQ(backColourOf(l), 0x0000A0u + c.level - 1);
    // Every mode ends its day reading with the same two-character break and "(K)".
    EXPECT_TRUE(f->runFrame->BarDay[0]->text().endsWith(QStringLiteral("\n\r(K)")));
  }
  // Sky quality shows two decimals.
  useMode(LightMode::SkyQuality);
  lightCycle(LightMode::SkyQuality, hzForMagnitude(20.5));
  EXPECT_NEAR(f->station.readings.Value_Day, 20.5, 1e-9);
  EXPECT_EQ(f->runFrame->BarDay[0]->text(), QStringLiteral("20.50\n\r(K)"));
}

TEST_F(LightModes, DeadLinkGivesUnknownLightInEveryMode) {
  for (LightMode mode : {LightMode::Resistor, LightMode::Count, LightMode::SkyQuality}) {
    SCOPED_TRACE(int(mode));
    // Rebuilds the window for each mode; assigning the new window destroys the previous one, so no
    // mode inherits another's state.
    SetUp();
    useMode(mode);
    lightCycle(mode, mode == LightMode::SkyQuality ? hzForMagnitude(20.5) : 10);
    // Requires a known level first, so the 0 after deadLink proves a change and not a leftover.
    ASSERT_NE(f->station.conditions.Vyk_DayCondition, 0);
    deadLink();
    EXPECT_EQ(f->station.conditions.Vyk_DayCondition, 0);
    EXPECT_EQ(f->runFrame->BarDay[2]->text(), QStringLiteral("Unknown"));
    for (QLabel* l : f->runFrame->BarDay) EXPECT_EQ(backColourOf(l), kUnknown);
  }
}

// ------------------------------------------------------- regional numbers

// The window's reading texts use the user's decimal separator (the files for
// other programs keep their "." whatever the locale; their own tests show
// it). The same cycle under "." and under ",": every text with a fraction
// differs only in that character.
TEST_F(LightModes, ReadingTextsFollowTheRegionalDecimalSeparator) {
  // Restores the C locale even when an assertion ends the test early, so later tests are not run
  // under the German locale.
  struct Guard {
    ~Guard() { QLocale::setDefault(QLocale::c()); }
  } guard;
  // Each call rebuilds the window under the given default locale, runs the same sky-quality,
  // humidity and pressure updates, and collects objectName=text for thirteen labels.
  auto texts = [this](const QLocale& locale) {
    QLocale::setDefault(locale);
    SetUp();
    useMode(LightMode::SkyQuality);
    // Fractional wind, gust and pressure values make sure that every listed label carries a
    // decimal part.
    f->unit().Value_Wind = 12.5;
    f->unit().Value_Gust = 20.25;
    lightCycle(LightMode::SkyQuality, hzForMagnitude(20.5));
    f->UpdateHumidityCondition();
    f->unit().Value_AbsPressure = 1013.25;
    f->ComputeSeaLevelPressure();
    f->UpdatePressureCondition();
    QStringList t;
    for (QLabel* l : {f->runFrame->BarCloud[0], f->runFrame->BarDay[0], f->runFrame->BarWindSpeed[0], f->runFrame->BarWindGust, f->runFrame->BarAtmPres[0],
                      f->runFrame->BarTemperature[0], f->runFrame->BarDewPoint[0], f->runFrame->BarDewPointDelta[0], f->devicePage->LblSkyIRTemp,
                      f->devicePage->LblSkySensorTemp, f->devicePage->LblRainT, f->devicePage->LblRainF, f->devicePage->LblVref})
      t << l->objectName() + QLatin1Char('=') + l->text();
    return t;
  };
  const QStringList point = texts(QLocale::c());
  const QStringList comma = texts(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_EQ(point.size(), comma.size());
  for (qsizetype i = 0; i < point.size(); ++i) {
    SCOPED_TRACE(point[i].toStdString());
    // Every listed text must contain a '.', so adding a label without a fraction to the list makes
    // this test fail.
    EXPECT_TRUE(point[i].contains(QLatin1Char('.'))) << "a text with a fraction";
    EXPECT_FALSE(point[i].contains(QLatin1Char(',')));
    // The comma texts must equal the point texts with each '.' replaced, which also catches digit
    // or grouping differences.
    EXPECT_EQ(comma[i], QString(point[i]).replace(QLatin1Char('.'), QLatin1Char(',')));
  }
  EXPECT_TRUE(point.contains(QStringLiteral("BarDay(0)=20.50\n\r(K)")));
}

// ------------------------------------------------------------------- wind

TEST_F(MeasureWindow, WindLevels) {
  // WindLimit is 10, 40 and 100. The level follows the gust, and a gust below the speed is raised
  // to the speed before it is shown.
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
    f->unit().Value_Wind = c.wind;
    f->unit().Value_Gust = c.gust;
    cycle(Cycle{});
    EXPECT_EQ(f->station.conditions.Vyk_WindCondition, c.level);
    EXPECT_DOUBLE_EQ(f->unit().Value_Gust, c.gustShown);
    EXPECT_EQ(f->runFrame->BarWindSpeed[2]->text(), QString::fromLatin1(c.speedCaption));
    EXPECT_EQ(f->runFrame->BarWindSpeed[1]->text(), QString::fromLatin1(c.speedCaption));
    EXPECT_EQ(f->runFrame->BarWindSpeed[0]->text(), QString::number(c.wind, 'f', 1));
    EXPECT_EQ(f->runFrame->BarWindGust->text(), QString::number(c.gustShown, 'f', 1));
    // The gust label carries the level colour, 0x00A0A0 + level - 1, for example 0x00A0A1 for
    // Windy.
    EXPECT_EQ(backColourOf(f->runFrame->BarWindGust), 0x00A0A0u + c.level - 1);
    // The condition text is the caption that ColorWind holds for the level.
    EXPECT_EQ(f->WindConditionText(), f->limits->ColorWind[c.level - 1]->text());
  }
}

TEST_F(MeasureWindow, NoAnemometer) {
  f->unit().IsWindPresent = false;
  f->unit().Value_Wind = 30;
  // After the cycle every element, the first included, is expected to be zero.
  f->unit().WindAverageBuffer = {0, 7, 8, 9};
  cycle(Cycle{});
  EXPECT_EQ(f->station.conditions.Vyk_WindCondition, 1);
  EXPECT_DOUBLE_EQ(f->unit().Value_Wind, 0);
  EXPECT_EQ(f->unit().WindAverageBuffer, (std::vector<double>{0, 0, 0, 0}));
  expectBar(f->runFrame->BarWindSpeed, QString(), QString(), kGrey);
}

// ------------------------------------------------- humidity and pressure

TEST_F(MeasureWindow, HumidityLevels) {
  // Set directly because this test calls UpdateHumidityCondition without running a cycle.
  f->station.valid.AmbientValid = true;
  f->station.readings.Value_Temp = 20;
  // HumidityLimit is 50, 80 and 100: -5 still reads Dry, 100 reads Humid, and 100.1 is beyond the
  // top and reads Unknown with kUnknown.
  const struct {
    double rh;
    qint32 level;
    const char* caption;
    quint32 colour;
  } cases[] = {
      {30, 1, "Dry", 0xA000A0}, {-5, 1, "Dry", 0xA000A0}, {60, 2, "Normal", 0xA000A1},
      {100, 3, "Humid", 0xA000A2}, {100.1, 0, "Unknown", kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rh);
    f->unit().Value_HumidityRel = c.rh;
    f->UpdateHumidityCondition();
    EXPECT_EQ(f->station.conditions.Vyk_HumidityCondition, c.level);
    EXPECT_EQ(f->runFrame->BarRH[2]->text(), QStringLiteral("RH ") + QString::fromLatin1(c.caption));
    EXPECT_EQ(f->runFrame->BarRH[1]->text(), QString::fromLatin1(c.caption));
    EXPECT_EQ(f->runFrame->BarRH[0]->text(), QString::number(c.rh, 'f', 0) + QLatin1Char('%'));
    for (QLabel* l : f->runFrame->BarRH) EXPECT_EQ(backColourOf(l), c.colour);
  }
  // 50 % at 20 °C: dew point about 9.27 °C.
  f->unit().Value_HumidityRel = 50;
  f->UpdateHumidityCondition();
  EXPECT_TRUE(f->station.cycle.HumidityDerivedValid);
  // 50 % at 20 °C gives a dew point near 9.27, so the delta is 20 - 9.27, shown as "10.7".
  EXPECT_NEAR(f->station.readings.Value_DewPointT, 9.27, 0.01);
  EXPECT_EQ(f->runFrame->BarDewPoint[0]->text(), QStringLiteral("9.3 ") + kDegC);
  EXPECT_EQ(f->runFrame->BarDewPointDelta[0]->text(), QStringLiteral("10.7 ") + kDegC);
  EXPECT_EQ(f->runFrame->BarTemperature[0]->text(), QStringLiteral("20.0 ") + kDegC);
}

TEST_F(MeasureWindow, HumiditySensorOffBlanksTheBarsAndKeepsTheLevel) {
  f->station.valid.AmbientValid = true;
  f->unit().Value_HumidityRel = 60;
  f->UpdateHumidityCondition();
  ASSERT_EQ(f->station.conditions.Vyk_HumidityCondition, 2);
  f->EvaluateSafety();
  ASSERT_EQ(f->safetyDecision().Vyk_HumiditySafe, 1);
  // With the sensor off, the level and the safety value stay as they were while the bars blank.
  f->unit().HumiditySensorState = 0;
  f->UpdateHumidityCondition();
  EXPECT_EQ(f->station.conditions.Vyk_HumidityCondition, 2);
  EXPECT_EQ(f->safetyDecision().Vyk_HumiditySafe, 1);
  expectBar(f->runFrame->BarRH, QString(), QString(), kGrey);
  // A level again, then the ambient temperature goes missing: nothing changes.
  f->unit().HumiditySensorState = 1;
  f->UpdateHumidityCondition();
  ASSERT_EQ(f->runFrame->BarRH[2]->text(), QStringLiteral("RH Normal"));
  f->station.valid.AmbientValid = false;
  // 95 % would be Humid, but without an ambient temperature the previous texts, level and colour
  // remain.
  f->unit().Value_HumidityRel = 95;
  f->UpdateHumidityCondition();
  EXPECT_EQ(f->station.conditions.Vyk_HumidityCondition, 2);
  EXPECT_EQ(f->runFrame->BarRH[0]->text(), QStringLiteral("60%"));
  EXPECT_EQ(f->runFrame->BarRH[1]->text(), QStringLiteral("Normal"));
  EXPECT_EQ(f->runFrame->BarRH[2]->text(), QStringLiteral("RH Normal"));
  for (QLabel* l : f->runFrame->BarRH) EXPECT_EQ(backColourOf(l), 0xA000A1u);
}

// A humidity or pressure sensor that fails, or an ambient temperature that
// goes missing, leaves the level where it was: an UNSAFE that level holds
// stands until a reading says otherwise.
TEST_F(MeasureWindow, FailedHumidityOrPressureSensorKeepsTheUnsafeItsLevelHolds) {
  auto& u = f->unit();
  const struct {
    const char* what;
    bool humidity;
    std::function<void()> fail;
  } cases[] = {
      {"humidity sensor off", true, [&] { u.HumiditySensorState = 0; u.Value_HumidityRel = 50; }},
      {"humidity without a reading", true, [&] { u.Value_HumidityRel = -1; }},
      {"humidity without ambient temperature", true, [&] { f->station.valid.AmbientValid = false; }},
      {"pressure sensor off", false, [&] { u.PressureSensorState = 0; u.Value_RelPressure = 1000; }},
      {"pressure without a reading", false, [&] { u.Value_RelPressure = -1; }},
      {"pressure without ambient temperature", false, [&] { f->station.valid.AmbientValid = false; }},
  };
  // Clears every unsafe checkbox and the Unknown-unsafe option, and sets a zero delay, so that
  // only the single level-3 box checked per case can make the decision unsafe.
  for (vyk::CheckTriple* t : {&f->unsafe->CheckCloud, &f->unsafe->CheckRain, &f->unsafe->CheckWind, &f->unsafe->CheckDay, &f->unsafe->CheckHumidity,
                              &f->unsafe->CheckPressure})
    for (QCheckBox* b : *t) b->setChecked(false);
  f->limits->UnKnownUnsafe->setChecked(false);
  f->unsafe->SafeDelayVal->setValue(0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    f->station.valid.AmbientValid = true;
    u.HumiditySensorState = 1;
    u.Value_HumidityRel = 95;
    u.PressureSensorState = 1;
    // 95 % lies between 80 and 100, and 1100 hPa between 1030 and 1200, so both start at level 3.
    u.Value_RelPressure = 1100;
    f->unsafe->CheckHumidity[2]->setChecked(c.humidity);
    f->unsafe->CheckPressure[2]->setChecked(!c.humidity);
    auto update = [&] { c.humidity ? f->UpdateHumidityCondition() : f->UpdatePressureCondition(); };
    auto level = [&] { return c.humidity ? f->station.conditions.Vyk_HumidityCondition : f->station.conditions.Vyk_PressureCondition; };
    auto safety = [&] {
      return c.humidity ? f->safetyDecision().Vyk_HumiditySafe : f->safetyDecision().Vyk_PressureSafe;
    };
    update();
    f->EvaluateSafety();
    ASSERT_EQ(level(), 3);
    ASSERT_TRUE(f->safetyDecision().Value_Unsafe);
    c.fail();
    // Eleven updates, well past UnknownNoReading's 3, show that no count of failed readings turns
    // the held level into Unknown.
    for (int reading = 0; reading < 11; ++reading) {
      update();
      f->EvaluateSafety();
    }
    EXPECT_EQ(level(), 3);
    EXPECT_EQ(safety(), vyk::SafeCondUnsafe);
    EXPECT_TRUE(f->safetyDecision().Value_Unsafe);
  }
}

TEST_F(MeasureWindow, HumidityCorrectedToAmbient) {
  f->station.valid.AmbientValid = true;
  f->station.readings.Value_Temp = 20;
  f->unit().Value_HumSensTemp = 25;
  f->unit().Value_HumidityRel = 50;
  f->CorrectHumidityToAmbient();
  EXPECT_TRUE(f->station.cycle.HumidityDerivedValid);
  // A sensor at 25 °C against an ambient of 20 °C scales 50 % by exp(5 * 0.06235398), about 1.366,
  // giving about 68.3 %.
  EXPECT_NEAR(f->unit().Value_HumidityRel, 50 * std::exp(5 * 0.06235398), 1e-9);
  f->station.valid.AmbientValid = false;
  f->unit().Value_HumidityRel = 50;
  f->CorrectHumidityToAmbient();
  // Without a valid ambient the humidity is left unchanged and the derived values are marked
  // invalid.
  EXPECT_FALSE(f->station.cycle.HumidityDerivedValid);
  EXPECT_DOUBLE_EQ(f->unit().Value_HumidityRel, 50);
}

TEST_F(MeasureWindow, PressureLevelsAndSeaLevel) {
  f->station.valid.AmbientValid = true;
  f->station.readings.Value_Temp = 10;
  // PressureLimit is 980, 1030 and 1200. 800 still reads Low, while 799.9 and 1200 are outside the
  // range and read Unknown.
  const struct {
    double hpa;
    qint32 level;
    const char* caption;
    quint32 colour;
  } cases[] = {
      {950, 1, "Low", 0xA0A000}, {1013, 2, "Normal", 0xA0A001}, {1040, 3, "High", 0xA0A002},
      {800, 1, "Low", 0xA0A000}, {799.9, 0, "Unknown", kUnknown}, {1200, 0, "Unknown", kUnknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.hpa);
    f->unit().Value_AbsPressure = c.hpa;
    f->ComputeSeaLevelPressure();  // altitude 0: the same pressure
    EXPECT_DOUBLE_EQ(f->unit().Value_RelPressure, c.hpa);
    f->UpdatePressureCondition();
    EXPECT_EQ(f->station.conditions.Vyk_PressureCondition, c.level);
    expectBar(f->runFrame->BarAtmPres, QString::number(c.hpa, 'f', 1) + QStringLiteral(" HPa"), QString::fromLatin1(c.caption),
              c.colour);
  }
  f->setupDevice->AASL->setValue(1000);
  f->unit().Value_AbsPressure = 900;
  f->ComputeSeaLevelPressure();
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Altitude, 1000);
  // At 1000 m, 900 hPa absolute is expected to become about 1014 hPa at sea level, within 2 hPa.
  EXPECT_NEAR(f->unit().Value_RelPressure - 900, 114, 2);
}

TEST_F(MeasureWindow, PressureSensorOffBlanksValueAndTextAndKeepsTheLevel) {
  f->station.valid.AmbientValid = true;
  f->UpdatePressureCondition();
  ASSERT_EQ(f->station.conditions.Vyk_PressureCondition, 2);
  f->EvaluateSafety();
  ASSERT_EQ(f->safetyDecision().Vyk_PressureSafe, 1);
  f->unit().PressureSensorState = 0;
  f->UpdatePressureCondition();
  EXPECT_EQ(f->station.conditions.Vyk_PressureCondition, 2);
  EXPECT_EQ(f->safetyDecision().Vyk_PressureSafe, 1);
  // Value and level text go; the colour bar keeps what it showed.
  for (QLabel* l : {f->runFrame->BarAtmPres[0], f->runFrame->BarAtmPres[1]}) {
    EXPECT_EQ(l->text(), QString());
    EXPECT_EQ(backColourOf(l), kGrey);
  }
  EXPECT_EQ(f->runFrame->BarAtmPres[2]->text(), QStringLiteral("Normal"));
  EXPECT_EQ(backColourOf(f->runFrame->BarAtmPres[2]), 0xA0A001u);
}

// Cycles without an ambient temperature on a unit without humidity and
// pressure sensors: nothing is there to be Unknown, the bars stay blank.
TEST_F(MeasureWindow, BarsOfSensorsNotFittedStayBlankWithoutAmbient) {
  auto& u = f->unit();
  u.HumiditySensorState = 0;
  u.PressureSensorState = 0;
  u.RHTempValid = false;
  Cycle noAmbient;
  noAmbient.sensorC = std::nullopt;
  // Two cycles, so that the blank bars are not only the state left after the first cycle.
  for (int i = 0; i < 2; ++i) {
    cycle(noAmbient);
    ASSERT_FALSE(f->station.valid.AmbientValid);
    expectBar(f->runFrame->BarRH, QString(), QString(), kGrey);
    expectBar(f->runFrame->BarAtmPres, QString(), QString(), kGrey);
  }
}

// A cycle without any ambient temperature leaves the humidity and pressure
// levels of an earlier cycle.
TEST_F(MeasureWindow, CycleWithoutAmbientKeepsHumidityAndPressureLevels) {
  cycle(Cycle{});
  f->UpdateHumidityCondition();
  f->UpdatePressureCondition();
  ASSERT_EQ(f->station.conditions.Vyk_HumidityCondition, 2);
  ASSERT_EQ(f->station.conditions.Vyk_PressureCondition, 2);
  // Without the humidity temperature and with no body sample, this cycle has no ambient source at
  // all.
  f->unit().RHTempValid = false;
  Cycle c;
  c.sensorC = std::nullopt;  // the infrared body reads 999: no source either
  cycle(c);
  cycle(c);
  EXPECT_FALSE(f->station.valid.AmbientValid);
  EXPECT_EQ(f->runFrame->BarTemperature[0]->text(), QStringLiteral("N.A."));
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Temp, 20);
  EXPECT_EQ(f->station.conditions.Vyk_HumidityCondition, 2);
  EXPECT_EQ(f->station.conditions.Vyk_PressureCondition, 2);
}

// ------------------------------------------------------------- dead link

TEST_F(MeasureWindow, DeadLinkGivesUnknownEverywhere) {
  cycle(Cycle{});
  f->UpdateHumidityCondition();
  f->UpdatePressureCondition();
  ASSERT_EQ(f->station.conditions.Vyk_CloudCondition, 1);
  ASSERT_EQ(f->station.conditions.Vyk_RainCondition, 1);
  ASSERT_EQ(f->station.conditions.Vyk_DayCondition, 1);
  ASSERT_EQ(f->station.conditions.Vyk_WindCondition, 1);
  deadLink();
  EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, 0);
  EXPECT_EQ(f->station.conditions.Vyk_RainCondition, 0);
  EXPECT_EQ(f->station.conditions.Vyk_DayCondition, 0);
  EXPECT_EQ(f->station.conditions.Vyk_WindCondition, 0);
  // Humidity and pressure have no reading to judge: their levels stand.
  EXPECT_EQ(f->station.conditions.Vyk_HumidityCondition, 2);
  EXPECT_EQ(f->station.conditions.Vyk_PressureCondition, 2);
  // The four bars classed from the samples must show Unknown in both caption labels and kUnknown
  // on all three.
  for (const auto* bar : {&f->runFrame->BarCloud, &f->runFrame->BarRain, &f->runFrame->BarDay, &f->runFrame->BarWindSpeed}) {
    EXPECT_EQ((*bar)[2]->text(), QStringLiteral("Unknown"));
    EXPECT_EQ((*bar)[1]->text(), QStringLiteral("Unknown"));
    for (QLabel* l : *bar) EXPECT_EQ(backColourOf(l), kUnknown);
  }
  EXPECT_EQ(backColourOf(f->runFrame->BarWindGust), kUnknown);
  EXPECT_EQ(f->SecondsSinceGoodData(), 1000);
  // The next dead cycle reports Unknown again.
  deadLink();
  EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, 0);
  EXPECT_EQ(f->station.conditions.Vyk_RainCondition, 0);
}

// --------------------------------------------------------- the REMOTE role

TEST_F(MeasureWindow, RemoteRoleClassifiesTheMastersReadings) {
  f->setupNetwork->NBRole[1]->setChecked(true);
  // Readings are set directly: -8 lies between -15 and -5 (Cloudy), 1000 Hz is below 2000 (Rain),
  // and 50 lies between 10 and 1000 (Light).
  f->station.readings.Value_CloudRaw = -8;
  f->station.readings.Value_Rain = 1000;
  f->station.readings.Value_Day = 50;
  cycle(Cycle{});  // the stores are not the REMOTE's business
  EXPECT_DOUBLE_EQ(f->station.readings.Value_Cloud, -8);
  EXPECT_EQ(f->station.conditions.Vyk_CloudCondition, 2);
  EXPECT_EQ(f->station.conditions.Vyk_RainCondition, 3);
  EXPECT_EQ(f->station.conditions.Vyk_DayCondition, 2);
  // In this role the device page's sky label stays empty even though the stores were fed.
  EXPECT_TRUE(f->devicePage->LblSkyIRTemp->text().isEmpty());
}

// ------------------------------------------------ correction factor fields

TEST_F(MeasureWindow, CorrectionFactorsShownWhileTheCorrectionIsOn) {
  auto fieldsHidden = [&] {
    std::vector<bool> hidden;
    for (auto* w : {f->setupDevice->CloudTempK1, f->setupDevice->CloudTempK2, f->setupDevice->CloudTempK3, f->setupDevice->CloudTempK4, f->setupDevice->CloudTempK5, f->setupDevice->CloudTempK6,
                    f->setupDevice->CloudTempK7})
      hidden.push_back(w->isHidden());
    // Seven label slots in the order of K1 to K7, with slot 5 fourth, giving fourteen flags with
    // the fields.
    for (int slot : {27, 28, 29, 30, 5, 32, 33}) {
      EXPECT_NE(f->setupDevice->Label8[slot], nullptr) << slot;
      if (f->setupDevice->Label8[slot]) hidden.push_back(f->setupDevice->Label8[slot]->isHidden());
    }
    return hidden;
  };
  EXPECT_EQ(f->setupDevice->Label8[27]->text(), QStringLiteral("K1"));
  EXPECT_EQ(f->setupDevice->Label8[33]->text(), QStringLiteral("K7"));
  // Turning the correction off hides all fourteen widgets and clears Label8[24]; toggling turns it
  // back on, shows them and sets "Factors".
  f->CloudTempSet(false);
  EXPECT_EQ(fieldsHidden(), std::vector<bool>(14, true));
  EXPECT_EQ(f->setupDevice->Label8[24]->text(), QString());
  f->ToggleCloudTempFactors();
  EXPECT_TRUE(f->station.run.CloudTempFactor);
  EXPECT_EQ(fieldsHidden(), std::vector<bool>(14, false));
  EXPECT_EQ(f->setupDevice->Label8[24]->text(), QStringLiteral("Factors"));
}

TEST_F(MeasureWindow, ClearedDisplayIsBlankOnGrey) {
  cycle(Cycle{});
  f->ClearMeasureDisplay();
  // All six bars, humidity and pressure included, are expected blank on grey after clearing.
  for (const auto* bar : {&f->runFrame->BarCloud, &f->runFrame->BarRain, &f->runFrame->BarDay, &f->runFrame->BarWindSpeed, &f->runFrame->BarRH, &f->runFrame->BarAtmPres})
    expectBar(*bar, QString(), QString(), kGrey);
  EXPECT_TRUE(f->devicePage->LblSkyIRTemp->text().isEmpty());
  EXPECT_TRUE(f->runFrame->BarTemperature[0]->text().isEmpty());
}

// ------------------------------------------ with the program's own defaults

class DefaultSettings : public ::testing::Test {
 protected:
  // Uses the window with the program's own defaults, so limits, colours and correction factors are
  // not the MeasureWindow ones.
  void SetUp() override {
    VykGetNumber::setSeparatorsOverrideForTests(vyk::NumberSeparators::point());
    f = vyk::test::loadedWindow();
    f->setupNetwork->NBRole[0]->setChecked(true);
    auto& u = f->unit();
    u.FirmwareMajor = 5;
    u.FirmwareMinor = 8;
    u.FirmwarePatch = 2;
    // Loads the default electrical constants that the conversions below read.
    vyk::SetDefaultElectConstants(u.electrical);  // as the unit's serial-number reply does
    u.samples.allocate(5);
    u.IsWindPresent = true;
    u.Value_Wind = u.Value_Gust = 2;
  }
  void TearDown() override {
    f.reset();
    VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
  }
  // One cycle of the simulated unit's night: sky and ambient in degrees
  // Celsius, rain frequency, light-dependent resistor in kilohms.
  void night(double skyC, double ambientC, double rainHz, double ldrKilohms) {
    auto& s = f->unit().samples;
    s.ResetReplySamples();
    // The simulated unit's helpers turn physical values into the counts and hundredths the stores
    // hold.
    for (int i = 0; i < 5; ++i) {
      s.SkyIR.add(vyk::sim::hundredthsOfDegree(skyC));
      s.SensorTemp.add(vyk::sim::hundredthsOfDegree(ambientC));
      s.Light.add(vyk::sim::ldrCount(ldrKilohms));
      s.RainTemp.add(vyk::sim::rainTempCount(ambientC));
      s.RainFreq.add(rainHz);
      s.Supply.add(vyk::sim::supplyCount(5));
    }
    // Runs the single conversion steps in this fixed order instead of convertReadings; the supply
    // comes first and the ambient thermistor before the sky temperature.
    for (auto step : {&VykNimbrelForm::UpdateSupplyVoltage, &VykNimbrelForm::UpdateAmbientNtc,
                      &VykNimbrelForm::UpdateSkyTemp, &VykNimbrelForm::UpdateSensorTemp,
                      &VykNimbrelForm::UpdateRainTemp, &VykNimbrelForm::UpdateLight,
                      &VykNimbrelForm::UpdateRainFrequency, &VykNimbrelForm::UpdateWindReadings})
      (f.get()->*step)();
  }
  // The four sample-based condition captions joined by spaces, for example "Clear Dry Dark Calm".
  QString conditions() const {
    return QStringList{f->CloudConditionText(), f->RainConditionText(), f->DayConditionText(), f->WindConditionText()}
        .join(QLatin1Char(' '));
  }
  std::unique_ptr<VykNimbrelForm> f;
};

TEST_F(DefaultSettings, ClearAndOvercastNightsWithTheCorrection) {
  ASSERT_TRUE(f->station.run.CloudTempFactor);
  night(-25, 10, 3400, 3000);  // the first cycle finds the infrared body temperature
  night(-25, 10, 3400, 3000);
  // The default factors are expected to give the same correction as the MeasureWindow factors at
  // 10 °C, within 0.01.
  EXPECT_NEAR(f->station.readings.Value_Cloud, -25 - (3.3 + 0.04 * std::exp(1.0)), 0.01);
  EXPECT_EQ(conditions(), QStringLiteral("Clear Dry Dark Calm"));
  // rainTempCount(10) is expected to convert back to about 10 °C.
  EXPECT_NEAR(f->station.readings.Value_RainTemp, 10, 0.5);
  EXPECT_EQ(f->devicePage->LblVref->text(), QStringLiteral("5.00"));
  for (QLabel* l : f->runFrame->BarCloud) EXPECT_EQ(backColourOf(l), backColourOf(f->limits->ColorCloud[0]));
  // A 5 °C sky and 2000 Hz rain are expected to give Overcast and Rain, with bar colours taken
  // from the third level label.
  night(5, 10, 2000, 3000);
  EXPECT_EQ(conditions(), QStringLiteral("Overcast Rain Dark Calm"));
  for (QLabel* l : f->runFrame->BarCloud) EXPECT_EQ(backColourOf(l), backColourOf(f->limits->ColorCloud[2]));
  for (QLabel* l : f->runFrame->BarRain) EXPECT_EQ(backColourOf(l), backColourOf(f->limits->ColorRain[2]));
}

}  // namespace
