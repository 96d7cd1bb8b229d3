#pragma once
// What the station shows on a window: every display call of the read cycle,
// the REMOTE reader, the safety-and-alarms module and the station core, in
// one interface. Every function has a default that does nothing, so a core
// without a window runs headless. The core runs every step of the cycle
// itself; a view only renders what it is given.
//
// The station keeps some of what it shows (the status lines, the heater's
// line, the reading bars): those calls reach a view through the core's
// StationScreen (station/station_screen.h), which keeps them first. What the
// station asks of whoever runs it is the StationOperator's
// (station/station_operator.h).

#include <QString>

#include "measure/reply_decode.h"
#include "outputs/graph_scale.h"
#include "outputs/net_data_file.h"
#include "outputs/net_data_file_remote.h"
#include "station/station_measure.h"

namespace vyk {

// Which counters the window shows afresh.
struct CycleCounterLabels {
  bool readings = false;     // LblPECReading
  bool pecTotal = false;     // LblPECTot4
  bool rs232Errors = false;  // LblRS232Errors
};

// What the run frame shows of Start and Stop.
enum class CycleRunDisplay {
  Running,   // settings locked, Start hidden, Stop and the run frames shown
  Stopping,  // Stop disabled
  Stopped,   // the program's tray icon, Start shown, run frames hidden, settings unlocked, menus
};

// What the initialisation shows while it checks the unit.
enum class CycleInitDisplay {
  Locked,    // Start, the settings tabs and the record options disabled
  Checking,  // the port-check notice shown
  Done,      // all enabled again, the notice hidden
};

class StationView {
 public:
  virtual ~StationView() = default;

  // ---- Readings, lamps, counters ------------------------------------------------
  // What a conversion, a condition update or a REMOTE read shows.
  virtual void RenderMeasure(const MeasureView& /*view*/) {}
  // A reply's labels, wind controls and relay state.
  virtual void ShowReplyEffect(const ReplyEffect& /*effect*/) {}
  virtual void ShowLEDSensor(qint32 /*colour0*/, qint32 /*colour1*/) {}
  virtual void ShowBufferLength(int /*length*/) {}
  virtual void ShowCounters(CycleCounterLabels /*which*/) {}
  // Value_Cycle in seconds (LblReadCycle).
  virtual void ShowCycleDuration(double /*seconds*/) {}
  virtual void SOSTraza(const QString& /*text*/) {}
  virtual void MessageBeep(int /*kind*/) {}
  // The reading period changed (the graphs' time span follows it).
  virtual void ShowPeriodChanged() {}
  // A graph's update has run (the core has drawn what was due): the window
  // shows the graph's picture again.
  virtual void UpdateGraph(GraphKind /*kind*/) {}
  // The readings display reset: every reading bar, raw reading and counter
  // blank.
  virtual void ClearReadingsDisplay() {}

  // ---- Status lines ------------------------------------------------------------------
  virtual void ShowStatus(const QString& /*text*/, qint32 /*colour*/) {}
  virtual void ShowStatus2(const QString& /*text*/, qint32 /*colour*/) {}
  virtual void RepaintStatus() {}
  // The heater's line.
  virtual void ShowHeatingMessage(const QString& /*text*/, qint32 /*colour*/) {}

  // ---- Start, Stop and the initialisation ----------------------------------------
  virtual void ShowRunState(CycleRunDisplay /*state*/) {}
  virtual void ShowInitState(CycleInitDisplay /*state*/) {}
  virtual void HideStopButton() {}
  virtual void UpdateMenus() {}

  // ---- REMOTE ---------------------------------------------------------------------------
  // What a good read of the MASTER's file shows besides the readings: the
  // record's heater text and relay state, the wind controls.
  virtual void ShowRemoteRecord(const NetDataRecord& /*record*/, const RemoteReadings& /*taken*/) {}
  // The button that takes the MASTER's constants.
  virtual void ShowReloadButton() {}

  // ---- Outputs ---------------------------------------------------------------------------
  // The record controls after recording was switched on (true) or off by the
  // program.
  virtual void ShowRecording(bool /*on*/) {}
};

}  // namespace vyk
