#include "outputs/data_files.h"

#include <QFileInfo>

#include "outputs/data_file_builder.h"
#include "platform/atomic_file.h"

namespace vyk {

QByteArray fixedRecordBytes(const QString& record) {
  QByteArray out;
  out.reserve(record.size());
  for (QChar c : record) out.append(c.unicode() >= 0x20 && c.unicode() < 0x7F ? char(c.unicode()) : '?');
  return out;
}

bool writeRecordFile(const QString& path, const QByteArray& bytes, QString* error) {
  return platform::writeAtFileStart(path, bytes, error);
}

DataFilesResult writeDataFiles(const OutputSnapshot& s) {
  DataFilesResult result;
  if (s.FileNameCCDAP4.trimmed().isEmpty()) return result;
  auto fail = [&](const QString& error) {
    result.StatusCode = QStringLiteral("c51");
    result.Error = error;
    return result;
  };

  QString problem;
  const auto paths = dataFilePaths(s.PathNameCCDAP4, s.FileNameCCDAP4, &problem);
  if (!paths) return fail(QStringLiteral("Cannot write the data files: ") + problem);
  if (!QFileInfo(s.PathNameCCDAP4).isDir())
    return fail(QStringLiteral("Cannot write the data files: the folder %1 does not exist").arg(s.PathNameCCDAP4));

  QString error;
  const QString sld = buildSldRecord(s);
  if (!writeRecordFile(paths->Sld, fixedRecordBytes(sld), &error)) return fail(error);
  const QString ext = buildSldRecordExt(sld, s);
  if (!writeRecordFile(paths->SldExt, fixedRecordBytes(ext), &error)) return fail(error);
  if (!platform::writeFileAtomically(paths->Json, buildJsonStatus(s, ext).toUtf8(), &error)) return fail(error);
  if (!platform::writeFileAtomically(paths->Debug, buildDebugDump(s).toUtf8(), &error)) return fail(error);
  if (!writeRecordFile(paths->SldComma, fixedRecordBytes(buildSldRecordComma(sld)), &error)) return fail(error);
  result.Written = true;
  return result;
}

}  // namespace vyk
