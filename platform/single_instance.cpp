#include "platform/single_instance.h"

#include <QDir>
#include <QFile>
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

namespace {

// The process that holds the lock, when a live one does.
std::optional<qint64> lockHolder(const QString& program) {
  QLockFile lock(singleInstanceLockPath(program));
  qint64 pid = 0;
  QString host, application;
  if (!lock.getLockInfo(&pid, &host, &application) || pid <= 0) return std::nullopt;
  if (pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 && errno != EPERM) return std::nullopt;
  return pid;
}

// A variable of a process's environment as it started, from /proc; empty
// when it has none or the environment cannot be read.
QString environmentOf(qint64 pid, const QByteArray& name) {
  QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
  if (!file.open(QIODevice::ReadOnly)) return {};
  const QByteArray prefix = name + '=';
  for (const QByteArray& entry : file.readAll().split('\0'))
    if (entry.startsWith(prefix)) return QString::fromLocal8Bit(entry.mid(prefix.size()));
  return {};
}

}  // namespace

bool singleInstanceRuns(const QString& program) { return lockHolder(program).has_value(); }

std::optional<RunningInstance> runningInstance(const QString& program) {
  const std::optional<qint64> pid = lockHolder(program);
  if (!pid) return std::nullopt;
  return RunningInstance{*pid, environmentOf(*pid, "DISPLAY"), environmentOf(*pid, "WAYLAND_DISPLAY"),
                         environmentOf(*pid, "DBUS_SESSION_BUS_ADDRESS")};
}

}  // namespace vyk::platform
