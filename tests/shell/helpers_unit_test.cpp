/*
 * Table tests of the small shell helpers: path joining, folder checks and creation in a fresh
 * temporary root, the check-value and logarithm helpers, the millisecond clock, status-line text,
 * label colour and the check-box value mapping. The folder tests build their own files and folders
 * under vyk::test::tempRoot() before asking, so each case's expected answer rests on what the test
 * itself made. The check-box test reuses one tri-state box, resetting it to Checked before each
 * case so that every expected state comes from setCheckBoxValue alone.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <thread>

#include "shell/helpers.h"
#include "tests/support/test_env.h"

using namespace vyk;

// An empty folder gives the bare name, and a trailing slash is not doubled, so "/" and "/data/"
// join like "/data".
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

// Builds a folder and a file under the temporary root first, then expects a file and a missing
// path to be false, while empty, blank and bare names count as existing.
TEST(FolderExists, Table) {
  const QString root = vyk::test::tempRoot();
  QDir().mkpath(root + QStringLiteral("/dir"));
  QFile f(root + QStringLiteral("/file.txt"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct Case { QString path; bool exists; };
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

// Makes every missing parent of a/b/c; a path that is already a file stays a file and still reads
// as no folder.
TEST(CreateFolderPath, MakesEveryMissingParentAndNothingOverAFile) {
  const QString root = vyk::test::tempRoot();
  CreateFolderPath(root + QStringLiteral("/a/b/c/"));
  EXPECT_TRUE(QFileInfo(root + QStringLiteral("/a/b/c")).isDir());

  QFile f(root + QStringLiteral("/taken"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  CreateFolderPath(root + QStringLiteral("/taken"));
  EXPECT_TRUE(QFileInfo(root + QStringLiteral("/taken")).isFile());
  EXPECT_FALSE(FolderExists(root + QStringLiteral("/taken")));

  // A bare name is never created (it would land in whatever the current folder is).
  QDir::setCurrent(root);
  CreateFolderPath(QStringLiteral("bare"));
  EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/bare")));
}

TEST(SmallHelpers, CheckLogAndClock) {
  // Only 1 counts as ticked; 0 and 2 both read false.
  EXPECT_TRUE(CheckValueToBool(1));
  EXPECT_FALSE(CheckValueToBool(0));
  EXPECT_FALSE(CheckValueToBool(2));
  EXPECT_NEAR(Log10(1000), 3.0, 1e-12);
  const double a = NowMilliseconds();
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  // One millisecond below the 30 slept leaves room for how the clock rounds.
  EXPECT_GE(NowMilliseconds() - a, 29.0);
}

TEST(StatusLines, CutAndColour) {
  const QString text75(75, QLatin1Char('x'));
  // A 75-character text is cut to 60.
  EXPECT_EQ(statusLineText(text75).size(), 60);
  EXPECT_EQ(heatingLineText(QStringLiteral("Heating UP")), QStringLiteral(" Heating UP"));
  QLabel label;
  setLabelText(&label, QStringLiteral("Serial comm. ON"), kColourDarkBlue);
  EXPECT_EQ(label.text(), QStringLiteral("Serial comm. ON"));
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_EQ(colorToRef(colorFromRef(12648384)), 12648384);
}

// The one check-box value of the settings, the files and the decision.
TEST(SmallHelpers, CheckBoxValue) {
  struct Case {
    qint32 set;
    Qt::CheckState state;
    qint32 value;
    bool ticked;
  };
  const Case cases[] = {{0, Qt::Unchecked, 0, false}, {1, Qt::Checked, 1, true},
                        {2, Qt::PartiallyChecked, 2, false}, {7, Qt::Unchecked, 0, false}};
  QCheckBox box;
  // Tri-state lets the box hold PartiallyChecked, which the value 2 needs.
  box.setTristate(true);
  for (const Case& c : cases) {
    // Starting each case from Checked makes 0 and 7 prove that setCheckBoxValue clears the box
    // itself.
    box.setCheckState(Qt::Checked);
    setCheckBoxValue(&box, c.set);
    EXPECT_EQ(box.checkState(), c.state) << c.set;
    EXPECT_EQ(CheckBoxValue(&box), c.value) << c.set;
    EXPECT_EQ(CheckBoxTicked(&box), c.ticked) << c.set;
  }
  // A null box reads as value 0 and not ticked.
  EXPECT_EQ(CheckBoxValue(nullptr), 0);
  EXPECT_FALSE(CheckBoxTicked(nullptr));
}
