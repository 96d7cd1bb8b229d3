#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <QMap>
#include <cerrno>
#include <csignal>
#include <memory>
#include <unistd.h>

#include "platform/folders.h"

namespace vyk::platform {

QString singleInstanceLockPath(const QString& program) {
  const QString folder = runtimeFolder();
  const QString user = QString::fromLocal8Bit(qgetenv("USER"));
  return QDir(folder).filePath(QStringLiteral("%1-%2.lock").arg(program, user));
}

bool takeSingleInstanceLock(const QString& program) {
  // Held until the process ends; the map keeps one lock per program.
  static QMap<QString, std::shared_ptr<QLockFile>> held;
  if (held.contains(program)) return true;
  auto lock = std::make_shared<QLockFile>(singleInstanceLockPath(program));
  lock->setStaleLockTime(0);  // only a live process holds it
  if (!lock->tryLock(0)) return false;
  held.insert(program, lock);
  return true;
}

bool singleInstanceRuns(const QString& program) {
  QLockFile lock(singleInstanceLockPath(program));
  qint64 pid = 0;
  QString host, application;
  if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0) return false;
  if (pid == ::getpid()) return true;
  return ::kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

}  // namespace vyk::platform
