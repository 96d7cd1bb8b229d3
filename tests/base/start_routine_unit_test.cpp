#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>

#include "base/start_files.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

using vyk::test::writeFile;

namespace {
QByteArray contents(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}
}  // namespace

TEST(StartRoutine, NewUpdaterTakesTheInstalledName) {
  const QString dir = vyk::test::tempRoot();
  writeFile(dir + "/Vyk_Updater_net.exe", "new");
  VykNimbrelBas::InstallDownloadedUpdater(dir);
  EXPECT_EQ(contents(dir + "/Vyk_Updater.exe"), "new");
  EXPECT_FALSE(QFile::exists(dir + "/Vyk_Updater_net.exe"));
  EXPECT_FALSE(QFile::exists(dir + "/Vyk_Updater_exe.old"));
}

TEST(StartRoutine, AllThreeUpdaterFilesRotate) {
  const QString dir = vyk::test::tempRoot();
  writeFile(dir + "/Vyk_Updater_net.exe", "new");
  writeFile(dir + "/vyk_updater.EXE", "installed");  // found whatever its letter case
  writeFile(dir + "/Vyk_Updater_exe.old", "previous");
  VykNimbrelBas::InstallDownloadedUpdater(dir);
  EXPECT_EQ(contents(dir + "/Vyk_Updater.exe"), "new");
  EXPECT_EQ(contents(dir + "/Vyk_Updater_exe.old"), "installed");
  EXPECT_FALSE(QFile::exists(dir + "/Vyk_Updater_net.exe"));
  EXPECT_FALSE(QFile::exists(dir + "/vyk_updater.EXE"));
}

TEST(StartRoutine, NoDownloadedUpdaterTouchesNothing) {
  const QString dir = vyk::test::tempRoot();
  writeFile(dir + "/Vyk_Updater.exe", "installed");
  VykNimbrelBas::InstallDownloadedUpdater(dir);
  EXPECT_EQ(contents(dir + "/Vyk_Updater.exe"), "installed");
  EXPECT_FALSE(QFile::exists(dir + "/Vyk_Updater_exe.old"));
}

TEST(StartRoutine, FileHelpersIgnoreLetterCase) {
  const QString dir = vyk::test::tempRoot();
  writeFile(dir + "/Vyk_Nimbrel.CHM", "help");
  EXPECT_EQ(VykNimbrelBas::FindFileInFolder(dir, QStringLiteral("vyk_nimbrel.chm")), QStringLiteral("Vyk_Nimbrel.CHM"));
  EXPECT_TRUE(VykNimbrelBas::FindFileInFolder(dir, QStringLiteral("other.chm")).isEmpty());
  VykNimbrelBas::DeleteFileIfPresent(dir, QStringLiteral("VYK_NIMBREL.chm"));
  EXPECT_FALSE(QFile::exists(dir + "/Vyk_Nimbrel.CHM"));
  VykNimbrelBas::DeleteFileIfPresent(dir, QStringLiteral("absent.ico"));  // no failure
}

TEST(StartRoutine, OneInstancePerSession) {
  EXPECT_TRUE(VykNimbrelBas::TakeSingleInstanceLock());
  // A second process of the same session would find the lock taken; within
  // one process, a second lock object on the same file must fail too.
  QLockFile other(QDir(vyk::test::runtimeDir()).filePath(
      QStringLiteral("Vyk_Nimbrel-%1.lock").arg(QString::fromLocal8Bit(qgetenv("USER")))));
  EXPECT_FALSE(other.tryLock(0));
}

TEST(StartRoutine, FreeImageMessage) {
  EXPECT_EQ(VykNimbrelBas::FreeImageMissingText(QStringLiteral("/opt/vyk")),
            QStringLiteral("FreeImage.dll file must be present in directory\n\r/opt/vyk"));
}
