/*
 * Encodes the record shared over the network as a fixed-size little-endian byte block and decodes
 * it back. netDataRecordOf fills a record from an output snapshot, and encodeNetDataFile writes it
 * out. decodeNetDataFile first checks the block size, then reads the fields through the same walk
 * and refuses bytes that fail a field check or look implausible. Writer and Reader share one field
 * order through the two walkRecord specialisations, so any field added to one must be added to the
 * other at the same place.
 */
#include "outputs/net_data_file.h"

#include <QStringList>
#include <QtEndian>
#include <cmath>
#include <cstring>

#include "outputs/output_format.h"
#include "outputs/output_snapshot.h"

namespace vyk {

namespace {

class Writer {
 public:
  explicit Writer(QByteArray& out) : out_(out) {}
  void f64(double v) {
    quint64 bits = 0;
    // The double's bits are copied as a 64-bit integer and then stored little-endian.
    std::memcpy(&bits, &v, sizeof bits);
    uchar b[8];
    qToLittleEndian(bits, b);
    out_.append(reinterpret_cast<const char*>(b), 8);
  }
  void i32(qint32 v) {
    uchar b[4];
    qToLittleEndian(v, b);
    out_.append(reinterpret_cast<const char*>(b), 4);
  }
  void i16(qint16 v) {
    uchar b[2];
    qToLittleEndian(v, b);
    out_.append(reinterpret_cast<const char*>(b), 2);
  }
  // True is stored as a 16-bit -1, false as 0.
  void boolean(bool v) { i16(v ? -1 : 0); }
  void text(const QString& s, int width) {
    // Each text takes exactly `width` bytes. Short texts are padded with spaces and longer ones
    // are cut.
    QByteArray bytes(width, ' ');
    for (int i = 0; i < width && i < s.size(); ++i) {
      const char16_t c = s.at(i).unicode();
      // Only Latin-1 characters fit in one byte. Other characters and NUL become '?'.
      bytes[i] = c < 256 && c != 0 ? static_cast<char>(c) : '?';
    }
    out_.append(bytes);
  }

 private:
  QByteArray& out_;
};

class Reader {
 public:
  // Reads do not check bounds themselves. decodeNetDataFile checks the size before any read.
  explicit Reader(const QByteArray& in) : p_(reinterpret_cast<const uchar*>(in.constData())) {}
  double f64() {
    const quint64 bits = qFromLittleEndian<quint64>(p_ + at_);
    at_ += 8;
    double v = 0;
    std::memcpy(&v, &bits, sizeof v);
    return v;
  }
  qint32 i32() {
    const qint32 v = qFromLittleEndian<qint32>(p_ + at_);
    at_ += 4;
    return v;
  }
  qint16 i16() {
    const qint16 v = qFromLittleEndian<qint16>(p_ + at_);
    at_ += 2;
    return v;
  }
  // A Boolean is -1 or 0; anything else marks the record as no record.
  bool boolean() {
    const qint16 v = i16();
    if (v != 0 && v != -1) fault(QStringLiteral("a Boolean holds %1").arg(v));
    return v != 0;
  }
  QString text(int width) {
    QString s = QString::fromLatin1(reinterpret_cast<const char*>(p_ + at_), width);
    at_ += width;
    while (s.endsWith(QLatin1Char(' '))) s.chop(1);
    return s;
  }
  // The first thing found wrong, with the offset of the field after it.
  void fault(const QString& what) {
    // Only the first problem is kept. Reading goes on, so the offset refers to the first bad
    // field.
    if (problem_.isEmpty()) problem_ = QStringLiteral("%1 (before offset %2)").arg(what).arg(at_);
  }
  const QString& problem() const { return problem_; }

 private:
  const uchar* p_;
  int at_ = 0;
  QString problem_;
};

// Both directions walk the fields in file order through one list.
template <class Io>
void walkRecord(Io& io, NetDataRecord& r);

template <>
void walkRecord(Writer& w, NetDataRecord& r) {
  w.f64(r.Value_Temp);
  w.f64(r.Value_Cloud);
  w.f64(r.Value_CloudRaw);
  w.text(r.UnitTempStr, 1);
  // This order is the file order and must match the reading walk below.
  for (double v : {r.Value_CloudTemp, r.Value_Rain, r.Value_RainHeat, r.Value_RainTemp, r.Value_Day, r.Value_Switch,
                   r.Value_Cycle, r.Value_DewPointT, r.Value_HumidityRel, r.Value_RelPressure, r.Value_Wind,
                   r.Value_WindDir, r.Value_Gust, r.Reserved, r.LastReading})
    w.f64(v);
  w.text(r.LblHeating, kNetHeaterCaptionLength);
  w.i32(r.LblHeatingColour);
  for (const NetLevel& l : r.levels) {
    w.f64(l.threshold);
    w.i32(l.colour);
    w.text(l.caption, kNetLevelCaptionLength);
  }
  for (double v : {r.HeatTemp[0], r.HeatTemp[1], r.HeatDelta[0], r.HeatDelta[1], r.HeatImpTemp, r.HeatImpDuration,
                   r.HeatImpCycle, r.HeatMinValue})
    w.f64(v);
  for (double v : r.CloudTempK1to5) w.f64(v);
  for (double v : {r.UnknowCloudGT, r.UnknowRainLT, r.UnknownDayGT, r.CloudTempK6, r.CloudTempK7}) w.f64(v);
  w.text(r.UnitSpeedStr, 1);
  w.boolean(r.IsWindPresent);
  w.i32(r.TrailerMark);
  w.boolean(r.LightIsFrequency);
}

template <>
void walkRecord(Reader& rd, NetDataRecord& r) {
  r.Value_Temp = rd.f64();
  r.Value_Cloud = rd.f64();
  r.Value_CloudRaw = rd.f64();
  r.UnitTempStr = rd.text(1);
  for (double* v : {&r.Value_CloudTemp, &r.Value_Rain, &r.Value_RainHeat, &r.Value_RainTemp, &r.Value_Day,
                    &r.Value_Switch, &r.Value_Cycle, &r.Value_DewPointT, &r.Value_HumidityRel, &r.Value_RelPressure,
                    &r.Value_Wind, &r.Value_WindDir, &r.Value_Gust, &r.Reserved, &r.LastReading})
    *v = rd.f64();
  r.LblHeating = rd.text(kNetHeaterCaptionLength);
  r.LblHeatingColour = rd.i32();
  for (NetLevel& l : r.levels) {
    l.threshold = rd.f64();
    l.colour = rd.i32();
    l.caption = rd.text(kNetLevelCaptionLength);
  }
  for (double* v : {&r.HeatTemp[0], &r.HeatTemp[1], &r.HeatDelta[0], &r.HeatDelta[1], &r.HeatImpTemp,
                    &r.HeatImpDuration, &r.HeatImpCycle, &r.HeatMinValue})
    *v = rd.f64();
  for (double& v : r.CloudTempK1to5) v = rd.f64();
  for (double* v : {&r.UnknowCloudGT, &r.UnknowRainLT, &r.UnknownDayGT, &r.CloudTempK6, &r.CloudTempK7}) *v = rd.f64();
  r.UnitSpeedStr = rd.text(1);
  r.IsWindPresent = rd.boolean();
  r.TrailerMark = rd.i32();
  r.LightIsFrequency = rd.boolean();
}

}  // namespace

NetDataRecord netDataRecordOf(const OutputSnapshot& s) {
  NetDataRecord r;
  r.Value_Temp = s.Value_Temp;
  r.Value_Cloud = s.Value_Cloud;
  r.Value_CloudRaw = s.Value_CloudRaw;
  r.UnitTempStr = s.UnitTempStr;
  r.Value_CloudTemp = s.Value_CloudTemp;
  r.Value_Rain = s.Value_Rain;
  r.Value_RainHeat = s.Value_RainHeat;
  r.Value_RainTemp = s.Value_RainTemp;
  r.Value_Day = s.Value_Day;
  r.Value_Switch = s.Value_Switch;
  r.Value_Cycle = s.Value_Cycle;
  // Readings from a humidity or pressure sensor that is not in state 1 are sent as -1.
  const bool humidity = s.HumiditySensorState == 1;
  r.Value_DewPointT = humidity ? s.Value_DewPointT : -1.0;
  r.Value_HumidityRel = humidity ? s.Value_HumidityRel : -1.0;
  r.Value_RelPressure = s.PressureSensorState == 1 ? s.Value_RelPressure : -1.0;
  r.Value_Wind = s.Value_Wind;
  r.Value_WindDir = s.Value_WindDir;
  r.Value_Gust = s.Value_Gust;
  r.LastReading = dayNumberOf(s.Now);
  r.LblHeating = s.LblHeating;
  r.LblHeatingColour = s.LblHeatingColour;
  const std::array<double, 3>* limits[3] = {&s.CloudLimit, &s.RainLimit, &s.DayLimit};
  const std::array<qint32, 3>* colours[3] = {&s.CloudLevelColours, &s.RainLevelColours, &s.DayLevelColours};
  const std::array<QString, 3>* names[3] = {&s.CloudLevelNames, &s.RainLevelNames, &s.DayLevelNames};
  // The nine levels run cloud 0..2, rain 3..5 and day 6..8.
  for (std::size_t m = 0; m < 3; ++m)
    for (std::size_t i = 0; i < 3; ++i) r.levels[m * 3 + i] = {(*limits[m])[i], (*colours[m])[i], (*names[m])[i]};
  r.HeatTemp = s.HeatTemp;
  r.HeatDelta = s.HeatDelta;
  r.HeatImpTemp = s.HeatImpTemp;
  r.HeatImpDuration = s.HeatImpDuration;
  r.HeatImpCycle = s.HeatImpCycle;
  r.HeatMinValue = s.HeatMinValue;
  // The cloud temperature constants are split in the file: the first five here, the sixth and
  // seventh near the end.
  r.CloudTempK1to5 = {s.CloudTempK[0], s.CloudTempK[1], s.CloudTempK[2], s.CloudTempK[3], s.CloudTempK[4]};
  r.UnknowCloudGT = s.UnknowCloudGT;
  r.UnknowRainLT = s.UnknowRainLT;
  r.UnknownDayGT = s.UnknownDayGT;
  r.CloudTempK6 = s.CloudTempK[5];
  r.CloudTempK7 = s.CloudTempK[6];
  r.UnitSpeedStr = s.UnitSpeedStr;
  r.IsWindPresent = s.IsWindPresent;
  r.LightIsFrequency = s.LightIsFrequency;
  return r;
}

QByteArray encodeNetDataFile(const NetDataRecord& record) {
  QByteArray out;
  out.reserve(kNetFileSize);
  Writer w(out);
  // The walk takes a non-const record, so it runs on a copy.
  NetDataRecord copy = record;
  walkRecord(w, copy);
  // The written size must equal the fixed file size, which is also the size the decoder requires.
  Q_ASSERT(out.size() == kNetFileSize);
  return out;
}

namespace {

// What no MASTER writes, as text; empty for a plausible record.
QString implausibility(const NetDataRecord& r) {
  const double doubles[] = {r.Value_Temp, r.Value_Cloud, r.Value_CloudRaw, r.Value_CloudTemp, r.Value_Rain,
                            r.Value_RainHeat, r.Value_RainTemp, r.Value_Day, r.Value_Switch, r.Value_Cycle,
                            r.Value_DewPointT, r.Value_HumidityRel, r.Value_RelPressure, r.Value_Wind,
                            r.Value_WindDir, r.Value_Gust, r.Reserved, r.LastReading, r.HeatTemp[0], r.HeatTemp[1],
                            r.HeatDelta[0], r.HeatDelta[1], r.HeatImpTemp, r.HeatImpDuration, r.HeatImpCycle,
                            r.HeatMinValue, r.CloudTempK1to5[0], r.CloudTempK1to5[1], r.CloudTempK1to5[2],
                            r.CloudTempK1to5[3], r.CloudTempK1to5[4], r.UnknowCloudGT, r.UnknowRainLT,
                            r.UnknownDayGT, r.CloudTempK6, r.CloudTempK7};
  // No reading, marker or setting comes near a thousand million; a number
  // beyond is the mark of bytes that are no record (and would fill the
  // record file with twenty-digit numbers).
  constexpr double kLargest = 1e9;
  for (double v : doubles)
    if (!(std::fabs(v) <= kLargest)) return QStringLiteral("the number %1 is no reading").arg(v, 0, 'g', 17);
  for (const NetLevel& l : r.levels)
    if (!(std::fabs(l.threshold) <= kLargest))
      return QStringLiteral("the threshold %1 is no reading").arg(l.threshold, 0, 'g', 17);
  // The time stamp must fall strictly inside the automation day range.
  if (!(r.LastReading > kFirstAutomationDay && r.LastReading < kPastLastAutomationDay))
    return QStringLiteral("the time stamp %1 is no date").arg(r.LastReading, 0, 'g', 17);
  if (r.UnitTempStr != QLatin1String("C") && r.UnitTempStr != QLatin1String("F"))
    return QStringLiteral("the temperature unit is \"%1\"").arg(r.UnitTempStr);
  static const QStringList speedUnits = {QStringLiteral("K"), QStringLiteral("M"), QStringLiteral("m"),
                                         QStringLiteral("k")};
  if (!speedUnits.contains(r.UnitSpeedStr)) return QStringLiteral("the speed unit is \"%1\"").arg(r.UnitSpeedStr);
  // 0 is a MASTER whose unit has not reported its relay yet: the REMOTE
  // reads it as closed, as it reads every value but 1.
  if (r.Value_Switch != 0.0 && r.Value_Switch != 1.0 && r.Value_Switch != 2.0)
    return QStringLiteral("the relay state is %1").arg(r.Value_Switch, 0, 'g', 17);
  return {};
}

}  // namespace

std::optional<NetDataRecord> decodeNetDataFile(const QByteArray& bytes, QString* problem) {
  auto refuse = [problem](const QString& why) -> std::optional<NetDataRecord> {
    if (problem) *problem = why;
    return std::nullopt;
  };
  // Shorter input would make the reads run past the end. Longer input is accepted and its extra
  // bytes are ignored.
  if (bytes.size() < kNetFileSize)
    return refuse(QStringLiteral("only %1 of %2 bytes").arg(bytes.size()).arg(kNetFileSize));
  NetDataRecord r;
  Reader rd(bytes);
  walkRecord(rd, r);
  if (!rd.problem().isEmpty()) return refuse(QStringLiteral("no record: ") + rd.problem());
  const QString wrong = implausibility(r);
  if (!wrong.isEmpty()) return refuse(QStringLiteral("no record: ") + wrong);
  // On success any earlier problem text is cleared.
  if (problem) problem->clear();
  return r;
}

}  // namespace vyk
