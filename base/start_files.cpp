#include "base/start_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/single_instance.h"
#include "base/helpers.h"

namespace VykNimbrelBas {
QString FindFileInFolder(const QString& folder, const QString& fileName) {
  const QDir dir(folder);
  const QStringList found = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : found)
    if (name.compare(fileName, Qt::CaseInsensitive) == 0) return name;
  return {};
}

void DeleteFileIfPresent(const QString& folder, const QString& fileName) {
  if (folder.isEmpty()) {
    QFile::remove(fileName);
    return;
  }
  const QString found = FindFileInFolder(folder, fileName);
  if (!found.isEmpty()) QFile::remove(vyk::JoinPath(folder, found));
}

void InstallDownloadedUpdater(const QString& folder) {
  const QString downloaded = FindFileInFolder(folder, QStringLiteral("Vyk_Updater_net.exe"));
  if (downloaded.isEmpty()) return;
  const QString installed = FindFileInFolder(folder, QStringLiteral("Vyk_Updater.exe"));
  if (!installed.isEmpty()) {
    DeleteFileIfPresent(folder, QStringLiteral("Vyk_Updater_exe.old"));
    QFile::rename(vyk::JoinPath(folder, installed), vyk::JoinPath(folder, QStringLiteral("Vyk_Updater_exe.old")));
  }
  QFile::rename(vyk::JoinPath(folder, downloaded), vyk::JoinPath(folder, QStringLiteral("Vyk_Updater.exe")));
}

bool TakeSingleInstanceLock() { return vyk::platform::takeSingleInstanceLock(QStringLiteral("Vyk_Nimbrel")); }

QString FreeImageMissingText(const QString& programFolder) {
  return QStringLiteral("FreeImage.dll file must be present in directory") + QLatin1Char('\n') + QLatin1Char('\r') +
         programFolder;
}

}  // namespace VykNimbrelBas
