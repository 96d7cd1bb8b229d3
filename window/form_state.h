#pragma once
// The main window's own runtime state, grouped by topic (the station's is in
// station/station_state.h). The names inside are the names the whole program
// uses for them.

#include <QString>
#include <QtGlobal>

#include "automation/com_indicator.h"

namespace vyk {

// Sample settings. The display units are the settings model's
// (settings/settings_panel_rules.h, temperatureUnitCode and speedUnitCode);
// the units the held values are in, the station's (Station::units).
struct FormDevice {
  QString RS232Settings;
  qint32 StatsUniverse = 0;
  double StatsSigma = 0;
  double SqmGain = 0;
  qint32 SqmPulsesIn1Hz = 0;
  qint32 SkyQualityErrorValue = 0;
  double UnknownSqvLimit = 0;
};

// Values the dialogs and the automation class exchange with the window.
struct FormExchange {
  qint32 VykMsgReply = 0;
};

// Panel state kept between runs: the selected tab of each tab set as stored
// (kept for a tab set that has no such tab, so that it is written back as
// read). The panels' scroll positions are the settings model's.
struct FormLayoutState {
  qint32 SavedTab[3] = {0, 0, 0};
};

// The automation indicator.
using FormComIndicator = automation::ComIndicator;

}  // namespace vyk
