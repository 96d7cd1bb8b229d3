#pragma once
// One running instance of a program per user session: a lock file
// "<program>-<user>.lock" in the user's runtime folder (runtimeFolder() of
// platform/folders.h: $XDG_RUNTIME_DIR, or the programs' own when the
// session names none). Only a live process holds the lock; one that died leaves
// nothing that blocks the next start.

#include <QString>
#include <QtGlobal>
#include <optional>

namespace vyk::platform {

// The lock file of a program for this user.
QString singleInstanceLockPath(const QString& program);

// Takes the program's lock for this process; false when another live process
// holds it. A taken lock is kept until the process ends.
bool takeSingleInstanceLock(const QString& program);

// True when a live process holds the program's lock. Only looks: the lock is
// not taken, so a start of that program at the same moment is not disturbed.
bool singleInstanceRuns(const QString& program);

// The live process that holds a program's lock, and where it runs as far as
// its environment tells (empty when it names none, or cannot be read): its X
// display (or Wayland display) and its session bus.
struct RunningInstance {
  qint64 pid = 0;
  QString display;
  QString waylandDisplay;
  QString sessionBus;
};
std::optional<RunningInstance> runningInstance(const QString& program);

}  // namespace vyk::platform
