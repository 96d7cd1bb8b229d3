#pragma once
// One running instance per program and user: a lock file in
// $XDG_RUNTIME_DIR (or the temporary folder), held until the process ends.
// Only a live process holds the lock; one left by a crash is taken over.

#include <QString>

namespace vyk::platform {

// True when this process now holds the lock of `program` ("Vyk_Nimbrel");
// false when another live process holds it.
bool takeSingleInstanceLock(const QString& program);

}  // namespace vyk::platform
