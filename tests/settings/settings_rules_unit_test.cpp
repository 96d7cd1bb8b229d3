// The rules on setting values applied to the settings model, without a
// window: the unit switches' conversions, the Unknown thresholds' couplings,
// the threshold check on the names and values the model holds, the unsafe
// levels, the alarm levels without a sound and the plain file names, and the
// limits the model itself keeps.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/file_names.h"
#include "measure/conversions.h"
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

// A converted threshold is rounded to its field's digits, not cut, and a
// round of switches gives it back, whatever the digits of the units on the
// way; rounds over and over do not drift. A value written between two
// switches is converted from there on.
TEST(SettingsRulesOnTheModel, ARoundOfUnitSwitchesGivesTheThresholdsBack) {
  struct Case {
    const char* name;
    bool speed;
    const char* units;  // the round, back to the first
    const char* setting;
    double value;
    double afterFirstSwitch;
  };
  const Case cases[] = {
      {"5 km/h by mph and m/s", true, "KMmK", "WindLimit(0).Value", 5, 3.11},        // 3.107 mph
      {"10 km/h by m/s", true, "KmK", "WindLimit(1).Value", 10, 2.78},              // 2.778 m/s: 10.008 km/h
      {"25 km/h by knots and m/s", true, "KkmK", "WindLimit(1).Value", 25, 13.5},   // 13.499 knots
      {"5 mph by knots", true, "MkM", "WindLimit(0).Value", 5, 4.34},               // 4.345 knots: 4.993 mph
      {"-5.3 C by F", false, "CFC", "CloudLimit(0).Value", -5.3, 22.5},             // 22.46 F
      {"0.7 C by F", false, "CFC", "CloudLimit(1).Value", 0.7, 33.3},               // 33.26 F: 0.72 C
      {"the Unknown 21 C by F", false, "CFC", "UnknowCloudGT.Value", 21, 70},       // 69.8 F: 21.0 C
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString setting = QString::fromLatin1(c.setting);
    const QString units = QString::fromLatin1(c.units);
    const auto round = [&](SettingsModel& model) {
      for (qsizetype i = 0; i + 1 < units.size(); ++i) {
        const QString from = units.mid(i, 1), to = units.mid(i + 1, 1);
        c.speed ? convertSpeedSettings(model, from, to) : convertTemperatureSettings(model, from, to);
      }
    };
    SettingsModel model;
    ASSERT_TRUE(model.setValue(setting, c.value));
    for (int n = 1; n <= 5; ++n) {
      round(model);
      EXPECT_DOUBLE_EQ(model.number(setting), c.value) << "after round " << n;
    }
    c.speed ? convertSpeedSettings(model, units.left(1), units.mid(1, 1))
            : convertTemperatureSettings(model, units.left(1), units.mid(1, 1));
    EXPECT_DOUBLE_EQ(model.number(setting), c.afterFirstSwitch) << "rounded to the field's digits";
    // Written in the second unit: the next switch converts the value written.
    ASSERT_TRUE(model.setValue(setting, c.afterFirstSwitch + 1));
    c.speed ? convertSpeedSettings(model, units.mid(1, 1), units.left(1))
            : convertTemperatureSettings(model, units.mid(1, 1), units.left(1));
    const double back = c.speed ? ConvertSpeed(units.mid(1, 1), units.left(1), c.afterFirstSwitch + 1)
                                : ConvertTemperature(units.mid(1, 1), units.left(1), c.afterFirstSwitch + 1);
    // Within half a step of the field's last digit.
    const double halfStep = 0.5 * std::pow(10.0, -model.digits(model.indexOf(setting))->afterPoint);
    EXPECT_NEAR(model.number(setting), back, halfStep + 1e-9) << "from the value written";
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

// CloudLimit(2) has no key, but the model holds it, as its field holds it
// (three whole digits, no decimals): the cloud rule copies the Unknown
// threshold into it (a whole number, rounded half to even, held as its field
// of two whole digits holds it), and a temperature switch converts it with
// the other thresholds.
TEST(SettingsRulesOnTheModel, TheTopCloudThresholdIsHeldByTheModelAsItsFieldHoldsIt) {
  const QString top = QStringLiteral("CloudLimit(2).Value");
  SettingsModel model;
  EXPECT_EQ(model.number(top), 30) << "the Unknown threshold's default";
  const struct {
    double written, held;
  } direct[] = {{12.9, 12}, {-20.5, -20}, {1234, 123}, {-1234, -123}};
  for (const auto& c : direct) {
    ASSERT_TRUE(model.setValue(top, c.written));
    EXPECT_EQ(model.number(top), c.held) << c.written;
  }
  const struct {
    double cloudy, unknown;
    double unknownHeld;
  } coupled[] = {{0, 30, 30}, {0, 20.5, 20}, {0, 150, 15}, {12, 12, 13}, {-5.5, -10, -4}};
  for (const auto& c : coupled) {
    SCOPED_TRACE(c.unknown);
    model.setValue(kCloudy, c.cloudy);
    model.setValue(kUnknownCloud, c.unknown);
    EXPECT_EQ(applyUnknownRule(model, UnknownRule::Cloud), c.unknownHeld);
    EXPECT_EQ(model.number(kUnknownCloud), c.unknownHeld);
    EXPECT_EQ(model.number(top), c.unknownHeld);
  }
  // A switch: 120 ºC is 248 ºF; the Unknown threshold's 60 ºC (140 ºF) is
  // held as 99, and copied.
  model.setValue(kCloudy, 0);
  model.setValue(kUnknownCloud, 60);
  model.setValue(top, 120);
  model.setValue(kClear, -5.3);
  convertTemperatureSettings(model, QStringLiteral("C"), QStringLiteral("F"));
  EXPECT_DOUBLE_EQ(model.number(kClear), 22.5);  // 22.46 rounded to the field's one decimal
  EXPECT_EQ(model.number(kUnknownCloud), 99);
  EXPECT_EQ(model.number(top), 99) << "the Unknown rule copies the converted Unknown threshold last";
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

// The counts, time-outs, wind window and heater duty are held within their
// limits by the model, whoever writes them: code and automation clients
// (setValue) and a load (setSettingValue). Every receiver hears the kept
// value last.
TEST(SettingsRulesOnTheModel, TheModelHoldsTheCountsAndTimeoutsWithinTheirLimits) {
  struct Case {
    const char* target;
    double written, kept;
  };
  const Case cases[] = {
      {"UnknownNoReading.Value", 0, 1},    {"UnknownNoReading.Value", -3, 1}, {"UnknownNoReading.Value", 7, 7},
      {"UnknownRS232NoError.Value", 0, 1}, {"CalcWindAvg.Value", 0, 1},      {"CalcWindAvg.Value", 45, 30},
      {"CalcWindAvg.Value", 30, 30},       {"PORTTimeout.Value", 1, 5},      {"PORTTimeout.Value", 12, 12},
      {"COMTimeout.Value", 3, 10},         {"COMTimeout.Value", 60, 60},     {"HeatMinValue.Value", 45, 30},
  };
  for (const bool byLoad : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.target) + (byLoad ? " by a load " : " by code ") + std::to_string(c.written));
      SettingsModel model;
      const QString target = QString::fromLatin1(c.target);
      double lastHeard = model.number(target);
      QObject::connect(&model, &SettingsModel::changed, [&](int i) {
        if (i == model.indexOf(target)) lastHeard = model.number(target);
      });
      EXPECT_TRUE(byLoad ? model.setSettingValue(target, c.written) : model.setValue(target, c.written));
      EXPECT_EQ(model.number(target), c.kept);
      EXPECT_EQ(lastHeard, c.kept) << "the last change announced";
    }
  }
}

// Tests against the simulated unit take reply time-outs below the user's
// floor; the model holds theirs instead.
TEST(SettingsRulesOnTheModel, TheReplyTimeoutFloorOfTestsReplacesTheUsersFloor) {
  ReplyTimeoutFloorForTests = 1;
  SettingsModel model;
  model.setValue(QStringLiteral("PORTTimeout.Value"), 1);
  EXPECT_EQ(model.number(QStringLiteral("PORTTimeout.Value")), 1);
  model.setValue(QStringLiteral("PORTTimeout.Value"), 0);
  EXPECT_EQ(model.number(QStringLiteral("PORTTimeout.Value")), 1);
  ReplyTimeoutFloorForTests.reset();
  model.setValue(QStringLiteral("PORTTimeout.Value"), 2);
  EXPECT_EQ(model.number(QStringLiteral("PORTTimeout.Value")), 5);
}

// An unsafe level 2 makes level 3 unsafe in the model itself, whoever ticks
// it; a grey or cleared level 2 leaves level 3 as it is.
TEST(SettingsRulesOnTheModel, TheModelKeepsTheUnsafeLevelRuleOnEveryWrite) {
  struct Case {
    int magnitude;
    int level;    // the box written
    int written;  // its value
    std::array<int, 3> before, after;
  };
  const Case cases[] = {
      {Magnitude::Cloud, 1, 1, {0, 0, 0}, {0, 1, 1}},
      {Magnitude::Wind, 2, 0, {0, 1, 1}, {0, 1, 1}},  // level 3 cannot be cleared under an unsafe level 2
      {Magnitude::Wind, 2, 2, {0, 1, 1}, {0, 1, 1}},
      {Magnitude::Day, 1, 2, {0, 0, 0}, {0, 2, 0}},
      {Magnitude::Pressure, 1, 0, {0, 1, 1}, {0, 0, 1}},
      {Magnitude::Humidity, 0, 1, {0, 0, 0}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.magnitude) + " level " + std::to_string(c.level));
    SettingsModel model;
    const QString control = conditionMagnitudes()[c.magnitude].control;
    auto target = [&](int i) { return QStringLiteral("Check%1(%2).Value").arg(control).arg(i); };
    // The state before, as a load leaves it (the rule holds in it already).
    for (int i = 0; i < 3; ++i) model.setSettingValue(target(i), c.before[static_cast<std::size_t>(i)]);
    model.setValue(target(c.level), c.written);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(model.whole(target(i)), c.after[static_cast<std::size_t>(i)]) << i;
  }
}

// The display units and the role's network folder come from the options the
// model holds: one answer for the panels, the station and the clients.
TEST(SettingsRulesOnTheModel, TheUnitsAndTheRoleFolderFollowTheModelsOptions) {
  struct Case {
    int temperature;  // the selected UnitsTemp option, -1 none
    int speed;        // the selected UnitsSpeed option, -1 none
    bool master;
    const char *temperatureCode, *speedCode, *netPath;
  };
  const Case cases[] = {
      {0, 0, true, "C", "K", "NetPathMaster"},  {1, 1, false, "F", "M", "NetPathRemote"},
      {0, 2, true, "C", "m", "NetPathMaster"},  {1, 3, true, "F", "k", "NetPathMaster"},
      {-1, -1, false, "C", "K", "NetPathRemote"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.temperature) + " " + std::to_string(c.speed));
    SettingsModel model;
    for (int i = 0; i < 2; ++i) model.setValue(QStringLiteral("UnitsTemp(%1).Value").arg(i), i == c.temperature);
    for (int i = 0; i < 4; ++i) model.setValue(QStringLiteral("UnitsSpeed(%1).Value").arg(i), i == c.speed);
    model.setValue(QStringLiteral("NBRole(0).Value"), c.master);
    model.setValue(QStringLiteral("NBRole(1).Value"), !c.master);
    EXPECT_EQ(temperatureUnitCode(model), QString::fromLatin1(c.temperatureCode));
    EXPECT_EQ(temperatureUnitText(model), QChar(0xBA) + QString::fromLatin1(c.temperatureCode));
    EXPECT_EQ(speedUnitCode(model), QString::fromLatin1(c.speedCode));
    EXPECT_EQ(settingRow(roleNetPathSetting(model)).key.target, QString::fromLatin1(c.netPath));
  }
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
