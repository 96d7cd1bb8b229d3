#pragma once
// Starts the SAFE / UNSAFE scripts: the script file itself is the program
// started, with no shell in between, so nothing in its path or name is ever
// interpreted. The process runs on its own (detached, no window, standard
// input from the null device, its folder as working folder) and is not
// waited for. The file must be executable.

#include <QString>

namespace vyk::platform {

class ScriptRunner {
 public:
  // True when path names an existing regular file.
  static bool fileExists(const QString& path);

  // True when the folder holds a file of that name (compared without regard
  // to case, as the script check of the read cycle does).
  static bool fileExistsIn(const QString& folder, const QString& name);

  struct Result {
    bool started = false;
    qint64 pid = 0;
    QString error;  // why it did not start, naming the file
  };

  // Starts the file as a process and returns at once.
  static Result start(const QString& path);
};

}  // namespace vyk::platform
