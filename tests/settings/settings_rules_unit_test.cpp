// The rules on setting values applied to the settings model, without a
// window: the unit switches' conversions, the Unknown thresholds' couplings,
// the threshold check on the names and values the model holds, the unsafe
// levels, the alarm levels without a sound and the plain file names.

#include <gtest/gtest.h>

#include "base/file_names.h"
#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "settings/settings_tables.h"
#include "settings/threshold_rules.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

const QString kClear = QStringLiteral("CloudLimit(0).Value");
const QString kCloudy = QStringLiteral("CloudLimit(1).Value");
const QString kUnknownCloud = QStringLiteral("UnknowCloudGT.Value");
const QString kGraphMax = QStringLiteral("GraphTempMax");
const QString kGraphMin = QStringLiteral("GraphTempMin");

// A unit switch converts the thresholds and the axis held in the old unit;
// the Unknown threshold keeps its coupling.
TEST(SettingsRulesOnTheModel, ATemperatureSwitchConvertsTheStoredValues) {
  struct Case {
    const char* from;
    const char* to;
    double clear, cloudy, unknown, max, min;                     // held before
    double clearAfter, cloudyAfter, unknownAfter, maxAfter, minAfter;
  };
  const Case cases[] = {
      {"C", "F", -5, 0, 30, 30, -30, 23, 32, 86, 86, -22},
      {"F", "C", 23, 32, 86, 86, -22, -5, 0, 30, 30, -30},
      // Whole-number Unknown threshold: 10 ºC = 50 ºF, 50 ºF = 10 ºC.
      {"C", "F", -20, -10, 10, 40, -40, -4, 14, 50, 104, -40},
      // The same unit: nothing moves.
      {"C", "C", -5, 0, 30, 30, -30, -5, 0, 30, 30, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    SettingsModel model;
    model.setValue(kClear, c.clear);
    model.setValue(kCloudy, c.cloudy);
    model.setValue(kUnknownCloud, c.unknown);
    model.setValue(kGraphMax, c.max);
    model.setValue(kGraphMin, c.min);
    convertTemperatureSettings(model, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
    EXPECT_NEAR(model.number(kClear), c.clearAfter, 1e-9);
    EXPECT_NEAR(model.number(kCloudy), c.cloudyAfter, 1e-9);
    EXPECT_NEAR(model.number(kUnknownCloud), c.unknownAfter, 1e-9);
    EXPECT_NEAR(model.number(kGraphMax), c.maxAfter, 1e-9);
    EXPECT_NEAR(model.number(kGraphMin), c.minAfter, 1e-9);
  }
}

TEST(SettingsRulesOnTheModel, ASpeedSwitchConvertsTheWindThresholdsButNotTheCeiling) {
  struct Case {
    const char* from;
    const char* to;
    double calm, windy;
    double calmAfter, windyAfter;
  };
  const Case cases[] = {
      {"K", "m", 36, 72, 10, 20},
      {"m", "K", 10, 20, 36, 72},
      {"K", "K", 5, 10, 5, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + " -> " + c.to);
    SettingsModel model;
    model.setValue(QStringLiteral("WindLimit(0).Value"), c.calm);
    model.setValue(QStringLiteral("WindLimit(1).Value"), c.windy);
    model.setValue(QStringLiteral("WindLimit(2).Value"), 999);
    convertSpeedSettings(model, QString::fromLatin1(c.from), QString::fromLatin1(c.to));
    EXPECT_NEAR(model.number(QStringLiteral("WindLimit(0).Value")), c.calmAfter, 1e-9);
    EXPECT_NEAR(model.number(QStringLiteral("WindLimit(1).Value")), c.windyAfter, 1e-9);
    EXPECT_DOUBLE_EQ(model.number(QStringLiteral("WindLimit(2).Value")), 999);
  }
}

// Each Unknown threshold is kept beyond its level threshold; the rain one is
// mirrored into RainLimit(2). The rule gives the value held.
TEST(SettingsRulesOnTheModel, TheUnknownThresholdsKeepTheirSideAndTheRainOneIsMirrored) {
  struct Case {
    UnknownRule rule;
    const char* limit;
    double limitValue;
    const char* unknown;
    double unknownValue;
    double held;
  };
  const Case cases[] = {
      {UnknownRule::Cloud, "CloudLimit(1).Value", 0, "UnknowCloudGT.Value", 30, 30},
      {UnknownRule::Cloud, "CloudLimit(1).Value", 30, "UnknowCloudGT.Value", 30, 31},
      {UnknownRule::Cloud, "CloudLimit(1).Value", 12, "UnknowCloudGT.Value", -5, 13},
      {UnknownRule::Rain, "RainLimit(1).Value", 2800, "UnknowRainLT.Value", 100, 100},
      {UnknownRule::Rain, "RainLimit(1).Value", 2800, "UnknowRainLT.Value", 2800, 2799},
      {UnknownRule::Day, "DayLimit(0).Value", 2100, "UnknownDayGT.Value", 60000, 60000},
      {UnknownRule::Day, "DayLimit(0).Value", 2100, "UnknownDayGT.Value", 2000, 3100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.unknown) + " " + std::to_string(c.unknownValue));
    SettingsModel model;
    model.setValue(QString::fromLatin1(c.limit), c.limitValue);
    model.setValue(QString::fromLatin1(c.unknown), c.unknownValue);
    const double rainMirrorBefore = model.number(QStringLiteral("RainLimit(2).Value"));
    EXPECT_DOUBLE_EQ(applyUnknownRule(model, c.rule), c.held);
    EXPECT_DOUBLE_EQ(model.number(QString::fromLatin1(c.unknown)), c.held);
    EXPECT_DOUBLE_EQ(model.number(QStringLiteral("RainLimit(2).Value")),
                     c.rule == UnknownRule::Rain ? c.held : rainMirrorBefore);
  }
}

// The check on leaving a threshold field reads the values and the level
// names the model holds (a renamed level is named as renamed).
TEST(SettingsRulesOnTheModel, TheThresholdCheckNamesTheModelsLevels) {
  SettingsModel model;
  model.setValue(QStringLiteral("ColorCloud(0).Caption"), QStringLiteral("Open sky"));
  model.setValue(QStringLiteral("ColorCloud(1).Caption"), QStringLiteral("Some clouds"));
  const NumberSeparators point = NumberSeparators::point();
  EXPECT_FALSE(thresholdRuleMessage(model, ThresholdArray::Cloud, 0, point));
  model.setValue(kClear, 4);
  model.setValue(kCloudy, 4);
  EXPECT_EQ(thresholdRuleMessage(model, ThresholdArray::Cloud, 0, point).value_or(QString()),
            QStringLiteral("OPEN SKY value CANNOT be greater or equal than SOME CLOUDS value"));
  // The light array compares with the model's Unknown threshold.
  model.setValue(QStringLiteral("DayLimit(0).Value"), 70000);
  model.setValue(QStringLiteral("UnknownDayGT.Value"), 60000);
  EXPECT_EQ(thresholdRuleMessage(model, ThresholdArray::Day, 0, point).value_or(QString()),
            QStringLiteral("DARK value CANNOT be greater or equal than 'Unknown Condition' value (ie. 60000)"));
}

// An unsafe level 2 makes level 3 unsafe; an alarm level without a sound is
// switched off; the others are left as they are.
TEST(SettingsRulesOnTheModel, UnsafeLevelsAndSoundlessAlarmsInTheModel) {
  struct Case {
    int magnitude;
    std::array<int, 3> boxes, boxesAfter;
  };
  const Case unsafe[] = {
      {Magnitude::Cloud, {0, 1, 0}, {0, 1, 1}},
      {Magnitude::Rain, {1, 0, 0}, {1, 0, 0}},
      {Magnitude::Pressure, {0, 2, 0}, {0, 2, 0}},
      {Magnitude::Humidity, {0, 1, 2}, {0, 1, 1}},
  };
  for (const Case& c : unsafe) {
    SCOPED_TRACE(c.magnitude);
    SettingsModel model;
    const QString control = conditionMagnitudes()[c.magnitude].control;
    auto target = [&](int i) { return QStringLiteral("Check%1(%2).Value").arg(control).arg(i); };
    for (int i = 0; i < 3; ++i) model.setValue(target(i), c.boxes[static_cast<std::size_t>(i)]);
    applyUnsafeLevelRule(model, c.magnitude);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model.whole(target(i)), c.boxesAfter[static_cast<std::size_t>(i)]) << i;
  }

  SettingsModel model;
  const QString sounds[] = {QString(), QStringLiteral("/sounds/wind.mp3"), QString()};
  const int states[] = {1, 1, 2};
  const int statesAfter[] = {0, 1, 0};
  for (int i = 0; i < 3; ++i) {
    model.setValue(QStringLiteral("AlarmWind(%1).Tag").arg(i), sounds[i]);
    model.setValue(QStringLiteral("AlarmWind(%1).Value").arg(i), states[i]);
  }
  applyAlarmSoundRule(model, Magnitude::Wind);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(model.whole(QStringLiteral("AlarmWind(%1).Value").arg(i)), statesAfter[i]) << i;
}

TEST(SettingsRulesOnTheModel, APlainFileNameIsAcceptedAPathIsRefusedWithItsReason) {
  EXPECT_FALSE(plainFileNameRefusal(QString()));
  EXPECT_FALSE(plainFileNameRefusal(QStringLiteral("ccdap4.txt")));
  for (const QString& name : {QStringLiteral("a/b.txt"), QStringLiteral("..")}) {
    SCOPED_TRACE(name.toStdString());
    const std::optional<QString> refusal = plainFileNameRefusal(name);
    ASSERT_TRUE(refusal);
    EXPECT_EQ(*refusal, fileNameProblem(name) + QStringLiteral("."));
  }
}

}  // namespace
}  // namespace vyk
