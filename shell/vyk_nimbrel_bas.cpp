#include "shell/vyk_nimbrel_bas.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QStandardPaths>

#include "platform/folders.h"
#include "platform/free_image.h"
#include "platform/single_instance.h"
#include "shell/app_title.h"
#include "shell/helpers.h"
#include "shell/vyk_nimbrel_form.h"

namespace VykNimbrelBas {
namespace {
vyk::VykNimbrelForm* g_form = nullptr;
}  // namespace

vyk::VykNimbrelForm* mainForm() { return g_form; }

QString FindFileInFolder(const QString& folder, const QString& fileName) {
  const QDir dir(folder);
  const QStringList found = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
  for (const QString& name : found)
    if (name.compare(fileName, Qt::CaseInsensitive) == 0) return name;
  return {};
}

bool FileInAppFolder(const QString& fileName) {
  return !FindFileInFolder(vyk::platform::programFolder(), fileName).isEmpty();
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

void EnableCloseButton(QWidget* window, bool enable) {
  if (!window || window->testAttribute(Qt::WA_DontShowOnScreen)) return;
  if (window->windowFlags().testFlag(Qt::WindowCloseButtonHint) == enable) return;
  const bool visible = window->isVisible();
  window->setWindowFlag(Qt::WindowCloseButtonHint, enable);
  if (visible) window->show();  // changing the flags hides a shown window
}

bool TakeSingleInstanceLock() { return vyk::platform::takeSingleInstanceLock(QStringLiteral("Vyk_Nimbrel")); }

QString FreeImageMissingText(const QString& programFolder) {
  return QStringLiteral("FreeImage.dll file must be present in directory") + QLatin1Char('\n') + QLatin1Char('\r') +
         programFolder;
}

bool Main() {
  SafeForScripting = true;
  SafeForInitializing = true;
  SensorTempValid = false;
  RHTempValid = false;
  AmbientValid = false;
  AppTitle = vyk::appTitle();
  if (!TakeSingleInstanceLock()) return false;
  InstallDownloadedUpdater(vyk::platform::programFolder());

  g_form = new vyk::VykNimbrelForm;
  g_form->setAttribute(Qt::WA_DeleteOnClose);
  QObject::connect(g_form, &QObject::destroyed, [] { g_form = nullptr; });
  g_form->Form_Load();

  if (FreeImageAvailable && !vyk::platform::FreeImageLibrary::initialise()) {
    std::fprintf(stderr, "Vyk_Nimbrel: FreeImage: %s\n", qPrintable(vyk::platform::FreeImageLibrary::error()));
    QMessageBox::warning(nullptr, AppTitle, FreeImageMissingText(vyk::platform::programFolder()));
  }
  return true;
}

}  // namespace VykNimbrelBas
