/*
 * Works out where the program's files go: the documents, program, cache and runtime folders, each
 * taken from an environment variable or a fallback. generatedFilesFolder picks the program folder
 * only when a probe file can be made there; otherwise it picks the cache folder, which cacheFolder
 * creates on every call. The runtime folder is XDG_RUNTIME_DIR, else the per-user folder in the
 * temporary folder if it passes isPrivateFolder. provideRuntimeFolder makes that folder and sets
 * the variable, so later runtimeFolder calls return it.
 */
#include "platform/folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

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
  // A relative value would name a folder under the working folder, so it is treated like an unset
  // one.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.cache");
  const QString folder = QDir::cleanPath(base + QStringLiteral("/Vyk"));
  // mkpath's result is not checked: the path is returned even when the folder could not be made.
  QDir().mkpath(folder);
  return folder;
}

bool folderIsWritable(const QString& folder) {
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) return false;
  // The probe gets a random suffix and is removed when it goes out of scope, so the check leaves
  // no file behind.
  QTemporaryFile probe(folder + QStringLiteral("/.vyk-write-probe-XXXXXX"));
  return probe.open();
}

QString generatedFilesFolder() {
  const QString program = programFolder();
  return folderIsWritable(program) ? program : cacheFolder();
}

namespace {

QString ownRuntimeFolderPath() {
  // The uid keeps users of a shared temporary folder apart: uid 1000 gets Vyk-runtime-1000.
  return QDir(QDir::tempPath()).filePath(QStringLiteral("Vyk-runtime-%1").arg(::getuid()));
}

// A folder (not a link) of this user that only this user can enter.
bool isPrivateFolder(const QByteArray& path) {
  struct stat info {};
  // lstat, not stat: a link at the name is not followed, so it fails S_ISDIR.
  return ::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
         (info.st_mode & 0777) == 0700;
}

}  // namespace

QString runtimeFolder() {
  const QString named = qEnvironmentVariable("XDG_RUNTIME_DIR");
  // A named folder is taken as it is; unlike the own folder, its owner and mode are not checked.
  if (!named.isEmpty() && QFileInfo(named).isDir()) return named;
  const QString own = ownRuntimeFolderPath();
  if (isPrivateFolder(QFile::encodeName(own))) return own;
  return QDir::tempPath();
}

bool provideRuntimeFolder(QString* problem) {
  if (!qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) return true;
  const QString own = ownRuntimeFolderPath();
  const QByteArray path = QFile::encodeName(own);
  // EEXIST is accepted: a folder left from an earlier run is reused, and the checks below decide
  // whether it is good.
  if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
    if (problem) *problem = QStringLiteral("%1: %2").arg(own, QString::fromLocal8Bit(std::strerror(errno)));
    return false;
  }
  struct stat info {};
  // Made earlier with a wider mode (an umask, a hand): narrowed when it is ours.
  if (::lstat(path.constData(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::getuid() &&
      (info.st_mode & 0777) != 0700)
    ::chmod(path.constData(), 0700);
  // Checked after the chmod, so a folder of another user, a link or a file at the name still fails
  // here.
  if (!isPrivateFolder(path)) {
    if (problem) *problem = QStringLiteral("%1 is not a folder of this user's alone").arg(own);
    return false;
  }
  // Set in this process's environment, so runtimeFolder now returns it and started programs
  // inherit it.
  qputenv("XDG_RUNTIME_DIR", path);
  return true;
}

}  // namespace vyk::platform
