/*
 * Builds the text of the station's output files from one OutputSnapshot: the fixed-width
 * single-line record, its extended and comma-decimal copies, the JSON status file and the debug
 * dump, along with the paths of those files. The extended and comma copies are derived from the
 * finished single-line record. The JSON file embeds the extended record as "slddata", so the
 * record has to be built before the others. Every line of the JSON file and the debug dump ends in
 * CR LF.
 */
#include "outputs/data_file_builder.h"

#include <QStringList>
#include <algorithm>
#include <cmath>

#include "base/file_names.h"
#include "outputs/net_data_file_remote.h"
#include "outputs/output_format.h"

namespace vyk {

namespace {

const QString kLineEnd = QStringLiteral("\r\n");

// A text placed at a field's start, the rest of the field blank; cut when
// longer.
QString field(const QString& text, int width) {
  // The result is exactly `width` characters long: "abc" in 5 gives "abc  ", and "abcdef" in 4
  // gives "abcd".
  return text.left(width).leftJustified(width, QLatin1Char(' '));
}

// A field of the single-line record, given as its 0-based start and its width in characters.
struct FieldSpan {
  int pos;
  int width;
};
// The fields of the comma copy: time, sky, ambient, IR sensor, wind, dew
// point, day number.
constexpr FieldSpan kCommaFields[] = {{11, 12}, {27, 7}, {34, 7}, {41, 7}, {48, 7}, {59, 7}, {80, 13}};

// The single-line field of a reading, a number of `pattern` in 7
// characters (6 and a blank), as its text without blanks.
QString sldFieldNumber(double value, const char* pattern) {
  // The field is trimmed so the JSON file carries the same digits the record shows for that
  // reading.
  return FormatField(value, QLatin1String(pattern), 7).trimmed();
}

// A value that stands for a reading the REMOTE has not got: the markers of
// its MASTER's file, the same number in every unit (the sky's in either
// role, as the station holds it).
bool remoteMarker(const OutputSnapshot& s, double value, double marker) {
  // The sky marker counts in either role. The ambient and wind markers count only in the Remote
  // role, so in the MASTER role a value that happens to equal one of them is converted like any
  // other reading.
  return value == marker && (marker == kRemoteUnknownSky || s.Role == OutputRole::Remote);
}

bool humidityValid(const OutputSnapshot& s) { return s.HumiditySensorState == 1; }
bool pressureValid(const OutputSnapshot& s) { return s.PressureSensorState == 1; }

double toCelsius(double value, const QString& unit) {
  // Only "F" is converted; any other unit text is taken as Celsius already. For example, 50 F
  // gives 10.
  return unit == QLatin1String("F") ? (value - 32.0) * 5.0 / 9.0 : value;
}

double toKmh(double value, const QString& unit) {
  // "M" is multiplied by 1.609344, "m" by 3.6 and "k" by 1.852; any other code passes through
  // unchanged. For example, 10 with "m" gives 36.
  if (unit == QLatin1String("M")) return value * 1.609344;
  if (unit == QLatin1String("m")) return value * 3.6;
  if (unit == QLatin1String("k")) return value * 1.852;
  return value;
}

QString jsonNumber(double value, const char* pattern) {
  // NaN and infinities become JSON null, because JSON has no number form for them.
  if (!std::isfinite(value)) return QStringLiteral("null");
  return formatNumber(value, QLatin1String(pattern), QLatin1Char('.'));
}

QString jsonString(const QString& text) {
  QString out = QStringLiteral("\"");
  for (QChar c : text) {
    switch (c.unicode()) {
      case '"': out += QLatin1String("\\\""); break;
      case '\\': out += QLatin1String("\\\\"); break;
      case '\n': out += QLatin1String("\\n"); break;
      case '\r': out += QLatin1String("\\r"); break;
      case '\t': out += QLatin1String("\\t"); break;
      default:
        if (c.unicode() < 0x20) out += QStringLiteral("\\u%1").arg(int(c.unicode()), 4, 16, QLatin1Char('0'));
        else out += c;
    }
  }
  return out + QLatin1Char('"');
}

// Blanks up to the next multiple of 14 characters; a whole zone when the line
// already ends on one, so two items never run together.
void zoneBreak(QString& line) {
  // A line of length 10 is padded to 14, one of length 14 is padded to 28, and an empty line is
  // padded to 14.
  const qsizetype next = (line.size() / 14 + 1) * 14;
  line += QString(next - line.size(), QLatin1Char(' '));
}

QString firmwareText(const OutputSnapshot& s) {
  // The major number, a dot, then minor and patch run together: 1, 2, 3 gives "1.23".
  return QString::number(s.FirmwareMajor) + QLatin1Char('.') + QString::number(s.FirmwareMinor) +
         QString::number(s.FirmwarePatch);
}

}  // namespace

QString buildSldRecord(const OutputSnapshot& s) {
  const QChar dot = QLatin1Char('.');
  const bool hum = humidityValid(s);
  // Value_RainHeat is a fraction, so 0.45 gives 45 percent. Finite results are held to 0..100; a
  // non-finite value is passed on as it is.
  double heaterPercent = s.Value_RainHeat * 100.0;
  if (std::isfinite(heaterPercent)) heaterPercent = std::clamp(heaterPercent, 0.0, 100.0);
  const QString unsafe = s.Value_Unsafe ? QStringLiteral("1") : QStringLiteral("0");

  QString r;
  r += field(formatDateDashed(s.Now), 11);
  r += field(formatTimeHundredths(s.Now, s.Separators.Time, dot), 12);
  r += field(s.UnitTempStr, 2);
  r += field(s.UnitSpeedStr, 2);
  r += field(FormatField(s.Value_Cloud, QStringLiteral("#0.0"), 7), 7);
  r += field(FormatField(s.Value_Temp, QStringLiteral("#0.0"), 7), 7);
  r += field(FormatField(s.Value_CloudTemp, QStringLiteral("#0.0"), 7), 7);
  r += field(FormatField(s.Value_Wind, QStringLiteral("#0.0"), 7), 7);
  // Without a valid humidity sensor the fields still get values, 50 for humidity and -20.0 for dew
  // point, so every later field keeps its position.
  r += field(hum ? FormatField(s.Value_HumidityRel, QStringLiteral("#0"), 4) : FormatField(50, QStringLiteral("0"), 4), 4);
  r += field(hum ? FormatField(s.Value_DewPointT, QStringLiteral("#0.0"), 7) : FormatField(-20, QStringLiteral("#0.0"), 7), 7);
  r += field(FormatField(heaterPercent, QStringLiteral("0"), 4), 4);
  const QString rainFlag = FormatField(RainFlagCode(s.Vyk_RainCondition), QStringLiteral("0"), 2);
  // The same rain flag fills two consecutive two-character fields.
  r += field(rainFlag, 2);
  r += field(rainFlag, 2);
  r += field(FormatField(s.SecondsSinceGoodData, QStringLiteral("00000"), 6), 6);
  r += field(FormatField(dayNumberOf(s.Now), QStringLiteral("000000.00000"), 13), 13);
  r += field(FormatField(s.Vyk_CloudCondition, QStringLiteral("0"), 2), 2);
  r += field(FormatField(s.Vyk_WindCondition, QStringLiteral("0"), 2), 2);
  r += field(FormatField(s.Vyk_RainCondition, QStringLiteral("0"), 2), 2);
  r += field(FormatField(s.Vyk_DayCondition, QStringLiteral("0"), 2), 2);
  // The unsafe flag is written twice; the second copy, in a one-character field, ends the record.
  r += field(unsafe, 2);
  r += field(unsafe, 1);
  return r;
}

QString buildSldRecordExt(const QString& sldRecord, const OutputSnapshot& s) {
  // "+" and the value with two decimals in the six characters after it; a
  // value too wide for them (the Unknown marker among them) is the widest
  // of its sign, never a number cut short.
  const QString light =
      s.LightIsFrequency
          ? FitWidth(QLatin1Char('+') + FormatField(s.Value_Day, QStringLiteral("#0.00"), 7).trimmed(), 7)
          : QStringLiteral(" -99.99");
  // The record is first brought to exactly kSldRecordLength, so the light field always starts at
  // the same column. When the light reading is not a frequency, that field is " -99.99".
  return field(sldRecord, kSldRecordLength) + light;
}

QString buildSldRecordComma(const QString& sldRecord) {
  QString out = field(sldRecord, kSldRecordLength);
  // The offsets follow buildSldRecord's layout: the date fills 0..10, the time 11..22, and the two
  // unit fields 23..26, so the sky value starts at 27. Each span is replaced by its own
  // comma-decimal text, field by field.
  for (const FieldSpan& f : kCommaFields) out.replace(f.pos, f.width, DotToComma(out.mid(f.pos, f.width)));
  return out;
}

QString buildJsonStatus(const OutputSnapshot& s, const QString& sldRecordExt) {
  const bool master = s.Role == OutputRole::Master;
  QStringList members;  // "key" : value, without terminator
  QStringList terminators;
  // Members and their terminators are kept in separate lists so the last member can close without
  // a comma; the pressure members use ", " as their terminator.
  auto add = [&](const char* key, const QString& value, const char* terminator = ",") {
    members << QLatin1Char('"') + QLatin1String(key) + QLatin1String("\" : ") + value;
    terminators << QLatin1String(terminator);
  };

  add("dateLocalTime", jsonString(formatDateTime(s.Now, s.Separators.Date, s.Separators.Time)));
  add("nbinfo", jsonString(master ? QStringLiteral("Serial: ") + s.SerialNo + QStringLiteral(", FW: ") + firmwareText(s)
                                  : QStringLiteral("Remote mode")));
  add("slddata", jsonString(sldRecordExt));
  // A marker is no temperature or speed to convert: it goes out as the
  // single-line record shows it (the sky's is too wide for its field there),
  // so that both files, and this file's "slddata", say one number.
  auto temperature = [&](double value, double marker) {
    // A marker value is copied as the record's trimmed field text and is not converted. A
    // non-marker Fahrenheit value is converted to Celsius first.
    return remoteMarker(s, value, marker) ? sldFieldNumber(value, "#0.0")
                                          : jsonNumber(toCelsius(value, s.UnitTempStr), "#0.0");
  };
  add("clouds", temperature(s.Value_Cloud, kRemoteUnknownSky));
  add("cloudsSafe", jsonString(SafeStateText(s.Vyk_CloudSafe)));
  add("temp", temperature(s.Value_Temp, kRemoteUnknownAmbient));
  auto speed = [&](double value) {
    return remoteMarker(s, value, kRemoteUnknownWind) ? sldFieldNumber(value, "#0.0")
                                                      : jsonNumber(toKmh(value, s.UnitSpeedStr), "#0.0");
  };
  add("wind", speed(s.Value_Wind));
  add("windSafe", jsonString(SafeStateText(s.Vyk_WindSafe)));
  // The gust is raised to the wind's speed, the marker included.
  add("gust", speed(s.Value_Gust));
  // Rain is floored to a whole number, so 3.7 goes out as 3.
  add("rain", jsonNumber(std::floor(s.Value_Rain), "0"));
  add("rainSafe", jsonString(SafeStateText(s.Vyk_RainSafe)));
  if (s.LightIsFrequency)
    add("lightmpsas", remoteMarker(s, s.Value_Day, kRemoteUnknownLight) ? sldFieldNumber(s.Value_Day, "#0.00")
                                                                        : jsonNumber(s.Value_Day, "#0.00"));
  else add("light", jsonNumber(s.Value_Day, "#0"));
  add("lightSafe", jsonString(SafeStateText(s.Vyk_DaySafe)));
  // "switch" is 0 when the relay state is 2 and 1 otherwise; "safe" is the inverse of
  // Value_Unsafe.
  add("switch", s.Value_Switch == 2 ? QStringLiteral("0") : QStringLiteral("1"));
  add("safe", s.Value_Unsafe ? QStringLiteral("0") : QStringLiteral("1"));
  if (humidityValid(s)) {
    add("hum", jsonNumber(s.Value_HumidityRel, "#0.000"));
    add("humSafe", jsonString(SafeStateText(s.Vyk_HumiditySafe)));
    add("dewp", jsonNumber(toCelsius(s.Value_DewPointT, s.UnitTempStr), "#0.000"));
  }
  if (pressureValid(s)) {
    // Absolute pressure is written only in the MASTER role and only when it is nonzero; relative
    // pressure is written whenever the sensor state is valid.
    if (master && s.Value_AbsPressure != 0) add("abspress", jsonNumber(s.Value_AbsPressure, "#0.000"), ", ");
    add("relpress", jsonNumber(s.Value_RelPressure, "#0.000"), ", ");
    add("pressureSafe", jsonString(SafeStateText(s.Vyk_PressureSafe)));
  }
  // rawir is the last member, so its terminator is empty and the object closes without a trailing
  // comma.
  add("rawir", jsonNumber(s.Value_CloudRaw, "#0.000"), "");

  QString out = QStringLiteral("{") + kLineEnd;
  for (qsizetype i = 0; i < members.size(); ++i) out += members[i] + terminators[i] + kLineEnd;
  return out + QStringLiteral("}") + kLineEnd;
}

QString FormatSamples(double value, const QVector<double>& samples, OutputRole role, QChar decimal) {
  QString out;
  if (role == OutputRole::Master) {
    // Only the MASTER role lists the individual samples before the bracketed value; a REMOTE
    // writes the bracketed value alone.
    for (double v : samples) out += QLatin1Char(' ') + plainNumber(v, decimal);
  }
  return out + QStringLiteral(" [") + plainNumber(value, decimal) + QLatin1Char(']');
}

QString buildDebugDump(const OutputSnapshot& s) {
  const QChar dec = s.Separators.Decimal;
  const QChar ds = s.Separators.Date;
  const QChar ts = s.Separators.Time;
  auto n = [dec](double v) { return plainNumber(v, dec); };
  auto samples = [&](double v, const QVector<double>& list) { return FormatSamples(v, list, s.Role, dec); };
  auto joined = [&](std::initializer_list<double> values) {
    QStringList parts;
    for (double v : values) parts << n(v);
    return parts.join(QLatin1Char(' '));
  };

  QStringList lines;
  lines << QStringLiteral("Vyk Nimbrel debug information --------------------------------");
  if (s.Role == OutputRole::Master) {
    lines << QStringLiteral("Serial num [") + s.SerialNo + QStringLiteral("] fw version [") + firmwareText(s) +
                 QStringLiteral("] sw version [") + QString::number(s.ProgramMajor) + QLatin1Char('.') +
                 formatNumber(s.ProgramMinor, QStringLiteral("00")) + QLatin1Char('.') +
                 formatNumber(s.ProgramRevision, QStringLiteral("000")) + QStringLiteral("] port [") + s.COMPortText +
                 QLatin1Char(']');
  } else {
    // An empty LblNetPath leaves the bare file name instead of joining it to an empty folder.
    const QString netFile = s.LblNetPath.isEmpty() ? s.LblNetFileName : joinOutputPath(s.LblNetPath, s.LblNetFileName);
    lines << QStringLiteral("Remote reading from [") + netFile + QLatin1Char(']');
  }
  lines << QStringLiteral("Output directory [") + s.PathNameCCDAP4 + QLatin1Char(']');
  lines << QStringLiteral("Local Time : ") + formatDateTime(s.Now, ds, ts);
  if (s.LastReading) {
    const QDateTime last = dateTimeOfDayNumber(*s.LastReading);
    // A day number that yields no valid date leaves the "Last Update" line out.
    if (last.isValid()) lines << QStringLiteral("Last Update : ") + formatDateTime(last, ds, ts);
  }
  lines << QStringLiteral("Units: Temperature [") + s.UnitTempStr + QStringLiteral("] Speed [") + s.UnitSpeedStr +
               QLatin1Char(']');
  lines << QStringLiteral("Readings:");
  lines << QStringLiteral("* Clouds:      ") + samples(s.Value_CloudRaw, s.SkyIrSamples) +
               QStringLiteral("-> adjusted sky temp: [") + n(s.Value_Cloud) + QLatin1Char(']');
  lines << QStringLiteral("* Ambient:     ") + samples(s.Value_CloudTemp, s.IrSensorSamples) +
               QStringLiteral(" Temperature : [") + n(s.Value_Temp) + QLatin1Char(']');
  if (s.LightIsFrequency) lines << QStringLiteral("* Sky Quality: ") + samples(s.Value_Day, s.SkyQualitySamples);
  else lines << QStringLiteral("* Light: ") + samples(s.Value_Day, s.LightSamples);
  lines << QStringLiteral("* Rain sensor: ") + samples(s.Value_Rain, s.RainFreqSamples);
  lines << QStringLiteral("* Rain temp:   ") + samples(s.Value_RainTemp, s.RainTempSamples);
  lines << QStringLiteral("* Rain duty:   [") + n(s.Value_RainHeat) + QLatin1Char(']');
  lines << QStringLiteral("* Wind speed:  ") + samples(s.Value_Wind, s.WindAverageBuffer) + QStringLiteral(" Gust [") +
               n(s.Value_Gust) + QLatin1Char(']');
  if (humidityValid(s)) {
    lines << QStringLiteral("* Relative humidity [") + n(s.Value_HumidityRel) +
                 QStringLiteral("] Temp by relative humidity [") + n(s.Value_HumSensTemp) +
                 QStringLiteral("] calculated dew point [") + n(s.Value_DewPointT) + QLatin1Char(']');
  } else {
    lines << QStringLiteral("* Humidity sensor not present");
  }
  if (pressureValid(s)) {
    lines << QStringLiteral("* Absolute pressure [") + n(s.Value_AbsPressure) + QStringLiteral("] Relative [") +
                 n(s.Value_RelPressure) + QLatin1Char(']');
  } else {
    lines << QStringLiteral("* Pressure sensor not present");
  }
  lines << QStringLiteral("* Voltage:  ") + samples(s.SupplyVoltage, s.ReferenceSamples);
  lines << QStringLiteral("Params:");

  QString k = QStringLiteral("K factors: ");
  // "K factors: " is 11 characters, so the factors start at column 14. Each later group here
  // likewise starts on a 14-character zone.
  zoneBreak(k);
  {
    QStringList parts;
    for (double v : s.CloudTempK) parts << n(v);
    k += parts.join(QLatin1Char(' '));
  }
  lines << k;

  QString heater = QStringLiteral("Heater: ");
  zoneBreak(heater);
  // HeatDelta and HeatTemp are written second element first.
  heater += joined({s.HeatDelta[1], s.HeatDelta[0], s.HeatImpCycle, s.HeatImpDuration, s.HeatImpTemp, s.HeatTemp[1],
                    s.HeatTemp[0]});
  zoneBreak(heater);
  heater += joined({s.HeatMinValue, s.HeatOffValue});
  lines << heater;

  QString limits = QStringLiteral("Limits: ");
  // Each of the six limit groups starts on a fresh zone, and each of its values is followed by a
  // blank.
  for (const auto* group : {&s.CloudLimit, &s.RainLimit, &s.DayLimit, &s.WindLimit, &s.HumidityLimit, &s.PressureLimit}) {
    zoneBreak(limits);
    for (double v : *group) limits += n(v) + QLatin1Char(' ');
  }
  zoneBreak(limits);
  limits += joined({s.UnknowCloudGT, s.UnknowRainLT, s.UnknownDayGT});
  lines << limits;

  lines << QStringLiteral("Switch: Unknown [") + QString::number(s.UnKnownUnsafe) + QLatin1Char(']');
  lines << QStringLiteral("Errors: [") + s.LblRS232Errors + QLatin1Char(']');
  lines << QStringLiteral(
      "Zener [2.54] LDRMaxRes [2000] LDRPullUp [56] Rain Beta [3450] Rain res at 25 [1] Rain pullup [1]");
  // The line reports safety, so an UNSAFE decision prints [0].
  lines << (s.Value_Unsafe ? QStringLiteral("Safe [0]") : QStringLiteral("Safe [1]"));
  QString lastUnsafe = QStringLiteral("Last unsafe: ");
  // When no change is known, or its day number gives no valid date, the label stands alone.
  if (s.LastSafetyChange) {
    const QDateTime t = dateTimeOfDayNumber(*s.LastSafetyChange);
    if (t.isValid()) lastUnsafe += formatDateTime(t, ds, ts);
  }
  lines << lastUnsafe;
  lines << QStringLiteral("Vyk Vell debug information end ----------------------------");

  QString out;
  for (const QString& line : lines) out += line + kLineEnd;
  return out;
}

QString sldExtFileName(const QString& name) {
  // The "s" goes before the last dot: "data.txt" gives "datas.txt", "a.b.txt" gives "a.bs.txt",
  // and "data" with no dot gives "datas".
  const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
  if (dot < 0) return name + QLatin1Char('s');
  return name.left(dot) + QLatin1Char('s') + name.mid(dot);
}

std::optional<DataFilePaths> dataFilePaths(const QString& folder, const QString& name, QString* problem) {
  auto fail = [problem](const QString& why) -> std::optional<DataFilePaths> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  // A blank folder, and then a bad name, each return nothing. When `problem` is given, it receives
  // the reason; the name is checked only once the folder is set.
  if (folder.trimmed().isEmpty()) return fail(QStringLiteral("the data file folder is not set"));
  const QString nameProblem = fileNameProblem(name);
  if (!nameProblem.isEmpty()) return fail(QStringLiteral("data file name: ") + nameProblem);
  DataFilePaths p;
  p.Sld = joinOutputPath(folder, name);
  p.SldExt = joinOutputPath(folder, sldExtFileName(name));
  // The comma copy uses the same name with "CS-" in front. The JSON and debug files use fixed
  // names in the same folder.
  p.SldComma = joinOutputPath(folder, QStringLiteral("CS-") + name);
  p.Json = joinOutputPath(folder, kJsonStatusFileName);
  p.Debug = joinOutputPath(folder, kDebugDumpFileName);
  return p;
}

}  // namespace vyk
