#pragma once
// The main window: it owns the station (the program's runtime state) and the
// controls that hold the live settings, and renders the station. Its
// procedures are spread over several source files by topic (life cycle,
// settings, device link, outputs, …).

#include <QCheckBox>
#include <QComboBox>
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
#include "window/form_panel_controls.h"
#include "window/panels.h"
#include "window/form_state.h"
#include "settings/role_layout.h"
#include "settings/threshold_rules.h"
#include "station/station.h"

class QAction;
class QDialog;
class QFrame;
class QGroupBox;
class QMenu;
class QSystemTrayIcon;
class VykGetNumber;

namespace vyk {
class SettingsEngine;
class SettingsStore;
class SettingsTargetRegistry;
class TrayHost;


class VykNimbrelForm : public QMainWindow, public DeviceLinkHost {
  Q_OBJECT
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
  qint32 Vyk_CloudAlarmDelay() const;
  void setVyk_CloudAlarmDelay(qint32 seconds);
  void AlarmStart(const QString& soundReference);
  void AlarmStop();
  void BlinkLEDCOM(ColourRef colour, bool showPeriod);
  void DispUnsafeStat();
  void Record_DebugInfo(const QString& text) override;
  void Record_Start(bool append);
  void Record_Stop();
  void RegisterUsers(qint32 delta);
  qint32 SecondsSinceGoodData();
  void SetAlarmIcons(TaggedCheckBox* box, bool on);
  void SetSwitch(qint32 value);
  void HasControl(bool flag, const QString& text);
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
  void SOSTraza(const QString& text) override;

  // ---- Helpers other parts of the window call -----------------------------
  int ShowMessageBox(const QString& text, int style, const QString& title);
  void ShowStatus(const QString& text, qint32 colour) override;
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
  void mnuExit_Click();
  void mPopExit_Click();
  void mPopRestore_Click();
  // True once every step of the load has run; only then are settings saved.
  bool loadCompleted() const { return loadCompleted_; }
  // Problems met while loading (unreadable values, failed steps).
  const QStringList& loadProblems() const { return loadProblems_; }

  // The device link: serial port, command queue and reply parser. The
  // replies write into the station's ReplyState.
  DeviceLink& deviceLink() { return *link_; }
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

  // ---- By topic: each of these files declares its members of this class --
#include "window/form_link_cycle_members.inc"
#include "window/form_measure_members.inc"
#include "window/form_safety_members.inc"
#include "window/form_outputs_members.inc"
#include "window/form_graphs_members.inc"
#include "window/form_net_data_members.inc"
#include "window/form_settings_members.inc"
#include "window/form_shell_members.inc"

  // ---- Timers ------------------------------------------------------------
  QTimer TimerCommOn, TimerGraph, TimerRS232Timeout, TimerStop, TimerInitialization, TimerAlarmAjo;

 signals:
  // A close was granted: the settings have been saved and the window unloads.
  void unloaded();

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  void buildControls();
  void buildMenus();
  void bindSettings();
  void saveSettings();
  void writeIconFile();
  void addTrayIcon();
  void removeTrayIcon();
  void UpdateMenus();
  void ApplyFreeImageOff();

  std::unique_ptr<SettingsStore> store_;
  std::unique_ptr<SettingsTargetRegistry> targets_;
  std::unique_ptr<DeviceLink> link_;
  bool loadCompleted_ = false;
  QStringList loadProblems_;
  bool closePending_ = false;  // asked during a wait; closes once the waits have returned
  bool unloaded_ = false;      // a close was granted
};

}  // namespace vyk
