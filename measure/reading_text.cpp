/*
 * Formats a reading as fixed-point text with a zero-padded integer part and a chosen separator,
 * rounding halves away from zero and dropping the sign when only zeros show.
 */
#include "measure/reading_text.h"

#include <cmath>
#include <cstdio>

namespace vyk {

QString formatReading(double value, int decimals, int integerDigits, QChar decimal) {
  if (!std::isfinite(value)) return QString();
  if (decimals < 0) decimals = 0;
  if (decimals > 9) decimals = 9;
  if (integerDigits < 1) integerDigits = 1;

  const double magnitude = std::fabs(value);
  const double scale = std::pow(10.0, decimals);
  char buf[400];
  // Below 9e15 the scaled value is held exactly as a long long. Example: 2.25 with one decimal
  // gives 22.5, rounded to 23, printed "2.3".
  if (magnitude * scale < 9e15) {
    // Halves round away from zero, as the window's number formats always did.
    const auto units = static_cast<long long>(std::round(magnitude * scale));
    const long long whole = units / static_cast<long long>(scale);
    const long long frac = units % static_cast<long long>(scale);
    if (decimals > 0)
      std::snprintf(buf, sizeof buf, "%lld.%0*lld", whole, decimals, frac);
    else
      std::snprintf(buf, sizeof buf, "%lld", whole);
  } else {
    std::snprintf(buf, sizeof buf, "%.*f", decimals, magnitude);
  }
  QString digits = QString::fromLatin1(buf);

  // -0.04 with one decimal gives "0.0", so no minus is added.
  bool allZero = true;
  for (QChar c : digits)
    if (c.isDigit() && c != QLatin1Char('0')) allZero = false;

  const int point = digits.indexOf(QLatin1Char('.'));
  const int intLen = point < 0 ? digits.size() : point;
  if (intLen < integerDigits) digits.prepend(QString(integerDigits - intLen, QLatin1Char('0')));
  if (value < 0 && !allZero) digits.prepend(QLatin1Char('-'));
  if (point >= 0) digits[digits.size() - decimals - 1] = decimal;
  return digits;
}

}  // namespace vyk
