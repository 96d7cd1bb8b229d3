// The load of a settings file into the model without a window: the rules
// between the keys run in the load's order, as they do in the window.

#include <gtest/gtest.h>

#include "platform/settings_tree.h"
#include "settings/settings_load.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

const QString kApplication = QStringLiteral("Vyk_Nimbrel");

class SettingsLoadWithoutWindow : public ::testing::Test {
 protected:
  void SetUp() override { platform::SettingsTree(kApplication).removeApplication(); }
  void TearDown() override { platform::SettingsTree(kApplication).removeApplication(); }

  static void store(const QList<platform::SettingsTree::Entry>& entries) {
    ASSERT_TRUE(platform::SettingsTree(kApplication).setValues(entries));
  }
  // The load as the program runs it, with no window.
  static QStringList load(SettingsModel& model, bool* completed = nullptr) {
    SettingsLoad load(model, std::make_unique<SettingsStore>(NumberSeparators::point()));
    load.run();
    load.finish();
    if (completed) *completed = load.completed();
    return load.problems();
  }
};

struct Expected {
  const char* target;
  QVariant value;
};

// Each rule acts on the values the file holds, at its place in the order.
TEST_F(SettingsLoadWithoutWindow, TheRulesBetweenTheKeysActOnTheLoadedValues) {
  store({
      {"Window", "UnitsTemp0", "False"},
      {"Window", "UnitsTemp", "True"},
      {"Limit", "UnitsSpeed0", "False"},
      {"Limit", "UnitsSpeed2", "True"},
      // Thresholds in the stored units: no conversion of what is read after the unit.
      {"Limit", "Clear", "20"},
      {"Limit", "Cloudy", "50"},
      {"Limit", "Calm", "7"},
      // Unknown thresholds on the wrong side of their level thresholds.
      {"Window", "UnknownCloud", "40"},
      {"Limit", "Wet", "2800"},
      {"Window", "UnknownRain", "2900"},
      {"Limit", "Dark", "2100"},
      {"Window", "UnknownDay", "1000"},
      // An alarm level switched on without a sound; one with a sound.
      {"AlarmCloud", "ClearStat", "1"},
      {"AlarmCloud", "Cloudy", "/sounds/cloudy.mp3"},
      {"AlarmCloud", "CloudyStat", "1"},
      {"COMMFile", "AlarmStat", "1"},
      // An unsafe level 2 with level 3 stored safe.
      {"Switch", "Rain1", "1"},
      {"Switch", "Rain2", "0"},
      {"Window", "GraphTempMax", "100"},
  });
  SettingsModel model;
  bool completed = false;
  const QStringList problems = load(model, &completed);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(completed);
  const Expected expected[] = {
      {"UnitsTemp(0).Value", false},       {"UnitsTemp(1).Value", true},
      {"UnitsSpeed(0).Value", false},      {"UnitsSpeed(2).Value", true},
      {"CloudLimit(0).Value", 20.0},       {"CloudLimit(1).Value", 50.0},
      {"WindLimit(0).Value", 7.0},         {"WindLimit(2).Value", 999.0},
      {"UnknowCloudGT.Value", 51},         {"UnknowRainLT.Value", 2799},
      {"RainLimit(2).Value", 2799.0},      {"UnknownDayGT.Value", 3100},
      {"AlarmCloud(0).Value", 0},          {"AlarmCloud(1).Value", 1},
      {"AlarmCom.Value", 0},               {"CheckRain(1).Value", 1},
      {"CheckRain(2).Value", 1},           {"GraphTempMax", 100.0},
  };
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.target);
    EXPECT_EQ(model.value(QString::fromLatin1(e.target)), e.value);
  }
}

// The limits of the counts, time-outs, wind window and heater duty hold for
// a stored value outside them, with no window to put them right.
TEST_F(SettingsLoadWithoutWindow, StoredValuesOutsideTheirLimitsAreHeldWithinThem) {
  store({
      {"Communication", "Timeout", "1"},
      {"Communication", "COMTimeout", "3"},
      {"Window", "UnknownNoReading", "0"},
      {"Window", "UnknownRS232Error", "-2"},
      {"Window", "AvgWindCalc", "45"},
      {"Heater", "MinValue", "45"},
  });
  SettingsModel model;
  const QStringList problems = load(model);
  EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
  const std::pair<const char*, double> expected[] = {
      {"PORTTimeout.Value", 5},      {"COMTimeout.Value", 10},  {"UnknownNoReading.Value", 1},
      {"UnknownRS232NoError.Value", 1}, {"CalcWindAvg.Value", 30}, {"HeatMinValue.Value", 30},
  };
  for (const auto& [target, kept] : expected) EXPECT_EQ(model.number(QString::fromLatin1(target)), kept) << target;
}

// The unit options: neither temperature unit stored is ºC, reported; no
// speed unit stored as selected is the last; two stored is the last of them.
TEST_F(SettingsLoadWithoutWindow, AUnitSelectionIsAlwaysOneOption) {
  struct Case {
    QList<platform::SettingsTree::Entry> file;
    int temperature, speed;
    bool reported;
  };
  const Case cases[] = {
      {{}, 0, 0, false},
      {{{"Window", "UnitsTemp0", "False"}, {"Window", "UnitsTemp", "False"}}, 0, 0, true},
      {{{"Window", "UnitsTemp0", "True"}, {"Window", "UnitsTemp", "True"}}, 1, 0, false},
      {{{"Limit", "UnitsSpeed0", "False"}}, 0, 3, false},
      {{{"Limit", "UnitsSpeed1", "True"}, {"Limit", "UnitsSpeed3", "True"}}, 0, 3, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file.isEmpty() ? std::string("no file") : c.file.first().key.toStdString());
    platform::SettingsTree(kApplication).removeApplication();
    if (!c.file.isEmpty()) store(c.file);
    SettingsModel model;
    const QStringList problems = load(model);
    for (int i = 0; i < 2; ++i)
      EXPECT_EQ(model.flag(QStringLiteral("UnitsTemp(%1).Value").arg(i)), i == c.temperature) << "UnitsTemp " << i;
    for (int i = 0; i < 4; ++i)
      EXPECT_EQ(model.flag(QStringLiteral("UnitsSpeed(%1).Value").arg(i)), i == c.speed) << "UnitsSpeed " << i;
    EXPECT_EQ(problems.size(), c.reported ? 1 : 0) << problems.join(QLatin1Char('\n')).toStdString();
  }
}

}  // namespace
}  // namespace vyk
