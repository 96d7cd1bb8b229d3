// The settings panel of the loaded main window: level colours and
// descriptions through the colour chooser, the unsafe-level boxes, the role
// switch and the lock of the running device, the threshold checks on leaving
// a field, the values written by code that do not fit, the constant editor
// and the record file name.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QTabWidget>
#include <QTest>
#include <algorithm>
#include <iterator>
#include <memory>

#include "dialogs/vyk_color.h"
#include "dialogs/vyk_elect_const.h"
#include "base/colour_palette.h"
#include "base/helpers.h"
#include "settings/role_layout.h"
#include "settings/threshold_rules.h"
#include "controls/vyk_get_number.h"
#include "window/form_automation.h"
#include "tests/support/main_window.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/test_env.h"
#include "tests/support/loaded_window.h"
#include "tests/support/test_files.h"

namespace vyk {
namespace {

using test::ModalDriver;

void writeSettings(const QString& text) {
  const QString file = QDir(test::configHome()).filePath(QStringLiteral("Vyk/Vyk_Nimbrel.ini"));
  QDir().mkpath(QFileInfo(file).path());
  QFile f(file);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  f.write(text.toUtf8());
}

class SettingsPanel : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::point());
  }
  void TearDown() override {
    if (form) {
      EXPECT_TRUE(form->Form_QueryUnload());
    }
    form.reset();
    VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
  }
  VykNimbrelForm& load(const QString& settings = QString()) {
    if (!settings.isEmpty()) writeSettings(settings);
    form = test::loadedWindow();
    return *form;
  }
  // The chooser run by the window: picks a swatch, types a description and
  // presses OK (ok true) or Cancel.
  void chooseColour(int swatch, const QString& description, bool ok) {
    form->settingsPanel().setPanelDialogRunner([=, this](QDialog& d) {
      auto* chooser = qobject_cast<VykColor*>(&d);
      ASSERT_NE(chooser, nullptr);
      seenMark = !form->settingsPanel().limits().FocRect->isHidden() || !form->settingsPanel().limits().FocRect2->isHidden();
      chooser->LblColor_Click(swatch);
      chooser->DescText->setText(description);
      if (ok)
        chooser->Command1_Click();
      else
        chooser->Command2_Click();
    });
  }
  std::unique_ptr<VykNimbrelForm> form;
  bool seenMark = false;
};

TEST_F(SettingsPanel, RightClickOnALevelLabelSetsColourAndDescription) {
  VykNimbrelForm& f = load();
  f.show();
  const ColourRef oldColour = backColourRef(f.settingsPanel().limits().ColorCloud[1]);
  const ColourRef newColour = swatchColours()[17];
  ASSERT_NE(oldColour, newColour);

  // A left click does nothing; Cancel changes nothing.
  chooseColour(17, QStringLiteral("  Hazy  "), false);
  QTest::mouseClick(f.settingsPanel().limits().ColorCloud[1], Qt::LeftButton);
  EXPECT_FALSE(seenMark);
  QTest::mouseClick(f.settingsPanel().limits().ColorCloud[1], Qt::RightButton);
  EXPECT_TRUE(seenMark);
  EXPECT_TRUE(f.settingsPanel().limits().FocRect->isHidden());
  EXPECT_EQ(backColourRef(f.settingsPanel().limits().ColorCloud[1]), oldColour);
  EXPECT_EQ(f.settingsPanel().limits().ColorCloud[1]->text(), QStringLiteral("Cloudy"));
  EXPECT_EQ(f.settingsPanel().unsafe().CheckCloud[1]->text(), QStringLiteral("Cloudy"));

  chooseColour(17, QStringLiteral("  Hazy  "), true);
  QTest::mouseClick(f.settingsPanel().limits().ColorCloud[1], Qt::RightButton);
  EXPECT_TRUE(f.settingsPanel().limits().FocRect->isHidden());
  EXPECT_EQ(backColourRef(f.settingsPanel().limits().ColorCloud[1]), newColour);
  EXPECT_EQ(f.settingsPanel().limits().ColorCloud[1]->text(), QStringLiteral("Hazy"));
  EXPECT_EQ(f.settingsPanel().unsafe().CheckCloud[1]->text(), QStringLiteral("Hazy"));
  // The record file's condition text of the next cycle, and the threshold
  // messages, quote the new description.
  f.core().station().conditions.Vyk_CloudCondition = 2;
  EXPECT_EQ(f.core().outputs().resultAt(f.core().clock().wallNow()).CloudConditionText, QStringLiteral("Hazy"));

  // The Unknown label takes a colour only.
  const QString unknownCaption = f.settingsPanel().limits().LblUnknowColor[0]->text();
  chooseColour(5, QStringLiteral("Nothing"), true);
  QTest::mouseClick(f.settingsPanel().limits().LblUnknowColor[0], Qt::RightButton);
  EXPECT_TRUE(seenMark);
  EXPECT_EQ(backColourRef(f.settingsPanel().limits().LblUnknowColor[0]), swatchColours()[5]);
  EXPECT_EQ(f.settingsPanel().limits().LblUnknowColor[0]->text(), unknownCaption);
}

TEST_F(SettingsPanel, LevelTwoUnsafeMakesLevelThreeUnsafe) {
  VykNimbrelForm& f = load();
  const ColourRef face = backColourRef(f.settingsPanel().unsafe().CheckRain[0]);
  f.settingsPanel().unsafe().CheckRain[2]->setChecked(false);
  f.settingsPanel().unsafe().CheckRain[1]->setChecked(true);
  EXPECT_TRUE(f.settingsPanel().unsafe().CheckRain[2]->isChecked());
  EXPECT_EQ(backColourRef(f.settingsPanel().unsafe().CheckRain[1]), kColourRed);
  EXPECT_EQ(backColourRef(f.settingsPanel().unsafe().CheckRain[2]), kColourRed);
  EXPECT_EQ(backColourRef(f.settingsPanel().unsafe().CheckRain[0]), face);
  f.settingsPanel().unsafe().CheckRain[2]->setChecked(false);  // undone while level 2 is unsafe
  EXPECT_TRUE(f.settingsPanel().unsafe().CheckRain[2]->isChecked());
  f.settingsPanel().unsafe().CheckRain[1]->setChecked(false);
  EXPECT_TRUE(f.settingsPanel().unsafe().CheckRain[2]->isChecked());
  EXPECT_EQ(backColourRef(f.settingsPanel().unsafe().CheckRain[1]), face);
  f.settingsPanel().unsafe().CheckCloud[0]->setChecked(true);  // level 1 implies nothing
  f.settingsPanel().unsafe().CheckCloud[2]->setChecked(false);
  EXPECT_FALSE(f.settingsPanel().unsafe().CheckCloud[2]->isChecked());
}

TEST_F(SettingsPanel, StoredLevelTwoUnsafeLevelThreeSafeLoadsBothUnsafe) {
  VykNimbrelForm& f = load(QStringLiteral("[Switch]\nCloud1=1\nCloud2=0\n"));
  EXPECT_TRUE(f.settingsPanel().unsafe().CheckCloud[1]->isChecked());
  EXPECT_TRUE(f.settingsPanel().unsafe().CheckCloud[2]->isChecked());
}

TEST_F(SettingsPanel, EveryControlOfTheRoleTablesIsInTheWindow) {
  VykNimbrelForm& f = load();
  QList<ControlChange> all = roleLayoutChanges(true) + roleLayoutChanges(false) + settingsEnabledChanges(true, true);
  for (const ControlChange& c : all) {
    if (c.control == QLatin1String("ButtReload")) continue;  // the network data reader's
    EXPECT_NE(f.centralWidget()->findChild<QWidget*>(c.control), nullptr) << c.control.toStdString();
  }
}

// Each view applies the role's layout and the lock to its own pages: a
// control the tables name stands on the pages of exactly one view, so no
// change is left out and none is made twice.
TEST_F(SettingsPanel, EveryControlOfTheRoleTablesStandsOnThePagesOfOneView) {
  VykNimbrelForm& f = load();
  const std::pair<const char*, std::vector<QWidget*>> views[] = {
      {"cycle", {&f.cycleView().runFrame(), &f.cycleView().statusLines(), &f.cycleView().devicePage()}},
      {"settings pages",
       {&f.settingsPanel().limits(), &f.settingsPanel().unsafe(), &f.settingsPanel().setupDevice(),
        &f.settingsPanel().setupScript()}},
      {"safety", {&f.safetyView().setupAlarm()}},
      {"outputs", {&f.outputsView().setupNetwork()}},
      {"graphs", {&f.graphsView().graphs(), &f.graphsView().setupGraph()}}};
  QList<ControlChange> all = roleLayoutChanges(true) + roleLayoutChanges(false);
  for (bool enable : {true, false})
    for (bool master : {true, false}) all += settingsEnabledChanges(enable, master);
  for (const ControlChange& c : all) {
    qsizetype found = 0;
    QStringList where;
    for (const auto& [view, pages] : views)
      for (const QWidget* page : pages)
        if (const qsizetype n = page->findChildren<QWidget*>(c.control).size()) {
          found += n;
          where << QString::fromLatin1(view);
        }
    EXPECT_EQ(found, 1) << c.control.toStdString() << " on: " << where.join(QStringLiteral(", ")).toStdString();
  }
}

TEST_F(SettingsPanel, RemoteLocksTheRelayModeAndStartStopKeepsTheRolesLocks) {
  VykNimbrelForm& f = load(QStringLiteral("[COMMFile]\nNetFilePath=/srv/master\nNetFilePathRemote=/srv/remote\n"));
  // The load shows the network folder of the role, and the role's caption.
  EXPECT_EQ(f.outputsView().setupNetwork().LblNetPath->text(), QStringLiteral("/srv/master"));
  EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("Vyk_Nimbrel MASTER (v")));
  f.core().settingsSource().setDeviceInitialized(2);
  f.outputsView().setupNetwork().NBRole[1]->setChecked(true);
  EXPECT_EQ(f.core().station().run.DeviceMode, QStringLiteral("REMOTE"));
  EXPECT_EQ(f.core().station().deviceInitialized(), 2);
  EXPECT_EQ(f.outputsView().setupNetwork().LblNetPath->text(), QStringLiteral("/srv/remote"));
  EXPECT_TRUE(f.settingsPanel().unsafe().SWRole[1]->isChecked());
  EXPECT_FALSE(f.settingsPanel().unsafe().SWRole[0]->isEnabled() || f.settingsPanel().unsafe().SWRole[1]->isEnabled());
  EXPECT_TRUE(f.settingsPanel().setupDevice().COMPort->isHidden());
  EXPECT_FALSE(f.settingsPanel().setupDevice().COMTimeout->isHidden());
  EXPECT_EQ(f.safetyView().setupAlarm().Label9[4]->text(), QStringLiteral(" Alarm  Comm"));
  EXPECT_TRUE(f.settingsPanel().setupDevice().Label3[8]->text().isEmpty());

  f.settingsPanel().SetSettingsEnabled(false);
  EXPECT_FALSE(f.outputsView().setupNetwork().NBRole[0]->isEnabled());
  EXPECT_FALSE(f.settingsPanel().setupDevice().UnitsTemp[1]->isEnabled());
  f.settingsPanel().SetSettingsEnabled(true);
  EXPECT_TRUE(f.outputsView().setupNetwork().NBRole[0]->isEnabled());
  EXPECT_TRUE(f.settingsPanel().setupDevice().COMPort->isEnabled());
  for (QWidget* w : std::initializer_list<QWidget*>{f.settingsPanel().setupDevice().AmbTempOffset, f.settingsPanel().setupDevice().IRTempOffset, f.settingsPanel().setupDevice().SWAnemoModel[0], f.settingsPanel().unsafe().SWRole[0], f.settingsPanel().unsafe().SWRole[1]})
    EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();

  // Back to MASTER while a re-initialisation is already asked for: no
  // initialisation here; the relay mode is changeable but still "Disabled".
  f.core().settingsSource().setDeviceInitialized(3);
  f.outputsView().setupNetwork().NBRole[0]->setChecked(true);
  EXPECT_FALSE(f.core().cycle().initializationRunning());
  EXPECT_TRUE(f.settingsPanel().unsafe().SWRole[1]->isChecked());
  EXPECT_TRUE(f.settingsPanel().unsafe().SWRole[0]->isEnabled() && f.settingsPanel().unsafe().SWRole[1]->isEnabled());
  EXPECT_EQ(f.outputsView().setupNetwork().LblNetPath->text(), QStringLiteral("/srv/master"));
  EXPECT_EQ(f.settingsPanel().setupDevice().Label3[0]->text(), QStringLiteral("RS232"));
  EXPECT_TRUE(f.safetyView().setupAlarm().AlarmCom->isHidden());
}

TEST_F(SettingsPanel, LeavingAThresholdFieldChecksTheOrder) {
  VykNimbrelForm& f = load();
  ModalDriver driver;
  struct Case {
    NumberTriple* fields;
    int index;
    double value;
    const char* message;  // nullptr: accepted
  };
  const Case cases[] = {
      {&f.settingsPanel().limits().CloudLimit, 0, 0, "CLEAR value CANNOT be greater or equal than CLOUDY value"},
      {&f.settingsPanel().limits().DayLimit, 1, 2100, "LIGHT value CANNOT be greater or equal than DARK value"},
      {&f.settingsPanel().limits().DayLimit, 0, 70000, "DARK value CANNOT be greater or equal than 'Unknown Condition' value (ie. 60000)"},
      {&f.settingsPanel().limits().RainLimit, 1, 3000, nullptr},
      {&f.settingsPanel().limits().RainLimit, 1, 0, "WET value CANNOT be smaller or equal than RAIN value"},
      {&f.settingsPanel().limits().DayLimit, 2, 50, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    VykGetNumber* field = (*c.fields)[c.index];
    const double before[3] = {(*c.fields)[0]->Value(), (*c.fields)[1]->Value(), (*c.fields)[2]->Value()};
    field->setValue(c.value);  // written by code: never checked
    if (c.message) driver.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("OK")); });
    const int seen = driver.boxTexts.size();
    bool cancel = false;
    emit field->Validate(cancel);  // the focus leaves the field
    EXPECT_EQ(cancel, c.message != nullptr);
    if (c.message) {
      ASSERT_EQ(driver.boxTexts.size(), seen + 1);
      EXPECT_EQ(driver.boxTexts.last(), QString::fromLatin1(c.message));
      EXPECT_DOUBLE_EQ(field->Value(), c.value);  // the entered value stays
      for (int i = 0; i < 3; ++i) (*c.fields)[i]->setValue(before[i]);
    } else {
      EXPECT_EQ(driver.boxTexts.size(), seen);
    }
  }
}

// A value written by code that does not fit its field is held as the largest
// value that fits; the coupling then sees that value.
TEST_F(SettingsPanel, ConvertedValuesThatDoNotFitAreClamped) {
  VykNimbrelForm& f = load();
  f.settingsPanel().setupDevice().UnitsSpeed[2]->setChecked(true);  // m/s
  f.settingsPanel().limits().WindLimit[1]->setValue(30);
  f.settingsPanel().setupDevice().UnitsSpeed[0]->setChecked(true);  // 108 km/h into two digits
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().WindLimit[1]->Value(), 99.99);
  f.settingsPanel().limits().UnknowCloudGT->setValue(60);
  f.settingsPanel().setupDevice().UnitsTemp[1]->setChecked(true);  // 140 ºF into two digits
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().UnknowCloudGT->Value(), 99);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().CloudLimit[2]->Value(), 99);
  EXPECT_EQ(f.settingsPanel().setupDevice().Label8[13]->text(), QString(QChar(0xBA)) + QLatin1Char('F'));
  // The clamps of the counts and time-outs.
  const std::pair<VykGetNumber*, double> clamps[] = {{f.settingsPanel().limits().UnknownNoReading, 1}, {f.settingsPanel().setupDevice().CalcWindAvg, 1}, {f.settingsPanel().setupDevice().PORTTimeout, 5}, {f.settingsPanel().setupDevice().COMTimeout, 10}};
  for (const auto& [field, low] : clamps) {
    field->setValue(0);
    EXPECT_DOUBLE_EQ(field->Value(), low) << field->objectName().toStdString();
  }
  f.settingsPanel().setupDevice().CalcWindAvg->setValue(45);
  EXPECT_DOUBLE_EQ(f.settingsPanel().setupDevice().CalcWindAvg->Value(), 30);
}

// A value typed into a field with limits is put right when the user leaves
// the field, not at each key: typing "12" passes through "1", below the
// reply time-out's floor of 5, and "15" seconds of reading period through
// "1", below its 10. While the user types, the model holds the value it held
// before; leaving, the field and the model show the kept value, in the
// field's own form ("09" as 9). Every field the model holds within limits
// has its rows here.
TEST_F(SettingsPanel, ATypedValueIsHeldWithinItsLimitsWhenTheFieldIsLeft) {
  VykNimbrelForm& f = load();
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  struct Case {
    VykGetNumber* field;
    const char* target;
    const char* typed;
    double kept;  // in the field and the model after leaving
  };
  const Case cases[] = {
      {f.settingsPanel().setupDevice().PORTTimeout, "PORTTimeout.Value", "12", 12},
      {f.settingsPanel().setupDevice().PORTTimeout, "PORTTimeout.Value", "3", 5},
      {f.settingsPanel().setupDevice().CalcWindAvg, "CalcWindAvg.Value", "45", 30},
      {f.settingsPanel().limits().UnknownNoReading, "UnknownNoReading.Value", "0", 1},
      {f.settingsPanel().limits().UnknownRS232NoError, "UnknownRS232NoError.Value", "09", 9},
      {f.settingsPanel().setupDevice().COMTimeout, "COMTimeout.Value", "5", 10},
      {f.settingsPanel().setupDevice().COMTimeout, "COMTimeout.Value", "120", 120},
      {f.settingsPanel().setupDevice().RefreshPeriod, "RefreshPeriod.Value", "15", 15},
      {f.settingsPanel().setupDevice().RefreshPeriod, "RefreshPeriod.Value", "30", 30},
      {f.settingsPanel().setupDevice().RefreshPeriod, "RefreshPeriod.Value", "5", 10},
      {f.settingsPanel().setupDevice().RefreshPeriod, "RefreshPeriod.Value", "09", 10},
      {f.settingsPanel().setupDevice().RefreshPeriod, "RefreshPeriod.Value", "75", 60},
      {f.settingsPanel().setupDevice().HeatMinValue, "HeatMinValue.Value", "45", 30},
      {f.settingsPanel().setupDevice().HeatMinValue, "HeatMinValue.Value", "12", 12},
  };
  for (int i = 0; i < f.settingsModel().count(); ++i) {
    if (!clampedSettingOf(settingAt(i))) continue;
    const QString target = f.settingsModel().key(i).target;
    EXPECT_TRUE(std::any_of(std::begin(cases), std::end(cases), [&](const Case& c) { return target == QLatin1String(c.target); }))
        << "no row for " << qPrintable(target);
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.target) + " " + c.typed);
    // The page that holds the field is the one shown.
    for (QWidget* w = c.field; w->parentWidget(); w = w->parentWidget())
      if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0)
        tabs->setCurrentWidget(w);
    QLineEdit* text = c.field->textField();
    text->setFocus();
    ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000)) << "the field never got the focus";
    text->selectAll();
    const double before = f.settingsModel().number(QString::fromLatin1(c.target));
    const QString typed = QString::fromLatin1(c.typed);
    QTest::keyClick(text, typed[0].toLatin1());
    EXPECT_EQ(text->text(), typed.left(1)) << "not put right at the first key";
    EXPECT_EQ(f.settingsModel().number(QString::fromLatin1(c.target)), before);
    QTest::keyClicks(text, typed.mid(1));
    EXPECT_EQ(text->text(), typed);
    EXPECT_EQ(f.settingsModel().number(QString::fromLatin1(c.target)), before);
    text->clearFocus();
    EXPECT_DOUBLE_EQ(c.field->Value(), c.kept);
    EXPECT_EQ(text->text(), QString::number(c.kept));
    EXPECT_EQ(f.settingsModel().number(QString::fromLatin1(c.target)), c.kept);
  }
}

// The rain-sensor heater's lowest duty is kept at 30 % or below whoever
// writes it: the settings file, the field, or a write of the settings model
// (what an automation client and the reset of a setting do). The model, the
// field, the station's settings and the saved file all hold the kept value.
TEST_F(SettingsPanel, HeaterMinimumDutyIsKeptInRangeWhoeverWritesIt) {
  const QString target = QStringLiteral("HeatMinValue.Value");
  struct Case {
    const char* how;
    int written;
    int kept;
  };
  const Case cases[] = {{"file", 45, 30}, {"field", 45, 30}, {"model", 45, 30}, {"model", 99, 30},
                        {"file", 30, 30}, {"field", 12, 12}, {"model", 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.how) + " " + std::to_string(c.written));
    const bool fromFile = QByteArray(c.how) == "file";
    VykNimbrelForm& f = load(fromFile ? QStringLiteral("[Heater]\nMinValue=%1\n").arg(c.written) : QString());
    if (QByteArray(c.how) == "field") f.settingsPanel().setupDevice().HeatMinValue->setValue(c.written);
    if (QByteArray(c.how) == "model") {
      EXPECT_TRUE(f.settingsModel().setValue(target, c.written));
    }
    EXPECT_EQ(f.settingsModel().whole(target), c.kept);
    EXPECT_DOUBLE_EQ(f.settingsPanel().setupDevice().HeatMinValue->Value(), c.kept);
    EXPECT_DOUBLE_EQ(f.core().stationSettings().heater.HeatMinValue, c.kept);
    EXPECT_TRUE(f.Form_QueryUnload());
    form.reset();
    QFile saved(test::settingsFile());
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(saved.readAll());
    const qsizetype heater = text.indexOf(QStringLiteral("[Heater]"));
    ASSERT_GE(heater, 0);
    EXPECT_TRUE(text.mid(heater).contains(QStringLiteral("\nMinValue=%1\n").arg(c.kept))) << text.mid(heater, 200).toStdString();
    QFile::remove(test::settingsFile());
  }
}

// A negative value written by code keeps its sign in a field where a minus
// cannot be typed; the couplings of the Unknown thresholds then act on it.
TEST_F(SettingsPanel, NegativeValuesWrittenByCodeKeepTheirSign) {
  VykNimbrelForm& f = load();
  struct Case {
    VykGetNumber* level;  // the threshold the Unknown field is kept beyond
    double levelValue;
    VykGetNumber* unknown;
    double written;
    double unknownAfter;
    VykGetNumber* mirror;  // nullptr: no copy
  };
  const Case cases[] = {
      {f.settingsPanel().limits().CloudLimit[1], -5, f.settingsPanel().limits().UnknowCloudGT, -10, -4, f.settingsPanel().limits().CloudLimit[2]},
      {f.settingsPanel().limits().CloudLimit[1], -5, f.settingsPanel().limits().UnknowCloudGT, -3, -3, f.settingsPanel().limits().CloudLimit[2]},
      {f.settingsPanel().limits().RainLimit[1], 2800, f.settingsPanel().limits().UnknowRainLT, -5, -5, f.settingsPanel().limits().RainLimit[2]},
      {f.settingsPanel().limits().RainLimit[1], -20, f.settingsPanel().limits().UnknowRainLT, -6, -21, f.settingsPanel().limits().RainLimit[2]},
      {f.settingsPanel().limits().DayLimit[0], -2100, f.settingsPanel().limits().UnknownDayGT, -3000, -1100, nullptr},
      {f.settingsPanel().limits().DayLimit[0], 2100, f.settingsPanel().limits().UnknownDayGT, -3000, 3100, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unknown->objectName().toStdString() + " " + std::to_string(c.written));
    c.level->setValue(c.levelValue);
    EXPECT_DOUBLE_EQ(c.level->Value(), c.levelValue);
    c.unknown->setValue(c.written);
    EXPECT_DOUBLE_EQ(c.unknown->Value(), c.unknownAfter);
    if (c.mirror) {
      EXPECT_DOUBLE_EQ(c.mirror->Value(), c.unknownAfter);
    }
  }
  f.settingsPanel().unsafe().SafeDelayVal->setValue(-5);
  EXPECT_DOUBLE_EQ(f.settingsPanel().unsafe().SafeDelayVal->Value(), -5);
  EXPECT_EQ(f.settingsPanel().unsafe().SafeDelayVal->Text(), QStringLiteral("-5"));
  // Too many digits: cut to its leading digits, with its sign.
  f.settingsPanel().unsafe().SafeDelayVal->setValue(-123456);
  EXPECT_DOUBLE_EQ(f.settingsPanel().unsafe().SafeDelayVal->Value(), -1234);
  // The counts and time-outs still hold their floor.
  f.settingsPanel().limits().UnknownNoReading->setValue(-3);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().UnknownNoReading->Value(), 1);
  f.settingsPanel().setupDevice().PORTTimeout->setValue(-3);
  EXPECT_DOUBLE_EQ(f.settingsPanel().setupDevice().PORTTimeout->Value(), 5);
}

TEST_F(SettingsPanel, ModifyFieldEditsALabelAsANumber) {
  VykNimbrelForm& f = load();
  QLabel label(QStringLiteral("2.54"));
  struct Case {
    const char* typed;  // nullptr: Cancel
    const char* caption;
  };
  const Case cases[] = {{"2.60", "2.60"}, {nullptr, "2.60"}, {"", ""}, {"12345.678", "1234.67"}};
  for (const Case& c : cases) {
    f.settingsPanel().setPanelDialogRunner([&](QDialog& d) {
      auto* editor = qobject_cast<VykElectConst*>(&d);
      ASSERT_NE(editor, nullptr);
      EXPECT_EQ(editor->NewValue->Text(), label.text());
      if (!c.typed) return editor->ButtCancel_Click();
      editor->NewValue->setText(QString::fromLatin1(c.typed));
      editor->ButtOK_Click();
    });
    f.automation().ModifyField(&label);
    EXPECT_EQ(label.text(), QString::fromLatin1(c.caption));
  }
}

TEST_F(SettingsPanel, RecordFileNameTakesLettersDigitsAndUnderscore) {
  VykNimbrelForm& f = load();
  f.show();
  f.outputsView().setupNetwork().FileName->setFocus();
  f.outputsView().setupNetwork().FileName->setText(QStringLiteral("Log"));
  f.outputsView().setupNetwork().FileName->end(false);
  QTest::keyClicks(f.outputsView().setupNetwork().FileName, QStringLiteral(" .-_7"));
  EXPECT_EQ(f.outputsView().setupNetwork().FileName->text(), QStringLiteral("Log_7"));
  QTest::keyClick(f.outputsView().setupNetwork().FileName, Qt::Key_Backspace);
  EXPECT_EQ(f.outputsView().setupNetwork().FileName->text(), QStringLiteral("Log_"));
  QApplication::clipboard()->setText(QStringLiteral("../night 2"));
  f.outputsView().setupNetwork().FileName->paste();
  EXPECT_EQ(f.outputsView().setupNetwork().FileName->text(), QStringLiteral("Log_night2"));
}

TEST_F(SettingsPanel, DataFileNameMustBeAPlainName) {
  VykNimbrelForm& f = load();
  ModalDriver driver;
  f.outputsView().setupNetwork().FileNameCCDAP4->setText(QStringLiteral("sky.txt"));
  emit f.outputsView().setupNetwork().FileNameCCDAP4->editingFinished();
  for (const char* bad : {"../sky.txt", "a/b", "c:\\d", ".."}) {
    driver.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("OK")); });
    f.outputsView().setupNetwork().FileNameCCDAP4->setText(QString::fromLatin1(bad));
    emit f.outputsView().setupNetwork().FileNameCCDAP4->editingFinished();
    EXPECT_EQ(f.outputsView().setupNetwork().FileNameCCDAP4->text(), QStringLiteral("sky.txt")) << bad;
  }
  EXPECT_EQ(driver.boxTexts.size(), 4);
}

// A role switch to MASTER while the initialisation waits for its answer
// starts no second one and asks for none.
TEST_F(SettingsPanel, RoleSwitchDuringTheInitialisationStartsNoSecondOne) {
  VykNimbrelForm& f = load();
  ModalDriver driver;
  qint32 stateSeen = -1;
  driver.then([&](QWidget* m) {
    EXPECT_TRUE(f.core().cycle().initializationRunning());
    f.core().settingsSource().setDeviceInitialized(1);
    f.outputsView().setupNetwork().NBRole[1]->setChecked(true);
    f.outputsView().setupNetwork().NBRole[0]->setChecked(true);
    stateSeen = f.core().station().deviceInitialized();
    ModalDriver::answer(m, QStringLiteral("No"));
  });
  f.core().settingsSource().setDeviceInitialized(3);
  f.core().cycle().TimerInitialization_Timer();
  ASSERT_TRUE(driver.done());
  EXPECT_EQ(stateSeen, 1);
  EXPECT_EQ(driver.boxTexts, QStringList{QStringLiteral("Is this the MASTER installation ?")});
  EXPECT_FALSE(f.core().cycle().initializationRunning());
  EXPECT_TRUE(f.outputsView().setupNetwork().NBRole[1]->isChecked());  // the answer No
}

// The panel and the two dialogs, grabbed for a look.
TEST_F(SettingsPanel, Pictures) {
  VykNimbrelForm& f = load();
  f.resize(900, 1000);
  f.show();
  const QString out = test::tempRoot();
  for (int i = 0; i < f.shellView().SSTab1().count(); ++i) {
    f.shellView().SSTab1().setCurrentIndex(i);
    EXPECT_TRUE(f.grab().save(out + QStringLiteral("/panel%1.png").arg(i)));
  }
  f.shellView().SSTab1().setCurrentWidget(&f.shellView().SSTab3());
  for (int i = 0; i < f.shellView().SSTab3().count(); ++i) {
    f.shellView().SSTab3().setCurrentIndex(i);
    EXPECT_TRUE(f.grab().save(out + QStringLiteral("/setup%1.png").arg(i)));
  }
  VykColor chooser(&f);
  chooser.Def_Label(f.settingsPanel().limits().ColorCloud[0], f.settingsPanel().limits().FocRect);
  chooser.Def_Check(f.settingsPanel().unsafe().CheckCloud[0]);
  chooser.Def_Mode(0);
  chooser.show();
  EXPECT_TRUE(chooser.grab().save(out + QStringLiteral("/color.png")));
  chooser.Command2_Click();
  VykElectConst editor(&f);
  editor.NewValue->setText(QStringLiteral("2.54"));
  editor.show();
  EXPECT_TRUE(editor.grab().save(out + QStringLiteral("/elect.png")));
  if (qEnvironmentVariableIsSet("VYK_KEEP_PICTURES"))
    for (const QString& name : QDir(out).entryList({QStringLiteral("*.png")})) {
      const QString kept = qEnvironmentVariable("VYK_KEEP_PICTURES") + QLatin1Char('/') + name;
      QFile::remove(kept);
      QFile::copy(out + QLatin1Char('/') + name, kept);
    }
}

}  // namespace
}  // namespace vyk
