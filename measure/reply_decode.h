#pragma once
// What each reply block of the sensor unit does: the reading of a block's
// value text, the eight sample stores, and the direct readings (wind,
// humidity and its sensor temperature, pressure, heater duty, relay state,
// firmware version, serial number, error counters). The state lives in plain
// structs under the names the rest of the program uses; what a block asks of
// the link and the station (labels, derived values, conditions, the
// activity lamp) comes back as a list of effects, in the order they must
// happen.
//
// Numbers from the unit are always read with "." as the decimal point,
// whatever the user's locale. A value text that is not a number never
// changes a reading.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>
#include <vector>

#include "measure/device_commands.h"
#include "measure/reply_parser.h"
#include "base/colours.h"

namespace vyk {

// The value text read as a decimal number: spaces around it allowed, "." as
// the decimal point, an optional sign and exponent. Nothing when it is not a
// number.
std::optional<double> parseReplyNumber(QByteArrayView text);
// The number at the start of the text (spaces skipped, "." as the decimal
// point); 0 when the text starts with no number.
double leadingReplyNumber(QByteArrayView text);
// The value text as a number taken to the nearest 32-bit integer, halves to
// even. Nothing when it is not a number or out of range.
std::optional<qint32> parseReplyWhole(QByteArrayView text);
// The value text without spaces around it.
QString trimmedReplyText(QByteArrayView text);

// One sample store: slots 1 to its upper bound in values (slot 0 unused) and the count
// of samples offered this cycle.
struct ReplySampleStore {
  std::vector<double> values{0.0};
  qint32 count = 0;

  int upperBound() const { return static_cast<int>(values.size()) - 1; }
  // Counts the sample and stores it in the slot numbered by the count when
  // there is one; samples past the upper bound are dropped but counted. A
  // value that is not a number is counted and its slot holds NaN, which the
  // reduction leaves out.
  void add(std::optional<double> value);
};

// The eight sample stores, by the reply code that fills them.
struct ReplySamples {
  ReplySampleStore SkyIR;        // "1": sky infrared, 1/100 °C
  ReplySampleStore SensorTemp;   // "2": infrared-sensor body, 1/100 °C
  ReplySampleStore Ambient;      // "3": ambient thermistor count
  ReplySampleStore Light;        // "4": light count
  ReplySampleStore SkyQuality;   // "8": sky-quality frequency
  ReplySampleStore RainTemp;     // "5": rain-sensor thermistor count
  ReplySampleStore RainFreq;     // "R": rain frequency
  ReplySampleStore Supply;       // "6": reference voltage count
  int StatsUniverse = 0;

  // Sizes every store to slots 0..statsUniverse, all zero.
  void allocate(int statsUniverse);
  // Sets the eight counts to 0; the slots keep their samples.
  void ResetReplySamples();

  // The store filled by a reply code; nothing for another code.
  ReplySampleStore* store(char code);
  // A failed cycle: every slot of each store takes the store's error value
  // (sampleErrorValue); the counts stay as they are.
  void fillErrorValues(double skyQualityErrorValue);

  void AddSkyIRSample(QByteArrayView valueText);
  void AddSensorTempSample(QByteArrayView valueText);
  void AddAmbientSample(QByteArrayView valueText);
  void AddLightSample(QByteArrayView valueText);
  void AddSkyQualitySample(QByteArrayView valueText);
  void AddRainTempSample(QByteArrayView valueText);
  void AddRainFreqSample(QByteArrayView valueText);
  void AddSupplySample(QByteArrayView valueText);
};

// The value that a cycle without answers writes into every slot of the store
// of this reply code, so that the conversions read it as no reading. The
// sky-quality store takes the setting's value; the reference-voltage store
// has none and keeps its samples.
std::optional<double> sampleErrorValue(char code, double skyQualityErrorValue);

// Restores the built-in values, as every serial-number reply does.
void SetDefaultElectConstants(ElectricalConstants& c);

// What stands behind the level of a sensor that a ticked box may judge
// beyond cloud, rain and light (humidity, pressure, wind). A sensor seen
// since the Start backs a SAFE only in a cycle whose own reading it gave; one
// never seen is not judged.
struct SensorEvidence {
  // Since the Start: a good reading set the level (humidity, pressure), or
  // the unit reported the anemometer (wind). A Start clears it.
  bool seen = false;
  // The cycle under way: its own reading set the level (humidity,
  // pressure), or the anemometer answered with a speed (wind). Each cycle's
  // start clears it.
  bool read = false;
};

// Everything the reply blocks write.
struct ReplyState {
  double Value_HumidityRel = 0;
  double Value_HumSensTemp = 0;
  double Value_AbsPressure = 0;
  double Value_RelPressure = 0;
  double Value_Wind = 0;
  double Value_Gust = 0;
  double Value_RainHeat = 0;
  qint32 Value_Switch = 0;  // 1 opened, 2 closed
  bool IsWindPresent = false;
  // The latest wind reply's value text, trimmed, as LblWind shows it; emptied
  // when the unit reports no anemometer.
  QString WindText;
  QString SerialNo;
  qint32 FirmwareMajor = 0;
  qint32 FirmwareMinor = 0;
  qint32 FirmwarePatch = 0;
  qint16 HumiditySensorState = -1;  // -1 expected, 1 valid, 0 absent or off
  qint16 PressureSensorState = -1;
  qint16 RHErrors = 0;
  qint16 AtmErrors = 0;
  bool PortFault = false;
  // A reply of the cycle under way was rejected, or a sample of it was no
  // number: the cycle did not read the unit whole.
  bool RepliesRejected = false;
  // The cycle under way had a humidity answer (or one of its sensor's
  // temperature) or a pressure answer that no sensor can give: an error
  // marker or a value out of its physical range. The level shown is an
  // older one until the sensor counts as gone.
  bool HumidityImplausible = false;
  bool PressureImplausible = false;
  // The readings of the optional sensors behind their levels: the wind's is
  // written here (the anemometer's query and speed), the humidity's and the
  // pressure's where their levels are set.
  SensorEvidence HumidityEvidence, PressureEvidence, WindEvidence;
  bool SensorReplySeen = false;
  bool LightIsFrequency = false;
  bool RHTempValid = false;
  // The humidity sensor's temperature of its latest answer is a good one, read
  // since the Start: what the next humidity reading is corrected with.
  bool HumSensTempRead = false;
  // The unit's fourth error counter (checksum errors) as its latest reply
  // gave it (LblPECByte4); 0 when that was not a whole number.
  qint64 PECByte4 = 0;
  // Most recent wind speeds in the display unit, newest last; slot 0 unused.
  std::vector<double> WindAverageBuffer{0.0};
  ReplySamples samples;
  ElectricalConstants electrical;

  FirmwareVersion firmware() const { return {FirmwareMajor, FirmwareMinor, FirmwarePatch}; }
  // A fresh wind window of calcWindAvg slots, all zero.
  void allocateWindAverageBuffer(int calcWindAvg);
};

// What the link's settings (its host's currentLinkSettings) say and the blocks read.
struct ReplyContext {
  bool IsRunning = false;
  int SWAnemoModel = 0;      // 0 "Gray", 1 "Black", 2 "T.B.A."
  int CalcWindAvg = 1;       // wind readings averaged
  QString UnitSpeedStr = QStringLiteral("K");
};

// The labels that reply blocks write.
enum class ReplyLabel {
  LblWind, LblRH, lblRHTemp, LblAtmPres,
  LblPECByte1, LblPECByte2, LblPECByte3, LblPECByte4,
  lblSerial, lblVersion, LblRainH, LblLDR, LblSQMFreq,
};

struct ReplyEffect {
  enum Kind {
    SetLabel,                  // label, text (empty text: emptied)
    ShowWindControls,
    ShowSwitchState,           // number: 1 or 2
    CorrectHumidityToAmbient,
    ComputeDewPoint,
    UpdateHumidityCondition,
    UpdateAmbientTemperature,
    ComputeSeaLevelPressure,
    UpdatePressureCondition,
    BlinkLEDSensor,            // number: colour
    RainHeaterHook,            // the duty read while running; the heater acts at the cycle's end
    SetDeviceInitialized,      // number: 1
    Trace,                     // text for the trace hook
    Rejected,                  // text: why the block changed nothing
  };
  Kind kind;
  ReplyLabel label = ReplyLabel::LblWind;
  QString text;
  qint32 number = 0;
};
using ReplyEffects = std::vector<ReplyEffect>;

// Handles one block by its code character. Returns true for the end block.
bool handleReplyBlock(const ReplyBlock& block, ReplyState& state, const ReplyContext& context,
                      ReplyEffects& effects);

// Reading-label text: one decimal in the user's locale ("0.0").
QString formatOneDecimal(double value);

}  // namespace vyk
