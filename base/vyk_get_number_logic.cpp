#include "base/vyk_get_number_logic.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

namespace vyk {

namespace {

// From here on the platform's default form writes a number with an exponent.
constexpr double kExponentSized = 1e15;

int mostSignificant(const NumberLimits& limits) { return std::max(0, limits.digitsMostSignificant); }
int decimals(const NumberLimits& limits) { return std::max(0, limits.digitsDecimal); }

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// 1-based position of the first c in text, 0 when there is none.
int position(const QString& text, QChar c) { return static_cast<int>(text.indexOf(c)) + 1; }

// Thousands grouping of a run of digits.
QString grouped(const QString& digits, QChar thousands) {
  QString out;
  const qsizetype n = digits.size();
  for (qsizetype i = 0; i < n; ++i) {
    if (i > 0 && (n - i) % 3 == 0) out += thousands;
    out += digits[i];
  }
  return out;
}

}  // namespace

int filterNumberKey(int keyAscii, const QString& text, int selStart, int selLength,
                    const NumberLimits& limits, const NumberSeparators& separators) {
  const int k = keyAscii;
  const int length = static_cast<int>(text.size());
  const int dms = mostSignificant(limits);
  const int dd = decimals(limits);
  const int p = position(text, separators.decimal);

  if (k == kKeyBackspace) return k;

  if (k >= '0' && k <= '9') {
    if (selLength > 0) return k;  // replaces the selection
    if (p == 0) return length > dms ? 0 : k;
    if (selStart < p) return p > dms + 1 ? 0 : k;
    if (selStart == p) return k;
    return length - (dms + 1) > dd ? 0 : k;
  }

  if (k == '-' && limits.allowNegative) {
    // Only at the very start, and only once.
    return (text.contains(u'-') || selStart != 0) ? 0 : k;
  }

  if (k == separators.decimal.unicode() && dd >= 1) {
    if (p == 0) return k;
    // A second separator only replaces a selection that holds the first one.
    return (selStart < p - 1 && selLength > 1) ? k : 0;
  }

  return 0;  // letters, blanks, Enter, control characters, a refused minus
}

QString cutNumberText(const QString& text, const NumberLimits& limits,
                      const NumberSeparators& separators) {
  const int dms = mostSignificant(limits);
  const int dd = decimals(limits);
  const QChar sep = separators.decimal;

  QString body = text;
  QString sign;
  if (text.contains(u'-')) {
    body = text.mid(1);
    sign = QStringLiteral("-");
  }
  const int p = position(body, sep);

  if (p > 0) {
    const double max = dms > 0 ? std::pow(10.0, dms) - 1.0 : 0.0;
    const QString fraction = body.mid(p, dd);
    if (ParseNumber(text, separators) > max) return sign + body.left(dms) + sep + fraction;
    return sign + body.left(p - 1) + sep + fraction;
  }
  if (body.size() > dms) return sign + body.left(dms);
  return text;
}

namespace {

// ParseNumber on a QString, the reference for the fast path below: any
// text the fast path does not take whole comes here.
double parseNumberText(const QString& text, const NumberSeparators& separators) {
  QString t = text;
  t.remove(separators.thousands);
  const qsizetype sep = t.indexOf(separators.decimal);
  if (sep >= 0) t[sep] = u'.';

  const qsizetype n = t.size();
  qsizetype pos = 0;
  while (pos < n && (t[pos] == u' ' || t[pos] == u'\t')) ++pos;
  const qsizetype start = pos;
  if (pos < n && (t[pos] == u'+' || t[pos] == u'-')) ++pos;
  int digits = 0;
  while (pos < n && isDigit(t[pos])) ++pos, ++digits;
  if (pos < n && t[pos] == u'.') {
    ++pos;
    while (pos < n && isDigit(t[pos])) ++pos, ++digits;
  }
  if (digits == 0) return 0.0;
  if (pos < n && (t[pos] == u'e' || t[pos] == u'E')) {
    qsizetype q = pos + 1;
    if (q < n && (t[q] == u'+' || t[q] == u'-')) ++q;
    int exponentDigits = 0;
    while (q < n && isDigit(t[q])) ++q, ++exponentDigits;
    if (exponentDigits > 0) pos = q;
  }
  bool ok = false;
  const double value = t.mid(start, pos - start).toDouble(&ok);
  return ok ? value : 0.0;
}

}  // namespace

// The read cycle reads numeric entries many times over, so the common case
// (a short text) is read from a small buffer without copying the string;
// it gives the same value as parseNumberText.
double ParseNumber(const QString& text, const NumberSeparators& separators) {
  constexpr qsizetype kShort = 64;
  if (text.size() >= kShort || separators.decimal == separators.thousands) return parseNumberText(text, separators);
  // The text without thousands separators, its first decimal separator as
  // '.', and any other character that is not plain ASCII as one that
  // matches nothing below.
  char t[kShort];
  qsizetype n = 0;
  bool decimalSeen = false;
  for (const QChar c : text) {
    if (c == separators.thousands) continue;
    if (c == separators.decimal && !decimalSeen) {
      decimalSeen = true;
      t[n++] = '.';
      continue;
    }
    const char16_t u = c.unicode();
    t[n++] = u > 0 && u < 0x80 ? static_cast<char>(u) : '\x01';
  }
  auto digit = [](char c) { return c >= '0' && c <= '9'; };
  qsizetype pos = 0;
  while (pos < n && (t[pos] == ' ' || t[pos] == '\t')) ++pos;
  qsizetype start = pos;
  if (pos < n && (t[pos] == '+' || t[pos] == '-')) ++pos;
  int digits = 0;
  while (pos < n && digit(t[pos])) ++pos, ++digits;
  if (pos < n && t[pos] == '.') {
    ++pos;
    while (pos < n && digit(t[pos])) ++pos, ++digits;
  }
  if (digits == 0) return 0.0;
  if (pos < n && (t[pos] == 'e' || t[pos] == 'E')) {
    qsizetype q = pos + 1;
    if (q < n && (t[q] == '+' || t[q] == '-')) ++q;
    int exponentDigits = 0;
    while (q < n && digit(t[q])) ++q, ++exponentDigits;
    if (exponentDigits > 0) pos = q;
  }
  if (t[start] == '+') ++start;  // from_chars takes no plus sign
  double value = 0.0;
  const auto [end, error] = std::from_chars(t + start, t + pos, value);
  if (error != std::errc() || end != t + pos) return parseNumberText(text, separators);
  return value;
}

QString numberToText(double value, const NumberSeparators& separators) {
  if (value == 0.0 || std::isnan(value)) return QStringLiteral("0");
  // 15 significant digits in exponent form, then written out in fixed point.
  const QString e = QString::number(std::fabs(value), 'e', 14);  // d.dddddddddddddde+XX
  const qsizetype ePos = e.indexOf(u'e');
  if (ePos < 0) return e;  // infinity: left to the caller
  QString digits = e.left(ePos);
  digits.remove(u'.');
  const int exponent = e.mid(ePos + 1).toInt();
  while (digits.size() > 1 && digits.endsWith(u'0')) digits.chop(1);

  const int point = exponent + 1;  // digits before the decimal point
  QString out;
  if (point <= 0) {
    out = QStringLiteral("0") + separators.decimal + QString(-point, u'0') + digits;
  } else if (point >= digits.size()) {
    out = digits + QString(point - digits.size(), u'0');
  } else {
    out = digits.left(point) + separators.decimal + digits.mid(point);
  }
  return value < 0 ? QStringLiteral("-") + out : out;
}

QString formatByPattern(double value, const QString& pattern, const NumberSeparators& separators) {
  auto isPlaceholder = [](QChar c) { return c == u'0' || c == u'#'; };
  qsizetype begin = -1, end = -1;
  for (qsizetype i = 0; i < pattern.size(); ++i) {
    if (isPlaceholder(pattern[i])) {
      if (begin < 0) begin = i;
      end = i;
    }
  }
  if (begin < 0 || std::isnan(value) || std::isinf(value)) return numberToText(value, separators);
  while (begin > 0 && (pattern[begin - 1] == u'.' || pattern[begin - 1] == u',')) --begin;
  if (end + 1 < pattern.size() && pattern[end + 1] == u'.') ++end;

  const QString section = pattern.mid(begin, end - begin + 1);
  const qsizetype dot = section.indexOf(u'.');
  const QString intPattern = dot < 0 ? section : section.left(dot);
  const QString fracPattern = dot < 0 ? QString() : section.mid(dot + 1);
  const int intMin = static_cast<int>(intPattern.count(u'0'));
  const bool grouping = intPattern.contains(u',');
  const int fracMin = static_cast<int>(fracPattern.count(u'0'));
  const int fracMax = fracMin + static_cast<int>(fracPattern.count(u'#'));

  const QString plain = QString::number(std::fabs(value), 'f', fracMax);
  const qsizetype plainDot = plain.indexOf(u'.');
  QString intDigits = plainDot < 0 ? plain : plain.left(plainDot);
  QString fracDigits = plainDot < 0 ? QString() : plain.mid(plainDot + 1);
  while (fracDigits.size() > fracMin && fracDigits.endsWith(u'0')) fracDigits.chop(1);
  if (intDigits == QStringLiteral("0") && intMin == 0) intDigits.clear();
  if (intDigits.size() < intMin) intDigits.prepend(QString(intMin - intDigits.size(), u'0'));
  if (grouping) intDigits = grouped(intDigits, separators.thousands);

  QString number = intDigits;
  if (dot >= 0) number += separators.decimal + fracDigits;
  const bool nonZero = std::any_of(plain.begin(), plain.end(),
                                   [](QChar c) { return c >= u'1' && c <= u'9'; });
  const QString sign = (value < 0 && nonZero) ? QStringLiteral("-") : QString();
  return sign + pattern.left(begin) + number + pattern.mid(end + 1);
}

QString valueToText(double value, const NumberLimits& limits, const QString& displayFormat,
                    const NumberSeparators& separators) {
  if (std::isnan(value)) value = 0.0;
  if (value == 0.0) value = 0.0;  // no "-0"
  const bool useFormat = !displayFormat.trimmed().isEmpty();
  // An infinite value has no digits to keep, and one of 15 whole digits or
  // more none that mean anything (beyond the 15 a double keeps, the default
  // form writes an exponent): the largest value that fits, with its sign.
  if (std::isinf(value) || std::fabs(value) >= kExponentSized) value = std::copysign(largestHeld(limits), value);
  return useFormat ? formatByPattern(value, displayFormat, separators)
                   : numberToText(value, separators);
}

double largestHeld(const NumberLimits& limits) {
  const int dms = mostSignificant(limits);
  const int dd = decimals(limits);
  QString nines = dms > 0 ? QString(dms, u'9') : QStringLiteral("0");
  if (dd > 0) nines += QLatin1Char('.') + QString(dd, u'9');
  return nines.toDouble();
}

}  // namespace vyk
