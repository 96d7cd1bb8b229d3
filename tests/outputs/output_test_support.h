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
  return OutputSnapshot{
      .Now = QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9, 250)),
      .Separators = sep,
      .Role = OutputRole::Master,
      // Readings, by sensor.
      .Value_Cloud = -18.26, .Value_CloudRaw = -21.4375, .Value_CloudTemp = 8.75, .Value_Temp = 7.94,
      .Value_Rain = 2710.6, .Value_RainTemp = 14.2, .Value_RainHeat = 0.35,
      .Value_Day = 2004.4,
      .Value_Wind = 12.25, .Value_Gust = 20.5,
      .Value_HumidityRel = 71.46, .Value_HumSensTemp = 8.1, .Value_DewPointT = 2.95,
      .Value_AbsPressure = 948.625, .Value_RelPressure = 1013.2,
      .Value_Cycle = 3.5, .Value_Switch = 1, .SupplyVoltage = 12.1,
      // Levels: the first level of each but humidity and pressure (normal), all safe.
      .Vyk_CloudCondition = 1, .Vyk_RainCondition = 1, .Vyk_DayCondition = 1, .Vyk_WindCondition = 1,
      .Vyk_HumidityCondition = 2, .Vyk_PressureCondition = 2,
      .Vyk_CloudSafe = 1, .Vyk_RainSafe = 1, .Vyk_DaySafe = 1, .Vyk_WindSafe = 1, .Vyk_HumiditySafe = 1,
      .Vyk_PressureSafe = 1,
      .Value_Unsafe = false, .SecondsSinceGoodData = 3,
      .CloudConditionText = QStringLiteral("Clear"), .RainConditionText = QStringLiteral("Dry"),
      .DayConditionText = QStringLiteral("Dark"), .WindConditionText = QStringLiteral("Calm"),
      .LightIsFrequency = false, .HumiditySensorState = 1, .PressureSensorState = 1,
      .UnitTempStr = QStringLiteral("C"), .UnitSpeedStr = QStringLiteral("K"),
      .LblHeating = QStringLiteral("  Normal  "), .LblRS232Errors = QStringLiteral("2"),
      // The unit, the program and the port.
      .SerialNo = QStringLiteral("1234"), .FirmwareMajor = 5, .FirmwareMinor = 8, .FirmwarePatch = 9,
      .ProgramMajor = 1, .ProgramMinor = 5, .ProgramRevision = 7,
      .COMPortText = QStringLiteral("COM3"),
      .LastReading = 45356.0 + 50700.0 / 86400.0,  // 2024-03-05 14:05:00
      .LastSafetyChange = 45356.25,                // 2024-03-05 06:00:00
      // The cycle's samples.
      .SkyIrSamples = {-21.5, -21.375}, .IrSensorSamples = {8.75, 8.8}, .LightSamples = {2004, 2005},
      .SkyQualitySamples = {}, .RainTempSamples = {14.2}, .RainFreqSamples = {2710, 2711.2},
      .ReferenceSamples = {12.1, 12.1}, .WindAverageBuffer = {11.5, 13},
      // Settings.
      .CloudTempK = {33, 0, 4, 100, 100, 0, 0},
      .HeatTemp = {10, 20}, .HeatDelta = {6, 4},
      .HeatImpTemp = 10, .HeatImpDuration = 60, .HeatImpCycle = 600, .HeatMinValue = 10, .HeatOffValue = 0,
      .CloudLimit = {-5, 0, 30}, .RainLimit = {400, 600, 300}, .DayLimit = {2100, 6, 0.5},
      .WindLimit = {10, 40, 100}, .HumidityLimit = {30, 80, 100}, .PressureLimit = {980, 1030, 0},
      .UnknowCloudGT = 30, .UnknowRainLT = 300, .UnknownDayGT = 5000, .UnKnownUnsafe = 1,
      // The data files for other programs.
      .PathNameCCDAP4 = QStringLiteral("/data/out"), .FileNameCCDAP4 = QStringLiteral("Vyk_SLD.dat"),
      .LblNetPath = QStringLiteral("/net/master"), .LblNetFileName = QStringLiteral("Vyk_NBNetData.dat"),
  };
}

// The same reading with the humidity sensor absent, rain, UNSAFE, a sky
// temperature too wide for its field and a sky-quality light reading.
inline OutputSnapshot wetSnapshot(const LocaleSeparators& sep = dotLocale()) {
  OutputSnapshot s = sampleSnapshot(sep);
  s.HumiditySensorState = s.PressureSensorState = 0;
  // Rain, overcast, wind Unknown and light: unsafe by rain and clouds.
  s.Vyk_RainCondition = s.Vyk_CloudCondition = 3;
  s.Vyk_WindCondition = 0;
  s.Vyk_DayCondition = 2;
  s.Vyk_RainSafe = s.Vyk_CloudSafe = 2;
  s.Vyk_WindSafe = 0;
  s.Value_Unsafe = true;
  s.SecondsSinceGoodData = 1000;
  s.Value_Cloud = -1234.56;
  s.Value_RainHeat = 0.6;
  // A sky-quality reading in place of the light frequency.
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
