// Where each stored setting lives in the main window, and the save.

#include <cstdio>

#include "measure/device_link.h"
#include "shell/settings_engine.h"
#include "shell/settings_store.h"
#include "shell/settings_tables.h"
#include "shell/vyk_get_number.h"
#include "shell/vyk_nimbrel_bas.h"
#include "shell/vyk_nimbrel_form.h"

namespace vyk {
namespace {

void bindNumber(SettingsTargetRegistry& r, const QString& name, VykGetNumber* field) {
  r.bind(name + QStringLiteral(".Value"), [field] { return QVariant(field->Value()); },
         [field](const QVariant& v) { field->setValue(v.toDouble()); });
}

// Binds "<name>.Value" to one option button, stored as its checked state.
void bindOption(SettingsTargetRegistry& r, const QString& name, QAbstractButton* button) {
  r.bind(name + QStringLiteral(".Value"), [button] { return QVariant(button->isChecked()); },
         [button](const QVariant& v) {
           // Only a stored true acts: a stored false never unchecks the button. Which option of a
           // pair ends up checked therefore comes from the option stored as true.
           if (v.toBool()) button->setChecked(true);
         });
}

// Stored as the Qt::CheckState number (Unchecked 0, PartiallyChecked 1, Checked 2). The load
// clamps the number into that range, so a stored 7 loads as Checked and a stored -3 as Unchecked.
void bindCheck(SettingsTargetRegistry& r, const QString& name, QCheckBox* box) {
  r.bind(name + QStringLiteral(".Value"), [box] { return QVariant(static_cast<int>(box->checkState())); },
         [box](const QVariant& v) { box->setCheckState(static_cast<Qt::CheckState>(std::clamp(v.toInt(), 0, 2))); });
}

// Binds a label under ".Caption", not ".Value": its text is saved and loaded whole.
void bindLabel(SettingsTargetRegistry& r, const QString& name, QLabel* label) {
  r.bind(name + QStringLiteral(".Caption"), [label] { return QVariant(label->text()); },
         [label](const QVariant& v) { label->setText(v.toString()); });
}

}  // namespace

// Registers every setting target name with a way to read and write it, so the settings engine can
// load and save by name alone. Numbers, options, check boxes and labels get the suffix their
// helper adds; other names tie straight to a variable.
void VykNimbrelForm::bindSettings() {
  // targets_ must be set before this call.
  auto& r = *targets_;
  // The image-library flag is bound under the name the key tables share, so a table can refer to
  // it.
  r.bindVariable(kFreeImageAvailableTarget, VykNimbrelBas::FreeImageAvailable);
  // Electrical.
  r.bindVariable(QStringLiteral("StatsUniverse"), device.StatsUniverse);
  r.bindVariable(QStringLiteral("StatsSigma"), device.StatsSigma);
  // The electrical constants and the serial number are bound into the device link's reply state
  // itself, not into the window.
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
  r.bindVariable(QStringLiteral("DeviceInitialized"), run.DeviceInitialized);
  // Communication.
  bindNumber(r, QStringLiteral("RefreshPeriod"), RefreshPeriod);
  bindNumber(r, QStringLiteral("PORTTimeout"), PORTTimeout);
  bindNumber(r, QStringLiteral("COMTimeout"), COMTimeout);
  // A stored index at or past the number of listed ports loads as -1, no selection. With three
  // ports listed, a stored 5 gives -1. The ports must therefore be listed before the load.
  r.bind(QStringLiteral("COMPort.ListIndex"), [this] { return QVariant(COMPort->currentIndex()); },
         [this](const QVariant& v) { COMPort->setCurrentIndex(v.toInt() < COMPort->count() ? v.toInt() : -1); });
  r.bindVariable(QStringLiteral("RS232Settings"), device.RS232Settings);
  // Heater.
  for (int i = 0; i < 2; ++i) {
    // The names carry the index in brackets: "HeatTemp(0)", "HeatTemp(1)" and the same for
    // HeatDelta.
    bindNumber(r, QStringLiteral("HeatTemp(%1)").arg(i), HeatTemp[i]);
    bindNumber(r, QStringLiteral("HeatDelta(%1)").arg(i), HeatDelta[i]);
  }
  bindNumber(r, QStringLiteral("HeatImpTemp"), HeatImpTemp);
  bindNumber(r, QStringLiteral("HeatImpDuration"), HeatImpDuration);
  bindNumber(r, QStringLiteral("HeatImpCycle"), HeatImpCycle);
  bindNumber(r, QStringLiteral("HeatMinValue"), HeatMinValue);
  bindNumber(r, QStringLiteral("HeatOffValue"), HeatOffValue);
  // Communication alarm, role, network and data files.
  r.bind(QStringLiteral("AlarmCom.Tag"), [this] { return QVariant(AlarmCom->Tag); },
         [this](const QVariant& v) { AlarmCom->Tag = v.toString(); });
  // The same check box has two targets: its tag text under "AlarmCom.Tag" and its check state
  // under "AlarmCom.Value".
  bindCheck(r, QStringLiteral("AlarmCom"), AlarmCom);
  // Each option of a pair is its own target, one stored true or false apiece.
  bindOption(r, QStringLiteral("NBRole(0)"), NBRole[0]);
  bindOption(r, QStringLiteral("NBRole(1)"), NBRole[1]);
  bindOption(r, QStringLiteral("SWRole(0)"), SWRole[0]);
  bindOption(r, QStringLiteral("SWRole(1)"), SWRole[1]);
  bindLabel(r, QStringLiteral("LblNetFileName"), LblNetFileName);
  r.bindVariable(QStringLiteral("NetPathMaster"), run.NetPathMaster);
  r.bindVariable(QStringLiteral("NetPathRemote"), run.NetPathRemote);
  // The file name field is bound under ".Text", its whole text.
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
}

// Without a store or a target registry nothing is saved and nothing is reported. Each save builds
// a fresh engine over the two.
void VykNimbrelForm::saveSettings() {
  if (!store_ || !targets_) return;
  SettingsEngine engine(*store_, *targets_);
  // The documents folder is handed over as a parameter before the save so the tables can use it.
  engine.setParameter(kDocumentsFolderParameter, MyDocumentsPath);
  // A failed save is only written to stderr, with the store's last error. The window shows
  // nothing, and nothing is retried.
  if (!engine.save(settingTables()))
    std::fprintf(stderr, "Vyk_Nimbrel: settings not saved: %s\n", qPrintable(store_->lastError()));
}

}  // namespace vyk
