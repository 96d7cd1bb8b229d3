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

#include "measure/alarm_sound_device.h"
#include "measure/device_link.h"
#include "measure/safety_decision.h"
#include "window/form_graph_picture.h"
#include "outputs/graph_scale.h"
#include "outputs/graph_store.h"
#include "outputs/net_data_file.h"
#include "outputs/net_data_file_remote.h"
#include "base/colours.h"
#include "controls/panel_controls.h"
#include "window/panels.h"
#include "window/form_state.h"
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

class QAction;
class QDialog;
class QFrame;
class QGroupBox;
class QMenu;
class QSystemTrayIcon;
class VykGetNumber;

namespace vyk {
class CycleView;
}

namespace vyk {
class SettingsEngine;
class SettingsStore;
class SettingsTargetRegistry;
class SettingsModel;
class TrayHost;



// Stand-ins the tests put in place of clocks, dialogs and the help viewer;
// the window sets the real ones where it needs them.
struct FormHooks {
  // The sound chooser (VykSoundForm) for a box. While it is open the
  // decision neither starts nor stops sounds. Tests may put their own opener
  // in its place.
  std::function<void(TaggedCheckBox* box)> SoundChooserOpener;
  // The steady millisecond clock of the decision and the heater; tests
  // inject their own. The wall clock dating a change is the outputs
  // module's (StationOutputs::setClock).
  std::function<double()> SafetyClock;
  std::function<bool(QLabel*)> graphColourChooserHook;
  std::function<bool()> graphTempLimitsHook;
  // Opens a modal dialog of the panel (colour chooser, constant editor).
  // Tests may put their own runner in its place; it gets the dialog shown.
  std::function<void(QDialog& dialog)> PanelDialogRunner;
  // Opens the help file at a context number; the desktop's viewer unless replaced.
  std::function<void(const QString& file, int context)> openHelp;
};

// The graph settings' handler state.
struct FormGraphUi {
  bool graphFreqChanging_ = false;
  bool graphPointsChanging_ = false;
  double graphSpanSeconds_ = 0;
  QString lastImageProblem_;
};

// The settings panel's handler state.
struct FormPanelUi {
  bool couplingRunning_ = false;
  bool roleSwitching_ = false;
  QString lastGoodDataFileName_, lastGoodScriptSafe_, lastGoodScriptUnsafe_;
  bool conditionRulesConnected_ = false;
  bool unknownRuleRunning_ = false;
};


class VykNimbrelForm : public QMainWindow {
  Q_OBJECT
 public:
  explicit VykNimbrelForm(QWidget* parent = nullptr);
  ~VykNimbrelForm() override;

  // ---- State -------------------------------------------------------------
 private:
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
  QString IconFilePath, TempIconFilePath;
  QString MyDocumentsPath;  // taken once by the load
  QString HelpFile;         // the help file for F1, when the program folder has one

  // ---- Public members ----------------------------------------------------
  qint32 Vyk_CloudAlarmDelay() const;
  void setVyk_CloudAlarmDelay(qint32 seconds);
  void AlarmStart(const QString& soundReference);
  void AlarmStop();
  void BlinkLEDCOM(ColourRef colour, bool showPeriod);
  void DispUnsafeStat();
  void Record_DebugInfo(const QString& text);
  void Record_Start(bool append);
  void Record_Stop();
  void RegisterUsers(qint32 delta);
  qint32 SecondsSinceGoodData();
  void SetAlarmIcons(TaggedCheckBox* box, bool on);
  void SetSwitch(qint32 value);
  void HasControl(bool flag, const QString& text);
  // HasControl for an automation object: `holder` identifies the object
  // that calls, so that the hold can end with it (ClientHolderGone).
  void HasControl(bool flag, const QString& text, quint64 holder);
  // The automation object `holder` is gone (released, or its client left the
  // bus). When it holds the decision, the hold ends as if it had called
  // HasControl(False): the record file says so, the decision is UNSAFE at
  // once (display, relay, UNSAFE script as an UNSAFE evaluation runs them)
  // and the next evaluation decides afresh, as after a Start.
  void ClientHolderGone(quint64 holder);
  void Start_Device();
  void Stop_Device();
  void CloudTempSet(bool show);
  void ModifyField(QLabel* label);
  // ModifyField for an automation client, whose call must not wait on the
  // editor: shows the editor on `caption` and returns at once; OK hands the
  // entry's text to `accepted`. False, and nothing shown, while an editor
  // shown so is still open.
  bool ModifyFieldWithoutWaiting(const QString& caption, std::function<void(const QString&)> accepted);
  bool ClientFieldEditorOpen() const { return clientFieldEditor_ != nullptr; }
  void SOSTraza(const QString& text);

  // ---- Helpers other parts of the window call -----------------------------
  int ShowMessageBox(const QString& text, int style, const QString& title);
  void ShowStatus(const QString& text, qint32 colour);
  void ShowStatus2(const QString& text, qint32 colour);
  void ShowHeatingMessage(const QString& text, qint32 colour);
  static QString GetMyDocumentsPath();

  // ---- Life cycle --------------------------------------------------------
  // Runs the load once; the start routine calls it before showing the window.
  void Form_Load();
  // The close request: false refuses it (the caller keeps the window open).
  bool Form_QueryUnload();
  // A close asked for while something waited: it ended the waits and runs
  // once the last one has returned.
  bool closePending() const { return closePending_; }
  // The system's order to close (a signal, the end of the session): unlike
  // the close button it is not refused while automation clients are
  // attached; the device stops and the settings are saved as at any close.
  // True when the window has closed, or will once the wait under way ends.
  bool closeOnSystemOrder();
  void mnuExit_Click();
  void mPopExit_Click();
  void mPopRestore_Click();
  // True once every step of the load has run; only then are settings saved.
  bool loadCompleted() const { return loadCompleted_; }
  // Problems met while loading (unreadable values, failed steps).
  const QStringList& loadProblems() const { return loadProblems_; }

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
  WindowMenus menus;
  // Stand-ins the tests put in place of clocks, dialogs and the help viewer.
  FormHooks hooks;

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
  void TimerInitialization_Timer() { core_->cycle().TimerInitialization_Timer(); }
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
  // The setting that a label's caption or colour (kind Text or Colour) or an
  // alarm box's sound reference (kind Text) shows; empty for none.
  QString settingPlaceOf(const QObject* control, SettingKind kind) const;
  // Writes that setting through the model, which shows it on the control;
  // false when the control shows no setting of that kind or the value does
  // not convert.
  bool writeSettingOf(const QObject* control, SettingKind kind, const QVariant& value);
  // What the colour chooser calls with its result for a label: the colour
  // and the description go through the settings where the label shows one,
  // onto the label otherwise.
  std::function<void(ColourRef, const QString*)> labelSettingWriter(QLabel* label);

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
  // Once per read cycle: the decision, its display, relay, alarm and script.
  void EvaluateSafety();
  // Once per read cycle (MASTER only): the rain-sensor heater's duty.
  void ControlRainHeater();
  // What Start resets of the decision and the heater before the first cycle.
  void ResetSafetyForStart();
  // A Stop (or the close) publishes UNSAFE with no good data to every
  // reader, the data files included.
  void PublishStopped();

  // The decision's state (published decision, safety values, state machine,
  // latest change, alarm memory), read-only; the station holds it. What others
  // may change goes through the operations below and HasControl, SetSwitch,
  // the alarm controls.
  const SafetyDecision& safetyDecision() const;
  // The safety-and-alarms module: relay, alarm player, scripts, heater
  // command, a client's hold, the sound chooser's window.
  SafetyAlarms& alarms();
  const SafetyAlarms& alarms() const;
  // SetUnSafe: a client's own decision (true = UNSAFE), shown at once. It
  // stands while the client holds the decision (HasControl).
  void SetUnSafe(bool unsafe);
  // A level that turned Unknown outside an evaluation drops its safety value.
  void SetSafetyUnknown(SafetyMagnitude magnitude);
  // Stops the sound and forgets the alarm the decision sounded (the end of a
  // stop), so the applicable alarm sounds again later.
  void StopSafetyAlarm();
  // The communication alarm of the REMOTE reader: AlarmCom's sound, and the
  // flag that keeps the decision from stopping it.
  void StartCommAlarm();
  void StopCommAlarm();

  // Pictures of a box that has a sound.
  QPixmap AlarmONIcon, AlarmOFFIcon;

  // Starts the SAFE (false) or UNSAFE (true) script, when one is set.
  void RunSafetyScript(bool unsafe);
  void ShowCloudAlarmDelayNotice();
  void TimerAlarmAjo_Timer();
  void ButtStopAlarm_Click();
  void SuspendSoundAlarm_Click();
  // A click on an alarm box: a box without a sound cannot stay ticked.
  void AlarmBox_Click(TaggedCheckBox* box);
  // Mouse button released over an alarm box; the right button opens the
  // sound chooser for it.
  void AlarmBox_MouseUp(TaggedCheckBox* box, Qt::MouseButton button);


 private:
  // Creates this topic's controls (called once by the constructor).
  void buildSafetyControls();
  void showUnsafeLevelFrame(bool visible);
  // False when this window was destroyed while the chooser was open.
  bool openSoundChooser(TaggedCheckBox* box);
  // Shows the alarm player's state (watcher, Stop Alarm button) and the
  // problems of the sound and the script.
  void showAlarmPlayer();
  void showDecision(const std::optional<UnsafeDisplay>& display);
  double steadyNow() const;
  SafetyTime safetyNow() const;

  // The safety-and-alarms module, the core's.
  SafetyAlarms* const alarms_ = &core_->alarms();
 public:

  // ---- The record file and the files for other programs.
 public:
  // Called at the end of every finished read cycle.
  void WriteRecordLine();
  // A client's SAFE/UNSAFE override as a debug line of the open record
  // file, whatever the debug box says, so an operator can see who decided.
  void Record_ClientDecisionInfo(const QString& text);
  void WriteOutputFiles();
  // MASTER: the network data file, replaced whole.
  void WriteNetDataFile();
  // The graph updates at the end of a read cycle (window/form_graphs.cpp).
  void UpdateCloudGraph();
  void UpdateRainGraph();
  void UpdateWindGraph();
  void UpdateDayGraph();
  void UpdateTempGraph();
  void UpdateHumidityGraph();
  void UpdatePressureGraph();
  void UpdateGraphSpan();

  // Deletes the data files of the last run (the device start does this):
  // the single-line files, the JSON status file and the debug dump. An
  // unset folder or a name that is a path deletes nothing.
  void DeleteSldDataFile();

  // The outputs module: the cycle's result, the record file's runtime
  // (recording on, save-every count) and the files for other programs.
  StationOutputs& stationOutputs() const;
  // What the cycle's result takes of the window: display units, separators,
  // the keyless thresholds, the port's name.
  OutputRuntimeInputs outputRuntimeInputs() const;
  // Set while Record_Start or Record_Stop select an option of RecOption.
  bool RecordSwitchGuard = false;

  // Handlers of the record controls.
  void RecOption_Click();
  void SaveFreq_Change();


  // Adds a status code to the second status line in red, keeping the codes
  // already shown there this cycle.
  void AddStatusCode(const QString& code);

 private:
  // Creates this topic's controls (called once by the constructor).
  void buildOutputsControls();
  void WriteRecordHeader();
  void SetRecordControlsEnabled(bool enabled);
  // Starts recording at a start (append or anew) with the record controls
  // disabled; false when it failed (reported, recording left off by the caller).
  bool openRecordFileForStart(bool append);
 public:

  // ---- The seven graphs, their stores, updates, image files and settings panel.
 public:
  GraphPicture* graphPicture(GraphKind kind) const;
  QCheckBox* graphGenerateBox(GraphKind kind) const;
  QCheckBox* graphImageBox(GraphKind kind) const;
  // The colour labels of a graph (two, the temperature graph three).
  QList<QLabel*> graphColourLabels(GraphKind kind) const;

  // Handlers of the graph settings.
  void GraphFreq_Change();
  void GraphNoPoints_Change();
  void GraphGenerate_Click(GraphKind kind);
  void GraphColor_MouseUp(GraphKind kind, int index, Qt::MouseButton button);
  void GraphTemp_MouseUp(Qt::MouseButton button);
  void LblMore_Click();
  void ImageType_Click();

  // The graph update of one graph (what Update<X>Graph runs).
  void UpdateGraph(GraphKind kind);
  // The picture of a graph as its store and the current settings give it.
  QImage renderGraph(GraphKind kind) const;
  // The image file of a graph under the current image settings (empty
  // without an image folder), and the save flags.
  QString graphImageFile(GraphKind kind) const;
  int ImageSaveFlags() const;

  // The colour chooser of a graph colour label and the temperature-limit
  // dialog. Each returns whether something was chosen. The hooks, when set,
  // stand in for the dialogs (tests).
  bool openGraphColourChooser(QLabel* label);
  bool openGraphTempLimits();

 private:
  void buildGraphsControls();
 public:

  // ---- The network data file, written by the MASTER and read by a REMOTE installation in place of the unit.
 public:
  // The REMOTE reader (station/remote_reader.h), the core's.
  RemoteReader& remoteReader() { return core_->remoteReader(); }

 public:
  // ---- The settings load's own state, the unit options and the rules that keep the Unknown thresholds
  // beside the level thresholds.
 public:
  FormLayoutState layoutState;

  // The unit options: set the unit codes and convert the values held in the
  // old unit (thresholds, graph axis, wind averaging window).
  void UnitsTemp_Click(int index);
  void UnitsSpeed_Click(int index);
  // The Unknown thresholds: kept beyond the level thresholds; the cloud and
  // rain ones are mirrored into CloudLimit(2) and RainLimit(2).
  void UnknowCloudGT_Change();
  void UnknowRainLT_Change();
  void UnknownDayGT_Change();

 public:
  // ---- The settings panel ------------------------------------------------
  // The role pair: adapts the window to the MASTER or the REMOTE role and,
  // on a change to MASTER, runs the initialisation (never nested in one
  // under way).
  void NBRole_Click(int index);
  // LblNetPath shows the network data folder of the selected role.
  void ShowNetPathForRole();
  // Locks (false) the settings that must not change while the device runs,
  // unlocks (true) them after a stop.
  void SetSettingsEnabled(bool enable);
  // The unsafe-level boxes of one magnitude: level 2 unsafe ticks level 3;
  // ticked boxes are painted red.
  void CheckArray_Click(CheckTriple& boxes);
  void PaintCheckArray(CheckTriple& boxes);
  // A mouse button released over a level label (right button: the colour
  // chooser with the description) or over the Unknown colour label (colour
  // only).
  void LevelLabel_MouseUp(LabelTriple& labels, CheckTriple& boxes, int index, Qt::MouseButton button);
  void LblUnknowColor_MouseUp(int index, Qt::MouseButton button);
  // The folder buttons of the panel.
  void ButtNetPath_Click();
  void ButtScriptPathSAFE_Click();
  void ButtScriptPathUNSAFE_Click();
  void ButtGraphImagePath_Click();
  // Tests against the simulated unit run with reply time-outs below the
  // smallest a user may set; they set their own floor here.
  static std::optional<double> ReplyTimeoutFloorForTests;
  // The rules of the thresholds and the clamps, connected by the load.
  void connectThresholdRules();

 private:
  void buildSettingsPanelControls();
  void applyControlChanges(const QList<ControlChange>& changes);
  void runPanelDialog(QDialog& dialog);
  // The threshold check run when the focus leaves element index of an array.
  void thresholdValidate(ThresholdArray array, int index, bool& cancel);
  // The name check of the plain file names typed into the panel.
  void checkPlainFileName(QLineEdit* edit, QString& lastGood);
  QPointer<QWidget> clientFieldEditor_;  // the constant editor shown for a client

 private:
  // The settings load's steps that Form_Load runs in order (after the
  // settings before them): the units, one magnitude's condition keys (m in
  // the order of conditionMagnitudes()), and the graph settings. Each runs
  // as a step of its own (loadSettingsStep).
  void loadUnitSettings(SettingsEngine& engine);
  void loadConditionSettings(SettingsEngine& engine, int m);
  void loadGraphSettings(SettingsEngine& engine);
  // The load's reports. A failing step fails the load: the window then never
  // saves its settings. A noted problem is reported and the load goes on.
  void loadSettingsStep(const char* what, const std::function<void()>& step);
  void noteLoadProblem(const QString& text);
  // Reports what the load met and settles whether it completed.
  void finishSettingsLoad(SettingsEngine& engine);
  bool loadFailed_ = false;

  // Groups the option arrays and connects the handlers above to their
  // controls (once, by the load).
  void connectConditionRules();
 public:

  // ---- Run at log-on, the notification-area icon, the menus, keys and help, the window's state changes and
  // the three small dialogs.
 public:
  // Run at log-on.
  void CheckStartApp_Click();
  // The name of the autostart entry and the command it runs.
  static QString runAtLogonName();
  static QString runAtLogonCommand();

  // The notification-area icon.
  void UpdateTrayIcon();
  // A stop puts the program's own icon back with the title tip.
  void showProgramTrayIcon();
  void trayClicked(int click);  // TrayHost::Click
  TrayHost* tray() const { return tray_.get(); }
  bool TrayDefaultIcon = false;
  ColourRef TrayIconColour = 0;
  QString trayTip;  // the tip last given to the icon

  // Menus.
  void mnuStart_Click();
  void mnuStop_Click();
  void mPopStart_Click();
  void mPopStop_Click();
  void mPopMinimize_Click();
  void mnuHelp1_Click();
  void mnuAbout_Click();

  // Keys and help. Shift states: 1 Shift, 2 Ctrl, 4 Alt, summed. Every key
  // acts as it goes down (Form_KeyDown): F1, then the shortcuts
  // (RunShortcut), with the shift keys held at that moment.
  void Form_KeyDown(int keyCode, int shift);
  void RunShortcut(int keyCode, int shift);
  // The role of the selected main tab and "Setup" sub-tab (base/menu_rules.h).
  int mainTabRole() const;
  int setupTabRole() const;
  qint32 HelpFromMenu = 0;
  qint32 HelpContextID = 0;  // the context number the help last opened at

  void SSTab1_Click(int previousTab);
  void StatusBar2_MouseUp(int button, int shift, float x, float y);

  // Blanks the readings and the unit's values before a start.
  void ClearReadingsDisplay();

  // Window state changes (first showing, minimised, restored).
  void Form_Resize();

  // The temperature graph's limits (GraphTempMin, GraphTempMax); true when
  // the dialog wrote them.
  bool ShowTempLimits();
  void ShowLegend();

 protected:
  void changeEvent(QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildShellControls();
  std::unique_ptr<TrayHost> tray_;
  bool firstLayoutDone_ = false;
  bool trayPictureIsProgram_ = true;
 public:


  // ---- Timers ------------------------------------------------------------
  // The read cycle's timers are the cycle's (cycle().TimerCommOn ...).
  QTimer TimerAlarmAjo;

 signals:
  // A close was granted: the settings have been saved and the window unloads.
  void unloaded();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void moveEvent(QMoveEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void bindSettings();
  // The model and the controls kept equal: a change of the model goes to
  // its control, a change of a control to the model.
  void settingChanged(int index);
  void controlChanged(const QString& target);
  void saveSettings();
  void writeIconFile();
  void addTrayIcon();
  void removeTrayIcon();
  void UpdateMenus();
  void ApplyFreeImageOff();

  FormGraphUi graphUi_;    // the graph settings' own handler state
  FormPanelUi panelUi_;    // the settings panel's own handler state
  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsTargetRegistry> targets_;  // each row's control, by target
  QHash<QPair<const QObject*, int>, QString> controlPlaces_;  // see settingPlaceOf()
  int settingToControl_ = -1;             // the setting being shown by its control
  mutable int settingFromControl_ = -1;   // the setting being taken from its control
  // The context of the controls' connections to the model: gone before the
  // model, so that no control being destroyed reaches it.
  std::unique_ptr<QObject> settingBindings_;
  bool loadCompleted_ = false;
  QStringList loadProblems_;
  bool closePending_ = false;  // asked during a wait; closes once the waits have returned
  bool systemClose_ = false;   // the close is the system's order: clients do not hold it
  bool unloaded_ = false;      // a close was granted
};

}  // namespace vyk
