// The main window's record controls and the files for other programs: the
// outputs module (station/station_outputs.h) writes them; the window forwards
// the user's commands and the cycle's end to it and shows its status codes.

#include <QFile>
#include <QFileInfo>
#include <QGridLayout>

#include "controls/browse_for_folder.h"
#include "dialogs/vyk_file_struct_form.h"
#include "platform/modal_dialog.h"
#include "outputs/output_format.h"
#include "station/station_outputs.h"
#include "window/form_outputs_snapshot.h"
#include "base/helpers.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "settings/settings_model.h"
#include "window/vyk_nimbrel_form.h"
#include <QLabel>
#include "window/setting_controls.h"

namespace vyk {

// The core's; its column table and status reporter are set by the window's
// CycleView.
StationOutputs& VykNimbrelForm::stationOutputs() const { return core_->outputs(); }

OutputRuntimeInputs VykNimbrelForm::outputRuntimeInputs() const { return core_->outputRuntimeInputs(); }

// The result the cycle published, or, outside a cycle's end, one taken now.
template <typename Write>
static void withCycleResult(VykNimbrelForm& form, Write write) {
  if (const OutputSnapshot* published = form.stationOutputs().published()) {
    write(*published);
    return;
  }
  write(CurrentOutputSnapshot(form));
}

// ---------------------------------------------------------------- controls

void VykNimbrelForm::buildOutputsControls() {
  auto chooseFolder = [this](QLabel* label, const QString& title) {
    const QString folder = VykNimbrelBas::BrowseForFolder(this, title, label->text());
    if (!folder.isEmpty()) writeSettingOf(label, SettingKind::Text, folder);
  };
  connect(setupNetwork->ButtPATH, &QPushButton::clicked, this,
          [this, chooseFolder] { chooseFolder(setupNetwork->LblPathName, QStringLiteral("Select a folder to store the USER data file.")); });
  connect(setupNetwork->ButtFileStructure, &QPushButton::clicked, this, [this] {
    if (stationOutputs().recordingOn()) return;
    // The editor works on a copy; its result is written through the settings.
    DataFileColumnTable columns = VykNimbrelBas::DataFileColumns;
    VykFileStructForm dialog(columns, this);
    if (platform::execModal(dialog) != QDialog::Accepted) return;
    for (int i = 1; i <= kDataFileColumnCount; ++i) {
      const auto place = [i](const char* field) { return QStringLiteral("DataFileColumns(%1).%2").arg(i).arg(QLatin1String(field)); };
      settingsModel().setValue(place("Name"), columns[size_t(i)].Name);
      settingsModel().setValue(place("Code"), columns[size_t(i)].Code);
      settingsModel().setValue(place("Enabled"), columns[size_t(i)].Enabled);
    }
  });
  connect(setupNetwork->ButtCCDAP4, &QPushButton::clicked, this,
          [this, chooseFolder] { chooseFolder(setupNetwork->LblPathNameCCDAP4, QStringLiteral("Select a folder to store the CCDAP4 data file.")); });

  // Typed and pasted names are filtered by the settings panel; a name set by
  // the program is taken as it is (and checked when the file is opened).

  for (QRadioButton* option : setupNetwork->RecOption) {
    if (!option) continue;
    // Selecting an option, by the user or by code, runs the handler once.
    connect(option, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) RecOption_Click();
    });
  }
  if (setupNetwork->SaveFreq) connect(setupNetwork->SaveFreq, &VykGetNumber::Change, this, [this] { SaveFreq_Change(); });
}

void VykNimbrelForm::SetRecordControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{setupNetwork->FileName, setupNetwork->ButtPATH, setupNetwork->ButtFileStructure, setupNetwork->SaveFreq, setupNetwork->LastReadOnly, setupNetwork->chkDebug})
    if (w) w->setEnabled(enabled);
}

void VykNimbrelForm::SaveFreq_Change() {
  setupNetwork->SaveFreq->setValue(stationOutputs().setRecordEvery(setupNetwork->SaveFreq->Value()));
}

// ----------------------------------------------------------- status codes

void VykNimbrelForm::AddStatusCode(const QString& code) {
  QString text = statusLines->StatusBar2 ? statusLines->StatusBar2->text() : QString();
  if (text.trimmed().isEmpty()) text.clear();
  if (!text.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(code)) {
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
    text += code;
  }
  ShowStatus2(text, qint32(kColourRed));
}

// --------------------------------------------------------- start and stop

bool VykNimbrelForm::openRecordFileForStart(bool append) {
  SetRecordControlsEnabled(false);
  return stationOutputs().startRecording(append);
}

void VykNimbrelForm::RecOption_Click() {
  StationOutputs& out = stationOutputs();
  out.recordingOff();
  if (RecordSwitchGuard) return;
  if (!setupNetwork->RecOption[0]->isChecked()) {
    SetRecordControlsEnabled(true);
    out.closeRecordFile();
    return;
  }
  auto refuse = [this, &out] {
    out.recordingOff();
    SetRecordControlsEnabled(true);
    out.closeRecordFile();
    setupNetwork->RecOption[1]->setChecked(true);
  };
  if (!out.recordNameSet()) {
    refuse();
    return;
  }
  if (CheckBoxValue(setupNetwork->LastReadOnly) == 1) {
    if (!openRecordFileForStart(false)) refuse();
    return;
  }
  bool append = false;
  const QString path = out.recordPath();
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    const int answer = ShowMessageBox(QStringLiteral("Append to existing file"), kStyleYesNoCancel, windowTitle());
    // Recording may have been stopped or started from elsewhere meanwhile.
    if (!setupNetwork->RecOption[0]->isChecked() || out.recordingOn()) return;
    if (answer == kAnswerYes) {
      append = true;
    } else if (answer != kAnswerNo) {
      refuse();
      return;
    }
  }
  if (!openRecordFileForStart(append)) refuse();
}

void VykNimbrelForm::Record_Start(bool append) {
  StationOutputs& out = stationOutputs();
  RecordSwitchGuard = true;
  if (!setupNetwork->RecOption[0]->isChecked()) {
    setupNetwork->RecOption[0]->setChecked(true);  // the guarded handler only clears the recording flag
    out.recordingOff();
      const bool started = out.recordNameSet() && openRecordFileForStart(append);
    if (!started) {
      out.recordingOff();
      setupNetwork->RecOption[1]->setChecked(true);
      SetRecordControlsEnabled(true);
      out.closeRecordFile();
    }
  }
  RecordSwitchGuard = false;
}

void VykNimbrelForm::Record_Stop() {
  RecordSwitchGuard = true;
  setupNetwork->RecOption[1]->setChecked(true);
  SetRecordControlsEnabled(true);
  stationOutputs().stopRecording();
  RecordSwitchGuard = false;
}

// ------------------------------------------------------------------ lines

void VykNimbrelForm::WriteRecordHeader() { stationOutputs().writeRecordHeader(); }

void VykNimbrelForm::Record_DebugInfo(const QString& text) {
  stationOutputs().writeRecordDebugInfo(text, separatorsOf(locale()));
}

void VykNimbrelForm::Record_ClientDecisionInfo(const QString& text) {
  stationOutputs().writeRecordNote(text, separatorsOf(locale()));
}

void VykNimbrelForm::WriteRecordLine() {
  if (!stationOutputs().recordingOn()) return;
  withCycleResult(*this, [this](const OutputSnapshot& r) { stationOutputs().writeRecordLine(r); });
}

// ------------------------------------------------------------ data files

void VykNimbrelForm::WriteOutputFiles() {
  withCycleResult(*this, [this](const OutputSnapshot& r) { stationOutputs().writeDataFiles(r); });
}

void VykNimbrelForm::WriteNetDataFile() {
  withCycleResult(*this, [this](const OutputSnapshot& r) { stationOutputs().writeNetDataFile(r); });
}

void VykNimbrelForm::DeleteSldDataFile() {
  stationOutputs().deleteDataFilesOfLastRun();
}

}  // namespace vyk

// --------------------------------------------------------------------------
// The cycle's result, taken by the outputs module from the station and the
// settings model.

namespace vyk {

QDateTime OutputClockNow(const VykNimbrelForm& form) { return form.stationOutputs().now(); }

OutputSnapshot CurrentOutputSnapshot(VykNimbrelForm& form) { return CurrentOutputSnapshot(form, OutputClockNow(form)); }

OutputSnapshot CurrentOutputSnapshot(VykNimbrelForm& form, const QDateTime& now) {
  const StationSettings& settings = form.stationSettings();
  return form.stationOutputs().resultAt(now, settings, form.outputRuntimeInputs());
}

}  // namespace vyk
