#pragma once
// The network data file: the MASTER's current readings, unit letters, heater
// text, thresholds and correction constants in one fixed 620-byte block (a
// 614-byte record and a 6-byte trailer), read by a REMOTE installation once
// per reading period.
//
// Layout: little-endian, no padding. double = IEEE 754 64-bit, int32, int16
// (a Boolean is -1 true, 0 false), char[n] = n single-byte characters padded
// with blanks on the right and cut at n.
//
//   0 ambient temperature     8 sky temperature       16 raw sky temperature
//  24 temperature unit letter 25 IR sensor temperature 33 rain frequency
//  41 heater power           49 rain-sensor temperature 57 light value
//  65 relay state            73 cycle time           81 dew point
//  89 relative humidity      97 relative pressure   105 wind speed
// 113 wind direction        121 gust                129 reserved (0.0)
// 137 time stamp (day number) 145 heater caption char[30] 175 heater text colour
// 179 nine 32-byte level groups: cloud, rain, light; levels 0..2 each;
//     threshold +0, colour +8, caption char[20] +12
// 467 HeatTemp(0), HeatTemp(1), HeatDelta(0), HeatDelta(1), HeatImpTemp,
//     HeatImpDuration, HeatImpCycle, HeatMinValue (8 doubles)
// 531 CloudTempK1..K5       571 UnknowCloudGT        579 UnknowRainLT
// 587 UnknownDayGT          595 CloudTempK6          603 CloudTempK7
// 611 speed unit letter     612 IsWindPresent (int16)
// trailer: 614 int32 39     618 LightIsFrequency (int16)
//
// Encoding and decoding are pure; the file access belongs to the callers.

#include <QByteArray>
#include <QString>
#include <QtGlobal>
#include <array>
#include <optional>

namespace vyk {

inline constexpr int kNetRecordSize = 614;
inline constexpr int kNetTrailerSize = 6;
inline constexpr int kNetFileSize = kNetRecordSize + kNetTrailerSize;
inline constexpr int kNetHeaterCaptionLength = 30;
inline constexpr int kNetLevelCaptionLength = 20;
inline constexpr qint32 kNetTrailerMark = 39;

// One level of cloud, rain or light: its threshold, the back colour of its
// level label (0x00BBGGRR) and that label's caption.
struct NetLevel {
  double threshold = 0;
  qint32 colour = 0;
  QString caption;

  bool operator==(const NetLevel&) const = default;
};

struct NetDataRecord {
  double Value_Temp = 0;
  double Value_Cloud = 0;
  double Value_CloudRaw = 0;
  QString UnitTempStr;  // "C" or "F": the unit of every temperature in the record
  double Value_CloudTemp = 0;
  double Value_Rain = 0;
  double Value_RainHeat = 0;  // fraction 0..1
  double Value_RainTemp = 0;
  double Value_Day = 0;
  double Value_Switch = 0;  // 1 opened, 2 closed
  double Value_Cycle = 0;
  double Value_DewPointT = 0;    // -1 without a valid humidity sensor
  double Value_HumidityRel = 0;  // -1 without a valid humidity sensor
  double Value_RelPressure = 0;  // -1 without a valid pressure sensor
  double Value_Wind = 0;
  double Value_WindDir = 0;
  double Value_Gust = 0;
  double Reserved = 0;
  double LastReading = 0;  // day number: days since 30 December 1899
  QString LblHeating;      // heater status caption, at most 30 characters
  qint32 LblHeatingColour = 0;
  // Cloud levels 0..2, rain levels 0..2, light levels 0..2.
  std::array<NetLevel, 9> levels{};
  std::array<double, 2> HeatTemp{};
  std::array<double, 2> HeatDelta{};
  double HeatImpTemp = 0;
  double HeatImpDuration = 0;
  double HeatImpCycle = 0;
  double HeatMinValue = 0;
  std::array<double, 5> CloudTempK1to5{};
  double UnknowCloudGT = 0;
  double UnknowRainLT = 0;
  double UnknownDayGT = 0;
  double CloudTempK6 = 0;
  double CloudTempK7 = 0;
  QString UnitSpeedStr;  // "K", "M", "m" or "k": the unit of every speed in the record
  bool IsWindPresent = false;
  // Trailer.
  qint32 TrailerMark = kNetTrailerMark;
  bool LightIsFrequency = false;  // the light value is a sky-quality reading

  bool operator==(const NetDataRecord&) const = default;
};

// The 620 bytes of the file. Texts are cut to their widths and padded with
// blanks; a character outside the single-byte set is written as "?".
struct OutputSnapshot;

// The MASTER's record of one cycle's result: humidity and dew point -1 without
// a valid humidity sensor, relative pressure -1 without a valid pressure
// sensor; its time stamp is the result's clock reading, the one every other
// file of the cycle carries.
NetDataRecord netDataRecordOf(const OutputSnapshot& s);

QByteArray encodeNetDataFile(const NetDataRecord& record);

// The record of a file's bytes; none when there are fewer than 620 (a short
// file is a failed read, never a record of zeros) or when they are no record
// a MASTER writes: a number that is not finite or beyond a thousand million
// either way, a time stamp outside the
// automation dates (years 100 to 9999), a Boolean other than -1 or 0, a unit
// letter other than "C"/"F" and "K"/"M"/"m"/"k", a relay state other than 1
// or 2. `problem` (when given) then says which. Bytes behind the 620 are
// ignored. Texts lose their padding blanks.
std::optional<NetDataRecord> decodeNetDataFile(const QByteArray& bytes, QString* problem = nullptr);

// Automation day numbers of 1 January 100 and of the day after 31 December
// 9999: a time stamp lies strictly between them.
inline constexpr double kFirstAutomationDay = -657435.0;
inline constexpr double kPastLastAutomationDay = 2958466.0;

}  // namespace vyk
