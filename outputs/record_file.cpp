#include "outputs/record_file.h"

#include <QDir>
#include <QFileInfo>

#include "outputs/output_format.h"
#include "platform/atomic_file.h"

namespace vyk {

RecordFileStatus recordFilePath(const QString& folder, const QString& fileName, QString* path) {
  const QString name = fileName.trimmed();
  if (name.isEmpty()) return {RecordFileStatus::Result::NoName, {}, QStringLiteral("No record file name is set")};
  if (folder.trimmed().isEmpty()) return RecordFileStatus::failure("d11", QStringLiteral("The record folder is not set"));
  const QString problem = fileNameProblem(name);
  if (!problem.isEmpty()) return RecordFileStatus::failure("d13", QStringLiteral("Record file name: ") + problem);
  if (path) *path = joinOutputPath(folder, name + QStringLiteral(".csv"));
  return RecordFileStatus::success();
}

RecordFileStatus checkRecordFolder(const QString& folder, bool createMissing) {
  if (folder.trimmed().isEmpty()) return RecordFileStatus::failure("d11", QStringLiteral("The record folder is not set"));
  const QFileInfo info(folder);
  if (info.isDir()) return RecordFileStatus::success();
  if (info.exists())
    return RecordFileStatus::failure("d11", QStringLiteral("The record folder %1 is not a folder").arg(folder));
  if (!createMissing)
    return RecordFileStatus::failure("d11", QStringLiteral("The record folder %1 does not exist").arg(folder));
  if (!QDir().mkpath(folder))
    return RecordFileStatus::failure("d12", QStringLiteral("The record folder %1 cannot be created").arg(folder));
  return RecordFileStatus::success();
}

RecordFile::RecordFile() = default;
RecordFile::~RecordFile() { close(); }

RecordFileStatus RecordFile::open(const QString& folder, const QString& fileName, RecordOpenMode mode,
                                  bool createMissingFolder) {
  close();
  QString path;
  RecordFileStatus status = recordFilePath(folder, fileName, &path);
  if (!status.ok()) return status;
  status = checkRecordFolder(folder, createMissingFolder);
  if (!status.ok()) return status;

  auto file = std::make_unique<QFile>(path);
  const QIODevice::OpenMode how =
      mode == RecordOpenMode::Append ? (QIODevice::WriteOnly | QIODevice::Append) : (QIODevice::WriteOnly | QIODevice::Truncate);
  if (!file->open(how))
    return RecordFileStatus::failure("d13", QStringLiteral("Cannot open the record file %1: %2").arg(path, file->errorString()));
  file_ = std::move(file);
  path_ = path;
  return RecordFileStatus::success();
}

RecordFileStatus RecordFile::append(const QString& text) {
  if (!isOpen()) {
    if (path_.isEmpty()) return RecordFileStatus::failure("d13", QStringLiteral("No record file is open"));
    auto file = std::make_unique<QFile>(path_);
    if (!file->open(QIODevice::WriteOnly | QIODevice::Append))
      return RecordFileStatus::failure("d13",
                                       QStringLiteral("Cannot open the record file %1: %2").arg(path_, file->errorString()));
    file_ = std::move(file);
  }
  const QByteArray bytes = text.toUtf8();
  if (file_->write(bytes) != bytes.size() || !file_->flush()) {
    const QString cause = file_->errorString();
    return RecordFileStatus::failure("d13", QStringLiteral("Cannot write the record file %1: %2").arg(path_, cause));
  }
  return RecordFileStatus::success();
}

RecordFileStatus RecordFile::replaceWith(const QString& text) {
  if (file_) {
    file_->close();
    file_.reset();
  }
  if (path_.isEmpty()) return RecordFileStatus::failure("d13", QStringLiteral("No record file is open"));
  QString error;
  if (!platform::writeFileAtomically(path_, text.toUtf8(), &error)) return RecordFileStatus::failure("d13", error);
  return RecordFileStatus::success();
}

void RecordFile::close() {
  if (file_) {
    file_->close();
    file_.reset();
  }
  path_.clear();
}

bool RecordFile::isOpen() const { return file_ && file_->isOpen(); }

}  // namespace vyk
