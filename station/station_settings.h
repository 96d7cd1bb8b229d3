#pragma once
// The read cycle's settings taken from the settings model, by their handles
// (Setting::AmbTempOffset), never from a control: what the cycle, the device
// link and the station's modules read (CycleSettingsSource, which
// StationSettingsSource implements on the model).

#include <QChar>
#include <QMetaObject>
#include <QString>
#include <array>

#include "measure/classification.h"
#include "measure/link_settings.h"
#include "measure/safety_decision.h"
#include "station/station.h"

namespace vyk {

class SettingsModel;
class StationScreen;

// What the cycle reads of the settings besides the station's settings, asked
// afresh at each use.
struct CycleSettings {
  bool MasterRole = true;            // option NBRole(0); otherwise REMOTE
  qint32 StatsUniverse = 1;          // samples per cycle, within 1..23
  double HeatOffValue = 0;           // heater power at a stop, percent
  qint32 CalcWindAvg = 1;            // readings in the wind average, 1..30
  bool CheckStartApp = false;        // start the device after the initialisation
  bool CheckStartRecording = false;  // start the device and recording after it
};

// The settings as the read cycle, the device link and the station's modules
// read them, asked afresh at each use.
class CycleSettingsSource {
 public:
  virtual ~CycleSettingsSource() = default;
  virtual LinkSettings linkSettings() const = 0;
  virtual CycleSettings cycleSettings() const = 0;
  virtual const StationSettings& stationSettings() const = 0;
  // The role the initialisation chose, stored as option NBRole.
  virtual void chooseRole(bool master) = 0;
  // The stored update report, shown once: taking it empties it.
  virtual QString takeUpdateReport() = 0;
  // The installation state (0 first use, 1 role chosen, 2 device found, 3
  // re-initialise), stored in the settings; the station keeps their value.
  virtual void setDeviceInitialized(qint32 state) = 0;
};

// What the read cycle reads that is no stored setting: the display unit now,
// the user's decimal separator and whether the sound chooser is open.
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
class StationSettingsCache {
 public:
  explicit StationSettingsCache(const SettingsModel& model);
  ~StationSettingsCache();
  StationSettingsCache(const StationSettingsCache&) = delete;
  StationSettingsCache& operator=(const StationSettingsCache&) = delete;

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

// The station's settings from the model: what the cycle, the link and the
// modules read. The runtime inputs are the station's (the sound chooser's
// window) and the system's (the decimal separator); whether the program
// starts the device at logon is the operator's.
class StationSettingsSource final : public CycleSettingsSource {
 public:
  // Each must outlive the source.
  StationSettingsSource(SettingsModel& model, const Station& station, const StationScreen& screen);

  LinkSettings linkSettings() const override;
  CycleSettings cycleSettings() const override;
  const StationSettings& stationSettings() const override;
  void chooseRole(bool master) override;
  QString takeUpdateReport() override;
  void setDeviceInitialized(qint32 state) override;

 private:
  SettingsModel& model_;
  const Station& station_;
  const StationScreen& screen_;
  mutable StationSettingsCache cache_;
};

}  // namespace vyk
