#pragma once
// Shared by the outputs tests: sample snapshots and golden-file comparison.
// Set VYK_UPDATE_GOLDEN=1 to (re)write the golden files from the current
// output instead of comparing; read the differences before committing them.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <cstdlib>

#include "outputs/output_snapshot.h"
#include "tests/support/test_files.h"

namespace vyk::test {

inline QString outputsFixtureDir() {
  // The source tree's path comes from the build: __FILE__ may be relative to
  // the build folder (compiler caches rewrite it), not to the working folder.
  return QStringLiteral(VYK_TEST_FIXTURES_DIR "/outputs");
}

inline QByteArray readBytes(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

// The file writer of tests/support, under the name these tests know.
inline void writeBytes(const QString& path, const QByteArray& bytes) { writeFile(path, bytes); }

// Compares bytes with the golden file `name` below the fixture folder.
inline void expectGolden(const QString& name, const QByteArray& actual) {
  const QString path = outputsFixtureDir() + QLatin1Char('/') + name;
  if (std::getenv("VYK_UPDATE_GOLDEN")) {
    writeBytes(path, actual);
    return;
  }
  ASSERT_TRUE(QFileInfo::exists(path)) << "missing golden file " << path.toStdString();
  const QByteArray expected = readBytes(path);
  EXPECT_EQ(expected.toStdString(), actual.toStdString()) << "golden file " << name.toStdString();
}

// Separators of a "." locale and of a "," locale with "." as date separator.
inline LocaleSeparators dotLocale() { return {QLatin1Char('.'), QLatin1Char('/'), QLatin1Char(':')}; }
inline LocaleSeparators commaLocale() { return {QLatin1Char(','), QLatin1Char('.'), QLatin1Char(':')}; }

struct LocaleCase {
  const char* tag;
  LocaleSeparators separators;
};
inline const LocaleCase kLocales[] = {{"dot", dotLocale()}, {"comma", commaLocale()}};

// A MASTER reading on 5 March 2024 at 14:05:09.25: all sensors present,
// dry, clear, SAFE.
inline OutputSnapshot sampleSnapshot(const LocaleSeparators& sep = dotLocale()) {
  OutputSnapshot s;
  s.Now = QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9, 250));
  s.Separators = sep;
  s.Role = OutputRole::Master;
  s.Value_Cloud = -18.26;
  s.Value_CloudRaw = -21.4375;
  s.Value_CloudTemp = 8.75;
  s.Value_Temp = 7.94;
  s.Value_Rain = 2710.6;
  s.Value_RainTemp = 14.2;
  s.Value_RainHeat = 0.35;
  s.Value_Day = 2004.4;
  s.Value_Wind = 12.25;
  s.Value_Gust = 20.5;
  s.Value_HumidityRel = 71.46;
  s.Value_HumSensTemp = 8.1;
  s.Value_DewPointT = 2.95;
  s.Value_AbsPressure = 948.625;
  s.Value_RelPressure = 1013.2;
  s.Value_Cycle = 3.5;
  s.Value_Switch = 1;
  s.SupplyVoltage = 12.1;
  s.Vyk_CloudCondition = 1;
  s.Vyk_RainCondition = 1;
  s.Vyk_DayCondition = 1;
  s.Vyk_WindCondition = 1;
  s.Vyk_HumidityCondition = 2;
  s.Vyk_PressureCondition = 2;
  s.Vyk_CloudSafe = 1;
  s.Vyk_RainSafe = 1;
  s.Vyk_DaySafe = 1;
  s.Vyk_WindSafe = 1;
  s.Vyk_HumiditySafe = 1;
  s.Vyk_PressureSafe = 1;
  s.Value_Unsafe = false;
  s.SecondsSinceGoodData = 3;
  s.CloudConditionText = QStringLiteral("Clear");
  s.RainConditionText = QStringLiteral("Dry");
  s.DayConditionText = QStringLiteral("Dark");
  s.WindConditionText = QStringLiteral("Calm");
  s.LightIsFrequency = false;
  s.HumiditySensorState = 1;
  s.PressureSensorState = 1;
  s.UnitTempStr = QStringLiteral("C");
  s.UnitSpeedStr = QStringLiteral("K");
  s.LblHeating = QStringLiteral("  Normal  ");
  s.LblRS232Errors = QStringLiteral("2");
  s.SerialNo = QStringLiteral("1234");
  s.FirmwareMajor = 5;
  s.FirmwareMinor = 8;
  s.FirmwarePatch = 9;
  s.ProgramMajor = 1;
  s.ProgramMinor = 5;
  s.ProgramRevision = 7;
  s.COMPortText = QStringLiteral("COM3");
  s.LastReading = 45356.0 + 50700.0 / 86400.0;  // 2024-03-05 14:05:00
  s.LastSafetyChange = 45356.25;  // 2024-03-05 06:00:00
  s.SkyIrSamples = {-21.5, -21.375};
  s.IrSensorSamples = {8.75, 8.8};
  s.LightSamples = {2004, 2005};
  s.SkyQualitySamples = {};
  s.RainTempSamples = {14.2};
  s.RainFreqSamples = {2710, 2711.2};
  s.ReferenceSamples = {12.1, 12.1};
  s.WindAverageBuffer = {11.5, 13};
  s.CloudTempK = {33, 0, 4, 100, 100, 0, 0};
  s.HeatTemp = {10, 20};
  s.HeatDelta = {6, 4};
  s.HeatImpTemp = 10;
  s.HeatImpDuration = 60;
  s.HeatImpCycle = 600;
  s.HeatMinValue = 10;
  s.HeatOffValue = 0;
  s.CloudLimit = {-5, 0, 30};
  s.RainLimit = {400, 600, 300};
  s.DayLimit = {2100, 6, 0.5};
  s.WindLimit = {10, 40, 100};
  s.HumidityLimit = {30, 80, 100};
  s.PressureLimit = {980, 1030, 0};
  s.UnknowCloudGT = 30;
  s.UnknowRainLT = 300;
  s.UnknownDayGT = 5000;
  s.UnKnownUnsafe = 1;
  s.PathNameCCDAP4 = QStringLiteral("/data/out");
  s.FileNameCCDAP4 = QStringLiteral("Vyk_SLD.dat");
  s.LblNetPath = QStringLiteral("/net/master");
  s.LblNetFileName = QStringLiteral("Vyk_NBNetData.dat");
  return s;
}

// The same reading with the humidity sensor absent, rain, UNSAFE, a sky
// temperature too wide for its field and a sky-quality light reading.
inline OutputSnapshot wetSnapshot(const LocaleSeparators& sep = dotLocale()) {
  OutputSnapshot s = sampleSnapshot(sep);
  s.HumiditySensorState = 0;
  s.PressureSensorState = 0;
  s.Vyk_RainCondition = 3;
  s.Vyk_CloudCondition = 3;
  s.Vyk_WindCondition = 0;
  s.Vyk_DayCondition = 2;
  s.Vyk_RainSafe = 2;
  s.Vyk_CloudSafe = 2;
  s.Vyk_WindSafe = 0;
  s.Value_Unsafe = true;
  s.SecondsSinceGoodData = 1000;
  s.Value_Cloud = -1234.56;
  s.Value_RainHeat = 0.6;
  s.LightIsFrequency = true;
  s.Value_Day = 21.5;
  s.SkyQualitySamples = {21.5, 21.49};
  s.Value_Switch = 2;
  s.Value_Rain = -0.5;
  s.RainConditionText = QStringLiteral("Rain");
  s.CloudConditionText = QStringLiteral("Overcast");
  s.LblRS232Errors = QStringLiteral("17 errors");
  return s;
}

}  // namespace vyk::test
