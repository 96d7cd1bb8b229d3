#pragma once
// The main window's runtime state, grouped by topic. The names inside are the
// names the whole program uses for them.

#include <QString>
#include <QtGlobal>

namespace vyk {

// Public readings. Temperatures in the display unit, speeds in the display
// speed unit. The readings that the unit's replies write directly (humidity
// and its sensor temperature, pressures, wind and gust, heater duty, relay
// state) live in the device link's ReplyState, with the firmware version,
// serial number, electrical constants and sensor states.
struct FormReadings {
  double Value_Cloud = 0;
  double Value_CloudRaw = 0;
  double Value_CloudTemp = 0;
  double Value_Cycle = 0;
  double Value_Day = 0;
  double Value_DewPointT = 0;
  double Value_DewPointDelta = 0;
  double Value_Rain = 0;
  double Value_RainTemp = 0;
  double Value_Temp = 0;
  double Value_WindDir = 0;
  double Value_Altitude = 0;
  double SupplyVoltage = 0;
};

// Condition levels (0 Unknown, 1..3). The safety values and the published
// decision belong to the safety decision (safetyDecision()).
struct FormConditions {
  qint32 Vyk_CloudCondition = 0, Vyk_RainCondition = 0, Vyk_DayCondition = 0, Vyk_WindCondition = 0;
  qint32 Vyk_HumidityCondition = 0, Vyk_PressureCondition = 0;
};

// Units and sample settings.
struct FormDevice {
  QString UnitSpeedStr = QStringLiteral("K");
  QString PrevUnitSpeedStr;  // the unit the stored speeds are held in; empty until the first switch
  QString UnitTempStr = QStringLiteral("C");
  QString UnitTempText = QString::fromUtf8("\xC2\xBA" "C");
  QString RS232Settings;
  qint32 StatsUniverse = 0;
  double StatsSigma = 0;
  double SqmGain = 0;
  qint32 SqmPulsesIn1Hz = 0;
  qint32 SkyQualityErrorValue = 0;
  double UnknownSqvLimit = 0;
};

// Role, installation and run state.
struct FormRun {
  qint32 COMNoUsers = 0;
  bool IsRunning = false;
  qint32 DeviceInitialized = 0;  // 0 first use, 1 role chosen, 2 device found, 3 re-initialise
  QString DeviceMode;
  bool XFERFileErr = false;
  bool CloudTempFactor = false;
  double LastReading = 0;  // date number
  bool Vyk_DataReady = false;
  QString NetPathMaster, NetPathRemote;
  QString LastUpdateMessage;
  qint16 StaleCount = 0;
};

// Values the dialogs and the automation class exchange with the window.
struct FormExchange {
  qint32 VykMsgReply = 0;
  QString LastMusicDir;
  bool AlarmWindowON = false;
  double GraphTempMax = 0, GraphTempMin = 0;
};

// The read cycle and the health of the link as the cycle sees it.
struct FormCycle {
  qint32 CyclePeriodMs = 10000;
  bool CycleBusy = false;
  bool ReadCyclePending = false;
  bool SamplesForcedUnknown = false;  // error values forced after too many failures
  qint32 RS232ErrorCount = 0;         // consecutive reply time-outs
  double CycleStartMs = 0;
  qint32 GraphEveryCycles = 1, GraphCycleCount = 0;
  bool GraphPointDue = false;
  // Consecutive implausible readings per magnitude.
  qint32 CloudUnknownCount = 0, RainUnknownCount = 0, WindUnknownCount = 0, DayUnknownCount = 0;
  qint32 HeatImpulseRainCondition = 0;
  bool HumidityDerivedValid = false;
};

// Panel state kept between runs: the scroll positions the first layout puts
// into the panel scroll bars, and the selected tab of each tab set as stored
// (kept for a tab set that has no such tab, so that it is written back as read).
struct FormLayoutState {
  qint32 SavedVScrollPos = 15;
  qint32 SavedHScrollPos = 15;
  qint32 SavedTab[3] = {0, 0, 0};
};

// The automation indicator.
struct FormComIndicator {
  qint32 ComCallCount = 0;
  double ComPeriodStart = 0;
};

}  // namespace vyk
