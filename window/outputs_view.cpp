#include "window/outputs_view.h"

#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QValidator>
#include <algorithm>
#include <optional>

#include "base/helpers.h"
#include "controls/browse_for_folder.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_file_struct_form.h"
#include "platform/modal_dialog.h"
#include "settings/role_layout.h"
#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "window/panels.h"
#include "window/vyk_nimbrel_bas.h"

namespace vyk {

namespace {

// The record file name: typed keys and pasted text keep only the characters
// a name may hold.
class RecordFileNameValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& pos) const override {
    const QString kept = recordFileNameFiltered(input);
    if (kept != input) {
      pos = std::min(pos, static_cast<int>(kept.size()));
      input = kept;
    }
    return Acceptable;
  }
};

}  // namespace

OutputsView::OutputsView(SetupNetworkPanel& setupNetwork, StationOutputs& outputs, SettingsModel& settings,
                         QWidget& window, Host host, QObject* parent)
    : QObject(parent),
      setupNetwork_(setupNetwork),
      outputs_(outputs),
      settings_(settings),
      window_(window),
      host_(std::move(host)) {}

OutputsView::~OutputsView() = default;

// ---------------------------------------------------------------- controls

void OutputsView::connectControls() {
  outputs_.setColumns(host_.columns);
  auto chooseFolder = [this](QLabel* label, const QString& title) {
    const QString folder = VykNimbrelBas::BrowseForFolder(&window_, title, label->text());
    if (!folder.isEmpty() && host_.writeCaptionOf) host_.writeCaptionOf(label, folder);
  };
  connect(setupNetwork_.ButtPATH, &QPushButton::clicked, this, [this, chooseFolder] {
    chooseFolder(setupNetwork_.LblPathName, QStringLiteral("Select a folder to store the USER data file."));
  });
  connect(setupNetwork_.ButtFileStructure, &QPushButton::clicked, this, [this] {
    if (outputs_.recordingOn()) return;
    // The editor works on a copy; its result is written through the settings.
    DataFileColumnTable columns = *host_.columns;
    VykFileStructForm dialog(columns, &window_);
    if (platform::execModal(dialog) != QDialog::Accepted) return;
    static_assert(kDataFileColumnSettings.size() == kDataFileColumnCount);
    for (int i = 1; i <= kDataFileColumnCount; ++i) {
      const DataFileColumnSettings& column = kDataFileColumnSettings[size_t(i - 1)];
      settings_.setValue(column.name, columns[size_t(i)].Name);
      settings_.setValue(column.code, columns[size_t(i)].Code);
      settings_.setValue(column.enabled, columns[size_t(i)].Enabled);
    }
  });
  connect(setupNetwork_.ButtReload, &QPushButton::clicked, this, [this] {
    if (host_.ApplyMasterCloudConstants) host_.ApplyMasterCloudConstants();
  });
  connect(setupNetwork_.ButtCCDAP4, &QPushButton::clicked, this, [this, chooseFolder] {
    chooseFolder(setupNetwork_.LblPathNameCCDAP4, QStringLiteral("Select a folder to store the CCDAP4 data file."));
  });

  connect(setupNetwork_.ButtNetPath, &QPushButton::clicked, this, &OutputsView::ButtNetPath_Click);
  // The data file's name must be a plain file name. Typed and pasted record
  // file names are filtered; a name set by the program is taken as it is (and
  // checked when the file is opened).
  connect(setupNetwork_.FileNameCCDAP4, &QLineEdit::editingFinished, this, [this] {
    if (const std::optional<QString> refusal = keepPlainFileName(*setupNetwork_.FileNameCCDAP4, lastGoodDataFileName_))
      host_.messageBox(*refusal, kStyleOk);
  });
  setupNetwork_.FileName->setValidator(new RecordFileNameValidator(setupNetwork_.FileName));

  for (QRadioButton* option : setupNetwork_.RecOption) {
    if (!option) continue;
    // Selecting an option, by the user or by code, runs the handler once.
    connect(option, &QRadioButton::toggled, this, [this](bool checked) {
      if (checked) RecOption_Click();
    });
  }
  // The save-every field shows the count the record took.
  connect(&settings_, &SettingsModel::changed, this, &OutputsView::settingChanged);
}

void OutputsView::settingChanged(int index) {
  if (index == settingIndex(Setting::SaveFreq)) SaveFreq_Change();
}

void OutputsView::SetRecordControlsEnabled(bool enabled) {
  for (QWidget* w : std::initializer_list<QWidget*>{setupNetwork_.FileName, setupNetwork_.ButtPATH, setupNetwork_.ButtFileStructure,
                                                    setupNetwork_.SaveFreq, setupNetwork_.LastReadOnly, setupNetwork_.chkDebug})
    if (w) w->setEnabled(enabled);
}

void OutputsView::SaveFreq_Change() {
  // The core has given the record its count and put the model right; a
  // value typed into the field that the record did not take is shown as
  // taken.
  const double every = settings_.number(Setting::SaveFreq);
  if (setupNetwork_.SaveFreq && setupNetwork_.SaveFreq->Value() != every) setupNetwork_.SaveFreq->setValue(every);
}

// --------------------------------------------------------- start and stop

bool OutputsView::openRecordFileForStart(bool append) {
  SetRecordControlsEnabled(false);
  return outputs_.startRecording(append);
}

void OutputsView::RecOption_Click() {
  // The program's switch has already set the recording as it shows it.
  if (RecordSwitchGuard) return;
  StationOutputs& out = outputs_;
  out.recordingOff();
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
  if (checkBoxValue(setupNetwork_.LastReadOnly) == 1) {
    if (!openRecordFileForStart(false)) refuse();
    return;
  }
  bool append = false;
  const QString path = out.recordPath();
  if (!path.isEmpty() && QFileInfo::exists(path)) {
    const int answer = host_.messageBox ? host_.messageBox(QStringLiteral("Append to existing file"), kStyleYesNoCancel) : kAnswerCancel;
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

void OutputsView::showRecording(bool on) {
  RecordSwitchGuard = true;
  if (QRadioButton* option = setupNetwork_.RecOption[on ? 0 : 1]) option->setChecked(true);
  SetRecordControlsEnabled(!on);
  RecordSwitchGuard = false;
}

void OutputsView::setRecordOptionsEnabled(bool enabled) {
  for (QRadioButton* option : setupNetwork_.RecOption) option->setEnabled(enabled);
}

// ------------------------------------------------------------------- role

void OutputsView::connectRoleOptions() {
  if (roleOptionsConnected_) return;
  roleOptionsConnected_ = true;
  optionGroup(setupNetwork_.NBRole, this);
  optionGroup(setupNetwork_.RecOption, this);
  // The role switch acts from the load on (the load applies the stored role
  // once, after the relay mode).
  for (int i = 0; i < static_cast<int>(setupNetwork_.NBRole.size()); ++i)
    connect(setupNetwork_.NBRole[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on && !host_.loadingSettings()) host_.roleSelected(i);
    });
}

void OutputsView::showRole(bool master) { setupNetwork_.NBRole[master ? 0 : 1]->setChecked(true); }

void OutputsView::ShowNetPathForRole() { showNetworkFolder(settings_.text(roleNetPathSetting(settings_))); }

void OutputsView::showNetworkFolder(const QString& folder) { setupNetwork_.LblNetPath->setText(folder); }

void OutputsView::applyControlChanges(const QList<ControlChange>& changes) { applyPanelChanges(setupNetwork_, changes); }

void OutputsView::ButtNetPath_Click() {
  const QString folder = VykNimbrelBas::BrowseForFolder(&window_, QStringLiteral("Select a folder to store the data file."),
                                                        setupNetwork_.LblNetPath->text());
  if (folder.isEmpty()) return;
  settings_.setValue(roleNetPathSetting(settings_), folder);
  ShowNetPathForRole();
}

void OutputsView::showReloadButton() {
  if (setupNetwork_.ButtReload) setupNetwork_.ButtReload->show();
}

}  // namespace vyk
