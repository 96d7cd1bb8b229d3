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

  // Looks a script up in its folder: the name is taken without the blanks
  // around it and compared without regard to letter case; a file of exactly
  // that name wins over one that differs only in case. Returns the name as it
  // is on disk, to be joined to the folder, or an empty text when there is no
  // such file, the folder is missing, or the name is empty or not a plain file
  // name (with "/" or "\", or "." or ".."). An empty folder means the current folder.
  // The read cycle's script check and the script run both use this, so the
  // file the check finds is the file that runs.
  static QString findInFolder(const QString& folder, const QString& name);

  struct Result {
    bool started = false;
    qint64 pid = 0;
    QString error;  // why it did not start, naming the file
  };

  // Starts the file as a process and returns at once.
  static Result start(const QString& path);
};

}  // namespace vyk::platform
