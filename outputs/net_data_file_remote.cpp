#include "outputs/net_data_file_remote.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "measure/conversions.h"
#include "measure/reading_text.h"

namespace vyk {

namespace {

constexpr double kSecondsPerDay = 86400.0;

// Whole seconds of a span of days. A span that is no number, or too long for
// the count, gives the longest count of its sign (a NaN the positive one), so
// that it is never taken for a short age; the count is never the lowest
// 64-bit value, whose absolute value does not exist.
qint64 roundedSeconds(double days) {
  constexpr qint64 longest = std::numeric_limits<qint64>::max();
  const double seconds = std::nearbyint(days * kSecondsPerDay);
  if (std::isnan(seconds)) return longest;
  // 2^63 as a double; every double below it converts exactly.
  constexpr double limit = 9223372036854775808.0;
  if (seconds >= limit) return longest;
  if (seconds <= -limit) return -longest;
  return static_cast<qint64>(seconds);
}

}  // namespace

void noteMasterStamp(MasterStamp& stamp, double recordStamp) {
  if (stamp.LastReading != 0 && recordStamp == stamp.LastReading) {
    if (stamp.StaleCount < std::numeric_limits<qint16>::max()) ++stamp.StaleCount;
    return;
  }
  stamp.LastReading = recordStamp;
  stamp.StaleCount = 0;
}

bool masterStampStale(const MasterStamp& stamp, double nowDay) {
  return stamp.LastReading != 0 && stamp.StaleCount >= kStaleReads &&
         roundedSeconds(nowDay - stamp.LastReading) >= static_cast<qint64>(kStaleSeconds);
}

ReadingAge readingAgeOf(MasterStamp& stamp, double nowDay, double comTimeoutSeconds) {
  ReadingAge a;
  if (stamp.LastReading == 0) {
    a.seconds = static_cast<qint64>(std::nearbyint(comTimeoutSeconds + 1));
    stamp.StaleCount = 0;
  } else {
    a.seconds = roundedSeconds(nowDay - stamp.LastReading);
  }
  a.fresh = static_cast<double>(std::llabs(a.seconds)) <= comTimeoutSeconds;
  return a;
}

QString readingAgeText(qint64 seconds) { return QStringLiteral("Reading is %1 sec wrong").arg(seconds); }

RemoteReadings mapMasterRecord(const NetDataRecord& rec, bool stale, const RemoteLocal& local) {
  RemoteReadings r;
  auto temp = [&](double v) { return ConvertTemperature(rec.UnitTempStr, local.UnitTempStr, v); };
  auto speed = [&](double v) { return ConvertSpeed(rec.UnitSpeedStr, local.UnitSpeedStr, v); };

  r.ambientUnknown = rec.Value_Temp == kMasterUnknownAmbient || stale;
  r.Value_Temp = r.ambientUnknown ? kRemoteUnknownAmbient : temp(rec.Value_Temp);

  r.cloudUnknown = rec.Value_CloudRaw == kMasterUnknownSkyRaw || stale;
  if (r.cloudUnknown) {
    r.Value_Cloud = r.Value_CloudRaw = r.Value_CloudTemp = kRemoteUnknownSky;
  } else {
    r.Value_Cloud = temp(rec.Value_Cloud);
    r.Value_CloudRaw = temp(rec.Value_CloudRaw);
    r.Value_CloudTemp = temp(rec.Value_CloudTemp);
  }
  r.Value_RainTemp = temp(rec.Value_RainTemp);
  r.IsWindPresent = rec.IsWindPresent;

  r.rainUnknown = rec.Value_Rain == kMasterUnknownRain || stale;
  r.Value_Rain = r.rainUnknown ? kRemoteUnknownRain : rec.Value_Rain;
  r.Value_RainHeat = rec.Value_RainHeat;

  r.LightIsFrequency = rec.LightIsFrequency;
  const double lightMarker = rec.LightIsFrequency ? local.UnknownSqvLimit : kMasterUnknownLightCount;
  r.dayUnknown = rec.Value_Day == lightMarker || stale;
  r.Value_Day = r.dayUnknown ? kRemoteUnknownLight : rec.Value_Day;

  r.Value_Switch = rec.Value_Switch == 1.0 ? 1 : 2;
  r.Value_Cycle = rec.Value_Cycle;
  r.Value_DewPointT = rec.Value_DewPointT;
  // Each record says whether the MASTER's humidity and pressure sensors are
  // valid now (-1.0 when not): a sensor that turns valid later is judged from
  // then on, and one that turns invalid backs nothing.
  r.Value_HumidityRel = rec.Value_HumidityRel;
  r.HumiditySensorState = r.Value_HumidityRel <= 0 ? 0 : 1;
  r.Value_RelPressure = rec.Value_RelPressure;
  r.PressureSensorState = r.Value_RelPressure <= 0 ? 0 : 1;

  r.windUnknown = rec.Value_Wind == kMasterUnknownWind || stale;
  r.Value_Wind = r.windUnknown ? kRemoteUnknownWind : speed(rec.Value_Wind);
  r.Value_WindDir = rec.Value_WindDir;
  r.Value_Gust = speed(rec.Value_Gust);
  return r;
}

QString remoteAmbientCaption(const RemoteReadings& r, const QString& unitTempText, QChar decimal) {
  // A marker is no temperature: the bar stays blank for it, stale data too.
  if (r.ambientUnknown) return QStringLiteral(" ");
  return formatReading(r.Value_Temp, 1, 1, decimal) + QLatin1Char(' ') + unitTempText;
}

CommAlarmAction commAlarmAction(const CommAlarmInput& in) {
  bool sounding = in.CommAlarmSounding;
  CommAlarmAction action = CommAlarmAction::None;
  if (!in.fresh) {
    if (in.AlarmComTicked && !in.SuspendSoundAlarm && !sounding && !in.LocalControl) {
      action = CommAlarmAction::Start;
      sounding = true;
    }
  } else if (sounding) {
    return CommAlarmAction::Stop;
  }
  // A start is never followed by a stop here: it needs the box ticked and no
  // suspension.
  if (sounding && action == CommAlarmAction::None && (!in.AlarmComTicked || in.SuspendSoundAlarm))
    return CommAlarmAction::Stop;
  return action;
}

}  // namespace vyk
