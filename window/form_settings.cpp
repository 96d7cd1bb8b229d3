// Where each stored setting lives in the main window, and the save.

#include <QSignalBlocker>
#include <QTabWidget>
#include <array>
#include <exception>
#include <cstdio>

#include "measure/device_link.h"
#include "base/helpers.h"
#include "settings/settings_engine.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {
namespace {

void bindNumber(SettingsTargetRegistry& r, const QString& name, VykGetNumber* field) {
  r.bind(name + QStringLiteral(".Value"), [field] { return QVariant(field->Value()); },
         [field](const QVariant& v) { field->setValue(v.toDouble()); });
}

void bindOption(SettingsTargetRegistry& r, const QString& name, QAbstractButton* button) {
  r.bind(name + QStringLiteral(".Value"), [button] { return QVariant(button->isChecked()); },
         [button](const QVariant& v) {
           if (v.toBool()) button->setChecked(true);
         });
}

void bindCheck(SettingsTargetRegistry& r, const QString& name, QCheckBox* box) {
  r.bind(name + QStringLiteral(".Value"), [box] { return QVariant(CheckBoxValue(box)); },
         [box](const QVariant& v) { setCheckBoxValue(box, v.toInt()); });
}

void bindLabel(SettingsTargetRegistry& r, const QString& name, QLabel* label) {
  r.bind(name + QStringLiteral(".Caption"), [label] { return QVariant(label->text()); },
         [label](const QVariant& v) { label->setText(v.toString()); });
}

void bindText(SettingsTargetRegistry& r, const QString& name, QLineEdit* edit) {
  r.bind(name + QStringLiteral(".Text"), [edit] { return QVariant(edit->text()); },
         [edit](const QVariant& v) { edit->setText(v.toString()); });
}

// A label's background as a colour reference (0x00BBGGRR).
void bindBackColour(SettingsTargetRegistry& r, const QString& name, QLabel* label) {
  r.bind(name + QStringLiteral(".BackColor"),
         [label] { return QVariant(backColourRef(label)); },
         [label](const QVariant& v) { setBackColourRef(label, v.toInt()); });
}

void bindTag(SettingsTargetRegistry& r, const QString& name, TaggedCheckBox* box) {
  r.bind(name + QStringLiteral(".Tag"), [box] { return QVariant(box->Tag); },
         [box](const QVariant& v) { box->Tag = v.toString(); });
}

}  // namespace

void VykNimbrelForm::bindSettings() {
  auto& r = *targets_;
  r.bindVariable(kFreeImageAvailableTarget, VykNimbrelBas::FreeImageAvailable);
  // Electrical.
  r.bindVariable(QStringLiteral("StatsUniverse"), device.StatsUniverse);
  r.bindVariable(QStringLiteral("StatsSigma"), device.StatsSigma);
  ReplyState& unit = link_->state();
  r.bindVariable(QStringLiteral("ZenerVoltage"), unit.electrical.ZenerVoltage);
  r.bindVariable(QStringLiteral("LDRMaxResistance"), unit.electrical.LDRMaxResistance);
  r.bindVariable(QStringLiteral("LDRPullupResistance"), unit.electrical.LDRPullupResistance);
  r.bindVariable(QStringLiteral("RainBeta"), unit.electrical.RainBeta);
  r.bindVariable(QStringLiteral("RainResAt25"), unit.electrical.RainResAt25);
  r.bindVariable(QStringLiteral("RainPullUpResistance"), unit.electrical.RainPullUpResistance);
  r.bindVariable(QStringLiteral("AmbBeta"), unit.electrical.AmbBeta);
  r.bindVariable(QStringLiteral("AmbResAt25"), unit.electrical.AmbResAt25);
  r.bindVariable(QStringLiteral("AmbPullUpResistance"), unit.electrical.AmbPullUpResistance);
  r.bindVariable(QStringLiteral("SerialNo"), unit.SerialNo);
  r.bindVariable(QStringLiteral("DeviceInitialized"), station.run.DeviceInitialized);
  // Communication.
  bindNumber(r, QStringLiteral("RefreshPeriod"), RefreshPeriod);
  bindNumber(r, QStringLiteral("PORTTimeout"), PORTTimeout);
  bindNumber(r, QStringLiteral("COMTimeout"), COMTimeout);
  r.bind(QStringLiteral("COMPort.ListIndex"), [this] { return QVariant(COMPort->currentIndex()); },
         [this](const QVariant& v) { COMPort->setCurrentIndex(v.toInt() < COMPort->count() ? v.toInt() : -1); });
  r.bindVariable(QStringLiteral("RS232Settings"), device.RS232Settings);
  // Heater.
  for (int i = 0; i < 2; ++i) {
    bindNumber(r, QStringLiteral("HeatTemp(%1)").arg(i), HeatTemp[i]);
    bindNumber(r, QStringLiteral("HeatDelta(%1)").arg(i), HeatDelta[i]);
  }
  bindNumber(r, QStringLiteral("HeatImpTemp"), HeatImpTemp);
  bindNumber(r, QStringLiteral("HeatImpDuration"), HeatImpDuration);
  bindNumber(r, QStringLiteral("HeatImpCycle"), HeatImpCycle);
  bindNumber(r, QStringLiteral("HeatMinValue"), HeatMinValue);
  bindNumber(r, QStringLiteral("HeatOffValue"), HeatOffValue);
  // Communication alarm, role, network and data files.
  bindTag(r, QStringLiteral("AlarmCom"), AlarmCom);
  bindCheck(r, QStringLiteral("AlarmCom"), AlarmCom);
  bindOption(r, QStringLiteral("NBRole(0)"), NBRole[0]);
  bindOption(r, QStringLiteral("NBRole(1)"), NBRole[1]);
  bindOption(r, QStringLiteral("SWRole(0)"), SWRole[0]);
  bindOption(r, QStringLiteral("SWRole(1)"), SWRole[1]);
  bindLabel(r, QStringLiteral("LblNetFileName"), LblNetFileName);
  r.bindVariable(QStringLiteral("NetPathMaster"), station.run.NetPathMaster);
  r.bindVariable(QStringLiteral("NetPathRemote"), station.run.NetPathRemote);
  r.bind(QStringLiteral("FileNameCCDAP4.Text"), [this] { return QVariant(FileNameCCDAP4->text()); },
         [this](const QVariant& v) { FileNameCCDAP4->setText(v.toString()); });
  bindLabel(r, QStringLiteral("LblPathNameCCDAP4"), LblPathNameCCDAP4);
  // Sky quality.
  bindNumber(r, QStringLiteral("DarkReference"), DarkReference);
  r.bindVariable(QStringLiteral("SqmGain"), device.SqmGain);
  r.bindVariable(QStringLiteral("SqmPulsesIn1Hz"), device.SqmPulsesIn1Hz);
  r.bindVariable(QStringLiteral("SkyQualityErrorValue"), device.SkyQualityErrorValue);
  r.bindVariable(QStringLiteral("UnknownSqvLimit"), device.UnknownSqvLimit);
  // Record columns.
  bindDataFileColumns(r, VykNimbrelBas::DataFileColumns);

  bindWindowSettings();
  bindConditionSettings();
}

// Section "Window".
void VykNimbrelForm::bindWindowSettings() {
  auto& r = *targets_;
  // Window and panels.
  r.bind(QStringLiteral("Left"), [this] { return QVariant(windowLeftUnits()); },
         [this](const QVariant& v) { setWindowLeftUnits(v.toInt()); });
  r.bind(QStringLiteral("Top"), [this] { return QVariant(windowTopUnits()); },
         [this](const QVariant& v) { setWindowTopUnits(v.toInt()); });
  r.bind(kWindowNormalTarget, [this] { return QVariant(!isMinimized() && !isMaximized() && !isFullScreen()); },
         [](const QVariant&) {});
  QTabWidget* tabSets[3] = {SSTab1, SSTab2, SSTab3};
  for (int k = 0; k < 3; ++k) {
    QTabWidget* tabs = tabSets[k];
    qint32* saved = &layoutState.SavedTab[k];
    r.bind(QStringLiteral("SSTab%1.Tab").arg(k + 1),
           [tabs, saved] { return QVariant(tabs->count() > 0 ? tabs->currentIndex() : *saved); },
           [tabs, saved](const QVariant& v) {
             *saved = v.toInt();
             if (*saved >= 0 && *saved < tabs->count()) tabs->setCurrentIndex(*saved);
           });
  }
  r.bindVariable(QStringLiteral("SavedVScrollPos"), layoutState.SavedVScrollPos);
  r.bindVariable(QStringLiteral("SavedHScrollPos"), layoutState.SavedHScrollPos);
  r.bindVariable(QStringLiteral("LastUpdateMessage"), station.run.LastUpdateMessage);
  // Units, sky correction and offsets.
  for (int i = 0; i < 2; ++i) bindOption(r, QStringLiteral("UnitsTemp(%1)").arg(i), UnitsTemp[i]);
  r.bindVariable(QStringLiteral("CloudTempFactor"), station.run.CloudTempFactor);
  VykGetNumber* factors[7] = {CloudTempK1, CloudTempK2, CloudTempK3, CloudTempK4, CloudTempK5, CloudTempK6, CloudTempK7};
  for (int k = 0; k < 7; ++k) bindNumber(r, QStringLiteral("CloudTempK%1").arg(k + 1), factors[k]);
  bindNumber(r, QStringLiteral("AmbTempOffset"), AmbTempOffset);
  bindNumber(r, QStringLiteral("IRTempOffset"), IRTempOffset);
  // Safety, Unknown conditions, alarms and scripts.
  bindNumber(r, QStringLiteral("SafeDelayVal"), SafeDelayVal);
  bindNumber(r, QStringLiteral("CloudAlarmDelay"), CloudAlarmDelay);
  bindCheck(r, QStringLiteral("SuspendSoundAlarm"), SuspendSoundAlarm);
  bindNumber(r, QStringLiteral("UnknownNoReading"), UnknownNoReading);
  bindNumber(r, QStringLiteral("UnknownRS232NoError"), UnknownRS232NoError);
  bindCheck(r, QStringLiteral("UnKnownUnsafe"), UnKnownUnsafe);
  bindNumber(r, QStringLiteral("UnknowCloudGT"), UnknowCloudGT);
  bindNumber(r, QStringLiteral("UnknowRainLT"), UnknowRainLT);
  bindCheck(r, QStringLiteral("DisableUnknownRain"), DisableUnknownRain);
  bindNumber(r, QStringLiteral("UnknownDayGT"), UnknownDayGT);
  bindCheck(r, QStringLiteral("DisableUnknownDay"), DisableUnknownDay);
  bindBackColour(r, QStringLiteral("LblUnknowColor(0)"), LblUnknowColor[0]);
  // The readings counter is the station's; its label shows it.
  r.bind(
      QStringLiteral("LblPECReading.Caption"), [this] { return QVariant(QString::number(station.counters.ReadingCount)); },
      [this](const QVariant& v) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        station.counters.ReadingCount = ok ? n : 0;
        ShowCounters({.readings = true});
      });
  bindNumber(r, QStringLiteral("CalcWindAvg"), CalcWindAvg);
  bindNumber(r, QStringLiteral("AASL"), AASL);
  r.bindVariable(QStringLiteral("LastMusicDir"), exchange.LastMusicDir);
  bindText(r, QStringLiteral("ScriptFileUNSAFE"), ScriptFileUNSAFE);
  bindLabel(r, QStringLiteral("ScriptPathUNSAFE"), ScriptPathUNSAFE);
  bindText(r, QStringLiteral("ScriptFileSAFE"), ScriptFileSAFE);
  bindLabel(r, QStringLiteral("ScriptPathSAFE"), ScriptPathSAFE);
  // Record file and start options.
  bindLabel(r, QStringLiteral("LblPathName"), LblPathName);
  bindText(r, QStringLiteral("FileName"), FileName);
  bindNumber(r, QStringLiteral("SaveFreq"), SaveFreq);
  bindCheck(r, QStringLiteral("LastReadOnly"), LastReadOnly);
  bindCheck(r, QStringLiteral("chkDebug"), chkDebug);
  bindCheck(r, QStringLiteral("CheckStartRecording"), CheckStartRecording);
  // Graphs and graph images.
  bindNumber(r, QStringLiteral("GraphFreq"), GraphFreq);
  bindNumber(r, QStringLiteral("GraphNoPoints"), GraphNoPoints);
  const std::pair<const char*, QCheckBox*> generate[] = {
      {"GraphCloudGenerate", GraphCloudGenerate}, {"GraphDayGenerate", GraphDayGenerate},
      {"GraphRainGenerate", GraphRainGenerate},   {"GraphWindGenerate", GraphWindGenerate},
      {"GraphTempGenerate", GraphTempGenerate},   {"GraphHumidityGenerate", GraphHumidityGenerate},
      {"GraphPressureGenerate", GraphPressureGenerate}, {"GraphCloudImage", GraphCloudImage},
      {"GraphDayImage", GraphDayImage},           {"GraphRainImage", GraphRainImage},
      {"GraphWindImage", GraphWindImage},         {"GraphTempImage", GraphTempImage},
      {"GraphHumidityImage", GraphHumidityImage}, {"GraphPressureImage", GraphPressureImage},
      {"ImageType", ImageType}};
  for (const auto& [name, box] : generate) bindCheck(r, QString::fromLatin1(name), box);
  bindLabel(r, QStringLiteral("GraphImagePath"), GraphImagePath);
  for (int i = 0; i < 3; ++i) bindOption(r, QStringLiteral("ImageQuality(%1)").arg(i), ImageQuality[i]);
  const std::pair<const char*, QLabel* const*> colours[] = {
      {"GraphColorCloud", GraphColorCloud.data()}, {"GraphColorDay", GraphColorDay.data()},
      {"GraphColorRain", GraphColorRain.data()},   {"GraphColorWind", GraphColorWind.data()},
      {"GraphColorTemp", GraphColorTemp.data()},   {"GraphColorHumidity", GraphColorHumidity.data()},
      {"GraphColorPressure", GraphColorPressure.data()}};
  for (const auto& [name, labels] : colours)
    for (int i = 0; i < 2; ++i) bindBackColour(r, QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i), labels[i]);
  bindBackColour(r, QStringLiteral("GraphColorTemp(2)"), GraphColorTemp[2]);
  r.bindVariable(QStringLiteral("GraphTempMax"), exchange.GraphTempMax);
  r.bindVariable(QStringLiteral("GraphTempMin"), exchange.GraphTempMin);
}

// Sections "Limit", "Description", "Color", "AlarmCloud" … "AlarmPressure"
// and "Switch".
void VykNimbrelForm::bindConditionSettings() {
  auto& r = *targets_;
  for (int i = 0; i < 4; ++i) bindOption(r, QStringLiteral("UnitsSpeed(%1)").arg(i), UnitsSpeed[i]);
  const std::array<NumberTriple*, 6> limits = {&CloudLimit, &RainLimit, &WindLimit, &DayLimit, &HumidityLimit, &PressureLimit};
  const std::array<LabelTriple*, 6> labels = {&ColorCloud, &ColorRain, &ColorWind, &ColorDay, &ColorHumidity, &ColorPressure};
  const std::array<AlarmTriple*, 6> alarms = {&AlarmCloud, &AlarmRain, &AlarmWind, &AlarmDay, &AlarmHumidity, &AlarmPressure};
  const std::array<CheckTriple*, 6> checks = {&CheckCloud, &CheckRain, &CheckWind, &CheckDay, &CheckHumidity, &CheckPressure};
  const QList<ConditionMagnitude>& magnitudes = conditionMagnitudes();
  for (int m = 0; m < 6; ++m) {
    const ConditionMagnitude& mag = magnitudes[m];
    for (int i = 0; i < 3; ++i) {
      bindNumber(r, mag.control + QStringLiteral("Limit(%1)").arg(i), (*limits[m])[i]);
      bindLabel(r, mag.labelTarget(i), (*labels[m])[i]);
      bindBackColour(r, mag.labelTarget(i), (*labels[m])[i]);
      bindTag(r, mag.alarmTarget(i), (*alarms[m])[i]);
      bindCheck(r, mag.alarmTarget(i), (*alarms[m])[i]);
      bindCheck(r, mag.checkTarget(i), (*checks[m])[i]);
    }
  }
  for (int i = 0; i < 3; ++i) bindOption(r, QStringLiteral("SWAnemoModel(%1)").arg(i), SWAnemoModel[i]);
}

// The window position in window units: 15 twips to the pixel.
constexpr int kTwipsPerPixel = 15;
qint32 VykNimbrelForm::windowLeftUnits() const { return x() * kTwipsPerPixel; }
qint32 VykNimbrelForm::windowTopUnits() const { return y() * kTwipsPerPixel; }
void VykNimbrelForm::setWindowLeftUnits(qint32 left) { move(qRound(left / double(kTwipsPerPixel)), y()); }
void VykNimbrelForm::setWindowTopUnits(qint32 top) { move(x(), qRound(top / double(kTwipsPerPixel))); }

// ---- The load's steps --------------------------------------------------------

// One step of the load. A step that fails is the load failing: it is
// reported, the load goes on, but the window then never saves its settings
// (they would be half loaded).
void VykNimbrelForm::loadSettingsStep(const char* what, const std::function<void()>& step) {
  try {
    step();
  } catch (const std::exception& e) {
    noteLoadProblem(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(e.what())));
    loadFailed_ = true;
  }
}

// A problem the load reports without failing (a value read as its default,
// a missing selection).
void VykNimbrelForm::noteLoadProblem(const QString& text) { loadProblems_ << text; }

// The end of the load: the engine's problems join the others, and the load
// is complete unless a step failed.
void VykNimbrelForm::finishSettingsLoad(SettingsEngine& engine) {
  // Lines of the file that were skipped (a value or a file too large among them).
  if (store_)
    for (const QString& p : store_->fileProblems()) noteLoadProblem(p);
  for (const auto& p : engine.problems()) noteLoadProblem(p.toString());
  engine.clearProblems();
  loadCompleted_ = !loadFailed_;
  for (const QString& p : loadProblems_) std::fprintf(stderr, "Vyk_Nimbrel: settings: %s\n", qPrintable(p));
  if (!loadProblems_.isEmpty())
    ShowStatus(QStringLiteral("Some settings could not be read: defaults used"), kColourRed);
}

// The temperature unit, then the speed unit: each unit handler runs exactly
// once, for the stored selection, before any value it converts is read.
void VykNimbrelForm::loadUnitSettings(SettingsEngine& engine) {
  loadSettingsStep("UnitsTemp", [&] {
    {
      const QSignalBlocker b0(UnitsTemp[0]), b1(UnitsTemp[1]);
      engine.load(windowSettings(), {QStringLiteral("UnitsTemp0"), QStringLiteral("UnitsTemp")});
      if (!UnitsTemp[0]->isChecked() && !UnitsTemp[1]->isChecked()) {
        // Neither stored as selected: ºC, the unit of a first start.
        UnitsTemp[0]->setChecked(true);
        noteLoadProblem(QStringLiteral("[Window] UnitsTemp0, UnitsTemp: no temperature unit selected; %1C is used")
                            .arg(QChar(0xBA)));
      }
    }
    UnitsTemp_Click(UnitsTemp[0]->isChecked() ? 0 : 1);
  });
  loadSettingsStep("UnitsSpeed", [&] {
    {
      const QSignalBlocker b0(UnitsSpeed[0]), b1(UnitsSpeed[1]), b2(UnitsSpeed[2]), b3(UnitsSpeed[3]);
      engine.load(limitSettings(), {QStringLiteral("UnitsSpeed0"), QStringLiteral("UnitsSpeed1"),
                                    QStringLiteral("UnitsSpeed2"), QStringLiteral("UnitsSpeed3")});
    }
    int selected = 0;
    while (selected < 3 && !UnitsSpeed[selected]->isChecked()) ++selected;
    UnitsSpeed_Click(selected);
  });
}

// One magnitude: thresholds, Unknown keys and rule, level names and colours,
// the unsafe boxes' captions, alarm sounds with their pictures, alarm states.
void VykNimbrelForm::loadConditionSettings(SettingsEngine& engine, int m) {
  const ConditionMagnitude& mag = conditionMagnitudes()[m];
  loadSettingsStep(qPrintable(mag.control), [&] {
    const std::array<NumberTriple*, 6> limits = {&CloudLimit, &RainLimit, &WindLimit, &DayLimit, &HumidityLimit, &PressureLimit};
    const std::array<LabelTriple*, 6> levelLabels = {&ColorCloud, &ColorRain, &ColorWind, &ColorDay, &ColorHumidity, &ColorPressure};
    const std::array<AlarmTriple*, 6> alarmBoxes = {&AlarmCloud, &AlarmRain, &AlarmWind, &AlarmDay, &AlarmHumidity, &AlarmPressure};
    const std::array<CheckTriple*, 6> unsafeBoxes = {&CheckCloud, &CheckRain, &CheckWind, &CheckDay, &CheckHumidity, &CheckPressure};
    QStringList limitKeys;
    for (const QString& key : mag.limitKeys)
      if (!key.isEmpty()) limitKeys << key;
    engine.load(limitSettings(), limitKeys);  // "Rain" is written only: RainLimit(2) follows "UnknownRain"
    if (mag.fixedLimit2 >= 0) (*limits[m])[2]->setValue(mag.fixedLimit2);
    if (!mag.unknownKeys.isEmpty()) engine.load(windowSettings(), mag.unknownKeys);
    switch (mag.unknownRule) {
      case UnknownRule::Cloud: UnknowCloudGT_Change(); break;
      case UnknownRule::Rain: UnknowRainLT_Change(); break;
      case UnknownRule::Day: UnknownDayGT_Change(); break;
      case UnknownRule::None: break;
    }
    const QStringList levelKeys = {mag.levelKeys[0], mag.levelKeys[1], mag.levelKeys[2]};
    engine.load(descriptionSettings(), levelKeys);
    engine.load(colorSettings(), levelKeys);
    for (int i = 0; i < 3; ++i) (*unsafeBoxes[m])[i]->setText((*levelLabels[m])[i]->text());
    const SettingTable alarms = alarmSettings(mag);
    engine.load(alarms, levelKeys);
    for (TaggedCheckBox* box : *alarmBoxes[m])
      if (!box->Tag.isEmpty()) SetAlarmIcons(box, true);
    engine.load(alarms, {levelKeys[0] + QStringLiteral("Stat"), levelKeys[1] + QStringLiteral("Stat"),
                         levelKeys[2] + QStringLiteral("Stat")});
    // As a click would: a level without a sound cannot stay switched on.
    for (TaggedCheckBox* box : *alarmBoxes[m]) AlarmBox_Click(box);
  });
}

// The graph and image keys of "Window" (the image keys only with the image
// library), then the temperature graph's axis and the sound chooser's folder.
void VykNimbrelForm::loadGraphSettings(SettingsEngine& engine) {
  loadSettingsStep("graphs", [&] {
    const SettingTable window = windowSettings();
    QStringList graphKeys;
    for (const SettingKey& row : window.rows)
      if (row.key.startsWith(QLatin1String("Graph")) || windowImageKeys().contains(row.key)) graphKeys << row.key;
    graphKeys.removeAll(QStringLiteral("GraphTempMax"));
    graphKeys.removeAll(QStringLiteral("GraphTempMin"));
    engine.load(window, graphKeys);
    if (!VykNimbrelBas::FreeImageAvailable) ApplyFreeImageOff();
    engine.load(window, {QStringLiteral("GraphTempMax"), QStringLiteral("GraphTempMin"), QStringLiteral("LastMusicDir")});
  });
}

void VykNimbrelForm::saveSettings() {
  if (!store_ || !targets_) return;
  SettingsEngine engine(*store_, *targets_);
  engine.setParameter(kDocumentsFolderParameter, MyDocumentsPath);
  if (!engine.save(settingTables()))
    std::fprintf(stderr, "Vyk_Nimbrel: settings not saved: %s\n", qPrintable(store_->lastError()));
}

}  // namespace vyk
