#pragma once
// The contents of the data files for other programs: the 104-character
// single-line record, its 111-character variant and its comma copy, the JSON
// status file and the debug dump; and their file names. Pure functions of a
// snapshot, no window, no file.

#include <QString>
#include <QVector>
#include <optional>

#include "outputs/output_snapshot.h"

namespace vyk {

constexpr int kSldRecordLength = 104;
constexpr int kSldRecordExtLength = 111;

// The 104-character record: 21 fixed fields, no line end. Every number uses
// "." (the day number too); time with real hundredths; the heater field is
// the heater power in percent, 0 to 100.
QString buildSldRecord(const OutputSnapshot& s);

// The 111-character variant: the record and the 7-character sky-quality
// field ("+" and the value with two decimals, or " -99.99").
QString buildSldRecordExt(const QString& sldRecord, const OutputSnapshot& s);

// The comma copy: "." made "," in the time, sky, ambient, IR sensor, wind,
// dew-point and day-number fields; the rest unchanged.
QString buildSldRecordComma(const QString& sldRecord);

// The JSON status file, lines ended by CR LF, members in their fixed order.
// Non-finite numbers are written as null.
QString buildJsonStatus(const OutputSnapshot& s, const QString& sldRecordExt);

// The debug dump, lines ended by CR LF; plain numbers with the locale's
// decimal separator.
QString buildDebugDump(const OutputSnapshot& s);

// " s1 s2 … [value]" in the MASTER role, " [value]" in the REMOTE role.
QString FormatSamples(double value, const QVector<double>& samples, OutputRole role, QChar decimal);

// The variant's file name: "s" before the last "." or, without one, at the end.
QString sldExtFileName(const QString& name);

inline const QString kJsonStatusFileName = QStringLiteral("vyk_json.dat");
inline const QString kDebugDumpFileName = QStringLiteral("DebugData.txt");

struct DataFilePaths {
  QString Sld;
  QString SldExt;
  QString SldComma;
  QString Json;
  QString Debug;
};

// The five paths in the data-file folder. Nothing when the folder is empty
// (an empty folder is an error, never the root or the working folder) or the
// name is not a plain file name; `problem` then says why.
std::optional<DataFilePaths> dataFilePaths(const QString& folder, const QString& name, QString* problem);

}  // namespace vyk
