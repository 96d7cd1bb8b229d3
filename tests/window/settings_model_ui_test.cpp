// The settings model in the main window: a value of its own in every key of
// the settings file arrives in its own setting, is shown by the control the
// golden list names for it (found by the control's name, not by the row) and
// read by every automation member that reaches it; the close writes each
// setting back under its own key; and the read cycle's settings come from
// the model.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QTest>
#include <QTimer>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

#include "base/colour_palette.h"
#include "base/helpers.h"
#include "dialogs/vyk_color.h"
#include "dialogs/vyk_sound_form.h"
#include "platform/settings_tree.h"
#include "settings/settings_load.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"
#include "station/station_settings.h"
#include "window/form_automation.h"
#include "controls/vyk_get_number.h"
#include "tests/support/main_window.h"
#include "tests/support/loaded_window.h"
#include "tests/support/setting_values.h"
#include "tests/support/test_env.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

using automation::Variant;

const QString kApplication = QStringLiteral("Vyk_Nimbrel");

// The settings whose load runs a rule that changes them or another setting:
// they keep their defaults here (their rules have tests of their own). The
// options (units, roles, models) convert or lock other settings; the Unknown
// thresholds are coupled to the level thresholds.
bool keptAtDefault(const SettingKey& k) {
  if (k.kind == SettingKind::Option) return true;
  // An unsafe level makes the levels above it unsafe too.
  if (k.section == QLatin1String("Switch")) return true;
  static const QStringList coupled = {
      QStringLiteral("Window/UnknownCloud"), QStringLiteral("Window/UnknownRain"), QStringLiteral("Window/UnknownDay"),
      QStringLiteral("Limit/Clear"),         QStringLiteral("Limit/Cloudy"),       QStringLiteral("Limit/Dry"),
      QStringLiteral("Limit/Wet"),           QStringLiteral("Limit/Calm"),         QStringLiteral("Limit/Windy"),
      QStringLiteral("Limit/VWindy"),        QStringLiteral("Limit/Dark"),         QStringLiteral("Limit/Light"),
      QStringLiteral("Limit/VLight"),        QStringLiteral("Limit/RHDry"),        QStringLiteral("Limit/RHNormal"),
      QStringLiteral("Limit/PresLow"),       QStringLiteral("Limit/PresNormal"),   QStringLiteral("Limit/PresHigh"),
      // The period, the port's time-out and the wind averaging window have
      // bounds of their own.
      QStringLiteral("Communication/RefreshPeriod"), QStringLiteral("Communication/Timeout"),
      QStringLiteral("Window/AvgWindCalc"),
      // The position and the open tabs follow the screen and the tab sets.
      QStringLiteral("Window/Left"),         QStringLiteral("Window/Top"),         QStringLiteral("Window/SSTAB1"),
      QStringLiteral("Window/SSTAB2"),       QStringLiteral("Window/SSTAB3"),      QStringLiteral("Communication/Port"),
      // The device state starts an initialisation; the serial settings are parsed.
      QStringLiteral("Electrical/Initiliazed"), QStringLiteral("Communication/RS232Setup"),
      QStringLiteral("Electrical/SerialNo"),
      // The readings count is a whole number kept as text; a stored start
      // option would start recording.
      QStringLiteral("Window/LblPECReading"), QStringLiteral("Window/AutoStartRecording")};
  return coupled.contains(k.name());
}

// What the control the golden list names shows, as the model holds it;
// nothing when the place is no control of the window.
std::optional<QVariant> shownBy(VykNimbrelForm& form, const QString& target) {
  static const QRegularExpression pattern(QStringLiteral("^([A-Za-z0-9_]+(?:\\(\\d+\\))?)\\.(\\w+)$"));
  const QRegularExpressionMatch m = pattern.match(target);
  if (!m.hasMatch()) return std::nullopt;
  QWidget* w = form.findChild<QWidget*>(m.captured(1));
  if (!w) return std::nullopt;
  const QString property = m.captured(2);
  if (property == QLatin1String("Value")) {
    if (auto* field = qobject_cast<VykGetNumber*>(w)) return QVariant(field->Value());
    if (auto* box = qobject_cast<QCheckBox*>(w)) return QVariant(checkBoxValue(box));
    if (auto* option = qobject_cast<QAbstractButton*>(w)) return QVariant(option->isChecked());
  }
  if (property == QLatin1String("Caption")) {
    if (auto* label = qobject_cast<QLabel*>(w)) return QVariant(label->text());
  }
  if (property == QLatin1String("BackColor")) {
    if (auto* label = qobject_cast<QLabel*>(w)) return QVariant(int(backColourRef(label)));
  }
  if (property == QLatin1String("Text")) {
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return QVariant(edit->text());
  }
  if (property == QLatin1String("Tag")) {
    if (auto* box = qobject_cast<TaggedCheckBox*>(w)) return QVariant(box->Tag);
  }
  if (property == QLatin1String("ListIndex")) {
    if (auto* list = qobject_cast<QComboBox*>(w)) return QVariant(list->currentIndex());
  }
  return std::nullopt;
}

bool sameValue(const QVariant& a, const QVariant& b) {
  if (a.typeId() == QMetaType::QString || b.typeId() == QMetaType::QString) return a.toString() == b.toString();
  return a.toDouble() == b.toDouble();
}

// What a member reads, against the model's value: a whole-number member
// reads the value rounded, a switch as a Boolean.
bool memberReads(const Variant& read, const QVariant& value) {
  switch (read.type()) {
    case automation::VarType::BStr:
      return read.bstr() == value.toString();
    case automation::VarType::Bool:
      return (read.boolValue() != 0) == value.toBool();
    case automation::VarType::I2:
    case automation::VarType::I4:
      return read.i4() == roundHalfEven(value.toDouble());
    case automation::VarType::R8:
      return read.r8() == value.toDouble();
    default:
      return false;
  }
}

class SettingsModelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::point());
    platform::SettingsTree(kApplication).removeApplication();
  }
  void TearDown() override {
    VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
    platform::SettingsTree(kApplication).removeApplication();
  }

  // Writes a value of its own into every key (a kept one at its default);
  // returns the values by row.
  QList<QVariant> storeDistinctValues(int shift) {
    const SettingsModel model;
    QList<QVariant> values;
    QList<platform::SettingsTree::Entry> entries;
    for (int n = 0; n < model.count(); ++n) {
      const SettingKey& k = model.key(n);
      const QVariant v = keptAtDefault(k) ? model.defaultValue(n) : test::distinctSettingValue(model, n, shift);
      values << v;
      if (!keptAtDefault(k) && isStored(k)) entries.append({k.section, k.key, test::storedSettingText(k, v)});
    }
    EXPECT_TRUE(platform::SettingsTree(kApplication).setValues(entries));
    return values;
  }
};

TEST_F(SettingsModelWindow, EveryKeyArrivesInItsSettingItsControlAndItsMembers) {
  const QList<QVariant> written = storeDistinctValues(0);
  auto form = test::loadedWindow();
  ASSERT_TRUE(form->settingsBinding().loadProblems().isEmpty()) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  const auto members = automation::makeNimbrelDispatcher([&] { return form.get(); });
  const SettingsModel& model = form->settingsModel();

  int controls = 0, reads = 0;
  for (const test::GoldenKey& g : test::goldenSettingKeys()) {
    SCOPED_TRACE((g.section + QLatin1Char('/') + g.key + QStringLiteral(" -> ") + g.target).toStdString());
    const int n = test::settingOfGoldenKey(model, g);
    ASSERT_GE(n, 0);
    const SettingKey& k = model.key(n);
    const QVariant value = model.value(g.target);
    if (!keptAtDefault(k) && !(k.flags & SettingKey::NeverRead)) {
      EXPECT_TRUE(sameValue(value, written[n])) << "model " << value.toString().toStdString() << ", file "
                                                << written[n].toString().toStdString();
    }
    if (const std::optional<QVariant> shown = shownBy(*form, g.target)) {
      EXPECT_TRUE(sameValue(*shown, value)) << "control " << shown->toString().toStdString() << ", model "
                                            << value.toString().toStdString();
      ++controls;
    }
    for (const QString& member : g.members) {
      const auto id = members->table().dispIdOf(member);
      ASSERT_TRUE(id.ok()) << member.toStdString();
      const quint16 flags = automation::invoke_flags::Method | automation::invoke_flags::PropertyGet;
      auto read = members->Invoke(id.value(), flags, {});
      if (!read.ok()) read = members->Invoke(id.value(), flags, {Variant::fromI4(0)});  // a method's argument
      EXPECT_TRUE(read.ok()) << member.toStdString();
      if (!read.ok()) continue;
      EXPECT_TRUE(memberReads(read.value(), value))
          << member.toStdString() << " reads " << read.value().debugText().toStdString() << ", model "
          << value.toString().toStdString();
      ++reads;
    }
  }
  EXPECT_GT(controls, 200);
  EXPECT_GT(reads, 80);
}

// The close writes every setting from the model under its own key.
TEST_F(SettingsModelWindow, TheCloseWritesEverySettingUnderItsOwnKey) {
  const QList<QVariant> written = storeDistinctValues(5);
  QList<QVariant> held;
  {
    auto form = test::loadedWindow();
    ASSERT_TRUE(form->settingsBinding().loadProblems().isEmpty()) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
    const SettingsModel& model = form->settingsModel();
    for (int n = 0; n < model.count(); ++n) held << model.value(n);
    ASSERT_TRUE(form->Form_QueryUnload());
  }
  const platform::SettingsTree tree(kApplication);
  const SettingsModel model;
  for (const test::GoldenKey& g : test::goldenSettingKeys()) {
    SCOPED_TRACE((g.section + QLatin1Char('/') + g.key).toStdString());
    const int n = model.indexOf(g.target);
    ASSERT_GE(n, 0);
    const SettingKey& k = model.key(n);
    if (k.flags & SettingKey::NeverWritten) continue;
    if (k.key == QLatin1String("Left") || k.key == QLatin1String("Top") || k.key == QLatin1String("LblPECReading"))
      continue;  // the window's place on this screen; the count goes on
    const std::optional<QString> stored = tree.value(g.section, g.key);
    ASSERT_TRUE(stored.has_value());
    EXPECT_EQ(*stored, test::storedSettingText(k, held[n]));
    if (!keptAtDefault(k) && !(k.flags & SettingKey::NeverRead)) {
      EXPECT_EQ(*stored, test::storedSettingText(k, written[n]));
    }
  }
}

// The load without a window gives the model the window's load gives it: the
// same rows read in the same order with the same rules between them (units,
// Unknown thresholds, unsafe levels, alarms without a sound), each compared
// row by row.
TEST_F(SettingsModelWindow, ALoadWithoutAWindowGivesTheWindowsModel) {
  storeDistinctValues(7);
  ASSERT_TRUE(platform::SettingsTree(kApplication)
                  .setValues({{QStringLiteral("Window"), QStringLiteral("UnitsTemp0"), QStringLiteral("False")},
                              {QStringLiteral("Window"), QStringLiteral("UnitsTemp"), QStringLiteral("True")},
                              {QStringLiteral("Limit"), QStringLiteral("UnitsSpeed0"), QStringLiteral("False")},
                              {QStringLiteral("Limit"), QStringLiteral("UnitsSpeed2"), QStringLiteral("True")},
                              {QStringLiteral("Limit"), QStringLiteral("Cloudy"), QStringLiteral("50")},
                              {QStringLiteral("Window"), QStringLiteral("UnknownCloud"), QStringLiteral("40")},
                              {QStringLiteral("Limit"), QStringLiteral("Wet"), QStringLiteral("2800")},
                              {QStringLiteral("Window"), QStringLiteral("UnknownRain"), QStringLiteral("2900")},
                              {QStringLiteral("Window"), QStringLiteral("UnknownDay"), QStringLiteral("1000")},
                              {QStringLiteral("Switch"), QStringLiteral("Rain1"), QStringLiteral("1")},
                              {QStringLiteral("Switch"), QStringLiteral("Rain2"), QStringLiteral("0")},
                              {QStringLiteral("AlarmCloud"), QStringLiteral("Clear"), QString()},
                              {QStringLiteral("AlarmCloud"), QStringLiteral("ClearStat"), QStringLiteral("1")}}));
  auto form = test::loadedWindow();
  ASSERT_TRUE(form->settingsBinding().loadCompleted()) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  const SettingsModel& windowModel = form->settingsModel();

  SettingsModel model;
  SettingsLoad load(model);
  load.setParameter(kDocumentsFolderParameter, form->myDocumentsPath());
  load.run();
  load.finish();
  EXPECT_EQ(load.problems(), form->settingsBinding().loadProblems());
  EXPECT_TRUE(load.completed());

  // What the window itself decides: its place on this screen and the pages
  // its tab sets show.
  static const QStringList windowOwn = {QStringLiteral("Window/Left"), QStringLiteral("Window/Top")};
  for (int n = 0; n < model.count(); ++n) {
    const SettingKey& k = model.key(n);
    if (windowOwn.contains(k.name())) continue;
    SCOPED_TRACE(k.name().toStdString());
    EXPECT_TRUE(sameValue(model.value(n), windowModel.value(n)))
        << "without a window " << model.value(n).toString().toStdString() << ", window "
        << windowModel.value(n).toString().toStdString();
  }
  // The rules did act.
  EXPECT_EQ(model.whole(QStringLiteral("UnknowCloudGT.Value")), 51);
  EXPECT_EQ(model.whole(QStringLiteral("UnknowRainLT.Value")), 2799);
  EXPECT_EQ(model.whole(QStringLiteral("CheckRain(2).Value")), 1);
  EXPECT_EQ(model.whole(QStringLiteral("AlarmCloud(0).Value")), 0);
  EXPECT_TRUE(model.flag(QStringLiteral("UnitsTemp(1).Value")));
}

// What the choosers write (a level's name and colour, the Unknown colour, a
// graph colour, an alarm's sound and the sound folder) is in the settings as
// soon as the chooser closes: the read cycle, the outputs and the save see
// it without asking the controls.
TEST_F(SettingsModelWindow, WhatTheChoosersWriteIsInTheSettingsAtOnce) {
  auto form = test::loadedWindow();
  VykNimbrelForm& f = *form;
  f.show();
  const SettingsModel& model = f.settingsModel();
  const auto& swatches = swatchColours();

  // A level's colour and name: OK in the chooser on the level label.
  f.settingsPanel().setPanelDialogRunner([&](QDialog& d) {
    auto* chooser = qobject_cast<VykColor*>(&d);
    ASSERT_NE(chooser, nullptr);
    chooser->LblColor_Click(17);
    chooser->DescText->setText(QStringLiteral("  Hazy "));
    chooser->Command1_Click();
  });
  QTest::mouseClick(f.settingsPanel().limits().ColorCloud[1], Qt::RightButton);
  EXPECT_EQ(model.text(QStringLiteral("ColorCloud(1).Caption")), QStringLiteral("Hazy"));
  EXPECT_EQ(model.whole(QStringLiteral("ColorCloud(1).BackColor")), swatches[17]);
  EXPECT_EQ(f.settingsPanel().limits().ColorCloud[1]->text(), QStringLiteral("Hazy"));
  EXPECT_EQ(f.settingsPanel().unsafe().CheckCloud[1]->text(), QStringLiteral("Hazy"));
  EXPECT_EQ(levelLook(model, SafetyMagnitude::Cloud).names[1], QStringLiteral("Hazy"));
  EXPECT_EQ(f.core().stationSettings().measure.ColorCloud[1], QStringLiteral("Hazy"));

  // A double click on a swatch takes the colour and the name at once.
  f.settingsPanel().setPanelDialogRunner([&](QDialog& d) {
    auto* chooser = qobject_cast<VykColor*>(&d);
    ASSERT_NE(chooser, nullptr);
    chooser->DescText->setText(QStringLiteral("Gusty"));
    chooser->LblColor_DblClick(3);
  });
  QTest::mouseClick(f.settingsPanel().limits().ColorWind[2], Qt::RightButton);
  EXPECT_EQ(model.text(QStringLiteral("ColorWind(2).Caption")), QStringLiteral("Gusty"));
  EXPECT_EQ(levelLook(model, SafetyMagnitude::Wind).colours[2], swatches[3]);

  // The Unknown colour.
  f.settingsPanel().setPanelDialogRunner([&](QDialog& d) {
    auto* chooser = qobject_cast<VykColor*>(&d);
    ASSERT_NE(chooser, nullptr);
    chooser->LblColor_Click(5);
    chooser->Command1_Click();
  });
  QTest::mouseClick(f.settingsPanel().limits().LblUnknowColor[0], Qt::RightButton);
  EXPECT_EQ(unknownLevelColour(model), swatches[5]);

  // A graph colour, in the chooser the window runs itself.
  bool chose = false;
  QTimer::singleShot(0, &f, [&] {
    auto* chooser = qobject_cast<VykColor*>(QApplication::activeModalWidget());
    if (!chooser) return;
    chose = true;
    chooser->LblColor_Click(9);
    chooser->Command1_Click();
  });
  QTest::mouseClick(f.graphsView().setupGraph().GraphColorRain[1], Qt::RightButton);
  ASSERT_TRUE(chose);
  EXPECT_EQ(model.whole(QStringLiteral("GraphColorRain(1).BackColor")), swatches[9]);

  // A level's sound and the folder it was chosen in.
  const QString sound = QStringLiteral("/sounds/rain bell.wav");
  QString folder;
  chose = false;
  QTimer::singleShot(0, &f, [&] {
    auto* chooser = f.findChild<VykSoundForm*>();
    if (!chooser) return;
    chose = true;
    folder = chooser->Dir1Path();
    chooser->FileName->setText(sound);
    chooser->CheckPlay1->setChecked(true);
    chooser->ButtOK_Click();
  });
  QTest::mouseClick(f.safetyView().setupAlarm().AlarmRain[1], Qt::RightButton);
  ASSERT_TRUE(chose);
  EXPECT_EQ(model.text(QStringLiteral("AlarmRain(1).Tag")), sound + QStringLiteral("|repeat"));
  EXPECT_EQ(f.safetyView().setupAlarm().AlarmRain[1]->Tag, sound + QStringLiteral("|repeat"));
  EXPECT_EQ(model.text(QStringLiteral("LastMusicDir")), folder);
  EXPECT_EQ(f.core().stationSettings().decision.AlarmRain[1].tag, sound + QStringLiteral("|repeat"));
}

}  // namespace
}  // namespace vyk
