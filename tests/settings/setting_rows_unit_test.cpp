// The one list of settings rows: each key and target once, every automation
// member it names a member of class Nimbrel, and the first-start values the
// program is known for.

#include <gtest/gtest.h>

#include <QSet>

#include "automation/member_table.h"
#include "settings/settings_tables.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

const SettingKey* rowOf(const QString& section, const QString& key) {
  for (const SettingRow& row : settingRows())
    if (row.key.section == section && row.key.key == key) return &row.key;
  return nullptr;
}

TEST(SettingRows, EachKeyAndEachTargetOnce) {
  QSet<QString> names, targets;
  for (const SettingRow& row : settingRows()) {
    EXPECT_FALSE(names.contains(row.key.name())) << row.key.name().toStdString();
    EXPECT_FALSE(targets.contains(row.key.target)) << row.key.target.toStdString();
    names.insert(row.key.name());
    targets.insert(row.key.target);
  }
}

// A member named in a row but missing from the class would only be reported
// when the window binds it; a member named in two rows would be bound twice.
TEST(SettingRows, EveryMemberNamedIsAMemberOfNimbrelAndNamedOnce) {
  const automation::MemberTable& table = automation::MemberTable::nimbrel();
  QSet<QString> seen;
  for (const SettingRow& row : settingRows()) {
    for (const QString& member : row.members) {
      SCOPED_TRACE(row.key.name().toStdString() + " " + member.toStdString());
      EXPECT_TRUE(table.dispIdOf(member).ok());
      EXPECT_FALSE(seen.contains(member.toLower()));
      seen.insert(member.toLower());
    }
  }
  EXPECT_GT(seen.size(), 100);
}

// The values a first start is known for, those the safety decision and the
// read cycle hang on, as the program's documentation gives them.
TEST(SettingRows, FirstStartValues) {
  const struct {
    const char* section;
    const char* key;
    const char* text;
  } cases[] = {
      {"Electrical", "Stats_Universe", "5"},  {"Communication", "RefreshPeriod", "10"},
      {"Window", "UnknownUnsafe", "1"},       {"Window", "UnknownNoReading", "3"},
      {"Window", "UnknownCloud", "30"},       {"Window", "UnknownRain", "0"},
      {"Window", "UnknownDay", "60000"},      {"Window", "SafeDelayVal", "0"},
      {"Limit", "Clear", "-5"},               {"Limit", "Cloudy", "0"},
      {"Limit", "Dry", "3200"},               {"Limit", "Wet", "2800"},
      {"Limit", "Calm", "5"},                 {"Limit", "Windy", "10"},
      {"Limit", "VWindy", "999"},             {"Limit", "Dark", "2100"},
      {"Switch", "Cloud2", "1"},              {"Switch", "Rain2", "1"},
      {"Switch", "Cloud1", "0"},              {"Switch", "Wind2", "0"},
      {"Description", "VWindy", "Very Windy"}, {"Description", "RHDry", "Dry"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.section) + "/" + c.key);
    const SettingKey* row = rowOf(QString::fromLatin1(c.section), QString::fromLatin1(c.key));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->defaultValue.text(NumberSeparators::point()), QString::fromLatin1(c.text));
  }
}

// The conditions' part of the load takes each magnitude's rows from the
// rows themselves: every row of that step names its magnitude, the one whose
// controls it fills, and each magnitude has its three level names, colours,
// sounds and alarm states there.
TEST(SettingRows, EveryConditionRowNamesTheMagnitudeItBelongsTo) {
  const QList<SettingKey> step = loadStepSettings(LoadStep::Conditions).rows;
  qsizetype byMagnitude = 0;
  for (int m = 0; m < Magnitude::Count; ++m) {
    const ConditionMagnitude& mag = conditionMagnitudes()[m];
    SCOPED_TRACE(mag.control.toStdString());
    const QList<SettingKey> rows = magnitudeSettings(m).rows;
    byMagnitude += rows.size();
    int names = 0, colours = 0, sounds = 0, states = 0, thresholds = 0;
    for (const SettingKey& k : rows) {
      SCOPED_TRACE(k.name().toStdString());
      if (k.section == QLatin1String("Window")) continue;  // the Unknown keys name other controls
      // "CloudLimit(0).Value", "ColorCloud(1).Caption", "AlarmCloud(2).Tag"
      EXPECT_TRUE(k.target.startsWith(mag.control + QStringLiteral("Limit(")) ||
                  k.target.startsWith(QStringLiteral("Color") + mag.control + QLatin1Char('(')) ||
                  k.target.startsWith(QStringLiteral("Alarm") + mag.control + QLatin1Char('(')));
      if (k.section == QLatin1String("Limit")) ++thresholds;
      else if (k.section == QLatin1String("Description")) ++names;
      else if (k.section == QLatin1String("Color")) ++colours;
      else if (k.kind == SettingKind::Text) ++sounds;
      else ++states;
    }
    EXPECT_EQ(names, 3);
    EXPECT_EQ(colours, 3);
    EXPECT_EQ(sounds, 3);
    EXPECT_EQ(states, 3);
    EXPECT_GE(thresholds, 2);
  }
  EXPECT_EQ(byMagnitude, step.size()) << "a row of the conditions step names no magnitude";
  // The Unknown keys of the window section go with the magnitude they judge.
  const std::pair<const char*, int> unknown[] = {{"UnknownCloud", Magnitude::Cloud}, {"UnknownColor", Magnitude::Cloud},
                                                 {"UnknownRain", Magnitude::Rain},   {"DisableUnknownRain", Magnitude::Rain},
                                                 {"UnknownDay", Magnitude::Day},     {"DisableUnknownDay", Magnitude::Day}};
  for (const auto& [key, m] : unknown) {
    const SettingKey* k = rowOf(QStringLiteral("Window"), QString::fromLatin1(key));
    ASSERT_NE(k, nullptr) << key;
    EXPECT_EQ(k->magnitude, m) << key;
  }
}

}  // namespace
}  // namespace vyk
