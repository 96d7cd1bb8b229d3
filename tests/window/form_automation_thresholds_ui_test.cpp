// The threshold, Unknown-limit, level-colour and description members of
// Nimbrel on a loaded window: coupled writes in their order, the fields'
// digit rules, no ordering check, colours within 0..0xFFFFFF.

#include <limits>

#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "tests/window/nimbrel_settings_fixture.h"

using namespace vyk;
using namespace vyk::automation;
using namespace vyk::automation::test;

namespace {
Variant R(double v) { return Variant::fromR8(v); }
}  // namespace

TEST_F(NimbrelSettings, ThresholdColourAndDescriptionMembersWriteTheirControls) {
  form->settingsPanel().setupDevice().UnitsTemp[0]->setChecked(true);
  const WriteRead cases[] = {
      // Cloud: the Unknown limit stays above level 2 and is copied to level 3;
      // the pair is written in its order, so the second write stands.
      {"ThreshTempCloudy", R(5), "ThreshTempCloudy", R(5)},
      {"CloudUnknowConditionValue", I(3), "CloudUnknowConditionValue", I(6)},
      {"ThreshTempCloudy", R(5), "ThreshTempVCloudy", R(3)},
      {"ThreshTempVCloudy", R(3), "ThreshTempVCloudy", R(6)},
      {"ThreshTempVCloudy", R(3), "CloudUnknowConditionValue", I(6)},
      {"ThreshTempVCloudy", R(20), "CloudUnknowConditionValue", I(20)},
      // Negative limits keep their sign: with level 2 at -5, -10 is moved
      // to -4 (level 3 keeps the second write), -3 stands.
      {"ThreshTempCloudy", R(-5), "ThreshTempCloudy", R(-5)},
      {"CloudUnknowConditionValue", I(-10), "CloudUnknowConditionValue", I(-4)},
      {"CloudUnknowConditionValue", I(-10), "ThreshTempVCloudy", R(-10)},
      {"ThreshTempVCloudy", R(-10), "ThreshTempVCloudy", R(-4)},
      {"ThreshTempVCloudy", R(-10), "CloudUnknowConditionValue", I(-4)},
      {"CloudUnknowConditionValue", I(-3), "CloudUnknowConditionValue", I(-3)},
      {"CloudUnknowConditionValue", I(-3), "ThreshTempVCloudy", R(-3)},
      // Rain: the Unknown limit stays below level 2.
      {"ThreshRainWet", R(400), "ThreshRainWet", R(400)},
      {"RainUnknowConditionValue", I(500), "RainUnknowConditionValue", I(399)},
      {"ThreshRainWet", R(400), "ThreshRainRain", R(500)},
      {"ThreshRainRain", R(500), "ThreshRainRain", R(399)},
      {"ThreshRainRain", R(300), "RainUnknowConditionValue", I(300)},
      {"RainUnknowConditionValue", I(-5), "ThreshRainRain", R(-5)},
      {"ThreshRainRain", R(-7), "RainUnknowConditionValue", I(-7)},
      // Light: the Unknown limit alone.
      {"ThreshBrightnessDark", R(2100), "ThreshBrightnessDark", R(2100)},
      {"ThreshBrightnessVLigth", R(50), "ThreshBrightnessVLigth", R(50)},
      {"BrightnessUnknowConditionValue", I(2000), "BrightnessUnknowConditionValue", I(3100)},
      {"BrightnessUnknowConditionValue", I(2000), "ThreshBrightnessVLigth", R(50)},
      // No ordering check; decimals are cut, never rounded.
      {"ThreshTempCloudy", R(0), "ThreshTempCloudy", R(0)},
      {"ThreshTempClear", R(5), "ThreshTempClear", R(5)},
      {"ThreshTempClear", R(-15.37), "ThreshTempClear", R(-15.3)},
      {"ThreshRainDry", R(2.7), "ThreshRainDry", R(2)},
      {"ThreshBrightnessLigth", R(12.345), "ThreshBrightnessLigth", R(12.34)},
      {"ThreshWindCalm", R(3.5), "ThreshWindCalm", R(3.5)},
      {"ThreshWindWindy", R(20.25), "ThreshWindWindy", R(20.25)},
      {"ThreshWindVWindy", R(40), "ThreshWindVWindy", R(40)},
      // Colours within 0..0xFFFFFF; descriptions as written, empty included.
      {"ColorClear", I(0x0000FF), "ColorClear", I(0x0000FF)},
      {"ColorClear", I(0x1000000), "ColorClear", I(0x0000FF), kInvalidValue},
      {"ColorVWindy", I(-1), "ColorVWindy", I(qint32(backColourRef(form->settingsPanel().limits().ColorWind[2]))), kInvalidValue},
      {"ColorRain", I(0x00FF00), "ColorRain", I(0x00FF00)},
      {"DescriptionDry", S(""), "DescriptionDry", S("")},
      {"DescWindVWindy", S("Gale"), "DescWindVWindy", S("Gale")},
  };
  runTable(cases);
  EXPECT_EQ(form->settingsPanel().limits().ColorRain[2]->text().isEmpty(), false);
  EXPECT_EQ(form->settingsPanel().limits().ColorRain[0]->text(), QString());
  EXPECT_EQ(backColourRef(form->settingsPanel().limits().ColorRain[2]), ColourRef(0x00FF00));
}

// A number that is not finite is no setting: every numeric write refuses it
// with Overflow and leaves the setting as it was (a NaN threshold used to
// read back as 0, and -inf as the field's lowest value).
TEST_F(NimbrelSettings, NonFiniteNumbersAreRefusedByEveryNumericWrite) {
  const double nonFinite[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                              -std::numeric_limits<double>::infinity()};
  int writes = 0;
  for (const MemberEntry& e : members->table().entries()) {
    if (e.kind != MemberKind::PropertyPut) continue;
    const VarType type = varTypeOf(e.arguments()[0].type);
    if (type != VarType::R8 && type != VarType::I4 && type != VarType::I2 && type != VarType::Date) continue;
    ++writes;
    for (const double v : nonFinite) {
      const Variant before = get(e.name);
      const Result<Variant> w = put(e.name, R(v));
      ASSERT_FALSE(w.ok()) << e.name << " = " << v;
      EXPECT_EQ(w.error().code, kOverflow) << e.name << " = " << v << ": " << qPrintable(w.error().text());
      EXPECT_EQ(get(e.name), before) << e.name << " = " << v << " read " << qPrintable(get(e.name).debugText());
    }
  }
  EXPECT_GE(writes, 12) << "the twelve thresholds at least";
}

// Finite numbers keep their way in: the smallest double, whose digits beyond
// the fifteenth mean nothing, is taken as the field's lowest value.
TEST_F(NimbrelSettings, HugeFiniteThresholdsAreStillTakenAsTheFieldsLimit) {
  form->settingsPanel().setupDevice().UnitsTemp[0]->setChecked(true);
  const WriteRead cases[] = {
      {"ThreshTempClear", R(-1e308), "ThreshTempClear", R(-99.9)},
  };
  runTable(cases);
}
