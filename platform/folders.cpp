#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>

namespace vyk::platform {

QString documentsFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString programFolder() {
  // VYK_PROGRAM_FOLDER stands in for the executable's folder (tests, and
  // installations that keep the program's own files elsewhere).
  const QString over = qEnvironmentVariable("VYK_PROGRAM_FOLDER");
  return over.isEmpty() ? QCoreApplication::applicationDirPath() : over;
}

QString cacheFolder() {
  QString base = qEnvironmentVariable("XDG_CACHE_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
  const QString folder = QDir::cleanPath(base + QStringLiteral("/Vyk"));
  QDir().mkpath(folder);
  return folder;
}

bool folderIsWritable(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  QTemporaryFile probe(folder + QStringLiteral("/.vyk-write-probe-XXXXXX"));
  return probe.open();
}

QString generatedFilesFolder() {
  const QString program = programFolder();
  return folderIsWritable(program) ? program : cacheFolder();
}

}  // namespace vyk::platform
