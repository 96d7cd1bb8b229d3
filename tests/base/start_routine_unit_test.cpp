#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <vector>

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

// The downloaded updater (Vyk_Updater_net.exe) takes the installed one's
// name, the installed one becomes the old copy; without a download nothing
// changes. Files are name, contents; "" for a file that must be gone.
TEST(StartRoutine, DownloadedUpdaterRotatesTheFiles) {
  struct File {
    const char* name;
    const char* contents;
  };
  const struct {
    const char* what;
    std::vector<File> before, after;
  } cases[] = {
      {"a new updater takes the installed name",
       {{"Vyk_Updater_net.exe", "new"}},
       {{"Vyk_Updater.exe", "new"}, {"Vyk_Updater_net.exe", ""}, {"Vyk_Updater_exe.old", ""}}},
      {"all three files rotate, the installed one found whatever its letter case",
       {{"Vyk_Updater_net.exe", "new"}, {"vyk_updater.EXE", "installed"}, {"Vyk_Updater_exe.old", "previous"}},
       {{"Vyk_Updater.exe", "new"},
        {"Vyk_Updater_exe.old", "installed"},
        {"Vyk_Updater_net.exe", ""},
        {"vyk_updater.EXE", ""}}},
      {"no downloaded updater touches nothing",
       {{"Vyk_Updater.exe", "installed"}},
       {{"Vyk_Updater.exe", "installed"}, {"Vyk_Updater_exe.old", ""}}},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString dir = vyk::test::tempRoot() + QStringLiteral("/case%1").arg(++n);
    ASSERT_TRUE(QDir().mkpath(dir));
    for (const File& f : c.before) writeFile(dir + QLatin1Char('/') + QLatin1String(f.name), f.contents);
    VykNimbrelBas::installDownloadedUpdater(dir);
    for (const File& f : c.after) {
      const QString path = dir + QLatin1Char('/') + QLatin1String(f.name);
      if (*f.contents)
        EXPECT_EQ(contents(path), f.contents) << f.name;
      else
        EXPECT_FALSE(QFile::exists(path)) << f.name;
    }
  }
}

TEST(StartRoutine, FileHelpersIgnoreLetterCase) {
  const QString dir = vyk::test::tempRoot();
  writeFile(dir + "/Vyk_Nimbrel.CHM", "help");
  EXPECT_EQ(VykNimbrelBas::findFileInFolder(dir, QStringLiteral("vyk_nimbrel.chm")), QStringLiteral("Vyk_Nimbrel.CHM"));
  EXPECT_TRUE(VykNimbrelBas::findFileInFolder(dir, QStringLiteral("other.chm")).isEmpty());
  VykNimbrelBas::DeleteFileIfPresent(dir, QStringLiteral("VYK_NIMBREL.chm"));
  EXPECT_FALSE(QFile::exists(dir + "/Vyk_Nimbrel.CHM"));
  VykNimbrelBas::DeleteFileIfPresent(dir, QStringLiteral("absent.ico"));  // no failure
}

TEST(StartRoutine, OneInstancePerSession) {
  EXPECT_TRUE(VykNimbrelBas::takeSingleInstanceLock());
  // A second process of the same session would find the lock taken; within
  // one process, a second lock object on the same file must fail too.
  QLockFile other(QDir(vyk::test::runtimeDir()).filePath(
      QStringLiteral("Vyk_Nimbrel-%1.lock").arg(QString::fromLocal8Bit(qgetenv("USER")))));
  EXPECT_FALSE(other.tryLock(0));
}

TEST(StartRoutine, FreeImageMessage) {
  EXPECT_EQ(VykNimbrelBas::freeImageMissingText(QStringLiteral("/opt/vyk")),
            QStringLiteral("FreeImage.dll file must be present in directory\n\r/opt/vyk"));
}
