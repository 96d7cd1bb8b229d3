#pragma once
// What the station shows on a window, in two interfaces, each function with a
// default that does nothing, so a core without a window runs headless. The
// station runs every step itself; a window only paints what it is given.
//
// StationPainter paints what the station keeps of its display (the status
// lines, the heater's line, the reading bars and the readings shown with
// them): only the core's StationScreen (station/station_screen.h) calls it,
// after it has kept what it paints, so nothing kept can reach a window past
// the station. StationView takes every other display call of the read cycle,
// the REMOTE reader, the safety-and-alarms module, the outputs, the graphs
// and the core, which the station does not keep. What the station asks of
// whoever runs it is the StationOperator's (station/station_operator.h).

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
  // A reply's labels, wind controls and relay state.
  virtual void showReplyEffect(const ReplyEffect& /*effect*/) {}
  virtual void showLEDSensor(qint32 /*colour0*/, qint32 /*colour1*/) {}
  virtual void showBufferLength(int /*length*/) {}
  virtual void showCounters(CycleCounterLabels /*which*/) {}
  // Value_Cycle in seconds (LblReadCycle).
  virtual void showCycleDuration(double /*seconds*/) {}
  virtual void SOSTraza(const QString& /*text*/) {}
  virtual void MessageBeep(int /*kind*/) {}
  // The reading period changed (the graphs' time span follows it).
  virtual void showPeriodChanged() {}
  // A graph's update has run (the graphs have drawn what was due): the
  // window shows the graph's picture again.
  virtual void showGraph(GraphKind /*kind*/) {}

  // ---- Start, Stop and the initialisation ----------------------------------------
  virtual void showRunState(CycleRunDisplay /*state*/) {}
  virtual void showInitState(CycleInitDisplay /*state*/) {}
  virtual void hideStopButton() {}
  virtual void UpdateMenus() {}

  // ---- REMOTE ---------------------------------------------------------------------------
  // What a good read of the MASTER's file shows besides the readings and the
  // heater's line: the record's relay state, the wind controls.
  virtual void showRemoteRecord(const NetDataRecord& /*record*/, const RemoteReadings& /*taken*/) {}
  // The button that takes the MASTER's constants.
  virtual void showReloadButton() {}

  // ---- Outputs ---------------------------------------------------------------------------
  // The record controls after recording was switched on (true) or off by the
  // program.
  virtual void showRecording(bool /*on*/) {}
};

// What the station has kept of its display, painted as it is given (the
// screen has cut each line as it shows it).
class StationPainter {
 public:
  virtual ~StationPainter() = default;
  // The two status lines and the heater's line, in their colours.
  virtual void paintStatus(const QString& /*text*/, qint32 /*colour*/) {}
  virtual void paintStatus2(const QString& /*text*/, qint32 /*colour*/) {}
  virtual void paintHeaterLine(const QString& /*text*/, qint32 /*colour*/) {}
  // The first status line painted at once (a step that holds the event loop
  // says what it checks).
  virtual void repaintStatus() {}
  // What a conversion, a condition update or a REMOTE read shows: the reading
  // bars (kept) and the readings shown with them.
  virtual void paintMeasure(const MeasureView& /*view*/) {}
  // The readings display reset: every reading bar, raw reading and counter
  // blank.
  virtual void paintReadingsCleared() {}
};

}  // namespace vyk
