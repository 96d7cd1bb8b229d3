#include "platform/single_instance.h"

#include <QDir>
#include <QFileInfo>
#include <QLockFile>
#include <memory>
#include <vector>

namespace vyk::platform {

bool takeSingleInstanceLock(const QString& program) {
  static std::vector<std::unique_ptr<QLockFile>> held;
  QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) folder = QDir::tempPath();
  const QString name = QStringLiteral("%1-%2.lock").arg(program, QString::fromLocal8Bit(qgetenv("USER")));
  auto lock = std::make_unique<QLockFile>(QDir(folder).filePath(name));
  lock->setStaleLockTime(0);  // only a live process holds it
  if (!lock->tryLock(0)) return false;
  held.push_back(std::move(lock));
  return true;
}

}  // namespace vyk::platform
