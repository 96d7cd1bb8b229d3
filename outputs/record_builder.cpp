/*
 * Turns a column table and one OutputSnapshot into the record file's header, data and debug lines.
 * The header and data builders walk rows 1..kDataFileColumnCount in the same order through
 * IsRecordFieldEnabled, so with the same role each data item stands under its header name.
 * recordLineDue and recordLineWritten share one skip count held by the caller, and the second is
 * called only after a line was written.
 */
#include "outputs/record_builder.h"

#include <cmath>

#include "outputs/output_format.h"

namespace vyk {

namespace {
const QString kLineEnd = QStringLiteral("\r\n");

// The number at the start of a caption ("12 errors" gives 12), 0 when it does
// not start with one.
double leadingNumber(const QString& caption) {
  const QString t = caption.trimmed();
  qsizetype i = 0;
  // An optional sign and then digits only, so the whole-number part is read: "  -3 errors" gives
  // -3, "1.5 s" gives 1, and "+" or "errors" give 0.
  if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) ++i;
  const qsizetype digitsFrom = i;
  while (i < t.size() && t[i].isDigit()) ++i;
  if (i == digitsFrom) return 0;
  bool ok = false;
  const double v = t.left(i).toDouble(&ok);
  return ok ? v : 0;
}
}  // namespace

bool IsRecordFieldEnabled(const DataFileColumnTable& columns, int row, OutputRole role) {
  if (row < 1 || row > kDataFileColumnCount) return false;
  // The test is on the row's code, not its position, so the pressure column is dropped in the
  // REMOTE role wherever the table places it.
  if (columns[size_t(row)].Code == 23 && role == OutputRole::Remote) return false;
  return columns[size_t(row)].Enabled;
}

QString GetRecordField(qint32 code, const OutputSnapshot& s) {
  const QChar dec = s.Separators.Decimal;
  auto num = [dec](double v, const char* pattern) { return formatNumber(v, QLatin1String(pattern), dec); };
  switch (code) {
    case 1: return formatDateDashed(s.Now);
    case 2: return formatTime(s.Now, s.Separators.Time);
    case 3: return s.CloudConditionText;
    case 4: return s.RainConditionText;
    case 5: return s.DayConditionText;
    case 6: return num(s.Value_Cloud, "0.0");
    case 7: return num(s.Value_CloudTemp, "0.0");
    case 8: return num(s.Value_Rain, "0");
    case 9: return num(s.Value_Day, s.LightIsFrequency ? "0.00" : "0");
    case 10: return num(s.Value_Temp, "0.0");
    case 11: return num(s.Value_RainHeat, "0%");
    case 12: return num(s.Value_RainTemp, "0.0");
    case 13: return s.LblHeating.trimmed();
    // Any value but 1 writes Closed, not only 2.
    case 14: return s.Value_Switch == 1 ? QStringLiteral("Opened") : QStringLiteral("Closed");
    case 15: return num(s.Value_Cycle, "0.000");
    case 16: return num(leadingNumber(s.LblRS232Errors), "0");
    case 17: return s.Value_Unsafe ? QStringLiteral("Unsafe") : QStringLiteral("Safe");
    case 18: return s.WindConditionText;
    case 19: return num(s.Value_Wind, "0.0");
    case 20: return num(s.Value_HumidityRel, "0");
    case 21: return num(s.Value_DewPointT, "0.0");
    case 22: return num(s.Value_CloudRaw, "0.0");
    case 23: return num(s.Value_AbsPressure, "0.0");
    case 24: return num(s.Value_RelPressure, "0.0");
    default: return {};
  }
}

namespace {
// Texts from clients and dialogs may hold anything: a control character
// (CR, LF, tab, …) or a line or paragraph separator becomes a blank, so one
// item stays one item on one line for every program that reads the file.
QString blankControls(QString text) {
  for (QChar& c : text) {
    const QChar::Category kind = c.category();
    if (kind == QChar::Other_Control || kind == QChar::Separator_Line || kind == QChar::Separator_Paragraph)
      c = QLatin1Char(' ');
  }
  return text;
}
}  // namespace

QString recordItem(const QString& text) {
  QString escaped = blankControls(text);
  // Blanking comes first and quotes are doubled after it: He said "hi" becomes the item "He said
  // ""hi""",.
  escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
  // Every item, the last one too, ends in a comma, so each header and data line ends with a quote,
  // a comma and CR LF.
  return QLatin1Char('"') + escaped + QLatin1String("\",");
}

QString buildRecordHeader(const DataFileColumnTable& columns, OutputRole role) {
  QString line;
  for (int row = 1; row <= kDataFileColumnCount; ++row) {
    if (IsRecordFieldEnabled(columns, row, role)) line += recordItem(columns[size_t(row)].Name.trimmed());
  }
  return line + kLineEnd;
}

QString buildRecordLine(const DataFileColumnTable& columns, const OutputSnapshot& s) {
  QString line;
  for (int row = 1; row <= kDataFileColumnCount; ++row) {
    if (IsRecordFieldEnabled(columns, row, s.Role)) line += recordItem(GetRecordField(columns[size_t(row)].Code, s));
  }
  return line + kLineEnd;
}

QString buildRecordDebugLine(const QDateTime& now, const LocaleSeparators& separators, const QString& message) {
  QString text = blankControls(formatTimeHundredths(now, separators.Time, separators.Decimal) +
                               QStringLiteral(" debug msg: ") + message);  // one message, one line
  text.replace(QLatin1Char('"'), QLatin1String("\"\""));
  // One quoted field with no trailing comma, unlike a data item.
  return QLatin1Char('"') + text + QLatin1Char('"') + kLineEnd;
}

qint32 recordEveryFromSaveFreq(double saveFreq) {
  // NaN, infinities and anything below 1, such as 0.6, give 1.
  if (!std::isfinite(saveFreq) || saveFreq < 1) return 1;
  if (saveFreq > 2147483647.0) return 2147483647;
  // With this rounding, 2.5 gives 2 and 3.5 gives 4.
  return qint32(std::nearbyint(saveFreq));  // default rounding: halves to even
}

bool recordLineDue(qint32& recordSkipCount, qint32 recordEvery) {
  // A count at or past recordEvery, as when the setting drops from 5 to 3 while the count is 4,
  // restarts at 0, and this reading is due.
  if (recordSkipCount >= recordEvery) recordSkipCount = 0;
  // With every = 3, count 0 is due and the write makes it 1. The next two readings raise it to 2
  // and 3 and are skipped, and the call after that resets 3 to 0.
  if (recordSkipCount != 0) {
    ++recordSkipCount;
    return false;
  }
  return true;
}

void recordLineWritten(qint32& recordSkipCount) { ++recordSkipCount; }

}  // namespace vyk
