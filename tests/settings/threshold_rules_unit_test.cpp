// The order checks of the threshold arrays, the Unknown couplings and the
// limits of the counts and time-outs.

#include <gtest/gtest.h>

#include <cmath>

#include "settings/threshold_rules.h"

// Lets gtest print a QString in failure output as quoted text instead of raw bytes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

// One set of level names per array; the expected messages show each name upper-cased, e.g. "Clear"
// becomes CLEAR.
const LevelDescriptions kCloud = {QStringLiteral("Clear"), QStringLiteral("Cloudy"), QStringLiteral("Overcast")};
const LevelDescriptions kRain = {QStringLiteral("Dry"), QStringLiteral("Wet"), QStringLiteral("Rain")};
const LevelDescriptions kDay = {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("Very Light")};
const LevelDescriptions kWind = {QStringLiteral("Calm"), QStringLiteral("Windy"), QStringLiteral("Very Windy")};

// One call of thresholdRuleMessage and its expected result; unknownDay only matters for Day
// element 0, and message nullptr means the values pass.
struct RuleCase {
  ThresholdArray array;
  int index;
  ThresholdValues values;
  double unknownDay;
  const char* message;  // nullptr: accepted
};

// Picks the name set a case's array quotes; the return after the switch covers a value outside the
// four enumerators.
const LevelDescriptions& descriptionsOf(ThresholdArray a) {
  switch (a) {
    case ThresholdArray::Cloud: return kCloud;
    case ThresholdArray::Rain: return kRain;
    case ThresholdArray::Day: return kDay;
    case ThresholdArray::Wind: return kWind;
  }
  return kCloud;
}

TEST(ThresholdRules, MessageOfTheFirstBrokenRule) {
  using A = ThresholdArray;
  // Each row names the first rule that breaks. Cloud {0, 0, 30} at element 0: 0 is not below 0, so
  // equal fails. Rain {3200, 0, 0} at element 1 passes DRY but fails against the RAIN copy, since
  // 0 <= 0. Day {70000, 6, 0} with 60000 fails on the Unknown limit before LIGHT is compared, and
  // equal values (60000) fail as well.
  const RuleCase cases[] = {
      // Cloud: rising, element 2 not compared.
      {A::Cloud, 0, {0, 0, 30}, 0, "CLEAR value CANNOT be greater or equal than CLOUDY value"},
      {A::Cloud, 0, {-5, 0, -99}, 0, nullptr},
      {A::Cloud, 1, {0, -1, 30}, 0, "CLOUDY value CANNOT be smaller than CLEAR value"},
      {A::Cloud, 1, {-5, -5, 30}, 0, "CLOUDY value CANNOT be smaller than CLEAR value"},  // equal fails
      {A::Cloud, 1, {-5, 35, 30}, 0, nullptr},  // not compared with the Unknown copy
      {A::Cloud, 2, {9, 1, 0}, 0, nullptr},     // element 2 has no rule
      // Rain: falling, compared with the Unknown copy in element 2.
      {A::Rain, 0, {2800, 2800, 0}, 0, "DRY value CANNOT be smaller or equal than WET value"},
      {A::Rain, 0, {3200, 2800, 3200}, 0, "DRY value CANNOT be smaller or equal than RAIN value"},
      {A::Rain, 1, {3200, 3000, 0}, 0, nullptr},
      {A::Rain, 1, {3200, 3300, 0}, 0, "WET value CANNOT be greater or equal than DRY value"},
      {A::Rain, 1, {3200, 0, 0}, 0, "WET value CANNOT be smaller or equal than RAIN value"},
      // Light: falling, element 0 first compared with the Unknown limit.
      {A::Day, 0, {70000, 6, 0}, 60000,
       "DARK value CANNOT be greater or equal than 'Unknown Condition' value (ie. 60000)"},
      {A::Day, 0, {60000, 6, 0}, 60000,
       "DARK value CANNOT be greater or equal than 'Unknown Condition' value (ie. 60000)"},
      {A::Day, 0, {100, 6, 0}, 99.5,
       "DARK value CANNOT be greater or equal than 'Unknown Condition' value (ie. 99.5)"},
      {A::Day, 0, {6, 6, 0}, 60000, "DARK value CANNOT be smaller or equal than LIGHT value"},
      {A::Day, 0, {2100, 6, 2100}, 60000, "DARK value CANNOT be smaller or equal than VERY LIGHT value"},
      {A::Day, 1, {2100, 2100, 0}, 60000, "LIGHT value CANNOT be greater or equal than DARK value"},
      {A::Day, 1, {2100, 6, 6}, 60000, "LIGHT value CANNOT be smaller or equal than VERY LIGHT value"},
      {A::Day, 2, {2100, 6, 5}, 60000, nullptr},
      {A::Day, 2, {2100, 6, 50}, 60000, nullptr},
      // Wind: rising, element 0 and 1 compared with the ceiling.
      {A::Wind, 0, {10, 10, 999}, 0, "CALM value CANNOT be greater or equal than WINDY value"},
      {A::Wind, 0, {5, 10, 5}, 0, "CALM value CANNOT be greater or equal than VERY WINDY value"},
      {A::Wind, 1, {5, 5, 999}, 0, "WINDY value CANNOT be smaller than CALM value"},
      {A::Wind, 1, {5, 99, 99}, 0, "WINDY value CANNOT be greater than VERY WINDY value"},
      {A::Wind, 1, {5, 10, 999}, 0, nullptr},
  };
  for (const RuleCase& c : cases) {
    // Labels every failure with the array's number, the index and the three values, since all
    // cases share one loop.
    SCOPED_TRACE(testing::Message() << int(c.array) << "/" << c.index << " " << c.values[0] << "," << c.values[1]
                                    << "," << c.values[2]);
    // NumberSeparators::point() is why the Unknown limit is written as 99.5 in the expected text.
    const auto got = thresholdRuleMessage(c.array, c.index, c.values, descriptionsOf(c.array), c.unknownDay,
                                          NumberSeparators::point());
    if (c.message) {
      ASSERT_TRUE(got.has_value());
      EXPECT_EQ(*got, QString::fromLatin1(c.message));
    } else {
      // gtest builds the streamed text only when the expectation fails, that is when got holds a
      // message, so the dereference always has a value.
      EXPECT_FALSE(got.has_value()) << got->toStdString();
    }
  }
}

TEST(ThresholdRules, MessagesQuoteTheEditedDescriptionsAndTheUsersSeparator) {
  const LevelDescriptions edited = {QStringLiteral("Night sky"), QStringLiteral("Dusk"), QStringLiteral("Day")};
  EXPECT_EQ(*thresholdRuleMessage(ThresholdArray::Day, 1, {5, 5, 0}, edited, 60000, NumberSeparators::comma()),
            QStringLiteral("DUSK value CANNOT be greater or equal than NIGHT SKY value"));
  EXPECT_EQ(*thresholdRuleMessage(ThresholdArray::Day, 0, {100, 5, 0}, edited, 99.5, NumberSeparators::comma()),
            QStringLiteral("NIGHT SKY value CANNOT be greater or equal than 'Unknown Condition' value (ie. 99,5)"));
}

// The table expects: cloud (27, 25) gives 28 both corrected and mirrored, while (0, 30) is only
// mirrored; rain (2800, 2800) drops to 2799; day (2100, 2000) is corrected to 3100 with no mirror.
TEST(ThresholdRules, UnknownCouplings) {
  struct Case {
    const char* what;
    UnknownCoupling got;
    // std::nullopt in either field means no correction, or no mirror, is expected.
    std::optional<double> corrected, mirror;
  };
  const Case cases[] = {
      {"cloud equal", cloudUnknownCoupling(0, 0), 1, 1},
      {"cloud above", cloudUnknownCoupling(0, 30), std::nullopt, 30},
      {"cloud below", cloudUnknownCoupling(27, 25), 28, 28},
      {"rain equal", rainUnknownCoupling(2800, 2800), 2799, 2799},
      {"rain below", rainUnknownCoupling(2800, 0), std::nullopt, 0},
      {"day below", dayUnknownCoupling(2100, 2000), 3100, std::nullopt},
      {"day above", dayUnknownCoupling(2100, 60000), std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(c.got.correctedUnknown, c.corrected);
    EXPECT_EQ(c.got.mirror, c.mirror);
  }
}

// Each row is one input and its clamped result: PORTTimeout 3 rises to 5, COMTimeout 0 to 10,
// CalcWindAvg 45 falls to 30, RefreshPeriod 105 to 60, and 12.4 rounds to 12.
TEST(ThresholdRules, Clamps) {
  using S = ClampedSetting;
  struct Case {
    S setting;
    double in, out;
  };
  const Case cases[] = {
      {S::UnknownNoReading, 0, 1},    {S::UnknownNoReading, 3, 3},   {S::UnknownRS232NoError, 0, 1},
      {S::UnknownRS232NoError, 99, 99}, {S::CalcWindAvg, 0, 1},        {S::CalcWindAvg, 45, 30},
      {S::CalcWindAvg, 30, 30},       {S::CalcWindAvg, 6, 6},        {S::PORTTimeout, 3, 5},
      {S::PORTTimeout, 5, 5},         {S::PORTTimeout, 12, 12},      {S::COMTimeout, 0, 10},
      {S::COMTimeout, 60, 60},        {S::HeatMinValue, 45, 30},     {S::HeatMinValue, 30, 30},
      {S::HeatMinValue, 12, 12},      {S::HeatMinValue, 0, 0},       {S::RefreshPeriod, 1, 10},
      {S::RefreshPeriod, 105, 60},    {S::RefreshPeriod, 12.4, 12},  {S::RefreshPeriod, 30, 30},
  };
  // Exact equality on doubles holds here because every expected result is a whole number.
  for (const Case& c : cases) EXPECT_EQ(clampSetting(c.setting, c.in), c.out) << int(c.setting) << " " << c.in;
}

}  // namespace
}  // namespace vyk
