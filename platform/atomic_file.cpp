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

bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error) {
  if (path.isEmpty()) return failWith(error, path, QStringLiteral("no file name"));
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  if (!QFileInfo(folder).isDir()) return failWith(error, path, QStringLiteral("the folder %1 does not exist").arg(folder));
  if (info.isDir()) return failWith(error, path, QStringLiteral("it is a folder"));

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
  if (!writeAllAt(fd, content, 0, false, &cause)) return abandon(cause);
  struct stat old {};
  if (::stat(QFile::encodeName(path).constData(), &old) == 0) ::fchmod(fd, old.st_mode & 07777);
  if (::fsync(fd) != 0) return abandon(errnoText(errno));
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errnoText(errno));
  if (::rename(tempName.constData(), QFile::encodeName(path).constData()) != 0) return abandon(errnoText(errno));
  return true;
}

bool writeAtFileStart(const QString& path, const QByteArray& content, QString* error) {
  if (path.isEmpty()) return failWith(error, path, QStringLiteral("no file name"));
  const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  if (fd < 0) return failWith(error, path, errnoText(errno));
  QString cause;
  if (!writeAllAt(fd, content, 0, true, &cause)) {
    ::close(fd);
    return failWith(error, path, cause);
  }
  if (::close(fd) != 0) return failWith(error, path, errnoText(errno));
  return true;
}

}  // namespace vyk::platform
