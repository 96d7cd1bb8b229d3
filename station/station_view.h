#pragma once
// What the station core shows and asks of a window. Every function has a
// default that does nothing (or answers as a program without a window
// would), so a StationCore without a view runs headless. The core runs every
// step of the cycle itself; a view only renders what it is given.

#include <QLocale>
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

class StationView {
 public:
  virtual ~StationView() = default;

  // ---- What the cycle asks of the system ----------------------------------------
  // The program starts at logon, so the initialisation starts the device
  // (the system's entry, which the window's box shows; no stored setting).
  virtual bool CheckStartApp() const { return false; }
  // The user's regional separators the record file's lines are written with:
  // the window's locale, or the system's without a window.
  virtual LocaleSeparators separators() const { return separatorsOf(QLocale()); }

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
  // "Is this the MASTER installation ?"; without a window nobody answers.
  virtual MasterAnswer AskMasterInstallation(bool /*firstUse*/) { return MasterAnswer::Cancel; }
  // The role the answer chose, already in the settings: a window shows it
  // (and its "Device" page for a MASTER).
  virtual void SelectRole(bool /*master*/) {}
  virtual void RunFirstRunDialog(platform::SerialPort& /*port*/) {}
  virtual void ShowMessage(const QString& /*text*/, const QString& /*title*/) {}
  virtual void Unload() {}

  // ---- REMOTE ---------------------------------------------------------------------------
  virtual void showRemoteRecord(const NetDataRecord& /*record*/, const RemoteReadings& /*taken*/) {}
  virtual void showReloadButton() {}

  // ---- Outputs ---------------------------------------------------------------------------
  // The record controls after recording was switched on (true) or off by the
  // program.
  virtual void showRecording(bool /*on*/) {}
};

}  // namespace vyk
