#pragma once
// The handlers of the settings pages ("Limits", "Unsafe" and the "Setup"
// pages): the role switch's layout and the lock of the running device, the
// unit captions, CloudLimit(2) shown from the model, the threshold checks, the
// unsafe-level boxes, the level colours and descriptions, the folder buttons
// and the plain file names. The rules are
// pure code (role_layout.h, threshold_rules.h, settings_panel_rules.h); the
// view applies them to the panels and writes the settings through the model.
//
// The view owns the "Limits" and "Unsafe" pages and the "Setup" / "Device"
// and "Setup" / "Script" pages. It also handles the image folder button and
// the image quality options of the "Setup" / "Graph" page (the graphs
// view's), and the role, the network folder and the file names of the
// "Setup" / "Network" page (the outputs view's).

#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <optional>

#include "controls/panel_controls.h"
#include "outputs/graph_scale.h"
#include "settings/role_layout.h"
#include "settings/threshold_rules.h"

class QCheckBox;
class QDialog;
class QLineEdit;
class QMainWindow;

namespace vyk {

class LimitsPanel;
class SettingsBinding;
class SettingsModel;
class SetupDevicePanel;
class SetupGraphPanel;
class SetupNetworkPanel;
class SetupScriptPanel;
class Station;
class UnsafePanel;

class SettingsPanelView : public QObject {
 public:
  // The pages the view works on: its own four and the two it shares.
  struct Panels {
    LimitsPanel& limits;
    UnsafePanel& unsafe;
    SetupDevicePanel& setupDevice;
    SetupGraphPanel& setupGraph;
    SetupNetworkPanel& setupNetwork;
    SetupScriptPanel& setupScript;
  };
  // What the view needs of the window and of the other views.
  struct Host {
    // A message box (kStyle... buttons); the button chosen.
    std::function<int(const QString& text, int style, const QString& title)> showMessageBox;
    // Draws a graph again (after a level colour changed while running).
    std::function<void(GraphKind kind)> updateGraph;
  };

  // `window` is the parent of the dialogs and carries the role's title;
  // `loadingSettings` is true while the settings load runs. The view is
  // made with its pages before the settings are bound to their controls, and
  // connects to them after (connectPanels), so that the binding's handlers
  // run first.
  SettingsPanelView(QMainWindow& window, Panels panels, Station& station, SettingsModel& model,
                    const bool& loadingSettings, Host host);
  ~SettingsPanelView() override;

  // Connects the pages' controls and the settings, and writes the settings
  // the pages' dialogs choose through `binding` (once).
  void connectPanels(SettingsBinding& binding);

  // The pages the view owns.
  LimitsPanel& limits() const { return p_.limits; }
  UnsafePanel& unsafe() const { return p_.unsafe; }
  SetupDevicePanel& setupDevice() const { return p_.setupDevice; }
  SetupScriptPanel& setupScript() const { return p_.setupScript; }

  // Groups the option arrays and connects the unit options, the role pair
  // and the threshold checks (once, by the load).
  void connectConditionRules();

  // The role pair: adapts the window to the MASTER or the REMOTE role the
  // station core has put the station in.
  void NBRole_Click(int index);
  // LblNetPath shows the network data folder of the selected role.
  void ShowNetPathForRole();
  // The sky correction's factors and their captions shown (true) or hidden,
  // and the caption of their heading.
  void showCloudTempFactors(bool show);
  // The port's line settings beside the port list.
  void showLineSettings(const QString& settings);
  // Ticks the start-at-log-on box (the run-at-log-on entry exists).
  void tickStartAtLogon();

  // Locks (false) the settings that must not change while the device runs,
  // unlocks (true) them after a stop.
  void SetSettingsEnabled(bool enable);
  // The wind rows of the "Limits" and "Unsafe" pages (with their speed unit)
  // shown with an anemometer (`wind`), the notices in their place without
  // one; the wind averaging field of a MASTER with an anemometer.
  void showWindControls(bool wind);

  // The unit options: the unit captions show the unit selected (the station
  // core converts the values held in the old unit).
  void UnitsTemp_Click(int index);
  void UnitsSpeed_Click(int index);

  // The unsafe-level boxes of one magnitude (Magnitude order) as the model
  // holds them: unsafe boxes are painted red.
  void PaintCheckArray(int magnitude);
  // A mouse button released over a level label (right button: the colour
  // chooser with the description) or over the Unknown colour label (colour
  // only).
  void LevelLabel_MouseUp(LabelTriple& labels, CheckTriple& boxes, int index, Qt::MouseButton button);
  void LblUnknowColor_MouseUp(int index, Qt::MouseButton button);

  // The folder buttons of the pages.
  void ButtNetPath_Click();
  void ButtScriptPathSAFE_Click();
  void ButtScriptPathUNSAFE_Click();
  void ButtGraphImagePath_Click();

  // Runs a modal dialog of the pages (colour chooser, constant editor).
  void runPanelDialog(QDialog& dialog);
  // Puts a runner in place of the modal run (tests); it gets the dialog shown.
  void setPanelDialogRunner(std::function<void(QDialog& dialog)> runner) { dialogRunner_ = std::move(runner); }

 private:
  void connectThresholdRules();
  void applyControlChanges(const QList<ControlChange>& changes);
  // The threshold check run when the focus leaves element index of an array.
  void thresholdValidate(ThresholdArray array, int index, bool& cancel);
  // CloudLimit(2)'s field shows the model's value.
  void ShowCloudLimit2();
  // The name check of the plain file names typed into the pages.
  void checkPlainFileName(QLineEdit* edit, QString& lastGood);
  // An unsafe-level box and its setting.
  QCheckBox* unsafeBoxOf(int magnitude, int level) const;

  QMainWindow& window_;
  Panels p_;
  Station& station_;
  SettingsModel& model_;
  SettingsBinding* binding_ = nullptr;  // set by connectPanels
  const bool& loadingSettings_;
  Host host_;
  std::function<void(QDialog&)> dialogRunner_;

  QString lastGoodDataFileName_, lastGoodScriptSafe_, lastGoodScriptUnsafe_;
  QHash<int, int> unsafeBoxMagnitudes_;  // an unsafe-level box's setting: its magnitude
  bool conditionRulesConnected_ = false;
};

}  // namespace vyk
