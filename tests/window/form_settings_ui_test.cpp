// The main window's "Window" and condition settings: what an empty store
// gives, what a close writes and the next load brings back, and the rules the
// load applies on the way, through a real settings file.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLocale>
#include <QMap>
#include <QScreen>
#include <QTabWidget>
#include <memory>

#include "settings/settings_panel_rules.h"
#include "platform/settings_tree.h"
#include "base/helpers.h"
#include "settings/settings_tables.h"
#include "controls/vyk_get_number.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/support/main_window.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/widget_colours.h"
#include "tests/support/loaded_window.h"
#include "tests/support/setting_values.h"

// Lets gtest print a QString in quotes in its failure messages instead of as raw bytes. gtest
// finds this overload for QString arguments by argument-dependent lookup.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

// The unit texts that temperatureUnitText is compared against for Celsius and Fahrenheit, built
// from one QChar followed by the unit letter.
const QString kOrdinalC = QString(QChar(0xBA)) + QLatin1Char('C');
const QString kOrdinalF = QString(QChar(0xBA)) + QLatin1Char('F');

using test::settingsFile;
// A reference to the helper that writes a settings file before a load, so each test can lay down
// exactly the stored keys it needs.
constexpr auto& writeFile = test::writeSettingsFile;  // the name these tests use

// Reads one key straight from the settings store, bypassing the window. An empty optional never
// equals a QString, so an EXPECT_EQ on a key that was never written fails rather than matching an
// empty text.
std::optional<QString> stored(const QString& section, const QString& key) {
  return platform::SettingsTree(QStringLiteral("Vyk_Nimbrel")).value(section, key);
}

// Every stored key of the window and condition sections, "Section/Key" to text.
QMap<QString, QString> storedWindowAndConditionKeys() {
  QStringList sections = {QStringLiteral("Window"), QStringLiteral("Limit"), QStringLiteral("Description"),
                          QStringLiteral("Color"), QStringLiteral("Switch")};
  for (const ConditionMagnitude& m : conditionMagnitudes()) sections << m.alarmSection;
  platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  QMap<QString, QString> out;
  for (const QString& s : sections)
    for (const QString& k : tree.keys(s)) out.insert(s + QLatin1Char('/') + k, *tree.value(s, k));
  return out;
}

// Counts the rows of the same sections' tables that carry no NeverWritten flag. This is the number
// of keys a close is expected to write, and it is compared with the size of a stored snapshot.
int writableWindowAndConditionRows() {
  QList<SettingTable> tables = {windowSettings(), limitSettings(), descriptionSettings(), colorSettings(),
                                switchSettings()};
  for (const ConditionMagnitude& m : conditionMagnitudes()) tables << alarmSettings(m);
  int n = 0;
  for (const SettingTable& t : tables)
    for (const SettingKey& k : t.rows) n += (k.flags & SettingKey::NeverWritten) ? 0 : 1;
  return n;
}

// A reference to the helper that reads a widget's background colour as a number, so colours can be
// compared with EXPECT_EQ.
constexpr auto& backColour = test::backColourOf;  // the name these tests use

// Each test starts from a C default locale and point separators for number fields, so numeric text
// reads and writes the same way on every machine.
class FormSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::point());
  }
  // Clears the separator override again, also after the comma-locale test. That test resets the
  // default locale itself at its end.
  void TearDown() override { VykGetNumber::setSeparatorsOverrideForTests(std::nullopt); }

  // Every test that uses this helper gets a window that has already run its load.
  static std::unique_ptr<VykNimbrelForm> load() { return test::loadedWindow(); }
  // Closing goes through Form_QueryUnload, which must accept the close. That path writes the
  // settings the tests then read back. The reset destroys the window, and because the pointer is
  // taken by reference, the caller's pointer is null afterwards and can be reassigned by a new
  // load.
  static void close(std::unique_ptr<VykNimbrelForm>& form) {
    EXPECT_TRUE(form->Form_QueryUnload());
    form.reset();
  }
};

// One numeric field with its expected value. The name is there only to label a failing
// expectation.
struct NumberExpectation {
  const char* name;
  VykGetNumber* field;
  double value;
};

// With no settings file at all, every setting must come from its default and the load must report
// no problem.
TEST_F(FormSettings, EmptyStoreGivesEveryDefault) {
  auto form = load();
  VykNimbrelForm& f = *form;
  // On failure, the reported problems are printed one per line.
  EXPECT_TRUE(f.settingsBinding().loadProblems().isEmpty()) << f.settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(f.settingsBinding().loadCompleted());
  EXPECT_FALSE(f.loadingSettings());
  // An empty store leaves the device initialisation state at 0.
  EXPECT_EQ(f.core().station().deviceInitialized(), 0);

  // Centred on the screen, by the window's size when the position is read
  // (the captions filled in later may widen it by a few pixels).
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  // The tolerance of 8 pixels absorbs the small widening that the captions filled in after
  // positioning can cause.
  EXPECT_NEAR(f.x(), (screen.width() - f.frameGeometry().width()) / 2.0, 8.0);
  EXPECT_NEAR(f.y(), (screen.height() - f.frameGeometry().height()) / 2.0, 8.0);
  EXPECT_EQ(f.shellView().SSTab1().currentIndex(), 0);
  // Both saved scroll positions default to 15.
  EXPECT_EQ(f.settingsModel().whole(QStringLiteral("SavedVScrollPos")), 15);
  EXPECT_EQ(f.settingsModel().whole(QStringLiteral("SavedHScrollPos")), 15);

  // Units and sky correction.
  EXPECT_TRUE(f.settingsPanel().setupDevice().UnitsTemp[0]->isChecked());
  EXPECT_FALSE(f.settingsPanel().setupDevice().UnitsTemp[1]->isChecked());
  // The first temperature option is the Celsius one, and it has code "C". The first speed option
  // has code "K", and the station's previous speed unit is kept in step with it.
  EXPECT_EQ(temperatureUnitCode(f.settingsModel()), QStringLiteral("C"));
  EXPECT_EQ(temperatureUnitText(f.settingsModel()), kOrdinalC);
  EXPECT_TRUE(f.settingsPanel().setupDevice().UnitsSpeed[0]->isChecked());
  EXPECT_EQ(speedUnitCode(f.settingsModel()), QStringLiteral("K"));
  EXPECT_EQ(f.core().station().units.PrevUnitSpeedStr, QStringLiteral("K"));
  EXPECT_TRUE(f.settingsModel().flag(QStringLiteral("CloudTempFactor")));

  // The default of every numeric field in the sections. The index in parentheses in each name
  // follows the field's position in its triple.
  const NumberExpectation numbers[] = {
      {"CloudTempK1", f.settingsPanel().setupDevice().CloudTempK1, 33},     {"CloudTempK2", f.settingsPanel().setupDevice().CloudTempK2, 0},
      {"CloudTempK3", f.settingsPanel().setupDevice().CloudTempK3, 4},      {"CloudTempK4", f.settingsPanel().setupDevice().CloudTempK4, 100},
      {"CloudTempK5", f.settingsPanel().setupDevice().CloudTempK5, 100},    {"CloudTempK6", f.settingsPanel().setupDevice().CloudTempK6, 0},
      {"CloudTempK7", f.settingsPanel().setupDevice().CloudTempK7, 0},      {"AmbTempOffset", f.settingsPanel().setupDevice().AmbTempOffset, 0},
      {"IRTempOffset", f.settingsPanel().setupDevice().IRTempOffset, 0},    {"SafeDelayVal", f.settingsPanel().unsafe().SafeDelayVal, 0},
      {"CloudAlarmDelay", f.safetyView().setupAlarm().CloudAlarmDelay, 0}, {"UnknownNoReading", f.settingsPanel().limits().UnknownNoReading, 3},
      {"UnknownRS232NoError", f.settingsPanel().limits().UnknownRS232NoError, 3}, {"UnknowCloudGT", f.settingsPanel().limits().UnknowCloudGT, 30},
      {"UnknowRainLT", f.settingsPanel().limits().UnknowRainLT, 0},    {"UnknownDayGT", f.settingsPanel().limits().UnknownDayGT, 60000},
      {"CalcWindAvg", f.settingsPanel().setupDevice().CalcWindAvg, 6},      {"AASL", f.settingsPanel().setupDevice().AASL, 100},
      {"SaveFreq", f.outputsView().setupNetwork().SaveFreq, 1},            {"GraphFreq", f.graphsView().setupGraph().GraphFreq, 6},
      {"GraphNoPoints", f.graphsView().setupGraph().GraphNoPoints, 120},
      {"CloudLimit(0)", f.settingsPanel().limits().CloudLimit[0], -5}, {"CloudLimit(1)", f.settingsPanel().limits().CloudLimit[1], 0},
      {"CloudLimit(2)", f.settingsPanel().limits().CloudLimit[2], 30}, {"RainLimit(0)", f.settingsPanel().limits().RainLimit[0], 3200},
      {"RainLimit(1)", f.settingsPanel().limits().RainLimit[1], 2800}, {"RainLimit(2)", f.settingsPanel().limits().RainLimit[2], 0},
      {"WindLimit(0)", f.settingsPanel().limits().WindLimit[0], 5},    {"WindLimit(1)", f.settingsPanel().limits().WindLimit[1], 10},
      {"WindLimit(2)", f.settingsPanel().limits().WindLimit[2], 999},  {"DayLimit(0)", f.settingsPanel().limits().DayLimit[0], 2100},
      {"DayLimit(1)", f.settingsPanel().limits().DayLimit[1], 6},      {"DayLimit(2)", f.settingsPanel().limits().DayLimit[2], 0},
      {"HumidityLimit(0)", f.settingsPanel().limits().HumidityLimit[0], 50}, {"HumidityLimit(1)", f.settingsPanel().limits().HumidityLimit[1], 80},
      {"HumidityLimit(2)", f.settingsPanel().limits().HumidityLimit[2], 100}, {"PressureLimit(0)", f.settingsPanel().limits().PressureLimit[0], 980},
      {"PressureLimit(1)", f.settingsPanel().limits().PressureLimit[1], 1030}, {"PressureLimit(2)", f.settingsPanel().limits().PressureLimit[2], 1200},
  };
  // Value() is the field's numeric value, compared exactly. The name labels any mismatch.
  for (const NumberExpectation& n : numbers) EXPECT_DOUBLE_EQ(n.field->Value(), n.value) << n.name;
  // The buffer holds one more slot than CalcWindAvg: a default of 6 gives a size of 7, with slot 0
  // unused. After CalcWindAvg is set to 10, the second load of the round-trip test expects 11.
  EXPECT_EQ(f.core().station().unit.WindAverageBuffer.size(), 7u);  // slots 1 to 6

  // Check boxes and options.
  const std::pair<const char*, QCheckBox*> ticked[] = {
      {"UnKnownUnsafe", f.settingsPanel().limits().UnKnownUnsafe},           {"GraphCloudGenerate", f.graphsView().setupGraph().GraphCloudGenerate},
      {"GraphDayGenerate", f.graphsView().setupGraph().GraphDayGenerate},     {"GraphRainGenerate", f.graphsView().setupGraph().GraphRainGenerate},
      {"GraphWindGenerate", f.graphsView().setupGraph().GraphWindGenerate},   {"GraphTempGenerate", f.graphsView().setupGraph().GraphTempGenerate},
      {"GraphHumidityGenerate", f.graphsView().setupGraph().GraphHumidityGenerate}, {"GraphPressureGenerate", f.graphsView().setupGraph().GraphPressureGenerate},
      {"GraphCloudImage", f.graphsView().setupGraph().GraphCloudImage},       {"GraphDayImage", f.graphsView().setupGraph().GraphDayImage},
      {"GraphRainImage", f.graphsView().setupGraph().GraphRainImage},         {"GraphWindImage", f.graphsView().setupGraph().GraphWindImage},
      {"GraphTempImage", f.graphsView().setupGraph().GraphTempImage},         {"GraphHumidityImage", f.graphsView().setupGraph().GraphHumidityImage},
      {"GraphPressureImage", f.graphsView().setupGraph().GraphPressureImage}, {"ImageType", f.graphsView().setupGraph().ImageType},
  };
  // All of these check boxes default to ticked, including every graph and image generation box.
  for (const auto& [name, box] : ticked) EXPECT_EQ(box->checkState(), Qt::Checked) << name;
  const std::pair<const char*, QCheckBox*> clear[] = {
      {"SuspendSoundAlarm", f.safetyView().setupAlarm().SuspendSoundAlarm}, {"DisableUnknownRain", f.settingsPanel().limits().DisableUnknownRain},
      {"DisableUnknownDay", f.settingsPanel().limits().DisableUnknownDay}, {"LastReadOnly", f.outputsView().setupNetwork().LastReadOnly},
      {"chkDebug", f.outputsView().setupNetwork().chkDebug},                   {"CheckStartRecording", f.settingsPanel().setupDevice().CheckStartRecording},
      {"CheckStartApp", f.settingsPanel().setupDevice().CheckStartApp},
  };
  // All of these check boxes default to clear.
  for (const auto& [name, box] : clear) EXPECT_EQ(box->checkState(), Qt::Unchecked) << name;
  // The third image quality option is the default, and neither of the other two is selected.
  EXPECT_TRUE(f.graphsView().setupGraph().ImageQuality[2]->isChecked());
  EXPECT_FALSE(f.graphsView().setupGraph().ImageQuality[0]->isChecked() || f.graphsView().setupGraph().ImageQuality[1]->isChecked());
  EXPECT_TRUE(f.settingsPanel().unsafe().SWRole[0]->isChecked());
  EXPECT_TRUE(f.settingsPanel().setupDevice().SWAnemoModel[0]->isChecked());
  EXPECT_TRUE(f.outputsView().setupNetwork().NBRole[0]->isChecked());

  // Each option array is a group of its own: choosing an image quality
  // leaves the role and the relay mode alone.
  f.graphsView().setupGraph().ImageQuality[0]->setChecked(true);
  EXPECT_FALSE(f.graphsView().setupGraph().ImageQuality[2]->isChecked());
  EXPECT_TRUE(f.outputsView().setupNetwork().NBRole[0]->isChecked());
  EXPECT_TRUE(f.settingsPanel().unsafe().SWRole[0]->isChecked());
  // Puts the default quality back.
  f.graphsView().setupGraph().ImageQuality[2]->setChecked(true);

  // Texts and colours.
  EXPECT_EQ(f.outputsView().setupNetwork().FileName->text(), QStringLiteral("Nimbrel"));
  EXPECT_EQ(f.outputsView().setupNetwork().LblPathName->text(), f.myDocumentsPath());
  EXPECT_EQ(f.graphsView().setupGraph().GraphImagePath->text(), f.myDocumentsPath());
  EXPECT_EQ(f.cycleView().devicePage().LblPECReading->text(), QStringLiteral("0"));
  // Both of these text settings default to empty.
  EXPECT_EQ(f.settingsModel().text(QStringLiteral("LastUpdateMessage")), QString());
  EXPECT_EQ(f.settingsModel().text(QStringLiteral("LastMusicDir")), QString());
  EXPECT_EQ(f.settingsPanel().setupScript().ScriptFileUNSAFE->text(), QString());
  // The temperature graph range defaults to -30 to 30 in the default Celsius unit. The unit-switch
  // test converts these to -22 and 86.
  EXPECT_DOUBLE_EQ(f.settingsModel().number(QStringLiteral("GraphTempMax")), 30);
  EXPECT_DOUBLE_EQ(f.settingsModel().number(QStringLiteral("GraphTempMin")), -30);
  // The default background colours are compared as the numbers backColour returns: one for the
  // first Unknown colour label, one shared by the first colour of every graph, and one shared by
  // the second.
  EXPECT_EQ(backColour(f.settingsPanel().limits().LblUnknowColor[0]), 16761024u);
  for (QLabel* l : {f.graphsView().setupGraph().GraphColorCloud[0], f.graphsView().setupGraph().GraphColorDay[0], f.graphsView().setupGraph().GraphColorRain[0], f.graphsView().setupGraph().GraphColorWind[0],
                    f.graphsView().setupGraph().GraphColorTemp[0], f.graphsView().setupGraph().GraphColorHumidity[0], f.graphsView().setupGraph().GraphColorPressure[0]})
    EXPECT_EQ(backColour(l), 4210752u) << l->objectName().toStdString();
  for (QLabel* l : {f.graphsView().setupGraph().GraphColorCloud[1], f.graphsView().setupGraph().GraphColorDay[1], f.graphsView().setupGraph().GraphColorRain[1], f.graphsView().setupGraph().GraphColorWind[1],
                    f.graphsView().setupGraph().GraphColorTemp[1], f.graphsView().setupGraph().GraphColorHumidity[1], f.graphsView().setupGraph().GraphColorPressure[1]})
    EXPECT_EQ(backColour(l), 12582912u) << l->objectName().toStdString();
  // Only the temperature graph has a third colour label.
  EXPECT_EQ(backColour(f.graphsView().setupGraph().GraphColorTemp[2]), 16777152u);

  // Levels: names on the labels and the unsafe boxes, colours, no alarms;
  // overcast and rain unsafe, nothing else.
  const LabelTriple* labels[] = {&f.settingsPanel().limits().ColorCloud, &f.settingsPanel().limits().ColorRain, &f.settingsPanel().limits().ColorWind, &f.settingsPanel().limits().ColorDay, &f.settingsPanel().limits().ColorHumidity, &f.settingsPanel().limits().ColorPressure};
  const AlarmTriple* alarms[] = {&f.safetyView().setupAlarm().AlarmCloud, &f.safetyView().setupAlarm().AlarmRain, &f.safetyView().setupAlarm().AlarmWind, &f.safetyView().setupAlarm().AlarmDay, &f.safetyView().setupAlarm().AlarmHumidity, &f.safetyView().setupAlarm().AlarmPressure};
  const CheckTriple* checks[] = {&f.settingsPanel().unsafe().CheckCloud, &f.settingsPanel().unsafe().CheckRain, &f.settingsPanel().unsafe().CheckWind, &f.settingsPanel().unsafe().CheckDay, &f.settingsPanel().unsafe().CheckHumidity, &f.settingsPanel().unsafe().CheckPressure};
  // The default level names for each magnitude in that order. A level's label and its unsafe box
  // must both show the name.
  const char* names[6][3] = {{"Clear", "Cloudy", "Overcast"}, {"Dry", "Wet", "Rain"},
                             {"Calm", "Windy", "Very Windy"}, {"Dark", "Light", "Very Light"},
                             {"Dry", "Normal", "Humid"},      {"Low", "Normal", "High"}};
  // The three default level colours, one for each level index, shared by every magnitude.
  const quint32 levelColours[3] = {12648384, 12648447, 12640511};
  for (int m = 0; m < 6; ++m) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(names[m][i]));
      EXPECT_EQ((*labels[m])[i]->text(), QString::fromLatin1(names[m][i]));
      EXPECT_EQ((*checks[m])[i]->text(), QString::fromLatin1(names[m][i]));
      EXPECT_EQ(backColour((*labels[m])[i]), levelColours[i]);
      // With no stored sound, an alarm's Tag is empty and its box is clear.
      EXPECT_EQ((*alarms[m])[i]->Tag, QString());
      EXPECT_EQ((*alarms[m])[i]->checkState(), Qt::Unchecked);
      // Only the third level of the first two magnitudes is unsafe by default, which is overcast
      // for cloud and rain for rain.
      EXPECT_EQ((*checks[m])[i]->checkState(), (m <= 1 && i == 2) ? Qt::Checked : Qt::Unchecked);
    }
  }
}

// A numeric field shows its setting from the start, also when the load
// leaves it at 0 (the greyed third rain threshold among them), and no field
// with a setting behind it is left blank.
TEST_F(FormSettings, EveryNumberFieldShowsItsValueFromTheStartZeroIncluded) {
  // Each of these fields loads as 0. Its text must be "0" and not empty, so the test checks Text()
  // as well as Value().
  auto form = load();
  VykNimbrelForm& f = *form;
  const NumberExpectation zeros[] = {
      {"RainLimit(2)", f.settingsPanel().limits().RainLimit[2], 0},       {"UnknowRainLT", f.settingsPanel().limits().UnknowRainLT, 0},
      {"DayLimit(2)", f.settingsPanel().limits().DayLimit[2], 0},         {"CloudLimit(1)", f.settingsPanel().limits().CloudLimit[1], 0},
      {"CloudTempK2", f.settingsPanel().setupDevice().CloudTempK2, 0},    {"CloudTempK6", f.settingsPanel().setupDevice().CloudTempK6, 0},
      {"CloudTempK7", f.settingsPanel().setupDevice().CloudTempK7, 0},    {"AmbTempOffset", f.settingsPanel().setupDevice().AmbTempOffset, 0},
      {"IRTempOffset", f.settingsPanel().setupDevice().IRTempOffset, 0},  {"SafeDelayVal", f.settingsPanel().unsafe().SafeDelayVal, 0},
      {"CloudAlarmDelay", f.safetyView().setupAlarm().CloudAlarmDelay, 0},
  };
  for (const NumberExpectation& n : zeros) {
    EXPECT_EQ(n.field->Text(), QStringLiteral("0")) << n.name;
    EXPECT_DOUBLE_EQ(n.field->Value(), n.value) << n.name;
  }
  // Every field the golden list names for a setting, found by its name.
  int fields = 0;
  // Walks the golden list of setting keys. Only targets ending in ".Value" name a numeric field.
  // The field's object name is the target with that suffix chopped off, and targets with no
  // matching child are skipped.
  for (const test::GoldenKey& g : test::goldenSettingKeys()) {
    if (!g.target.endsWith(QStringLiteral(".Value"))) continue;
    const QString name = g.target.chopped(int(QStringLiteral(".Value").size()));
    const auto* field = f.findChild<VykGetNumber*>(name);
    if (!field) continue;
    ++fields;
    EXPECT_FALSE(field->Text().isEmpty()) << name.toStdString();
    // A field shows exactly the number the model holds for the same target.
    EXPECT_DOUBLE_EQ(field->Value(), f.settingsModel().number(g.target)) << name.toStdString();
  }
  // More than 40 matched fields guards against the loop passing while matching nothing, for
  // example after a renaming.
  EXPECT_GT(fields, 40) << "the golden list names the fields";
}

TEST_F(FormSettings, EveryKeyRoundTripsThroughTheFile) {
  {  // The defaults as a first close writes them.
    auto form = load();
    close(form);
  }
  const QMap<QString, QString> defaults = storedWindowAndConditionKeys();
  // The first close must write exactly one key per writable table row, no more and no fewer.
  EXPECT_EQ(defaults.size(), writableWindowAndConditionRows());

  // Change every setting of the sections.
  auto form = load();
  VykNimbrelForm& f = *form;
  // Ten by sixty pixels is later stored as Left=150 and Top=900, at 15 per pixel.
  f.move(10, 60);  // on the test's 800 x 600 screen whole: the load keeps it
  f.shellView().SSTab1().setCurrentIndex(2);
  f.graphsView().graphs().SSTab2->setCurrentIndex(1);
  f.shellView().SSTab3().setCurrentIndex(3);
  f.settingsModel().setValue(QStringLiteral("SavedVScrollPos"), 120);
  f.settingsModel().setValue(QStringLiteral("SavedHScrollPos"), 80);
  f.settingsModel().setValue(QStringLiteral("LastUpdateMessage"), QStringLiteral("Version 2 is out"));
  f.settingsPanel().setupDevice().UnitsTemp[1]->setChecked(true);
  f.settingsPanel().setupDevice().UnitsSpeed[2]->setChecked(true);
  // Clears the CloudTempFactor flag, which the second load checks.
  f.CloudTempSet(false);
  const int factors[7] = {30, -5, 3, 90, 80, 10, 20};
  VykGetNumber* k[7] = {f.settingsPanel().setupDevice().CloudTempK1, f.settingsPanel().setupDevice().CloudTempK2, f.settingsPanel().setupDevice().CloudTempK3, f.settingsPanel().setupDevice().CloudTempK4, f.settingsPanel().setupDevice().CloudTempK5, f.settingsPanel().setupDevice().CloudTempK6, f.settingsPanel().setupDevice().CloudTempK7};
  // Sets the seven cloud temperature factors, pairing each entry of factors with the field at the
  // same index.
  for (int i = 0; i < 7; ++i) k[i]->setValue(factors[i]);
  f.settingsPanel().setupDevice().AmbTempOffset->setValue(-1.5);
  f.settingsPanel().setupDevice().IRTempOffset->setValue(2.5);
  f.settingsPanel().unsafe().SafeDelayVal->setValue(120);
  f.safetyView().setupAlarm().CloudAlarmDelay->setValue(30);
  f.safetyView().setupAlarm().SuspendSoundAlarm->setCheckState(Qt::Checked);
  f.settingsPanel().limits().UnknownNoReading->setValue(5);
  f.settingsPanel().limits().UnknownRS232NoError->setValue(7);
  f.settingsPanel().limits().UnKnownUnsafe->setCheckState(Qt::Unchecked);
  f.settingsPanel().limits().CloudLimit[0]->setValue(-7.5);
  f.settingsPanel().limits().CloudLimit[1]->setValue(2.5);
  f.settingsPanel().limits().UnknowCloudGT->setValue(25);
  f.settingsPanel().limits().RainLimit[0]->setValue(3000);
  f.settingsPanel().limits().RainLimit[1]->setValue(2500);
  f.settingsPanel().limits().UnknowRainLT->setValue(100);
  f.settingsPanel().limits().DisableUnknownRain->setCheckState(Qt::Checked);
  f.settingsPanel().limits().DayLimit[0]->setValue(2000);
  f.settingsPanel().limits().DayLimit[1]->setValue(5.5);
  f.settingsPanel().limits().DayLimit[2]->setValue(1.25);
  f.settingsPanel().limits().UnknownDayGT->setValue(50000);
  f.settingsPanel().limits().DisableUnknownDay->setCheckState(Qt::Checked);
  f.settingsPanel().limits().WindLimit[0]->setValue(4.5);
  f.settingsPanel().limits().WindLimit[1]->setValue(9.25);
  f.settingsPanel().limits().WindLimit[2]->setValue(500);
  f.settingsPanel().limits().HumidityLimit[0]->setValue(40);
  f.settingsPanel().limits().HumidityLimit[1]->setValue(70);
  // HumidityLimit(2) has no key. Whatever is entered here, every load brings back 100, and the
  // second load checks that.
  f.settingsPanel().limits().HumidityLimit[2]->setValue(55);  // has no key: 100 after every load
  f.settingsPanel().limits().PressureLimit[0]->setValue(990);
  f.settingsPanel().limits().PressureLimit[1]->setValue(1020);
  f.settingsPanel().limits().PressureLimit[2]->setValue(1100);
  // writeSettingOf sets the setting behind a widget of the given kind, here a colour, instead of
  // changing the widget directly.
  f.settingsBinding().writeSettingOf(f.settingsPanel().limits().LblUnknowColor[0], SettingKind::Colour, 255);
  f.core().station().counters.ReadingCount = 123;
  f.settingsPanel().setupDevice().CalcWindAvg->setValue(10);
  f.settingsPanel().setupDevice().AASL->setValue(250);
  f.settingsModel().setValue(QStringLiteral("LastMusicDir"), QStringLiteral("/music/alarms"));
  f.settingsPanel().setupScript().ScriptFileUNSAFE->setText(QStringLiteral("close roof.sh"));
  f.settingsModel().setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), QStringLiteral("/opt/scripts"));
  f.settingsPanel().setupScript().ScriptFileSAFE->setText(QStringLiteral("open.sh"));
  f.settingsModel().setValue(QStringLiteral("ScriptPathSAFE.Caption"), QStringLiteral("/opt/scripts/safe"));
  f.settingsModel().setValue(QStringLiteral("LblPathName.Caption"), QStringLiteral("/data/records"));
  f.outputsView().setupNetwork().FileName->setText(QStringLiteral("Night log"));
  f.outputsView().setupNetwork().SaveFreq->setValue(5);
  f.outputsView().setupNetwork().LastReadOnly->setCheckState(Qt::Checked);
  f.outputsView().setupNetwork().chkDebug->setCheckState(Qt::Checked);
  f.settingsPanel().setupDevice().CheckStartRecording->setCheckState(Qt::Checked);
  f.graphsView().setupGraph().GraphFreq->setValue(3);
  f.graphsView().setupGraph().GraphNoPoints->setValue(240);
  for (QCheckBox* b : {f.graphsView().setupGraph().GraphCloudGenerate, f.graphsView().setupGraph().GraphDayGenerate, f.graphsView().setupGraph().GraphRainGenerate, f.graphsView().setupGraph().GraphWindGenerate,
                       f.graphsView().setupGraph().GraphTempGenerate, f.graphsView().setupGraph().GraphHumidityGenerate, f.graphsView().setupGraph().GraphPressureGenerate, f.graphsView().setupGraph().GraphCloudImage,
                       f.graphsView().setupGraph().GraphDayImage, f.graphsView().setupGraph().GraphRainImage, f.graphsView().setupGraph().GraphWindImage, f.graphsView().setupGraph().GraphTempImage, f.graphsView().setupGraph().GraphHumidityImage,
                       f.graphsView().setupGraph().GraphPressureImage, f.graphsView().setupGraph().ImageType})
    b->setCheckState(Qt::Unchecked);
  f.settingsModel().setValue(QStringLiteral("GraphImagePath.Caption"), QStringLiteral("/var/www/graphs"));
  f.graphsView().setupGraph().ImageQuality[0]->setChecked(true);
  // Each graph colour label gets its own colour, counting up from 100. The labels of the six pairs
  // come first, then the three temperature labels, so every colour key changes to a distinct
  // number.
  quint32 colour = 100;
  for (auto* pair : {&f.graphsView().setupGraph().GraphColorCloud, &f.graphsView().setupGraph().GraphColorDay, &f.graphsView().setupGraph().GraphColorRain, &f.graphsView().setupGraph().GraphColorWind,
                     &f.graphsView().setupGraph().GraphColorHumidity, &f.graphsView().setupGraph().GraphColorPressure})
    for (QLabel* l : *pair) f.settingsBinding().writeSettingOf(l, SettingKind::Colour, colour++);
  for (QLabel* l : f.graphsView().setupGraph().GraphColorTemp) f.settingsBinding().writeSettingOf(l, SettingKind::Colour, colour++);
  f.settingsModel().setValue(QStringLiteral("GraphTempMax"), 80);
  f.settingsModel().setValue(QStringLiteral("GraphTempMin"), -10);
  // Levels: a name, a colour, a sound and its alarm, and the unsafe box
  // turned over, for every level.
  LabelTriple* labels[] = {&f.settingsPanel().limits().ColorCloud, &f.settingsPanel().limits().ColorRain, &f.settingsPanel().limits().ColorWind, &f.settingsPanel().limits().ColorDay, &f.settingsPanel().limits().ColorHumidity, &f.settingsPanel().limits().ColorPressure};
  AlarmTriple* alarms[] = {&f.safetyView().setupAlarm().AlarmCloud, &f.safetyView().setupAlarm().AlarmRain, &f.safetyView().setupAlarm().AlarmWind, &f.safetyView().setupAlarm().AlarmDay, &f.safetyView().setupAlarm().AlarmHumidity, &f.safetyView().setupAlarm().AlarmPressure};
  CheckTriple* checks[] = {&f.settingsPanel().unsafe().CheckCloud, &f.settingsPanel().unsafe().CheckRain, &f.settingsPanel().unsafe().CheckWind, &f.settingsPanel().unsafe().CheckDay, &f.settingsPanel().unsafe().CheckHumidity, &f.settingsPanel().unsafe().CheckPressure};
  for (int m = 0; m < 6; ++m) {
    for (int i = 0; i < 3; ++i) {
      // Each level gets a name, a colour and a sound built from its magnitude index m and level
      // index i. For example, m=4 and i=1 give "Level 4.1" and "/sounds/level 4-1.wav|repeat". The
      // round trip checks those exact texts.
      f.settingsBinding().writeSettingOf((*labels[m])[i], SettingKind::Text, QStringLiteral("Level %1.%2").arg(m).arg(i));
      f.settingsBinding().writeSettingOf((*labels[m])[i], SettingKind::Colour, 1000 + 10 * m + i);
      f.settingsBinding().writeSettingOf((*alarms[m])[i], SettingKind::Text, QStringLiteral("/sounds/level %1-%2.wav|repeat").arg(m).arg(i));
      (*alarms[m])[i]->setCheckState(Qt::Checked);
      QCheckBox* box = (*checks[m])[i];
      // Turns over each unsafe box. For cloud and rain the third level is ticked by default, so
      // the second becomes ticked, the third becomes clear, and the stored third level is expected
      // to keep its default.
      box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
  }
  // Sets the wind box of the second level to partially checked. After the close, its key
  // "Switch/Wind1" must hold "2".
  f.settingsPanel().unsafe().CheckWind[1]->setCheckState(Qt::PartiallyChecked);
  // Selects the second option in the role group and the second in the anemometer model group.
  f.settingsPanel().unsafe().SWRole[1]->setChecked(true);
  f.settingsPanel().setupDevice().SWAnemoModel[1]->setChecked(true);
  close(form);

  const QMap<QString, QString> changed = storedWindowAndConditionKeys();
  // The second close also writes exactly one key per writable row.
  EXPECT_EQ(changed.size(), writableWindowAndConditionRows());
  // Options of a group that stay clear whichever other option is chosen.
  // An unsafe level 2 keeps level 3 unsafe: the turned-over boxes of cloud and
  // rain tick level 2, so level 3 stays as it was.
  const QStringList unchangeable = {"Limit/UnitsSpeed1", "Limit/UnitsSpeed3", "Window/QualityGood",
                                    "Switch/SWAnemoModel2", "Switch/Cloud2", "Switch/Rain2"};
  // Every default key must now hold a different text, except those in unchangeable, which the code
  // can leave as they were.
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    if (unchangeable.contains(it.key())) continue;
    EXPECT_NE(changed.value(it.key()), it.value()) << it.key().toStdString() << " was not changed";
  }
  // The stored position is the pixel position times 15: 10 gives 150, and 60 gives 900.
  EXPECT_EQ(changed.value(QStringLiteral("Window/Left")), QStringLiteral("150"));  // twips
  EXPECT_EQ(changed.value(QStringLiteral("Window/Top")), QStringLiteral("900"));
  // Limit/Rain holds RainLimit(2), which mirrors UnknowRainLT. Entering 100 there produced "100".
  EXPECT_EQ(changed.value(QStringLiteral("Limit/Rain")), QStringLiteral("100"));  // RainLimit(2)
  // Humidity is magnitude 4, so its second level carries the sound built from 4 and 1, and its
  // Stat key is "1" because its alarm box was ticked.
  EXPECT_EQ(changed.value(QStringLiteral("AlarmHumidity/RHNormal")), QStringLiteral("/sounds/level 4-1.wav|repeat"));
  EXPECT_EQ(changed.value(QStringLiteral("AlarmHumidity/RHNormalStat")), QStringLiteral("1"));
  EXPECT_EQ(changed.value(QStringLiteral("Switch/Wind1")), QStringLiteral("2"));

  // Load again: the window shows it all, and a close writes the same file.
  form = load();
  VykNimbrelForm& g = *form;
  EXPECT_TRUE(g.settingsBinding().loadProblems().isEmpty()) << g.settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  // The stored 150 and 900 come back as pixels 10 and 60, since the window fits whole on the
  // screen.
  EXPECT_EQ(g.pos(), QPoint(10, 60));
  EXPECT_EQ(g.shellView().SSTab1().currentIndex(), 2);
  EXPECT_EQ(g.graphsView().graphs().SSTab2->currentIndex(), 1);
  EXPECT_EQ(g.shellView().SSTab3().currentIndex(), 3);
  // The stored second temperature option brings back code "F" and its ordinal text. The third
  // speed option brings back code "m".
  EXPECT_EQ(temperatureUnitCode(g.settingsModel()), QStringLiteral("F"));
  EXPECT_EQ(temperatureUnitText(g.settingsModel()), kOrdinalF);
  EXPECT_EQ(speedUnitCode(g.settingsModel()), QStringLiteral("m"));
  EXPECT_FALSE(g.settingsModel().flag(QStringLiteral("CloudTempFactor")));
  EXPECT_DOUBLE_EQ(g.settingsPanel().limits().CloudLimit[0]->Value(), -7.5);  // stored in the stored unit: not converted
  // CloudLimit(2) mirrors the loaded UnknowCloudGT of 25.
  EXPECT_DOUBLE_EQ(g.settingsPanel().limits().CloudLimit[2]->Value(), 25);
  EXPECT_DOUBLE_EQ(g.settingsPanel().limits().RainLimit[2]->Value(), 100);
  EXPECT_DOUBLE_EQ(g.settingsPanel().limits().WindLimit[0]->Value(), 4.5);
  EXPECT_DOUBLE_EQ(g.settingsPanel().limits().HumidityLimit[2]->Value(), 100);
  // CalcWindAvg of 10 gives 10 + 1 = 11 slots.
  EXPECT_EQ(g.core().station().unit.WindAverageBuffer.size(), 11u);
  EXPECT_DOUBLE_EQ(g.settingsModel().number(QStringLiteral("GraphTempMax")), 80);
  EXPECT_DOUBLE_EQ(g.settingsModel().number(QStringLiteral("GraphTempMin")), -10);
  EXPECT_EQ(g.settingsPanel().setupScript().ScriptFileUNSAFE->text(), QStringLiteral("close roof.sh"));
  EXPECT_TRUE(g.graphsView().setupGraph().ImageQuality[0]->isChecked());
  EXPECT_TRUE(g.settingsPanel().unsafe().SWRole[1]->isChecked());
  EXPECT_TRUE(g.settingsPanel().setupDevice().SWAnemoModel[1]->isChecked());
  // The same six magnitudes in the same order, now on the reloaded window g.
  LabelTriple* labels2[] = {&g.settingsPanel().limits().ColorCloud, &g.settingsPanel().limits().ColorRain, &g.settingsPanel().limits().ColorWind, &g.settingsPanel().limits().ColorDay, &g.settingsPanel().limits().ColorHumidity, &g.settingsPanel().limits().ColorPressure};
  AlarmTriple* alarms2[] = {&g.safetyView().setupAlarm().AlarmCloud, &g.safetyView().setupAlarm().AlarmRain, &g.safetyView().setupAlarm().AlarmWind, &g.safetyView().setupAlarm().AlarmDay, &g.safetyView().setupAlarm().AlarmHumidity, &g.safetyView().setupAlarm().AlarmPressure};
  CheckTriple* checks2[] = {&g.settingsPanel().unsafe().CheckCloud, &g.settingsPanel().unsafe().CheckRain, &g.settingsPanel().unsafe().CheckWind, &g.settingsPanel().unsafe().CheckDay, &g.settingsPanel().unsafe().CheckHumidity, &g.settingsPanel().unsafe().CheckPressure};
  for (int m = 0; m < 6; ++m) {
    for (int i = 0; i < 3; ++i) {
      const QString name = QStringLiteral("Level %1.%2").arg(m).arg(i);
      SCOPED_TRACE(name.toStdString());
      // A changed level name comes back on its label and on its unsafe box.
      EXPECT_EQ((*labels2[m])[i]->text(), name);
      EXPECT_EQ((*checks2[m])[i]->text(), name);
      // The colour written for level i of magnitude m was 1000 + 10 m + i. For example, wind's
      // third level is 1000 + 20 + 2 = 1022.
      EXPECT_EQ(backColour((*labels2[m])[i]), quint32(1000 + 10 * m + i));
      EXPECT_EQ((*alarms2[m])[i]->Tag, QStringLiteral("/sounds/level %1-%2.wav|repeat").arg(m).arg(i));
      EXPECT_EQ((*alarms2[m])[i]->checkState(), Qt::Checked);
    }
  }
  close(form);
  const QMap<QString, QString> again = storedWindowAndConditionKeys();
  // A load followed by a close must write every key back with the same text, so the cycle changes
  // nothing.
  for (auto it = changed.begin(); it != changed.end(); ++it)
    EXPECT_EQ(again.value(it.key()), it.value()) << it.key().toStdString();
}

// The Unknown thresholds are corrected by their rules as they are read, and
// the close writes the corrected value.
TEST_F(FormSettings, UnknownThresholdsFollowTheLoadedThresholds) {
  // For each case, file is the whole settings file, and written is the text the close must store
  // under key in [Window].
  struct Case {
    const char* file;
    const char* key;  // the Unknown key
    const char* written;
    double unknown, mirror;  // the Unknown field and its copy (NaN: no copy)
  };
  // NaN marks the day case, which has no mirror field. Its branch checks DayLimit(2) against 0
  // instead.
  const double none = std::nan("");
  // With Cloudy at 27, an UnknownCloud of 25 is raised to 28, one above it, while 40 is kept. With
  // Wet at 2800, an UnknownRain of 3000 is lowered to 2799, while 150 is kept under the default
  // Wet. With Dark at 2100, an UnknownDay of 2000 becomes 3100.
  const Case cases[] = {
      {"[Limit]\nCloudy=27\n[Window]\nUnknownCloud=25\n", "UnknownCloud", "28", 28, 28},
      {"[Limit]\nCloudy=27\n[Window]\nUnknownCloud=40\n", "UnknownCloud", "40", 40, 40},
      {"[Limit]\nWet=2800\nRain=1234\n[Window]\nUnknownRain=3000\n", "UnknownRain", "2799", 2799, 2799},
      {"[Limit]\nRain=1234\n[Window]\nUnknownRain=150\n", "UnknownRain", "150", 150, 150},
      {"[Limit]\nDark=2100\n[Window]\nUnknownDay=2000\n", "UnknownDay", "3100", 3100, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    // Each case starts from a fresh environment, so the store holds only that case's file.
    test::setUpTestEnvironment();
    writeFile(QString::fromLatin1(c.file));
    auto form = load();
    if (QLatin1String(c.key) == QLatin1String("UnknownCloud")) {
      EXPECT_DOUBLE_EQ(form->settingsPanel().limits().UnknowCloudGT->Value(), c.unknown);
      EXPECT_DOUBLE_EQ(form->settingsPanel().limits().CloudLimit[2]->Value(), c.mirror);
    } else if (QLatin1String(c.key) == QLatin1String("UnknownRain")) {
      EXPECT_DOUBLE_EQ(form->settingsPanel().limits().UnknowRainLT->Value(), c.unknown);
      // RainLimit(2) takes the corrected Unknown value. The stored Rain=1234 never shows, because
      // the mirror is set from the Unknown key.
      EXPECT_DOUBLE_EQ(form->settingsPanel().limits().RainLimit[2]->Value(), c.mirror);  // never the stored "Rain"
    } else {
      EXPECT_DOUBLE_EQ(form->settingsPanel().limits().UnknownDayGT->Value(), c.unknown);
      // The day Unknown threshold has no copy, so the third day field keeps its loaded 0.
      EXPECT_DOUBLE_EQ(form->settingsPanel().limits().DayLimit[2]->Value(), 0);
    }
    close(form);
    // The close writes the corrected value, not the one in the file.
    EXPECT_EQ(stored(QStringLiteral("Window"), QString::fromLatin1(c.key)), QString::fromLatin1(c.written));
  }
}

// An alarm stored as on for a level without a sound comes back clear and
// is written back clear; with a sound it stays on. The same holds for the
// communication alarm.
TEST_F(FormSettings, StoredAlarmWithoutSoundComesBackClear) {
  // For every magnitude, the file gives the first level an empty sound with its alarm on, and the
  // second level a sound with its alarm on. It leaves the third level out. The communication alarm
  // in COMMFile is on with an empty sound.
  QString file;
  for (const ConditionMagnitude& m : conditionMagnitudes())
    file += QStringLiteral("[%1]\n%2=\n%2Stat=1\n%3=/sounds/bell.wav\n%3Stat=1\n")
                .arg(m.alarmSection, m.levelKeys[0], m.levelKeys[1]);
  file += QStringLiteral("[COMMFile]\nAlarm=\nAlarmStat=1\n");
  writeFile(file);
  auto form = load();
  VykNimbrelForm& f = *form;
  const AlarmTriple* alarms[] = {&f.safetyView().setupAlarm().AlarmCloud, &f.safetyView().setupAlarm().AlarmRain, &f.safetyView().setupAlarm().AlarmWind, &f.safetyView().setupAlarm().AlarmDay, &f.safetyView().setupAlarm().AlarmHumidity, &f.safetyView().setupAlarm().AlarmPressure};
  for (const AlarmTriple* triple : alarms) {
    SCOPED_TRACE((*triple)[0]->objectName().toStdString());
    // A soundless alarm comes back clear, one with a sound stays on, and the absent third level
    // stays clear.
    EXPECT_EQ((*triple)[0]->checkState(), Qt::Unchecked);
    EXPECT_EQ((*triple)[1]->checkState(), Qt::Checked);
    EXPECT_EQ((*triple)[2]->checkState(), Qt::Unchecked);
  }
  EXPECT_EQ(f.safetyView().setupAlarm().AlarmCom->checkState(), Qt::Unchecked);
  close(form);
  for (const ConditionMagnitude& m : conditionMagnitudes()) {
    // The cleared first-level alarm is written as "0", and the second level is still written as
    // "1".
    EXPECT_EQ(stored(m.alarmSection, m.levelKeys[0] + QStringLiteral("Stat")), QStringLiteral("0")) << m.alarmSection.toStdString();
    EXPECT_EQ(stored(m.alarmSection, m.levelKeys[1] + QStringLiteral("Stat")), QStringLiteral("1")) << m.alarmSection.toStdString();
  }
  EXPECT_EQ(stored(QStringLiteral("COMMFile"), QStringLiteral("AlarmStat")), QStringLiteral("0"));
}

TEST_F(FormSettings, WholeReadingsRoundHalvesToEven) {
  // "2.5" gives 2 and "3.5" gives 4, so halves go to the even neighbour rather than always up.
  // "1.4" gives 1, and a whole "7" stays 7.
  const std::pair<const char*, double> cases[] = {{"2.5", 2}, {"3.5", 4}, {"7", 7}, {"1.4", 1}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[Window]\nFreqSave=%1\n").arg(QLatin1String(text)));
    auto form = load();
    EXPECT_DOUBLE_EQ(form->outputsView().setupNetwork().SaveFreq->Value(), expected);
    close(form);
  }
}

TEST_F(FormSettings, AutoStartRecordingIsReadTolerantly) {
  // Only "1" ticks the box. Empty, blank and non-numeric text clear it without reporting a load
  // problem, as does "0".
  const std::pair<const char*, Qt::CheckState> cases[] = {
      {"", Qt::Unchecked}, {"abc", Qt::Unchecked}, {"   ", Qt::Unchecked}, {"1", Qt::Checked}, {"0", Qt::Unchecked}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[Window]\nAutoStartRecording=%1\n").arg(QLatin1String(text)));
    auto form = load();
    EXPECT_EQ(form->settingsPanel().setupDevice().CheckStartRecording->checkState(), expected);
    EXPECT_TRUE(form->settingsBinding().loadProblems().isEmpty()) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
    close(form);
    // Whatever text was stored, the close writes "1" or "0".
    EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("AutoStartRecording")),
              expected == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

// A value too long to be a setting is not read: the message names it, the
// key takes its default, and every other setting loads and is saved.
TEST_F(FormSettings, AValueTooLongIsReportedAndTheRestLoads) {
  // One character longer than the store's maximum value length. The expected message gives the
  // length as 65537.
  const QString huge(platform::SettingsTree::kMaxValueChars + 1, QLatin1Char('x'));
  writeFile(QStringLiteral("[Window]\nPathName=%1\nFileName=Records\n").arg(huge));
  auto form = load();
  // The rejected path falls back to its default, the documents path. FileName in the same section
  // still loads.
  EXPECT_EQ(form->outputsView().setupNetwork().LblPathName->text(), form->myDocumentsPath());
  EXPECT_EQ(form->outputsView().setupNetwork().FileName->text(), QStringLiteral("Records"));
  // Exactly one problem is reported, and it names the section, the key and the length of the
  // rejected value.
  ASSERT_EQ(form->settingsBinding().loadProblems().size(), 1) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(form->settingsBinding().loadProblems()[0].contains(QStringLiteral("[Window] PathName: the value is 65537 characters long")))
      << form->settingsBinding().loadProblems()[0].toStdString();
  close(form);
  // The close still saves the settings that loaded.
  EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("FileName")), QStringLiteral("Records"));
}

// Under a comma locale, numbers written with a point (as every other locale
// writes them) keep their values, in the fields too; a number no locale
// writes keeps its default and is reported on standard error, naming it, and
// in the first status line.
TEST_F(FormSettings, UnderACommaLocalePointNumbersLoadAndAnUnreadableOneIsReported) {
  // Switches both the default locale and the number fields to comma separators for this test only.
  // The locale is set back at the end, and TearDown clears the separator override.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::comma());
  writeFile(QStringLiteral("[Electrical]\nResistance=10.89\nStats_Sigma=1.5\nRainBeta=3,45,0\n"
                           "[Window]\nAmbTempOffset=-1.5\nFreqSave=2.5\n"
                           "[Limit]\nCalm=7.25\n"));
  ::testing::internal::CaptureStderr();
  auto form = load();
  const std::string said = ::testing::internal::GetCapturedStderr();
  const SettingsModel& model = form->settingsModel();
  // Resistance is read into Setting::AmbPullUpResistance. Its point value 10.89 must survive the
  // comma locale unchanged.
  EXPECT_EQ(model.number(Setting::AmbPullUpResistance), 10.89);
  EXPECT_EQ(model.number(Setting::StatsSigma), 1.5);
  EXPECT_EQ(model.number(Setting::AmbTempOffset), -1.5);
  // The field shows the same -1.5 as the model. The wind field shows the stored Calm value of
  // 7.25.
  EXPECT_EQ(form->settingsPanel().setupDevice().AmbTempOffset->Value(), -1.5);
  EXPECT_EQ(form->settingsPanel().limits().WindLimit[0]->Value(), 7.25);
  EXPECT_EQ(model.whole(Setting::SaveFreq), 2) << "2.5, whole, half to even";
  // "3,45,0" reads as a number under neither separator convention, so RainBeta keeps its default
  // of 3450.
  EXPECT_EQ(model.number(Setting::RainBeta), 3450.0) << "the default";
  EXPECT_EQ(form->settingsBinding().loadProblems().size(), 1) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  // The one problem is written to standard error, and the expected text quotes the value as it was
  // stored.
  EXPECT_NE(said.find("[Electrical] RainBeta: \"3,45,0\" is not a number"), std::string::npos) << said;
  EXPECT_EQ(form->cycleView().statusLines().StatusBar->text(), QStringLiteral("Some settings could not be read: defaults used"));
  close(form);
  // Puts the C locale back for the tests that follow.
  QLocale::setDefault(QLocale::c());
}

// The port list holds "COM1" to "COM32": a stored port anywhere in it comes
// back selected and is written back unchanged; one beyond it selects nothing.
TEST_F(FormSettings, EveryPortOfTheListComesBack) {
  struct Case {
    // stored is the text of the Port key, shown is the item expected to be selected, and written
    // is the text the close must store.
    const char *stored, *shown, *written;
  };
  const Case cases[] = {
      {"0", "COM1", "0"}, {"15", "COM16", "15"}, {"16", "COM17", "16"}, {"31", "COM32", "31"}, {"32", "", "-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[Communication]\nPort=%1\n").arg(QLatin1String(c.stored)));
    auto form = load();
    ASSERT_EQ(form->settingsPanel().setupDevice().COMPort->count(), 32);
    // The list holds "COM1" to "COM32" in order, at indexes 0 to 31.
    for (int i = 0; i < 32; ++i) EXPECT_EQ(form->settingsPanel().setupDevice().COMPort->itemText(i), QStringLiteral("COM%1").arg(i + 1));
    EXPECT_EQ(form->settingsPanel().setupDevice().COMPort->currentText(), QLatin1String(c.shown));
    close(form);
    EXPECT_EQ(stored(QStringLiteral("Communication"), QStringLiteral("Port")), QLatin1String(c.written));
  }
}

// The position is written only from the normal state.
TEST_F(FormSettings, PositionIsKeptWhenClosedMinimisedOrMaximised) {
  enum State { Normal, Minimised, Maximised };
  // Minimised and maximised closes must leave the stored 150 and 3000. A normal close after moving
  // to 300 by 250 writes 4500 and 3750, which is 300 × 15 and 250 × 15.
  const std::pair<State, std::pair<const char*, const char*>> cases[] = {
      {Minimised, {"150", "3000"}}, {Maximised, {"150", "3000"}}, {Normal, {"4500", "3750"}}};
  for (const auto& [state, expected] : cases) {
    SCOPED_TRACE(int(state));
    test::setUpTestEnvironment();
    // A position at which the window stands whole on the test's 800 x 600
    // screen: the load keeps it.
    writeFile(QStringLiteral("[Window]\nLeft=150\nTop=3000\n"));
    auto form = load();
    // The stored 150 and 3000 are 10 and 200 pixels at 15 per pixel.
    EXPECT_EQ(form->pos(), QPoint(10, 200));
    form->move(300, 250);
    // The move comes first, so only a close from the normal state would record the new position.
    if (state == Minimised) form->showMinimized();
    if (state == Maximised) form->showMaximized();
    close(form);
    EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("Left")), QString::fromLatin1(expected.first));
    EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("Top")), QString::fromLatin1(expected.second));
  }
}

TEST_F(FormSettings, ImageKeysAreLeftAloneWithoutTheImageLibrary) {
  // With the image library turned off, the stored image keys must be neither read nor rewritten.
  // GraphCloud is an ordinary graph key and is read as usual.
  writeFile(QStringLiteral("[FreeImage]\nFreeImageUse=False\n"
                           "[Window]\nImageCloud=1\nGraphImagePath=/srv/images\nImageType=0\nQualityTop=True\n"
                           "GraphCloud=0\n"));
  auto form = load();
  EXPECT_FALSE(form->program().FreeImageAvailable);
  EXPECT_EQ(form->graphsView().setupGraph().GraphCloudImage->checkState(), Qt::Unchecked);
  // Without the library, the image box is hidden and clear even though ImageCloud=1 was stored.
  EXPECT_TRUE(form->graphsView().setupGraph().GraphCloudImage->isHidden());
  EXPECT_NE(form->graphsView().setupGraph().GraphImagePath->text(), QStringLiteral("/srv/images"));
  // QualityTop=True does not select the first quality option while the library is unavailable.
  EXPECT_FALSE(form->graphsView().setupGraph().ImageQuality[0]->isChecked());
  EXPECT_EQ(form->graphsView().setupGraph().GraphCloudGenerate->checkState(), Qt::Unchecked);  // the other graph keys are read
  close(form);

  const QMap<QString, QString> after = storedWindowAndConditionKeys();
  // The four stored image keys keep their stored texts after the close.
  EXPECT_EQ(after.value(QStringLiteral("Window/ImageCloud")), QStringLiteral("1"));
  EXPECT_EQ(after.value(QStringLiteral("Window/GraphImagePath")), QStringLiteral("/srv/images"));
  EXPECT_EQ(after.value(QStringLiteral("Window/ImageType")), QStringLiteral("0"));
  EXPECT_EQ(after.value(QStringLiteral("Window/QualityTop")), QStringLiteral("True"));
  // No other image key is written at all: every key from windowImageKeys except those four must be
  // absent from the store.
  for (const QString& key : windowImageKeys()) {
    if (key == QLatin1String("ImageCloud") || key == QLatin1String("GraphImagePath") ||
        key == QLatin1String("ImageType") || key == QLatin1String("QualityTop"))
      continue;
    EXPECT_FALSE(after.contains(QStringLiteral("Window/") + key)) << key.toStdString();
  }
  // GraphCloud was read as 0, so its box was clear, and it is written back as "0".
  EXPECT_EQ(after.value(QStringLiteral("Window/GraphCloud")), QStringLiteral("0"));
  // The library switch in the FreeImage section is written back as stored.
  EXPECT_EQ(stored(QStringLiteral("FreeImage"), QStringLiteral("FreeImageUse")), QStringLiteral("False"));
}

// The stored units are selected before any value they convert, and each unit
// handler runs once for them, converting nothing while the load runs.
TEST_F(FormSettings, StoredUnitsAreSelectedWithoutConverting) {
  struct Case {
    const char* file;
    const char* speed;
    const char* temp;
  };
  // The second speed option has code "M", the third "m" and the fourth "k". A stored second
  // temperature option gives "F", and no stored temperature gives "C".
  const Case cases[] = {
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed1=True\nCalm=7\n[Window]\nUnitsTemp0=False\nUnitsTemp=True\nClear=20\n",
       "M", "F"},
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed2=True\nCalm=7\n", "m", "C"},
      // Knots is the selection the window is laid out with: the handler still runs.
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed3=True\nCalm=7\n", "k", "C"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::setUpTestEnvironment();
    writeFile(QString::fromLatin1(c.file));
    auto form = load();
    // PrevUnitSpeedStr matching the code shows that the speed handler ran for the stored unit.
    EXPECT_EQ(speedUnitCode(form->settingsModel()), QString::fromLatin1(c.speed));
    EXPECT_EQ(form->core().station().units.PrevUnitSpeedStr, QString::fromLatin1(c.speed));
    EXPECT_EQ(temperatureUnitCode(form->settingsModel()), QString::fromLatin1(c.temp));
    // Calm=7 and the defaults 999, 30 and 30 come out as stored, unconverted, whichever unit was
    // selected during the load.
    EXPECT_DOUBLE_EQ(form->settingsPanel().limits().WindLimit[0]->Value(), 7);
    EXPECT_DOUBLE_EQ(form->settingsPanel().limits().WindLimit[2]->Value(), 999);
    EXPECT_DOUBLE_EQ(form->settingsPanel().limits().UnknowCloudGT->Value(), 30);
    EXPECT_DOUBLE_EQ(form->settingsModel().number(QStringLiteral("GraphTempMax")), 30);
    close(form);
  }
}

// Every caption that names a unit (the wind thresholds' speed unit, the
// cloud Unknown threshold's temperature unit) shows the stored unit right
// after the load, and follows a later switch.
TEST_F(FormSettings, UnitCaptionsFollowTheStoredUnits) {
  struct Case {
    // temp is a reference to the file's constant ordinal texts, so the cases are aggregates of
    // pointers and references.
    const char* file;  // empty: a first start
    const char* speed;
    const QString& temp;
  };
  // An empty file stands for a first start, which shows km/h and Celsius.
  const Case cases[] = {
      {"", "km/h", kOrdinalC},
      {"[Limit]\nUnitsSpeed0=True\n[Window]\nUnitsTemp0=False\nUnitsTemp=True\n", "km/h", kOrdinalF},
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed1=True\n", "mph", kOrdinalC},
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed2=True\n[Window]\nUnitsTemp0=False\nUnitsTemp=True\n", "m/s", kOrdinalF},
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed3=True\n", "knot", kOrdinalC},
  };
  auto expectCaptions = [](VykNimbrelForm& f, const QString& speed, const QString& temp) {
    // Label7 entries 34 to 36 carry the speed unit caption of the wind thresholds. Label8 entry 13
    // carries the temperature unit of the cloud Unknown threshold.
    for (int i = 34; i <= 36; ++i) EXPECT_EQ(f.graphsView().setupGraph().Label7[i]->text(), speed) << "Label7(" << i << ")";
    EXPECT_EQ(f.settingsPanel().setupDevice().Label8[13]->text(), temp) << "Label8(13)";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::setUpTestEnvironment();
    if (*c.file) writeFile(QString::fromLatin1(c.file));
    auto form = load();
    expectCaptions(*form, QString::fromLatin1(c.speed), c.temp);
    // A switch after the load: the captions follow it.
    const int speed = form->settingsPanel().setupDevice().UnitsSpeed[1]->isChecked() ? 2 : 1;
    const int temp = form->settingsPanel().setupDevice().UnitsTemp[0]->isChecked() ? 1 : 0;
    form->settingsPanel().setupDevice().UnitsSpeed[speed]->setChecked(true);
    form->settingsPanel().setupDevice().UnitsTemp[temp]->setChecked(true);
    // The expected speed caption is the chosen option's own text.
    expectCaptions(*form, form->settingsPanel().setupDevice().UnitsSpeed[speed]->text(), temp == 0 ? kOrdinalC : kOrdinalF);
    close(form);
  }
}

// A missing temperature unit means ºC, the unit of a first start.
TEST_F(FormSettings, NoTemperatureUnitStoredShowsCelsius) {
  // Both temperature options stored as False leaves no unit selected.
  writeFile(QStringLiteral("[Window]\nUnitsTemp0=False\nUnitsTemp=False\n"));
  auto form = load();
  // The load selects Celsius, reports one problem, and still completes.
  EXPECT_TRUE(form->settingsPanel().setupDevice().UnitsTemp[0]->isChecked());
  EXPECT_EQ(temperatureUnitCode(form->settingsModel()), QStringLiteral("C"));
  EXPECT_EQ(temperatureUnitText(form->settingsModel()), kOrdinalC);
  EXPECT_EQ(form->settingsBinding().loadProblems().size(), 1);
  EXPECT_TRUE(form->settingsBinding().loadCompleted());  // reported, and still saved at the close
  close(form);
  // The close writes the Celsius selection that the load made.
  EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("UnitsTemp0")), QStringLiteral("True"));
  EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("UnitsTemp")), QStringLiteral("False"));
}

// After the load, a unit switch converts the values held in the old unit.
TEST_F(FormSettings, UnitSwitchesConvertThresholds) {
  auto form = load();
  VykNimbrelForm& f = *form;
  // Switching to Fahrenheit converts by F = C × 9/5 + 32: -5 gives 23, 0 gives 32, 30 gives 86 and
  // -30 gives -22.
  f.settingsPanel().setupDevice().UnitsTemp[1]->setChecked(true);
  EXPECT_EQ(temperatureUnitText(f.settingsModel()), kOrdinalF);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().CloudLimit[0]->Value(), 23);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().CloudLimit[1]->Value(), 32);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().UnknowCloudGT->Value(), 86);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().CloudLimit[2]->Value(), 86);
  EXPECT_DOUBLE_EQ(f.settingsModel().number(QStringLiteral("GraphTempMax")), 86);
  EXPECT_DOUBLE_EQ(f.settingsModel().number(QStringLiteral("GraphTempMin")), -22);
  // Switching back restores the Celsius values exactly.
  f.settingsPanel().setupDevice().UnitsTemp[0]->setChecked(true);
  EXPECT_EQ(temperatureUnitText(f.settingsModel()), kOrdinalC);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().CloudLimit[0]->Value(), -5);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().UnknowCloudGT->Value(), 30);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().CloudLimit[2]->Value(), 30);

  // A wind reading of 36 km/h in the averaging buffer, expected to become 10 m/s after the switch.
  f.core().station().unit.WindAverageBuffer[1] = 36;
  f.settingsPanel().setupDevice().UnitsSpeed[2]->setChecked(true);  // km/h to m/s
  EXPECT_EQ(speedUnitCode(f.settingsModel()), QStringLiteral("m"));
  // 5 km/h is 5 × 1000 / 3600, which is about 1.39 m/s. The tolerance of 0.01 allows for the field
  // rounding to two decimals.
  EXPECT_NEAR(f.settingsPanel().limits().WindLimit[0]->Value(), 5 * 1000 / 3600.0, 0.01);  // the field keeps two decimals
  EXPECT_NEAR(f.settingsPanel().limits().WindLimit[1]->Value(), 10 * 1000 / 3600.0, 0.01);
  // The third wind threshold keeps 999 through the switch.
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().WindLimit[2]->Value(), 999);
  EXPECT_DOUBLE_EQ(f.core().station().unit.WindAverageBuffer[1], 10);
  EXPECT_EQ(f.core().station().units.PrevUnitSpeedStr, QStringLiteral("m"));
  close(form);
}

TEST_F(FormSettings, UnknownThresholdRulesOnEntry) {
  auto form = load();
  VykNimbrelForm& f = *form;
  // Entering 0, which is not above CloudLimit(1) at 0, is corrected to 1, and the mirror
  // CloudLimit(2) follows.
  f.settingsPanel().limits().UnknowCloudGT->setValue(0);  // equal to CloudLimit(1)
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().UnknowCloudGT->Value(), 1);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().CloudLimit[2]->Value(), 1);
  // 2800 is not below the default Wet of 2800, so it becomes 2799, and the mirror follows.
  f.settingsPanel().limits().UnknowRainLT->setValue(2800);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().UnknowRainLT->Value(), 2799);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().RainLimit[2]->Value(), 2799);
  // 2000 against the default Dark of 2100 becomes 3100, as it does when it is read from a file.
  f.settingsPanel().limits().UnknownDayGT->setValue(2000);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().UnknownDayGT->Value(), 3100);
  // A correction the field cannot hold does not chase itself.
  f.settingsPanel().limits().RainLimit[1]->setValue(0);
  f.settingsPanel().limits().UnknowRainLT->setValue(5);
  EXPECT_DOUBLE_EQ(f.settingsPanel().limits().RainLimit[2]->Value(), f.settingsPanel().limits().UnknowRainLT->Value());
  close(form);
}

// From before the first role setting until the stored state is read last,
// DeviceInitialized is 3, so a restored role starts no initialisation.
TEST_F(FormSettings, DeviceInitializedIsThreeWhileTheRoleIsRestored) {
  // The stored state Initiliazed is 2, and both role groups have their second option stored.
  writeFile(QStringLiteral("[Electrical]\nInitiliazed=2\n[Switch]\nSWRole0=False\nSWRole1=True\n"
                           "[COMMFile]\nNBRole0=False\nNBRole1=True\n"));
  // The window is built without load() so the toggle handlers can be connected before Form_Load
  // runs.
  auto form = std::make_unique<VykNimbrelForm>();
  QList<int> seen;
  for (QRadioButton* option : {form->outputsView().setupNetwork().NBRole[1], form->settingsPanel().unsafe().SWRole[1]})
    QObject::connect(option, &QRadioButton::toggled, [&seen, &form](bool on) {
      // Records the initialisation state at each moment a restored role option turns on.
      if (on) seen << form->core().station().deviceInitialized();
    });
  form->Form_Load();
  // Stops the initialisation timer on the cycle before the checks.
  form->core().cycle().TimerInitialization.stop();
  // Both restored roles saw 3. The stored 2 is applied only after them, at the end of the load.
  EXPECT_EQ(seen, (QList<int>{3, 3}));
  EXPECT_EQ(form->core().station().deviceInitialized(), 2);
  close(form);
}

}  // namespace
}  // namespace vyk
