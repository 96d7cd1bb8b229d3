#pragma once
// The read cycle's settings taken from the settings model, by the names of
// the places that hold them ("AmbTempOffset.Value"), never from a control.

#include <QChar>
#include <QString>

#include "station/station.h"

namespace vyk {

class SettingsModel;

// What the read cycle reads that is no stored setting: the window's state.
struct StationRuntimeInputs {
  QString UnitTempStr = QStringLiteral("C");  // the unit the display is in now
  QChar decimal{u'.'};                        // the user's regional decimal separator
  bool AlarmWindowON = false;                 // the sound chooser is open
  double CloudLimit2 = 0;                     // the keyless top cloud threshold, CloudLimit(2)
};

StationSettings stationSettingsFromModel(const SettingsModel& model, const StationRuntimeInputs& runtime);

}  // namespace vyk
