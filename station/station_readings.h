#pragma once
// The readings' steps of the read cycle: the conversions of a cycle's end
// (the supply voltage, then the readings, each updating its condition), the
// humidity and pressure steps a unit's reply asks for, and the readings
// display reset. Each step computes on the station (station.h) with the
// station's settings and hands what it shows to the screen, which keeps the
// reading bars.
//
// Qt Core only.

#include "measure/reply_decode.h"
#include "station/station_measure.h"

namespace vyk {

class CycleSettingsSource;
class Station;
class StationScreen;
struct StationSettings;

// The readings as the read cycle uses them.
class CycleReadingSteps {
 public:
  virtual ~CycleReadingSteps() = default;
  // The cycle's end: the supply voltage, then the conversions.
  virtual void UpdateSupplyVoltage() = 0;
  virtual void runConversions() = 0;
  // A unit's reply that asks for a humidity or pressure step (the humidity
  // corrected to the ambient, the dew point, the sea-level pressure, their
  // conditions, the ambient temperature): the step runs and what it shows is
  // shown. False for any other reply effect.
  virtual bool applyReplyStep(const ReplyEffect& effect) = 0;
  // The readings display reset (the load, every Start): the error counters
  // start again from 0, the REMOTE's data error is cleared and the reading
  // bars are blank.
  virtual void ClearReadingsDisplay() = 0;
};

class StationReadings final : public CycleReadingSteps {
 public:
  // Each must outlive the readings.
  StationReadings(Station& station, const CycleSettingsSource& settings, StationScreen& screen);

  void UpdateSupplyVoltage() override;
  void runConversions() override;
  bool applyReplyStep(const ReplyEffect& effect) override;
  void ClearReadingsDisplay() override;

  // One of the station's conversion or condition steps
  // (&Station::UpdateCloudCondition), run now with what it shows shown.
  void show(void (Station::*step)(const StationSettings&, MeasureView&));

 private:
  // One of the station's steps that shows nothing (the dew point).
  void run(void (Station::*step)(const StationSettings&));

  Station& station_;
  const CycleSettingsSource& settings_;
  StationScreen& screen_;
};

}  // namespace vyk
