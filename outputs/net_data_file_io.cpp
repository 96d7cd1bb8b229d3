#include "outputs/net_data_file_io.h"

#include <QDir>
#include <QFile>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vyk {

NetFileRead readNetDataFile(const QString& folder, const QString& name) {
  NetFileRead r;
  if (name.trimmed().isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
      name == QLatin1String(".") || name == QLatin1String("..")) {
    r.error = QStringLiteral("network data file: \"%1\" is not a file name").arg(name);
    return r;
  }
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  QString found;
  for (const QString& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (entry == name) {
      found = entry;
      break;
    }
    if (found.isEmpty() && entry.compare(name, Qt::CaseInsensitive) == 0) found = entry;
  }
  const QString path = dir.filePath(found.isEmpty() ? name : found);
  if (found.isEmpty()) {
    r.error = QStringLiteral("%1: no such file").arg(path);
    return r;
  }
  // Only a regular file is read, opened without waiting: a named pipe under
  // the name would hold the window's thread until some program wrote to it.
  const QByteArray native = QFile::encodeName(path);
  struct stat info {};
  const auto notRegular = [&] {
    r.outcome = NetFileRead::Failed;
    r.error = QStringLiteral("%1: is not a regular file; it is not read").arg(path);
    return r;
  };
  // A device is not even opened (opening one can act on it).
  if (::stat(native.constData(), &info) == 0 && !S_ISREG(info.st_mode)) return notRegular();
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    r.outcome = NetFileRead::OpenFailed;
    r.error = QStringLiteral("%1: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
    return r;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return notRegular();
  }
  QFile file;
  // Unbuffered: the read below takes the block and nothing behind it.
  if (!file.open(fd, QIODevice::ReadOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    r.outcome = NetFileRead::OpenFailed;
    r.error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return r;
  }
  // The block alone: the MASTER's writer never shortens the file, so a
  // longer one is allowed, and whatever lies behind the block is never read.
  QByteArray bytes(kNetFileSize, Qt::Uninitialized);
  qint64 got = 0;
  while (got < kNetFileSize) {
    const qint64 n = file.read(bytes.data() + got, kNetFileSize - got);
    if (n <= 0) break;
    got += n;
  }
  if (file.error() != QFileDevice::NoError) {
    r.outcome = NetFileRead::Failed;
    r.error = QStringLiteral("%1: %2").arg(path, file.errorString());
    return r;
  }
  bytes.truncate(got);
  QString problem;
  r.record = decodeNetDataFile(bytes, &problem);
  if (!r.record) {
    r.outcome = NetFileRead::Failed;
    r.error = QStringLiteral("%1: %2").arg(path, problem);
    return r;
  }
  r.outcome = NetFileRead::Ok;
  return r;
}

}  // namespace vyk
