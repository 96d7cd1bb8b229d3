#pragma once
// What a REMOTE installation makes of the MASTER's network data record: the
// time-stamp bookkeeping (age and staleness), the unknown markers and the
// unit conversions into the local units. Pure; the caller supplies the clock
// as a day number and the record it read.

#include <QString>
#include <QtGlobal>

#include "outputs/net_data_file.h"

namespace vyk {

// Markers the REMOTE stores for a reading it has not got.
inline constexpr double kRemoteUnknownAmbient = 999.0;
inline constexpr double kRemoteUnknownSky = 99900.0;
inline constexpr double kRemoteUnknownRain = -10.0;
inline constexpr double kRemoteUnknownLight = 99999.0;
inline constexpr double kRemoteUnknownWind = 9999.0;

// Markers the MASTER writes for a reading it has not got.
inline constexpr double kMasterUnknownAmbient = 100.0;
inline constexpr double kMasterUnknownSkyRaw = 99.0;
inline constexpr double kMasterUnknownRain = -1.0;
inline constexpr double kMasterUnknownWind = -1.0;
inline constexpr double kMasterUnknownLightCount = 65536.0;

// Reads of one unchanged time stamp, and its age, after which the MASTER's
// data count as stale.
inline constexpr qint16 kStaleReads = 10;
inline constexpr double kStaleSeconds = 300;

// The time stamp of the latest record (day number; 0 = none yet) and how many
// reads in a row have found it unchanged.
struct MasterStamp {
  double LastReading = 0;
  qint16 StaleCount = 0;
};

// Takes a record's time stamp: the first one, or a new one, restarts the
// count; an unchanged one adds one to it.
void noteMasterStamp(MasterStamp& stamp, double recordStamp);

// True when the same stamp has been read at least ten more times and is at
// least five minutes old.
bool masterStampStale(const MasterStamp& stamp, double nowDay);

struct ReadingAge {
  qint64 seconds = 0;  // now − stamp, rounded (negative for a stamp in the future)
  bool fresh = false;  // |seconds| within the limit
};

// The age check. Without a stamp the age is the limit + 1 (and the count is
// reset), so a first read without data is never fresh.
ReadingAge readingAgeOf(MasterStamp& stamp, double nowDay, double comTimeoutSeconds);

// The status text of an age that failed the check.
QString readingAgeText(qint64 seconds);

// The local side of the mapping.
struct RemoteLocal {
  QString UnitTempStr = QStringLiteral("C");
  QString UnitSpeedStr = QStringLiteral("K");
  double UnknownSqvLimit = 50;
};

// The values a REMOTE takes from one record, in the local units.
struct RemoteReadings {
  double Value_Temp = 0, Value_Cloud = 0, Value_CloudRaw = 0, Value_CloudTemp = 0, Value_RainTemp = 0;
  double Value_Rain = 0, Value_RainHeat = 0, Value_Day = 0;
  qint32 Value_Switch = 2;
  double Value_Cycle = 0, Value_DewPointT = 0, Value_HumidityRel = 0, Value_RelPressure = 0;
  double Value_Wind = 0, Value_WindDir = 0, Value_Gust = 0;
  bool IsWindPresent = false;
  bool LightIsFrequency = false;
  // The MASTER's humidity and pressure sensors as this record gives them: 1
  // with a value above 0, 0 otherwise (-1.0 is the MASTER's "not valid").
  qint16 HumiditySensorState = -1;
  qint16 PressureSensorState = -1;
  // The magnitudes whose unknown counter is to be set to the unknown count.
  bool ambientUnknown = false, cloudUnknown = false, rainUnknown = false, dayUnknown = false, windUnknown = false;

  bool operator==(const RemoteReadings&) const = default;
};

RemoteReadings mapMasterRecord(const NetDataRecord& record, bool stale, const RemoteLocal& local);

// The ambient temperature bar's caption: "0.0" and the unit text, or one
// blank when the ambient temperature is not known.
QString remoteAmbientCaption(const RemoteReadings& r, const QString& unitTempText, QChar decimal);

// The communication alarm after a read: started when the data are not
// current, the alarm box is ticked (value 1), sounds are not suspended, it is
// not sounding already and no automation client holds the decision; stopped
// when the data are current, and whenever it sounds while its box is not
// ticked or sounds are suspended.
struct CommAlarmInput {
  bool fresh = false;
  bool AlarmComTicked = false;
  bool SuspendSoundAlarm = false;
  bool CommAlarmSounding = false;
  bool LocalControl = false;
};
enum class CommAlarmAction { None, Start, Stop };
CommAlarmAction commAlarmAction(const CommAlarmInput& in);

}  // namespace vyk
