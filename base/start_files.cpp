/*
 * Carries out the start routine's file steps. findFileInFolder gives the on-disk spelling of a
 * name whatever its letter case, and DeleteFileIfPresent and installDownloadedUpdater build on it.
 * The single-instance lock and the description of the running instance come from the platform
 * layer under one fixed key, and freeImageMissingText only builds a message.
 */
#include "base/start_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/single_instance.h"
#include "base/helpers.h"

namespace VykNimbrelBas {
QString findFileInFolder(const QString& folder, const QString& fileName) {
  const QDir dir(folder);
  // Hidden and system files are included and folders are not; the first case-insensitive match in
  // the listing wins.
  const QStringList found = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : found)
    if (name.compare(fileName, Qt::CaseInsensitive) == 0) return name;
  return {};
}

void DeleteFileIfPresent(const QString& folder, const QString& fileName) {
  if (folder.isEmpty()) {
    // With no folder, fileName is used as a path, relative to the current folder when it is not
    // absolute.
    QFile::remove(fileName);
    return;
  }
  const QString found = findFileInFolder(folder, fileName);
  if (!found.isEmpty()) QFile::remove(vyk::JoinPath(folder, found));
}

void installDownloadedUpdater(const QString& folder) {
  const QString downloaded = findFileInFolder(folder, QStringLiteral("Vyk_Updater_net.exe"));
  if (downloaded.isEmpty()) return;
  const QString installed = findFileInFolder(folder, QStringLiteral("Vyk_Updater.exe"));
  if (!installed.isEmpty()) {
    // QFile::rename does not overwrite an existing file, so the old backup is deleted before the
    // installed updater is moved onto its name.
    DeleteFileIfPresent(folder, QStringLiteral("Vyk_Updater_exe.old"));
    QFile::rename(vyk::JoinPath(folder, installed), vyk::JoinPath(folder, QStringLiteral("Vyk_Updater_exe.old")));
  }
  // The new file always gets this exact spelling, whatever case the downloaded one had.
  QFile::rename(vyk::JoinPath(folder, downloaded), vyk::JoinPath(folder, QStringLiteral("Vyk_Updater.exe")));
}

bool takeSingleInstanceLock() { return vyk::platform::takeSingleInstanceLock(QStringLiteral("Vyk_Nimbrel")); }

QString runsAlreadyText() {
  const std::optional<vyk::platform::RunningInstance> running =
      vyk::platform::runningInstance(QStringLiteral("Vyk_Nimbrel"));
  QStringList where;
  if (running) {
    where << QStringLiteral("process %1").arg(running->pid);
    // The X11 display is named in preference to Wayland; WAYLAND_DISPLAY appears only when DISPLAY
    // is empty.
    if (!running->display.isEmpty()) where << QStringLiteral("its window on DISPLAY=%1").arg(running->display);
    else if (!running->waylandDisplay.isEmpty())
      where << QStringLiteral("its window on WAYLAND_DISPLAY=%1").arg(running->waylandDisplay);
    if (!running->sessionBus.isEmpty())
      where << QStringLiteral("automation clients reach it with DBUS_SESSION_BUS_ADDRESS=%1").arg(running->sessionBus);
  }
  QString text = QStringLiteral("Vyk_Nimbrel runs already for this user");
  // With nothing known, the text ends without the parenthesised part.
  if (!where.isEmpty()) text += QStringLiteral(" (") + where.join(QStringLiteral("; ")) + QLatin1Char(')');
  return text;
}

QString freeImageMissingText(const QString& programFolder) {
  return QStringLiteral("FreeImage.dll file must be present in directory") + QLatin1Char('\n') + QLatin1Char('\r') +
         programFolder;
}

}  // namespace VykNimbrelBas
