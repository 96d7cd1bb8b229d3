#pragma once
// Writes the data files for other programs at the end of a read cycle: the
// single-line record and its 111-character variant (at offset 0, bytes behind
// from a longer earlier file kept), the JSON status file and the debug dump,
// and the comma copy. Every one is replaced whole through a temporary file,
// so a polling reader sees a complete file, never half a record or an empty
// file left by a full disk. A file that cannot be replaced (a full disk
// takes no temporary file) is written over in place when the new content
// fits in its length, and removed otherwise, so that it never goes on
// showing the last cycle's decision; the call then fails with "c51" after
// trying every file.

#include <QByteArray>
#include <QString>

#include "outputs/output_snapshot.h"

namespace vyk {

struct DataFilesResult {
  bool Written = false;  // false also when no data file name is set
  QString StatusCode;    // "c51" when a file could not be written
  QString Error;         // what failed, one line per file, naming it and what became of it

  bool failed() const { return !StatusCode.isEmpty(); }
};

// Does nothing (and reports nothing) when the data file name, trimmed, is
// empty. An unset folder or a name that is a path is a failure ("c51").
DataFilesResult writeDataFiles(const OutputSnapshot& s);

// Puts `bytes` at offset 0 of the file without shortening it (bytes behind
// them from a longer earlier content stay), replacing the file whole.
// Flushed before it returns. When the file cannot be replaced it is written
// over in place or removed (platform::writeFileForReaders); the result is
// then false, and `error` says which.
bool writeRecordFile(const QString& path, const QByteArray& bytes, QString* error);

// The single-byte text of a fixed-width record: one byte per character,
// anything outside ASCII written as "?", so the length never changes.
QByteArray fixedRecordBytes(const QString& record);

}  // namespace vyk
