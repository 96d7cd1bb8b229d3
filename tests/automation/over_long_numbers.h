#pragma once
// Numbers written by a client with more digits than the numeric entry field
// of their setting holds, through every member that reaches such a field: a
// sequence of writes, each read back by its member. A number keeps its
// leading whole digits and the decimals the field takes, cut, never rounded
// and never turned into the largest value that fits; a handler that clamps
// or couples the setting acts on the number as written, before the cut
// (and once more on what the cut left). The rows without a cut set up the
// thresholds a coupling is judged against.

#include <QString>
#include <QStringList>
#include <set>

#include "automation/member_table.h"
#include "automation/variant.h"
#include "settings/settings_model.h"

namespace vyk::test {

struct OverLongNumber {
  const char* member;
  automation::Variant written;
  automation::Variant readBack;
};

inline std::vector<OverLongNumber> overLongNumbers() {
  using automation::Variant;
  auto I = [](qint32 v) { return Variant::fromI4(v); };
  auto R = [](double v) { return Variant::fromR8(v); };
  return {
      // The counts, the record, the correction factors, the heater.
      {"NoConsecutiveUnknownReads", I(25), I(2)},
      {"NoConsecutiveRS232Errors", I(150), I(15)},
      {"FileSaveFrequency", I(5000), I(500)},
      {"TempFactorK1", I(1234), I(123)},
      {"TempFactorK2", I(-4321), I(-432)},
      {"TempFactorK3", I(150), I(15)},
      {"TempFactorK4", I(2000), I(200)},
      {"TempFactorK5", I(5000), I(500)},
      {"TempFactorK6", I(7777), I(777)},
      {"TempFactorK7", I(1001), I(100)},
      {"HeaterTempLow", I(-1234), I(-123)},
      {"HeaterTempHigh", I(1000), I(100)},
      {"HeaterDeltaLow", I(2500), I(250)},
      {"HeaterDeltaHigh", I(9876), I(987)},
      {"HeaterImpTemp", I(150), I(15)},
      {"HeaterImpDuration", I(6000), I(600)},
      {"HeaterImpCycle", I(7200), I(720)},
      // The SAFE delay and the cloud alarm's delay (four digits).
      {"Vyk_SafeDelayValue", I(123456), I(1234)},
      {"Vyk_CloudAlarmDelay", I(36000), I(3600)},
      // Handlers that clamp act first: 120 s is 60 s (12 s if the cut came
      // first), 12345 points are 2000 (1234).
      {"ReadCycle", I(120), I(60)},
      {"GraphFrequency", I(250), I(25)},
      {"GraphNoOfPoints", I(300), I(300)},
      {"GraphNoOfPoints", I(12345), I(2000)},
      {"GraphPoints", I(300), I(300)},
      {"GraphPoints", I(10000), I(2000)},
      // The cloud thresholds: one decimal, cut; a negative number with a
      // decimal part keeps its whole part.
      {"ThreshTempCloudy", R(0), R(0)},
      {"ThreshTempClear", R(-15.37), R(-15.3)},
      {"ThreshTempClear", R(123.45), R(12.4)},
      {"ThreshTempClear", R(-1234), R(-12)},
      {"ThreshTempClear", R(-123.45), R(-123.4)},
      {"ThreshTempClear", R(-5), R(-5)},
      {"ThreshTempCloudy", R(150), R(15)},
      {"ThreshTempCloudy", R(0), R(0)},
      {"CloudUnknowConditionValue", I(120), I(12)},
      // CloudLimit(2) keeps 150 of three digits, then the Unknown threshold
      // written with it keeps 15 of two and is copied over it.
      {"ThreshTempVCloudy", R(1500), R(15)},
      // Rain: the Unknown threshold is kept below Wet on the number as
      // written (2799), not on its cut (1234).
      {"ThreshRainWet", R(2800), R(2800)},
      {"RainUnknowConditionValue", I(12345), I(2799)},
      {"ThreshRainRain", R(12345), R(2799)},
      {"ThreshRainWet", R(56789), R(5678)},
      {"ThreshRainDry", R(12345), R(1234)},
      {"ThreshRainDry", R(2.7), R(2)},
      // Light: two decimals, five whole digits.
      {"ThreshBrightnessDark", R(2100), R(2100)},
      {"BrightnessUnknowConditionValue", I(123456), I(12345)},
      {"ThreshBrightnessDark", R(123456.789), R(12345.78)},
      {"ThreshBrightnessLigth", R(654321), R(65432)},
      {"ThreshBrightnessVLigth", R(100000.5), R(10000.5)},
      // Wind: two decimals, two whole digits; the ceiling three, none.
      {"ThreshWindCalm", R(123.456), R(12.45)},
      {"ThreshWindWindy", R(250), R(25)},
      {"ThreshWindVWindy", R(9999), R(999)},
  };
}

// Every writable member of class Nimbrel that reaches a setting shown in a
// numeric entry field, by the rows of the settings, and the two bound by
// hand (the SAFE delay, the cloud alarm's delay).
inline std::set<QString> numberFieldMembers() {
  std::set<QString> members{QStringLiteral("Vyk_SafeDelayValue"), QStringLiteral("Vyk_CloudAlarmDelay")};
  const SettingsModel model;
  const automation::MemberTable& table = automation::MemberTable::nimbrel();
  for (int i = 0; i < model.count(); ++i) {
    if (!model.digits(i)) continue;
    for (const QString& name : model.members(i)) {
      const auto id = table.dispIdOf(name);
      if (id && table.entry(id.value(), automation::MemberKind::PropertyPut)) members.insert(name);
    }
  }
  return members;
}

// The members of numberFieldMembers() that the rows leave out.
inline QStringList membersWithoutARow() {
  std::set<QString> covered;
  for (const OverLongNumber& row : overLongNumbers()) covered.insert(QString::fromLatin1(row.member));
  QStringList missing;
  for (const QString& member : numberFieldMembers())
    if (!covered.count(member)) missing << member;
  return missing;
}

}  // namespace vyk::test
