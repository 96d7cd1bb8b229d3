// The settings pages' own behaviour: the role switch's layout and the lock of
// the running device, the threshold checks, the unsafe-level boxes, the level
// colours and descriptions, the folder buttons and the unit captions. What
// follows a setting (the units' conversions, the role's consequences, the
// Unknown thresholds' couplings) is the station core's reaction to the
// model's change. The rules are pure code (role_layout.h, threshold_rules.h,
// settings_panel_rules.h); this file applies them to the controls.

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QPointer>
#include <QValidator>
#include <algorithm>

#include "controls/browse_for_folder.h"
#include "dialogs/vyk_color.h"
#include "dialogs/vyk_elect_const.h"
#include "measure/conversions.h"
#include "outputs/output_format.h"
#include "platform/modal_dialog.h"
#include "base/helpers.h"
#include "settings/settings_panel_rules.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"
#include "station/station.h"
#include "window/form_state.h"
#include "window/panels.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"
#include "window/vyk_nimbrel_bas.h"
#include <QButtonGroup>
#include <QRadioButton>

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

SettingsPanelView::SettingsPanelView(QMainWindow& window, Panels panels, Station& station, SettingsModel& model,
                                     const bool& loadingSettings, Host host)
    : window_(window),
      p_(panels),
      station_(station),
      model_(model),
      loadingSettings_(loadingSettings),
      host_(std::move(host)) {}

SettingsPanelView::~SettingsPanelView() = default;

void SettingsPanelView::connectPanels(SettingsBinding& binding) {
  binding_ = &binding;
  connect(p_.setupNetwork.ButtNetPath, &QPushButton::clicked, this, &SettingsPanelView::ButtNetPath_Click);
  connect(p_.setupScript.ButtScriptPathSAFE, &QPushButton::clicked, this, &SettingsPanelView::ButtScriptPathSAFE_Click);
  connect(p_.setupScript.ButtScriptPathUNSAFE, &QPushButton::clicked, this, &SettingsPanelView::ButtScriptPathUNSAFE_Click);
  connect(p_.setupGraph.ButtGraphImagePath, &QPushButton::clicked, this, &SettingsPanelView::ButtGraphImagePath_Click);

  // Unsafe-level boxes: painted as the model holds them, after every change
  // (the model keeps their rule).
  for (int m = 0; m < conditionMagnitudes().size(); ++m) {
    for (int level = 0; level < 3; ++level) {
      unsafeBoxOf(m, level)->setAutoFillBackground(true);
      unsafeBoxMagnitudes_.insert(settingIndex(kLevelSettings[static_cast<std::size_t>(m)].unsafe[static_cast<std::size_t>(level)]), m);
    }
    PaintCheckArray(m);
  }
  connect(&model_, &SettingsModel::changed, this, [this](int index) {
    if (const auto m = unsafeBoxMagnitudes_.constFind(index); m != unsafeBoxMagnitudes_.constEnd()) PaintCheckArray(*m);
    if (index == settingIndex(Setting::CloudLimit_2)) ShowCloudLimit2();
  });
  ShowCloudLimit2();
  // Level labels and the Unknown colour.
  const std::pair<LabelTriple*, CheckTriple*> levels[] = {{&p_.limits.ColorCloud, &p_.unsafe.CheckCloud}, {&p_.limits.ColorRain, &p_.unsafe.CheckRain},
                                                          {&p_.limits.ColorWind, &p_.unsafe.CheckWind},   {&p_.limits.ColorDay, &p_.unsafe.CheckDay},
                                                          {&p_.limits.ColorHumidity, &p_.unsafe.CheckHumidity},
                                                          {&p_.limits.ColorPressure, &p_.unsafe.CheckPressure}};
  for (const auto& [labels, boxes] : levels)
    for (int i = 0; i < 3; ++i)
      onMouseRelease(
          (*labels)[i],
          [this, labels = labels, boxes = boxes, i](Qt::MouseButton b) { LevelLabel_MouseUp(*labels, *boxes, i, b); }, this);
  onMouseRelease(p_.limits.LblUnknowColor[0], [this](Qt::MouseButton b) { LblUnknowColor_MouseUp(0, b); }, this);

  // Names typed into the panel that must be plain file names.
  const std::pair<QLineEdit*, QString*> plainNames[] = {{p_.setupNetwork.FileNameCCDAP4, &lastGoodDataFileName_},
                                                        {p_.setupScript.ScriptFileSAFE, &lastGoodScriptSafe_},
                                                        {p_.setupScript.ScriptFileUNSAFE, &lastGoodScriptUnsafe_}};
  for (const auto& [edit, lastGood] : plainNames)
    connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, lastGood = lastGood] { checkPlainFileName(edit, *lastGood); });
  p_.setupNetwork.FileName->setValidator(new RecordFileNameValidator(p_.setupNetwork.FileName));
  // The design's speed unit after the wind thresholds; the settings load
  // moves it.
  for (int k = 34; k <= 36; ++k) p_.setupGraph.Label7[k]->setText(p_.setupDevice.UnitsSpeed[3]->text());

}

// ---- Role ------------------------------------------------------------------

void SettingsPanelView::applyControlChanges(const QList<ControlChange>& changes) {
  QWidget* root = window_.centralWidget();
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

// The station core has put the station in the role the model selects (and
// asked for the re-initialisation a change to MASTER needs); the window lays
// itself out for it.
void SettingsPanelView::NBRole_Click(int) {
  const bool master = model_.flag(Setting::NBRole_0);
  p_.setupDevice.DarkReference->setEnabled(master);
  if (model_.flag(Setting::NBRole_1) || master) {
    if (!master) p_.setupNetwork.LblNetPath->setText(model_.text(Setting::NetPathRemote));
    window_.setWindowTitle(roleCaption(station_.run.DeviceMode, VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION));
    applyControlChanges(roleLayoutChanges(master));
  }
  ShowNetPathForRole();
}

void SettingsPanelView::ShowNetPathForRole() {
  p_.setupNetwork.LblNetPath->setText(model_.text(roleNetPathSetting(model_)));
}

void SettingsPanelView::SetSettingsEnabled(bool enable) {
  applyControlChanges(settingsEnabledChanges(enable, model_.flag(Setting::NBRole_0)));
}

void SettingsPanelView::showCloudTempFactors(bool show) {
  const CloudTempSetView v = CloudTempSet(show);
  SetupDevicePanel& page = p_.setupDevice;
  VykGetNumber* factors[] = {page.CloudTempK1, page.CloudTempK2, page.CloudTempK3, page.CloudTempK4, page.CloudTempK5, page.CloudTempK6, page.CloudTempK7};
  for (int k = 0; k < 7; ++k) {
    if (factors[k]) factors[k]->setVisible(v.factorsVisible);
    if (QLabel* caption = page.Label8[kFactorCaptionLabels[k]]) caption->setVisible(v.factorsVisible);
  }
  if (page.Label8[24]) page.Label8[24]->setText(v.factorsCaption);
}

void SettingsPanelView::showLineSettings(const QString& settings) { p_.setupDevice.Label3[3]->setText(settings); }

void SettingsPanelView::tickStartAtLogon() { p_.setupDevice.CheckStartApp->setCheckState(Qt::Checked); }

void SettingsPanelView::showWindControls(bool wind) {
  auto setShown = [](QWidget* w, bool shown) {
    if (w) w->setVisible(shown);
  };
  LimitsPanel& limits = p_.limits;
  for (int i = 0; i < 3; ++i) {
    setShown(limits.ColorWind[i], wind);
    setShown(limits.WindLimit[i], wind);
    setShown(p_.unsafe.CheckWind[i], wind);
    setShown(limits.Label2[14 + i], wind);
    setShown(p_.setupGraph.Label7[34 + i], wind);
    setShown(limits.Shape7[9 + i], wind);
    setShown(limits.Label16[i], !wind);
  }
  // The role is the settings model's, whoever chose it.
  const bool average = model_.flag(Setting::NBRole_0) && wind;
  setShown(p_.setupDevice.CalcWindAvg, average);
  setShown(p_.setupDevice.Label13, average);
  setShown(p_.setupDevice.Label8[36], average);
}

// ---- Folder buttons ----------------------------------------------------------

void SettingsPanelView::ButtNetPath_Click() {
  const QString folder =
      VykNimbrelBas::BrowseForFolder(&window_, QStringLiteral("Select a folder to store the data file."), p_.setupNetwork.LblNetPath->text());
  if (folder.isEmpty()) return;
  model_.setValue(roleNetPathSetting(model_), folder);
  ShowNetPathForRole();
}

void SettingsPanelView::ButtScriptPathSAFE_Click() {
  const QString folder =
      VykNimbrelBas::BrowseForFolder(&window_, QStringLiteral("Select a folder of the script file."), p_.setupScript.ScriptPathSAFE->text());
  if (!folder.isEmpty()) binding_->writeSettingOf(p_.setupScript.ScriptPathSAFE, SettingKind::Text, folder);
}

void SettingsPanelView::ButtScriptPathUNSAFE_Click() {
  const QString folder =
      VykNimbrelBas::BrowseForFolder(&window_, QStringLiteral("Select a folder of the script file."), p_.setupScript.ScriptPathUNSAFE->text());
  if (!folder.isEmpty()) binding_->writeSettingOf(p_.setupScript.ScriptPathUNSAFE, SettingKind::Text, folder);
}

void SettingsPanelView::ButtGraphImagePath_Click() {
  const QString folder = VykNimbrelBas::BrowseForFolder(&window_, QStringLiteral("Select a folder to store the graphs' images."),
                                                        p_.setupGraph.GraphImagePath->text());
  if (!folder.isEmpty()) binding_->writeSettingOf(p_.setupGraph.GraphImagePath, SettingKind::Text, folder);
}

void SettingsPanelView::checkPlainFileName(QLineEdit* edit, QString& lastGood) {
  const std::optional<QString> refusal = plainFileNameRefusal(edit->text());
  if (!refusal) {
    lastGood = edit->text();
    return;
  }
  edit->setText(lastGood);
  host_.showMessageBox(*refusal, kStyleOk, QString());
}

// ---- Thresholds ----------------------------------------------------------------

void SettingsPanelView::connectThresholdRules() {
  const std::pair<ThresholdArray, NumberTriple*> arrays[] = {{ThresholdArray::Cloud, &p_.limits.CloudLimit},
                                                             {ThresholdArray::Rain, &p_.limits.RainLimit},
                                                             {ThresholdArray::Day, &p_.limits.DayLimit},
                                                             {ThresholdArray::Wind, &p_.limits.WindLimit}};
  for (const auto& [array, fields] : arrays)
    for (int i = 0; i < 3; ++i)
      connect((*fields)[i], &VykGetNumber::Validate, this,
              [this, array = array, i](bool& cancel) { thresholdValidate(array, i, cancel); });
  // The clamps of the counts and time-outs are the model's.
}

void SettingsPanelView::thresholdValidate(ThresholdArray array, int index, bool& cancel) {
  const NumberTriple* fields = nullptr;
  switch (array) {
    case ThresholdArray::Cloud: fields = &p_.limits.CloudLimit; break;
    case ThresholdArray::Rain: fields = &p_.limits.RainLimit; break;
    case ThresholdArray::Day: fields = &p_.limits.DayLimit; break;
    case ThresholdArray::Wind: fields = &p_.limits.WindLimit; break;
  }
  // The model holds what the fields and the level labels show.
  const auto message = thresholdRuleMessage(model_, array, index, (*fields)[index]->Separators());
  if (!message) return;
  host_.showMessageBox(*message, kStyleOk, QString());
  cancel = true;
}

// ---- Unsafe-level boxes -------------------------------------------------------

QCheckBox* SettingsPanelView::unsafeBoxOf(int magnitude, int level) const {
  CheckTriple* const boxes[] = {&p_.unsafe.CheckCloud, &p_.unsafe.CheckRain,     &p_.unsafe.CheckWind,
                                &p_.unsafe.CheckDay,   &p_.unsafe.CheckHumidity, &p_.unsafe.CheckPressure};
  return (*boxes[magnitude])[level];
}

void SettingsPanelView::PaintCheckArray(int magnitude) {
  for (int level = 0; level < 3; ++level) {
    QCheckBox* box = unsafeBoxOf(magnitude, level);
    const bool unsafe = model_.whole(kLevelSettings[static_cast<std::size_t>(magnitude)].unsafe[static_cast<std::size_t>(level)]) == 1;
    const ColourRef colour = unsafe ? kColourRed : colorToRef(QApplication::palette(box).color(QPalette::Button));
    // The style paints a check box's background only through a style sheet;
    // the palette (set after it, which it would restore) keeps the colour.
    box->setStyleSheet(unsafe ? QStringLiteral("QCheckBox { background-color: %1; }").arg(colorFromRef(colour).name())
                              : QString());
    setBackColourRef(box, colour);
  }
}

// ---- Level colours and descriptions ------------------------------------------------

void SettingsPanelView::runPanelDialog(QDialog& dialog) {
  if (dialogRunner_) {
    dialogRunner_(dialog);
    return;
  }
  platform::execModal(dialog);
}

void SettingsPanelView::LevelLabel_MouseUp(LabelTriple& labels, CheckTriple& boxes, int index, Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  const QPointer<SettingsPanelView> self(this);
  {
    VykColor chooser(&window_);
    // Beside the label, its right edge at the label's left edge.
    const QPoint at = labels[index]->mapToGlobal(QPoint(0, 0));
    chooser.move(at.x() - chooser.width(), window_.frameGeometry().top() + (window_.height() - chooser.height()) / 2);
    chooser.Def_Label(labels[index], p_.limits.FocRect);
    chooser.Def_Check(boxes[index]);
    chooser.Def_Writer(binding_->labelSettingWriter(labels[index]));
    chooser.Def_Mode(0);
    runPanelDialog(chooser);
  }
  if (!self || !station_.run.IsRunning) return;
  const std::pair<const LabelTriple*, GraphKind> graphs[] = {
      {&p_.limits.ColorCloud, GraphKind::Cloud}, {&p_.limits.ColorRain, GraphKind::Rain},
      {&p_.limits.ColorWind, GraphKind::Wind},   {&p_.limits.ColorDay, GraphKind::Day},
      {&p_.limits.ColorHumidity, GraphKind::Humidity}, {&p_.limits.ColorPressure, GraphKind::Pressure}};
  for (const auto& [levelLabels, kind] : graphs)
    if (&labels == levelLabels && host_.updateGraph) host_.updateGraph(kind);
}

void SettingsPanelView::LblUnknowColor_MouseUp(int index, Qt::MouseButton button) {
  if (button != Qt::RightButton) return;
  VykColor chooser(&window_);
  const QPoint at = p_.limits.LblUnknowColor[index]->mapToGlobal(QPoint(0, 0));
  chooser.move(at.x() - chooser.width(), at.y());
  chooser.Def_Label(p_.limits.LblUnknowColor[0], p_.limits.FocRect2);
  chooser.Def_Writer(binding_->labelSettingWriter(p_.limits.LblUnknowColor[0]));
  chooser.Def_Mode(1);
  runPanelDialog(chooser);
}

// ---- The unit options and the Unknown thresholds ------------------------------

void SettingsPanelView::connectConditionRules() {
  if (conditionRulesConnected_) return;
  conditionRulesConnected_ = true;
  // Every option array is one group, whatever panel holds it: automatic
  // exclusivity spans all the option buttons below one parent, so an image
  // quality chosen in the settings panel would clear the role or the relay
  // mode beside it.
  auto group = [this](auto& options) {
    auto* g = new QButtonGroup(this);
    for (QAbstractButton* b : options) g->addButton(b);
  };
  group(p_.setupDevice.UnitsTemp);
  group(p_.setupDevice.UnitsSpeed);
  group(p_.setupDevice.SWAnemoModel);
  group(p_.setupNetwork.NBRole);
  group(p_.unsafe.SWRole);
  group(p_.setupGraph.ImageQuality);
  group(p_.setupNetwork.RecOption);
  for (int i = 0; i < static_cast<int>(p_.setupDevice.UnitsTemp.size()); ++i)
    connect(p_.setupDevice.UnitsTemp[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsTemp_Click(i);
    });
  for (int i = 0; i < static_cast<int>(p_.setupDevice.UnitsSpeed.size()); ++i)
    connect(p_.setupDevice.UnitsSpeed[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsSpeed_Click(i);
    });
  // The role switch acts from the load on (the load applies the stored role
  // once, after the relay mode).
  for (int i = 0; i < static_cast<int>(p_.setupNetwork.NBRole.size()); ++i)
    connect(p_.setupNetwork.NBRole[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on && !loadingSettings_) NBRole_Click(i);
    });
  connectThresholdRules();
}

// The unit the model's options select (settings_panel_rules.h): the unit
// label after the Unknown threshold shows it. The station core has converted
// the values held in the other unit.
void SettingsPanelView::UnitsTemp_Click(int) {
  if (p_.setupDevice.Label8[13]) p_.setupDevice.Label8[13]->setText(temperatureUnitText(model_));
}

// The wind thresholds' unit captions show the first selected option; none
// selected keeps them. The station core has converted the values held in the
// old unit (never those of the settings load, held in the stored unit).
void SettingsPanelView::UnitsSpeed_Click(int) {
  for (std::size_t i = 0; i < kUnitsSpeed.size(); ++i) {
    if (model_.flag(kUnitsSpeed[i])) {
      for (int k = 34; k <= 36; ++k)
        if (p_.setupGraph.Label7[k]) p_.setupGraph.Label7[k]->setText(p_.setupDevice.UnitsSpeed[i]->text());
      break;
    }
  }
}

// CloudLimit(2) has no key: the model alone holds it (it follows the cloud
// Unknown threshold), and its field, bound to no row, shows it.
void SettingsPanelView::ShowCloudLimit2() { p_.limits.CloudLimit[2]->setValue(model_.number(Setting::CloudLimit_2)); }

}  // namespace vyk
