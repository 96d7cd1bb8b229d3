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

#include "controls/browse_for_folder.h"
#include "dialogs/vyk_color.h"
#include "dialogs/vyk_elect_const.h"
#include "outputs/output_format.h"
#include "platform/modal_dialog.h"
#include "base/helpers.h"
#include "settings/settings_panel_rules.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "settings/settings_model.h"
#include "window/vyk_nimbrel_form.h"
#include <QButtonGroup>
#include <QRadioButton>
#include "measure/conversions.h"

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
      if (cycle().initializationRunning()) {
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
  settingsModel().setValue(setupNetwork->NBRole[0]->isChecked() ? QStringLiteral("NetPathMaster") : QStringLiteral("NetPathRemote"),
                           folder);
  setupNetwork->LblNetPath->setText(folder);
}

void VykNimbrelForm::ButtScriptPathSAFE_Click() {
  const QString folder =
      VykNimbrelBas::BrowseForFolder(this, QStringLiteral("Select a folder of the script file."), setupScript->ScriptPathSAFE->text());
  if (!folder.isEmpty()) writeSettingOf(setupScript->ScriptPathSAFE, SettingKind::Text, folder);
}

void VykNimbrelForm::ButtScriptPathUNSAFE_Click() {
  const QString folder =
      VykNimbrelBas::BrowseForFolder(this, QStringLiteral("Select a folder of the script file."), setupScript->ScriptPathUNSAFE->text());
  if (!folder.isEmpty()) writeSettingOf(setupScript->ScriptPathUNSAFE, SettingKind::Text, folder);
}

void VykNimbrelForm::ButtGraphImagePath_Click() {
  const QString folder = VykNimbrelBas::BrowseForFolder(this, QStringLiteral("Select a folder to store the graphs' images."),
                                                        setupGraph->GraphImagePath->text());
  if (!folder.isEmpty()) writeSettingOf(setupGraph->GraphImagePath, SettingKind::Text, folder);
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
    chooser.Def_Writer(labelSettingWriter(labels[index]));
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
  chooser.Def_Writer(labelSettingWriter(limits->LblUnknowColor[0]));
  chooser.Def_Mode(1);
  runPanelDialog(chooser);
}

std::function<void(ColourRef, const QString*)> VykNimbrelForm::labelSettingWriter(QLabel* label) {
  return [this, label = QPointer<QLabel>(label)](ColourRef colour, const QString* description) {
    if (!label) return;
    if (!writeSettingOf(label, SettingKind::Colour, colour)) setBackColourRef(label, colour);
    if (description && !writeSettingOf(label, SettingKind::Text, *description)) label->setText(*description);
  };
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

// --------------------------------------------------------------------------
// The unit options of the main window and the rules that keep the Unknown
// thresholds beyond the level thresholds.

namespace vyk {

namespace {

// Sets a flag for the life of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

const QChar kOrdinalIndicator(0xBA);  // "º", not the degree sign

}  // namespace

void VykNimbrelForm::connectConditionRules() {
  if (panelUi_.conditionRulesConnected_) return;
  panelUi_.conditionRulesConnected_ = true;
  // Every option array is one group, whatever panel holds it: automatic
  // exclusivity spans all the option buttons below one parent, so an image
  // quality chosen in the settings panel would clear the role or the relay
  // mode beside it.
  auto group = [this](auto& options) {
    auto* g = new QButtonGroup(this);
    for (QAbstractButton* b : options) g->addButton(b);
  };
  group(setupDevice->UnitsTemp);
  group(setupDevice->UnitsSpeed);
  group(setupDevice->SWAnemoModel);
  group(setupNetwork->NBRole);
  group(unsafe->SWRole);
  group(setupGraph->ImageQuality);
  group(setupNetwork->RecOption);
  for (int i = 0; i < static_cast<int>(setupDevice->UnitsTemp.size()); ++i)
    connect(setupDevice->UnitsTemp[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsTemp_Click(i);
    });
  for (int i = 0; i < static_cast<int>(setupDevice->UnitsSpeed.size()); ++i)
    connect(setupDevice->UnitsSpeed[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsSpeed_Click(i);
    });
  // The role switch acts from the load on (the load applies the stored role
  // once, after the relay mode).
  for (int i = 0; i < static_cast<int>(setupNetwork->NBRole.size()); ++i)
    connect(setupNetwork->NBRole[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on && !LoadingSettings) NBRole_Click(i);
    });
  connectThresholdRules();
  connect(limits->UnknowCloudGT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknowCloudGT_Change);
  connect(limits->UnknowRainLT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknowRainLT_Change);
  connect(limits->UnknownDayGT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknownDayGT_Change);
}

// Option 0 selected: Celsius; otherwise Fahrenheit. The values held in the
// other unit are converted into the new one, the stored points of the cloud
// and temperature graphs too.
void VykNimbrelForm::UnitsTemp_Click(int) {
  const QString unit = setupDevice->UnitsTemp[0]->isChecked() ? QStringLiteral("C") : QStringLiteral("F");
  const QString old = unit == QLatin1String("C") ? QStringLiteral("F") : QStringLiteral("C");
  device.UnitTempStr = unit;
  device.UnitTempText = QString(kOrdinalIndicator) + unit;
  auto convert = [&](double x) { return ConvertTemperature(old, unit, x); };
  // A converted value the field cannot hold becomes the largest it holds.
  for (VykGetNumber* field : limits->CloudLimit) field->setValue(convert(field->Value()));
  // Its change rule mirrors it into CloudLimit(2) once more.
  limits->UnknowCloudGT->setValue(convert(limits->UnknowCloudGT->Value()));
  settingsModel().setValue(QStringLiteral("GraphTempMax"), convert(exchange.GraphTempMax));
  settingsModel().setValue(QStringLiteral("GraphTempMin"), convert(exchange.GraphTempMin));
  if (setupDevice->Label8[13]) setupDevice->Label8[13]->setText(device.UnitTempText);
  convertTemperatureStore(station.graphStore(GraphKind::Temp), old, unit);
  convertTemperatureStore(station.graphStore(GraphKind::Cloud), old, unit);
}

// The first selected option gives the unit and the wind thresholds' unit
// captions; none selected keeps them. While the settings load runs, the stored
// thresholds are already in the stored unit: nothing is converted.
void VykNimbrelForm::UnitsSpeed_Click(int) {
  static const char* const codes[4] = {"K", "M", "m", "k"};
  for (int i = 0; i < 4; ++i) {
    if (setupDevice->UnitsSpeed[i]->isChecked()) {
      device.UnitSpeedStr = QString::fromLatin1(codes[i]);
      for (int k = 34; k <= 36; ++k)
        if (setupGraph->Label7[k]) setupGraph->Label7[k]->setText(setupDevice->UnitsSpeed[i]->text());
      break;
    }
  }
  if (LoadingSettings) {
    device.PrevUnitSpeedStr = device.UnitSpeedStr;
    return;
  }
  const QString from = device.PrevUnitSpeedStr;
  const QString to = device.UnitSpeedStr;
  // WindLimit(2) is the ceiling of plausible readings: the same number in
  // every unit.
  for (int i = 0; i < 2; ++i) limits->WindLimit[i]->setValue(ConvertSpeed(from, to, limits->WindLimit[i]->Value()));
  std::vector<double>& window = unit().WindAverageBuffer;
  for (size_t i = 1; i < window.size(); ++i) window[i] = ConvertSpeed(from, to, window[i]);
  convertSpeedStore(station.graphStore(GraphKind::Wind), from, to);
  device.PrevUnitSpeedStr = to;
}

// The couplings of the Unknown thresholds. The correcting write comes back
// here and is ignored, so one change runs each coupling once; the mirror
// takes the value the field holds (a value too large for it is held as the
// largest it can show).
void VykNimbrelForm::UnknowCloudGT_Change() {
  if (panelUi_.unknownRuleRunning_) return;
  FlagScope running(panelUi_.unknownRuleRunning_);
  const UnknownCoupling c = cloudUnknownCoupling(limits->CloudLimit[1]->Value(), limits->UnknowCloudGT->Value());
  if (c.correctedUnknown) limits->UnknowCloudGT->setValue(*c.correctedUnknown);
  limits->CloudLimit[2]->setValue(limits->UnknowCloudGT->Value());
}

void VykNimbrelForm::UnknowRainLT_Change() {
  if (panelUi_.unknownRuleRunning_) return;
  FlagScope running(panelUi_.unknownRuleRunning_);
  const UnknownCoupling c = rainUnknownCoupling(limits->RainLimit[1]->Value(), limits->UnknowRainLT->Value());
  if (c.correctedUnknown) limits->UnknowRainLT->setValue(*c.correctedUnknown);
  limits->RainLimit[2]->setValue(limits->UnknowRainLT->Value());
}

// DayLimit(2) is a threshold of its own: no mirror.
void VykNimbrelForm::UnknownDayGT_Change() {
  if (panelUi_.unknownRuleRunning_) return;
  FlagScope running(panelUi_.unknownRuleRunning_);
  const UnknownCoupling c = dayUnknownCoupling(limits->DayLimit[0]->Value(), limits->UnknownDayGT->Value());
  if (c.correctedUnknown) limits->UnknownDayGT->setValue(*c.correctedUnknown);
}

}  // namespace vyk
