#pragma once
// What the station shows and asks, in one place: the window attached to the
// core (its view and its operator, each a default that does nothing without
// one), and the displays whose texts and colours the station keeps, which go
// through here so that the station keeps them first and then has them shown:
// the two status lines (what Vyk_SafeDelayMsg quotes), the heater's line, the
// reading bars of a rendered reading, and their reset. The read cycle, the
// REMOTE reader, the safety-and-alarms module and the core write them here;
// every other display call goes to view() as it is.
//
// Qt Core only.

#include <QString>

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

  // The window's view and operator; none: the core runs headless. Each must
  // outlive the screen or be taken back.
  void setView(StationView* view) { view_ = view; }
  void setOperator(StationOperator* op) { operator_ = op; }
  StationView& view() const;
  StationOperator& operatorPort() const;

  // ---- What the station keeps, then shows ------------------------------------------
  void ShowStatus(const QString& text, qint32 colour);
  void ShowStatus2(const QString& text, qint32 colour);
  void ShowHeatingMessage(const QString& text, qint32 colour);
  // The station keeps the cloud, rain, light and wind bars of `view`; the
  // view renders the whole.
  void RenderMeasure(const MeasureView& view);
  // Every reading bar blank, in the station and on the view.
  void ClearReadingsDisplay();

 private:
  Station& station_;
  const SettingsModel& settings_;
  StationView* view_ = nullptr;
  StationOperator* operator_ = nullptr;
};

}  // namespace vyk
