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
namespace automation {
class FormAutomation;
// The adaptor of the main window `form` (window/form_automation.h).
std::shared_ptr<FormAutomation> makeFormAutomation(QMainWindow& form);
}  // namespace automation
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
  // The automation class's window adaptor shows what the members change.
  friend class automation::FormAutomation;

 public:
  explicit VykNimbrelForm(QWidget* parent = nullptr);
  ~VykNimbrelForm() override;

  // ---- State -------------------------------------------------------------
  // The station's state (readings, levels, counters, cycle, run, graphs,
  // decision and heater); the controls render it.
  Station station;
  FormDevice device;
  FormExchange exchange;
  FormComIndicator comIndicator;
  bool LoadingSettings = false;
  QString IconFilePath, TempIconFilePath;
  QString MyDocumentsPath;  // taken once by the load
  QString HelpFile;         // the help file for F1, when the program folder has one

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

  // The station's read cycle: it hosts the device link, owns the cycle's
  // timers and runs Start, Stop and the initialisation; the window renders
  // it and carries out the steps other modules own (connectCycle).
  StationCycle& cycle() { return *cycle_; }
  // The device link: serial port, command queue and reply parser. The
  // replies write into the station's ReplyState.
  DeviceLink& deviceLink() { return cycle_->link(); }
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
  // What the device link reads of the settings, and what it shows.
  LinkSettings CurrentLinkSettings() const;
  bool RecordOptionOn() const;
  void ShowLEDSensor(qint32 colour0, qint32 colour1);
  void ShowBufferLength(int length);
  void MessageBeep(int kind);
  void ApplyReplyEffect(const ReplyEffect& effect);
  // The end of the cycle (the station's cycle runs it).
  void FinishReadCycle() { cycle_->FinishReadCycle(); }

  // Display procedures of the replies.
  void ShowWindControls();
  void ShowSwitchState(qint32 state);

  // The read cycle.
  void RefreshPeriod_Change();
  void TimerCommOn_Timer() { cycle_->TimerCommOn_Timer(); }
  void TimerGraph_Timer() { cycle_->TimerGraph_Timer(); }
  void TimerRS232Timeout_Timer() { cycle_->TimerRS232Timeout_Timer(); }
  // Appends "f51 " / "f52 " for a configured script file that is missing;
  // true when one is.
  bool CheckScriptFiles(QString& status);
  static bool FileExistsIn(const QString& folder, const QString& fileName);
  void LblPECReading_MouseUp(int button, int shift, float x, float y);
  // Shows the station's counters in their labels: readings taken
  // (LblPECReading), checksum errors in total (LblPECTot4), serial
  // time-outs (LblRS232Errors).
  struct CounterLabels {
    bool readings = false;
    bool pecTotal = false;
    bool rs232Errors = false;
  };
  void ShowCounters(CounterLabels which);
  // Sets the samples per cycle, brought into 1..23 (the command queue holds
  // 100 commands of one run), and sizes the sample stores.
  void setStatsUniverse(qint32 samples);
  // What the station's read cycle reads of the settings, from the model.
  const StationSettings& stationSettings() const;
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

  // Start, Stop and the initialisation (the station's cycle runs them).
  void ButtSTART_Click() { cycle_->ButtSTART_Click(); }
  void ButtStop_Click() { cycle_->ButtStop_Click(); }
  void TimerStop_Timer() { cycle_->TimerStop_Timer(); }
  void TimerInitialization_Timer() { cycle_->TimerInitialization_Timer(); }
  // The initialisation is waiting for the user or the unit.
  bool initializationRunning() const { return cycle_->initializationRunning(); }
  bool stopping() const { return cycle_->stopping(); }


 private:
  // Gives the station's cycle the window's steps and displays (called once
  // by the constructor).
  void connectCycle();
  // Creates this topic's controls (called once by the constructor).
  void buildLinkCycleControls();
  // The image and record folders checked at Start (made when missing).
  bool CheckStartFolders(QString& codes);
  void showRunState(CycleRunDisplay state);
  void showInitState(CycleInitDisplay state);
  void unloadWindow();
  QLabel* replyLabel(ReplyLabel label) const;

  bool periodChanging_ = false;
 public:

  // ---- Conversions, derived values, conditions and the readings display.
 public:
  // The station's conversions and condition updates (station_measure.cpp),
  // each followed by the rendering of what it shows.
  void convertReadings();
  void UpdateSupplyVoltage();
  void UpdateAmbientNtc();
  void UpdateSkyTemp();
  void UpdateSensorTemp();
  void UpdateRainTemp();
  void UpdateLight();
  void UpdateRainFrequency();
  void UpdateWindReadings();
  // What humidity, humidity-sensor temperature and pressure replies ask for.
  void CorrectHumidityToAmbient();
  void ComputeDewPoint();
  void UpdateHumidityCondition();
  void UpdateAmbientTemperature();
  void ComputeSeaLevelPressure();
  void UpdatePressureCondition();
  // The four classifiers the conversions call.
  void UpdateCloudCondition();
  void UpdateRainCondition();
  void UpdateDayCondition();
  void UpdateWindCondition();
  // Writes a step's view to the raw reading labels and the reading bars.
  void renderMeasure(const MeasureView& view);
  void renderRawReadings(const MeasureView& view);
  void renderReadingBars(const MeasureView& view);
  // The record file's condition texts: the level's caption or "Unknown".
  QString CloudConditionText() const;
  QString RainConditionText() const;
  QString DayConditionText() const;
  QString WindConditionText() const;
  // Switches the sky correction and shows or hides its factors.
  void ToggleCloudTempFactors();
  // A mouse press on a Label8 element (button 1 left, 2 right): the right
  // button on "Factors" (24), while the correction is on, opens the
  // correction dialog VykTempFactorGraph.
  void Label8_MouseDown(int index, int button, int shift, float x, float y);
  // Blank texts on light grey for every reading bar and raw reading label of
  // this topic (the reset before a start).
  void ClearMeasureDisplay();

 private:
  // Creates this topic's controls (called once by the constructor).
  void buildMeasureControls();
  // Passes mouse presses on "Factors" to Label8_MouseDown.
  void installFactorsCaptionOpener();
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

  // The safety-and-alarms module, beside the station whose decision it
  // carries out.
  std::unique_ptr<SafetyAlarms> alarms_;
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
  mutable std::unique_ptr<StationOutputs> outputs_;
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
  // REMOTE: begins one read of the MASTER's file (the REMOTE reader). The
  // read waits and retries on timers, with the cycle busy meanwhile; when it
  // ends it runs the cycle's finish (or not, as the data allow), clears
  // CycleBusy and blinks the sensor lamp orange when no current data were
  // taken.
  void ReadMasterNetData();
  // A read of the MASTER's file is under way.
  bool masterReadPending() const;
  // True when the latest record's stamp is at most COMTimeout seconds from
  // now; shows "w42" and the age otherwise.
  bool CheckReadingAge();
  bool IsMasterDataStale();
  // "Constants from  Master": the MASTER's correction constants and unknown
  // thresholds into the local settings, through the settings model.
  void ApplyMasterCloudConstants();
  // The network data file of the current role: its folder and name joined.
  QString netDataFilePath() const;

  // The last record read; none before the first good read.
  const std::optional<NetDataRecord>& lastMasterRecord() const;
  RemoteReader& remoteReader() { return *remoteReader_; }

 private:
  void buildNetDataControls();

  std::unique_ptr<RemoteReaderHost> remoteHost_;
  std::unique_ptr<RemoteReader> remoteReader_;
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
  // The read cycle, which owns the cycle's timers; the names are the
  // cycle's timers as the window's tests and benches reach them.
 private:
  std::unique_ptr<StationCycle> cycle_ = std::make_unique<StationCycle>(station, CycleSteps{});
 public:
  QTimer& TimerCommOn = cycle_->TimerCommOn;
  QTimer& TimerGraph = cycle_->TimerGraph;
  QTimer& TimerRS232Timeout = cycle_->TimerRS232Timeout;
  QTimer& TimerStop = cycle_->TimerStop;
  QTimer& TimerInitialization = cycle_->TimerInitialization;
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
  std::unique_ptr<SettingsModel> settings_;
  // The read cycle's settings built from the model, again after each change.
  mutable std::unique_ptr<StationSettingsSource> stationSettings_;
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
  std::shared_ptr<automation::FormAutomation> automation_ = automation::makeFormAutomation(*this);
};

}  // namespace vyk
