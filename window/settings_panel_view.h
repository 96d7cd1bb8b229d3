#pragma once
// The handlers of the settings pages ("Limits", "Unsafe", "Setup" / "Device"
// and "Setup" / "Script"): the role switch's layout and the lock of the
// running device, the unit captions, CloudLimit(2) shown from the model, the
// threshold checks, the unsafe-level boxes, the level colours and
// descriptions, the script folder buttons and the script file names. The
// rules are pure code (role_layout.h, threshold_rules.h,
// settings_panel_rules.h); the view applies them to its pages and writes the
// settings through the model.
//
// The view owns the "Limits" and "Unsafe" pages and the "Setup" / "Device"
// and "Setup" / "Script" pages. What the role's layout and the lock change on
// the other views' pages, and the network folder of the role, it asks of the
// window's other views through its Host.

#include <QHash>
#include <QList>
#include <QObject>
#include <QSignalBlocker>
#include <QString>
#include <array>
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
class SetupScriptPanel;
struct CloudTempFactors;
class Station;
class UnsafePanel;

class SettingsPanelView : public QObject {
 public:
  // The pages the view owns, and the speed unit captions after the wind
  // thresholds on "Limits" (Label7 34..36 of the "Setup" / "Graph" page's
  // caption array, standing on "Limits").
  struct Panels {
    LimitsPanel& limits;
    UnsafePanel& unsafe;
    SetupDevicePanel& setupDevice;
    SetupScriptPanel& setupScript;
    std::array<QLabel*, 3> windSpeedUnits;
  };
  // What the view needs of the window and of the other views. Every
  // function must be set.
  struct Host {
    // A message box (kStyle... buttons); the button chosen.
    std::function<int(const QString& text, int style, const QString& title)> ShowMessageBox;
    // Draws a graph again (after a level colour changed while running).
    std::function<void(GraphKind kind)> UpdateGraph;
    // The other views apply the changes of a layout that name controls on
    // their pages (the role's layout, the lock of the running device).
    std::function<void(const QList<ControlChange>& changes)> applyToOtherViews;
    // The "Setup" / "Network" page (the outputs view's) shows the network
    // data folder of the selected role.
    std::function<void()> ShowNetPathForRole;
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
  // station core has put the station in (the role pair's view calls it).
  void NBRole_Click(int index);
  // The sky correction's factors and their captions shown (true) or hidden,
  // and the caption of their heading.
  void showCloudTempFactors(bool show);
  // The port's line settings beside the port list.
  void showLineSettings(const QString& settings);
  // Ticks the start-at-log-on box (the run-at-log-on entry exists).
  void tickStartAtLogon();
  // Puts the start-at-log-on box back (ticked or clear) with none of its
  // handlers running.
  void restoreStartAtLogon(bool ticked);
  // The sky correction's factor entries show the factors given.
  void showCloudTempFactorValues(const CloudTempFactors& factors);
  // The port list's handlers kept from running while the blocker lives.
  [[nodiscard]] QSignalBlocker blockPortListHandlers();
  // The unsafe-level boxes shown (true), or given way to the label of a
  // client holding the decision; the label's text.
  void showUnsafeLevelBoxes(bool visible);
  void showLocalControl(const QString& text);
  // Runs `body` with the handlers of the temperature or the speed unit
  // options kept from running.
  enum class UnitOptions { Temperature, Speed };
  void withUnitOptionsQuiet(UnitOptions options, const std::function<void()>& body);
  // The third threshold field of a magnitude (Magnitude order) shows a
  // value the load fixed.
  void showFixedLimit2(int magnitude, double value);
  // The unsafe-level boxes of a magnitude show the level names the model
  // holds.
  void showUnsafeBoxCaptions(int magnitude);
  // The "Setup" / "Device" page's bar fitted to the page (window units); at
  // the first layout (`first`) it takes the stored position, and from then
  // on the setting follows the bar.
  void fitDevicePageScroll(bool first);
  // The changes of a layout that name controls of the view's pages.
  void applyControlChanges(const QList<ControlChange>& changes);

  // Locks (false) the settings that must not change while the device runs,
  // unlocks (true) them after a stop.
  void SetSettingsEnabled(bool enable);
  // The wind rows of the "Limits" and "Unsafe" pages (with their speed unit)
  // shown with an anemometer (`wind`), the notices in their place without
  // one; the wind averaging field of a MASTER with an anemometer.
  void setWindControlsShown(bool wind);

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

  // The script folder buttons.
  void ButtScriptPathSAFE_Click();
  void ButtScriptPathUNSAFE_Click();

  // The message that keeps the user in a threshold field, for the value the
  // field shows now (nothing when its order holds, or for any other field).
  // Asks nothing and shows nothing.
  std::optional<QString> thresholdRefusal(const VykGetNumber& field) const;

  // Runs a modal dialog of the pages (colour chooser, constant editor).
  void runPanelDialog(QDialog& dialog);
  // Puts a runner in place of the modal run (tests); it gets the dialog shown.
  void setPanelDialogRunner(std::function<void(QDialog& dialog)> runner) { dialogRunner_ = std::move(runner); }

 private:
  void connectThresholdRules();
  // The changes applied to the view's pages and to the other views' pages.
  void applyLayout(const QList<ControlChange>& changes);
  // The threshold check run when the focus leaves element index of an array.
  void thresholdValidate(ThresholdArray array, int index, bool& cancel);
  // CloudLimit(2)'s field shows the model's value.
  void showCloudLimit2();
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

  QString lastGoodScriptSafe_, lastGoodScriptUnsafe_;
  QHash<int, int> unsafeBoxMagnitudes_;  // an unsafe-level box's setting: its magnitude
  bool conditionRulesConnected_ = false;
};

}  // namespace vyk
