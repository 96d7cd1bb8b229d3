#pragma once
// The key tables of the settings store, one per section, in load order.
// Each table is data for the SettingsEngine; the window binds the targets
// they name (see settings_engine.h for the naming scheme).
//
// The tables of the device and file sections live in
// settings_tables_device.cpp; further sections get a file of their own and a
// line in settingTables().

#include <QList>

#include "outputs/data_file_columns.h"
#include "shell/settings_engine.h"

namespace vyk {

// Load parameters and conditions the tables refer to.
inline const QString kDocumentsFolderParameter = QStringLiteral("DocumentsFolder");  // text, empty when unknown
inline const QString kFreeImageAvailableTarget = QStringLiteral("FreeImageAvailable");

SettingTable freeImageSettings();     // "FreeImage"
SettingTable electricalSettings();    // "Electrical"
SettingTable communicationSettings(); // "Communication"
SettingTable heaterSettings();        // "Heater"
SettingTable commFileSettings();      // "COMMFile"
SettingTable sqmSettings();           // "SQM"
SettingTable fileSettings();          // "File": Hdr01..Hdr24, then Cal01..Cal24, then Prt01..Prt24

// Every table, for the save.
QList<SettingTable> settingTables();

// Lower and upper bound of "Stats_Universe" (samples per read cycle).
constexpr int kStatsUniverseMin = 1;
constexpr int kStatsUniverseMax = 23;

// Binds "DataFileColumns(i).Name", ".Code" and ".Enabled" (i = 1..24) to a
// column table.
void bindDataFileColumns(SettingsTargetRegistry& registry, DataFileColumnTable& table);

}  // namespace vyk
