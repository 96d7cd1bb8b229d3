#pragma once
// Number, date and name texts shared by the record file and the data files
// for other programs. Pure functions, no window.

#include <QChar>
#include <QDateTime>
#include <QString>

#include "outputs/output_snapshot.h"

namespace vyk {

// A number formatted with a pattern such as "0", "#0.0", "00000",
// "000000.00000" or "0%": '0' a digit always written, '#' a digit written only
// when significant, '.' the decimal separator (written as `decimal`), a
// trailing '%' multiplies by 100 and writes "%". Rounded half away from zero
// on the value's 15 significant digits (0.35 with "0.0" gives 0.4). Zero is
// never written with a minus sign. NaN and infinities give "NaN", "Inf" and
// "-Inf".
QString formatNumber(double value, const QString& pattern, QChar decimal = QLatin1Char('.'));

// A number's shortest decimal text with up to 15 significant digits, with the
// given decimal separator ("0.1", "21.5", "-3", "1E+20").
QString plainNumber(double value, QChar decimal);

// The value with the pattern and "." as separator, right-aligned in width - 1
// characters so that one blank stays at the field's end (width 0 or 1: the
// text whole). A value too wide for the field, and one that is no number (a
// NaN counts as positive), gives the largest number of its sign that fits,
// written with the pattern's decimals ("9999.9" and "-999.9" for "#0.0" in
// seven characters): the field keeps its format, never a cut-off sign or
// leading digit.
QString FormatField(double value, const QString& pattern, int width);
// The same for a numeric text ("2", "-5.3"); a text that is no number is
// fitted as it stands.
QString FormatField(const QString& numericText, const QString& pattern, int width);

// The text itself when it is `width` long; blanks in front when shorter; its
// first `width` characters when longer.
QString FitWidth(const QString& text, int width);

// Every "." replaced by ",".
QString DotToComma(const QString& text);

// "0" for rain level 1 (dry), else "2".
QString RainFlagCode(qint32 rainLevel);

// 1 "Safe", 2 "Unsafe", anything else "Unknown".
QString SafeStateText(qint32 safetyValue);

// Dates and times of the clock reading. `dateSep` and `timeSep` are written
// where a pattern has "/" or ":".
QString formatDateDashed(const QDateTime& t);                           // yyyy-mm-dd
QString formatTime(const QDateTime& t, QChar timeSep);                   // hh:mm:ss
QString formatTimeHundredths(const QDateTime& t, QChar timeSep, QChar decimal);  // hh:mm:ss.hh
QString formatDateTime(const QDateTime& t, QChar dateSep, QChar timeSep);  // yyyy/mm/dd hh:mm:ss

// Automation date number of a local time: days since 30 December 1899, the
// time of day as the fraction; and back.
double dayNumberOf(const QDateTime& t);
QDateTime dateTimeOfDayNumber(double dayNumber);

// folder + "/" + name (no second "/" when the folder ends with one). The
// folder must not be empty: an output file never goes to the file system's
// root or the working folder by accident.
QString joinOutputPath(const QString& folder, const QString& name);

}  // namespace vyk
