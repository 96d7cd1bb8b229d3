#pragma once
// A fault for the tests of the writers above: while a ScopedWriteFault
// lives, the atomic file writer fails as a full disk makes it fail. Not for
// the program itself; nothing in it sets one.

#include <cerrno>

namespace vyk::platform {

struct WriteFault {
  int error = ENOSPC;     // the cause the failed writes report
  bool temporary = true;  // filling a temporary file fails (the file is never renamed)
  bool inPlace = false;   // a write over a file in place fails after half its bytes
  // Every flush to the disk fails with `error`, as a network share reports a
  // write the server refused.
  bool flush = false;
  // When not 0, the file system type (statfs's f_type) the writers take the
  // folder's to be, e.g. 0x6969 for a network share (NFS).
  unsigned long fileSystemType = 0;
};

// One fault at a time for the whole process; the guard ends it.
class ScopedWriteFault {
 public:
  explicit ScopedWriteFault(WriteFault fault = {});
  ~ScopedWriteFault();
  ScopedWriteFault(const ScopedWriteFault&) = delete;
  ScopedWriteFault& operator=(const ScopedWriteFault&) = delete;
};

}  // namespace vyk::platform
