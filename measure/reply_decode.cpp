/*
 * Decodes the unit's reply blocks, each a code character and a value, into ReplyState. Rather than
 * acting on the window, it lists what must be done in ReplyEffects: set a label, call a step,
 * trace, or reject. handleReplyBlock dispatches by code to the per-reply handlers. While running,
 * numeric samples go into the per-code ReplySamples stores. allocate sizes those stores,
 * fillErrorValues pre-fills them, and ResetReplySamples restarts their counts for each cycle.
 * Number parsing accepts only plain decimal text.
 */
#include "measure/reply_decode.h"

#include <QLocale>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>

namespace vyk {

namespace {

// NUL counts as blank, so NUL bytes at either end of a block are trimmed.
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0'; }

QByteArrayView trimmed(QByteArrayView t) {
  qsizetype b = 0, e = t.size();
  while (b < e && isBlank(t[b])) ++b;
  while (e > b && isBlank(t[e - 1])) --e;
  return t.sliced(b, e - b);
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Parses a number at the start of t; sets used to the characters taken.
std::optional<double> numberPrefix(QByteArrayView t, qsizetype* used) {
  // The sign is taken here because from_chars does not accept a leading plus; "--5" fails because
  // a digit must follow a single sign. Out-of-range text such as "1e999" fails too. Example:
  // "+12.5x" gives 12.5 with used 5.
  qsizetype i = 0;
  bool negative = false;
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) {
    negative = t[i] == '-';
    ++i;
  }
  // Only plain decimal text: no "inf", "nan" or hexadecimal.
  if (i >= t.size() || !(isDigit(t[i]) || (t[i] == '.' && i + 1 < t.size() && isDigit(t[i + 1]))))
    return std::nullopt;
  double v = 0;
  const char* first = t.data() + i;
  const auto r = std::from_chars(first, t.data() + t.size(), v, std::chars_format::general);
  if (r.ec != std::errc()) return std::nullopt;
  *used = r.ptr - t.data();
  return negative ? -v : v;
}

// km/h to the display speed unit.
double speedFromKmh(double v, const QString& unit) {
  // 10 km/h gives about 6.21 for "M", 2.78 for "m" and 5.40 for "k"; any other unit keeps km/h.
  if (unit == QLatin1String("M")) return v / 1.609344;
  if (unit == QLatin1String("m")) return v * 1000 / 3600;
  if (unit == QLatin1String("k")) return v / 1.852;
  return v;
}

void label(ReplyEffects& fx, ReplyLabel which, const QString& text) {
  fx.push_back({ReplyEffect::SetLabel, which, text, 0});
}
void call(ReplyEffects& fx, ReplyEffect::Kind kind, qint32 number = 0) {
  fx.push_back({kind, ReplyLabel::LblWind, QString(), number});
}
void trace(ReplyEffects& fx, const QString& text) {
  fx.push_back({ReplyEffect::Trace, ReplyLabel::LblWind, text, 0});
}
void reject(ReplyEffects& fx, const ReplyBlock& block) {
  fx.push_back({ReplyEffect::Rejected, ReplyLabel::LblWind,
                QStringLiteral("value is not a number: ") + QString::fromLatin1(block.text), 0});
}

void handleWind(double v, ReplyState& s, const ReplyContext& ctx, ReplyEffects& fx, QByteArrayView value) {
  // For anemometer model 1, positive speeds are corrected: 10 becomes 11.4. Zero stays zero.
  if (ctx.SWAnemoModel == 1 && v > 0) v = v * 0.84 + 3.0;
  auto& w = s.WindAverageBuffer;
  // Slot 0 is never averaged. Slots 1..last hold the latest speeds, oldest first, starting at zero
  // from allocation. While CalcWindAvg exceeds the filled slots the buffer grows by one; otherwise
  // the slots shift down and the newest overwrites the last. Example: 3 slots holding 4, 6, 8 and
  // a new 10 give 6, 8, 10, mean 8, gust 10.
  if (w.empty()) w.push_back(0.0);
  const int upper = static_cast<int>(w.size()) - 1;
  if (ctx.CalcWindAvg > upper) {
    w.push_back(0.0);
  } else {
    for (int i = 1; i < upper; ++i) w[i] = w[i + 1];
  }
  const int last = static_cast<int>(w.size()) - 1;
  if (last >= 1) {
    w[last] = speedFromKmh(v, ctx.UnitSpeedStr);
    // The gust starts at 0, so it is never negative.
    double sum = 0, gust = 0;
    for (int i = 1; i <= last; ++i) {
      sum += w[i];
      gust = std::max(gust, w[i]);
    }
    s.Value_Wind = sum / last;
    s.Value_Gust = gust;
  }
  s.WindText = trimmedReplyText(value);
  s.WindEvidence.read = true;
  label(fx, ReplyLabel::LblWind, s.WindText);
}

void handleHumidity(const ReplyBlock& block, ReplyState& s, ReplyEffects& fx) {
  s.SensorReplySeen = true;
  const auto r = parseReplyNumber(block.value());
  if (!r) return reject(fx, block);
  auto goodReading = [&] {
    s.HumiditySensorState = 1;
    label(fx, ReplyLabel::LblRH, formatOneDecimal(s.Value_HumidityRel));
    call(fx, ReplyEffect::CorrectHumidityToAmbient);
    call(fx, ReplyEffect::ComputeDewPoint);
    call(fx, ReplyEffect::UpdateHumidityCondition);
  };
  // Subcode h carries a raw 16-bit reading: 32768 gives 32768 × 125 / 65536 - 6 = 56.5 %. 65535
  // marks no reading.
  if (block.subCode() == 'h') {
    if (*r == 65535) {
      s.HumidityImplausible = true;
      return;
    }
    s.Value_HumidityRel = *r * 125 / 65536 - 6;
    // Out-of-range humidity switches the sensor off only once RHErrors, counted by the temperature
    // handler, reaches 11; the value then falls back to 50.
    if (s.Value_HumidityRel <= 0 || s.Value_HumidityRel > 100) {
      s.HumidityImplausible = true;
      if (s.RHErrors >= 11) {
        s.HumiditySensorState = 0;
        s.Value_HumidityRel = 50;
        trace(fx, QStringLiteral("RH Error off"));
        call(fx, ReplyEffect::UpdateHumidityCondition);
        label(fx, ReplyLabel::LblRH, QString());
      }
      return;
    }
    goodReading();
  } else {
    // In the other form 100 means the sensor is off; otherwise 50 gives 50 × 1.25 - 6 = 56.5 %.
    if (*r == 100) {
      s.HumiditySensorState = 0;
      s.Value_HumidityRel = 50;
      call(fx, ReplyEffect::UpdateHumidityCondition);
      label(fx, ReplyLabel::LblRH, QString());
      return;
    }
    s.Value_HumidityRel = *r * 125 / 100 - 6;
    goodReading();
  }
}

void handleHumidityTemp(const ReplyBlock& block, ReplyState& s, ReplyEffects& fx) {
  const auto r = parseReplyNumber(block.value());
  if (!r) return reject(fx, block);
  if (block.subCode() == 'h') {
    // Raw 16-bit temperature: 26214 gives about 70.29 - 46.85 = 23.4 °C. A result at or above 100,
    // at or below -40, or a raw 65535 counts as an error.
    s.Value_HumSensTemp = *r * 175.72 / 65536 - 46.85;
    const bool bad = s.Value_HumSensTemp >= 100 || s.Value_HumSensTemp <= -40 || *r == 65535;
    s.HumSensTempRead = !bad;
    if (bad) {
      s.HumidityImplausible = true;
      // The count saturates at the qint16 maximum instead of wrapping. Above 10 errors the
      // humidity sensor is switched off.
      s.RHErrors = static_cast<qint16>(std::min<int>(s.RHErrors + 1, std::numeric_limits<qint16>::max()));
      trace(fx, QStringLiteral("RHErrors = ") + QString::number(s.RHErrors));
      if (s.RHErrors > 10) {
        trace(fx, QStringLiteral("RHTemp Error off"));
        s.HumiditySensorState = 0;
        s.RHTempValid = false;
        call(fx, ReplyEffect::UpdateHumidityCondition);
        label(fx, ReplyLabel::lblRHTemp, QString());
      }
      return;
    }
    s.HumiditySensorState = 1;
    // One good reading clears the error count.
    s.RHErrors = 0;
    s.RHTempValid = true;
  } else {
    if (*r == 100) {
      s.HumiditySensorState = 0;
      call(fx, ReplyEffect::UpdateHumidityCondition);
      label(fx, ReplyLabel::lblRHTemp, QString());
      return;
    }
    s.HumiditySensorState = 1;
    s.Value_HumSensTemp = *r * 1.7572 - 46.85;
    s.HumSensTempRead = true;
  }
  label(fx, ReplyLabel::lblRHTemp, formatOneDecimal(s.Value_HumSensTemp));
  call(fx, ReplyEffect::UpdateAmbientTemperature);
  call(fx, ReplyEffect::ComputeDewPoint);
}

void handlePressure(const ReplyBlock& block, ReplyState& s, ReplyEffects& fx) {
  s.SensorReplySeen = true;
  const auto r = parseReplyNumber(block.value());
  if (!r) return reject(fx, block);
  // 0 and 65535 mean no reading. After more than 10 in a row the pressures fall back to 1000 and
  // the sensor is marked off.
  if (*r == 65535 || *r == 0) {
    s.PressureImplausible = true;
    s.AtmErrors = static_cast<qint16>(std::min<int>(s.AtmErrors + 1, std::numeric_limits<qint16>::max()));
    trace(fx, QStringLiteral("Atmerrors = ") + QString::number(s.AtmErrors));
    if (s.AtmErrors > 10) {
      label(fx, ReplyLabel::LblAtmPres, QString());
      s.PressureSensorState = 0;
      s.Value_AbsPressure = 1000;
      s.Value_RelPressure = 1000;
      call(fx, ReplyEffect::UpdatePressureCondition);
    }
    return;
  }
  s.PressureSensorState = 1;
  // The raw value is in sixteenths: 16200 gives 1012.5.
  s.Value_AbsPressure = *r / 16;
  s.AtmErrors = 0;
  label(fx, ReplyLabel::LblAtmPres, formatOneDecimal(s.Value_AbsPressure));
  call(fx, ReplyEffect::ComputeSeaLevelPressure);
  call(fx, ReplyEffect::UpdatePressureCondition);
}

void handleSerialNumber(const ReplyBlock& block, ReplyState& s, ReplyEffects& fx) {
  // The serial is the four characters after the first two of the whole block. Zero, or text that
  // is no number, shows "0".
  const QByteArrayView digits = QByteArrayView(block.text).sliced(2, 4);
  const auto n = parseReplyNumber(digits);
  s.SerialNo = (!n || *n == 0) ? QStringLiteral("0") : QString::fromLatin1(digits);
  label(fx, ReplyLabel::lblSerial, s.SerialNo);
  // A serial reply restores the default electrical constants and reports the device as
  // initialised.
  SetDefaultElectConstants(s.electrical);
  call(fx, ReplyEffect::SetDeviceInitialized, 1);
}

void handleVersion(const ReplyBlock& block, ReplyState& s, ReplyEffects& fx) {
  const QString text = trimmedReplyText(block.value());
  label(fx, ReplyLabel::lblVersion, text);
  auto digit = [&](int position, qint32& field) {
    // Characters 1, 3 and 4 (1-based) give major, minor and patch: "3.12" gives 3, 1 and 2. A
    // short text or a non-digit leaves the field unchanged. The check below 128 keeps out digits
    // of other scripts, which isDigit accepts.
    if (text.size() >= position && text.at(position - 1).isDigit() && text.at(position - 1).unicode() < 128)
      field = text.at(position - 1).unicode() - '0';
  };
  digit(1, s.FirmwareMajor);
  digit(3, s.FirmwareMinor);
  digit(4, s.FirmwarePatch);
  s.PortFault = false;
  call(fx, ReplyEffect::BlinkLEDSensor, kColourGrey);
  call(fx, ReplyEffect::BlinkLEDSensor, kColourBlue);
  if (s.FirmwareMajor < 3) s.SerialNo = QStringLiteral("N.A.");
}

void handleHeaterDuty(const ReplyBlock& block, ReplyState& s, const ReplyContext& ctx, ReplyEffects& fx) {
  const auto n = parseReplyWhole(block.value());
  if (!n) return reject(fx, block);
  // The count 0..1023 becomes a fraction: 512 gives about 0.5. The label shows the count itself.
  s.Value_RainHeat = *n / 1023.0;
  if (ctx.IsRunning) {
    label(fx, ReplyLabel::LblRainH, formatOneDecimal(*n));
    call(fx, ReplyEffect::RainHeaterHook);
  }
}

void handleErrorCounter(const ReplyBlock& block, ReplyState& s, ReplyEffects& fx) {
  static constexpr ReplyLabel labels[] = {ReplyLabel::LblPECByte1, ReplyLabel::LblPECByte2,
                                          ReplyLabel::LblPECByte3, ReplyLabel::LblPECByte4};
  const char sub = block.subCode();
  if (sub < '1' || sub > '4') return;  // no counter of this number
  const QString text = trimmedReplyText(block.value());
  // Only the fourth counter is kept as a number, 0 when its text is no integer. All four are shown
  // as sent.
  if (sub == '4') {
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    s.PECByte4 = ok ? n : 0;
  }
  label(fx, labels[sub - '1'], text);
}

}  // namespace

std::optional<double> parseReplyNumber(QByteArrayView text) {
  const QByteArrayView t = trimmed(text);
  qsizetype used = 0;
  const auto v = numberPrefix(t, &used);
  // The whole trimmed text must be the number: " 12.5 " passes, "12.5x" fails.
  if (!v || used != t.size()) return std::nullopt;
  return v;
}

double leadingReplyNumber(QByteArrayView text) {
  qsizetype b = 0;
  while (b < text.size() && isBlank(text[b])) ++b;
  qsizetype used = 0;
  // Leniently reads the number that starts the text after blanks, giving 0 when there is none; "1
  // abc" gives 1.
  return numberPrefix(text.sliced(b), &used).value_or(0.0);
}

std::optional<qint32> parseReplyWhole(QByteArrayView text) {
  const auto v = parseReplyNumber(text);
  if (!v) return std::nullopt;
  // Halves round to even; results outside the qint32 range give no value.
  const double r = roundHalfEven(*v);
  if (!(r >= std::numeric_limits<qint32>::min() && r <= std::numeric_limits<qint32>::max())) return std::nullopt;
  return static_cast<qint32>(r);
}

QString trimmedReplyText(QByteArrayView text) { return QString::fromLatin1(trimmed(text)); }

QString formatOneDecimal(double value) {
  QLocale locale;  // the user's decimal separator, no digit grouping: "1000.0"
  locale.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
  return locale.toString(value, 'f', 1);
}

void ReplySampleStore::add(std::optional<double> value) {
  ++count;
  // A value that is not a number marks its slot so that the reduction leaves
  // it out, instead of counting an old sample of an earlier cycle again.
  if (count >= 1 && count <= upperBound()) values[count] = value ? *value : std::numeric_limits<double>::quiet_NaN();
}

void ReplySamples::allocate(int statsUniverse) {
  StatsUniverse = std::max(0, statsUniverse);
  for (ReplySampleStore* s : {&SkyIR, &SensorTemp, &Ambient, &Light, &SkyQuality, &RainTemp, &RainFreq, &Supply}) {
    // Slot 0 is unused, so each store gets StatsUniverse + 1 slots. A negative size becomes 0.
    s->values.assign(StatsUniverse + 1, 0.0);
    s->count = 0;
  }
}

namespace {
// The stores by reply code, with their error values.
enum class ErrorValue { Fixed, Setting, None };
struct StoreRow {
  char code;
  ReplySampleStore ReplySamples::*store;
  ErrorValue kind;
  double value;
};
// Each reply code maps to its store through a member pointer, together with the value that marks
// an error. That value is either fixed, taken from the sky-quality setting for code 8, or absent
// for the supply.
constexpr StoreRow kStores[] = {
    {'1', &ReplySamples::SkyIR, ErrorValue::Fixed, 99900},
    {'2', &ReplySamples::SensorTemp, ErrorValue::Fixed, 99900},
    {'3', &ReplySamples::Ambient, ErrorValue::Fixed, 99999},
    {'4', &ReplySamples::Light, ErrorValue::Fixed, 9999},
    {'8', &ReplySamples::SkyQuality, ErrorValue::Setting, 0},
    {'5', &ReplySamples::RainTemp, ErrorValue::Fixed, 999},
    {'R', &ReplySamples::RainFreq, ErrorValue::Fixed, -1},
    {'6', &ReplySamples::Supply, ErrorValue::None, 0},
};
const StoreRow* storeRow(char code) {
  for (const StoreRow& r : kStores)
    if (r.code == code) return &r;
  return nullptr;
}
}  // namespace

// Unknown codes and the supply have no error value.
std::optional<double> sampleErrorValue(char code, double skyQualityErrorValue) {
  const StoreRow* r = storeRow(code);
  if (!r) return std::nullopt;
  switch (r->kind) {
    case ErrorValue::Fixed: return r->value;
    case ErrorValue::Setting: return skyQualityErrorValue;
    case ErrorValue::None: break;
  }
  return std::nullopt;
}

ReplySampleStore* ReplySamples::store(char code) {
  const StoreRow* r = storeRow(code);
  return r ? &(this->*(r->store)) : nullptr;
}

void ReplySamples::fillErrorValues(double skyQualityErrorValue) {
  for (const StoreRow& r : kStores) {
    const auto value = sampleErrorValue(r.code, skyQualityErrorValue);
    if (!value) continue;
    ReplySampleStore& s = this->*(r.store);
    // Every slot of each store with an error value is overwritten; the supply samples keep theirs.
    for (int i = 1; i <= s.upperBound(); ++i) s.values[i] = *value;
  }
}

void ReplySamples::ResetReplySamples() {
  // Only the counts restart; old values stay until add overwrites their slots.
  for (ReplySampleStore* s : {&SkyIR, &SensorTemp, &Ambient, &Light, &SkyQuality, &RainTemp, &RainFreq, &Supply})
    s->count = 0;
}

namespace {
// The infrared sensor reports 10000 for "no reading"; it is kept as 99900,
// which the conversions read as 999 °C, no valid sky reading.
// The replies whose value is a number: the samples, the anemometer's query
// and speed, humidity, its sensor's temperature, pressure, the error
// counters and the heater's duty.
bool isNumberReply(char code) {
  switch (code) {
    case '1': case '2': case '3': case '4': case '5': case '6': case '8': case 'R':
    case 'w': case 'v': case 'h': case 't': case 'p': case 'E': case 'Q': return true;
    default: return false;
  }
}

std::optional<double> infraredSample(QByteArrayView text) {
  auto v = parseReplyNumber(text);
  if (v && *v == 10000) v = 99900;
  return v;
}
}  // namespace

void ReplySamples::AddSkyIRSample(QByteArrayView t) { SkyIR.add(infraredSample(t)); }
void ReplySamples::AddSensorTempSample(QByteArrayView t) { SensorTemp.add(infraredSample(t)); }
void ReplySamples::AddAmbientSample(QByteArrayView t) { Ambient.add(parseReplyNumber(t)); }
void ReplySamples::AddLightSample(QByteArrayView t) { Light.add(parseReplyNumber(t)); }
void ReplySamples::AddSkyQualitySample(QByteArrayView t) { SkyQuality.add(parseReplyNumber(t)); }
void ReplySamples::AddRainTempSample(QByteArrayView t) { RainTemp.add(parseReplyNumber(t)); }
void ReplySamples::AddRainFreqSample(QByteArrayView t) { RainFreq.add(parseReplyNumber(t)); }
void ReplySamples::AddSupplySample(QByteArrayView t) { Supply.add(parseReplyNumber(t)); }

void SetDefaultElectConstants(ElectricalConstants& c) { c = ElectricalConstants{}; }

void ReplyState::allocateWindAverageBuffer(int calcWindAvg) {
  // CalcWindAvg + 1 slots with the first unused: 5 gives six slots averaging up to five speeds.
  WindAverageBuffer.assign(std::max(0, calcWindAvg) + 1, 0.0);
}

bool handleReplyBlock(const ReplyBlock& block, ReplyState& s, const ReplyContext& ctx, ReplyEffects& fx) {
  const QByteArrayView value = block.value();
  auto& samples = s.samples;
  // A value that is no number: the cycle did not read the unit whole.
  if (isNumberReply(block.code()) && !parseReplyNumber(value)) s.RepliesRejected = true;
  switch (block.code()) {
    // Only the end block returns true; every other code returns false.
    case kEndBlockCode:
      return true;
    // Samples, and the light and sky-quality labels, are taken only while running.
    case '1': if (ctx.IsRunning) samples.AddSkyIRSample(value); break;
    case '2': if (ctx.IsRunning) samples.AddSensorTempSample(value); break;
    case '3': if (ctx.IsRunning) samples.AddAmbientSample(value); break;
    case '4':
      if (ctx.IsRunning) {
        label(fx, ReplyLabel::LblLDR, trimmedReplyText(value));
        samples.AddLightSample(value);
      }
      break;
    case '5': if (ctx.IsRunning) samples.AddRainTempSample(value); break;
    case '6': if (ctx.IsRunning) samples.AddSupplySample(value); break;
    case '8':
      if (ctx.IsRunning) {
        label(fx, ReplyLabel::LblSQMFreq, trimmedReplyText(value));
        s.LightIsFrequency = true;
        samples.AddSkyQualitySample(value);
      }
      break;
    case 'R': if (ctx.IsRunning) samples.AddRainFreqSample(value); break;
    case 'w': {
      const auto v = parseReplyNumber(value);
      if (!v) {
        reject(fx, block);
        break;
      }
      handleWind(*v, s, ctx, fx, value);
      break;
    }
    case 'v':
      // Presence needs only a leading 1, so trailing text is allowed; any other value clears the
      // wind text and label.
      if (leadingReplyNumber(value) == 1) {
        s.IsWindPresent = true;
        s.WindEvidence.seen = true;
      } else {
        s.IsWindPresent = false;
        s.WindText.clear();
        label(fx, ReplyLabel::LblWind, QString());
      }
      call(fx, ReplyEffect::ShowWindControls);
      s.SensorReplySeen = true;
      break;
    case 'h': handleHumidity(block, s, fx); break;
    case 't': handleHumidityTemp(block, s, fx); break;
    case 'p': handlePressure(block, s, fx); break;
    case 'E': handleErrorCounter(block, s, fx); break;
    case 'K': handleSerialNumber(block, s, fx); break;
    case 'V': handleVersion(block, s, fx); break;
    case 'X':
      s.Value_Switch = 1;
      call(fx, ReplyEffect::ShowSwitchState, 1);
      break;
    case 'Y':
      s.Value_Switch = 2;
      call(fx, ReplyEffect::ShowSwitchState, 2);
      break;
    case 'Q': handleHeaterDuty(block, s, ctx, fx); break;
    default: break;  // "q", "N" and unknown codes are ignored
  }
  return false;
}

}  // namespace vyk
