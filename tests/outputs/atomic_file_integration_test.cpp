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

// Over an old file shorter than, as long as and longer than the content, and
// through a link to it: the content, then only what the old file had behind
// it; through a link, the tail and the mode are those of the linked file.
TEST(AtomicFile, WriteAtStartOverOldFilesOfEveryLength) {
  struct Case {
    const char* old;
    const char* content;
    const char* after;
  };
  const Case cases[] = {
      {"01", "abcde", "abcde"},
      {"01234", "abcde", "abcde"},
      {"0123456", "abcde", "abcde56"},
  };
  const QString path = tempRoot() + QStringLiteral("/lengths.dat");
  for (const Case& c : cases) {
    writeBytes(path, c.old);
    ASSERT_TRUE(platform::writeAtFileStart(path, c.content)) << c.old;
    EXPECT_EQ(readBytes(path), QByteArray(c.after)) << c.old;
  }
  const QString target = tempRoot() + QStringLiteral("/target.dat");
  const QString link = tempRoot() + QStringLiteral("/link.dat");
  writeBytes(target, "0123456");
  ::chmod(QFile::encodeName(target).constData(), 0640);
  ASSERT_TRUE(QFile::link(target, link));
  QString error;
  ASSERT_TRUE(platform::writeAtFileStart(link, "abc", &error)) << error.toStdString();
  EXPECT_EQ(readBytes(link), QByteArray("abc3456"));
  struct stat st {};
  ASSERT_EQ(::stat(QFile::encodeName(link).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0640u);
}

// A file replaced again and again leaves nothing else in its folder, and a
// reader that opened the old file reads the old content to its end.
TEST(AtomicFile, ReplacingLeavesOnlyTheFileAndOpenReadersKeepTheOldContent) {
  const QString dir = tempRoot() + QStringLiteral("/replaced");
  QDir().mkpath(dir);
  const QString path = dir + QStringLiteral("/status.dat");
  ASSERT_TRUE(platform::writeFileAtomically(path, "cycle 0 SAFE"));
  QFile reader(path);
  ASSERT_TRUE(reader.open(QIODevice::ReadOnly));
  for (int cycle = 1; cycle <= 3; ++cycle) {
    ASSERT_TRUE(platform::writeFileAtomically(path, QStringLiteral("cycle %1 UNSAFE").arg(cycle).toLatin1()));
    ASSERT_TRUE(platform::writeAtFileStart(path, QStringLiteral("cycle %1 unsafe").arg(cycle).toLatin1()));
  }
  EXPECT_EQ(readBytes(path), QByteArray("cycle 3 unsafe"));
  EXPECT_EQ(reader.readAll(), QByteArray("cycle 0 SAFE"));
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden | QDir::System), QStringList{QStringLiteral("status.dat")});
}

}  // namespace
