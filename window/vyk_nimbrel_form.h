#pragma once
// The main window: it owns the station (the program's runtime state) and the
// controls that hold the live settings, and renders the station. Its
// procedures are spread over several source files by topic (life cycle,
// settings, device link, outputs, …).

#include <QCheckBox>
#include <QComboBox>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "window/alarm_sound_device.h"
#include "measure/device_link.h"
#include "measure/safety_decision.h"
#include "window/form_graph_picture.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "outputs/graph_scale.h"
#include "outputs/graph_store.h"
#include "outputs/net_data_file.h"
#include "outputs/net_data_file_remote.h"
#include "base/colours.h"
#include "controls/panel_controls.h"
#include "window/panels.h"
#include "window/form_state.h"
#include "window/program_state.h"
#include "window/shell_view.h"
#include "window/safety_view.h"
#include "settings/role_layout.h"
#include "settings/settings_engine.h"
#include "settings/settings_model.h"
#include "settings/threshold_rules.h"
#include "station/remote_reader.h"
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_core.h"
#include "station/station_cycle.h"
#include "station/station_outputs.h"
#include "station/station_settings.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"

class QAction;
class QDialog;
class QFrame;
class QGroupBox;
class QMenu;
class QSystemTrayIcon;
class VykGetNumber;

namespace vyk {
namespace automation {
class FormAutomation;
// The adaptor of the main window `form` (window/form_automation.h).
std::shared_ptr<FormAutomation> makeFormAutomation(QMainWindow& form);
}  // namespace automation
class CycleView;
class SettingsEngine;
class SettingsStore;
class SettingsTargetRegistry;
class SettingsModel;





class VykNimbrelForm : public QMainWindow {
  Q_OBJECT
  // The automation class's window adaptor shows what the members change.
  friend class automation::FormAutomation;

 public:
  // A window on the program's state, which outlives it (the start routine's),
  // or on a state of its own.
  explicit VykNimbrelForm(ProgramState& program, QWidget* parent = nullptr);
  explicit VykNimbrelForm(QWidget* parent = nullptr);
  ~VykNimbrelForm() override;

  // The program's state: caption, image library, record columns, the
  // automation objects' safety answers.
  ProgramState& program() { return program_; }

  // ---- State -------------------------------------------------------------
 private:
  VykNimbrelForm(std::unique_ptr<ProgramState> own, ProgramState* program, QWidget* parent);
  std::unique_ptr<ProgramState> ownProgram_;
  ProgramState& program_;
  // The settings, one value per stored setting: the window's, read by the
  // core.
  std::unique_ptr<SettingsModel> settings_ = std::make_unique<SettingsModel>();
  // The station and the modules that run it (read cycle, safety and alarms,
  // outputs, REMOTE reader); the window is its view.
  std::unique_ptr<StationCore> core_ = std::make_unique<StationCore>(*settings_, sharedAlarmPlayer());

 public:
  // The station's state (readings, levels, counters, cycle, run, graphs,
  // decision and heater), the core's; the controls render it.
  Station& station = core_->station();
  FormDevice device;
  FormExchange exchange;
  FormComIndicator comIndicator;
  bool LoadingSettings = false;
  QString MyDocumentsPath;  // taken once by the load

  // ---- Public members ----------------------------------------------------
  // The automation class's side of the window: the core objects it hands
  // the members and what is about the window itself.
  automation::FormAutomation& automation() { return *automation_; }
  void Record_DebugInfo(const QString& text);
  void Record_Start(bool append);
  void Record_Stop();
  void SetAlarmIcons(TaggedCheckBox* box, bool on);
  void CloudTempSet(bool show);
  void SOSTraza(const QString& text);

  // ---- Helpers other parts of the window call -----------------------------
  int ShowMessageBox(const QString& text, int style, const QString& title);
  // The status lines (statusLines).
  void ShowStatus(const QString& text, qint32 colour) { statusLines->ShowStatus(text, colour); }
  void ShowStatus2(const QString& text, qint32 colour) { statusLines->ShowStatus2(text, colour); }

  // ---- Life cycle --------------------------------------------------------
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
  // True once every step of the load has run; only then are settings saved.
  bool loadCompleted() const { return settingsBinding_->loadCompleted(); }
  // Problems met while loading (unreadable values, failed steps).
  const QStringList& loadProblems() const { return settingsBinding_->loadProblems(); }

  // The station's read cycle (the core's): it hosts the device link, owns
  // the cycle's timers and runs Start, Stop and the initialisation; the
  // window's CycleView renders it.
  StationCycle& cycle() { return core_->cycle(); }
  // The device link: serial port, command queue and reply parser. The
  // replies write into the station's ReplyState.
  DeviceLink& deviceLink() { return core_->deviceLink(); }
  ReplyState& unit() { return station.unit; }

  // ---- Panels: each owns the controls that stand on it ------------------
  RunFrame* runFrame = nullptr;
  StatusLines* statusLines = nullptr;
  QTabWidget* SSTab1 = nullptr;  // "Sensor", "Graphs", "Limits", "Unsafe", "Setup", "Device"
  QTabWidget* SSTab3 = nullptr;  // the "Setup" page: "Device", "Graph", "Alarm", "Network", "Script"
  SensorPanel* sensor = nullptr;
  GraphsPanel* graphs = nullptr;
  LimitsPanel* limits = nullptr;
  UnsafePanel* unsafe = nullptr;
  SetupDevicePanel* setupDevice = nullptr;
  SetupGraphPanel* setupGraph = nullptr;
  SetupAlarmPanel* setupAlarm = nullptr;
  SetupNetworkPanel* setupNetwork = nullptr;
  SetupScriptPanel* setupScript = nullptr;
  DevicePanel* devicePage = nullptr;

  // ---- By topic ---------------------------------------------------------
  // ---- The device link's window side, the read cycle, Start, Stop and the initialisation.
 public:
  // The station core: the station, the read cycle, safety and alarms, the
  // outputs and the REMOTE reader; the window's CycleView renders it.
  StationCore& core() { return *core_; }
  CycleView& cycleView() { return *cycleView_; }
  // Start and Stop, as the menus run them.
  void ButtSTART_Click() { core_->cycle().ButtSTART_Click(); }
  void ButtStop_Click() { core_->cycle().ButtStop_Click(); }
  // Shows the relay state: 1 "Opened", 2 "Closed", 0 blank.
  void ShowSwitchState(qint32 state);
  // Shows the station's counters in their labels: readings taken
  // (LblPECReading), checksum errors in total (LblPECTot4), serial
  // time-outs (LblRS232Errors).
  struct CounterLabels {
    bool readings = false;
    bool pecTotal = false;
    bool rs232Errors = false;
  };
  void ShowCounters(CounterLabels which);
  // What the station's read cycle reads of the settings, from the model.
  const StationSettings& stationSettings() const { return core_->stationSettings(); }
  // The settings, one value per stored setting.
  SettingsModel& settingsModel() const { return *settings_; }

 private:
  friend class CycleView;
  std::unique_ptr<CycleView> cycleView_;
 public:

  // ---- Conversions, derived values, conditions and the readings display.
 public:
  // Switches the sky correction and shows or hides its factors.
  void ToggleCloudTempFactors();
  // Blank texts on light grey for every reading bar and raw reading label of
  // this topic (the reset before a start).
  void ClearMeasureDisplay();
 public:

  // ---- The safety decision, alarms, scripts, relay and rain-sensor heater.
 public:
  // The safety-and-alarms module: decision, relay, alarm player and its
  // watcher, scripts, heater command, a client's hold, the sound chooser's
  // window.
  SafetyAlarms& alarms() const { return *alarms_; }
  // What the window shows of it and the alarm controls' handlers.
  SafetyView& safetyView() const { return *safetyView_; }
  // The decision's state (published decision, safety values, state machine,
  // latest change, alarm memory), read-only; the station holds it.
  const SafetyDecision& safetyDecision() const { return station.safety; }
  // The communication alarm of the REMOTE reader: AlarmCom's sound, and the
  // flag that keeps the decision from stopping it.
  void StartCommAlarm() { alarms_->startCommAlarm(); }
  // A click on an alarm box: a box without a sound cannot stay ticked.
  void AlarmBox_Click(TaggedCheckBox* box);

 private:
  // Creates this topic's controls (called once by the constructor).
  void buildSafetyControls();

  // The safety-and-alarms module, the core's, and its view (destroyed first).
  SafetyAlarms* const alarms_ = &core_->alarms();
  std::unique_ptr<SafetyView> safetyView_;
 public:

  // ---- The record file and the files for other programs.
 public:
  // A client's SAFE/UNSAFE override as a debug line of the open record
  // file (OutputsView::Record_ClientDecisionInfo).
  void Record_ClientDecisionInfo(const QString& text);

  // The outputs module: the cycle's result, the record file's runtime
  // (recording on, save-every count) and the files for other programs.
  StationOutputs& stationOutputs() const;
  // The graphs' points, pictures and image files.
  StationGraphs& stationGraphs() const;
  // The record controls, the output codes and the cycle's writes of the
  // record line, the data files and the network data file.
  OutputsView& outputsView() const { return *outputsView_; }

 private:
  // Creates the outputs' and the graphs' views (called once by the
  // constructor, after the settings are bound to their controls).
  void buildOutputViews();
  std::unique_ptr<OutputsView> outputsView_;
 public:

  // ---- The seven graphs, their stores, updates, image files and settings panel.
 public:
  // The graph pictures, their updates at a cycle's end, their image files
  // and the graph settings' handlers.
  GraphsView& graphsView() const { return *graphsView_; }

 private:
  std::unique_ptr<GraphsView> graphsView_;
 public:

  // ---- The network data file, written by the MASTER and read by a REMOTE installation in place of the unit.
 public:
  // The REMOTE reader (station/remote_reader.h), the core's.
  RemoteReader& remoteReader() { return core_->remoteReader(); }

 public:

  // ---- The panel layout kept between runs, stored with the settings.
 public:
  FormLayoutState layoutState;

 public:
  // ---- The settings panel ------------------------------------------------
  // The binding of the settings model to the controls, with the load and the
  // save of the settings file.
  SettingsBinding& settingsBinding() { return *settingsBinding_; }
  // The handlers of the "Limits", "Unsafe" and "Setup" pages.
  SettingsPanelView& settingsPanel() { return *settingsPanel_; }
  // Locks (false) the settings that must not change while the device runs,
  // unlocks (true) them after a stop.
  void SetSettingsEnabled(bool enable) { settingsPanel_->SetSettingsEnabled(enable); }
  // SettingsBinding::writeSettingOf and labelSettingWriter, for the graph
  // and output pages and the dialogs.
  bool writeSettingOf(const QObject* control, SettingKind kind, const QVariant& value) {
    return settingsBinding_->writeSettingOf(control, kind, value);
  }
  std::function<void(ColourRef, const QString*)> labelSettingWriter(QLabel* label) {
    return settingsBinding_->labelSettingWriter(label);
  }

 private:
 public:

  // ---- Run at log-on, the notification-area icon, the menus, keys and help, the window's state changes and
  // the three small dialogs.
 public:
  // The shell: menus, the notification-area icon, keys and help, run at
  // log-on, the window's state changes and the three small dialogs.
  ShellView& shellView() const { return *shell_; }

  // The readings display reset (the core's, which blanks it through the
  // window's BlankReadingsDisplay).
  void ClearReadingsDisplay();
  // Blanks the readings and the unit's values.
  void BlankReadingsDisplay();

  // What other parts of the window call of the shell.
  void UpdateTrayIcon() { shell_->UpdateTrayIcon(); }
  void showProgramTrayIcon() { shell_->showProgramTrayIcon(); }
  bool ShowTempLimits() { return shell_->ShowTempLimits(); }

 private:
  void UpdateMenus() { shell_->UpdateMenus(); }
  void ApplyFreeImageOff() { shell_->ApplyFreeImageOff(); }
  std::unique_ptr<ShellView> shell_;
 public:


  // ---- Timers ------------------------------------------------------------
  // The read cycle's timers are the cycle's (cycle().TimerCommOn ...).

 signals:
  // A close was granted: the settings have been saved and the window unloads.
  void unloaded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void buildControls();
  // Makes the settings model, its binding to the controls and the settings
  // pages' view.
  void bindSettings();
  // The settings file written at the close (nothing when the load did not
  // complete).
  void saveSettingsAtClose(SettingsBinding::Position position);

  // Gone before the model, so that no control being destroyed reaches it.
  std::unique_ptr<SettingsBinding> settingsBinding_;
  std::unique_ptr<SettingsPanelView> settingsPanel_;
  bool closePending_ = false;  // asked during a wait; closes once the waits have returned
  bool systemClose_ = false;   // the close is the system's order: clients do not hold it
  bool unloaded_ = false;      // a close was granted
  std::shared_ptr<automation::FormAutomation> automation_ = automation::makeFormAutomation(*this);
};

}  // namespace vyk
