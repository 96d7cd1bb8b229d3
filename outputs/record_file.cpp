/*
 * Validates the record file's folder and name, then writes the file through a raw POSIX
 * descriptor. A path with an open descriptor means recording by appending. A path with the
 * descriptor closed is the state replaceWith leaves, and append reopens the file for appending.
 * close clears both, after which append refuses.
 */
#include "outputs/record_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>

#include "base/file_names.h"
#include "outputs/output_format.h"
#include "platform/atomic_file.h"

namespace vyk {

RecordFileStatus recordFilePath(const QString& folder, const QString& fileName, QString* path) {
  const QString name = fileName.trimmed();
  if (name.isEmpty()) return {RecordFileStatus::Result::NoName, {}, QStringLiteral("No record file name is set")};
  // The name is checked before the folder, so a blank name with a blank folder still gives NoName
  // rather than d11.
  if (folder.trimmed().isEmpty()) return RecordFileStatus::failure("d11", QStringLiteral("The record folder is not set"));
  const QString problem = fileNameProblem(name);
  if (!problem.isEmpty()) return RecordFileStatus::failure("d13", QStringLiteral("Record file name: ") + problem);
  // With a null path the folder and name are only checked.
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

bool RecordFile::openDescriptor(bool truncate, QString* cause) {
  closeDescriptor();
  // Replace empties the file. Append sets O_APPEND, so each write lands at the file's current end.
  // O_CLOEXEC keeps the descriptor out of child processes.
  const int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (truncate ? O_TRUNC : O_APPEND);
  fd_ = ::open(QFile::encodeName(path_).constData(), flags, 0666);
  if (fd_ < 0) {
    if (cause) *cause = QString::fromLocal8Bit(std::strerror(errno));
    return false;
  }
  return true;
}

void RecordFile::closeDescriptor() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

RecordFileStatus RecordFile::open(const QString& folder, const QString& fileName, RecordOpenMode mode,
                                  bool createMissingFolder) {
  // The earlier file is closed first, so a failed open leaves nothing open and path() empty.
  close();
  QString path;
  RecordFileStatus status = recordFilePath(folder, fileName, &path);
  if (!status.ok()) return status;
  status = checkRecordFolder(folder, createMissingFolder);
  if (!status.ok()) return status;
  if (QFileInfo(path).isDir())
    return RecordFileStatus::failure("d13", QStringLiteral("Cannot open the record file %1: it is a folder").arg(path));

  path_ = path;
  QString cause;
  if (!openDescriptor(mode == RecordOpenMode::Replace, &cause)) {
    // Cleared so append() refuses instead of retrying a path that could not be opened.
    path_.clear();
    return RecordFileStatus::failure("d13", QStringLiteral("Cannot open the record file %1: %2").arg(path, cause));
  }
  return RecordFileStatus::success();
}

RecordFileStatus RecordFile::append(const QString& text) {
  if (path_.isEmpty()) return RecordFileStatus::failure("d13", QStringLiteral("No record file is open"));
  QString cause;
  // The file is reopened for appending, never emptied.
  if (fd_ < 0 && !openDescriptor(false, &cause))
    return RecordFileStatus::failure("d13", QStringLiteral("Cannot open the record file %1: %2").arg(path_, cause));
  // Unbuffered and synced: the line is on the disk when this returns, so
  // neither a crash nor a power cut loses it. A line the disk took only in
  // part (it filled up) is cut off again: the next line, or the header due,
  // starts a line of its own instead of being glued to the piece.
  struct stat before {};
  // The size before the write is the cut-back point. For example, a file of 1000 bytes that took
  // 40 of a 60-byte line is truncated back to 1000. Without a size, nothing is cut.
  const bool sized = ::fstat(fd_, &before) == 0;
  if (!platform::writeAllToDescriptor(fd_, text.toUtf8(), &cause)) {
    if (sized && (::ftruncate(fd_, before.st_size) != 0 || ::lseek(fd_, before.st_size, SEEK_SET) < 0))
      cause += QStringLiteral(" (the part written could not be cut off: %1)").arg(QString::fromLocal8Bit(std::strerror(errno)));
    return RecordFileStatus::failure("d13", QStringLiteral("Cannot write the record file %1: %2").arg(path_, cause));
  }
  // fdatasync flushes the data and the file size but may skip metadata such as times.
  if (::fdatasync(fd_) != 0) {
    cause = QString::fromLocal8Bit(std::strerror(errno));
    return RecordFileStatus::failure("d13", QStringLiteral("Cannot write the record file %1: %2").arg(path_, cause));
  }
  return RecordFileStatus::success();
}

RecordFileStatus RecordFile::replaceWith(const QString& text) {
  // Closed first because the atomic write puts a new file under the name. The next append then
  // opens that new file and does not write into the replaced one.
  closeDescriptor();
  if (path_.isEmpty()) return RecordFileStatus::failure("d13", QStringLiteral("No record file is open"));
  QString error;
  if (!platform::writeFileAtomically(path_, text.toUtf8(), &error)) return RecordFileStatus::failure("d13", error);
  return RecordFileStatus::success();
}

void RecordFile::close() {
  closeDescriptor();
  path_.clear();
}

// False while a path is set but the descriptor is closed, as after replaceWith.
bool RecordFile::isOpen() const { return fd_ >= 0; }

}  // namespace vyk
