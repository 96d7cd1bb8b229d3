// The condition magnitudes: the keys each one's part of the load names.

#include "settings/settings_tables.h"

namespace vyk {

const QList<ConditionMagnitude>& conditionMagnitudes() {
  // CloudLimit(2) and HumidityLimit(2) have no key: the first follows the
  // cloud Unknown threshold, the second is always 100. "Rain" is written but
  // never read: RainLimit(2) follows the rain Unknown threshold. Each Unknown
  // threshold is read after its magnitude's thresholds.
  static const QList<ConditionMagnitude> magnitudes = {
      {QStringLiteral("Cloud"), QString::fromLatin1(kSectionAlarmCloud), QStringLiteral("Cloud"),
       {QStringLiteral("Clear"), QStringLiteral("Cloudy"), QStringLiteral("Overcast")},
       {QStringLiteral("Clear"), QStringLiteral("Cloudy"), QString()},
       {QStringLiteral("UnknownCloud"), QStringLiteral("UnknownColor")}, UnknownRule::Cloud, -1},
      {QStringLiteral("Rain"), QString::fromLatin1(kSectionAlarmRain), QStringLiteral("Rain"),
       {QStringLiteral("Dry"), QStringLiteral("Wet"), QStringLiteral("Rain")},
       {QStringLiteral("Dry"), QStringLiteral("Wet"), QStringLiteral("Rain")},
       {QStringLiteral("UnknownRain"), QStringLiteral("DisableUnknownRain")}, UnknownRule::Rain, -1},
      {QStringLiteral("Wind"), QString::fromLatin1(kSectionAlarmWind), QStringLiteral("Wind"),
       {QStringLiteral("Calm"), QStringLiteral("Windy"), QStringLiteral("VWindy")},
       {QStringLiteral("Calm"), QStringLiteral("Windy"), QStringLiteral("VWindy")}, {}, UnknownRule::None, -1},
      {QStringLiteral("Day"), QString::fromLatin1(kSectionAlarmDay), QStringLiteral("Day"),
       {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("VLight")},
       {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("VLight")},
       {QStringLiteral("UnknownDay"), QStringLiteral("DisableUnknownDay")}, UnknownRule::Day, -1},
      {QStringLiteral("Humidity"), QString::fromLatin1(kSectionAlarmHumidity), QStringLiteral("Humidity"),
       {QStringLiteral("RHDry"), QStringLiteral("RHNormal"), QStringLiteral("RHHumid")},
       {QStringLiteral("RHDry"), QStringLiteral("RHNormal"), QString()}, {}, UnknownRule::None, 100},
      {QStringLiteral("Pressure"), QString::fromLatin1(kSectionAlarmPressure), QStringLiteral("Pressure"),
       {QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")},
       {QStringLiteral("PresLow"), QStringLiteral("PresNormal"), QStringLiteral("PresHigh")}, {}, UnknownRule::None,
       -1},
  };
  return magnitudes;
}

}  // namespace vyk
