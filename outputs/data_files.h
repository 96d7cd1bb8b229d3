#pragma once
// Writes the data files for other programs at the end of a read cycle: the
// single-line record and its 111-character variant (at offset 0, bytes behind
// from a longer earlier file kept), the JSON status file and the debug dump,
// and the comma copy. Every one is replaced whole through a temporary file,
// so a polling reader sees the last complete file or none, never half a
// record or an empty file left by a full disk. The first failure ends the
// call with "c51"; the files not yet written keep their last content until
// the next cycle.

#include <QByteArray>
#include <QString>

#include "outputs/output_snapshot.h"

namespace vyk {

struct DataFilesResult {
  bool Written = false;  // false also when no data file name is set
  QString StatusCode;    // "c51" when a file could not be written
  QString Error;         // what failed, naming the file

  bool failed() const { return !StatusCode.isEmpty(); }
};

// Does nothing (and reports nothing) when the data file name, trimmed, is
// empty. An unset folder or a name that is a path is a failure ("c51").
DataFilesResult writeDataFiles(const OutputSnapshot& s);

// Puts `bytes` at offset 0 of the file without shortening it (bytes behind
// them from a longer earlier content stay), replacing the file whole.
// Flushed before it returns.
bool writeRecordFile(const QString& path, const QByteArray& bytes, QString* error);

// The single-byte text of a fixed-width record: one byte per character,
// anything outside ASCII written as "?", so the length never changes.
QByteArray fixedRecordBytes(const QString& record);

}  // namespace vyk
