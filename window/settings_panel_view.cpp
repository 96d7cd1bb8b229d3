// The settings pages' own behaviour: the role switch's layout and the lock of
// the running device, the threshold checks, the unsafe-level boxes, the level
// colours and descriptions, the script folder buttons and the unit captions. What
// follows a setting (the units' conversions, the role's consequences, the
// Unknown thresholds' couplings) is the station core's reaction to the
// model's change. The rules are pure code (role_layout.h, threshold_rules.h,
// settings_panel_rules.h); this file applies them to the controls.

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QEvent>
#include <QFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QPointer>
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
  connect(p_.setupScript.ButtScriptPathSAFE, &QPushButton::clicked, this, &SettingsPanelView::ButtScriptPathSAFE_Click);
  connect(p_.setupScript.ButtScriptPathUNSAFE, &QPushButton::clicked, this, &SettingsPanelView::ButtScriptPathUNSAFE_Click);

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
    if (index == settingIndex(Setting::CloudLimit_2)) showCloudLimit2();
  });
  showCloudLimit2();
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
  const std::pair<QLineEdit*, QString*> plainNames[] = {{p_.setupScript.ScriptFileSAFE, &lastGoodScriptSafe_},
                                                        {p_.setupScript.ScriptFileUNSAFE, &lastGoodScriptUnsafe_}};
  for (const auto& [edit, lastGood] : plainNames)
    connect(edit, &QLineEdit::editingFinished, this, [this, edit = edit, lastGood = lastGood] { checkPlainFileName(edit, *lastGood); });
  // The design's speed unit after the wind thresholds; the settings load
  // moves it.
  for (QLabel* unit : p_.windSpeedUnits) unit->setText(p_.setupDevice.UnitsSpeed[3]->text());

}

// ---- Role ------------------------------------------------------------------

void SettingsPanelView::applyControlChanges(const QList<ControlChange>& changes) {
  for (QWidget* page : std::initializer_list<QWidget*>{&p_.limits, &p_.unsafe, &p_.setupDevice, &p_.setupScript})
    applyPanelChanges(*page, changes);
}

void SettingsPanelView::applyLayout(const QList<ControlChange>& changes) {
  applyControlChanges(changes);
  host_.applyToOtherViews(changes);
}

// The station core has put the station in the role the model selects (and
// asked for the re-initialisation a change to MASTER needs); the window lays
// itself out for it.
void SettingsPanelView::NBRole_Click(int) {
  const bool master = model_.flag(Setting::NBRole_0);
  p_.setupDevice.DarkReference->setEnabled(master);
  if (model_.flag(Setting::NBRole_1) || master) {
    window_.setWindowTitle(roleCaption(station_.run.DeviceMode, VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION));
    applyLayout(roleLayoutChanges(master));
  }
  host_.ShowNetPathForRole();
}

void SettingsPanelView::SetSettingsEnabled(bool enable) {
  applyLayout(settingsEnabledChanges(enable, model_.flag(Setting::NBRole_0)));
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

void SettingsPanelView::restoreStartAtLogon(bool ticked) {
  QCheckBox* box = p_.setupDevice.CheckStartApp;
  const QSignalBlocker quiet(box);
  box->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
}

void SettingsPanelView::showCloudTempFactorValues(const CloudTempFactors& factors) {
  SetupDevicePanel& page = p_.setupDevice;
  VykGetNumber* const entries[] = {page.CloudTempK1, page.CloudTempK2, page.CloudTempK3, page.CloudTempK4,
                                   page.CloudTempK5, page.CloudTempK6, page.CloudTempK7};
  const double values[] = {factors.K1, factors.K2, factors.K3, factors.K4, factors.K5, factors.K6, factors.K7};
  for (int k = 0; k < 7; ++k)
    if (entries[k]) entries[k]->setValue(values[k]);
}

QSignalBlocker SettingsPanelView::blockPortListHandlers() { return QSignalBlocker(p_.setupDevice.COMPort); }

void SettingsPanelView::showUnsafeLevelBoxes(bool visible) {
  for (CheckTriple* triple : {&p_.unsafe.CheckCloud, &p_.unsafe.CheckRain, &p_.unsafe.CheckWind, &p_.unsafe.CheckDay,
                              &p_.unsafe.CheckHumidity, &p_.unsafe.CheckPressure})
    for (QCheckBox* box : *triple)
      if (box) box->setVisible(visible);
  p_.unsafe.LblLocalControl->setVisible(!visible);
}

void SettingsPanelView::withUnitOptionsQuiet(UnitOptions options, const std::function<void()>& body) {
  SetupDevicePanel& page = p_.setupDevice;
  const std::span<QRadioButton* const> buttons =
      options == UnitOptions::Temperature ? std::span<QRadioButton* const>(page.UnitsTemp) : std::span<QRadioButton* const>(page.UnitsSpeed);
  std::vector<QSignalBlocker> quiet;
  quiet.reserve(buttons.size());
  for (QRadioButton* b : buttons) quiet.emplace_back(b);
  body();
}

void SettingsPanelView::showFixedLimit2(int magnitude, double value) {
  LimitsPanel& page = p_.limits;
  const std::array<NumberTriple*, 6> limitFields = {&page.CloudLimit, &page.RainLimit,     &page.WindLimit,
                                                    &page.DayLimit,   &page.HumidityLimit, &page.PressureLimit};
  (*limitFields[static_cast<std::size_t>(magnitude)])[2]->setValue(value);
}

void SettingsPanelView::showUnsafeBoxCaptions(int magnitude) {
  const LevelSettings& levels = kLevelSettings[static_cast<std::size_t>(magnitude)];
  for (int level = 0; level < 3; ++level)
    unsafeBoxOf(magnitude, level)->setText(model_.text(levels.name[static_cast<std::size_t>(level)]));
}

// In window units (twips, 15 to the pixel).
void SettingsPanelView::fitDevicePageScroll(bool first) {
  SetupDevicePanel& page = p_.setupDevice;
  QScrollBar* v = page.VScrol;
  const int innerHeight = page.scroller->PicFrame->contentsRect().height() * 15;
  v->setRange(15, std::max(15, page.scroller->Picture3->height() * 15 - innerHeight));
  v->setSingleStep(15);
  v->setPageStep(300);
  if (!first) return;
  v->setValue(model_.whole(Setting::SavedVScrollPos));
  // From here on the bar's position is what the close writes back: a stored
  // position out of the bar's range becomes the one the bar took.
  model_.setValue(Setting::SavedVScrollPos, v->value());
  page.scroller->follow();
  connect(v, &QScrollBar::valueChanged, this, [this](int value) { model_.setValue(Setting::SavedVScrollPos, value); });
}

void SettingsPanelView::showLocalControl(const QString& text) { p_.unsafe.LblLocalControl->setText(text); }

void SettingsPanelView::setWindControlsShown(bool wind) {
  auto setShown = [](QWidget* w, bool shown) {
    if (w) w->setVisible(shown);
  };
  LimitsPanel& limits = p_.limits;
  for (int i = 0; i < 3; ++i) {
    setShown(limits.ColorWind[i], wind);
    setShown(limits.WindLimit[i], wind);
    setShown(p_.unsafe.CheckWind[i], wind);
    setShown(limits.Label2[14 + i], wind);
    setShown(p_.windSpeedUnits[static_cast<std::size_t>(i)], wind);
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

void SettingsPanelView::checkPlainFileName(QLineEdit* edit, QString& lastGood) {
  if (const std::optional<QString> refusal = keepPlainFileName(*edit, lastGood))
    host_.ShowMessageBox(*refusal, kStyleOk, QString());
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
  const std::optional<QString> message = thresholdRefusal(*(*fields)[index]);
  if (!message) return;
  host_.ShowMessageBox(*message, kStyleOk, QString());
  cancel = true;
}

std::optional<QString> SettingsPanelView::thresholdRefusal(const VykGetNumber& field) const {
  const std::pair<ThresholdArray, const NumberTriple*> arrays[] = {{ThresholdArray::Cloud, &p_.limits.CloudLimit},
                                                                   {ThresholdArray::Rain, &p_.limits.RainLimit},
                                                                   {ThresholdArray::Day, &p_.limits.DayLimit},
                                                                   {ThresholdArray::Wind, &p_.limits.WindLimit}};
  for (const auto& [array, fields] : arrays)
    for (int i = 0; i < 3; ++i)
      if ((*fields)[static_cast<std::size_t>(i)] == &field)
        // The model holds the other thresholds and the level names the
        // fields and labels show; the field left, the value it shows, which
        // is entered only when the order holds.
        return thresholdRuleMessage(model_, array, i, field.separators(), field.Value());
  return std::nullopt;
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
    if (&labels == levelLabels && host_.UpdateGraph) host_.UpdateGraph(kind);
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
  // Every option array is one group (each view groups those of its pages,
  // optionGroup): automatic exclusivity spans all the option buttons below
  // one parent, so an image quality chosen in the settings panel would clear
  // the role or the relay mode beside it.
  optionGroup(p_.setupDevice.UnitsTemp, this);
  optionGroup(p_.setupDevice.UnitsSpeed, this);
  optionGroup(p_.setupDevice.SWAnemoModel, this);
  optionGroup(p_.unsafe.SWRole, this);
  for (int i = 0; i < static_cast<int>(p_.setupDevice.UnitsTemp.size()); ++i)
    connect(p_.setupDevice.UnitsTemp[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsTemp_Click(i);
    });
  for (int i = 0; i < static_cast<int>(p_.setupDevice.UnitsSpeed.size()); ++i)
    connect(p_.setupDevice.UnitsSpeed[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsSpeed_Click(i);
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
        if (QLabel* unit = p_.windSpeedUnits[static_cast<std::size_t>(k - 34)]) unit->setText(p_.setupDevice.UnitsSpeed[i]->text());
      break;
    }
  }
}

// CloudLimit(2) has no key: the model alone holds it (it follows the cloud
// Unknown threshold), and its field, bound to no row, shows it.
void SettingsPanelView::showCloudLimit2() { p_.limits.CloudLimit[2]->setValue(model_.number(Setting::CloudLimit_2)); }

}  // namespace vyk
