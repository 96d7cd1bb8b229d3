#pragma once
// What the station core shows and asks of a window. Every function has a
// default that does nothing (or answers as a program without a window
// would), so a StationCore without a view runs headless.
//
// The steps that belong to the other modules and that the window still runs
// through its own entry points (the decision's display, the record
// controls, the graphs, the status lines) return whether the window ran
// them: when it did not, the core runs its own part of the step.

#include <QString>

#include "measure/device_link.h"
#include "measure/safety_decision.h"
#include "outputs/graph_scale.h"
#include "outputs/net_data_file.h"
#include "outputs/net_data_file_remote.h"
#include "outputs/output_snapshot.h"
#include "station/station_cycle.h"
#include "station/station_measure.h"

namespace vyk {

namespace platform {
class SerialPort;
}

// What the cycle takes of the window that is no stored setting. The core
// fills it from the settings model; a view puts in what its controls show.
struct StationWindowInputs {
  QString UnitTempStr = QStringLiteral("C");   // the temperature unit the display is in now
  QString UnitSpeedStr = QStringLiteral("K");  // the speed unit the display is in now
  LocaleSeparators separators;                 // the user's regional separators
  QString COMPortText;                         // the selected entry of the port list
  QString RS232Settings;                       // the line settings ("9600,n,8,1")
  bool RecordOptionOn = false;                 // recording is selected
  bool CheckStartApp = false;                  // start the device after the initialisation
};

class StationView {
 public:
  virtual ~StationView() = default;

  // ---- What the cycle takes of the window -------------------------------------
  virtual void windowInputs(StationWindowInputs& /*inputs*/) const {}

  // ---- Readings, lamps, counters ------------------------------------------------
  // What a conversion or a condition update shows.
  virtual void renderMeasure(const MeasureView& /*view*/) {}
  // A reply's labels, wind controls and relay state.
  virtual void showReplyEffect(const ReplyEffect& /*effect*/) {}
  virtual void ShowLEDSensor(qint32 /*colour0*/, qint32 /*colour1*/) {}
  virtual void ShowBufferLength(int /*length*/) {}
  virtual void ShowCounters(CycleCounterLabels /*which*/) {}
  // Value_Cycle in seconds.
  virtual void ShowCycleDuration(double /*seconds*/) {}
  virtual void SOSTraza(const QString& /*text*/) {}
  virtual void MessageBeep(int /*kind*/) {}
  // The reading period changed (the graphs' time span follows it).
  virtual void periodChanged() {}
  // A graph's update has run (the core has drawn what was due): the window
  // shows the graph's picture again.
  virtual void UpdateGraph(GraphKind /*kind*/) {}

  // ---- Status lines ------------------------------------------------------------------
  virtual void ShowStatus(const QString& /*text*/, qint32 /*colour*/) {}
  virtual void ShowStatus2(const QString& /*text*/, qint32 /*colour*/) {}
  virtual void repaintStatus() {}
  // The heater's line; the core has already kept the text in the station.
  virtual void ShowHeatingMessage(const QString& /*text*/, qint32 /*colour*/) {}

  // ---- Start, Stop and the initialisation ----------------------------------------
  virtual void ShowRunState(CycleRunDisplay /*state*/) {}
  virtual void ShowInitState(CycleInitDisplay /*state*/) {}
  virtual void HideStopButton() {}
  virtual void UpdateMenus() {}
  virtual void ClearReadingsDisplay() {}
  // The image and record folders checked at Start (made when missing):
  // appends their codes; true when one was missing.
  virtual bool CheckStartFolders(QString& /*codes*/) { return false; }
  // "Is this the MASTER installation ?"; without a window nobody answers.
  virtual MasterAnswer AskMasterInstallation(bool /*firstUse*/) { return MasterAnswer::Cancel; }
  virtual void SelectRole(bool /*master*/) {}
  virtual void RunFirstRunDialog(platform::SerialPort& /*port*/) {}
  virtual void ShowMessage(const QString& /*text*/, const QString& /*title*/) {}
  virtual void Unload() {}

  // ---- REMOTE ---------------------------------------------------------------------------
  virtual void showRemoteRecord(const NetDataRecord& /*record*/, const RemoteReadings& /*taken*/) {}
  virtual void showReloadButton() {}

  // ---- The other modules' steps, as the window runs them ----------------------------
  // Each returns true when the window ran the step (its own part and the
  // core's); false leaves the step to the core.
  virtual bool EvaluateSafety() { return false; }
  virtual bool ControlRainHeater() { return false; }
  virtual bool ResetSafetyForStart() { return false; }
  virtual bool PublishStopped() { return false; }
  virtual bool StopSafetyAlarm() { return false; }
  virtual bool StartCommAlarm() { return false; }
  virtual bool StopCommAlarm() { return false; }
  virtual bool SetSafetyUnknown(SafetyMagnitude /*magnitude*/) { return false; }
  virtual bool WriteRecordLine() { return false; }
  virtual bool WriteNetDataFile() { return false; }
  virtual bool WriteOutputFiles() { return false; }
  virtual bool Record_Start(bool /*append*/) { return false; }
  virtual bool Record_DebugInfo(const QString& /*text*/) { return false; }
  virtual bool Record_ClientDecisionInfo(const QString& /*text*/) { return false; }
  virtual bool DeleteSldDataFile() { return false; }
};

}  // namespace vyk
