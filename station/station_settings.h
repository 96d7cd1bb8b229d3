#pragma once
// The read cycle's settings taken from the settings model, by their handles
// (Setting::AmbTempOffset), never from a control.

#include <QChar>
#include <array>
#include <QMetaObject>
#include <QString>

#include "measure/classification.h"
#include "measure/safety_decision.h"
#include "station/station.h"

namespace vyk {

class SettingsModel;

// What the read cycle reads that is no stored setting: the window's state.
struct StationRuntimeInputs {
  QString UnitTempStr = QStringLiteral("C");  // the unit the display is in now
  QChar decimal{u'.'};                        // the user's regional decimal separator
  bool AlarmWindowON = false;                 // the sound chooser is open

  bool operator==(const StationRuntimeInputs&) const = default;
};

StationSettings stationSettingsFromModel(const SettingsModel& model, const StationRuntimeInputs& runtime);

// The names and colours of a magnitude's three levels (element i names level
// i + 1), as the settings hold them: what the level labels show, for any
// reader that describes a level without a window.
struct LevelLook {
  LevelCaptions names;
  std::array<qint32, 3> colours{};  // 0x00BBGGRR
};
LevelLook levelLook(const SettingsModel& model, SafetyMagnitude magnitude);
// The colour of Unknown, 0x00BBGGRR.
qint32 unknownLevelColour(const SettingsModel& model);

// The read cycle's settings, built from the model once and built again only
// after the model announced a change or with other runtime inputs: a cycle
// asks for them several times and they rarely change between two asks.
class StationSettingsSource {
 public:
  explicit StationSettingsSource(const SettingsModel& model);
  ~StationSettingsSource();
  StationSettingsSource(const StationSettingsSource&) = delete;
  StationSettingsSource& operator=(const StationSettingsSource&) = delete;

  // The settings for these runtime inputs and the model's values now.
  const StationSettings& settings(const StationRuntimeInputs& runtime);
  // How often the settings were built (once for each change seen).
  qint64 builds() const { return builds_; }

 private:
  const SettingsModel& model_;
  QMetaObject::Connection onChange_;
  bool stale_ = true;
  qint64 builds_ = 0;
  StationRuntimeInputs runtime_;
  StationSettings settings_;
};

}  // namespace vyk
