/*
 * Drives RecordFile against the real disk. open checks the folder and the trimmed name and reports
 * the d11, d12 or d13 status codes. append puts each line on the disk at once, and replaceWith
 * swaps the whole content for the last-reading-only file. FileSizeLimit and UnwritableFolder make
 * the disk refuse writes, so the tests can check that a failed or partial line leaves only whole
 * lines and that recording goes on afterwards. Each test works in a folder of its own under the
 * temporary root.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "outputs/record_builder.h"
#include "outputs/record_file.h"
#include "tests/outputs/file_limit_guard.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/test_env.h"
#include "tests/support/unwritable_folder.h"

using namespace vyk;
using namespace vyk::test;

namespace {

// Builds a path under the test's temporary root; the folder itself exists only where a test calls
// mkpath or asks open to create it.
QString folder(const char* name) { return tempRoot() + QLatin1Char('/') + QLatin1String(name); }

TEST(RecordFile, LinesAreOnTheDiskAsSoonAsWritten) {
  const QString dir = folder("rec");
  QDir().mkpath(dir);
  const DataFileColumnTable columns = defaultDataFileColumns();
  RecordFile file;
  // The name is given with blanks around it: open trims them and adds the .csv ending, so the path
  // checked below ends in night.csv.
  const RecordFileStatus opened = file.open(dir, QStringLiteral("  night  "), RecordOpenMode::Replace);
  ASSERT_TRUE(opened.ok()) << opened.Error.toStdString();
  EXPECT_EQ(file.path(), dir + QStringLiteral("/night.csv"));

  const OutputSnapshot clear = sampleSnapshot(), wet = wetSnapshot();
  // Header, clear line, debug line and wet line are the same four pieces the golden test joins for
  // the default table and the master role, so the file must match the dot-locale golden file byte
  // for byte.
  ASSERT_TRUE(file.append(buildRecordHeader(columns, OutputRole::Master)).ok());
  ASSERT_TRUE(file.append(buildRecordLine(columns, clear)).ok());
  ASSERT_TRUE(file.append(buildRecordDebugLine(clear.Now, clear.Separators, QStringLiteral("Unsafe: \"rain\""))).ok());
  ASSERT_TRUE(file.append(buildRecordLine(columns, wet)).ok());
  // Read while the file is still open: nothing waits in a buffer.
  expectGolden(QStringLiteral("record_default_master_dot.csv"), readBytes(file.path()));
  file.close();
  EXPECT_FALSE(file.isOpen());
}

TEST(RecordFile, AppendKeepsOldLinesReplaceDropsThem) {
  const QString dir = folder("modes");
  QDir().mkpath(dir);
  const QString path = dir + QStringLiteral("/log.csv");
  // An old line is already in the file, ended as record lines are, so Append has something to
  // keep.
  writeBytes(path, "old line\r\n");
  RecordFile file;
  ASSERT_TRUE(file.open(dir, QStringLiteral("log"), RecordOpenMode::Append).ok());
  ASSERT_TRUE(file.append(QStringLiteral("\"new\",\r\n")).ok());
  file.close();
  EXPECT_EQ(readBytes(path), QByteArray("old line\r\n\"new\",\r\n"));

  // Reopening the same file with Replace empties it at once, before any line is written.
  ASSERT_TRUE(file.open(dir, QStringLiteral("log"), RecordOpenMode::Replace).ok());
  EXPECT_EQ(readBytes(path), QByteArray());  // the start itself leaves an empty file
  ASSERT_TRUE(file.append(QStringLiteral("\"again\",\r\n")).ok());
  file.close();
  EXPECT_EQ(readBytes(path), QByteArray("\"again\",\r\n"));
}

TEST(RecordFile, FolderAndNameChecksGiveTheCodes) {
  const QString dir = folder("checks");
  QDir().mkpath(dir);
  writeBytes(dir + QStringLiteral("/plainfile"), "x");
  // A folder named taken.csv sits where the file for the name taken would go, so that file cannot
  // be opened.
  QDir().mkpath(dir + QStringLiteral("/taken.csv"));
  // Each case gives the folder, the name, whether open may create the folder, the expected outcome
  // and the expected code. The code is d11 for an unset folder, a missing one not to be made, or a
  // path that is a file, d12 for a folder that cannot be made, and d13 for a name that is a path
  // or names a folder. A blank name gives NoName and no code.
  const struct {
    const char* what;
    QString folder;
    QString name;
    bool create;
    RecordFileStatus::Result result;
    const char* code;
  } cases[] = {
      {"blank name", dir, QStringLiteral("   "), false, RecordFileStatus::Result::NoName, ""},
      {"folder not set", QString(), QStringLiteral("log"), true, RecordFileStatus::Result::Failed, "d11"},
      {"missing folder", dir + QStringLiteral("/missing"), QStringLiteral("log"), false, RecordFileStatus::Result::Failed, "d11"},
      {"folder is a file", dir + QStringLiteral("/plainfile"), QStringLiteral("log"), true, RecordFileStatus::Result::Failed, "d11"},
      {"folder cannot be made", dir + QStringLiteral("/plainfile/sub"), QStringLiteral("log"), true, RecordFileStatus::Result::Failed, "d12"},
      {"name is a path", dir, QStringLiteral("../log"), false, RecordFileStatus::Result::Failed, "d13"},
      {"name is ..", dir, QStringLiteral(".."), false, RecordFileStatus::Result::Failed, "d13"},
      {"file is a folder", dir, QStringLiteral("taken"), false, RecordFileStatus::Result::Failed, "d13"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    RecordFile file;
    const RecordFileStatus st = file.open(c.folder, c.name, RecordOpenMode::Append, c.create);
    EXPECT_EQ(st.Outcome, c.result);
    EXPECT_EQ(st.StatusCode, QString::fromLatin1(c.code));
    // Every failure, NoName included, carries a message and leaves the file closed.
    EXPECT_FALSE(st.Error.isEmpty());
    EXPECT_FALSE(file.isOpen());
  }
  // The failing cases left nothing behind: the missing folder was not made, and no log.csv
  // appeared directly under the root for the unset folder.
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/missing")));
  EXPECT_FALSE(QFileInfo::exists(tempRoot() + QStringLiteral("/log.csv")));
}

TEST(RecordFile, MissingFolderIsMadeWhenAsked) {
  // Two levels are missing here, so creating the folder must make the parent as well.
  const QString dir = folder("made/deeper");
  RecordFile file;
  const RecordFileStatus st = file.open(dir, QStringLiteral("log"), RecordOpenMode::Append, true);
  ASSERT_TRUE(st.ok()) << st.Error.toStdString();
  EXPECT_TRUE(QFileInfo(dir + QStringLiteral("/log.csv")).isFile());
}

TEST(RecordFile, ReadOnlyFolderGivesD13) {
  const vyk::test::UnwritableFolder readOnly(folder("readonly"));
  // Checked first, since the test means nothing where the folder still takes writes.
  ASSERT_TRUE(readOnly.refusesWrites());
  const QString& dir = readOnly.path();
  RecordFile file;
  const RecordFileStatus st = file.open(dir, QStringLiteral("log"), RecordOpenMode::Append);
  EXPECT_EQ(st.StatusCode, QStringLiteral("d13"));
  // The message names the folder that refused the file.
  EXPECT_TRUE(st.Error.contains(dir)) << st.Error.toStdString();
}

TEST(RecordFile, ALineThatCannotBeWrittenGivesD13) {
  const QString dir = folder("full");
  QDir().mkpath(dir);
  RecordFile file;
  ASSERT_TRUE(file.open(dir, QStringLiteral("log"), RecordOpenMode::Replace).ok());
  // 90 bytes are on the disk before the limit is set.
  ASSERT_TRUE(file.append(QString(90, QLatin1Char('a'))).ok());
  RecordFileStatus st;
  {
    // With the limit at 100 bytes, 50 more would take the file to 140, so the write fails; the
    // limit ends with the block.
    FileSizeLimit limit(100);
    st = file.append(QString(50, QLatin1Char('b')));
  }
  EXPECT_EQ(st.StatusCode, QStringLiteral("d13"));
  EXPECT_TRUE(st.Error.contains(QStringLiteral("log.csv"))) << st.Error.toStdString();
  // Recording goes on: the next line is written.
  EXPECT_TRUE(file.append(QStringLiteral("c")).ok());
  file.close();
  // Once the file is closed, an append is refused with the same d13 code and does not reopen the
  // file.
  EXPECT_EQ(file.append(QStringLiteral("after stop")).StatusCode, QStringLiteral("d13"));
}

// The disk takes a line only in part (it fills up halfway): the part is cut
// off again, so the file holds whole lines only and the next line starts a
// line of its own.
TEST(RecordFile, ALineTheDiskTookOnlyInPartIsCutOffAgain) {
  const QString dir = folder("part");
  QDir().mkpath(dir);
  RecordFile file;
  ASSERT_TRUE(file.open(dir, QStringLiteral("log"), RecordOpenMode::Replace).ok());
  // The two whole lines take 42 bytes; with the limit at 52 below, only 10 bytes of the next
  // 26-byte line reach the disk.
  const QByteArray before = "\"Date\",\"Time\",\r\n\"2024-03-05\",\"14:05:09\",\r\n";
  ASSERT_TRUE(file.append(QString::fromLatin1(before)).ok());
  RecordFileStatus st;
  {
    FileSizeLimit limit(before.size() + 10);
    st = file.append(QStringLiteral("\"2024-03-05\",\"14:05:12\",\r\n"));
  }
  EXPECT_EQ(st.StatusCode, QStringLiteral("d13"));
  // The 10 bytes that did reach the disk were taken off again, so the file holds just the two old
  // lines.
  EXPECT_EQ(readBytes(file.path()).toStdString(), before.toStdString());
  ASSERT_TRUE(file.append(QStringLiteral("\"2024-03-05\",\"14:05:15\",\r\n")).ok());
  EXPECT_EQ(readBytes(file.path()).toStdString(), (before + "\"2024-03-05\",\"14:05:15\",\r\n").toStdString());
}

TEST(RecordFile, LastReadingOnlyHoldsHeaderAndLatestLine) {
  const QString dir = folder("last");
  QDir().mkpath(dir);
  RecordFile file;
  ASSERT_TRUE(file.open(dir, QStringLiteral("latest"), RecordOpenMode::Replace).ok());
  // replaceWith writes the whole content, header and latest line, and leaves the file closed
  // afterwards.
  ASSERT_TRUE(file.replaceWith(QStringLiteral("\"H\",\r\n\"1\",\r\n")).ok());
  EXPECT_FALSE(file.isOpen());
  ASSERT_TRUE(file.replaceWith(QStringLiteral("\"H\",\r\n\"2\",\r\n")).ok());
  EXPECT_EQ(readBytes(file.path()), QByteArray("\"H\",\r\n\"2\",\r\n"));

  RecordFileStatus st;
  {
    // The new content is 12 bytes against a limit of 8, so the replacement fails.
    FileSizeLimit limit(8);
    st = file.replaceWith(QStringLiteral("\"H\",\r\n\"3\",\r\n"));
  }
  EXPECT_EQ(st.StatusCode, QStringLiteral("d13"));
  EXPECT_EQ(readBytes(file.path()), QByteArray("\"H\",\r\n\"2\",\r\n"));  // the last good content stays
  // Hidden files are listed too, so a temporary file left by the failed replacement would show
  // here.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("latest.csv")});

  // Last-reading-only switched off while recording: the next line is appended.
  ASSERT_TRUE(file.append(QStringLiteral("\"4\",\r\n")).ok());
  // The append reopens the file and adds the line after the content of the last good replacement.
  EXPECT_EQ(readBytes(file.path()), QByteArray("\"H\",\r\n\"2\",\r\n\"4\",\r\n"));
}

}  // namespace
