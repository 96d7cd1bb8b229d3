#pragma once
// The text encodings of the settings store: the tolerant parsers ToBoolean,
// ToInteger, ToLong and ToDouble, the strict readings (Boolean, whole number,
// regional number) and the number text writer.
//
// Nothing here looks at the process locale by itself: every reading or writing
// that follows the user's regional format takes the separators as a
// parameter (NumberSeparators::of(QLocale()) gives the user's).

#include <QChar>
#include <QLocale>
#include <QString>
#include <QtGlobal>
#include <optional>

#include "base/number_separators.h"

namespace vyk {


// Width of a whole-number target.
enum class WholeWidth { Bits16, Bits32 };


// A decimal number in the regional format: blanks around it, an optional sign,
// digits with optional regional grouping (a group separator between digits of
// the whole part, followed by exactly three digits), the regional decimal
// separator, an optional exponent (E or e, optional sign, digits). Nothing else.
std::optional<double> readRegionalNumber(const QString& text, NumberSeparators separators);

// The regional number rounded half to even; nothing when the text is not a
// number or the result does not fit the width.
std::optional<qint32> readWholeNumber(const QString& text, WholeWidth width, NumberSeparators separators);

// A number as the settings file holds it, whichever locale wrote it: blanks
// around it, an optional sign, digits, an optional exponent (E or e, optional
// sign, digits) and separators read so that a number written in one locale
// keeps its value in any other. The file's numbers have no digit grouping,
// so a lone "." or "," (or the regional decimal separator) is the decimal
// point whatever the locale: 10.89 and 10,89 are both 10.89, 1,005 is 1.005.
// Grouping is taken only where it cannot be read as a decimal point: the same
// separator repeated (1.000.000), or before a different one that comes last
// (1,234.5 or 1.234,5), each group after the first of exactly three digits;
// the regional group separator alone (1 000 with a blank) groups too.
// Nothing for any other text.
std::optional<double> readStoredNumber(const QString& text, NumberSeparators regional);

// The stored number rounded half to even; nothing when the text is not a
// number or the result does not fit the width.
std::optional<qint32> readStoredWholeNumber(const QString& text, WholeWidth width, NumberSeparators regional);

// "True" or "False" in any letter case, or a stored number (0 false, any
// other number true); nothing for any other text, blank text included.
std::optional<bool> readStoredBoolean(const QString& text, NumberSeparators regional);

// ToInteger and ToLong over the settings file's numbers: blank gives the
// default; otherwise the stored whole-number reading, the default on any
// failure.
qint16 storedToInteger(const QString& text, qint16 defaultValue, NumberSeparators regional);
qint32 storedToLong(const QString& text, qint32 defaultValue, NumberSeparators regional);

// "True" or "False" in any letter case, or a regional number (0 false, any
// other number true); nothing for any other text, blank text included.
std::optional<bool> readStrictBoolean(const QString& text, NumberSeparators separators);

// Blank (spaces only) gives the default; exactly "False", "Falso", "Falsch",
// "0" or "Faux" (untrimmed, letter case counts) give false; any other text true.
bool ToBoolean(const QString& text, bool defaultValue);

// Blank gives the default; otherwise the whole-number reading into 16 or 32
// bits, the default on any failure.
qint16 ToInteger(const QString& text, qint16 defaultValue, NumberSeparators separators);
qint32 ToLong(const QString& text, qint32 defaultValue, NumberSeparators separators);

// Locale-free reading: after trimming blanks, every character must be a digit
// or a separator ("," or "."); the digits form one number and the last
// separator places the decimal point. Blank text, a sign, an exponent, an inner
// blank or any other character gives the default.
double ToDouble(const QString& text, double defaultValue);

// The number text of a value: general form with at most `significant` digits,
// no grouping, the regional decimal separator only when there is a fraction,
// "-" for negatives, and the exponent form (1E-05, 2.5E+16) when the decimal
// exponent is below -4 or at least `significant`.
constexpr int kNumberTextDigits = 15;
constexpr int kWindowPositionDigits = 7;
QString numberText(double value, NumberSeparators separators, int significant = kNumberTextDigits);

// "True" / "False".
QString booleanText(bool value);

// A value rounded half to even, as whole-number text ("12", "-3").
QString wholeNumberText(double value);

}  // namespace vyk
