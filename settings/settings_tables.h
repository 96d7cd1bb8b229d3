#pragma once
// The key tables of the settings store, one per section. Every table is cut
// from the one list of rows in settings/setting_rows.def (one row per
// setting); the window binds each row's target to the row's control from the
// same list.

#include <QList>
#include <QStringList>

#include "measure/sample_stats.h"
#include "outputs/data_file_columns.h"
#include "settings/setting_handles.h"
#include "settings/settings_engine.h"
#include "settings/settings_sections.h"

namespace vyk {

// Load parameters and conditions the tables refer to.
inline const QString kDocumentsFolderParameter = QStringLiteral("DocumentsFolder");  // text, empty when unknown
inline const QString kFreeImageAvailableTarget = QStringLiteral("FreeImageAvailable");
// The centred window position, in window units (twips), computed by the load
// from the screen and the window size.
inline const QString kCentredLeftParameter = QStringLiteral("CentredLeft");
inline const QString kCentredTopParameter = QStringLiteral("CentredTop");
// True while the window is neither minimised nor maximised: only then is its
// position written.
inline const QString kWindowNormalTarget = QStringLiteral("WindowNormal");

// The steps of the load, in their order: the window's handlers run between
// them (a unit handler before the values it converts, the role after the
// network settings, the device state last). Each row names its step; the
// rows of a step are read in row order. Conditions are read magnitude by
// magnitude: each row of that step names its magnitude (ofMagnitude).
namespace LoadStep {
enum : int {
  Remaining = 0,
  FreeImage,
  StatsUniverse,
  Electrical,
  WindAverage,
  SafeDelay,
  Offsets,
  Position,
  UpdateMessage,
  TemperatureUnit,
  SpeedUnit,
  TempFactors,
  RecordFile,
  Logging,
  SaveFrequency,
  Panels,
  UnknownCounts,
  Readings,
  Conditions,
  UnsafeLevels,
  File,
  Period,
  Altitude,
  Port,
  Heater,
  Graphs,
  GraphAxis,
  MusicFolder,
  COMMFile,
  Role,
  Scripts,
  AnemometerModel,
  AlarmDelay,
  AutoStart,
  SQM,
  DeviceState,
  Count
};
}  // namespace LoadStep

// The stored rows of one step of the load, in row order.
SettingTable loadStepSettings(int step);

// The measured magnitudes, in the order of their part of the load.
namespace Magnitude {
enum : int { Cloud = 0, Rain, Wind, Day, Humidity, Pressure, Count };
}  // namespace Magnitude

// The rows of one magnitude's part of the load, in row order: its
// thresholds ("Limit"), its Unknown keys ("Window"), its level names
// ("Description") and colours ("Color"), its sound references and alarm
// states (its alarm section).
SettingTable magnitudeSettings(int magnitude);

// One row of settings/setting_rows.def as the core library sees it: the key
// (section, key, kind, default, target, modifiers), the names of the
// automation members that reach the setting and its reset group.
struct SettingRow {
  SettingKey key;
  QStringList members;
  // The reset tool's button that removes the row's section: "Alarms",
  // "ColoursAndDescriptions", "Limits", "UnsafeConditions",
  // "DataFileStructure", or "NoResetGroup".
  QString resetGroup;
};
// Every row, in the order of the file.
const QList<SettingRow>& settingRows();
// The row of a setting.
inline const SettingRow& settingRow(Setting setting) { return settingRows()[settingIndex(setting)]; }
// Whether a key stores the row's setting (a row of no section is the
// model's alone: no step of the load reads it and no table holds it).
inline bool isStored(const SettingKey& key) { return !key.section.isEmpty(); }
// The rows of one section, in row order.
SettingTable sectionSettings(const QString& section);

SettingTable freeImageSettings();     // "FreeImage"
SettingTable electricalSettings();    // "Electrical"
SettingTable communicationSettings(); // "Communication"
SettingTable heaterSettings();        // "Heater"
SettingTable commFileSettings();      // "COMMFile"
SettingTable sqmSettings();           // "SQM"
SettingTable fileSettings();          // "File": Hdr01..Hdr24, then Cal01..Cal24, then Prt01..Prt24

// "Window": position and panels, units and sky correction, offsets, Unknown
// rules, record file, graphs and images, scripts, start options.
SettingTable windowSettings();
// The image keys of "Window", read and written only while the image library
// is in use.
QStringList windowImageKeys();

// The rule that keeps a magnitude's Unknown threshold beyond its level
// thresholds (and mirrors it into the third threshold for cloud and rain):
// the station core applies it whenever the Unknown threshold changes.
enum class UnknownRule { None, Cloud, Rain, Day };

// The condition sections. Each magnitude has three levels; one level key
// names the level in "Description", "Color" and the magnitude's alarm section.
// The keys are those of the magnitude's rows (magnitudeSettings()).
struct ConditionMagnitude {
  QString control;        // "Cloud": CloudLimit, ColorCloud, AlarmCloud, CheckCloud
  QString alarmSection;   // "AlarmCloud"
  QString switchPrefix;   // "Cloud": "Switch" keys Cloud0..Cloud2
  QString levelKeys[3];   // "Clear", "Cloudy", "Overcast"
  QString limitKeys[3];   // "Limit" keys; empty where the threshold has no key
  // Section "Window" keys read right after the thresholds: the Unknown
  // threshold and what goes with it; then the rule runs, even when the stored
  // value was already shown, so that the mirror always follows.
  QStringList unknownKeys;
  UnknownRule unknownRule;
  // A third threshold without a key that the load sets after the others
  // (HumidityLimit(2) is always 100); negative for none.
  double fixedLimit2;
};
// Cloud, rain, wind, light, humidity, pressure: the load order.
const QList<ConditionMagnitude>& conditionMagnitudes();

SettingTable limitSettings();        // "Limit": UnitsSpeed0..3, then the thresholds by magnitude
SettingTable descriptionSettings();  // "Description": the level names
SettingTable colorSettings();        // "Color": the level colours
// "AlarmCloud" … "AlarmPressure": the three sound references, then the three
// alarm states ("<level key>Stat").
SettingTable alarmSettings(const ConditionMagnitude& magnitude);
SettingTable switchSettings();       // "Switch": Cloud0..Pressure2, SWRole0..1, SWAnemoModel0..2

// Every table (the stored rows, section by section), for the save.
QList<SettingTable> settingTables();

// The bounds of "Stats_Universe" (samples per read cycle) are those of the
// sampling: kStatsUniverseMin, kStatsUniverseMax.

}  // namespace vyk
