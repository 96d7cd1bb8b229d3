#include "platform/atomic_file.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace vyk::platform {

bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error) {
  auto fail = [&](const QString& cause) {
    if (error) *error = QStringLiteral("Cannot write %1: %2").arg(path, cause);
    return false;
  };
  if (path.isEmpty()) return fail(QStringLiteral("no file name"));
  const QFileInfo info(path);
  if (!info.absoluteDir().exists()) return fail(QStringLiteral("the folder %1 does not exist").arg(info.absolutePath()));
  if (info.isDir()) return fail(QStringLiteral("it is a folder"));

  QSaveFile file(path);
  // Never fall back to writing the file in place: a reader could see half of it.
  file.setDirectWriteFallback(false);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  if (file.write(content) != content.size()) {
    const QString cause = file.errorString();
    file.cancelWriting();
    return fail(cause);
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

}  // namespace vyk::platform
