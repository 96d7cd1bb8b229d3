#include "window/outputs_view.h"

#include <QComboBox>
#include <QFileInfo>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

#include "base/helpers.h"
#include "controls/browse_for_folder.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_file_struct_form.h"
#include "platform/modal_dialog.h"
#include "settings/settings_model.h"
#include "station/station_settings.h"
#include "window/form_state.h"
#include "window/panels.h"
#include "window/vyk_nimbrel_bas.h"

namespace vyk {
namespace {

const QString kSaveFreq = QStringLiteral("SaveFreq.Value");

}  // namespace

OutputsView::OutputsView(SetupNetworkPanel& setupNetwork, StatusLines& statusLines, StationOutputs& outputs,
                         SettingsModel& settings, const FormDevice& device, QComboBox* comPort, QWidget& window,
                         WindowSide side, QObject* parent)
    : QObject(parent),
      setupNetwork_(setupNetwork),
      statusLines_(statusLines),
      outputs_(outputs),
      settings_(settings),
      device_(device),
      comPort_(comPort),
      window_(window),
      side_(std::move(side)) {
  saveFreqIndex_ = settings_.indexOf(kSaveFreq);
  outputs_.setStatusReporter([this](const QString& code) {
    AddStatusCode(code);
    if (statusLines_.StatusBar) statusLines_.StatusBar->update();
  });
  connectControls();
}

// The outputs module may outlive the view: it reports nowhere after it.
OutputsView::~OutputsView() { outputs_.setStatusReporter({}); }

OutputRuntimeInputs OutputsView::outputRuntimeInputs() const {
  OutputRuntimeInputs in;
  in.UnitTempStr = device_.UnitTempStr;
  in.UnitSpeedStr = device_.UnitSpeedStr;
  in.Separators = separatorsOf(window_.locale());
  if (comPort_) in.COMPortText = comPort_->currentText();
  return in;
}

OutputSnapshot OutputsView::resultAt(const QDateTime& now) const {
  return outputs_.resultAt(now, side_.stationSettings(), outputRuntimeInputs());
}

// The result the cycle published, or, outside a cycle's end, one taken now.
template <typename Write>
void OutputsView::withCycleResult(Write write) {
  if (const OutputSnapshot* published = outputs_.published()) {
    write(*published);
    return;
  }
  write(resultAt(outputs_.now()));
}

// ---------------------------------------------------------------- controls

void OutputsView::connectControls() {
  auto chooseFolder = [this](QLabel* label, const QString& title) {
    const QString folder = VykNimbrelBas::BrowseForFolder(&window_, title, label->text());
    if (!folder.isEmpty() && side_.writeCaptionOf) side_.writeCaptionOf(label, folder);
  };
  connect(setupNetwork_.ButtPATH, &QPushButton::clicked, this, [this, chooseFolder] {
    chooseFolder(setupNetwork_.LblPathName, QStringLiteral("Select a folder to store the USER data file."));
  });
  connect(setupNetwork_.ButtFileStructure, &QPushButton::clicked, this, [this] {
    if (outputs_.recordingOn()) return;
    // The editor works on a copy; its result is written through the settings.
    DataFileColumnTable columns = VykNimbrelBas::DataFileColumns;
    VykFileStructForm dialog(columns, &window_);
    if (platform::execModal(dialog) != QDialog::Accepted) return;
    for (int i = 1; i <= kDataFileColumnCount; ++i) {
      const auto place = [i](const char* field) { return QStringLiteral("DataFileColumns(%1).%2").arg(i).arg(QLatin1String(field)); };
      settings_.setValue(place("Name"), columns[size_t(i)].Name);
      settings_.setValue(place("Code"), columns[size_t(i)].Code);
      settings_.setValue(place("Enabled"), columns[size_t(i)].Enabled);
    }
  });
  connect(setupNetwork_.ButtCCDAP4, &QPushButton::clicked, this, [this, chooseFolder] {
    chooseFolder(setupNetwork_.LblPathNameCCDAP4, QStringLiteral("Select a folder to store the CCDAP4 data file."));
  });

  // Typed and pasted names are filtered by the settings panel; a name set by
  // the program is taken as it is (and checked when the file is opened).

  for (QRadioButton* option : setupNetwork_.RecOption) {
    if (!option) continue;
    // Selecting an option, by the user or by code, runs the handler once.
    connect(option, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) RecOption_Click();
    });
  }
  // The save frequency runs on the model's change, after the model has shown
  // the value on the field.
  connect(&settings_, &SettingsModel::changed, this, &OutputsView::settingChanged);
}

void OutputsView::settingChanged(int index) {
  if (index == saveFreqIndex_) SaveFreq_Change();
}

void OutputsView::SetRecordControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{setupNetwork_.FileName, setupNetwork_.ButtPATH, setupNetwork_.ButtFileStructure,
                                                    setupNetwork_.SaveFreq, setupNetwork_.LastReadOnly, setupNetwork_.chkDebug})
    if (w) w->setEnabled(enabled);
}

void OutputsView::SaveFreq_Change() {
  if (saveFreqChanging_) return;
  saveFreqChanging_ = true;
  const int every = outputs_.setRecordEvery(settings_.number(kSaveFreq));
  // What the record takes goes back into the model and onto the field (a
  // change typed into the field is not shown back to it while it is taken).
  if (settings_.number(kSaveFreq) != every) settings_.setValue(kSaveFreq, every);
  if (setupNetwork_.SaveFreq && setupNetwork_.SaveFreq->Value() != every) setupNetwork_.SaveFreq->setValue(every);
  saveFreqChanging_ = false;
}

// ----------------------------------------------------------- status codes

void OutputsView::AddStatusCode(const QString& code) {
  QString text = statusLines_.StatusBar2 ? statusLines_.StatusBar2->text() : QString();
  if (text.trimmed().isEmpty()) text.clear();
  if (!text.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(code)) {
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
    text += code;
  }
  if (side_.showStatus2) side_.showStatus2(text, qint32(kColourRed));
}

// --------------------------------------------------------- start and stop

bool OutputsView::openRecordFileForStart(bool append) {
  SetRecordControlsEnabled(false);
  return outputs_.startRecording(append);
}

void OutputsView::RecOption_Click() {
  StationOutputs& out = outputs_;
  out.recordingOff();
  if (RecordSwitchGuard) return;
  if (!setupNetwork_.RecOption[0]->isChecked()) {
    SetRecordControlsEnabled(true);
    out.closeRecordFile();
    return;
  }
  auto refuse = [this, &out] {
    out.recordingOff();
    SetRecordControlsEnabled(true);
    out.closeRecordFile();
    setupNetwork_.RecOption[1]->setChecked(true);
  };
  if (!out.recordNameSet()) {
    refuse();
    return;
  }
  if (CheckBoxValue(setupNetwork_.LastReadOnly) == 1) {
    if (!openRecordFileForStart(false)) refuse();
    return;
  }
  bool append = false;
  const QString path = out.recordPath();
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    const int answer = side_.messageBox ? side_.messageBox(QStringLiteral("Append to existing file"), kStyleYesNoCancel) : kAnswerCancel;
    // Recording may have been stopped or started from elsewhere meanwhile.
    if (!setupNetwork_.RecOption[0]->isChecked() || out.recordingOn()) return;
    if (answer == kAnswerYes) {
      append = true;
    } else if (answer != kAnswerNo) {
      refuse();
      return;
    }
  }
  if (!openRecordFileForStart(append)) refuse();
}

void OutputsView::Record_Start(bool append) {
  StationOutputs& out = outputs_;
  RecordSwitchGuard = true;
  if (!setupNetwork_.RecOption[0]->isChecked()) {
    setupNetwork_.RecOption[0]->setChecked(true);  // the guarded handler only clears the recording flag
    out.recordingOff();
    const bool started = out.recordNameSet() && openRecordFileForStart(append);
    if (!started) {
      out.recordingOff();
      setupNetwork_.RecOption[1]->setChecked(true);
      SetRecordControlsEnabled(true);
      out.closeRecordFile();
    }
  }
  RecordSwitchGuard = false;
}

void OutputsView::Record_Stop() {
  RecordSwitchGuard = true;
  setupNetwork_.RecOption[1]->setChecked(true);
  SetRecordControlsEnabled(true);
  outputs_.stopRecording();
  RecordSwitchGuard = false;
}

// ------------------------------------------------------------------ lines

void OutputsView::Record_DebugInfo(const QString& text) {
  outputs_.writeRecordDebugInfo(text, separatorsOf(window_.locale()));
}

void OutputsView::Record_ClientDecisionInfo(const QString& text) {
  outputs_.writeRecordNote(text, separatorsOf(window_.locale()));
}

void OutputsView::WriteRecordLine() {
  if (!outputs_.recordingOn()) return;
  withCycleResult([this](const OutputSnapshot& r) { outputs_.writeRecordLine(r); });
}

// ------------------------------------------------------------ data files

void OutputsView::WriteOutputFiles() {
  withCycleResult([this](const OutputSnapshot& r) { outputs_.writeDataFiles(r); });
}

void OutputsView::WriteNetDataFile() {
  withCycleResult([this](const OutputSnapshot& r) { outputs_.writeNetDataFile(r); });
}

void OutputsView::DeleteSldDataFile() { outputs_.deleteDataFilesOfLastRun(); }

}  // namespace vyk
