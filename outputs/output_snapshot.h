#pragma once
// What the record file, the data files for other programs and the network
// data file are built from: one cycle's result, a plain copy of the station's
// readings, levels and decision and of the settings the files quote, taken at
// one reading of the wall clock at the end of the cycle (StationOutputs). The
// builders read nothing else, so they can be tested without a station.

#include <QChar>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QVector>
#include <array>
#include <optional>

namespace vyk {

// The user's separators, as the window's locale gives them. Files for other
// programs use "." for numbers whatever these say; the record file, the debug
// dump and the date texts follow them.
struct LocaleSeparators {
  QChar Decimal = QLatin1Char('.');
  QChar Date = QLatin1Char('/');
  QChar Time = QLatin1Char(':');
};

// The separators of a locale (date and time separators taken from its short
// formats; "/" and ":" when a format shows none).
LocaleSeparators separatorsOf(const QLocale& locale);

enum class OutputRole { Master = 0, Remote = 1 };

struct OutputSnapshot {
  // One reading of the wall clock, local time, to the millisecond. Every date,
  // time and day number written for one cycle comes from it.
  QDateTime Now;
  LocaleSeparators Separators;
  OutputRole Role = OutputRole::Master;

  // Readings, in the display units named by UnitTempStr and UnitSpeedStr.
  double Value_Cloud = 0;
  double Value_CloudRaw = 0;
  double Value_CloudTemp = 0;
  double Value_Temp = 0;
  double Value_Rain = 0;
  double Value_RainTemp = 0;
  double Value_RainHeat = 0;  // heater duty, fraction 0..1
  double Value_Day = 0;
  double Value_Wind = 0;
  double Value_Gust = 0;
  double Value_HumidityRel = 0;
  double Value_HumSensTemp = 0;
  double Value_DewPointT = 0;
  double Value_AbsPressure = 0;
  double Value_RelPressure = 0;
  double Value_Cycle = 0;  // seconds
  qint32 Value_Switch = 1;  // 1 opened, 2 closed
  double Value_WindDir = 0;
  double SupplyVoltage = 0;
  bool IsWindPresent = false;

  // Levels (0 unknown, 1..3) and safety values (0 unknown, 1 safe, 2 unsafe).
  qint32 Vyk_CloudCondition = 0;
  qint32 Vyk_RainCondition = 0;
  qint32 Vyk_DayCondition = 0;
  qint32 Vyk_WindCondition = 0;
  qint32 Vyk_HumidityCondition = 0;
  qint32 Vyk_PressureCondition = 0;
  qint32 Vyk_CloudSafe = 0;
  qint32 Vyk_RainSafe = 0;
  qint32 Vyk_DaySafe = 0;
  qint32 Vyk_WindSafe = 0;
  qint32 Vyk_HumiditySafe = 0;
  qint32 Vyk_PressureSafe = 0;
  bool Value_Unsafe = true;
  qint32 SecondsSinceGoodData = 1000;

  // Level names as the condition panel shows them (CloudConditionText() …).
  QString CloudConditionText;
  QString RainConditionText;
  QString DayConditionText;
  QString WindConditionText;

  bool LightIsFrequency = false;
  qint16 HumiditySensorState = 0;  // 1 = readings valid
  qint16 PressureSensorState = 0;  // 1 = readings valid
  QString UnitTempStr = QStringLiteral("C");
  QString UnitSpeedStr = QStringLiteral("K");

  // The heater's status line (text and text colour 0x00BBGGRR) and the
  // serial time-out count, as the status lines show them.
  QString LblHeating;
  qint32 LblHeatingColour = 0;
  QString LblRS232Errors;

  // The level names and colours (0x00BBGGRR) of cloud, rain and light,
  // levels 0..2, as the settings hold them.
  std::array<QString, 3> CloudLevelNames{}, RainLevelNames{}, DayLevelNames{};
  std::array<qint32, 3> CloudLevelColours{}, RainLevelColours{}, DayLevelColours{};

  // Identity.
  QString SerialNo;
  qint32 FirmwareMajor = 0;
  qint32 FirmwareMinor = 0;
  qint32 FirmwarePatch = 0;
  qint32 ProgramMajor = 0;
  qint32 ProgramMinor = 0;
  qint32 ProgramRevision = 0;
  QString COMPortText;  // text of the selected port entry, "COM1" …

  // Times of the latest reading and of the latest SAFE/UNSAFE change, as
  // automation date numbers; absent before the first one.
  std::optional<double> LastReading;
  std::optional<double> LastSafetyChange;

  // The current cycle's reply samples (element 1 on; element 0 not kept).
  QVector<double> SkyIrSamples;
  QVector<double> IrSensorSamples;
  QVector<double> LightSamples;
  QVector<double> SkyQualitySamples;
  QVector<double> RainTempSamples;
  QVector<double> RainFreqSamples;
  QVector<double> ReferenceSamples;
  QVector<double> WindAverageBuffer;

  // Settings quoted by the debug dump.
  std::array<double, 7> CloudTempK{};  // CloudTempK1 .. CloudTempK7
  std::array<double, 2> HeatTemp{};
  std::array<double, 2> HeatDelta{};
  double HeatImpTemp = 0;
  double HeatImpDuration = 0;
  double HeatImpCycle = 0;
  double HeatMinValue = 0;
  double HeatOffValue = 0;
  std::array<double, 3> CloudLimit{};
  std::array<double, 3> RainLimit{};
  std::array<double, 3> DayLimit{};
  std::array<double, 3> WindLimit{};
  std::array<double, 3> HumidityLimit{};
  std::array<double, 3> PressureLimit{};
  double UnknowCloudGT = 0;
  double UnknowRainLT = 0;
  double UnknownDayGT = 0;
  qint32 UnKnownUnsafe = 0;  // check box state

  // Folders and names of the data files for other programs.
  QString PathNameCCDAP4;  // caption of LblPathNameCCDAP4
  QString FileNameCCDAP4;  // text of FileNameCCDAP4
  QString LblNetPath;      // network data file folder (REMOTE dump line)
  QString LblNetFileName;  // network data file name
};

}  // namespace vyk
