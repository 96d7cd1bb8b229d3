#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "platform/atomic_file.h"
#include "tests/outputs/file_limit_guard.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/test_env.h"

using namespace vyk;
using namespace vyk::test;

namespace {

TEST(AtomicFile, CreatesAndReplacesKeepingPermissions) {
  const QString path = tempRoot() + QStringLiteral("/status.dat");
  QString error;
  ASSERT_TRUE(platform::writeFileAtomically(path, "first", &error)) << error.toStdString();
  EXPECT_EQ(readBytes(path), QByteArray("first"));
  // Readable by other programs of other users (umask permitting).
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IRUSR);
  const mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(st.st_mode & 0777, 0666 & ~mask);

  ::chmod(QFile::encodeName(path).constData(), 0640);
  ASSERT_TRUE(platform::writeFileAtomically(path, "second, longer", &error));
  EXPECT_EQ(readBytes(path), QByteArray("second, longer"));
  ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  ASSERT_TRUE(platform::writeFileAtomically(path, "3", &error));
  EXPECT_EQ(readBytes(path), QByteArray("3"));  // shorter content leaves no tail
}

TEST(AtomicFile, FailureKeepsTheOldFileAndLeavesNoTemporaryFile) {
  const QString dir = tempRoot() + QStringLiteral("/atomic");
  QDir().mkpath(dir);
  const QString path = dir + QStringLiteral("/status.dat");
  ASSERT_TRUE(platform::writeFileAtomically(path, "good"));
  QString error;
  {
    FileSizeLimit limit(10);
    EXPECT_FALSE(platform::writeFileAtomically(path, QByteArray(100, 'x'), &error));
  }
  EXPECT_TRUE(error.contains(path)) << error.toStdString();
  EXPECT_EQ(readBytes(path), QByteArray("good"));
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("status.dat")});
}

TEST(AtomicFile, ClearErrors) {
  QString error;
  const QString missing = tempRoot() + QStringLiteral("/nowhere/x.dat");
  EXPECT_FALSE(platform::writeFileAtomically(missing, "x", &error));
  EXPECT_TRUE(error.contains(missing)) << error.toStdString();
  EXPECT_TRUE(error.contains(QStringLiteral("does not exist"))) << error.toStdString();
  EXPECT_FALSE(platform::writeFileAtomically(tempRoot(), "x", &error));
  EXPECT_TRUE(error.contains(QStringLiteral("folder"))) << error.toStdString();
  EXPECT_FALSE(platform::writeFileAtomically(QString(), "x", &error));
}

TEST(AtomicFile, WriteAtStartKeepsTheTail) {
  const QString path = tempRoot() + QStringLiteral("/rec.dat");
  writeBytes(path, "0123456789");
  ASSERT_TRUE(platform::writeAtFileStart(path, "abc"));
  EXPECT_EQ(readBytes(path), QByteArray("abc3456789"));
  const QString fresh = tempRoot() + QStringLiteral("/fresh.dat");
  ASSERT_TRUE(platform::writeAtFileStart(fresh, "abc"));
  EXPECT_EQ(readBytes(fresh), QByteArray("abc"));
  QString error;
  {
    FileSizeLimit limit(5);
    EXPECT_FALSE(platform::writeAtFileStart(fresh, "abcdefgh", &error));
  }
  EXPECT_TRUE(error.contains(fresh)) << error.toStdString();
  // A reader sees the last complete content or none: never a part of the
  // new one, never an empty file made for it.
  EXPECT_EQ(readBytes(fresh), QByteArray("abc"));
  const QString never = tempRoot() + QStringLiteral("/never.dat");
  {
    FileSizeLimit limit(5);
    EXPECT_FALSE(platform::writeAtFileStart(never, "abcdefgh", &error));
  }
  EXPECT_FALSE(QFileInfo::exists(never));
  EXPECT_EQ(QDir(tempRoot()).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden), QStringList{});
  // Only files are replaced: a device or a pipe at the name is an error.
  EXPECT_FALSE(platform::writeAtFileStart(QStringLiteral("/dev/full"), "abc", &error));
  EXPECT_TRUE(error.contains(QStringLiteral("/dev/full"))) << error.toStdString();
  EXPECT_TRUE(QFileInfo(QStringLiteral("/dev/full")).exists());
}

}  // namespace
