/*
 * Checks the small base helpers: joining a folder and a name, telling whether a path is a folder,
 * making a folder path, check values, base-10 logarithms, the millisecond clock and the cutting of
 * status lines. The folder tests work in a temporary root from the test support.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <thread>

#include "base/helpers.h"
#include "tests/support/test_env.h"

using namespace vyk;

// Exactly one slash goes between folder and name. An empty folder leaves the bare name, and the
// root folder is not doubled.
TEST(JoinPath, Table) {
  struct Case { const char* folder; const char* name; const char* joined; };
  const Case cases[] = {
      {"", "a.csv", "a.csv"},
      {"/data", "a.csv", "/data/a.csv"},
      {"/data/", "a.csv", "/data/a.csv"},
      {"/", "a.csv", "/a.csv"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(JoinPath(QString::fromUtf8(c.folder), QString::fromUtf8(c.name)), QString::fromUtf8(c.joined)) << c.folder;
}

TEST(FolderExists, Table) {
  const QString root = vyk::test::tempRoot();
  QDir().mkpath(root + QStringLiteral("/dir"));
  QFile f(root + QStringLiteral("/file.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct Case { QString path; bool exists; };
  // The empty, blank and bare paths and the root count as existing; only a path to a file or to
  // nothing is false.
  const Case cases[] = {
      {QString(), true},
      {QStringLiteral("   "), true},
      {QStringLiteral("bare"), true},
      {QStringLiteral("/"), true},
      {root + QStringLiteral("/dir"), true},
      {root + QStringLiteral("/dir/"), true},
      {root + QStringLiteral("/file.txt"), false},
      {root + QStringLiteral("/missing"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(FolderExists(c.path), c.exists) << qPrintable(c.path);
}

TEST(CreateFolderPath, MakesEveryMissingParentAndNothingOverAFile) {
  const QString root = vyk::test::tempRoot();
  // A trailing slash is allowed, and every missing parent, a and b, is made along with c.
  CreateFolderPath(root + QStringLiteral("/a/b/c/"));
  EXPECT_TRUE(QFileInfo(root + QStringLiteral("/a/b/c")).isDir());

  QFile f(root + QStringLiteral("/taken"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  // A path already taken by a file stays a file.
  CreateFolderPath(root + QStringLiteral("/taken"));
  EXPECT_TRUE(QFileInfo(root + QStringLiteral("/taken")).isFile());
  EXPECT_FALSE(FolderExists(root + QStringLiteral("/taken")));

  // A bare name is never created (it would land in whatever the current folder is).
  QDir::setCurrent(root);
  CreateFolderPath(QStringLiteral("bare"));
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/bare")));
}

TEST(SmallHelpers, CheckLogAndClock) {
  EXPECT_TRUE(CheckValueToBool(1));
  EXPECT_FALSE(CheckValueToBool(0));
  // Only 1 is true; any other value, 2 included, is false.
  EXPECT_FALSE(CheckValueToBool(2));
  EXPECT_NEAR(Log10(1000), 3.0, 1e-12);
  const double a = NowMilliseconds();
  // Deliberately a fixed pause: the clock is to show the time that passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // The bound is one millisecond under the pause.
  EXPECT_GE(NowMilliseconds() - a, 29.0);
}

TEST(StatusLines, Cut) {
  const QString text75(75, QLatin1Char('x'));
  // 75 characters are cut to 60.
  EXPECT_EQ(statusLineText(text75).size(), 60);
  // The heating line gets one leading space.
  EXPECT_EQ(heatingLineText(QStringLiteral("Heating UP")), QStringLiteral(" Heating UP"));
}
