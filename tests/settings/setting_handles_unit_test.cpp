// The handles of the settings: each names its own row, by a name made from
// the row's target, and each array of handles holds the rows it says, in
// its order (a magnitude, a graph, an option group, a record-file column).

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QString>
#include <vector>

#include "outputs/graph_scale.h"
#include "settings/setting_handles.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

struct HandleRow {
  Setting setting;
  const char* name;    // the handle as written in the row
  const char* target;  // the row's target
};

const std::vector<HandleRow>& handleRows() {
  static const std::vector<HandleRow> rows = {
#define VYK_SETTING(section, key, kind, defaultValue, target, handle, ...) {Setting::handle, #handle, target},
#include "settings/setting_rows.def"
#undef VYK_SETTING
  };
  return rows;
}

// The handle a target gets: the name, "_" and the element's index, "_" and
// the property unless it is Value.
QString handleNameOf(const QString& target) {
  static const QRegularExpression parts(QStringLiteral("^([A-Za-z][A-Za-z0-9_]*)(?:\\((\\d+)\\))?(?:\\.([A-Za-z]+))?$"));
  const QRegularExpressionMatch m = parts.match(target);
  if (!m.hasMatch()) return QStringLiteral("(no handle for %1)").arg(target);
  QString name = m.captured(1);
  if (m.hasCaptured(2)) name += QLatin1Char('_') + m.captured(2);
  if (m.hasCaptured(3) && m.captured(3) != QLatin1String("Value")) name += QLatin1Char('_') + m.captured(3);
  return name;
}

TEST(SettingHandles, EachHandleIsItsRowAndIsNamedAfterTheRowsTarget) {
  const std::vector<HandleRow>& rows = handleRows();
  ASSERT_EQ(static_cast<int>(rows.size()), kSettingCount);
  ASSERT_EQ(settingRows().size(), kSettingCount);
  const SettingsModel model;
  ASSERT_EQ(model.count(), kSettingCount);
  for (std::size_t place = 0; place < rows.size(); ++place) {
    const HandleRow& row = rows[place];
    SCOPED_TRACE(row.name);
    const QString target = QString::fromLatin1(row.target);
    EXPECT_EQ(settingIndex(row.setting), static_cast<int>(place));
    EXPECT_EQ(settingAt(static_cast<int>(place)), row.setting);
    EXPECT_EQ(settingRow(row.setting).key.target, target);
    // The model's own lookup by name agrees: the bus and the file reach the
    // setting that the code names.
    EXPECT_EQ(model.indexOf(target), settingIndex(row.setting));
    EXPECT_EQ(model.key(row.setting).target, target);
    EXPECT_EQ(QString::fromLatin1(row.name), handleNameOf(target));
  }
}

// One array of handles and the targets its elements must be: a pattern with
// %1 for the element's index plus `first`.
struct Family {
  const char* name;
  std::vector<Setting> settings;
  const char* pattern;
  int first = 0;
};

template <std::size_t N>
std::vector<Setting> listOf(const std::array<Setting, N>& settings) {
  return {settings.begin(), settings.end()};
}

void expectFamily(const Family& family) {
  SCOPED_TRACE(family.name);
  const SettingsModel model;
  for (std::size_t i = 0; i < family.settings.size(); ++i)
    EXPECT_EQ(model.key(family.settings[i]).target, QString::fromLatin1(family.pattern).arg(static_cast<int>(i) + family.first))
        << "element " << i;
}

TEST(SettingHandles, EachArrayHoldsItsElementsInOrder) {
  const Family families[] = {
      {"kCloudLimit", listOf(kCloudLimit), "CloudLimit(%1).Value"},
      {"kRainLimit", listOf(kRainLimit), "RainLimit(%1).Value"},
      {"kWindLimit", listOf(kWindLimit), "WindLimit(%1).Value"},
      {"kDayLimit", listOf(kDayLimit), "DayLimit(%1).Value"},
      {"kHumidityLimit", listOf(kHumidityLimit), "HumidityLimit(%1).Value"},
      {"kPressureLimit", listOf(kPressureLimit), "PressureLimit(%1).Value"},
      {"kUnitsTemp", listOf(kUnitsTemp), "UnitsTemp(%1).Value"},
      {"kUnitsSpeed", listOf(kUnitsSpeed), "UnitsSpeed(%1).Value"},
      {"kNBRole", listOf(kNBRole), "NBRole(%1).Value"},
      {"kSWRole", listOf(kSWRole), "SWRole(%1).Value"},
      {"kSWAnemoModel", listOf(kSWAnemoModel), "SWAnemoModel(%1).Value"},
      {"kImageQuality", listOf(kImageQuality), "ImageQuality(%1).Value"},
      {"kHeatTemp", listOf(kHeatTemp), "HeatTemp(%1).Value"},
      {"kHeatDelta", listOf(kHeatDelta), "HeatDelta(%1).Value"},
      {"kCloudTempK", listOf(kCloudTempK), "CloudTempK%1.Value", 1},
  };
  for (const Family& family : families) expectFamily(family);
  // The arrays hold every threshold the model holds: the third humidity
  // threshold, always 100, is none.
  EXPECT_EQ(kCloudLimit.size() + kRainLimit.size() + kWindLimit.size() + kDayLimit.size() + kHumidityLimit.size() +
                kPressureLimit.size(),
            17u);
}

// CloudLimit(2) has a row that no key stores: the model holds it under the
// name the bus reaches it by, it starts at the cloud Unknown threshold it
// follows, and neither a step of the load nor a table of the save holds it.
TEST(SettingHandles, TheTopCloudThresholdIsARowNoKeyStores) {
  const SettingsModel model;
  const QString target = QStringLiteral("CloudLimit(2).Value");
  ASSERT_LT(settingIndex(Setting::CloudLimit_2), model.count());
  EXPECT_EQ(model.indexOf(target), settingIndex(Setting::CloudLimit_2));
  const SettingKey& k = settingRow(Setting::CloudLimit_2).key;
  EXPECT_EQ(k.target, target);
  EXPECT_FALSE(isStored(k));
  EXPECT_EQ(k.flags & (SettingKey::NeverRead | SettingKey::NeverWritten), SettingKey::NeverRead | SettingKey::NeverWritten);
  EXPECT_EQ(model.number(Setting::CloudLimit_2), model.number(Setting::UnknowCloudGT));
  QList<SettingTable> tables = settingTables();
  for (int step = 0; step < LoadStep::Count; ++step) tables << loadStepSettings(step);
  for (const SettingTable& t : tables) {
    SCOPED_TRACE(t.name.toStdString());
    for (const SettingKey& row : t.rows) EXPECT_NE(row.target, target);
  }
}

TEST(SettingHandles, TheLevelSettingsAreInTheOrderOfTheMagnitudes) {
  ASSERT_EQ(static_cast<int>(kLevelSettings.size()), conditionMagnitudes().size());
  for (std::size_t m = 0; m < kLevelSettings.size(); ++m) {
    const LevelSettings& levels = kLevelSettings[m];
    const QString control = conditionMagnitudes()[static_cast<int>(m)].control;
    SCOPED_TRACE(control.toStdString());
    const auto pattern = [&control](const char* form) {
      return QString::fromLatin1(form).replace(QStringLiteral("{}"), control).toLatin1();
    };
    expectFamily({"unsafe", listOf(levels.unsafe), pattern("Check{}(%1).Value").constData()});
    expectFamily({"name", listOf(levels.name), pattern("Color{}(%1).Caption").constData()});
    expectFamily({"colour", listOf(levels.colour), pattern("Color{}(%1).BackColor").constData()});
    expectFamily({"sound", listOf(levels.sound), pattern("Alarm{}(%1).Tag").constData()});
    expectFamily({"alarm", listOf(levels.alarm), pattern("Alarm{}(%1).Value").constData()});
    // The alarm section of the magnitude's part of the load is the one of
    // its alarm settings.
    EXPECT_EQ(settingRow(levels.sound[0]).key.section, conditionMagnitudes()[static_cast<int>(m)].alarmSection);
  }
}

TEST(SettingHandles, TheGraphSettingsAreInTheOrderOfTheGraphs) {
  ASSERT_EQ(kGraphSettings.size(), kGraphKinds.size());
  for (const GraphKind kind : kGraphKinds) {
    const GraphSettings& graph = kGraphSettings[static_cast<std::size_t>(kind)];
    const QString tag = graphTag(kind);
    SCOPED_TRACE(tag.toStdString());
    EXPECT_EQ(settingRow(graph.generate).key.target, QStringLiteral("Graph%1Generate.Value").arg(tag));
    EXPECT_EQ(settingRow(graph.image).key.target, QStringLiteral("Graph%1Image.Value").arg(tag));
    for (std::size_t i = 0; i < graph.colours.size(); ++i)
      EXPECT_EQ(settingRow(graph.colours[i]).key.target, QStringLiteral("GraphColor%1(%2).BackColor").arg(tag).arg(i));
  }
}

TEST(SettingHandles, TheRecordFileColumnsAreColumnsOneToTwentyFour) {
  for (std::size_t i = 0; i < kDataFileColumnSettings.size(); ++i) {
    const DataFileColumnSettings& column = kDataFileColumnSettings[i];
    const int n = static_cast<int>(i) + 1;
    EXPECT_EQ(settingRow(column.name).key.target, QStringLiteral("DataFileColumns(%1).Name").arg(n));
    EXPECT_EQ(settingRow(column.code).key.target, QStringLiteral("DataFileColumns(%1).Code").arg(n));
    EXPECT_EQ(settingRow(column.enabled).key.target, QStringLiteral("DataFileColumns(%1).Enabled").arg(n));
  }
}

// A handle reads and writes the setting of its row, as the name does.
TEST(SettingHandles, AHandleReadsAndWritesTheSettingItNames) {
  SettingsModel model;
  ASSERT_TRUE(model.setValue(Setting::CloudLimit_1, 3.5));
  EXPECT_EQ(model.value(model.indexOf(QStringLiteral("CloudLimit(1).Value"))).toDouble(), 3.5);
  EXPECT_EQ(model.number(Setting::CloudLimit_0), -5.0);  // its neighbour keeps its default
  ASSERT_TRUE(model.setSettingValue(QStringLiteral("LblPathName.Caption"), QStringLiteral("/data/night")));
  EXPECT_EQ(model.text(Setting::LblPathName_Caption), QStringLiteral("/data/night"));
  ASSERT_TRUE(model.setValue(Setting::NBRole_1, true));
  EXPECT_TRUE(model.flag(Setting::NBRole_1));
  ASSERT_TRUE(model.setValue(Setting::CheckRain_0, 2));
  EXPECT_EQ(model.whole(Setting::CheckRain_0), 2);
}

}  // namespace
}  // namespace vyk
