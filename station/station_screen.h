#pragma once
// What the station shows and asks, in one place: the one port between the
// station and a window. Every module of the station and the window's own
// writers show through here.
//
// What the station keeps of its display goes through here so that the
// station keeps it first and then has it painted: the two status lines (what
// Vyk_SafeDelayMsg quotes), with the rule that puts an output code on the
// second, the heater's line, the reading bars of a rendered reading, and
// their reset. The screen cuts each line as it shows it (the first line to
// its 60 characters, the heater's line after a blank) and keeps and paints
// the same text, so a core without a window keeps exactly what a window
// shows. Every other display call goes to view() as it is; what the station
// asks goes to operatorPort().
//
// Qt Core only.

#include <QString>
#include <optional>

#include "station/station_measure.h"
#include "station/station_operator.h"
#include "station/station_view.h"

namespace vyk {

class SettingsModel;
class Station;

class StationScreen final {
 public:
  // The bars are kept in the level colours `settings` holds at the moment
  // each is shown; the station and the settings must outlive the screen.
  StationScreen(Station& station, const SettingsModel& settings) : station_(station), settings_(settings) {}
  StationScreen(const StationScreen&) = delete;
  StationScreen& operator=(const StationScreen&) = delete;

  // The window's view, painter and operator; none: the core runs headless.
  // Each must outlive the screen or be taken back.
  void setView(StationView* view) { view_ = view; }
  void setPainter(StationPainter* painter) { painter_ = painter; }
  void setOperator(StationOperator* op) { operator_ = op; }
  // What the station does not keep: shown as it is.
  StationView& view() const;
  StationOperator& operatorPort() const;

  // ---- What the station keeps, then paints -----------------------------------------
  // The first status line (its first 60 characters) and the second (whole).
  void ShowStatus(const QString& text, qint32 colour);
  void ShowStatus2(const QString& text, qint32 colour);
  // An output code ("d11", "c51", "i23", ...) on the second status line, in
  // red: after what the line shows (a blank line is replaced), a space
  // between; a code the line shows already is not repeated.
  void addStatusCode(const QString& code);
  // The first status line painted at once.
  void repaintStatus();
  // A Start's check of a folder it writes into: "Checking <what> : <folder>"
  // on the first status line, painted at once, and a missing folder made.
  // Nothing when the folder was there; else whether it could be made.
  std::optional<bool> checkStartFolder(const QString& what, const QString& folder);
  // The heater's message, shown after a leading blank.
  void ShowHeatingMessage(const QString& text, qint32 colour);
  // The heater's line exactly as given (a REMOTE shows its MASTER's line).
  void showHeaterLine(const QString& text, qint32 colour);
  // The station keeps the cloud, rain, light and wind bars of `view`; the
  // painter paints the whole.
  void showMeasure(const MeasureView& view);
  // Every reading bar blank, in the station and on the painter.
  void clearReadingBars();

 private:
  StationPainter& painter() const;

  Station& station_;
  const SettingsModel& settings_;
  StationView* view_ = nullptr;
  StationPainter* painter_ = nullptr;
  StationOperator* operator_ = nullptr;
};

}  // namespace vyk
