#include "platform/atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstring>

namespace vyk::platform {

namespace {

QString errnoText(int err) { return QString::fromLocal8Bit(std::strerror(err)); }

bool failWith(QString* error, const QString& path, const QString& cause) {
  if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, cause);
  return false;
}

bool writeAllAt(int fd, const QByteArray& content, off_t offset, bool positioned, QString* cause) {
  const char* data = content.constData();
  qint64 left = content.size();
  while (left > 0) {
    const ssize_t n = positioned ? ::pwrite(fd, data, size_t(left), offset) : ::write(fd, data, size_t(left));
    if (n < 0) {
      if (errno == EINTR) continue;
      if (cause) *cause = errnoText(errno);
      return false;
    }
    if (n == 0) {
      if (cause) *cause = QStringLiteral("nothing could be written");
      return false;
    }
    data += n;
    left -= n;
    offset += n;
  }
  return true;
}

}  // namespace

bool writeAllToDescriptor(int fd, const QByteArray& content, QString* cause) {
  return writeAllAt(fd, content, 0, false, cause);
}

namespace {

// Fills an open temporary file; false with the cause when it cannot.
using FillTemporary = bool (*)(int fd, const void* context, QString* cause);

// Replaces `path` whole with what `fill` writes into a temporary file beside
// it: flushed to the disk, then renamed over the old file. On any failure
// the old file (or no file) stays and the temporary file goes.
bool replaceFile(const QString& path, FillTemporary fill, const void* context, QString* error) {
  if (path.isEmpty()) return failWith(error, path, QStringLiteral("no file name"));
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (!QFileInfo(folder).isDir()) return failWith(error, path, QStringLiteral("the folder %1 does not exist").arg(folder));
  if (info.isDir()) return failWith(error, path, QStringLiteral("it is a folder"));
  // A device, a pipe or a socket under the name is never replaced by a file.
  if (info.exists() && !info.isFile()) return failWith(error, path, QStringLiteral("it is not a regular file"));

  // A hidden temporary file beside the target, so the rename stays within one
  // file system; made with O_EXCL so that no other file is ever overwritten.
  int fd = -1;
  QByteArray tempName;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const QString candidate = folder + QStringLiteral("/.") + info.fileName() +
                              QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    tempName = QFile::encodeName(candidate);
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) return failWith(error, path, errnoText(errno));
  }
  if (fd < 0) return failWith(error, path, QStringLiteral("no temporary file could be made"));

  auto abandon = [&](const QString& cause) {
    if (fd >= 0) ::close(fd);
    ::unlink(tempName.constData());
    return failWith(error, path, cause);
  };

  QString cause;
  if (!fill(fd, context, &cause)) return abandon(cause);
  struct stat old {};
  if (::stat(QFile::encodeName(path).constData(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  if (::fsync(fd) != 0) return abandon(errnoText(errno));
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errnoText(errno));
  if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) return abandon(errnoText(errno));
  return true;
}

bool fillWithContent(int fd, const void* context, QString* cause) {
  return writeAllAt(fd, *static_cast<const QByteArray*>(context), 0, false, cause);
}

struct StartAndTail {
  const QByteArray* content;
  QByteArray oldPath;
};

// The content, then the old file's bytes behind its length, copied in
// pieces so that a long old file costs no more memory than a short one.
bool fillWithStartAndTail(int fd, const void* context, QString* cause) {
  const auto& c = *static_cast<const StartAndTail*>(context);
  if (!writeAllAt(fd, *c.content, 0, false, cause)) return false;
  const int old = ::open(c.oldPath.constData(), O_RDONLY | O_CLOEXEC);
  if (old < 0) {
    if (errno == ENOENT) return true;  // nothing to keep
    if (cause) *cause = QStringLiteral("the old content cannot be read: ") + errnoText(errno);
    return false;
  }
  QByteArray piece(64 * 1024, Qt::Uninitialized);
  off_t at = c.content->size();
  bool ok = true;
  while (ok) {
    const ssize_t n = ::pread(old, piece.data(), size_t(piece.size()), at);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      if (cause) *cause = QStringLiteral("the old content cannot be read: ") + errnoText(errno);
      ok = false;
      break;
    }
    if (n == 0) break;
    ok = writeAllAt(fd, QByteArray::fromRawData(piece.constData(), n), 0, false, cause);
    at += n;
  }
  ::close(old);
  return ok;
}

}  // namespace

bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error) {
  return replaceFile(path, fillWithContent, &content, error);
}

bool writeAtFileStart(const QString& path, const QByteArray& content, QString* error) {
  const StartAndTail context{&content, QFile::encodeName(path)};
  return replaceFile(path, fillWithStartAndTail, &context, error);
}

}  // namespace vyk::platform
