/*
 * Runs the station's reading steps with the settings the source gives at the moment of each call,
 * and hands any MeasureView a step fills to the screen's showMeasure. applyReplyStep maps a reply
 * effect onto one such step, through run when the step shows nothing or through show when it fills
 * a view. The display reset clears the station's error counters and data error before the bars are
 * blanked.
 */
#include "station/station_readings.h"

#include "station/station.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

namespace vyk {

StationReadings::StationReadings(Station& station, const CycleSettingsSource& settings, StationScreen& screen)
    : station_(station), settings_(settings), screen_(screen) {}

void StationReadings::UpdateSupplyVoltage() {
  screen_.showMeasure(station_.UpdateSupplyVoltage(settings_.stationSettings()));
}

void StationReadings::runConversions() { screen_.showMeasure(station_.convertReadings(settings_.stationSettings())); }

void StationReadings::show(void (Station::*step)(const StationSettings&, MeasureView&)) {
  // A fresh view on each call: bars the step leaves unset stay empty, so showMeasure keeps no bar
  // for them.
  MeasureView v;
  (station_.*step)(settings_.stationSettings(), v);
  screen_.showMeasure(v);
}

void StationReadings::run(void (Station::*step)(const StationSettings&)) { (station_.*step)(settings_.stationSettings()); }

bool StationReadings::applyReplyStep(const ReplyEffect& effect) {
  switch (effect.kind) {
    case ReplyEffect::CorrectHumidityToAmbient: run(&Station::CorrectHumidityToAmbient); return true;
    case ReplyEffect::ComputeDewPoint: run(&Station::ComputeDewPoint); return true;
    case ReplyEffect::UpdateHumidityCondition: show(&Station::UpdateHumidityCondition); return true;
    case ReplyEffect::UpdatePressureCondition: show(&Station::UpdatePressureCondition); return true;
    case ReplyEffect::UpdateAmbientTemperature: show(&Station::UpdateAmbientTemperature); return true;
    case ReplyEffect::ComputeSeaLevelPressure: run(&Station::ComputeSeaLevelPressure); return true;
    default: return false;
  }
}

void StationReadings::ClearReadingsDisplay() {
  station_.resetErrorCounters();
  station_.setMasterDataError(false);
  screen_.clearReadingBars();
}

}  // namespace vyk
