#pragma once
// The record file's text: header line, data line and debug line, built from
// the column table and a snapshot of the window's values; and the rule that
// decides which readings get a line. Pure functions, no window, no file.

#include <QDateTime>
#include <QString>

#include "outputs/data_file_columns.h"
#include "outputs/output_snapshot.h"

namespace vyk {

// Whether row 1..24 of the table is written: the absolute-pressure column
// (code 23) never in the REMOTE role, which receives no absolute pressure;
// otherwise the row's Enabled flag.
bool IsRecordFieldEnabled(const DataFileColumnTable& columns, int row, OutputRole role);

// The text of one field code (1..24; any other code gives an empty text).
// Numbers use the locale's decimal separator; date and time come from the
// snapshot's clock reading.
QString GetRecordField(qint32 code, const OutputSnapshot& s);

// One item: a double quote, the text (a double quote inside doubled, a
// control character, line or paragraph separator replaced by a blank), a
// double quote and a comma.
QString recordItem(const QString& text);

// The header line (the enabled columns' names, trimmed) and a data line,
// each ended by CR LF. A table without an enabled column gives CR LF alone.
QString buildRecordHeader(const DataFileColumnTable& columns, OutputRole role);
QString buildRecordLine(const DataFileColumnTable& columns, const OutputSnapshot& s);

// A debug line: "\"hh:mm:ss.hh debug msg: <message>\"" and CR LF, with the
// real hundredths of the second; the message escaped as an item's text.
QString buildRecordDebugLine(const QDateTime& now, const LocaleSeparators& separators,
                             const QString& message);

// How many readings per written line, from the save-every setting: rounded
// to the nearest whole number (halves to even), at least 1.
qint32 recordEveryFromSaveFreq(double saveFreq);

// The save-every rule, one call per finished reading. Returns true when this
// reading gets a line; the caller then writes it and calls
// recordLineWritten(). With every = 3: readings 1, 4, 7 … after the count was
// last 0. A reading whose line could not be written does not count, so the
// next one tries again.
bool recordLineDue(qint32& recordSkipCount, qint32 recordEvery);
void recordLineWritten(qint32& recordSkipCount);

}  // namespace vyk
