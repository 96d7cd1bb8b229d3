#include "platform/atomic_file.h"

#include "platform/atomic_file_fault.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>

namespace vyk::platform {

namespace {

std::optional<WriteFault>& activeFault() {
  static std::optional<WriteFault> fault;
  return fault;
}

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

// Flushes an open file to the disk where its file system needs it (see
// flushBeforeRename); false with the cause when the flush fails.
bool flushWhereNeeded(int fd, QString* cause) {
  const auto& fault = activeFault();
  unsigned long type = 0;
  struct statfs fs {};
  if (fault && fault->fileSystemType != 0)
    type = fault->fileSystemType;
  else if (::fstatfs(fd, &fs) == 0)
    type = static_cast<unsigned long>(fs.f_type);
  // A file system that cannot be told is flushed.
  if (type != 0 && !flushBeforeRename(type)) return true;
  if (fault && fault->flush) {
    *cause = errnoText(fault->error);
    return false;
  }
  if (::fsync(fd) != 0) {
    *cause = errnoText(errno);
    return false;
  }
  return true;
}

}  // namespace

bool flushBeforeRename(unsigned long fileSystemType) {
  switch (fileSystemType) {
    case 0xEF53UL:      // ext2, ext3, ext4
    case 0x58465342UL:  // XFS
    case 0x9123683EUL:  // Btrfs
    case 0x01021994UL:  // tmpfs
    case 0x858458F6UL:  // ramfs
      return false;
    default:
      return true;
  }
}

bool writeAllToDescriptor(int fd, const QByteArray& content, QString* cause) {
  return writeAllAt(fd, content, 0, false, cause);
}

namespace {

// What stands at the name before it is replaced.
struct OldFile {
  bool present = false;  // `st` tells what it is
  bool absent = false;   // nothing at all (neither is set when the look failed otherwise)
  struct stat st {};
};

// Fills an open temporary file; false with the cause when it cannot.
using FillTemporary = bool (*)(int fd, const void* context, const OldFile& old, QString* cause);

// Replaces `path` whole with what `fill` writes into a temporary file beside
// it: flushed to the disk where the file system needs it, then renamed over
// the old file. On any failure the old file (or no file) stays and the
// temporary file goes.
bool replaceFile(const QString& path, FillTemporary fill, const void* context, QString* error) {
  if (path.isEmpty()) return failWith(error, path, QStringLiteral("no file name"));
  const QFileInfo info(path);
  const QString folder = info.absolutePath();
  const QByteArray target = QFile::encodeName(path);
  // One look at the name (through a link, as the readers look) tells what
  // stands there and gives the mode the new file keeps.
  OldFile old;
  old.present = ::stat(target.constData(), &old.st) == 0;
  old.absent = !old.present && (errno == ENOENT || errno == ENOTDIR);
  if (old.present && S_ISDIR(old.st.st_mode)) return failWith(error, path, QStringLiteral("it is a folder"));
  // A device, a pipe or a socket under the name is never replaced by a file.
  if (old.present && !S_ISREG(old.st.st_mode)) return failWith(error, path, QStringLiteral("it is not a regular file"));

  // A hidden temporary file beside the target, so the rename stays within one
  // file system; made with O_EXCL so that no other file is ever overwritten.
  int fd = -1;
  QByteArray tempName;
  for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
    const QString candidate = folder + QStringLiteral("/.") + info.fileName() +
                              QStringLiteral(".tmp-%1").arg(QRandomGenerator::global()->generate(), 8, 16, QLatin1Char('0'));
    tempName = QFile::encodeName(candidate);
    fd = ::open(tempName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && errno != EEXIST) {
      const int err = errno;
      if (!QFileInfo(folder).isDir()) return failWith(error, path, QStringLiteral("the folder %1 does not exist").arg(folder));
      return failWith(error, path, errnoText(err));
    }
  }
  if (fd < 0) return failWith(error, path, QStringLiteral("no temporary file could be made"));

  auto abandon = [&](const QString& cause) {
    if (fd >= 0) ::close(fd);
    ::unlink(tempName.constData());
    return failWith(error, path, cause);
  };

  QString cause;
  if (activeFault() && activeFault()->temporary) return abandon(errnoText(activeFault()->error));
  if (!fill(fd, context, old, &cause)) return abandon(cause);
  if (old.present) ::fchmod(fd, old.st.st_mode & 07777);
  if (!flushWhereNeeded(fd, &cause)) return abandon(cause);
  // A network share also reports a refused write when the file is closed.
  const int closed = ::close(fd);
  fd = -1;
  if (closed != 0) return abandon(errnoText(errno));
  // Over an old file the two names are exchanged, atomically as a rename,
  // and the old file then goes: a rename over a file makes some local file
  // systems (ext4) write the new content to the disk at once, which for a
  // file replaced every cycle is a disk write and a wait each time. Where
  // names cannot be exchanged (network shares, other file systems) the
  // temporary file is renamed over the old one.
  if (old.present && ::renameat2(AT_FDCWD, tempName.constData(), AT_FDCWD, target.constData(), RENAME_EXCHANGE) == 0) {
    ::unlink(tempName.constData());
    return true;
  }
  if (::rename(tempName.constData(), target.constData()) != 0) return abandon(errnoText(errno));
  return true;
}

bool fillWithContent(int fd, const void* context, const OldFile&, QString* cause) {
  return writeAllAt(fd, *static_cast<const QByteArray*>(context), 0, false, cause);
}

struct StartAndTail {
  const QByteArray* content;
  QByteArray oldPath;
};

// The content, then the old file's bytes behind its length, copied in
// pieces so that a long old file costs no more memory than a short one.
bool fillWithStartAndTail(int fd, const void* context, const OldFile& oldFile, QString* cause) {
  const auto& c = *static_cast<const StartAndTail*>(context);
  if (!writeAllAt(fd, *c.content, 0, false, cause)) return false;
  // No old file, or one no longer than the content: no tail to keep.
  if (oldFile.absent || (oldFile.present && oldFile.st.st_size <= c.content->size())) return true;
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

ScopedWriteFault::ScopedWriteFault(WriteFault fault) { activeFault() = fault; }
ScopedWriteFault::~ScopedWriteFault() { activeFault().reset(); }

namespace {

// The content as it goes over an old file of `length` bytes in place.
QByteArray inPlaceBytes(const QByteArray& content, qint64 length, InPlaceRest rest) {
  if (rest == InPlaceRest::Keep || content.size() >= length) return content;
  QByteArray out = content;
  const qint64 pad = length - content.size();
  out.append(QByteArray(pad, ' '));
  if (pad >= 2) out.replace(out.size() - 2, 2, "\r\n");
  return out;
}

// Writes the content over the regular file at `name` at offset 0 and flushes
// it; nothing is written when it does not fit in the file's length, which
// comes back in `length`.
enum class InPlace { Written, DoesNotFit, NotAFile, Failed };

InPlace overwriteInPlace(const QByteArray& name, const QByteArray& content, InPlaceRest rest, qint64* length, QString* cause) {
  const int fd = ::open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) {
    *cause = errnoText(errno);
    return InPlace::Failed;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return InPlace::NotAFile;
  }
  *length = st.st_size;
  if (content.size() > st.st_size) {
    ::close(fd);
    return InPlace::DoesNotFit;
  }
  const QByteArray bytes = inPlaceBytes(content, st.st_size, rest);
  bool ok;
  if (activeFault() && activeFault()->inPlace) {
    writeAllAt(fd, bytes.left(bytes.size() / 2), 0, true, cause);
    *cause = errnoText(activeFault()->error);
    ok = false;
  } else {
    ok = writeAllAt(fd, bytes, 0, true, cause) && flushWhereNeeded(fd, cause);
  }
  if (::close(fd) != 0 && ok) {
    *cause = errnoText(errno);
    ok = false;
  }
  return ok ? InPlace::Written : InPlace::Failed;
}

}  // namespace

ReaderFileWrite writeFileForReaders(const QString& path, const QByteArray& content, InPlaceRest rest) {
  ReaderFileWrite result;
  QString error;
  const bool replaced = rest == InPlaceRest::Keep ? writeAtFileStart(path, content, &error) : writeFileAtomically(path, content, &error);
  if (replaced) {
    result.fate = ReaderFileFate::Replaced;
    return result;
  }
  auto fate = [&](ReaderFileFate f, const QString& what) {
    result.fate = f;
    result.error = error + QStringLiteral("; ") + what;
    return result;
  };

  const QByteArray name = QFile::encodeName(path);
  struct stat st {};
  if (path.isEmpty() || ::lstat(name.constData(), &st) != 0) return fate(ReaderFileFate::NoFile, QStringLiteral("there is no old file"));
  // Only a regular file (or a link to one) is ever written over or removed.
  if (!QFileInfo(path).isFile()) return fate(ReaderFileFate::LeftAsIs, QStringLiteral("it is left as it is"));

  QString cause;
  qint64 length = 0;
  QString why;
  switch (overwriteInPlace(name, content, rest, &length, &cause)) {
    case InPlace::Written:
      return fate(ReaderFileFate::OverwrittenInPlace, QStringLiteral("the new content is written over the old file in place"));
    case InPlace::NotAFile:
      return fate(ReaderFileFate::LeftAsIs, QStringLiteral("it is left as it is"));
    case InPlace::DoesNotFit:
      why = QStringLiteral("the new content (%1 bytes) does not fit in the old file (%2 bytes)").arg(content.size()).arg(length);
      break;
    case InPlace::Failed:
      why = QStringLiteral("the new content cannot be written over the old file either (%1)").arg(cause);
      break;
  }
  if (::unlink(name.constData()) != 0 && errno != ENOENT)
    return fate(ReaderFileFate::LeftAsIs,
                why + QStringLiteral(", and the file cannot be removed (%1): it still holds its last content").arg(errnoText(errno)));
  return fate(ReaderFileFate::Removed, why + QStringLiteral(": the file is removed"));
}

}  // namespace vyk::platform
