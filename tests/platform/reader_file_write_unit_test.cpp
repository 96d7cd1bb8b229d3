// Files that other programs poll for the decision, when the disk cannot take
// a new file: the new content goes over the old file in place where it fits,
// or the old file goes; it never keeps the last content.

#include <gtest/gtest.h>
#include <sys/vfs.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <algorithm>
#include <iterator>

#include "platform/atomic_file.h"
#include "platform/atomic_file_fault.h"
#include "tests/support/small_file_system.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"

using namespace vyk;
using namespace vyk::platform;
using vyk::test::tempRoot;

namespace {

// Reads a whole file and gives empty bytes when it cannot be opened, so a removed file compares as
// empty.
QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Lists hidden files starting with a dot that hold tmp; every test expects none, so no temporary
// file may outlive a write, whether it failed or not.
QStringList leftovers(const QString& dir) { return QDir(dir).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden); }

// kSafeJson is 74 bytes and kUnsafeJson 54. kUnsafeLongJson drops the closing brace of the unsafe
// one and adds two more items, which makes it longer than the safe one.
const QByteArray kSafeJson = "{\r\n\"clouds\" : -18.3,\r\n\"safe\" : 1,\r\n\"hum\" : 71.460,\r\n\"rawir\" : -21.438\r\n}\r\n";
const QByteArray kUnsafeJson = "{\r\n\"clouds\" : 12.0,\r\n\"safe\" : 0,\r\n\"rawir\" : 5.000\r\n}\r\n";
const QByteArray kUnsafeLongJson = kUnsafeJson.left(kUnsafeJson.size() - 3) + ",\r\n\"relpress\" : 1013.200, \r\n\"pressureSafe\" : \"Safe\"\r\n}\r\n";

// A JSON file that parses and says "safe" : 0.
void expectUnsafeJson(const QByteArray& bytes) {
  QJsonParseError error{};
  const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
  ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString() << " in " << bytes.toStdString();
  // toInt(-1) makes a missing safe item fail the check instead of reading as 0.
  EXPECT_EQ(doc.object().value(QStringLiteral("safe")).toInt(-1), 0);
}

TEST(ReaderFileWrite, ReplacedWholeWhileTheDiskTakesIt) {
  const QString path = tempRoot() + QStringLiteral("/vyk_json.dat");
  vyk::test::writeFile(path, kSafeJson + "old tail");
  // The old file has an extra tail, yet the plain replacement leaves exactly the new content.
  const ReaderFileWrite w = writeFileForReaders(path, kUnsafeJson, InPlaceRest::Blanks);
  EXPECT_EQ(w.fate, ReaderFileFate::Replaced);
  EXPECT_TRUE(w.error.isEmpty());
  EXPECT_EQ(readAll(path), kUnsafeJson);
  const QString record = tempRoot() + QStringLiteral("/rec.dat");
  vyk::test::writeFile(record, "0123456789");
  // With Keep, the three new bytes go over the start of the ten old ones and the rest stays,
  // giving abc3456789.
  EXPECT_TRUE(writeFileForReaders(record, "abc", InPlaceRest::Keep).replaced());
  EXPECT_EQ(readAll(record), QByteArray("abc3456789"));
}

// No temporary file can be written (a full disk); what the old file becomes.
TEST(ReaderFileWrite, WhenNoNewFileCanBeWrittenTheOldOneIsOverwrittenInPlaceOrRemoved) {
  // Each case sets up the old file, the new content, what to do with the old bytes past the new
  // content, and whether the write in place fails as well. It then gives the expected fate, the
  // bytes after an in-place write, and a phrase the message must hold.
  const struct {
    const char* what;
    QByteArray old;  // empty: no file
    QByteArray content;
    InPlaceRest rest;
    bool inPlaceFails;
    ReaderFileFate fate;
    QByteArray after;  // with OverwrittenInPlace
    const char* says;
  } cases[] = {
      {"record over a record of its length", "0 0 0", "1 1 1", InPlaceRest::Keep, false, ReaderFileFate::OverwrittenInPlace, "1 1 1",
       "in place"},
      {"record over a longer file keeps the tail", "0 0 0TAIL", "1 1 1", InPlaceRest::Keep, false, ReaderFileFate::OverwrittenInPlace,
       "1 1 1TAIL", "in place"},
      {"record over a shorter file", "0 0", "1 1 1", InPlaceRest::Keep, false, ReaderFileFate::Removed, {}, "does not fit"},
      {"JSON over a longer JSON", kSafeJson, kUnsafeJson, InPlaceRest::Blanks, false, ReaderFileFate::OverwrittenInPlace,
       kUnsafeJson + QByteArray(kSafeJson.size() - kUnsafeJson.size() - 2, ' ') + "\r\n", "in place"},
      {"JSON one byte shorter", kUnsafeJson + " ", kUnsafeJson, InPlaceRest::Blanks, false, ReaderFileFate::OverwrittenInPlace,
       kUnsafeJson + " ", "in place"},
      {"JSON over a shorter JSON", kSafeJson, kUnsafeLongJson, InPlaceRest::Blanks, false, ReaderFileFate::Removed, {},
       "does not fit"},
      {"the write in place fails too", kSafeJson, kUnsafeJson, InPlaceRest::Blanks, true, ReaderFileFate::Removed, {},
       "cannot be written over the old file either"},
      {"no old file", {}, kUnsafeJson, InPlaceRest::Blanks, false, ReaderFileFate::NoFile, {}, "no old file"},
  };
  // The cases rely on these sizes: the long JSON does not fit in the safe one's 74 bytes, and the
  // unsafe one's 54 bytes leave room for blanks and a line end.
  ASSERT_GT(kUnsafeLongJson.size(), kSafeJson.size());
  // 74 - 54 - 2 = 18 blanks, then a line end, fill the old length exactly. With a single spare
  // byte, as in the one-byte-shorter case, the expected rest is a lone blank.
  ASSERT_LT(kUnsafeJson.size() + 2, kSafeJson.size());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = tempRoot() + QStringLiteral("/vyk_json.dat");
    QFile::remove(path);
    if (!c.old.isEmpty()) vyk::test::writeFile(path, c.old);
    ReaderFileWrite w;
    {
      // Every temporary file fails as on a full disk, and the write over the old file fails as
      // well where the case says so; the fault ends with the block.
      const ScopedWriteFault fault({.error = ENOSPC, .temporary = true, .inPlace = c.inPlaceFails});
      w = writeFileForReaders(path, c.content, c.rest);
    }
    EXPECT_EQ(w.fate, c.fate);
    // No fate here counts as replaced, even when the new content did reach the old file in place.
    EXPECT_FALSE(w.replaced());
    // The message names the file, the disk's cause and what became of the file.
    EXPECT_TRUE(w.error.contains(path)) << w.error.toStdString();
    EXPECT_TRUE(w.error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << w.error.toStdString();
    EXPECT_TRUE(w.error.contains(QLatin1String(c.says))) << w.error.toStdString();
    if (c.fate == ReaderFileFate::OverwrittenInPlace) {
      EXPECT_EQ(readAll(path), c.after);
      EXPECT_TRUE(w.error.contains(QStringLiteral("in place"))) << w.error.toStdString();
      // Blanks after the new JSON must still leave a file that parses and reads unsafe.
      if (c.rest == InPlaceRest::Blanks) expectUnsafeJson(readAll(path));
    } else {
      // Removed and NoFile both leave no file at the path.
      EXPECT_FALSE(QFileInfo::exists(path));
      if (c.fate == ReaderFileFate::Removed) {
        EXPECT_TRUE(w.error.contains(QStringLiteral("removed"))) << w.error.toStdString();
      }
    }
    // Checked after each case, so a temporary file left by any one case fails that case.
    EXPECT_EQ(leftovers(tempRoot()), QStringList{});
  }
}

TEST(ReaderFileWrite, WhatIsNoRegularFileIsLeftAlone) {
  const QString folder = tempRoot() + QStringLiteral("/vyk_json.dat");
  QDir().mkpath(folder);
  ReaderFileWrite w;
  {
    const ScopedWriteFault fault;
    w = writeFileForReaders(folder, kUnsafeJson, InPlaceRest::Blanks);
  }
  // LeftAsIs: the folder is neither removed nor written over.
  EXPECT_EQ(w.fate, ReaderFileFate::LeftAsIs);
  EXPECT_TRUE(QFileInfo(folder).isDir());
  // A device file is left alone as well, with no fault set.
  w = writeFileForReaders(QStringLiteral("/dev/null"), kUnsafeJson, InPlaceRest::Blanks);
  EXPECT_EQ(w.fate, ReaderFileFate::LeftAsIs);
  EXPECT_TRUE(QFileInfo::exists(QStringLiteral("/dev/null")));
}

// A real file system that is full: a new file takes no byte, the old file's
// own space takes the new content when it fits.
TEST(ReaderFileWrite, OnAFullFileSystem) {
  // A small real file system mounted under the root; where it cannot be mounted, the test is
  // skipped with the reason.
  const vyk::test::SmallFileSystem disk(tempRoot() + QStringLiteral("/disk"), 64);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  const QString json = disk.path() + QStringLiteral("/vyk_json.dat");
  const QString record = disk.path() + QStringLiteral("/Vyk_SLD.dat");
  vyk::test::writeFile(json, kSafeJson);
  // 101 bytes plus 0 0 make 104; the new record below has the same length, so it fits in the old
  // file's space.
  vyk::test::writeFile(record, QByteArray(101, 'x') + "0 0");
  ASSERT_TRUE(disk.fill()) << "the file system did not fill up";
  // The plain replacement fails as it did before.
  QString error;
  // writeFileAtomically has no in-place step, so it fails and the old content stays.
  EXPECT_FALSE(writeFileAtomically(json, kUnsafeJson, &error));
  EXPECT_EQ(readAll(json), kSafeJson);

  ReaderFileWrite w = writeFileForReaders(record, QByteArray(101, 'y') + "1 1", InPlaceRest::Keep);
  EXPECT_EQ(w.fate, ReaderFileFate::OverwrittenInPlace) << w.error.toStdString();
  EXPECT_EQ(readAll(record), QByteArray(101, 'y') + "1 1");
  w = writeFileForReaders(json, kUnsafeJson, InPlaceRest::Blanks);
  EXPECT_EQ(w.fate, ReaderFileFate::OverwrittenInPlace) << w.error.toStdString();
  // The old length is kept: the unsafe content plus blanks fill the 74 bytes the safe file had.
  EXPECT_EQ(readAll(json).size(), kSafeJson.size());
  expectUnsafeJson(readAll(json));
  // Even when the content is written in place, the message gives the disk's cause.
  EXPECT_TRUE(w.error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << w.error.toStdString();

  // The long JSON plus 74 blanks is longer than the old file, so the file is removed and does not
  // keep the safe content.
  w = writeFileForReaders(json, kUnsafeLongJson + QByteArray(kSafeJson.size(), ' '), InPlaceRest::Blanks);
  EXPECT_EQ(w.fate, ReaderFileFate::Removed) << w.error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(json));
  EXPECT_EQ(leftovers(disk.path()), QStringList{});
}

// A network share reports a write its server refused only at the flush (or
// the close); a local disk takes the space at the write and serves readers
// from memory, so its files are renamed into place without waiting for it.
TEST(ReaderFileWrite, OnlyFileSystemsThatReportRefusedWritesLateAreFlushed) {
  const struct {
    const char* what;
    unsigned long type;
    bool flushed;
  } cases[] = {
      {"ext2/3/4", 0xEF53UL, false},       {"XFS", 0x58465342UL, false},  {"Btrfs", 0x9123683EUL, false},
      {"tmpfs", 0x01021994UL, false},      {"ramfs", 0x858458F6UL, false}, {"NFS", 0x6969UL, true},
      {"SMB", 0x517BUL, true},             {"CIFS", 0xFF534D42UL, true},  {"SMB2", 0xFE534D42UL, true},
      {"FUSE (sshfs ...)", 0x65735546UL, true}, {"9p", 0x01021997UL, true}, {"vfat (a stick)", 0x4D44UL, true},
      {"overlay", 0x794C7630UL, true},     {"unknown", 0x12345678UL, true},
  };
  // Only the five local disk types at the head of the table skip the flush; every other type, the
  // unknown one included, is flushed.
  for (const auto& c : cases) EXPECT_EQ(flushBeforeRename(c.type), c.flushed) << c.what;
}

TEST(ReaderFileWrite, OnALocalDiskTheNewFileIsNotWaitedFor) {
  const QString path = tempRoot() + QStringLiteral("/vyk_json.dat");
  struct statfs fs {};
  ASSERT_EQ(::statfs(QFile::encodeName(tempRoot()).constData(), &fs), 0);
  // These are the same five types the table marks as not flushed; on any other file system a flush
  // would be made, so the test is skipped there.
  const unsigned long local[] = {0xEF53UL, 0x58465342UL, 0x9123683EUL, 0x01021994UL, 0x858458F6UL};
  if (std::find(std::begin(local), std::end(local), static_cast<unsigned long>(fs.f_type)) == std::end(local))
    GTEST_SKIP() << "the test folder is not on a local disk file system (type 0x" << std::hex << fs.f_type << ")";
  vyk::test::writeFile(path, kSafeJson);
  // A flush would fail: the writes succeed without one.
  const ScopedWriteFault fault({.error = EIO, .temporary = false, .inPlace = false, .flush = true});
  QString error;
  EXPECT_TRUE(writeFileAtomically(path, kUnsafeJson, &error)) << error.toStdString();
  EXPECT_EQ(readAll(path), kUnsafeJson);
  const ReaderFileWrite w = writeFileForReaders(path, kSafeJson, InPlaceRest::Blanks);
  EXPECT_EQ(w.fate, ReaderFileFate::Replaced) << w.error.toStdString();
  EXPECT_EQ(readAll(path), kSafeJson);
  EXPECT_EQ(leftovers(tempRoot()), QStringList{});
}

// A share that refuses the new content at the flush: the write fails with
// the share's cause, and the old content does not stay for the readers.
TEST(ReaderFileWrite, AShareThatRefusesTheFlushNeverKeepsTheOldContent) {
  const QString path = tempRoot() + QStringLiteral("/vyk_json.dat");
  const QString record = tempRoot() + QStringLiteral("/Vyk_SLD.dat");
  vyk::test::writeFile(path, kSafeJson);
  vyk::test::writeFile(record, "0 0 0");
  // The fault reports the type the table gives as NFS and fails the flush with EIO.
  const ScopedWriteFault fault({.error = EIO, .temporary = false, .inPlace = false, .flush = true, .fileSystemType = 0x6969UL});
  const QString cause = QString::fromLocal8Bit(std::strerror(EIO));
  QString error;
  // The plain replacement fails, and its message names the file and the text for EIO.
  EXPECT_FALSE(writeFileAtomically(path, kUnsafeJson, &error));
  EXPECT_TRUE(error.contains(path) && error.contains(cause)) << error.toStdString();

  const ReaderFileWrite w = writeFileForReaders(path, kUnsafeJson, InPlaceRest::Blanks);
  EXPECT_FALSE(w.replaced());
  // A refused flush removes the old file and does not fall back to writing in place, so readers
  // never see the safe content again.
  EXPECT_EQ(w.fate, ReaderFileFate::Removed) << w.error.toStdString();
  EXPECT_TRUE(w.error.contains(cause)) << w.error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(path));
  // The record file, written with Keep, goes the same way.
  const ReaderFileWrite r = writeFileForReaders(record, "1 1 1", InPlaceRest::Keep);
  EXPECT_EQ(r.fate, ReaderFileFate::Removed) << r.error.toStdString();
  EXPECT_FALSE(QFileInfo::exists(record));
  EXPECT_EQ(leftovers(tempRoot()), QStringList{});
}

}  // namespace
