#pragma once
// The key tables of the settings store, one per section, in load order.
// Each table is data for the SettingsEngine; the window binds the targets
// they name (see settings_engine.h for the naming scheme).
//
// The tables of the device and file sections live in
// settings_tables_device.cpp; further sections get a file of their own and a
// line in settingTables().

#include <QList>
#include <QStringList>

#include "outputs/data_file_columns.h"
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
// UnknowCloudGT_Change, UnknowRainLT_Change, UnknownDayGT_Change.
enum class UnknownRule { None, Cloud, Rain, Day };

// The condition sections. Each magnitude has three levels; one level key
// names the level in "Description", "Color" and the magnitude's alarm section.
struct ConditionMagnitude {
  QString control;        // "Cloud": CloudLimit, ColorCloud, AlarmCloud, CheckCloud
  QString alarmSection;   // "AlarmCloud"
  QString switchPrefix;   // "Cloud": "Switch" keys Cloud0..Cloud2
  QString levelKeys[3];   // "Clear", "Cloudy", "Overcast"
  QString levelNames[3];  // default names
  QString limitKeys[3];   // "Limit" keys; empty where the threshold has no key
  const char* limitDefaults[3];
  // Section "Window" keys read right after the thresholds: the Unknown
  // threshold and what goes with it; then the rule runs, even when the stored
  // value was already shown, so that the mirror always follows.
  QStringList unknownKeys;
  UnknownRule unknownRule;
  // A third threshold without a key that the load sets after the others
  // (HumidityLimit(2) is always 100); negative for none.
  double fixedLimit2;
  QString limitTarget(int i) const;    // "CloudLimit(i).Value"
  QString labelTarget(int i) const;    // "ColorCloud(i)"
  QString alarmTarget(int i) const;    // "AlarmCloud(i)"
  QString checkTarget(int i) const;    // "CheckCloud(i)"
};
// Cloud, rain, wind, light, humidity, pressure: the load order.
const QList<ConditionMagnitude>& conditionMagnitudes();
// Default level colours by element.
inline constexpr qint32 kLevelColourDefaults[3] = {12648384, 12648447, 12640511};

SettingTable limitSettings();        // "Limit": UnitsSpeed0..3, then the thresholds by magnitude
SettingTable descriptionSettings();  // "Description": the level names
SettingTable colorSettings();        // "Color": the level colours
// "AlarmCloud" … "AlarmPressure": the three sound references, then the three
// alarm states ("<level key>Stat").
SettingTable alarmSettings(const ConditionMagnitude& magnitude);
SettingTable switchSettings();       // "Switch": Cloud0..Pressure2, SWRole0..1, SWAnemoModel0..2

// Every table, for the save.
QList<SettingTable> settingTables();

// Lower and upper bound of "Stats_Universe" (samples per read cycle).
constexpr int kStatsUniverseMin = 1;
constexpr int kStatsUniverseMax = 23;

// Binds "DataFileColumns(i).Name", ".Code" and ".Enabled" (i = 1..24) to a
// column table.
void bindDataFileColumns(SettingsTargetRegistry& registry, DataFileColumnTable& table);

}  // namespace vyk
