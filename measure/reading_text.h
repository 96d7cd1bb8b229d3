#pragma once
// Reading values as the window shows them ("0", "0.0", "0.00", "000.0").

#include <QChar>
#include <QString>

namespace vyk {

// `value` with `decimals` digits after the decimal separator `decimal` (the
// user's regional one in the window) and at least `integerDigits` digits
// before it (zero-padded), no digit grouping. Rounds to nearest; never shows
// "-0.0". A value that is not a finite number gives an empty text.
QString formatReading(double value, int decimals, int integerDigits = 1, QChar decimal = QLatin1Char('.'));

}  // namespace vyk
