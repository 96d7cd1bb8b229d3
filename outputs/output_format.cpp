#include "outputs/output_format.h"

#include <QLocale>
#include <QTime>
#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <string>

namespace vyk {

LocaleSeparators separatorsOf(const QLocale& locale) {
  LocaleSeparators s;
  const QString decimal = locale.decimalPoint();
  if (!decimal.isEmpty()) s.Decimal = decimal.at(0);
  // The first character of a short format that is neither a field letter nor
  // a quote nor a blank is the separator.
  auto firstSeparator = [](const QString& format, QChar fallback) {
    for (QChar c : format) {
      if (!c.isLetter() && c != QLatin1Char('\'') && !c.isSpace()) return c;
    }
    return fallback;
  };
  s.Date = firstSeparator(locale.dateFormat(QLocale::ShortFormat), QLatin1Char('/'));
  s.Time = firstSeparator(locale.timeFormat(QLocale::ShortFormat), QLatin1Char(':'));
  return s;
}

namespace {

struct Pattern {
  int minIntDigits = 0;  // '0's before the point
  int decimals = 0;      // places after the point
  int minDecimals = 0;   // '0's after the point
  bool percent = false;
};

Pattern parsePattern(const QString& text) {
  Pattern p;
  QString body = text;
  if (body.endsWith(QLatin1Char('%'))) {
    p.percent = true;
    body.chop(1);
  }
  const qsizetype point = body.indexOf(QLatin1Char('.'));
  const QString intPart = point < 0 ? body : body.left(point);
  const QString decPart = point < 0 ? QString() : body.mid(point + 1);
  p.minIntDigits = int(intPart.count(QLatin1Char('0')));
  p.decimals = int(decPart.size());
  p.minDecimals = int(decPart.count(QLatin1Char('0')));
  return p;
}

// The decimal digits of |value| × 10^decimals, rounded half away from zero on
// the value's 15 significant digits, without leading zeros ("0" for zero).
std::string scaledDigits(double magnitude, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14e", magnitude);
  const std::string s(buf);
  const auto e = s.find('e');
  const int exponent = std::stoi(s.substr(e + 1));
  const std::string digits = s.substr(0, 1) + s.substr(2, e - 2);  // 15 digits
  const int shift = exponent - 14 + decimals;
  std::string out;
  if (shift >= 0) {
    out = digits + std::string(size_t(shift), '0');
  } else {
    const int cut = -shift;
    if (cut > 15) return "0";
    out = digits.substr(0, size_t(15 - cut));
    if (out.empty()) out = "0";
    if (digits[size_t(15 - cut)] >= '5') {
      int i = int(out.size()) - 1;
      while (i >= 0 && out[size_t(i)] == '9') out[size_t(i--)] = '0';
      if (i < 0) out.insert(out.begin(), '1');
      else ++out[size_t(i)];
    }
  }
  const auto first = out.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : out.substr(first);
}

QString formatWithPattern(double value, const Pattern& p, QChar decimal) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
  if (p.percent) value *= 100.0;
  std::string digits = scaledDigits(std::fabs(value), p.decimals);
  const bool isZero = digits == "0";
  if (digits.size() < size_t(p.decimals)) digits.insert(0, size_t(p.decimals) - digits.size(), '0');
  std::string intPart = digits.substr(0, digits.size() - size_t(p.decimals));
  std::string decPart = digits.substr(digits.size() - size_t(p.decimals));
  const auto firstSignificant = intPart.find_first_not_of('0');
  intPart = firstSignificant == std::string::npos ? std::string() : intPart.substr(firstSignificant);
  if (intPart.size() < size_t(p.minIntDigits)) intPart.insert(0, size_t(p.minIntDigits) - intPart.size(), '0');
  while (decPart.size() > size_t(p.minDecimals) && decPart.back() == '0') decPart.pop_back();

  QString out;
  if (value < 0 && !isZero) out += QLatin1Char('-');
  out += QString::fromStdString(intPart);
  if (!decPart.empty()) {
    out += decimal;
    out += QString::fromStdString(decPart);
  }
  if (p.percent) out += QLatin1Char('%');
  return out;
}

QString rightAlign(const QString& text, int target) {
  return text.rightJustified(target, QLatin1Char(' '));
}

}  // namespace

QString formatNumber(double value, const QString& pattern, QChar decimal) {
  return formatWithPattern(value, parsePattern(pattern), decimal);
}

QString plainNumber(double value, QChar decimal) {
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Inf") : QStringLiteral("Inf");
  if (value == 0) return QStringLiteral("0");
  // The files of a cycle hold a few hundred of these: written straight into
  // a buffer rather than through the locale's number formatting. That rounds
  // an exact half of the last digit to even, where the texts have always
  // rounded it away from zero: a value whose 16th and 17th digits may be
  // such a half takes the old way.
  char buffer[64] = {};
  auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific, 16);
  const char* digits = buffer + (buffer[0] == '-' ? 1 : 0);  // d.ddd…: digit k at [k] from the second on
  const bool maybeHalf = written.ec != std::errc() || (digits[16] == '5' && digits[17] == '0');
  if (maybeHalf) {
    QString text = QString::number(value, 'g', 15);
    text.replace(QLatin1Char('e'), QLatin1Char('E'));
    text.replace(QLatin1Char('.'), decimal);
    return text;
  }
  written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 15);
  QString text(static_cast<qsizetype>(written.ptr - buffer), Qt::Uninitialized);
  QChar* out = text.data();
  for (const char* c = buffer; c != written.ptr; ++c)
    *out++ = *c == 'e' ? QChar(QLatin1Char('E')) : *c == '.' ? decimal : QChar(QLatin1Char(*c));
  return text;
}

namespace {

// The largest number of the sign that fits `target` characters written with
// the pattern: its decimals kept (as nines) while one whole digit still fits.
QString widestOfSign(bool negative, const Pattern& p, int target) {
  const int fixed = (negative ? 1 : 0) + (p.percent ? 1 : 0);
  for (int decimals = p.decimals; decimals >= 0; --decimals) {
    const int wholeDigits = target - fixed - (decimals > 0 ? decimals + 1 : 0);
    if (wholeDigits < 1) continue;
    QString out = negative ? QStringLiteral("-") : QString();
    out += QString(wholeDigits, QLatin1Char('9'));
    if (decimals > 0) out += QLatin1Char('.') + QString(decimals, QLatin1Char('9'));
    if (p.percent) out += QLatin1Char('%');
    return out;
  }
  return QString(std::max(target, 0), QLatin1Char('9')).left(target);
}

}  // namespace

QString FormatField(double value, const QString& pattern, int width) {
  const Pattern p = parsePattern(pattern);
  const QString text = formatWithPattern(value, p, QLatin1Char('.'));
  if (width <= 1) return text;
  const int target = width - 1;
  if (std::isfinite(value) && text.size() <= target) return rightAlign(text, target);
  // Too wide, or no number at all (a NaN counts as positive): the largest
  // number of its sign that fits, in the pattern's own format, so that a
  // reader of the field always finds the number it expects there.
  const bool negative = value < 0;
  return rightAlign(widestOfSign(negative, p, target), target);
}

QString FormatField(const QString& numericText, const QString& pattern, int width) {
  bool ok = false;
  const double value = QLocale::c().toDouble(numericText.trimmed(), &ok);
  if (ok) return FormatField(value, pattern, width);
  if (width <= 1) return numericText;
  return FitWidth(numericText, width - 1);
}

QString FitWidth(const QString& text, int width) {
  if (width < 0) width = 0;
  if (text.size() == width) return text;
  if (text.size() < width) return text.rightJustified(width, QLatin1Char(' '));
  return text.left(width);
}

QString DotToComma(const QString& text) {
  QString out = text;
  out.replace(QLatin1Char('.'), QLatin1Char(','));
  return out;
}

QString RainFlagCode(qint32 rainLevel) {
  return rainLevel == 1 ? QStringLiteral("0") : QStringLiteral("2");
}

QString SafeStateText(qint32 safetyValue) {
  switch (safetyValue) {
    case 1: return QStringLiteral("Safe");
    case 2: return QStringLiteral("Unsafe");
    default: return QStringLiteral("Unknown");
  }
}

namespace {
QString two(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }
}  // namespace

QString formatDateDashed(const QDateTime& t) {
  const QDate d = t.date();
  return QStringLiteral("%1-%2-%3").arg(d.year(), 4, 10, QLatin1Char('0')).arg(two(d.month()), two(d.day()));
}

QString formatTime(const QDateTime& t, QChar timeSep) {
  const QTime tm = t.time();
  return two(tm.hour()) + timeSep + two(tm.minute()) + timeSep + two(tm.second());
}

QString formatTimeHundredths(const QDateTime& t, QChar timeSep, QChar decimal) {
  return formatTime(t, timeSep) + decimal + two(t.time().msec() / 10);
}

QString formatDateTime(const QDateTime& t, QChar dateSep, QChar timeSep) {
  const QDate d = t.date();
  return QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0')) + dateSep + two(d.month()) + dateSep +
         two(d.day()) + QLatin1Char(' ') + formatTime(t, timeSep);
}

namespace {
const QDate kDayZero(1899, 12, 30);
constexpr double kMsPerDay = 86400000.0;
}  // namespace

double dayNumberOf(const QDateTime& t) {
  return double(kDayZero.daysTo(t.date())) + double(t.time().msecsSinceStartOfDay()) / kMsPerDay;
}

QDateTime dateTimeOfDayNumber(double dayNumber) {
  if (!std::isfinite(dayNumber)) return {};
  // Automation dates: the whole part counts days, the fraction's magnitude is
  // the time of day (also for days before the zero day).
  const double whole = std::trunc(dayNumber);
  qint64 ms = qint64(std::llround(std::fabs(dayNumber - whole) * kMsPerDay));
  qint64 days = qint64(whole);
  if (ms >= qint64(kMsPerDay)) {
    ms -= qint64(kMsPerDay);
    days += dayNumber < 0 ? -1 : 1;
  }
  return QDateTime(kDayZero.addDays(days), QTime::fromMSecsSinceStartOfDay(int(ms)));
}

QString joinOutputPath(const QString& folder, const QString& name) {
  if (folder.isEmpty()) return {};
  if (folder.endsWith(QLatin1Char('/'))) return folder + name;
  return folder + QLatin1Char('/') + name;
}

}  // namespace vyk
