// The design table of the program's numeric entry fields.

#include <gtest/gtest.h>

#include <QSet>
#include <QString>

#include "settings/number_field_specs.h"

namespace {

// Counts the entries of each of the four windows and collects each window/control/index triple;
// since 53 + 2 + 1 + 7 = 63 equals the table size, every entry must belong to one of these four
// windows.
TEST(NumberFieldSpecs, SixtyThreeFieldsEachOnce) {
  const auto specs = vyk::NumberFieldSpecs();
  EXPECT_EQ(specs.size(), 63u);
  int main = 0, tempLim = 0, electConst = 0, factorGraph = 0;
  QSet<QString> keys;
  for (const auto& s : specs) {
    const QString window = QString::fromLatin1(s.window);
    main += window == QLatin1String(vyk::kMainWindow);
    tempLim += window == QLatin1String(vyk::kTempLimWindow);
    electConst += window == QLatin1String(vyk::kElectConstWindow);
    factorGraph += window == QLatin1String(vyk::kTempFactorGraphWindow);
    // The key joins window, control and index with '/', so 63 distinct keys mean no two entries
    // share all three parts.
    keys.insert(window + u'/' + QString::fromLatin1(s.control) + u'/' + QString::number(s.index));
    // Every entry is found again by its own key.
    EXPECT_EQ(vyk::FindNumberFieldSpec(window, QString::fromLatin1(s.control), s.index), &s);
  }
  EXPECT_EQ(main, 53);
  EXPECT_EQ(tempLim, 2);
  EXPECT_EQ(electConst, 1);
  EXPECT_EQ(factorGraph, 7);
  EXPECT_EQ(keys.size(), 63);
}

// One expected entry: `before` is checked against digitsMostSignificant and `after` against
// digitsDecimal, and an index of -1 is used for controls that are looked up without an element
// index.
struct Expected {
  const char16_t* window;
  const char16_t* control;
  int index;
  int before, after;
  bool negative, enabled;
  quint32 colour;
  int alignment, appearance;
};

TEST(NumberFieldSpecs, Lookups) {
  const Expected cases[] = {
      {u"VykNimbrelForm", u"UnknowCloudGT", -1, 2, 0, false, true, vyk::kColourDarkBlue, 1, 0},
      {u"VykNimbrelForm", u"WindAlarmDelay", -1, 2, 0, false, false, vyk::kWindowText, 1, 0},
      {u"VykNimbrelForm", u"DarkReference", -1, 2, 2, false, true, vyk::kWindowText, 0, 0},
      {u"VykNimbrelForm", u"CloudTempK3", -1, 2, 0, true, true, vyk::kColourDarkBlue, 1, 0},
      {u"VykNimbrelForm", u"CloudLimit", 1, 2, 1, true, true, vyk::kColourDarkBlue, 1, 0},
      {u"VykNimbrelForm", u"WindLimit", 2, 3, 0, false, false, vyk::kColourDarkBlue, 1, 0},
      {u"VykNimbrelForm", u"DayLimit", 2, 5, 2, false, true, vyk::kColourDarkBlue, 1, 0},
      {u"VykNimbrelForm", u"PressureLimit", 2, 5, 0, false, false, vyk::kColourDarkBlue, 1, 0},
      {u"VykNimbrelForm", u"HeatTemp", 0, 3, 0, true, true, vyk::kColourRed, 1, 0},
      {u"VykNimbrelForm", u"HeatTemp", 1, 3, 0, false, true, vyk::kColourRed, 1, 0},
      {u"VykNimbrelForm", u"HeatOffValue", -1, 2, 0, false, true, vyk::kColourRed, 1, 0},
      {u"VykTempLimForm", u"TempMin", -1, 3, 0, true, true, vyk::kWindowText, 1, 1},
      {u"VykElectConst", u"NewValue", -1, 4, 2, false, true, vyk::kWindowText, 0, 1},
      {u"VykTempFactorGraph", u"CloudTempK6", -1, 3, 0, false, true, vyk::kColourRed, 1, 0},
  };
  for (const Expected& c : cases) {
    // The lookup is by the exact window, control and index triple; a null result stops this case
    // before the field checks dereference it.
    const auto* s = vyk::FindNumberFieldSpec(c.window, c.control, c.index);
    ASSERT_NE(s, nullptr) << QString::fromUtf16(c.control).toStdString();
    EXPECT_EQ(s->digitsMostSignificant, c.before) << QString::fromUtf16(c.control).toStdString();
    EXPECT_EQ(s->digitsDecimal, c.after) << QString::fromUtf16(c.control).toStdString();
    EXPECT_EQ(s->allowNegative, c.negative) << QString::fromUtf16(c.control).toStdString();
    EXPECT_EQ(s->enabled, c.enabled) << QString::fromUtf16(c.control).toStdString();
    EXPECT_EQ(s->foreColor, c.colour) << QString::fromUtf16(c.control).toStdString();
    EXPECT_EQ(s->alignment, c.alignment) << QString::fromUtf16(c.control).toStdString();
    EXPECT_EQ(s->appearance, c.appearance) << QString::fromUtf16(c.control).toStdString();
  }
}

// Lookups must match exactly: the array control CloudLimit asked without an index or with an index
// the table lacks, the single control asked with element 0, a control under another window, and a
// name differing only in letter case all give nullptr.
TEST(NumberFieldSpecs, UnknownKeysAreNotFound) {
  EXPECT_EQ(vyk::FindNumberFieldSpec(u"VykNimbrelForm", u"CloudLimit", -1), nullptr);
  EXPECT_EQ(vyk::FindNumberFieldSpec(u"VykNimbrelForm", u"CloudLimit", 3), nullptr);
  EXPECT_EQ(vyk::FindNumberFieldSpec(u"VykNimbrelForm", u"UnknowCloudGT", 0), nullptr);
  EXPECT_EQ(vyk::FindNumberFieldSpec(u"VykTempLimForm", u"CloudTempK1", -1), nullptr);
  EXPECT_EQ(vyk::FindNumberFieldSpec(u"VykNimbrelForm", u"unknowcloudgt", -1), nullptr);
}

}  // namespace
