// The settings model against a real settings file: every key read into its
// own setting and written from it, the rows against the golden list of keys,
// and what the model keeps of each setting (type, default, digits, change).

#include <gtest/gtest.h>

#include <QSet>
#include <QSignalSpy>

#include "platform/settings_tree.h"
#include "settings/settings_engine.h"
#include "settings/settings_model.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"
#include "tests/support/setting_values.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }
inline void PrintTo(const QVariant& v, std::ostream* os) { *os << v.typeName() << ' ' << v.toString().toStdString(); }

namespace vyk {
namespace {

const QString kApplication = QStringLiteral("Vyk_Nimbrel");

class SettingsModelFile : public ::testing::Test {
 protected:
  void SetUp() override { platform::SettingsTree(kApplication).removeApplication(); }
  void TearDown() override { platform::SettingsTree(kApplication).removeApplication(); }
};

// Each row holds the key, the place and the members of the golden list, in
// the same order: a key or a place moved to another row is caught here.
TEST(SettingsModelRows, EveryRowIsTheGoldenListsKeyWithItsPlaceAndMembers) {
  const QList<test::GoldenKey> golden = test::goldenSettingKeys();
  const QList<SettingRow>& rows = settingRows();
  ASSERT_EQ(golden.size(), rows.size()) << "the golden list and the rows differ in length";
  for (int i = 0; i < rows.size(); ++i) {
    const SettingRow& row = rows[i];
    SCOPED_TRACE(QStringLiteral("row %1, %2").arg(i).arg(row.key.name()).toStdString());
    EXPECT_EQ(row.key.section, golden[i].section);
    EXPECT_EQ(row.key.key, golden[i].key);
    EXPECT_EQ(row.key.target, golden[i].target);
    EXPECT_EQ(row.members, golden[i].members);
  }
}

// Every row names a step of the load, every step reads rows, and the rows of
// the conditions step are those the magnitudes' part of the load names.
TEST(SettingsModelRows, EveryRowIsReadByAStepOfTheLoad) {
  EXPECT_TRUE(loadStepSettings(LoadStep::Remaining).rows.isEmpty());
  for (int step = LoadStep::Remaining + 1; step < LoadStep::Count; ++step)
    EXPECT_FALSE(loadStepSettings(step).rows.isEmpty()) << "step " << step;
  QSet<QString> named;
  for (const ConditionMagnitude& mag : conditionMagnitudes()) {
    for (const QString& key : mag.limitKeys)
      if (!key.isEmpty()) named << QStringLiteral("Limit/") + key;
    for (const QString& key : mag.unknownKeys) named << QStringLiteral("Window/") + key;
    for (const QString& level : mag.levelKeys) {
      named << QStringLiteral("Description/") + level << QStringLiteral("Color/") + level
            << mag.alarmSection + QLatin1Char('/') + level << mag.alarmSection + QLatin1Char('/') + level + QStringLiteral("Stat");
    }
  }
  QSet<QString> conditions;
  for (const SettingKey& k : loadStepSettings(LoadStep::Conditions).rows) conditions << k.name();
  EXPECT_EQ(conditions, named);
}

// A distinct value in every key of the file arrives in its own setting.
TEST_F(SettingsModelFile, EveryKeyIsReadIntoItsOwnSetting) {
  SettingsModel model;
  QList<platform::SettingsTree::Entry> entries;
  QList<QVariant> written;
  for (int n = 0; n < model.count(); ++n) {
    const QVariant v = test::distinctSettingValue(model, n);
    written << v;
    if (isStored(model.key(n))) entries.append({model.key(n).section, model.key(n).key, test::storedSettingText(model.key(n), v)});
  }
  ASSERT_TRUE(platform::SettingsTree(kApplication).setValues(entries));

  SettingsStore store(NumberSeparators::point());
  SettingsEngine engine(store, model);
  engine.loadRemaining(settingTables());
  EXPECT_TRUE(engine.problems().isEmpty()) << engine.problems().first().toString().toStdString();

  for (const test::GoldenKey& g : test::goldenSettingKeys()) {
    SCOPED_TRACE((g.section + QLatin1Char('/') + g.key).toStdString());
    const int n = test::settingOfGoldenKey(model, g);
    ASSERT_GE(n, 0);
    const SettingKey& k = model.key(n);
    // Found by the place the golden list names, not by the row.
    const QVariant expected = (k.flags & SettingKey::NeverRead) ? model.defaultValue(n) : written[n];
    EXPECT_EQ(model.value(g.target), expected);
  }
}

// Every setting is written under its own key, and a read-only one not at all.
TEST_F(SettingsModelFile, EverySettingIsWrittenUnderItsOwnKey) {
  SettingsModel model;
  model.setCondition(kWindowNormalTarget, [] { return true; });
  for (int n = 0; n < model.count(); ++n) ASSERT_TRUE(model.setValue(n, test::distinctSettingValue(model, n, 7)));
  ASSERT_TRUE(model.flag(kFreeImageAvailableTarget)) << "the image keys are written only with the image library";

  SettingsStore store(NumberSeparators::point());
  SettingsEngine engine(store, model);
  ASSERT_TRUE(engine.save(settingTables()));
  EXPECT_TRUE(engine.problems().isEmpty()) << engine.problems().first().toString().toStdString();

  const platform::SettingsTree tree(kApplication);
  for (const test::GoldenKey& g : test::goldenSettingKeys()) {
    SCOPED_TRACE((g.section + QLatin1Char('/') + g.key).toStdString());
    const int n = model.indexOf(g.target);
    ASSERT_GE(n, 0);
    const SettingKey& k = model.key(n);
    const std::optional<QString> stored = tree.value(g.section, g.key);
    if (k.flags & SettingKey::NeverWritten) {
      EXPECT_FALSE(stored.has_value());
      continue;
    }
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, test::storedSettingText(k, test::distinctSettingValue(model, n, 7)));
  }
}

TEST(SettingsModel, StartsAtTheDefaultsWithTheirTypes) {
  SettingsModel model;
  EXPECT_EQ(model.count(), settingRows().size());
  EXPECT_EQ(model.value(QStringLiteral("CloudTempK1.Value")), QVariant(33.0));
  EXPECT_EQ(model.value(QStringLiteral("RefreshPeriod.Value")), QVariant(10));
  EXPECT_EQ(model.value(QStringLiteral("CheckCloud(2).Value")), QVariant(1));
  EXPECT_EQ(model.value(QStringLiteral("NBRole(0).Value")), QVariant(true));
  EXPECT_EQ(model.value(QStringLiteral("ColorCloud(2).Caption")), QVariant(QStringLiteral("Overcast")));
  EXPECT_EQ(model.value(QStringLiteral("ColorCloud(0).BackColor")), QVariant(12648384));
  EXPECT_EQ(model.value(QStringLiteral("DataFileColumns(1).Name")).toString().size(), 25);
  EXPECT_FALSE(model.value(QStringLiteral("NoSuchPlace.Value")).isValid());
}

// The digits and the sign are those of the entry field that shows the setting.
TEST(SettingsModel, KeepsTheDigitsAndSignOfTheFieldThatShowsIt) {
  SettingsModel model;
  struct Case {
    const char* target;
    int before, after;
    bool negative;
  };
  for (const Case& c : {Case{"CloudTempK4.Value", 3, 0, true}, Case{"CloudTempK5.Value", 3, 0, false},
                        Case{"AmbTempOffset.Value", 2, 1, true}, Case{"DayLimit(1).Value", 5, 2, false},
                        Case{"HeatTemp(0).Value", 3, 0, true}, Case{"HeatTemp(1).Value", 3, 0, false}}) {
    SCOPED_TRACE(c.target);
    const std::optional<SettingDigits> d = model.digits(model.indexOf(QString::fromLatin1(c.target)));
    ASSERT_TRUE(d.has_value());
    EXPECT_EQ(d->beforePoint, c.before);
    EXPECT_EQ(d->afterPoint, c.after);
    EXPECT_EQ(d->allowNegative, c.negative);
  }
  EXPECT_FALSE(model.digits(model.indexOf(QStringLiteral("StatsSigma"))).has_value());
  EXPECT_FALSE(model.digits(model.indexOf(QStringLiteral("ColorCloud(0).Caption"))).has_value());
}

TEST(SettingsModel, AnnouncesAChangeOnceAndRefusesWhatDoesNotConvert) {
  SettingsModel model;
  QSignalSpy spy(&model, &SettingsModel::changed);
  const int n = model.indexOf(QStringLiteral("RefreshPeriod.Value"));
  EXPECT_TRUE(model.setValue(n, 12.5));  // a whole setting: half to even
  EXPECT_EQ(model.value(n), QVariant(12));
  EXPECT_TRUE(model.setValue(n, 12));
  ASSERT_EQ(spy.size(), 1);
  EXPECT_EQ(spy[0][0].toInt(), n);
  EXPECT_FALSE(model.setValue(n, QStringLiteral("twelve")));
  EXPECT_EQ(model.value(n), QVariant(12));
  EXPECT_EQ(spy.size(), 1);
  // A load shows every value it reads, even one the model holds already.
  EXPECT_TRUE(model.setSettingValue(QStringLiteral("RefreshPeriod.Value"), 12));
  EXPECT_EQ(spy.size(), 2);
}

// The heater's lowest duty is held at 30 % or below whoever writes it (a
// client, the load, a panel): the model holds the kept value, and a receiver
// of the change never sees one above it.
TEST(SettingsModel, HoldsTheHeatersLowestDutyAtThirtyPercentOrBelow) {
  const QString target = QStringLiteral("HeatMinValue.Value");
  struct Case {
    QVariant written;
    int kept;
  };
  const Case cases[] = {{45, 30}, {99, 30}, {30.4, 30}, {31, 30}, {30, 30}, {12, 12}, {0, 0}};
  for (const bool load : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE((load ? "load " : "write ") + c.written.toString().toStdString());
      SettingsModel model;
      QList<int> seen;
      QObject::connect(&model, &SettingsModel::changed, [&](int index) {
        if (index == model.indexOf(target)) seen << model.whole(target);
      });
      EXPECT_TRUE(load ? model.setSettingValue(target, c.written) : model.setValue(target, c.written));
      EXPECT_EQ(model.whole(target), c.kept);
      for (int v : seen) EXPECT_LE(v, 30);
    }
  }
}

// A default taken from a load parameter follows the parameter while the
// setting is still at its default.
TEST(SettingsModel, AParameterDefaultFollowsTheParameter) {
  SettingsModel model;
  EXPECT_EQ(model.text(QStringLiteral("LblPathName.Caption")), QString());
  model.setValue(QStringLiteral("GraphImagePath.Caption"), QStringLiteral("/images"));
  model.setParameter(kDocumentsFolderParameter, QStringLiteral("/home/obs/Documents"));
  EXPECT_EQ(model.text(QStringLiteral("LblPathName.Caption")), QStringLiteral("/home/obs/Documents"));
  EXPECT_EQ(model.text(QStringLiteral("GraphImagePath.Caption")), QStringLiteral("/images"));
}

}  // namespace
}  // namespace vyk
