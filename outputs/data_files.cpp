/*
 * Builds each data file's text from one snapshot and passes it to platform::writeFileForReaders.
 * The record files use InPlaceRest::Keep, and the JSON and debug files use InPlaceRest::Blanks.
 * writeDataFiles checks the folder and name first, then writes the five files in a fixed order. It
 * gathers the error texts of the files that were not replaced and reports them together under
 * "c51".
 */
#include "outputs/data_files.h"

#include <QFileInfo>
#include <QStringList>

#include "outputs/data_file_builder.h"
#include "platform/atomic_file.h"

namespace vyk {

QByteArray fixedRecordBytes(const QString& record) {
  QByteArray out;
  out.reserve(record.size());
  // Space through tilde pass through as their own byte; control characters and anything above
  // ASCII become "?", so a 104-character record stays 104 bytes.
  for (QChar c : record) out.append(c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '?');
  return out;
}

bool writeRecordFile(const QString& path, const QByteArray& bytes, QString* error) {
  const platform::ReaderFileWrite w = platform::writeFileForReaders(path, bytes, platform::InPlaceRest::Keep);
  if (!w.replaced() && error) *error = w.error;
  return w.replaced();
}

namespace {

bool writeTextFile(const QString& path, const QString& text, QString* error) {
  const platform::ReaderFileWrite w = platform::writeFileForReaders(path, text.toUtf8(), platform::InPlaceRest::Blanks);
  if (!w.replaced() && error) *error = w.error;
  return w.replaced();
}

}  // namespace

DataFilesResult writeDataFiles(const OutputSnapshot& s) {
  DataFilesResult result;
  // A blank file name switches the data files off: the result stays unwritten with no status code,
  // so failed() is false.
  if (s.FileNameCCDAP4.trimmed().isEmpty()) return result;
  // fail sets both the status and the error and returns a copy of the result, so each early exit
  // is one statement.
  auto fail = [&](const QString& error) {
    result.StatusCode = QStringLiteral("c51");
    result.Error = error;
    return result;
  };

  QString problem;
  const auto paths = dataFilePaths(s.PathNameCCDAP4, s.FileNameCCDAP4, &problem);
  if (!paths) return fail(QStringLiteral("Cannot write the data files: ") + problem);
  // dataFilePaths checks only the texts; this check catches a folder that is named but does not
  // exist.
  if (!QFileInfo(s.PathNameCCDAP4).isDir())
    return fail(QStringLiteral("Cannot write the data files: the folder %1 does not exist").arg(s.PathNameCCDAP4));

  // Every file is tried even after one failed: a file that could not be
  // replaced is written over in place or removed, so none of them keeps the
  // last cycle's decision.
  QStringList errors;
  // One error string is shared: a write sets it only when it fails, and note copies it out before
  // the next write can change it.
  QString error;
  auto note = [&](bool written) {
    if (!written) errors << error;
  };
  const QString sld = buildSldRecord(s);
  note(writeRecordFile(paths->Sld, fixedRecordBytes(sld), &error));
  // The extended record is built from sld, and the JSON status embeds ext, so both must exist
  // before those writes.
  const QString ext = buildSldRecordExt(sld, s);
  note(writeRecordFile(paths->SldExt, fixedRecordBytes(ext), &error));
  note(writeTextFile(paths->Json, buildJsonStatus(s, ext), &error));
  note(writeTextFile(paths->Debug, buildDebugDump(s), &error));
  note(writeRecordFile(paths->SldComma, fixedRecordBytes(buildSldRecordComma(sld)), &error));
  if (!errors.isEmpty()) return fail(errors.join(QLatin1Char('\n')));
  result.Written = true;
  return result;
}

}  // namespace vyk
