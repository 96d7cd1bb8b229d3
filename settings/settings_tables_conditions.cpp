// The condition sections: "Limit", "Description", "Color", "AlarmCloud" …
// "AlarmPressure" and "Switch".

#include "settings/settings_tables.h"

namespace vyk {
namespace {

using K = SettingKind;

SettingKey row(const QString& section, const QString& key, SettingKind kind, const SettingDefault& d,
               const QString& target) {
  return settingKey(section, key, kind, d, target);
}

const QString kLimit = QString::fromLatin1(kSectionLimit);
const QString kSwitch = QString::fromLatin1(kSectionSwitch);

}  // namespace

QString ConditionMagnitude::limitTarget(int i) const { return control + QStringLiteral("Limit(%1).Value").arg(i); }
QString ConditionMagnitude::labelTarget(int i) const { return QStringLiteral("Color") + control + QStringLiteral("(%1)").arg(i); }
QString ConditionMagnitude::alarmTarget(int i) const { return QStringLiteral("Alarm") + control + QStringLiteral("(%1)").arg(i); }
QString ConditionMagnitude::checkTarget(int i) const { return QStringLiteral("Check") + control + QStringLiteral("(%1)").arg(i); }

const QList<ConditionMagnitude>& conditionMagnitudes() {
  // CloudLimit(2) and HumidityLimit(2) have no key: the first follows the
  // cloud Unknown threshold, the second is always 100. "Rain" is written but
  // never read: RainLimit(2) follows the rain Unknown threshold. Each Unknown
  // threshold is read after its magnitude's thresholds.
  static const QList<ConditionMagnitude> magnitudes = {
      {QStringLiteral("Cloud"), QString::fromLatin1(kSectionAlarmCloud), QStringLiteral("Cloud"),
       {QStringLiteral("Clear"), QStringLiteral("Cloudy"), QStringLiteral("Overcast")},
       {QStringLiteral("Clear"), QStringLiteral("Cloudy"), QStringLiteral("Overcast")},
       {QStringLiteral("Clear"), QStringLiteral("Cloudy"), QString()},
       {"-5", "0", nullptr},
       {QStringLiteral("UnknownCloud"), QStringLiteral("UnknownColor")}, UnknownRule::Cloud, -1},
      {QStringLiteral("Rain"), QString::fromLatin1(kSectionAlarmRain), QStringLiteral("Rain"),
       {QStringLiteral("Dry"), QStringLiteral("Wet"), QStringLiteral("Rain")},
       {QStringLiteral("Dry"), QStringLiteral("Wet"), QStringLiteral("Rain")},
       {QStringLiteral("Dry"), QStringLiteral("Wet"), QStringLiteral("Rain")},
       {"3200", "2800", "0"},
       {QStringLiteral("UnknownRain"), QStringLiteral("DisableUnknownRain")}, UnknownRule::Rain, -1},
      {QStringLiteral("Wind"), QString::fromLatin1(kSectionAlarmWind), QStringLiteral("Wind"),
       {QStringLiteral("Calm"), QStringLiteral("Windy"), QStringLiteral("VWindy")},
       {QStringLiteral("Calm"), QStringLiteral("Windy"), QStringLiteral("Very Windy")},
       {QStringLiteral("Calm"), QStringLiteral("Windy"), QStringLiteral("VWindy")},
       {"5", "10", "999"}, {}, UnknownRule::None, -1},
      {QStringLiteral("Day"), QString::fromLatin1(kSectionAlarmDay), QStringLiteral("Day"),
       {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("VLight")},
       {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("Very Light")},
       {QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("VLight")},
       {"2100", "6", "0"},
       {QStringLiteral("UnknownDay"), QStringLiteral("DisableUnknownDay")}, UnknownRule::Day, -1},
      {QStringLiteral("Humidity"), QString::fromLatin1(kSectionAlarmHumidity), QStringLiteral("Humidity"),
       {QStringLiteral("RHDry"), QStringLiteral("RHNormal"), QStringLiteral("RHHumid")},
       {QStringLiteral("Dry"), QStringLiteral("Normal"), QStringLiteral("Humid")},
       {QStringLiteral("RHDry"), QStringLiteral("RHNormal"), QString()},
       {"50", "80", nullptr}, {}, UnknownRule::None, 100},
      {QStringLiteral("Pressure"), QString::fromLatin1(kSectionAlarmPressure), QStringLiteral("Pressure"),
       {QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")},
       {QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")},
       {QStringLiteral("PresLow"), QStringLiteral("PresNormal"), QStringLiteral("PresHigh")},
       {"980", "1030", "1200"}, {}, UnknownRule::None, -1},
  };
  return magnitudes;
}

SettingTable limitSettings() {
  SettingTable t{kLimit, {}};
  // The speed unit comes before every threshold, so that the thresholds are
  // taken in the stored unit.
  const char* units[4] = {"UnitsSpeed0", "UnitsSpeed1", "UnitsSpeed2", "UnitsSpeed3"};
  for (int i = 0; i < 4; ++i)
    t.rows << row(kLimit, QString::fromLatin1(units[i]), K::Option, i == 0, QStringLiteral("UnitsSpeed(%1).Value").arg(i));
  for (const ConditionMagnitude& m : conditionMagnitudes()) {
    for (int i = 0; i < 3; ++i) {
      if (m.limitKeys[i].isEmpty()) continue;
      SettingKey k = row(kLimit, m.limitKeys[i], K::Number, m.limitDefaults[i], m.limitTarget(i));
      if (m.control == QLatin1String("Rain") && i == 2) k = k.neverRead();
      t.rows << k;
    }
  }
  return t;
}

SettingTable descriptionSettings() {
  const QString s = QString::fromLatin1(kSectionDescription);
  SettingTable t{s, {}};
  for (const ConditionMagnitude& m : conditionMagnitudes())
    for (int i = 0; i < 3; ++i)
      t.rows << row(s, m.levelKeys[i], K::Text, m.levelNames[i], m.labelTarget(i) + QStringLiteral(".Caption"));
  return t;
}

SettingTable colorSettings() {
  const QString s = QString::fromLatin1(kSectionColor);
  SettingTable t{s, {}};
  for (const ConditionMagnitude& m : conditionMagnitudes())
    for (int i = 0; i < 3; ++i)
      t.rows << row(s, m.levelKeys[i], K::Colour, int(kLevelColourDefaults[i]),
                    m.labelTarget(i) + QStringLiteral(".BackColor"));
  return t;
}

SettingTable alarmSettings(const ConditionMagnitude& m) {
  SettingTable t{m.alarmSection, {}};
  for (int i = 0; i < 3; ++i)
    t.rows << row(m.alarmSection, m.levelKeys[i], K::Text, "", m.alarmTarget(i) + QStringLiteral(".Tag"));
  for (int i = 0; i < 3; ++i)
    t.rows << row(m.alarmSection, m.levelKeys[i] + QStringLiteral("Stat"), K::CheckState, "0",
                  m.alarmTarget(i) + QStringLiteral(".Value"));
  return t;
}

SettingTable switchSettings() {
  SettingTable t{kSwitch, {}};
  // Overcast and rain make the state UNSAFE out of the box.
  for (const ConditionMagnitude& m : conditionMagnitudes()) {
    for (int i = 0; i < 3; ++i) {
      const bool unsafe = i == 2 && (m.control == QLatin1String("Cloud") || m.control == QLatin1String("Rain"));
      t.rows << row(kSwitch, m.switchPrefix + QString::number(i), K::CheckState, unsafe ? "1" : "0",
                    m.checkTarget(i) + QStringLiteral(".Value"));
    }
  }
  t.rows << row(kSwitch, QStringLiteral("SWRole0"), K::Option, true, QStringLiteral("SWRole(0).Value"))
         << row(kSwitch, QStringLiteral("SWRole1"), K::Option, false, QStringLiteral("SWRole(1).Value"));
  for (int i = 0; i < 3; ++i)
    t.rows << row(kSwitch, QStringLiteral("SWAnemoModel%1").arg(i), K::Option, i == 0,
                  QStringLiteral("SWAnemoModel(%1).Value").arg(i));
  return t;
}

}  // namespace vyk
