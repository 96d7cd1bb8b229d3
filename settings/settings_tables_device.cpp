// Sections "FreeImage", "Electrical", "Communication", "Heater", "COMMFile",
// "SQM" and "File".

#include "settings/settings_tables.h"

namespace vyk {
namespace {

using K = SettingKind;

// Wraps settingKey for the tables written with Latin-1 literals: section, key and target become
// QString, while the kind and default pass through as given.
SettingKey row(const char* section, const char* key, SettingKind kind, const SettingDefault& d, const char* target) {
  return settingKey(QString::fromLatin1(section), QString::fromLatin1(key), kind, d, QString::fromLatin1(target));
}

// Moves the row list into a table named after its section, so each table keeps its rows in the
// order they are written below.
SettingTable table(const char* name, QList<SettingKey> rows) { return {QString::fromLatin1(name), std::move(rows)}; }

}  // namespace

// The default is true, so a store without this key leaves the image library on.
SettingTable freeImageSettings() {
  // Only ever put into the store by hand or by another tool: "False" switches
  // the image library off for the whole run.
  return table(kSectionFreeImage, {
      row(kSectionFreeImage, "FreeImageUse", K::StrictBoolean, true, "FreeImageAvailable").neverWritten(),
  });
}

// Stats_Universe is the only row in this table with a clamp, to kStatsUniverseMin through
// kStatsUniverseMax. Most defaults are text, but two are computed doubles and one is an integer,
// each passed as a SettingDefault.
SettingTable electricalSettings() {
  const char* s = kSectionElectrical;
  return table(s, {
      row(s, "Stats_Universe", K::TolerantLong, 5, "StatsUniverse").clampedTo(kStatsUniverseMin, kStatsUniverseMax),
      row(s, "Stats_Sigma", K::Number, "1", "StatsSigma"),
      row(s, "ZenerVoltage", K::Number, 30.0 / 10.0, "ZenerVoltage"),
      row(s, "LDRMax", K::Number, "2000", "LDRMaxResistance"),
      row(s, "LDRPullup", K::Number, "56", "LDRPullupResistance"),
      row(s, "RainBeta", K::Number, "3450", "RainBeta"),
      row(s, "RainResAt25", K::Number, "1", "RainResAt25"),
      row(s, "RainPullUp", K::Number, "1", "RainPullUpResistance"),
      row(s, "AmbBeta", K::Number, "3811", "AmbBeta"),
      row(s, "AmbResAt25", K::Number, "10", "AmbResAt25"),
      row(s, "Resistance", K::Number, 99.0 / 10.0, "AmbPullUpResistance"),
      row(s, "SerialNo", K::Text, "    ", "SerialNo"),
      row(s, "Initiliazed", K::WholeNumber, "0", "DeviceInitialized"),
  });
}

// Port is read as a 16-bit whole number into the port list's index. RefreshPeriod, Timeout and
// COMTimeout get no limits here: their targets are among the settings clampSetting holds within
// limits whenever they change.
SettingTable communicationSettings() {
  const char* s = kSectionCommunication;
  return table(s, {
      row(s, "RefreshPeriod", K::NumberReadWhole, "10", "RefreshPeriod.Value"),
      row(s, "Port", K::WholeNumber16, "0", "COMPort.ListIndex"),
      row(s, "Timeout", K::NumberReadWhole, "5", "PORTTimeout.Value"),
      row(s, "COMTimeout", K::NumberReadWhole, "60", "COMTimeout.Value"),
      row(s, "RS232Setup", K::Text, "9600,n,8,1", "RS232Settings"),
  });
}

// Temp and Delta fill elements 0 and 1 of their arrays. HeatMinValue's limit comes from
// clampSetting, not from this table.
SettingTable heaterSettings() {
  const char* s = kSectionHeater;
  return table(s, {
      row(s, "Temp0", K::NumberReadWhole, "0", "HeatTemp(0).Value"),
      row(s, "Temp1", K::NumberReadWhole, "20", "HeatTemp(1).Value"),
      row(s, "Delta0", K::NumberReadWhole, "6", "HeatDelta(0).Value"),
      row(s, "Delta1", K::NumberReadWhole, "4", "HeatDelta(1).Value"),
      row(s, "ImpTemp", K::NumberReadWhole, "10", "HeatImpTemp.Value"),
      row(s, "ImpDuration", K::NumberReadWhole, "60", "HeatImpDuration.Value"),
      row(s, "ImpCycle", K::NumberReadWhole, "600", "HeatImpCycle.Value"),
      row(s, "MinValue", K::WholeNumber, "10", "HeatMinValue.Value"),
      row(s, "OffValue", K::WholeNumber, "10", "HeatOffValue.Value"),
  });
}

SettingTable commFileSettings() {
  const char* s = kSectionCOMMFile;
  // The three path rows take their default from the documents-folder parameter instead of a
  // literal, so all three start in the same folder.
  const SettingDefault documents = SettingDefault::parameter(kDocumentsFolderParameter);
  return table(s, {
      row(s, "Alarm", K::Text, "", "AlarmCom.Tag"),
      row(s, "AlarmStat", K::CheckState, "0", "AlarmCom.Value"),
      row(s, "NBRole0", K::Option, true, "NBRole(0).Value"),
      row(s, "NBRole1", K::Option, false, "NBRole(1).Value"),
      row(s, "NetFileName", K::Text, "Vyk_NBNetData.dat", "LblNetFileName.Caption"),
      row(s, "NetFilePath", K::Text, documents, "NetPathMaster"),
      row(s, "NetFilePathRemote", K::Text, documents, "NetPathRemote"),
      row(s, "FileNameCCDAP4", K::Text, "Vyk_SLD.dat", "FileNameCCDAP4.Text"),
      row(s, "PathNameCCDAP4", K::Text, documents, "LblPathNameCCDAP4.Caption"),
  });
}

SettingTable sqmSettings() {
  const char* s = kSectionSQM;
  // Read with the locale-free ToDouble, so a value written under another
  // decimal separator still reads back.
  return table(s, {
      row(s, "DarkReferenceValue", K::TolerantNumber, 19.6, "DarkReference.Value"),
      row(s, "SQMGain", K::TolerantNumber, 2.5, "SqmGain"),
      row(s, "PulsesIn1Hz", K::TolerantLong, 250000, "SqmPulsesIn1Hz"),
      row(s, "SkyQualityError", K::TolerantLong, 536870910, "SkyQualityErrorValue"),
      row(s, "UnknownSQV", K::TolerantInteger, 50, "UnknownSqvLimit").writtenAs(SettingWriteForm::NumberText),
  });
}

// Builds its rows in three loops instead of a list: every header first, then every code, then
// every enabled flag. Keys are padded to two digits but targets are not, so column 3 gives key
// "Hdr03" with target "DataFileColumns(3).Name".
SettingTable fileSettings() {
  const QString s = QString::fromLatin1(kSectionFile);
  SettingTable t{s, {}};
  // Zero-pads to a width of two: nn(7) is "07" and nn(12) is "12". A count above 99 would give
  // three digits.
  auto nn = [](int i) { return QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0')); };
  auto target = [](int i, const char* field) { return QStringLiteral("DataFileColumns(%1).%2").arg(i).arg(QLatin1String(field)); };
  for (int i = 1; i <= kDataFileColumnCount; ++i)
    t.rows.append(settingKey(s, QStringLiteral("Hdr") + nn(i), K::FixedText25, defaultDataFileColumnName(i), target(i, "Name")));
  for (int i = 1; i <= kDataFileColumnCount; ++i)
    t.rows.append(settingKey(s, QStringLiteral("Cal") + nn(i), K::WholeNumber, QString::number(i), target(i, "Code")));
  for (int i = 1; i <= kDataFileColumnCount; ++i)
    t.rows.append(settingKey(s, QStringLiteral("Prt") + nn(i), K::Option, true, target(i, "Enabled")));
  return t;
}

}  // namespace vyk
