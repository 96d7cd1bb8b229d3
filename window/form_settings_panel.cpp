// The settings panel's own behaviour: the role switch and the lock of the
// running device, the threshold checks, couplings and clamps, the unsafe-level
// boxes, the level colours and descriptions, the constant editor and the
// folder buttons. The rules are pure code (role_layout.h, threshold_rules.h,
// settings_panel_rules.h); this file applies them to the controls.

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QMouseEvent>
#include <QPointer>
#include <QValidator>
#include <algorithm>
#include <cstdio>

#include "dialogs/browse_for_folder.h"
#include "dialogs/vyk_color.h"
#include "dialogs/vyk_elect_const.h"
#include "outputs/output_format.h"
#include "platform/modal_dialog.h"
#include "base/helpers.h"
#include "settings/settings_panel_rules.h"
#include "window/vyk_error.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {
namespace {

// Release of a mouse button over a widget, handed to a callback.
class ReleaseFilter : public QObject {
 public:
  ReleaseFilter(QObject* parent, std::function<void(Qt::MouseButton)> onRelease)
      : QObject(parent), onRelease_(std::move(onRelease)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) onRelease_(static_cast<QMouseEvent*>(event)->button());
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(Qt::MouseButton)> onRelease_;
};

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

void VykNimbrelForm::buildSettingsPanelControls() {
  connect(setupNetwork->ButtNetPath, &QPushButton::clicked, this, &VykNimbrelForm::ButtNetPath_Click);
  connect(setupScript->ButtScriptPathSAFE, &QPushButton::clicked, this, &VykNimbrelForm::ButtScriptPathSAFE_Click);
  connect(setupScript->ButtScriptPathUNSAFE, &QPushButton::clicked, this, &VykNimbrelForm::ButtScriptPathUNSAFE_Click);
  connect(setupGraph->ButtGraphImagePath, &QPushButton::clicked, this, &VykNimbrelForm::ButtGraphImagePath_Click);

  // Unsafe-level boxes: every change, by the user or by code.
  for (CheckTriple* boxes : {&unsafe->CheckCloud, &unsafe->CheckRain, &unsafe->CheckWind, &unsafe->CheckDay, &unsafe->CheckHumidity, &unsafe->CheckPressure}) {
    for (QCheckBox* box : *boxes) {
      box->setAutoFillBackground(true);
      connect(box, &QCheckBox::stateChanged, this, [this, boxes] { CheckArray_Click(*boxes); });
    }
    PaintCheckArray(*boxes);
  }
  // Level labels and the Unknown colour.
  const std::pair<LabelTriple*, CheckTriple*> levels[] = {{&limits->ColorCloud, &unsafe->CheckCloud}, {&limits->ColorRain, &unsafe->CheckRain},
                                                          {&limits->ColorWind, &unsafe->CheckWind},   {&limits->ColorDay, &unsafe->CheckDay},
                                                          {&limits->ColorHumidity, &unsafe->CheckHumidity},
                                                          {&limits->ColorPressure, &unsafe->CheckPressure}};
  for (const auto& [labels, boxes] : levels)
    for (int i = 0; i < 3; ++i)
      (*labels)[i]->installEventFilter(new ReleaseFilter((*labels)[i], [this, labels = labels, boxes = boxes, i](Qt::MouseButton b) {
        LevelLabel_MouseUp(*labels, *boxes, i, b);
      }));
  limits->LblUnknowColor[0]->installEventFilter(
      new ReleaseFilter(limits->LblUnknowColor[0], [this](Qt::MouseButton b) { LblUnknowColor_MouseUp(0, b); }));

  // Names typed into the panel that must be plain file names.
  const std::pair<QLineEdit*, QString*> plainNames[] = {{setupNetwork->FileNameCCDAP4, &panelUi_.lastGoodDataFileName_},
                                                        {setupScript->ScriptFileSAFE, &panelUi_.lastGoodScriptSafe_},
                                                        {setupScript->ScriptFileUNSAFE, &panelUi_.lastGoodScriptUnsafe_}};
  for (const auto& [edit, lastGood] : plainNames)
    connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, lastGood = lastGood] { checkPlainFileName(edit, *lastGood); });
  setupNetwork->FileName->setValidator(new RecordFileNameValidator(setupNetwork->FileName));

}

std::optional<double> VykNimbrelForm::ReplyTimeoutFloorForTests;

// ---- Role ------------------------------------------------------------------

void VykNimbrelForm::applyControlChanges(const QList<ControlChange>& changes) {
  QWidget* root = centralWidget();
  for (const ControlChange& c : changes) {
    QWidget* w = root->findChild<QWidget*>(c.control);
    if (!w) continue;  // a control this window does not have (yet)
    switch (c.kind) {
      case ControlChange::Visible: w->setVisible(c.flag); break;
      case ControlChange::Enabled: w->setEnabled(c.flag); break;
      case ControlChange::Caption:
        if (auto* label = qobject_cast<QLabel*>(w)) {
          label->setText(c.text);
          // An emptied caption leaves no blank row where its controls were.
          label->setVisible(!c.text.isEmpty());
        }
        break;
      case ControlChange::Select:
        if (auto* option = qobject_cast<QAbstractButton*>(w)) option->setChecked(true);
        break;
    }
  }
}

void VykNimbrelForm::NBRole_Click(int) {
  const bool master = setupNetwork->NBRole[0]->isChecked();
  setupDevice->DarkReference->setEnabled(master);
  if (setupNetwork->NBRole[1]->isChecked() || master) {
    station.run.DeviceMode = master ? QStringLiteral("MASTER") : QStringLiteral("REMOTE");
    if (!master) setupNetwork->LblNetPath->setText(station.run.NetPathRemote);
    setWindowTitle(roleCaption(station.run.DeviceMode, VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION));
    applyControlChanges(roleLayoutChanges(master));
    if (master && station.run.DeviceInitialized != 3) {
      if (initializationRunning()) {
        // The initialisation under way answers for this one: never nested.
        std::fprintf(stderr, "Vyk_Nimbrel: role switch during the initialisation; no second one started\n");
      } else {
        station.run.DeviceInitialized = 3;
        TimerInitialization_Timer();
      }
    }
  }
  ShowNetPathForRole();
}

void VykNimbrelForm::ShowNetPathForRole() {
  setupNetwork->LblNetPath->setText(setupNetwork->NBRole[0]->isChecked() ? station.run.NetPathMaster : station.run.NetPathRemote);
}

void VykNimbrelForm::SetSettingsEnabled(bool enable) {
  applyControlChanges(settingsEnabledChanges(enable, setupNetwork->NBRole[0]->isChecked()));
}

// ---- Folder buttons ----------------------------------------------------------

void VykNimbrelForm::ButtNetPath_Click() {
  const QString folder =
      VykNimbrelBas::BrowseForFolder(this, QStringLiteral("Select a folder to store the data file."), setupNetwork->LblNetPath->text());
  if (folder.isEmpty()) return;
  (setupNetwork->NBRole[0]->isChecked() ? station.run.NetPathMaster : station.run.NetPathRemote) = folder;
  setupNetwork->LblNetPath->setText(folder);
}

void VykNimbrelForm::ButtScriptPathSAFE_Click() {
  const QString folder =
      VykNimbrelBas::BrowseForFolder(this, QStringLiteral("Select a folder of the script file."), setupScript->ScriptPathSAFE->text());
  if (!folder.isEmpty()) setupScript->ScriptPathSAFE->setText(folder);
}

void VykNimbrelForm::ButtScriptPathUNSAFE_Click() {
  const QString folder =
      VykNimbrelBas::BrowseForFolder(this, QStringLiteral("Select a folder of the script file."), setupScript->ScriptPathUNSAFE->text());
  if (!folder.isEmpty()) setupScript->ScriptPathUNSAFE->setText(folder);
}

void VykNimbrelForm::ButtGraphImagePath_Click() {
  const QString folder = VykNimbrelBas::BrowseForFolder(this, QStringLiteral("Select a folder to store the graphs' images."),
                                                        setupGraph->GraphImagePath->text());
  if (!folder.isEmpty()) setupGraph->GraphImagePath->setText(folder);
}

void VykNimbrelForm::checkPlainFileName(QLineEdit* edit, QString& lastGood) {
  const QString name = edit->text();
  if (name.isEmpty() || fileNameProblem(name).isEmpty()) {
    lastGood = name;
    return;
  }
  const QString problem = fileNameProblem(name);
  edit->setText(lastGood);
  ShowMessageBox(problem + QStringLiteral("."), kStyleOk, QString());
}

// ---- Thresholds ----------------------------------------------------------------

void VykNimbrelForm::connectThresholdRules() {
  const std::pair<ThresholdArray, NumberTriple*> arrays[] = {{ThresholdArray::Cloud, &limits->CloudLimit},
                                                             {ThresholdArray::Rain, &limits->RainLimit},
                                                             {ThresholdArray::Day, &limits->DayLimit},
                                                             {ThresholdArray::Wind, &limits->WindLimit}};
  for (const auto& [array, fields] : arrays)
    for (int i = 0; i < 3; ++i)
      connect((*fields)[i], &VykGetNumber::Validate, this,
              [this, array = array, i](bool& cancel) { thresholdValidate(array, i, cancel); });
  // The clamps act on every value written by code, and on a typed value when
  // the user leaves the field (a clamp on every key would turn the first
  // digit of "60" into 10).
  const std::pair<ClampedSetting, VykGetNumber*> clamped[] = {
      {ClampedSetting::UnknownNoReading, limits->UnknownNoReading}, {ClampedSetting::UnknownRS232NoError, limits->UnknownRS232NoError},
      {ClampedSetting::CalcWindAvg, setupDevice->CalcWindAvg},           {ClampedSetting::PORTTimeout, setupDevice->PORTTimeout},
      {ClampedSetting::COMTimeout, setupDevice->COMTimeout}};
  for (const auto& [setting, field] : clamped) {
    auto clamp = [setting = setting, field = field] {
      const double v = field->Value();
      double c = clampSetting(setting, v);
      if (setting == ClampedSetting::PORTTimeout && ReplyTimeoutFloorForTests)
        c = std::max(v, *ReplyTimeoutFloorForTests);
      if (c != v) field->setValue(c);
    };
    connect(field, &VykGetNumber::Change, this, [field = field, clamp] {
      if (!field->textField()->hasFocus()) clamp();
    });
    connect(field, &VykGetNumber::Validate, this, [clamp](bool&) { clamp(); });
  }
}

void VykNimbrelForm::thresholdValidate(ThresholdArray array, int index, bool& cancel) {
  const NumberTriple* fields = nullptr;
  const LabelTriple* labels = nullptr;
  switch (array) {
    case ThresholdArray::Cloud: fields = &limits->CloudLimit; labels = &limits->ColorCloud; break;
    case ThresholdArray::Rain: fields = &limits->RainLimit; labels = &limits->ColorRain; break;
    case ThresholdArray::Day: fields = &limits->DayLimit; labels = &limits->ColorDay; break;
    case ThresholdArray::Wind: fields = &limits->WindLimit; labels = &limits->ColorWind; break;
  }
  const ThresholdValues values = {(*fields)[0]->Value(), (*fields)[1]->Value(), (*fields)[2]->Value()};
  const LevelDescriptions names = {(*labels)[0]->text(), (*labels)[1]->text(), (*labels)[2]->text()};
  const auto message = thresholdRuleMessage(array, index, values, names, limits->UnknownDayGT->Value(), (*fields)[index]->Separators());
  if (!message) return;
  ShowMessageBox(*message, kStyleOk, QString());
  cancel = true;
}

// ---- Unsafe-level boxes -------------------------------------------------------

void VykNimbrelForm::CheckArray_Click(CheckTriple& boxes) {
  const UnsafeBoxValues now = {CheckBoxValue(boxes[0]), CheckBoxValue(boxes[1]), CheckBoxValue(boxes[2])};
  const UnsafeBoxValues implied = unsafeBoxesImplied(now);
  // The write runs this handler once more, which finds nothing to change.
  if (implied[2] != now[2]) setCheckBoxValue(boxes[2], implied[2]);
  PaintCheckArray(boxes);
}

void VykNimbrelForm::PaintCheckArray(CheckTriple& boxes) {
  for (QCheckBox* box : boxes) {
    const bool unsafe = CheckBoxValue(box) == 1;
    const ColourRef colour = unsafe ? kColourRed : colorToRef(QApplication::palette(box).color(QPalette::Button));
    // The style paints a check box's background only through a style sheet;
    // the palette (set after it, which it would restore) keeps the colour.
    box->setStyleSheet(unsafe ? QStringLiteral("QCheckBox { background-color: %1; }").arg(colorFromRef(colour).name())
                              : QString());
    setBackColourRef(box, colour);
  }
}

// ---- Level colours and descriptions ------------------------------------------------

void VykNimbrelForm::runPanelDialog(QDialog& dialog) {
  if (hooks.PanelDialogRunner) {
    hooks.PanelDialogRunner(dialog);
    return;
  }
  platform::execModal(dialog);
}

void VykNimbrelForm::LevelLabel_MouseUp(LabelTriple& labels, CheckTriple& boxes, int index, Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  const QPointer<VykNimbrelForm> self(this);
  {
    VykColor chooser(this);
    // Beside the label, its right edge at the label's left edge.
    const QPoint at = labels[index]->mapToGlobal(QPoint(0, 0));
    chooser.move(at.x() - chooser.width(), frameGeometry().top() + (height() - chooser.height()) / 2);
    chooser.Def_Label(labels[index], limits->FocRect);
    chooser.Def_Check(boxes[index]);
    chooser.Def_Mode(0);
    runPanelDialog(chooser);
  }
  if (!self || !station.run.IsRunning) return;
  if (&labels == &limits->ColorCloud) UpdateCloudGraph();
  else if (&labels == &limits->ColorRain) UpdateRainGraph();
  else if (&labels == &limits->ColorWind) UpdateWindGraph();
  else if (&labels == &limits->ColorDay) UpdateDayGraph();
  else if (&labels == &limits->ColorHumidity) UpdateHumidityGraph();
  else if (&labels == &limits->ColorPressure) UpdatePressureGraph();
}

void VykNimbrelForm::LblUnknowColor_MouseUp(int index, Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  VykColor chooser(this);
  const QPoint at = limits->LblUnknowColor[index]->mapToGlobal(QPoint(0, 0));
  chooser.move(at.x() - chooser.width(), at.y());
  chooser.Def_Label(limits->LblUnknowColor[0], limits->FocRect2);
  chooser.Def_Mode(1);
  runPanelDialog(chooser);
}

namespace {
// The editor on a caption, centred over the window.
void placeElectConst(VykElectConst& editor, const QString& caption, const QRect& main) {
  editor.NewValue->setText(caption);
  editor.move(main.left() + (main.width() - editor.width()) / 2, main.top() + (main.height() - editor.height()) / 2);
}
}  // namespace

void VykNimbrelForm::ModifyField(QLabel* label) {
  VykElectConst editor(this);
  editor.EditedLabel = label;
  placeElectConst(editor, label ? label->text() : QString(), frameGeometry());
  runPanelDialog(editor);
}

bool VykNimbrelForm::ModifyFieldWithoutWaiting(const QString& caption, std::function<void(const QString&)> accepted) {
  if (clientFieldEditor_) return false;
  auto* editor = new VykElectConst(this);
  editor->setAttribute(Qt::WA_DeleteOnClose);
  placeElectConst(*editor, caption, frameGeometry());
  connect(editor, &QDialog::accepted, this, [editor, accepted = std::move(accepted)] { accepted(editor->NewValue->Text()); });
  connect(editor, &QDialog::finished, this, [this] { clientFieldEditor_ = nullptr; });
  clientFieldEditor_ = editor;
  // Modal to the window, but shown without a wait of its own.
  editor->open();
  return true;
}

}  // namespace vyk
