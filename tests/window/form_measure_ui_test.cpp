// What the main window shows of the conversions and condition updates,
// driven as a read cycle drives them: the sample stores are filled the way
// the replies fill them, then the conversions run in the cycle's order. The
// rules themselves are the station's (tests/station/station_measure_unit_test).

#include <gtest/gtest.h>

#include <QLabel>
#include <QLocale>
#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/cycle_view.h"
#include "tests/support/main_window.h"
#include "tests/support/widget_colours.h"
#include "tests/support/loaded_window.h"
#include "tests/support/measure_cycle.h"
#include "tools/simunit/lib/conversions.h"

namespace {

using vyk::VykNimbrelForm;

// Tests what the main window shows after the station's conversions and condition updates run. Each
// test fills the unit's sample stores the way a read cycle's replies would, runs the conversions
// in the cycle's order, and then reads back the bar labels, label colours and record-file texts.
// MeasureWindow sets fixed limits and a distinct colour for each level, so every expected colour
// can be worked out from the level. LightModes adds the light-sensor modes. DefaultSettings
// instead loads the program's own defaults, with the cloud correction switched on.
const QString kDegC = QString(QChar(0x00BA)) + QStringLiteral("C");
const QString kDegF = QString(QChar(0x00BA)) + QStringLiteral("F");
const quint32 kGrey = 14737632;

using vyk::test::backColourOf;

// A QLabel paints its palette background only when auto-fill is on, so this must be set before
// backColourOf can read the colour. The colour itself goes through the settings binding, as a
// saved setting would.
void setBack(VykNimbrelForm& f, QLabel* l, quint32 ref) {
  l->setAutoFillBackground(true);
  f.settingsBinding().writeSettingOf(l, vyk::SettingKind::Colour, ref);
}

// Level n (1 to 3) gets captions[n-1] and colour base + n - 1. For example, cloud level 2 under
// base 0x00A000 is shown as 0x00A001 with the second caption. The tests below work out their
// expected colours this way.
void setLevels(VykNimbrelForm& f, vyk::LabelTriple& labels, const QStringList& captions, quint32 base) {
  for (int i = 0; i < 3; ++i) {
    f.settingsBinding().writeSettingOf(labels[i], vyk::SettingKind::Text, captions[i]);
    setBack(f, labels[i], base + i);
  }
}

// Sets the three limit fields of one condition in index order.
void setNumbers(vyk::NumberTriple& fields, std::array<double, 3> values) {
  for (int i = 0; i < 3; ++i) fields[i]->setValue(values[i]);
}

using Cycle = vyk::test::MeasureCycle;

class MeasureWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    // Number fields read and write "." whatever the locale. TearDown lifts the override with
    // nullopt, so the override does not leak into other tests.
    VykGetNumber::setSeparatorsOverrideForTests(vyk::NumberSeparators::point());
    f = std::make_unique<VykNimbrelForm>();
    // A running station that has decided since its Start.
    f->core().station().cycle.judgedSinceStart = true;
    f->outputsView().setupNetwork().NBRole[0]->setChecked(true);
    // The first unit option; under it the reading texts end in kDegC (FahrenheitDisplay checks the
    // second option).
    f->settingsPanel().setupDevice().UnitsTemp[0]->setChecked(true);
    // With these limits a sky of -15 is still level 1 (the limit is inclusive), -10 is level 2 and
    // 2.5 is level 3, as SkyLevelsWithReadingTextAndColours checks.
    setNumbers(f->settingsPanel().limits().CloudLimit, {-15, -5, 30});
    setNumbers(f->settingsPanel().limits().RainLimit, {2500, 2000, 400});
    setNumbers(f->settingsPanel().limits().DayLimit, {1000, 10, 0});
    setNumbers(f->settingsPanel().limits().WindLimit, {10, 40, 100});
    setNumbers(f->settingsPanel().limits().HumidityLimit, {50, 80, 100});
    setNumbers(f->settingsPanel().limits().PressureLimit, {980, 1030, 1200});
    f->settingsPanel().limits().UnknowCloudGT->setValue(30);
    f->settingsPanel().limits().UnknowRainLT->setValue(400);
    f->settingsPanel().limits().UnknownDayGT->setValue(60000);
    // Both Unknown counters sit at 3, so a reading has to stay missing for that many cycles before
    // its level turns Unknown.
    f->settingsPanel().limits().UnknownNoReading->setValue(3);
    f->settingsPanel().limits().UnknownRS232NoError->setValue(3);
    f->settingsPanel().setupDevice().AmbTempOffset->setValue(0);
    f->settingsPanel().setupDevice().IRTempOffset->setValue(0);
    f->settingsPanel().setupDevice().AASL->setValue(0);
    f->settingsPanel().setupDevice().DarkReference->setValue(19.6);
    // K1 to K7 are written in field order. The factors are set here even though CloudTempFactor is
    // switched off below.
    const double k[] = {33, 0, 4, 100, 100, 0, 0};
    VykGetNumber* fields[] = {f->settingsPanel().setupDevice().CloudTempK1, f->settingsPanel().setupDevice().CloudTempK2, f->settingsPanel().setupDevice().CloudTempK3, f->settingsPanel().setupDevice().CloudTempK4,
                              f->settingsPanel().setupDevice().CloudTempK5, f->settingsPanel().setupDevice().CloudTempK6, f->settingsPanel().setupDevice().CloudTempK7};
    for (int i = 0; i < 7; ++i) fields[i]->setValue(k[i]);
    setLevels(*f, f->settingsPanel().limits().ColorCloud, {"Clear", "Cloudy", "Overcast"}, 0x00A000);
    setLevels(*f, f->settingsPanel().limits().ColorRain, {"Dry", "Wet", "Rain"}, 0xA00000);
    setLevels(*f, f->settingsPanel().limits().ColorDay, {"Dark", "Light", "Very Light"}, 0x0000A0);
    setLevels(*f, f->settingsPanel().limits().ColorWind, {"Calm", "Windy", "Very Windy"}, 0x00A0A0);
    setLevels(*f, f->settingsPanel().limits().ColorHumidity, {"Dry", "Normal", "Humid"}, 0xA000A0);
    setLevels(*f, f->settingsPanel().limits().ColorPressure, {"Low", "Normal", "High"}, 0xA0A000);
    // The Unknown colour is a separate label colour and does not depend on any level base.
    setBack(*f, f->settingsPanel().limits().LblUnknowColor[0], kUnknown);
    f->settingsModel().setValue(QStringLiteral("StatsSigma"), 1);
    f->settingsModel().setValue(QStringLiteral("SqmGain"), 2.5);
    f->settingsModel().setValue(QStringLiteral("SkyQualityErrorValue"), 536870910);
    f->settingsModel().setValue(QStringLiteral("CloudTempFactor"), false);
    auto& u = f->core().station().unit;
    // Gives the unit the state a running station has between cycles, so that feed() only has to
    // replace the samples.
    vyk::test::presetMeasureUnit(u);
  }

  void TearDown() override {
    f.reset();
    VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
  }

  // Writes one cycle's replies into the sample stores; nothing is converted yet.
  void feed(const Cycle& c) { vyk::test::feedMeasureCycle(f->core().station().unit, c); }

  // The conversions at the end of a cycle, in the cycle's order.
  void convert() {
    // The supply voltage is updated first, matching the order of the read cycle.
    f->core().readings().UpdateSupplyVoltage();
    f->core().readings().runConversions();
  }

  void cycle(const Cycle& c) {
    feed(c);
    convert();
  }

  // What a dead link leaves for the conversions: error values in every slot,
  // the wind above its ceiling and every Unknown counter at its limit.
  void deadLink() {
    vyk::test::forceDeadLink(f->core().station().unit, f->core().station().cycle);
    convert();
  }

  // A bar is a triple: [0] holds the reading text, while [1] and [2] hold the caption. All three
  // labels carry the level colour.
  void expectBar(const vyk::LabelTriple& bar, const QString& reading, const QString& caption, quint32 colour) {
    EXPECT_EQ(bar[0]->text(), reading);
    EXPECT_EQ(bar[2]->text(), caption);
    EXPECT_EQ(bar[1]->text(), caption);
    for (QLabel* l : bar) EXPECT_EQ(backColourOf(l), colour) << l->objectName().toStdString();
  }

  static constexpr quint32 kUnknown = 0x606060;
  std::unique_ptr<VykNimbrelForm> f;
};

// ------------------------------------------------------------------ cloud

TEST_F(MeasureWindow, SkyLevelsWithReadingTextAndColours) {
  // Each case pairs a sky temperature with the level, caption and one-decimal text expected for
  // it.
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
    // A fresh Cycle for each case, so only the sky temperature changes from its defaults.
    Cycle cy;
    cy.skyC = c.skyC;
    cycle(cy);
    EXPECT_DOUBLE_EQ(f->core().station().readings.Value_CloudRaw, c.skyC);
    EXPECT_DOUBLE_EQ(f->core().station().readings.Value_Cloud, c.skyC);
    EXPECT_EQ(f->core().station().conditions.Vyk_CloudCondition, c.level);
    // The bar text adds a space and the degree unit to the reading; the colour is the cloud base
    // plus level minus one.
    expectBar(f->cycleView().runFrame().BarCloud, QString::fromLatin1(c.text) + QLatin1Char(' ') + kDegC, QString::fromLatin1(c.caption),
              0x00A000 + c.level - 1);
    EXPECT_EQ(f->core().outputs().resultAt(f->core().clock().wallNow()).CloudConditionText, QString::fromLatin1(c.caption));
    EXPECT_EQ(f->cycleView().devicePage().LblSkyIRTemp->text(), QString::fromLatin1(c.text));
    // Three seconds is the value expected after a good cycle; DeadLinkGivesUnknownEverywhere
    // expects 1000 once the link is dead.
    EXPECT_EQ(f->core().station().SecondsSinceGoodData(f->core().stationSettings(), f->core().clock().wallMs()), 3);
  }
}

TEST_F(MeasureWindow, FahrenheitDisplay) {
  // Switching to the second unit option means the limits must also be given in Fahrenheit. Here 5,
  // 23 and 86 match -15, -5 and 30 in Celsius.
  f->settingsPanel().setupDevice().UnitsTemp[1]->setChecked(true);
  setNumbers(f->settingsPanel().limits().CloudLimit, {5, 23, 86});
  cycle(Cycle{});
  // The default cycle's sky of -25 C becomes -13 F, which is at or below 5, so level 1 is expected
  // below.
  EXPECT_DOUBLE_EQ(f->core().station().readings.Value_Cloud, -13);
  EXPECT_EQ(f->cycleView().runFrame().BarCloud[0]->text(), QStringLiteral("-13.0 ") + kDegF);
  EXPECT_EQ(f->cycleView().devicePage().LblSkyIRTemp->text(), QStringLiteral("-25.0"));  // always Celsius
  // The default ambient of 10 C converts to 50 F.
  EXPECT_DOUBLE_EQ(f->core().station().readings.Value_Temp, 50);
  EXPECT_EQ(f->cycleView().runFrame().BarTemperature[0]->text(), QStringLiteral("50.0 ") + kDegF);
  EXPECT_EQ(f->core().station().conditions.Vyk_CloudCondition, 1);
}

// ------------------------------------------------------------------ light

using vyk::test::LightMode;
using vyk::test::hzForMagnitude;

class LightModes : public MeasureWindow {
 protected:
  void useMode(LightMode mode) {
    // The unit is switched to the light mode and the matching day limits are set together, so the
    // level thresholds fit that mode's readings.
    vyk::test::useLightMode(f->core().station().unit, mode);
    setNumbers(f->settingsPanel().limits().DayLimit, vyk::test::lightLimitsFor(mode));
  }
  void lightCycle(LightMode mode, double sample) { cycle(vyk::test::lightCycleOf(mode, sample)); }
};


// ------------------------------------------------------- regional numbers

// The window's reading texts use the user's decimal separator (the files for
// other programs keep their "." whatever the locale; their own tests show
// it). The same cycle under "." and under ",": every text with a fraction
// differs only in that character.
TEST_F(LightModes, ReadingTextsFollowTheRegionalDecimalSeparator) {
  struct Guard {
    ~Guard() { QLocale::setDefault(QLocale::c()); }
  } guard;
  auto texts = [this](const QLocale& locale) {
    // The default locale is set before SetUp() builds the form, so the new form's labels format
    // with that locale.
    QLocale::setDefault(locale);
    // Calling SetUp() again replaces f with a new form, so each locale starts from the same state.
    SetUp();
    useMode(LightMode::SkyQuality);
    // Wind and gust are given fractions so their texts also carry a separator.
    f->core().station().unit.Value_Wind = 12.5;
    f->core().station().unit.Value_Gust = 20.25;
    lightCycle(LightMode::SkyQuality, hzForMagnitude(20.5));
    f->core().readings().show(&vyk::Station::UpdateHumidityCondition);
    f->core().station().unit.Value_AbsPressure = 1013.25;
    // The sea-level pressure is worked out here by hand, because only the pressure condition runs
    // after it and not the full cycle.
    f->core().station().ComputeSeaLevelPressure(f->core().stationSettings());
    f->core().readings().show(&vyk::Station::UpdatePressureCondition);
    QStringList t;
    for (QLabel* l : {f->cycleView().runFrame().BarCloud[0], f->cycleView().runFrame().BarDay[0], f->cycleView().runFrame().BarWindSpeed[0], f->cycleView().runFrame().BarWindGust, f->cycleView().runFrame().BarAtmPres[0],
                      f->cycleView().runFrame().BarTemperature[0], f->cycleView().runFrame().BarDewPoint[0], f->cycleView().runFrame().BarDewPointDelta[0], f->cycleView().devicePage().LblSkyIRTemp,
                      f->cycleView().devicePage().LblSkySensorTemp, f->cycleView().devicePage().LblRainT, f->cycleView().devicePage().LblRainF, f->cycleView().devicePage().LblVref})
      t << l->objectName() + QLatin1Char('=') + l->text();
    // Each entry is "objectName=text", so a failing pair names its label.
    return t;
  };
  const QStringList point = texts(QLocale::c());
  const QStringList comma = texts(QLocale(QLocale::German, QLocale::Germany));
  ASSERT_EQ(point.size(), comma.size());
  for (qsizetype i = 0; i < point.size(); ++i) {
    SCOPED_TRACE(point[i].toStdString());
    // Every listed label must carry a fraction; otherwise the comparison with "," would prove
    // nothing for that label.
    EXPECT_TRUE(point[i].contains(QLatin1Char('.'))) << "a text with a fraction";
    EXPECT_FALSE(point[i].contains(QLatin1Char(',')));
    // Under German formatting, each text may differ only in its separator.
    EXPECT_EQ(comma[i], QString(point[i]).replace(QLatin1Char('.'), QLatin1Char(',')));
  }
  // A sky-quality of 20.5 is shown with two decimals in the day bar.
  EXPECT_TRUE(point.contains(QStringLiteral("BarDay(0)=20.50\n\r(K)")));
}

// ------------------------------------------------------------------- wind

TEST_F(MeasureWindow, NoAnemometer) {
  // Without an anemometer the stored wind and the average buffer are both cleared.
  f->core().station().unit.IsWindPresent = false;
  f->core().station().unit.Value_Wind = 30;
  f->core().station().unit.WindAverageBuffer = {0, 7, 8, 9};
  cycle(Cycle{});
  EXPECT_EQ(f->core().station().conditions.Vyk_WindCondition, 1);
  EXPECT_DOUBLE_EQ(f->core().station().unit.Value_Wind, 0);
  // The buffer keeps its length of four and only its values are zeroed.
  EXPECT_EQ(f->core().station().unit.WindAverageBuffer, (std::vector<double>{0, 0, 0, 0}));
  // A missing anemometer shows an empty bar on grey, not Unknown.
  expectBar(f->cycleView().runFrame().BarWindSpeed, QString(), QString(), kGrey);
}

// ------------------------------------------------- humidity and pressure

TEST_F(MeasureWindow, PressureSensorOffBlanksValueAndTextAndKeepsTheLevel) {
  // AmbientValid is required before the pressure condition is judged.
  f->core().station().valid.AmbientValid = true;
  f->core().readings().show(&vyk::Station::UpdatePressureCondition);
  // The preset pressure falls between the limits 980 and 1030, which gives level 2.
  ASSERT_EQ(f->core().station().conditions.Vyk_PressureCondition, 2);
  f->core().alarms().evaluate();
  ASSERT_EQ(f->core().station().safety.Vyk_PressureSafe, 1);
  // With the sensor state at 0, the next pressure update keeps both the level and its safety
  // value.
  f->core().station().unit.PressureSensorState = 0;
  f->core().readings().show(&vyk::Station::UpdatePressureCondition);
  EXPECT_EQ(f->core().station().conditions.Vyk_PressureCondition, 2);
  EXPECT_EQ(f->core().station().safety.Vyk_PressureSafe, 1);
  // Value and level text go; the colour bar keeps what it showed.
  for (QLabel* l : {f->cycleView().runFrame().BarAtmPres[0], f->cycleView().runFrame().BarAtmPres[1]}) {
    EXPECT_EQ(l->text(), QString());
    EXPECT_EQ(backColourOf(l), kGrey);
  }
  EXPECT_EQ(f->cycleView().runFrame().BarAtmPres[2]->text(), QStringLiteral("Normal"));
  // The caption label keeps the pressure colour for level 2, which is 0xA0A000 + 1.
  EXPECT_EQ(backColourOf(f->cycleView().runFrame().BarAtmPres[2]), 0xA0A001u);
}

// ------------------------------------------------------------- dead link

TEST_F(MeasureWindow, DeadLinkGivesUnknownEverywhere) {
  // One good cycle, plus the humidity and pressure updates, gives every level a known value before
  // the link dies.
  cycle(Cycle{});
  f->core().readings().show(&vyk::Station::UpdateHumidityCondition);
  f->core().readings().show(&vyk::Station::UpdatePressureCondition);
  ASSERT_EQ(f->core().station().conditions.Vyk_CloudCondition, 1);
  ASSERT_EQ(f->core().station().conditions.Vyk_RainCondition, 1);
  ASSERT_EQ(f->core().station().conditions.Vyk_DayCondition, 1);
  ASSERT_EQ(f->core().station().conditions.Vyk_WindCondition, 1);
  deadLink();
  EXPECT_EQ(f->core().station().conditions.Vyk_CloudCondition, 0);
  EXPECT_EQ(f->core().station().conditions.Vyk_RainCondition, 0);
  EXPECT_EQ(f->core().station().conditions.Vyk_DayCondition, 0);
  EXPECT_EQ(f->core().station().conditions.Vyk_WindCondition, 0);
  // Humidity and pressure have no reading to judge: their levels stand.
  EXPECT_EQ(f->core().station().conditions.Vyk_HumidityCondition, 2);
  EXPECT_EQ(f->core().station().conditions.Vyk_PressureCondition, 2);
  // Every label of the four bars turns to the Unknown caption and colour.
  for (const auto* bar : {&f->cycleView().runFrame().BarCloud, &f->cycleView().runFrame().BarRain, &f->cycleView().runFrame().BarDay, &f->cycleView().runFrame().BarWindSpeed}) {
    EXPECT_EQ((*bar)[2]->text(), QStringLiteral("Unknown"));
    EXPECT_EQ((*bar)[1]->text(), QStringLiteral("Unknown"));
    for (QLabel* l : *bar) EXPECT_EQ(backColourOf(l), kUnknown);
  }
  // The gust label follows the wind bar into the Unknown colour.
  EXPECT_EQ(backColourOf(f->cycleView().runFrame().BarWindGust), kUnknown);
  EXPECT_EQ(f->core().station().SecondsSinceGoodData(f->core().stationSettings(), f->core().clock().wallMs()), 1000);
  // The next dead cycle reports Unknown again.
  deadLink();
  EXPECT_EQ(f->core().station().conditions.Vyk_CloudCondition, 0);
  EXPECT_EQ(f->core().station().conditions.Vyk_RainCondition, 0);
}

// ------------------------------------------------ correction factor fields

TEST_F(MeasureWindow, CorrectionFactorsShownWhileTheCorrectionIsOn) {
  // Collects seven field flags followed by seven label flags. If a label is null, EXPECT_NE fails
  // and the vector comes up short, so the comparison with 14 flags fails too.
  auto fieldsHidden = [&] {
    std::vector<bool> hidden;
    for (auto* w : {f->settingsPanel().setupDevice().CloudTempK1, f->settingsPanel().setupDevice().CloudTempK2, f->settingsPanel().setupDevice().CloudTempK3, f->settingsPanel().setupDevice().CloudTempK4, f->settingsPanel().setupDevice().CloudTempK5, f->settingsPanel().setupDevice().CloudTempK6,
                    f->settingsPanel().setupDevice().CloudTempK7})
      hidden.push_back(w->isHidden());
    // The labels of K1 to K7 are taken from these Label8 slots, in this order.
    for (int slot : {27, 28, 29, 30, 5, 32, 33}) {
      EXPECT_NE(f->settingsPanel().setupDevice().Label8[slot], nullptr) << slot;
      if (f->settingsPanel().setupDevice().Label8[slot]) hidden.push_back(f->settingsPanel().setupDevice().Label8[slot]->isHidden());
    }
    return hidden;
  };
  EXPECT_EQ(f->settingsPanel().setupDevice().Label8[27]->text(), QStringLiteral("K1"));
  EXPECT_EQ(f->settingsPanel().setupDevice().Label8[33]->text(), QStringLiteral("K7"));
  // With the correction off, all seven fields and their labels are hidden and the heading label is
  // blank.
  f->CloudTempSet(false);
  EXPECT_EQ(fieldsHidden(), std::vector<bool>(14, true));
  EXPECT_EQ(f->settingsPanel().setupDevice().Label8[24]->text(), QString());
  // The toggle sets the CloudTempFactor flag and shows all fields again.
  f->ToggleCloudTempFactors();
  EXPECT_TRUE(f->settingsModel().flag(QStringLiteral("CloudTempFactor")));
  EXPECT_EQ(fieldsHidden(), std::vector<bool>(14, false));
  EXPECT_EQ(f->settingsPanel().setupDevice().Label8[24]->text(), QStringLiteral("Factors"));
}

TEST_F(MeasureWindow, ClearedDisplayIsBlankOnGrey) {
  cycle(Cycle{});
  // Clearing comes after a full cycle, so every label starts with text and a colour that the
  // clearing has to remove.
  f->cycleView().clearMeasureDisplay();
  for (const auto* bar : {&f->cycleView().runFrame().BarCloud, &f->cycleView().runFrame().BarRain, &f->cycleView().runFrame().BarDay, &f->cycleView().runFrame().BarWindSpeed, &f->cycleView().runFrame().BarRH, &f->cycleView().runFrame().BarAtmPres})
    expectBar(*bar, QString(), QString(), kGrey);
  EXPECT_TRUE(f->cycleView().devicePage().LblSkyIRTemp->text().isEmpty());
  EXPECT_TRUE(f->cycleView().runFrame().BarTemperature[0]->text().isEmpty());
}

// ------------------------------------------ with the program's own defaults

class DefaultSettings : public ::testing::Test {
 protected:
  // Unlike MeasureWindow, DefaultSettings keeps the loaded window's own limits, colours and
  // factors.
  void SetUp() override {
    VykGetNumber::setSeparatorsOverrideForTests(vyk::NumberSeparators::point());
    f = vyk::test::loadedWindow();
    f->outputsView().setupNetwork().NBRole[0]->setChecked(true);
    auto& u = f->core().station().unit;
    u.FirmwareMajor = 5;
    u.FirmwareMinor = 8;
    u.FirmwarePatch = 2;
    vyk::SetDefaultElectConstants(u.electrical);  // as the unit's serial-number reply does
    // Five samples per reply, which matches the five that night() adds to each store.
    u.samples.allocate(5);
    u.IsWindPresent = true;
    // The anemometer is present with a wind of 2, below the first wind limit, so every night
    // expects Calm.
    u.Value_Wind = u.Value_Gust = 2;
  }
  void TearDown() override {
    f.reset();
    VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
  }
  // One cycle of the simulated unit's night: sky and ambient in degrees
  // Celsius, rain frequency, light-dependent resistor in kilohms.
  void night(double skyC, double ambientC, double rainHz, double ldrKilohms) {
    auto& s = f->core().station().unit.samples;
    // Old samples are cleared first, so each night's mean comes only from its five equal samples.
    s.ResetReplySamples();
    for (int i = 0; i < 5; ++i) {
      s.SkyIR.add(vyk::sim::hundredthsOfDegree(skyC));
      s.SensorTemp.add(vyk::sim::hundredthsOfDegree(ambientC));
      s.Light.add(vyk::sim::ldrCount(ldrKilohms));
      s.RainTemp.add(vyk::sim::rainTempCount(ambientC));
      s.RainFreq.add(rainHz);
      s.Supply.add(vyk::sim::supplyCount(5));
    }
    f->core().readings().UpdateSupplyVoltage();
    // The conversions run through show(), in this order, so the labels are refreshed as the cycle
    // would refresh them.
    for (auto step : {&vyk::Station::UpdateAmbientNtc, &vyk::Station::UpdateSkyTemp, &vyk::Station::UpdateSensorTemp,
                      &vyk::Station::UpdateRainTemp, &vyk::Station::UpdateLight, &vyk::Station::UpdateRainFrequency,
                      &vyk::Station::UpdateWindReadings})
      f->core().readings().show(step);
  }
  QString conditions() const {
    // The record file's condition texts.
    const vyk::OutputSnapshot r = f->core().outputs().resultAt(f->core().clock().wallNow());
    return QStringList{r.CloudConditionText, r.RainConditionText, r.DayConditionText, r.WindConditionText}.join(
        QLatin1Char(' '));
  }
  std::unique_ptr<VykNimbrelForm> f;
};

TEST_F(DefaultSettings, ClearAndOvercastNightsWithTheCorrection) {
  ASSERT_TRUE(f->settingsModel().flag(QStringLiteral("CloudTempFactor")));
  night(-25, 10, 3400, 3000);  // the first cycle finds the infrared body temperature
  night(-25, 10, 3400, 3000);
  // At these inputs the correction lowers the sky by 3.3 + 0.04 times e, about 3.41, which gives
  // roughly -28.41.
  EXPECT_NEAR(f->core().station().readings.Value_Cloud, -25 - (3.3 + 0.04 * std::exp(1.0)), 0.01);
  EXPECT_EQ(conditions(), QStringLiteral("Clear Dry Dark Calm"));
  EXPECT_NEAR(f->core().station().readings.Value_RainTemp, 10, 0.5);
  // The five supply samples of 5 V come back as a two-decimal text.
  EXPECT_EQ(f->cycleView().devicePage().LblVref->text(), QStringLiteral("5.00"));
  for (QLabel* l : f->cycleView().runFrame().BarCloud) EXPECT_EQ(backColourOf(l), backColourOf(f->settingsPanel().limits().ColorCloud[0]));
  // A sky of 5 C and a rain frequency of 2000 give Overcast and Rain under the default limits. The
  // light and wind levels stay the same as before.
  night(5, 10, 2000, 3000);
  EXPECT_EQ(conditions(), QStringLiteral("Overcast Rain Dark Calm"));
  for (QLabel* l : f->cycleView().runFrame().BarCloud) EXPECT_EQ(backColourOf(l), backColourOf(f->settingsPanel().limits().ColorCloud[2]));
  for (QLabel* l : f->cycleView().runFrame().BarRain) EXPECT_EQ(backColourOf(l), backColourOf(f->settingsPanel().limits().ColorRain[2]));
}

}  // namespace
