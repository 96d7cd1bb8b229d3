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
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/widget_colours.h"
#include "tests/support/loaded_window.h"
#include "tests/support/setting_values.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

const QString kOrdinalC = QString(QChar(0xBA)) + QLatin1Char('C');
const QString kOrdinalF = QString(QChar(0xBA)) + QLatin1Char('F');

using test::settingsFile;
constexpr auto& writeFile = test::writeSettingsFile;  // the name these tests use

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

int writableWindowAndConditionRows() {
  QList<SettingTable> tables = {windowSettings(), limitSettings(), descriptionSettings(), colorSettings(),
                                switchSettings()};
  for (const ConditionMagnitude& m : conditionMagnitudes()) tables << alarmSettings(m);
  int n = 0;
  for (const SettingTable& t : tables)
    for (const SettingKey& k : t.rows) n += (k.flags & SettingKey::NeverWritten) ? 0 : 1;
  return n;
}

constexpr auto& backColour = test::backColourOf;  // the name these tests use

class FormSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    QLocale::setDefault(QLocale::c());
    VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::point());
  }
  void TearDown() override { VykGetNumber::setSeparatorsOverrideForTests(std::nullopt); }

  static std::unique_ptr<VykNimbrelForm> load() { return test::loadedWindow(); }
  static void close(std::unique_ptr<VykNimbrelForm>& form) {
    EXPECT_TRUE(form->Form_QueryUnload());
    form.reset();
  }
};

struct NumberExpectation {
  const char* name;
  VykGetNumber* field;
  double value;
};

TEST_F(FormSettings, EmptyStoreGivesEveryDefault) {
  auto form = load();
  VykNimbrelForm& f = *form;
  EXPECT_TRUE(f.settingsBinding().loadProblems().isEmpty()) << f.settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(f.settingsBinding().loadCompleted());
  EXPECT_FALSE(f.loadingSettings());
  EXPECT_EQ(f.core().station().deviceInitialized(), 0);

  // Centred on the screen, by the window's size when the position is read
  // (the captions filled in later may widen it by a few pixels).
  const QSize screen = QGuiApplication::primaryScreen()->geometry().size();
  EXPECT_NEAR(f.x(), (screen.width() - f.frameGeometry().width()) / 2.0, 8.0);
  EXPECT_NEAR(f.y(), (screen.height() - f.frameGeometry().height()) / 2.0, 8.0);
  EXPECT_EQ(f.SSTab1()->currentIndex(), 0);
  EXPECT_EQ(f.settingsModel().whole(QStringLiteral("SavedVScrollPos")), 15);
  EXPECT_EQ(f.settingsModel().whole(QStringLiteral("SavedHScrollPos")), 15);

  // Units and sky correction.
  EXPECT_TRUE(f.setupDevice()->UnitsTemp[0]->isChecked());
  EXPECT_FALSE(f.setupDevice()->UnitsTemp[1]->isChecked());
  EXPECT_EQ(temperatureUnitCode(f.settingsModel()), QStringLiteral("C"));
  EXPECT_EQ(temperatureUnitText(f.settingsModel()), kOrdinalC);
  EXPECT_TRUE(f.setupDevice()->UnitsSpeed[0]->isChecked());
  EXPECT_EQ(speedUnitCode(f.settingsModel()), QStringLiteral("K"));
  EXPECT_EQ(f.core().station().units.PrevUnitSpeedStr, QStringLiteral("K"));
  EXPECT_TRUE(f.settingsModel().flag(QStringLiteral("CloudTempFactor")));

  const NumberExpectation numbers[] = {
      {"CloudTempK1", f.setupDevice()->CloudTempK1, 33},     {"CloudTempK2", f.setupDevice()->CloudTempK2, 0},
      {"CloudTempK3", f.setupDevice()->CloudTempK3, 4},      {"CloudTempK4", f.setupDevice()->CloudTempK4, 100},
      {"CloudTempK5", f.setupDevice()->CloudTempK5, 100},    {"CloudTempK6", f.setupDevice()->CloudTempK6, 0},
      {"CloudTempK7", f.setupDevice()->CloudTempK7, 0},      {"AmbTempOffset", f.setupDevice()->AmbTempOffset, 0},
      {"IRTempOffset", f.setupDevice()->IRTempOffset, 0},    {"SafeDelayVal", f.unsafe()->SafeDelayVal, 0},
      {"CloudAlarmDelay", f.setupAlarm()->CloudAlarmDelay, 0}, {"UnknownNoReading", f.limits()->UnknownNoReading, 3},
      {"UnknownRS232NoError", f.limits()->UnknownRS232NoError, 3}, {"UnknowCloudGT", f.limits()->UnknowCloudGT, 30},
      {"UnknowRainLT", f.limits()->UnknowRainLT, 0},    {"UnknownDayGT", f.limits()->UnknownDayGT, 60000},
      {"CalcWindAvg", f.setupDevice()->CalcWindAvg, 6},      {"AASL", f.setupDevice()->AASL, 100},
      {"SaveFreq", f.setupNetwork()->SaveFreq, 1},            {"GraphFreq", f.setupGraph()->GraphFreq, 6},
      {"GraphNoPoints", f.setupGraph()->GraphNoPoints, 120},
      {"CloudLimit(0)", f.limits()->CloudLimit[0], -5}, {"CloudLimit(1)", f.limits()->CloudLimit[1], 0},
      {"CloudLimit(2)", f.limits()->CloudLimit[2], 30}, {"RainLimit(0)", f.limits()->RainLimit[0], 3200},
      {"RainLimit(1)", f.limits()->RainLimit[1], 2800}, {"RainLimit(2)", f.limits()->RainLimit[2], 0},
      {"WindLimit(0)", f.limits()->WindLimit[0], 5},    {"WindLimit(1)", f.limits()->WindLimit[1], 10},
      {"WindLimit(2)", f.limits()->WindLimit[2], 999},  {"DayLimit(0)", f.limits()->DayLimit[0], 2100},
      {"DayLimit(1)", f.limits()->DayLimit[1], 6},      {"DayLimit(2)", f.limits()->DayLimit[2], 0},
      {"HumidityLimit(0)", f.limits()->HumidityLimit[0], 50}, {"HumidityLimit(1)", f.limits()->HumidityLimit[1], 80},
      {"HumidityLimit(2)", f.limits()->HumidityLimit[2], 100}, {"PressureLimit(0)", f.limits()->PressureLimit[0], 980},
      {"PressureLimit(1)", f.limits()->PressureLimit[1], 1030}, {"PressureLimit(2)", f.limits()->PressureLimit[2], 1200},
  };
  for (const NumberExpectation& n : numbers) EXPECT_DOUBLE_EQ(n.field->Value(), n.value) << n.name;
  EXPECT_EQ(f.core().station().unit.WindAverageBuffer.size(), 7u);  // slots 1 to 6

  // Check boxes and options.
  const std::pair<const char*, QCheckBox*> ticked[] = {
      {"UnKnownUnsafe", f.limits()->UnKnownUnsafe},           {"GraphCloudGenerate", f.setupGraph()->GraphCloudGenerate},
      {"GraphDayGenerate", f.setupGraph()->GraphDayGenerate},     {"GraphRainGenerate", f.setupGraph()->GraphRainGenerate},
      {"GraphWindGenerate", f.setupGraph()->GraphWindGenerate},   {"GraphTempGenerate", f.setupGraph()->GraphTempGenerate},
      {"GraphHumidityGenerate", f.setupGraph()->GraphHumidityGenerate}, {"GraphPressureGenerate", f.setupGraph()->GraphPressureGenerate},
      {"GraphCloudImage", f.setupGraph()->GraphCloudImage},       {"GraphDayImage", f.setupGraph()->GraphDayImage},
      {"GraphRainImage", f.setupGraph()->GraphRainImage},         {"GraphWindImage", f.setupGraph()->GraphWindImage},
      {"GraphTempImage", f.setupGraph()->GraphTempImage},         {"GraphHumidityImage", f.setupGraph()->GraphHumidityImage},
      {"GraphPressureImage", f.setupGraph()->GraphPressureImage}, {"ImageType", f.setupGraph()->ImageType},
  };
  for (const auto& [name, box] : ticked) EXPECT_EQ(box->checkState(), Qt::Checked) << name;
  const std::pair<const char*, QCheckBox*> clear[] = {
      {"SuspendSoundAlarm", f.setupAlarm()->SuspendSoundAlarm}, {"DisableUnknownRain", f.limits()->DisableUnknownRain},
      {"DisableUnknownDay", f.limits()->DisableUnknownDay}, {"LastReadOnly", f.setupNetwork()->LastReadOnly},
      {"chkDebug", f.setupNetwork()->chkDebug},                   {"CheckStartRecording", f.setupDevice()->CheckStartRecording},
      {"CheckStartApp", f.setupDevice()->CheckStartApp},
  };
  for (const auto& [name, box] : clear) EXPECT_EQ(box->checkState(), Qt::Unchecked) << name;
  EXPECT_TRUE(f.setupGraph()->ImageQuality[2]->isChecked());
  EXPECT_FALSE(f.setupGraph()->ImageQuality[0]->isChecked() || f.setupGraph()->ImageQuality[1]->isChecked());
  EXPECT_TRUE(f.unsafe()->SWRole[0]->isChecked());
  EXPECT_TRUE(f.setupDevice()->SWAnemoModel[0]->isChecked());
  EXPECT_TRUE(f.setupNetwork()->NBRole[0]->isChecked());

  // Each option array is a group of its own: choosing an image quality
  // leaves the role and the relay mode alone.
  f.setupGraph()->ImageQuality[0]->setChecked(true);
  EXPECT_FALSE(f.setupGraph()->ImageQuality[2]->isChecked());
  EXPECT_TRUE(f.setupNetwork()->NBRole[0]->isChecked());
  EXPECT_TRUE(f.unsafe()->SWRole[0]->isChecked());
  f.setupGraph()->ImageQuality[2]->setChecked(true);

  // Texts and colours.
  EXPECT_EQ(f.setupNetwork()->FileName->text(), QStringLiteral("Nimbrel"));
  EXPECT_EQ(f.setupNetwork()->LblPathName->text(), f.myDocumentsPath());
  EXPECT_EQ(f.setupGraph()->GraphImagePath->text(), f.myDocumentsPath());
  EXPECT_EQ(f.devicePage()->LblPECReading->text(), QStringLiteral("0"));
  EXPECT_EQ(f.settingsModel().text(QStringLiteral("LastUpdateMessage")), QString());
  EXPECT_EQ(f.settingsModel().text(QStringLiteral("LastMusicDir")), QString());
  EXPECT_EQ(f.setupScript()->ScriptFileUNSAFE->text(), QString());
  EXPECT_DOUBLE_EQ(f.settingsModel().number(QStringLiteral("GraphTempMax")), 30);
  EXPECT_DOUBLE_EQ(f.settingsModel().number(QStringLiteral("GraphTempMin")), -30);
  EXPECT_EQ(backColour(f.limits()->LblUnknowColor[0]), 16761024u);
  for (QLabel* l : {f.setupGraph()->GraphColorCloud[0], f.setupGraph()->GraphColorDay[0], f.setupGraph()->GraphColorRain[0], f.setupGraph()->GraphColorWind[0],
                    f.setupGraph()->GraphColorTemp[0], f.setupGraph()->GraphColorHumidity[0], f.setupGraph()->GraphColorPressure[0]})
    EXPECT_EQ(backColour(l), 4210752u) << l->objectName().toStdString();
  for (QLabel* l : {f.setupGraph()->GraphColorCloud[1], f.setupGraph()->GraphColorDay[1], f.setupGraph()->GraphColorRain[1], f.setupGraph()->GraphColorWind[1],
                    f.setupGraph()->GraphColorTemp[1], f.setupGraph()->GraphColorHumidity[1], f.setupGraph()->GraphColorPressure[1]})
    EXPECT_EQ(backColour(l), 12582912u) << l->objectName().toStdString();
  EXPECT_EQ(backColour(f.setupGraph()->GraphColorTemp[2]), 16777152u);

  // Levels: names on the labels and the unsafe boxes, colours, no alarms;
  // overcast and rain unsafe, nothing else.
  const LabelTriple* labels[] = {&f.limits()->ColorCloud, &f.limits()->ColorRain, &f.limits()->ColorWind, &f.limits()->ColorDay, &f.limits()->ColorHumidity, &f.limits()->ColorPressure};
  const AlarmTriple* alarms[] = {&f.setupAlarm()->AlarmCloud, &f.setupAlarm()->AlarmRain, &f.setupAlarm()->AlarmWind, &f.setupAlarm()->AlarmDay, &f.setupAlarm()->AlarmHumidity, &f.setupAlarm()->AlarmPressure};
  const CheckTriple* checks[] = {&f.unsafe()->CheckCloud, &f.unsafe()->CheckRain, &f.unsafe()->CheckWind, &f.unsafe()->CheckDay, &f.unsafe()->CheckHumidity, &f.unsafe()->CheckPressure};
  const char* names[6][3] = {{"Clear", "Cloudy", "Overcast"}, {"Dry", "Wet", "Rain"},
                             {"Calm", "Windy", "Very Windy"}, {"Dark", "Light", "Very Light"},
                             {"Dry", "Normal", "Humid"},      {"Low", "Normal", "High"}};
  const quint32 levelColours[3] = {12648384, 12648447, 12640511};
  for (int m = 0; m < 6; ++m) {
    for (int i = 0; i < 3; ++i) {
      SCOPED_TRACE(std::string(names[m][i]));
      EXPECT_EQ((*labels[m])[i]->text(), QString::fromLatin1(names[m][i]));
      EXPECT_EQ((*checks[m])[i]->text(), QString::fromLatin1(names[m][i]));
      EXPECT_EQ(backColour((*labels[m])[i]), levelColours[i]);
      EXPECT_EQ((*alarms[m])[i]->Tag, QString());
      EXPECT_EQ((*alarms[m])[i]->checkState(), Qt::Unchecked);
      EXPECT_EQ((*checks[m])[i]->checkState(), (m <= 1 && i == 2) ? Qt::Checked : Qt::Unchecked);
    }
  }
}

// A numeric field shows its setting from the start, also when the load
// leaves it at 0 (the greyed third rain threshold among them), and no field
// with a setting behind it is left blank.
TEST_F(FormSettings, EveryNumberFieldShowsItsValueFromTheStartZeroIncluded) {
  auto form = load();
  VykNimbrelForm& f = *form;
  const NumberExpectation zeros[] = {
      {"RainLimit(2)", f.limits()->RainLimit[2], 0},       {"UnknowRainLT", f.limits()->UnknowRainLT, 0},
      {"DayLimit(2)", f.limits()->DayLimit[2], 0},         {"CloudLimit(1)", f.limits()->CloudLimit[1], 0},
      {"CloudTempK2", f.setupDevice()->CloudTempK2, 0},    {"CloudTempK6", f.setupDevice()->CloudTempK6, 0},
      {"CloudTempK7", f.setupDevice()->CloudTempK7, 0},    {"AmbTempOffset", f.setupDevice()->AmbTempOffset, 0},
      {"IRTempOffset", f.setupDevice()->IRTempOffset, 0},  {"SafeDelayVal", f.unsafe()->SafeDelayVal, 0},
      {"CloudAlarmDelay", f.setupAlarm()->CloudAlarmDelay, 0},
  };
  for (const NumberExpectation& n : zeros) {
    EXPECT_EQ(n.field->Text(), QStringLiteral("0")) << n.name;
    EXPECT_DOUBLE_EQ(n.field->Value(), n.value) << n.name;
  }
  // Every field the golden list names for a setting, found by its name.
  int fields = 0;
  for (const test::GoldenKey& g : test::goldenSettingKeys()) {
    if (!g.target.endsWith(QStringLiteral(".Value"))) continue;
    const QString name = g.target.chopped(int(QStringLiteral(".Value").size()));
    const auto* field = f.findChild<VykGetNumber*>(name);
    if (!field) continue;
    ++fields;
    EXPECT_FALSE(field->Text().isEmpty()) << name.toStdString();
    EXPECT_DOUBLE_EQ(field->Value(), f.settingsModel().number(g.target)) << name.toStdString();
  }
  EXPECT_GT(fields, 40) << "the golden list names the fields";
}

TEST_F(FormSettings, EveryKeyRoundTripsThroughTheFile) {
  {  // The defaults as a first close writes them.
    auto form = load();
    close(form);
  }
  const QMap<QString, QString> defaults = storedWindowAndConditionKeys();
  EXPECT_EQ(defaults.size(), writableWindowAndConditionRows());

  // Change every setting of the sections.
  auto form = load();
  VykNimbrelForm& f = *form;
  f.move(40, 60);
  f.SSTab1()->setCurrentIndex(2);
  f.graphs()->SSTab2->setCurrentIndex(1);
  f.SSTab3()->setCurrentIndex(3);
  f.settingsModel().setValue(QStringLiteral("SavedVScrollPos"), 120);
  f.settingsModel().setValue(QStringLiteral("SavedHScrollPos"), 80);
  f.settingsModel().setValue(QStringLiteral("LastUpdateMessage"), QStringLiteral("Version 2 is out"));
  f.setupDevice()->UnitsTemp[1]->setChecked(true);
  f.setupDevice()->UnitsSpeed[2]->setChecked(true);
  f.CloudTempSet(false);
  const int factors[7] = {30, -5, 3, 90, 80, 10, 20};
  VykGetNumber* k[7] = {f.setupDevice()->CloudTempK1, f.setupDevice()->CloudTempK2, f.setupDevice()->CloudTempK3, f.setupDevice()->CloudTempK4, f.setupDevice()->CloudTempK5, f.setupDevice()->CloudTempK6, f.setupDevice()->CloudTempK7};
  for (int i = 0; i < 7; ++i) k[i]->setValue(factors[i]);
  f.setupDevice()->AmbTempOffset->setValue(-1.5);
  f.setupDevice()->IRTempOffset->setValue(2.5);
  f.unsafe()->SafeDelayVal->setValue(120);
  f.setupAlarm()->CloudAlarmDelay->setValue(30);
  f.setupAlarm()->SuspendSoundAlarm->setCheckState(Qt::Checked);
  f.limits()->UnknownNoReading->setValue(5);
  f.limits()->UnknownRS232NoError->setValue(7);
  f.limits()->UnKnownUnsafe->setCheckState(Qt::Unchecked);
  f.limits()->CloudLimit[0]->setValue(-7.5);
  f.limits()->CloudLimit[1]->setValue(2.5);
  f.limits()->UnknowCloudGT->setValue(25);
  f.limits()->RainLimit[0]->setValue(3000);
  f.limits()->RainLimit[1]->setValue(2500);
  f.limits()->UnknowRainLT->setValue(100);
  f.limits()->DisableUnknownRain->setCheckState(Qt::Checked);
  f.limits()->DayLimit[0]->setValue(2000);
  f.limits()->DayLimit[1]->setValue(5.5);
  f.limits()->DayLimit[2]->setValue(1.25);
  f.limits()->UnknownDayGT->setValue(50000);
  f.limits()->DisableUnknownDay->setCheckState(Qt::Checked);
  f.limits()->WindLimit[0]->setValue(4.5);
  f.limits()->WindLimit[1]->setValue(9.25);
  f.limits()->WindLimit[2]->setValue(500);
  f.limits()->HumidityLimit[0]->setValue(40);
  f.limits()->HumidityLimit[1]->setValue(70);
  f.limits()->HumidityLimit[2]->setValue(55);  // has no key: 100 after every load
  f.limits()->PressureLimit[0]->setValue(990);
  f.limits()->PressureLimit[1]->setValue(1020);
  f.limits()->PressureLimit[2]->setValue(1100);
  f.settingsBinding().writeSettingOf(f.limits()->LblUnknowColor[0], SettingKind::Colour, 255);
  f.core().station().counters.ReadingCount = 123;
  f.setupDevice()->CalcWindAvg->setValue(10);
  f.setupDevice()->AASL->setValue(250);
  f.settingsModel().setValue(QStringLiteral("LastMusicDir"), QStringLiteral("/music/alarms"));
  f.setupScript()->ScriptFileUNSAFE->setText(QStringLiteral("close roof.sh"));
  f.settingsModel().setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), QStringLiteral("/opt/scripts"));
  f.setupScript()->ScriptFileSAFE->setText(QStringLiteral("open.sh"));
  f.settingsModel().setValue(QStringLiteral("ScriptPathSAFE.Caption"), QStringLiteral("/opt/scripts/safe"));
  f.settingsModel().setValue(QStringLiteral("LblPathName.Caption"), QStringLiteral("/data/records"));
  f.setupNetwork()->FileName->setText(QStringLiteral("Night log"));
  f.setupNetwork()->SaveFreq->setValue(5);
  f.setupNetwork()->LastReadOnly->setCheckState(Qt::Checked);
  f.setupNetwork()->chkDebug->setCheckState(Qt::Checked);
  f.setupDevice()->CheckStartRecording->setCheckState(Qt::Checked);
  f.setupGraph()->GraphFreq->setValue(3);
  f.setupGraph()->GraphNoPoints->setValue(240);
  for (QCheckBox* b : {f.setupGraph()->GraphCloudGenerate, f.setupGraph()->GraphDayGenerate, f.setupGraph()->GraphRainGenerate, f.setupGraph()->GraphWindGenerate,
                       f.setupGraph()->GraphTempGenerate, f.setupGraph()->GraphHumidityGenerate, f.setupGraph()->GraphPressureGenerate, f.setupGraph()->GraphCloudImage,
                       f.setupGraph()->GraphDayImage, f.setupGraph()->GraphRainImage, f.setupGraph()->GraphWindImage, f.setupGraph()->GraphTempImage, f.setupGraph()->GraphHumidityImage,
                       f.setupGraph()->GraphPressureImage, f.setupGraph()->ImageType})
    b->setCheckState(Qt::Unchecked);
  f.settingsModel().setValue(QStringLiteral("GraphImagePath.Caption"), QStringLiteral("/var/www/graphs"));
  f.setupGraph()->ImageQuality[0]->setChecked(true);
  quint32 colour = 100;
  for (auto* pair : {&f.setupGraph()->GraphColorCloud, &f.setupGraph()->GraphColorDay, &f.setupGraph()->GraphColorRain, &f.setupGraph()->GraphColorWind,
                     &f.setupGraph()->GraphColorHumidity, &f.setupGraph()->GraphColorPressure})
    for (QLabel* l : *pair) f.settingsBinding().writeSettingOf(l, SettingKind::Colour, colour++);
  for (QLabel* l : f.setupGraph()->GraphColorTemp) f.settingsBinding().writeSettingOf(l, SettingKind::Colour, colour++);
  f.settingsModel().setValue(QStringLiteral("GraphTempMax"), 80);
  f.settingsModel().setValue(QStringLiteral("GraphTempMin"), -10);
  // Levels: a name, a colour, a sound and its alarm, and the unsafe box
  // turned over, for every level.
  LabelTriple* labels[] = {&f.limits()->ColorCloud, &f.limits()->ColorRain, &f.limits()->ColorWind, &f.limits()->ColorDay, &f.limits()->ColorHumidity, &f.limits()->ColorPressure};
  AlarmTriple* alarms[] = {&f.setupAlarm()->AlarmCloud, &f.setupAlarm()->AlarmRain, &f.setupAlarm()->AlarmWind, &f.setupAlarm()->AlarmDay, &f.setupAlarm()->AlarmHumidity, &f.setupAlarm()->AlarmPressure};
  CheckTriple* checks[] = {&f.unsafe()->CheckCloud, &f.unsafe()->CheckRain, &f.unsafe()->CheckWind, &f.unsafe()->CheckDay, &f.unsafe()->CheckHumidity, &f.unsafe()->CheckPressure};
  for (int m = 0; m < 6; ++m) {
    for (int i = 0; i < 3; ++i) {
      f.settingsBinding().writeSettingOf((*labels[m])[i], SettingKind::Text, QStringLiteral("Level %1.%2").arg(m).arg(i));
      f.settingsBinding().writeSettingOf((*labels[m])[i], SettingKind::Colour, 1000 + 10 * m + i);
      f.settingsBinding().writeSettingOf((*alarms[m])[i], SettingKind::Text, QStringLiteral("/sounds/level %1-%2.wav|repeat").arg(m).arg(i));
      (*alarms[m])[i]->setCheckState(Qt::Checked);
      QCheckBox* box = (*checks[m])[i];
      box->setCheckState(box->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    }
  }
  f.unsafe()->CheckWind[1]->setCheckState(Qt::PartiallyChecked);
  f.unsafe()->SWRole[1]->setChecked(true);
  f.setupDevice()->SWAnemoModel[1]->setChecked(true);
  close(form);

  const QMap<QString, QString> changed = storedWindowAndConditionKeys();
  EXPECT_EQ(changed.size(), writableWindowAndConditionRows());
  // Options of a group that stay clear whichever other option is chosen.
  // An unsafe level 2 keeps level 3 unsafe: the turned-over boxes of cloud and
  // rain tick level 2, so level 3 stays as it was.
  const QStringList unchangeable = {"Limit/UnitsSpeed1", "Limit/UnitsSpeed3", "Window/QualityGood",
                                    "Switch/SWAnemoModel2", "Switch/Cloud2", "Switch/Rain2"};
  for (auto it = defaults.begin(); it != defaults.end(); ++it) {
    if (unchangeable.contains(it.key())) continue;
    EXPECT_NE(changed.value(it.key()), it.value()) << it.key().toStdString() << " was not changed";
  }
  EXPECT_EQ(changed.value(QStringLiteral("Window/Left")), QStringLiteral("600"));  // twips
  EXPECT_EQ(changed.value(QStringLiteral("Window/Top")), QStringLiteral("900"));
  EXPECT_EQ(changed.value(QStringLiteral("Limit/Rain")), QStringLiteral("100"));  // RainLimit(2)
  EXPECT_EQ(changed.value(QStringLiteral("AlarmHumidity/RHNormal")), QStringLiteral("/sounds/level 4-1.wav|repeat"));
  EXPECT_EQ(changed.value(QStringLiteral("AlarmHumidity/RHNormalStat")), QStringLiteral("1"));
  EXPECT_EQ(changed.value(QStringLiteral("Switch/Wind1")), QStringLiteral("2"));

  // Load again: the window shows it all, and a close writes the same file.
  form = load();
  VykNimbrelForm& g = *form;
  EXPECT_TRUE(g.settingsBinding().loadProblems().isEmpty()) << g.settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  EXPECT_EQ(g.pos(), QPoint(40, 60));
  EXPECT_EQ(g.SSTab1()->currentIndex(), 2);
  EXPECT_EQ(g.graphs()->SSTab2->currentIndex(), 1);
  EXPECT_EQ(g.SSTab3()->currentIndex(), 3);
  EXPECT_EQ(temperatureUnitCode(g.settingsModel()), QStringLiteral("F"));
  EXPECT_EQ(temperatureUnitText(g.settingsModel()), kOrdinalF);
  EXPECT_EQ(speedUnitCode(g.settingsModel()), QStringLiteral("m"));
  EXPECT_FALSE(g.settingsModel().flag(QStringLiteral("CloudTempFactor")));
  EXPECT_DOUBLE_EQ(g.limits()->CloudLimit[0]->Value(), -7.5);  // stored in the stored unit: not converted
  EXPECT_DOUBLE_EQ(g.limits()->CloudLimit[2]->Value(), 25);
  EXPECT_DOUBLE_EQ(g.limits()->RainLimit[2]->Value(), 100);
  EXPECT_DOUBLE_EQ(g.limits()->WindLimit[0]->Value(), 4.5);
  EXPECT_DOUBLE_EQ(g.limits()->HumidityLimit[2]->Value(), 100);
  EXPECT_EQ(g.core().station().unit.WindAverageBuffer.size(), 11u);
  EXPECT_DOUBLE_EQ(g.settingsModel().number(QStringLiteral("GraphTempMax")), 80);
  EXPECT_DOUBLE_EQ(g.settingsModel().number(QStringLiteral("GraphTempMin")), -10);
  EXPECT_EQ(g.setupScript()->ScriptFileUNSAFE->text(), QStringLiteral("close roof.sh"));
  EXPECT_TRUE(g.setupGraph()->ImageQuality[0]->isChecked());
  EXPECT_TRUE(g.unsafe()->SWRole[1]->isChecked());
  EXPECT_TRUE(g.setupDevice()->SWAnemoModel[1]->isChecked());
  LabelTriple* labels2[] = {&g.limits()->ColorCloud, &g.limits()->ColorRain, &g.limits()->ColorWind, &g.limits()->ColorDay, &g.limits()->ColorHumidity, &g.limits()->ColorPressure};
  AlarmTriple* alarms2[] = {&g.setupAlarm()->AlarmCloud, &g.setupAlarm()->AlarmRain, &g.setupAlarm()->AlarmWind, &g.setupAlarm()->AlarmDay, &g.setupAlarm()->AlarmHumidity, &g.setupAlarm()->AlarmPressure};
  CheckTriple* checks2[] = {&g.unsafe()->CheckCloud, &g.unsafe()->CheckRain, &g.unsafe()->CheckWind, &g.unsafe()->CheckDay, &g.unsafe()->CheckHumidity, &g.unsafe()->CheckPressure};
  for (int m = 0; m < 6; ++m) {
    for (int i = 0; i < 3; ++i) {
      const QString name = QStringLiteral("Level %1.%2").arg(m).arg(i);
      SCOPED_TRACE(name.toStdString());
      // A changed level name comes back on its label and on its unsafe box.
      EXPECT_EQ((*labels2[m])[i]->text(), name);
      EXPECT_EQ((*checks2[m])[i]->text(), name);
      EXPECT_EQ(backColour((*labels2[m])[i]), quint32(1000 + 10 * m + i));
      EXPECT_EQ((*alarms2[m])[i]->Tag, QStringLiteral("/sounds/level %1-%2.wav|repeat").arg(m).arg(i));
      EXPECT_EQ((*alarms2[m])[i]->checkState(), Qt::Checked);
    }
  }
  close(form);
  const QMap<QString, QString> again = storedWindowAndConditionKeys();
  for (auto it = changed.begin(); it != changed.end(); ++it)
    EXPECT_EQ(again.value(it.key()), it.value()) << it.key().toStdString();
}

// The Unknown thresholds are corrected by their rules as they are read, and
// the close writes the corrected value.
TEST_F(FormSettings, UnknownThresholdsFollowTheLoadedThresholds) {
  struct Case {
    const char* file;
    const char* key;  // the Unknown key
    const char* written;
    double unknown, mirror;  // the Unknown field and its copy (NaN: no copy)
  };
  const double none = std::nan("");
  const Case cases[] = {
      {"[Limit]\nCloudy=27\n[Window]\nUnknownCloud=25\n", "UnknownCloud", "28", 28, 28},
      {"[Limit]\nCloudy=27\n[Window]\nUnknownCloud=40\n", "UnknownCloud", "40", 40, 40},
      {"[Limit]\nWet=2800\nRain=1234\n[Window]\nUnknownRain=3000\n", "UnknownRain", "2799", 2799, 2799},
      {"[Limit]\nRain=1234\n[Window]\nUnknownRain=150\n", "UnknownRain", "150", 150, 150},
      {"[Limit]\nDark=2100\n[Window]\nUnknownDay=2000\n", "UnknownDay", "3100", 3100, none},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::setUpTestEnvironment();
    writeFile(QString::fromLatin1(c.file));
    auto form = load();
    if (QLatin1String(c.key) == QLatin1String("UnknownCloud")) {
      EXPECT_DOUBLE_EQ(form->limits()->UnknowCloudGT->Value(), c.unknown);
      EXPECT_DOUBLE_EQ(form->limits()->CloudLimit[2]->Value(), c.mirror);
    } else if (QLatin1String(c.key) == QLatin1String("UnknownRain")) {
      EXPECT_DOUBLE_EQ(form->limits()->UnknowRainLT->Value(), c.unknown);
      EXPECT_DOUBLE_EQ(form->limits()->RainLimit[2]->Value(), c.mirror);  // never the stored "Rain"
    } else {
      EXPECT_DOUBLE_EQ(form->limits()->UnknownDayGT->Value(), c.unknown);
      EXPECT_DOUBLE_EQ(form->limits()->DayLimit[2]->Value(), 0);
    }
    close(form);
    EXPECT_EQ(stored(QStringLiteral("Window"), QString::fromLatin1(c.key)), QString::fromLatin1(c.written));
  }
}

// An alarm stored as on for a level without a sound comes back clear and
// is written back clear; with a sound it stays on. The same holds for the
// communication alarm.
TEST_F(FormSettings, StoredAlarmWithoutSoundComesBackClear) {
  QString file;
  for (const ConditionMagnitude& m : conditionMagnitudes())
    file += QStringLiteral("[%1]\n%2=\n%2Stat=1\n%3=/sounds/bell.wav\n%3Stat=1\n")
                .arg(m.alarmSection, m.levelKeys[0], m.levelKeys[1]);
  file += QStringLiteral("[COMMFile]\nAlarm=\nAlarmStat=1\n");
  writeFile(file);
  auto form = load();
  VykNimbrelForm& f = *form;
  const AlarmTriple* alarms[] = {&f.setupAlarm()->AlarmCloud, &f.setupAlarm()->AlarmRain, &f.setupAlarm()->AlarmWind, &f.setupAlarm()->AlarmDay, &f.setupAlarm()->AlarmHumidity, &f.setupAlarm()->AlarmPressure};
  for (const AlarmTriple* triple : alarms) {
    SCOPED_TRACE((*triple)[0]->objectName().toStdString());
    EXPECT_EQ((*triple)[0]->checkState(), Qt::Unchecked);
    EXPECT_EQ((*triple)[1]->checkState(), Qt::Checked);
    EXPECT_EQ((*triple)[2]->checkState(), Qt::Unchecked);
  }
  EXPECT_EQ(f.setupAlarm()->AlarmCom->checkState(), Qt::Unchecked);
  close(form);
  for (const ConditionMagnitude& m : conditionMagnitudes()) {
    EXPECT_EQ(stored(m.alarmSection, m.levelKeys[0] + QStringLiteral("Stat")), QStringLiteral("0")) << m.alarmSection.toStdString();
    EXPECT_EQ(stored(m.alarmSection, m.levelKeys[1] + QStringLiteral("Stat")), QStringLiteral("1")) << m.alarmSection.toStdString();
  }
  EXPECT_EQ(stored(QStringLiteral("COMMFile"), QStringLiteral("AlarmStat")), QStringLiteral("0"));
}

TEST_F(FormSettings, WholeReadingsRoundHalvesToEven) {
  const std::pair<const char*, double> cases[] = {{"2.5", 2}, {"3.5", 4}, {"7", 7}, {"1.4", 1}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[Window]\nFreqSave=%1\n").arg(QLatin1String(text)));
    auto form = load();
    EXPECT_DOUBLE_EQ(form->setupNetwork()->SaveFreq->Value(), expected);
    close(form);
  }
}

TEST_F(FormSettings, AutoStartRecordingIsReadTolerantly) {
  const std::pair<const char*, Qt::CheckState> cases[] = {
      {"", Qt::Unchecked}, {"abc", Qt::Unchecked}, {"   ", Qt::Unchecked}, {"1", Qt::Checked}, {"0", Qt::Unchecked}};
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[Window]\nAutoStartRecording=%1\n").arg(QLatin1String(text)));
    auto form = load();
    EXPECT_EQ(form->setupDevice()->CheckStartRecording->checkState(), expected);
    EXPECT_TRUE(form->settingsBinding().loadProblems().isEmpty()) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
    close(form);
    EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("AutoStartRecording")),
              expected == Qt::Checked ? QStringLiteral("1") : QStringLiteral("0"));
  }
}

// A value too long to be a setting is not read: the message names it, the
// key takes its default, and every other setting loads and is saved.
TEST_F(FormSettings, AValueTooLongIsReportedAndTheRestLoads) {
  const QString huge(platform::SettingsTree::kMaxValueChars + 1, QLatin1Char('x'));
  writeFile(QStringLiteral("[Window]\nPathName=%1\nFileName=Records\n").arg(huge));
  auto form = load();
  EXPECT_EQ(form->setupNetwork()->LblPathName->text(), form->myDocumentsPath());
  EXPECT_EQ(form->setupNetwork()->FileName->text(), QStringLiteral("Records"));
  ASSERT_EQ(form->settingsBinding().loadProblems().size(), 1) << form->settingsBinding().loadProblems().join(QLatin1Char('\n')).toStdString();
  EXPECT_TRUE(form->settingsBinding().loadProblems()[0].contains(QStringLiteral("[Window] PathName: the value is 65537 characters long")))
      << form->settingsBinding().loadProblems()[0].toStdString();
  close(form);
  EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("FileName")), QStringLiteral("Records"));
}

// The port list holds "COM1" to "COM32": a stored port anywhere in it comes
// back selected and is written back unchanged; one beyond it selects nothing.
TEST_F(FormSettings, EveryPortOfTheListComesBack) {
  struct Case {
    const char *stored, *shown, *written;
  };
  const Case cases[] = {
      {"0", "COM1", "0"}, {"15", "COM16", "15"}, {"16", "COM17", "16"}, {"31", "COM32", "31"}, {"32", "", "-1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[Communication]\nPort=%1\n").arg(QLatin1String(c.stored)));
    auto form = load();
    ASSERT_EQ(form->setupDevice()->COMPort->count(), 32);
    for (int i = 0; i < 32; ++i) EXPECT_EQ(form->setupDevice()->COMPort->itemText(i), QStringLiteral("COM%1").arg(i + 1));
    EXPECT_EQ(form->setupDevice()->COMPort->currentText(), QLatin1String(c.shown));
    close(form);
    EXPECT_EQ(stored(QStringLiteral("Communication"), QStringLiteral("Port")), QLatin1String(c.written));
  }
}

// The position is written only from the normal state.
TEST_F(FormSettings, PositionIsKeptWhenClosedMinimisedOrMaximised) {
  enum State { Normal, Minimised, Maximised };
  const std::pair<State, std::pair<const char*, const char*>> cases[] = {
      {Minimised, {"1500", "3000"}}, {Maximised, {"1500", "3000"}}, {Normal, {"4500", "3750"}}};
  for (const auto& [state, expected] : cases) {
    SCOPED_TRACE(int(state));
    test::setUpTestEnvironment();
    writeFile(QStringLiteral("[Window]\nLeft=1500\nTop=3000\n"));
    auto form = load();
    EXPECT_EQ(form->pos(), QPoint(100, 200));
    form->move(300, 250);
    if (state == Minimised) form->showMinimized();
    if (state == Maximised) form->showMaximized();
    close(form);
    EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("Left")), QString::fromLatin1(expected.first));
    EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("Top")), QString::fromLatin1(expected.second));
  }
}

TEST_F(FormSettings, ImageKeysAreLeftAloneWithoutTheImageLibrary) {
  writeFile(QStringLiteral("[FreeImage]\nFreeImageUse=False\n"
                           "[Window]\nImageCloud=1\nGraphImagePath=/srv/images\nImageType=0\nQualityTop=True\n"
                           "GraphCloud=0\n"));
  auto form = load();
  EXPECT_FALSE(form->program().FreeImageAvailable);
  EXPECT_EQ(form->setupGraph()->GraphCloudImage->checkState(), Qt::Unchecked);
  EXPECT_TRUE(form->setupGraph()->GraphCloudImage->isHidden());
  EXPECT_NE(form->setupGraph()->GraphImagePath->text(), QStringLiteral("/srv/images"));
  EXPECT_FALSE(form->setupGraph()->ImageQuality[0]->isChecked());
  EXPECT_EQ(form->setupGraph()->GraphCloudGenerate->checkState(), Qt::Unchecked);  // the other graph keys are read
  close(form);

  const QMap<QString, QString> after = storedWindowAndConditionKeys();
  EXPECT_EQ(after.value(QStringLiteral("Window/ImageCloud")), QStringLiteral("1"));
  EXPECT_EQ(after.value(QStringLiteral("Window/GraphImagePath")), QStringLiteral("/srv/images"));
  EXPECT_EQ(after.value(QStringLiteral("Window/ImageType")), QStringLiteral("0"));
  EXPECT_EQ(after.value(QStringLiteral("Window/QualityTop")), QStringLiteral("True"));
  for (const QString& key : windowImageKeys()) {
    if (key == QLatin1String("ImageCloud") || key == QLatin1String("GraphImagePath") ||
        key == QLatin1String("ImageType") || key == QLatin1String("QualityTop"))
      continue;
    EXPECT_FALSE(after.contains(QStringLiteral("Window/") + key)) << key.toStdString();
  }
  EXPECT_EQ(after.value(QStringLiteral("Window/GraphCloud")), QStringLiteral("0"));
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
    EXPECT_EQ(speedUnitCode(form->settingsModel()), QString::fromLatin1(c.speed));
    EXPECT_EQ(form->core().station().units.PrevUnitSpeedStr, QString::fromLatin1(c.speed));
    EXPECT_EQ(temperatureUnitCode(form->settingsModel()), QString::fromLatin1(c.temp));
    EXPECT_DOUBLE_EQ(form->limits()->WindLimit[0]->Value(), 7);
    EXPECT_DOUBLE_EQ(form->limits()->WindLimit[2]->Value(), 999);
    EXPECT_DOUBLE_EQ(form->limits()->UnknowCloudGT->Value(), 30);
    EXPECT_DOUBLE_EQ(form->settingsModel().number(QStringLiteral("GraphTempMax")), 30);
    close(form);
  }
}

// Every caption that names a unit (the wind thresholds' speed unit, the
// cloud Unknown threshold's temperature unit) shows the stored unit right
// after the load, and follows a later switch.
TEST_F(FormSettings, UnitCaptionsFollowTheStoredUnits) {
  struct Case {
    const char* file;  // empty: a first start
    const char* speed;
    const QString& temp;
  };
  const Case cases[] = {
      {"", "km/h", kOrdinalC},
      {"[Limit]\nUnitsSpeed0=True\n[Window]\nUnitsTemp0=False\nUnitsTemp=True\n", "km/h", kOrdinalF},
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed1=True\n", "mph", kOrdinalC},
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed2=True\n[Window]\nUnitsTemp0=False\nUnitsTemp=True\n", "m/s", kOrdinalF},
      {"[Limit]\nUnitsSpeed0=False\nUnitsSpeed3=True\n", "knots", kOrdinalC},
  };
  auto expectCaptions = [](VykNimbrelForm& f, const QString& speed, const QString& temp) {
    for (int i = 34; i <= 36; ++i) EXPECT_EQ(f.setupGraph()->Label7[i]->text(), speed) << "Label7(" << i << ")";
    EXPECT_EQ(f.setupDevice()->Label8[13]->text(), temp) << "Label8(13)";
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    test::setUpTestEnvironment();
    if (*c.file) writeFile(QString::fromLatin1(c.file));
    auto form = load();
    expectCaptions(*form, QString::fromLatin1(c.speed), c.temp);
    // A switch after the load: the captions follow it.
    const int speed = form->setupDevice()->UnitsSpeed[1]->isChecked() ? 2 : 1;
    const int temp = form->setupDevice()->UnitsTemp[0]->isChecked() ? 1 : 0;
    form->setupDevice()->UnitsSpeed[speed]->setChecked(true);
    form->setupDevice()->UnitsTemp[temp]->setChecked(true);
    expectCaptions(*form, form->setupDevice()->UnitsSpeed[speed]->text(), temp == 0 ? kOrdinalC : kOrdinalF);
    close(form);
  }
}

// A missing temperature unit means ºC, the unit of a first start.
TEST_F(FormSettings, NoTemperatureUnitStoredShowsCelsius) {
  writeFile(QStringLiteral("[Window]\nUnitsTemp0=False\nUnitsTemp=False\n"));
  auto form = load();
  EXPECT_TRUE(form->setupDevice()->UnitsTemp[0]->isChecked());
  EXPECT_EQ(temperatureUnitCode(form->settingsModel()), QStringLiteral("C"));
  EXPECT_EQ(temperatureUnitText(form->settingsModel()), kOrdinalC);
  EXPECT_EQ(form->settingsBinding().loadProblems().size(), 1);
  EXPECT_TRUE(form->settingsBinding().loadCompleted());  // reported, and still saved at the close
  close(form);
  EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("UnitsTemp0")), QStringLiteral("True"));
  EXPECT_EQ(stored(QStringLiteral("Window"), QStringLiteral("UnitsTemp")), QStringLiteral("False"));
}

// After the load, a unit switch converts the values held in the old unit.
TEST_F(FormSettings, UnitSwitchesConvertThresholds) {
  auto form = load();
  VykNimbrelForm& f = *form;
  f.setupDevice()->UnitsTemp[1]->setChecked(true);
  EXPECT_EQ(temperatureUnitText(f.settingsModel()), kOrdinalF);
  EXPECT_DOUBLE_EQ(f.limits()->CloudLimit[0]->Value(), 23);
  EXPECT_DOUBLE_EQ(f.limits()->CloudLimit[1]->Value(), 32);
  EXPECT_DOUBLE_EQ(f.limits()->UnknowCloudGT->Value(), 86);
  EXPECT_DOUBLE_EQ(f.limits()->CloudLimit[2]->Value(), 86);
  EXPECT_DOUBLE_EQ(f.settingsModel().number(QStringLiteral("GraphTempMax")), 86);
  EXPECT_DOUBLE_EQ(f.settingsModel().number(QStringLiteral("GraphTempMin")), -22);
  f.setupDevice()->UnitsTemp[0]->setChecked(true);
  EXPECT_EQ(temperatureUnitText(f.settingsModel()), kOrdinalC);
  EXPECT_DOUBLE_EQ(f.limits()->CloudLimit[0]->Value(), -5);
  EXPECT_DOUBLE_EQ(f.limits()->UnknowCloudGT->Value(), 30);
  EXPECT_DOUBLE_EQ(f.limits()->CloudLimit[2]->Value(), 30);

  f.core().station().unit.WindAverageBuffer[1] = 36;
  f.setupDevice()->UnitsSpeed[2]->setChecked(true);  // km/h to m/s
  EXPECT_EQ(speedUnitCode(f.settingsModel()), QStringLiteral("m"));
  EXPECT_NEAR(f.limits()->WindLimit[0]->Value(), 5 * 1000 / 3600.0, 0.01);  // the field keeps two decimals
  EXPECT_NEAR(f.limits()->WindLimit[1]->Value(), 10 * 1000 / 3600.0, 0.01);
  EXPECT_DOUBLE_EQ(f.limits()->WindLimit[2]->Value(), 999);
  EXPECT_DOUBLE_EQ(f.core().station().unit.WindAverageBuffer[1], 10);
  EXPECT_EQ(f.core().station().units.PrevUnitSpeedStr, QStringLiteral("m"));
  close(form);
}

TEST_F(FormSettings, UnknownThresholdRulesOnEntry) {
  auto form = load();
  VykNimbrelForm& f = *form;
  f.limits()->UnknowCloudGT->setValue(0);  // equal to CloudLimit(1)
  EXPECT_DOUBLE_EQ(f.limits()->UnknowCloudGT->Value(), 1);
  EXPECT_DOUBLE_EQ(f.limits()->CloudLimit[2]->Value(), 1);
  f.limits()->UnknowRainLT->setValue(2800);
  EXPECT_DOUBLE_EQ(f.limits()->UnknowRainLT->Value(), 2799);
  EXPECT_DOUBLE_EQ(f.limits()->RainLimit[2]->Value(), 2799);
  f.limits()->UnknownDayGT->setValue(2000);
  EXPECT_DOUBLE_EQ(f.limits()->UnknownDayGT->Value(), 3100);
  // A correction the field cannot hold does not chase itself.
  f.limits()->RainLimit[1]->setValue(0);
  f.limits()->UnknowRainLT->setValue(5);
  EXPECT_DOUBLE_EQ(f.limits()->RainLimit[2]->Value(), f.limits()->UnknowRainLT->Value());
  close(form);
}

// From before the first role setting until the stored state is read last,
// DeviceInitialized is 3, so a restored role starts no initialisation.
TEST_F(FormSettings, DeviceInitializedIsThreeWhileTheRoleIsRestored) {
  writeFile(QStringLiteral("[Electrical]\nInitiliazed=2\n[Switch]\nSWRole0=False\nSWRole1=True\n"
                           "[COMMFile]\nNBRole0=False\nNBRole1=True\n"));
  auto form = std::make_unique<VykNimbrelForm>();
  QList<int> seen;
  for (QRadioButton* option : {form->setupNetwork()->NBRole[1], form->unsafe()->SWRole[1]})
    QObject::connect(option, &QRadioButton::toggled, [&seen, &form](bool on) {
      if (on) seen << form->core().station().deviceInitialized();
    });
  form->Form_Load();
  form->core().cycle().TimerInitialization.stop();
  EXPECT_EQ(seen, (QList<int>{3, 3}));
  EXPECT_EQ(form->core().station().deviceInitialized(), 2);
  close(form);
}

}  // namespace
}  // namespace vyk
