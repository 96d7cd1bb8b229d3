#pragma once
// The rules of the numeric entry field VykGetNumber, without any widget: which
// typed keys it takes, how it cuts its text to its digit limits, how it reads
// its text as a number and how it writes a number as text.
//
// The separators are always passed in; nothing here reads the locale.

#include <QChar>
#include <QString>

#include "base/number_separators.h"

namespace vyk {


// The limits of one field. Negative digit counts are taken as 0.
struct NumberLimits {
  int digitsMostSignificant = 3;  // most digits before the separator
  int digitsDecimal = 2;          // most digits after it
  bool allowNegative = false;
};

inline constexpr int kKeyBackspace = 8;

// The key filter, run for every typed character before it reaches the text.
// keyAscii is the character code; text is the field's text before the key;
// selStart the caret (or selection start, 0-based), selLength the selection's
// length. Returns keyAscii when the key is taken, 0 when it is refused.
//
// The digit limits count characters of the text and refuse only above the
// limit, so one digit too many can pass; cutNumberText then drops it.
int filterNumberKey(int keyAscii, const QString& text, int selStart, int selLength,
                    const NumberLimits& limits, const NumberSeparators& separators);

// The change handler's rewrite: the text cut to the digit limits, never
// rounded. Returns the text to show (equal to text when nothing is cut).
// The integer part is cut to its first digits (120 in a two-digit field gives
// 12); a negative number with a separator keeps its integer part whole.
QString cutNumberText(const QString& text, const NumberLimits& limits,
                      const NumberSeparators& separators);

// The number that the start of the text spells: every thousands separator is
// dropped, the first decimal separator read as the decimal point; leading
// blanks, a sign, digits, a fraction and an exponent are read. 0 when the
// text does not start with a number (an empty text, for example).
double ParseNumber(const QString& text, const NumberSeparators& separators);

// The default number-to-text form: up to 15 significant digits, the decimal
// separator given, no thousands separators, always fixed point (never an
// exponent: 1e-05 gives 0.00001). Zero, also -0, gives "0".
QString numberToText(double value, const NumberSeparators& separators);

// A number formatted with a simple number pattern: one section of "0" (digit
// always shown) and "#" (digit shown when needed) placeholders, an optional
// "." for the decimal separator and "," before it for thousands grouping;
// other characters before and after it are copied as they stand. Rounds to the
// pattern's decimals. A pattern without placeholders gives numberToText.
QString formatByPattern(double value, const QString& pattern, const NumberSeparators& separators);

// The text that writing value to the field's Value produces, before the
// change handler cuts it (cutNumberText):
// - the value written out whole, so that the cut keeps its leading digits:
//   120 into two whole digits is "120", which the cut makes 12; the cut never
//   rounds and never puts the largest value that fits in its place;
// - a negative value keeps its sign even where negatives are not allowed:
//   only typing is refused a minus;
// - a value that is not a number becomes 0; an infinite one, which has no
//   digits to keep, and one of 15 whole digits or more (1e20: the digits
//   beyond the 15 a double keeps mean nothing), the largest value that fits
//   (largestHeld), with its sign;
// - then numberToText, or formatByPattern when displayFormat is not blank.
QString valueToText(double value, const NumberLimits& limits, const QString& displayFormat,
                    const NumberSeparators& separators);

// The largest value a field of these limits holds: all nines (99.99 for two
// digits before the separator and two after).
double largestHeld(const NumberLimits& limits);

}  // namespace vyk
