#pragma once
// The main window: it owns the station core (the program's runtime state),
// the settings model, and the views that render the core and handle the
// controls. It lays out the panels that carry the controls and gives each
// panel to the view that owns it. Callers reach the core and the views
// through it, and a panel through its view; it forwards nothing. Its own
// procedures are spread over several source files by topic (life cycle,
// settings, device link, outputs, …).

#include <QMainWindow>
#include <QString>
#include <memory>

#include "window/form_state.h"
#include "window/setting_controls.h"

class QTabWidget;

namespace vyk {
namespace automation {
class FormAutomation;
// The adaptor of the main window `form` (window/form_automation.h).
std::shared_ptr<FormAutomation> makeFormAutomation(QMainWindow& form);
}  // namespace automation
class CycleView;
class DevicePanel;
class GraphsPanel;
class GraphsView;
class LimitsPanel;
class OutputsView;
class RunFrame;
class SafetyView;
class SettingsBinding;
class SettingsModel;
class SettingsPanelView;
class SetupAlarmPanel;
class SetupDevicePanel;
class SetupGraphPanel;
class SetupNetworkPanel;
class SetupScriptPanel;
class ShellView;
class StationCore;
class StatusLines;
class UnsafePanel;
struct ProgramState;

// The settings rows find their controls through the window (SettingPlaces).
class VykNimbrelForm : public QMainWindow, public SettingPlaces {
  Q_OBJECT

 public:
  // A window on the program's state, which outlives it (the start routine's),
  // or on a state of its own.
  explicit VykNimbrelForm(ProgramState& program, QWidget* parent = nullptr);
  explicit VykNimbrelForm(QWidget* parent = nullptr);
  ~VykNimbrelForm() override;

  // ---- What the window owns: callers reach them, and through them the rest.
  // The program's state: caption, image library, record columns, the
  // automation objects' safety answers.
  ProgramState& program() override { return program_; }
  // The settings, one value per stored setting: the window's, read by the
  // core.
  SettingsModel& settingsModel() const { return *settings_; }
  // The station core: the station, the read cycle, safety and alarms, the
  // outputs and the REMOTE reader; the window's CycleView renders it.
  StationCore& core() override { return *core_; }
  const StationCore& core() const { return *core_; }
  // The automation class's side of the window: the core objects it hands
  // the members and what is about the window itself.
  automation::FormAutomation& automation() { return *automation_; }
  // The binding of the settings model to the controls, with the load and the
  // save of the settings file.
  SettingsBinding& settingsBinding() { return *settingsBinding_; }
  // The handlers of the "Limits", "Unsafe" and "Setup" pages; the owner of
  // the "Limits", "Unsafe", "Setup" / "Device" and "Setup" / "Script" pages.
  SettingsPanelView& settingsPanel() const override { return *settingsPanel_; }
  // What the window shows of the read cycle, the conversions and the REMOTE
  // reader, and the handlers of their controls; the owner of the run frame,
  // the status lines and the "Device" page.
  CycleView& cycleView() const override { return *cycleView_; }
  // What the window shows of the safety-and-alarms module and the alarm
  // controls' handlers; the owner of the "Setup" / "Alarm" page.
  SafetyView& safetyView() const override { return *safetyView_; }
  // The record controls, the output codes and the cycle's writes of the
  // record line, the data files and the network data file; the owner of the
  // "Setup" / "Network" page.
  OutputsView& outputsView() const override { return *outputsView_; }
  // The graph pictures, their updates at a cycle's end, their image files
  // and the graph settings' handlers; the owner of the "Graphs" and the
  // "Setup" / "Graph" pages.
  GraphsView& graphsView() const override { return *graphsView_; }
  // The shell: menus, the notification-area icon, keys and help, run at
  // log-on, the window's state changes and the three small dialogs; the
  // owner of the page tab sets.
  ShellView& shellView() const override { return *shell_; }

  // ---- The window's own state.
  FormDevice& device() override { return device_; }
  FormExchange& exchange() { return exchange_; }
  FormComIndicator& comIndicator() { return comIndicator_; }
  // The panel layout kept between runs, stored with the settings.
  FormLayoutState& layoutState() override { return layoutState_; }
  // The window itself, whose position the settings keep.
  QWidget& positionedWindow() override { return *this; }
  // The documents folder, taken once by the load.
  const QString& myDocumentsPath() const { return MyDocumentsPath_; }
  // The settings load is under way.
  bool loadingSettings() const { return LoadingSettings_; }

  // ---- Life cycle.
  // Runs the load once; the start routine calls it before showing the window.
  void Form_Load();
  // The close request: false refuses it (the caller keeps the window open).
  bool Form_QueryUnload();
  // The system's order to close (a signal, the end of the session): unlike
  // the close button it is not refused while automation clients are
  // attached; the device stops and the settings are saved as at any close.
  // True when the window has closed, or will once the wait under way ends.
  bool closeOnSystemOrder();
  // The display went away (the X server died or was stopped): the close in
  // the system's order, at once and whatever waits, with nothing painted,
  // shown, restored or removed on the display; the position saved is the
  // one of the window's last move. Nothing happens when a close was granted
  // already. The caller ends the process afterwards: the window is left as
  // it stands.
  void closeOnLostDisplay();

  // ---- What the window itself does.
  // The program's message box over the window; the answer.
  int ShowMessageBox(const QString& text, int style, const QString& title);
  // Shows or hides the sky correction's factors (and stores the switch).
  void CloudTempSet(bool show);
  // Switches the sky correction and shows or hides its factors.
  void ToggleCloudTempFactors();

 signals:
  // A close was granted: the settings have been saved and the window unloads.
  void unloaded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  VykNimbrelForm(std::unique_ptr<ProgramState> own, ProgramState* program, QWidget* parent);
  // The panels as the window lays them out, until each is given to its view.
  struct Panels {
    RunFrame* runFrame = nullptr;
    StatusLines* statusLines = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTabWidget* SSTab3 = nullptr;
    GraphsPanel* graphs = nullptr;
    LimitsPanel* limits = nullptr;
    UnsafePanel* unsafe = nullptr;
    SetupDevicePanel* setupDevice = nullptr;
    SetupGraphPanel* setupGraph = nullptr;
    SetupAlarmPanel* setupAlarm = nullptr;
    SetupNetworkPanel* setupNetwork = nullptr;
    SetupScriptPanel* setupScript = nullptr;
    DevicePanel* devicePage = nullptr;
  };
  Panels buildControls();
  // The views' making, called once by the constructor: each view is made
  // with its panels before the settings are bound to the controls; the
  // safety view connects its controls at once, the settings pages', the
  // outputs' and the graphs' views after the binding.
  void buildSafetyView(const Panels& panels);
  void buildCycleView(const Panels& panels);
  void buildSettingsPanel(const Panels& panels);
  void buildOutputViews(const Panels& panels);
  // Makes the settings model's binding to the controls and connects the
  // settings pages' view.
  void bindSettings();
  // Connects the outputs' and the graphs' views.
  void connectOutputViews();
  // The settings file written at the close (nothing when the load did not
  // complete), with the window's position its last move left in the
  // settings (`asLastMoved`: a window on a display that is gone has nothing
  // to tell) or asked of the window.
  void saveSettingsAtClose(bool asLastMoved);

  std::unique_ptr<ProgramState> ownProgram_;
  ProgramState& program_;
  std::unique_ptr<SettingsModel> settings_;
  std::unique_ptr<StationCore> core_;
  FormDevice device_;
  FormExchange exchange_;
  FormComIndicator comIndicator_;
  bool LoadingSettings_ = false;
  QString MyDocumentsPath_;
  std::unique_ptr<CycleView> cycleView_;
  // The views, destroyed before the core's modules they show.
  std::unique_ptr<SafetyView> safetyView_;
  std::unique_ptr<OutputsView> outputsView_;
  std::unique_ptr<GraphsView> graphsView_;
  FormLayoutState layoutState_;
  std::unique_ptr<ShellView> shell_;
  // Gone before the model, so that no control being destroyed reaches it.
  std::unique_ptr<SettingsBinding> settingsBinding_;
  std::unique_ptr<SettingsPanelView> settingsPanel_;
  bool closePending_ = false;  // asked during a wait; closes once the waits have returned
  bool systemClose_ = false;   // the close is the system's order: clients do not hold it
  bool unloaded_ = false;      // a close was granted
  std::shared_ptr<automation::FormAutomation> automation_;
};

}  // namespace vyk
