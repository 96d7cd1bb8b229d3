/*
 * Converts the settings store's texts to numbers and Booleans and back. Both number readers copy
 * the accepted characters into a plain C-style mantissa: readRegionalNumber follows one locale's
 * separators strictly, while readStoredNumber takes "." or "," as the decimal point in any locale.
 * finishNumber then reads the optional exponent, demands the end of the text and converts without
 * a locale. fitWhole rounds half to even and checks the 16- or 32-bit range for the whole-number
 * readers, and the To* and stored* wrappers turn blank text or any failure into the caller's
 * default.
 */
#include "base/setting_parsers.h"

#include <QList>
#include <cmath>
#include <limits>
#include <utility>

namespace vyk {
namespace {

bool isAsciiDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

// Leading and trailing spaces removed (the "blanks" of the stored texts).
QString trimBlanks(const QString& text) {
  // Only U+0020 counts as a blank here, unlike QString::trimmed, so a tab alone is not blank:
  // ToBoolean gives true for it.
  qsizetype first = 0;
  qsizetype last = text.size();
  while (first < last && text.at(first) == QLatin1Char(' ')) ++first;
  while (last > first && text.at(last - 1) == QLatin1Char(' ')) --last;
  return text.mid(first, last - first);
}

// The rest of a number from position i of t: an optional exponent, then
// the end of the text; `plain` holds the mantissa already rewritten for the
// locale-free conversion. None when anything else follows or the value is
// not finite.
std::optional<double> finishNumber(const QString& t, qsizetype i, QString plain) {
  const qsizetype n = t.size();
  if (i < n && (t.at(i) == QLatin1Char('E') || t.at(i) == QLatin1Char('e'))) {
    plain += QLatin1Char('e');
    ++i;
    if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) plain += t.at(i++);
    int exponentDigits = 0;
    while (i < n && isAsciiDigit(t.at(i))) {
      plain += t.at(i);
      ++exponentDigits;
      ++i;
    }
    // An exponent marker needs at least one digit, so "1e" and "1e+" give nothing.
    if (exponentDigits == 0) return std::nullopt;
  }
  // Any text left over gives nothing, e.g. "12px".
  if (i != n) return std::nullopt;

  bool ok = false;
  const double value = plain.toDouble(&ok);  // QString::toDouble is locale-free
  // An overflowing exponent such as 1e400 is turned away by one check or the other.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

}  // namespace

NumberSeparators NumberSeparators::of(const QLocale& locale) {
  NumberSeparators s;
  const QString decimal = locale.decimalPoint();
  const QString group = locale.groupSeparator();
  // A decimal point of more than one character leaves the struct's default, and a group separator
  // of more than one character gives a null thousands separator, which disables grouping.
  if (decimal.size() == 1) s.decimal = decimal.at(0);
  s.thousands = group.size() == 1 ? group.at(0) : QChar();
  return s;
}

double roundHalfEven(double value) {
  if (!std::isfinite(value)) return value;
  const double floor = std::floor(value);
  const double diff = value - floor;
  if (diff < 0.5) return floor;
  if (diff > 0.5) return floor + 1.0;
  // Exactly half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4; for -2.5 the floor is
  // -3, fmod gives -1, so the result is -2.
  return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

std::optional<double> readRegionalNumber(const QString& text, NumberSeparators separators) {
  const QString t = text.trimmed();
  const qsizetype n = t.size();
  if (n == 0) return std::nullopt;
  // A group separator equal to the decimal separator is ignored, so that character always means
  // the decimal point.
  const bool useGroup = !separators.thousands.isNull() && separators.thousands != separators.decimal;

  QString plain;  // the number rewritten for the locale-free conversion
  qsizetype i = 0;
  if (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-')) {
    if (t.at(i) == QLatin1Char('-')) plain += QLatin1Char('-');
    ++i;
  }

  int wholeDigits = 0;
  int sinceGroup = -1;  // digits since the last group separator, -1 before the first
  while (i < n) {
    const QChar c = t.at(i);
    if (isAsciiDigit(c)) {
      plain += c;
      ++wholeDigits;
      if (sinceGroup >= 0) ++sinceGroup;
    } else if (useGroup && c == separators.thousands) {
      // With "." as the group separator, "1.234.567" passes and "1.23.456" fails at the second
      // separator; a separator before any digit also fails. The first group may be of any length.
      if (wholeDigits == 0 || (sinceGroup >= 0 && sinceGroup != 3)) return std::nullopt;
      sinceGroup = 0;
    } else {
      break;
    }
    ++i;
  }
  // The last group must also have three digits: with "." grouping and "," decimal, "1.23" gives
  // nothing.
  if (sinceGroup >= 0 && sinceGroup != 3) return std::nullopt;

  int fractionDigits = 0;
  if (i < n && t.at(i) == separators.decimal) {
    plain += QLatin1Char('.');
    ++i;
    while (i < n && isAsciiDigit(t.at(i))) {
      plain += t.at(i);
      ++fractionDigits;
      ++i;
    }
  }
  // A sign or a separator with no digits gives nothing, while ".5" and "5." are both read.
  if (wholeDigits + fractionDigits == 0) return std::nullopt;

  return finishNumber(t, i, plain);
}

std::optional<double> readStoredNumber(const QString& text, NumberSeparators regional) {
  const QString t = text.trimmed();
  const qsizetype n = t.size();
  qsizetype i = 0;
  QString plain;  // the number rewritten for the locale-free conversion
  if (i < n && (t.at(i) == QLatin1Char('+') || t.at(i) == QLatin1Char('-'))) {
    if (t.at(i) == QLatin1Char('-')) plain += QLatin1Char('-');
    ++i;
  }
  auto canBeDecimal = [&](QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',') || (!regional.decimal.isNull() && c == regional.decimal);
  };
  auto canGroup = [&](QChar c) {
    return c == QLatin1Char('.') || c == QLatin1Char(',') ||
           (!regional.thousands.isNull() && c == regional.thousands && c != regional.decimal);
  };

  // The mantissa: digits and separators, each separator with its place.
  QString digits;
  // A blank text or a sign alone finds no digits and gives nothing.
  QList<std::pair<qsizetype, QChar>> separators;  // (digits before it, the separator)
  while (i < n) {
    const QChar c = t.at(i);
    if (isAsciiDigit(c)) {
      digits += c;
    } else if (canBeDecimal(c) || canGroup(c)) {
      separators.append({digits.size(), c});
    } else {
      break;
    }
    ++i;
  }
  if (digits.isEmpty()) return std::nullopt;

  // Which separator, if any, is the decimal point; the others group.
  qsizetype decimalAt = -1;  // digits before the decimal point
  qsizetype groupsEnd = digits.size();
  if (!separators.isEmpty()) {
    const QChar last = separators.back().second;
    qsizetype sameAsLast = 0;
    for (const auto& s : separators) sameAsLast += s.second == last ? 1 : 0;
    // Example "1,234.5": the separators are (1, ",") and (4, "."); "." appears once, so it is the
    // decimal point at 4, and "," groups 1 then 3 digits up to 4, which gives 1234.5.
    const bool mixed = sameAsLast != separators.size();
    if (mixed) {
      // The last one is the decimal point, once; the ones before it group.
      if (sameAsLast != 1 || !canBeDecimal(last)) return std::nullopt;
      decimalAt = separators.back().first;
      groupsEnd = decimalAt;
      separators.removeLast();
      const QChar group = separators.front().second;
      for (const auto& s : separators)
        if (s.second != group || !canGroup(group)) return std::nullopt;
    } else if (separators.size() == 1 && canBeDecimal(last)) {
      decimalAt = separators.back().first;
      separators.clear();
    } else if (!canGroup(last)) {
      return std::nullopt;
    }
    // Groups: 1 to 3 digits first, then exactly 3 between separators and
    // up to the end of the whole part.
    qsizetype previous = -1;
    for (const auto& s : separators) {
      const qsizetype at = s.first;
      // Unlike readRegionalNumber, the first group here is limited to one to three digits.
      if (previous < 0 ? (at < 1 || at > 3) : at - previous != 3) return std::nullopt;
      previous = at;
    }
    if (previous >= 0 && groupsEnd - previous != 3) return std::nullopt;
  }
  if (decimalAt >= 0) {
    plain += digits.left(decimalAt);
    // An empty whole part gets a zero, so ".5" becomes "0.5" and "-.5" becomes "-0.5".
    if (plain.isEmpty() || plain == QLatin1String("-")) plain += QLatin1Char('0');
    plain += QLatin1Char('.') + digits.mid(decimalAt);
  } else {
    plain += digits;
  }

  return finishNumber(t, i, plain);
}

namespace {

std::optional<qint32> fitWhole(std::optional<double> number, WholeWidth width) {
  if (!number) return std::nullopt;
  // Rounding comes before the range test: 32767.5 rounds to 32768 and fails for 16 bits, while
  // 32766.5 rounds to 32766 and fits.
  const double rounded = roundHalfEven(*number);
  const double low = width == WholeWidth::Bits16 ? std::numeric_limits<qint16>::min()
                                                 : std::numeric_limits<qint32>::min();
  const double high = width == WholeWidth::Bits16 ? std::numeric_limits<qint16>::max()
                                                  : std::numeric_limits<qint32>::max();
  if (!(rounded >= low && rounded <= high)) return std::nullopt;
  return static_cast<qint32>(rounded);
}

// "True" or "False" in any case, or a number (true unless 0) read by `read`.
std::optional<bool> readBoolean(const QString& text, NumberSeparators separators,
                                std::optional<double> (*read)(const QString&, NumberSeparators)) {
  const QString t = text.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  const std::optional<double> number = read(t, separators);
  if (!number) return std::nullopt;
  // "0.0" and "-0" both compare equal to zero and give false; any other accepted number gives
  // true.
  return *number != 0.0;
}

}  // namespace

std::optional<qint32> readStoredWholeNumber(const QString& text, WholeWidth width, NumberSeparators regional) {
  return fitWhole(readStoredNumber(text, regional), width);
}

std::optional<bool> readStoredBoolean(const QString& text, NumberSeparators regional) {
  return readBoolean(text, regional, readStoredNumber);
}

qint16 storedToInteger(const QString& text, qint16 defaultValue, NumberSeparators regional) {
  if (trimBlanks(text).isEmpty()) return defaultValue;
  const std::optional<qint32> value = readStoredWholeNumber(text, WholeWidth::Bits16, regional);
  // The value was range-checked for 16 bits, so the cast keeps it unchanged.
  return value ? static_cast<qint16>(*value) : defaultValue;
}

qint32 storedToLong(const QString& text, qint32 defaultValue, NumberSeparators regional) {
  if (trimBlanks(text).isEmpty()) return defaultValue;
  return readStoredWholeNumber(text, WholeWidth::Bits32, regional).value_or(defaultValue);
}

std::optional<qint32> readWholeNumber(const QString& text, WholeWidth width, NumberSeparators separators) {
  return fitWhole(readRegionalNumber(text, separators), width);
}

std::optional<bool> readStrictBoolean(const QString& text, NumberSeparators separators) {
  return readBoolean(text, separators, readRegionalNumber);
}

bool ToBoolean(const QString& text, bool defaultValue) {
  if (trimBlanks(text).isEmpty()) return defaultValue;
  // Only these exact texts give false, so "0.0" or "false" gives true here, unlike
  // readStrictBoolean.
  for (const char* word : {"False", "Falso", "Falsch", "0", "Faux"}) {
    if (text == QLatin1String(word)) return false;
  }
  return true;
}

qint16 ToInteger(const QString& text, qint16 defaultValue, NumberSeparators separators) {
  if (trimBlanks(text).isEmpty()) return defaultValue;
  const std::optional<qint32> value = readWholeNumber(text, WholeWidth::Bits16, separators);
  return value ? static_cast<qint16>(*value) : defaultValue;
}

qint32 ToLong(const QString& text, qint32 defaultValue, NumberSeparators separators) {
  if (trimBlanks(text).isEmpty()) return defaultValue;
  return readWholeNumber(text, WholeWidth::Bits32, separators).value_or(defaultValue);
}

double ToDouble(const QString& text, double defaultValue) {
  const QString t = trimBlanks(text);
  if (t.isEmpty()) return defaultValue;
  double accumulator = 0.0;
  qsizetype mark = 0;
  for (qsizetype i = 0; i < t.size(); ++i) {
    const QChar c = t.at(i);
    if (c == QLatin1Char(',') || c == QLatin1Char('.')) {
      // Only the last separator counts: "1.000,5" gathers 10005 with the mark at 6, giving 10005 /
      // 10^1 = 1000.5; "5." divides by 10^0. A lone "," gives 0, not the default.
      mark = i + 1;
    } else if (isAsciiDigit(c)) {
      accumulator = accumulator * 10.0 + (c.unicode() - '0');
    } else {
      return defaultValue;
    }
  }
  if (mark != 0) accumulator /= std::pow(10.0, static_cast<double>(t.size() - mark));
  // Enough digits overflow the accumulator to infinity, and dividing it can give NaN; either way
  // the default comes back.
  if (!std::isfinite(accumulator)) return defaultValue;
  return accumulator;
}

QString numberText(double value, NumberSeparators separators, int significant) {
  if (significant < 1) significant = 1;
  if (value == 0.0) return QStringLiteral("0");  // also -0
  if (std::isnan(value)) return QStringLiteral("NaN");
  if (std::isinf(value)) return value < 0 ? QStringLiteral("-Infinity") : QStringLiteral("Infinity");

  // Rounded to the significant digits first: "d.ddddde±x", locale-free.
  const QString scientific = QString::number(std::fabs(value), 'e', significant - 1);
  const qsizetype ePos = scientific.indexOf(QLatin1Char('e'));
  // The rounding happens in QString::number, so the exponent is read afterwards: with 7
  // significant digits, 0.99999999 becomes "1.000000e+00", exponent 0, and the output is "1".
  QString digits = scientific.left(ePos);
  digits.remove(QLatin1Char('.'));
  const int exponent = scientific.mid(ePos + 1).toInt();
  while (digits.size() > 1 && digits.endsWith(QLatin1Char('0'))) digits.chop(1);

  QString out;
  if (value < 0) out += QLatin1Char('-');
  // 0.00012 (exponent -4) is written "0.00012", while 0.00001 (exponent -5) is written "1E-05".
  if (exponent < -4 || exponent >= significant) {
    out += digits.at(0);
    if (digits.size() > 1) out += separators.decimal + digits.mid(1);
    out += QLatin1Char('E');
    out += exponent < 0 ? QLatin1Char('-') : QLatin1Char('+');
    // rightJustified pads to two digits but does not cut, so an exponent of 100 or more prints all
    // its digits.
    out += QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
  } else if (exponent >= 0) {
    const qsizetype wholeCount = exponent + 1;
    if (digits.size() <= wholeCount) {
      out += digits.leftJustified(wholeCount, QLatin1Char('0'));
    } else {
      // 1234.5 gives digits "12345" with exponent 3, hence 4 whole digits, "1234", the separator,
      // then "5".
      out += digits.left(wholeCount) + separators.decimal + digits.mid(wholeCount);
    }
  } else {
    out += QLatin1Char('0') + QString(separators.decimal) + QString(-exponent - 1, QLatin1Char('0')) + digits;
  }
  return out;
}

QString booleanText(bool value) { return value ? QStringLiteral("True") : QStringLiteral("False"); }

QString wholeNumberText(double value) {
  const double rounded = roundHalfEven(value);
  // The 9e18 limit stays below the qint64 maximum so the cast keeps its value; larger values, and
  // NaN or infinities through the negated test, are written by numberText with
  // NumberSeparators::point(), e.g. 1e19 as "1E+19".
  if (!(std::fabs(rounded) < 9.0e18)) return numberText(rounded, NumberSeparators::point());
  return QString::number(static_cast<qint64>(rounded));
}

}  // namespace vyk
