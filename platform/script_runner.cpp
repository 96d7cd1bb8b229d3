/*
 * Checks script files and starts them as detached processes, and resolves a script name inside a
 * folder.
 */
#include "platform/script_runner.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace vyk::platform {

bool ScriptRunner::fileExists(const QString& path) {
  const QFileInfo info(path);
  return info.exists() && info.isFile();
}

QString ScriptRunner::findInFolder(const QString& folder, const QString& nameIn) {
  const QString name = nameIn.trimmed();
  // Names with separators or dot entries are refused, so a lookup never leaves the folder.
  if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") ||
      name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
    return {};
  const QDir dir(folder.isEmpty() ? QStringLiteral(".") : folder);
  // Hidden and system entries are listed too, so a dot-named script can still be found.
  const QStringList entries = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  if (entries.contains(name)) return name;
  for (const QString& entry : entries)
    if (entry.compare(name, Qt::CaseInsensitive) == 0) return entry;
  return {};
}

ScriptRunner::Result ScriptRunner::start(const QString& path) {
  Result r;
  const QFileInfo info(path);
  if (!info.exists()) {
    r.error = QStringLiteral("Script not found: %1").arg(path);
    return r;
  }
  if (!info.isFile()) {
    r.error = QStringLiteral("Script is not a file: %1").arg(path);
    return r;
  }
  if (!info.isExecutable()) {
    r.error = QStringLiteral("Script is not executable: %1").arg(path);
    return r;
  }
  QProcess process;
  process.setProgram(info.absoluteFilePath());
  process.setArguments({});
  process.setWorkingDirectory(info.absolutePath());
  process.setStandardInputFile(QProcess::nullDevice());
  // startDetached writes the process id into r.pid; on failure it is reset to 0, so the id is
  // meaningful only when started is true.
  if (!process.startDetached(&r.pid)) {
    r.error = QStringLiteral("Script cannot be started: %1 (%2)").arg(path, process.errorString());
    r.pid = 0;
    return r;
  }
  r.started = true;
  return r;
}

}  // namespace vyk::platform
