#pragma once
// The station's runtime state, grouped by topic. The names inside are the
// names the whole program uses for them. The station (station.h) holds one of
// each; its screen, its outputs and the automation members show them.

#include <QString>
#include <QtGlobal>

#include "measure/classification.h"

namespace vyk {

// Public readings. Temperatures in the display unit, speeds in the display
// speed unit. The readings that the unit's replies write directly (humidity
// and its sensor temperature, pressures, wind and gust, heater duty, relay
// state) are in the station's ReplyState (Station::unit), with the firmware
// version, serial number, electrical constants and sensor states; the device
// link writes them there.
struct ReadingValues {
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
// decision belong to the safety decision (Station::safety).
struct ConditionLevels {
  qint32 Vyk_CloudCondition = 0, Vyk_RainCondition = 0, Vyk_DayCondition = 0, Vyk_WindCondition = 0;
  qint32 Vyk_HumidityCondition = 0, Vyk_PressureCondition = 0;
};

// Role and run state (the installation state is Station::deviceInitialized()).
struct RunState {
  qint32 COMNoUsers = 0;
  bool IsRunning = false;
  QString DeviceMode;
  bool XFERFileErr = false;
  double LastReading = 0;  // date number
  bool Vyk_DataReady = false;
  // Stopped by Stop (or the close) after a run, until the next Start: no
  // data is good and the decision is UNSAFE.
  bool Stopped = false;
  qint16 StaleCount = 0;
};

// The read cycle and the health of the link as the cycle sees it.
struct CycleState {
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
  // This cycle's humidity (pressure) reading came while no ambient
  // temperature was valid: it waits, uncorrected and unclassified, for the
  // ambient temperature the cycle's end finds.
  bool humidityAwaitsAmbient = false;
  bool pressureAwaitsAmbient = false;
  // The latest derivation of the sea-level pressure ran on this reading;
  // outside its ambient range it keeps an older value, which is no reading
  // of this cycle.
  bool seaLevelPressureDerived = false;
  // This cycle's commands ask for the anemometer's speed.
  bool windAsked = false;
  // The port could not be opened at this period's start.
  bool cycleOpenFailed = false;
  // The decision has judged a cycle since the last Start (under a client's
  // hold too, where it publishes nothing), and in the REMOTE role no spell
  // without the MASTER's data has begun since: the levels standing come
  // from a judged cycle on data still current. A Stop leaves it as it was
  // (its readers check Stopped). Not the same as the decision's
  // PublishedSinceStart (held cycles, and the REMOTE spell, tell them apart)
  // nor as its SafetyState != JustStarted (a Stop, and the REMOTE spell).
  bool judgedSinceStart = false;
  // REMOTE: this cycle has no current data from the MASTER's file.
  bool remoteWithoutData = false;
  // REMOTE: this cycle read nothing from the MASTER's file while the data
  // read last are still within COMTimeout; they stand, undecided on.
  bool remoteReadMissed = false;
  // REMOTE: the wall clock (milliseconds since the epoch) when current data
  // were last read.
  qint64 remoteDataReadMs = 0;
};

// This cycle's infrared-sensor and ambient temperatures are valid (the
// humidity sensor's is ReplyState::RHTempValid).
struct ValidFlags {
  bool SensorTempValid = false;
  bool AmbientValid = false;
  // Value_Temp holds no temperature but what stands for none, the same
  // number in every unit: nothing read yet, the 20 of an ambient without a
  // source, or the REMOTE's marker. Otherwise it holds a temperature in the
  // display unit (an earlier run's too, which is no valid ambient of this
  // run).
  bool AmbientStandIn = true;
};

// The counters the run frame shows: readings taken (LblPECReading), the
// unit's checksum errors in total (LblPECTot4) and the serial time-outs
// (LblRS232Errors). The labels only show these numbers.
struct StationCounters {
  qint64 ReadingCount = 0;
  qint64 PECErrorTotal = 0;
  qint64 RS232ErrorTotal = 0;
};

// What the station has shown, as the window shows it: the two status lines
// (the first cut to the length it shows) and element 2 of the reading bars
// of cloud, rain, light and wind (the current level's name and colour). Kept
// here, so that every reader reads the same with or without a window.
struct ShownTexts {
  QString StatusBar, StatusBar2;
  BarLook BarCloud, BarRain, BarDay, BarWindSpeed;
};

// The units the held values are in: the thresholds and the graph axis of the
// settings, the points of the graph stores and the wind averaging window. A
// change of the settings' unit converts them from these.
struct HeldUnits {
  QString UnitTempStr;       // "C" or "F"
  QString PrevUnitSpeedStr;  // "K", "M", "m" or "k"
};

}  // namespace vyk
