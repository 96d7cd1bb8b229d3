/*
 * Writes the five data files through writeDataFiles into temporary folders and checks what ends up
 * on disk. The files are the base record under the configured name, the extended copy under
 * sldExtFileName, the "CS-" comma copy, vyk_json.dat and DebugData.txt. Clean cycles must match
 * the golden texts byte for byte, while blank names write nothing and bad folders or names give
 * status "c51" without touching files. The failure tests cap file size, inject write faults or
 * fill a small file system. They then check that each file that could not be replaced was
 * rewritten in place or removed, that the error has one line per file, and that no temporary file
 * remains.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <cerrno>
#include <cstring>

#include "outputs/data_file_builder.h"
#include "outputs/data_files.h"
#include "platform/atomic_file_fault.h"
#include "tests/outputs/file_limit_guard.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/small_file_system.h"
#include "tests/support/test_env.h"
#include "tests/support/unwritable_folder.h"

using namespace vyk;
using namespace vyk::test;

namespace {

// Creates the folder under tempRoot if it is missing; each test uses its own name.
QString makeFolder(const char* name) {
  const QString dir = tempRoot() + QLatin1Char('/') + QLatin1String(name);
  QDir().mkpath(dir);
  return dir;
}

// writeDataFiles takes its folder and record name from these two snapshot fields. The name
// defaults to "Vyk_SLD.dat".
OutputSnapshot inFolder(OutputSnapshot s, const QString& folder, const QString& name = QStringLiteral("Vyk_SLD.dat")) {
  s.PathNameCCDAP4 = folder;
  s.FileNameCCDAP4 = name;
  return s;
}

// The files on the disk are the golden texts byte for byte (the debug dump
// quotes the folder, so it is compared with the folder put back).
void expectFilesMatchGolden(const QString& dir, const QString& name, const char* goldenCase, const OutputSnapshot& s) {
  // The other names follow the record's name: sldExtFileName(name) for the extended copy and "CS-"
  // + name for the comma copy. The JSON and dump names are fixed.
  expectGolden(QStringLiteral("%1.sld").arg(QLatin1String(goldenCase)), readBytes(dir + QLatin1Char('/') + name));
  expectGolden(QStringLiteral("%1.sldext").arg(QLatin1String(goldenCase)),
               readBytes(dir + QLatin1Char('/') + sldExtFileName(name)));
  expectGolden(QStringLiteral("%1.sldcomma").arg(QLatin1String(goldenCase)),
               readBytes(dir + QStringLiteral("/CS-") + name));
  expectGolden(QStringLiteral("%1.json").arg(QLatin1String(goldenCase)), readBytes(dir + QStringLiteral("/vyk_json.dat")));
  QByteArray dump = readBytes(dir + QStringLiteral("/DebugData.txt"));
  // The dump quotes the temporary folder, which is swapped for "/data/out" so one golden text fits
  // any folder.
  dump.replace(("Output directory [" + s.PathNameCCDAP4 + "]").toUtf8(), QByteArrayLiteral("Output directory [/data/out]"));
  expectGolden(QStringLiteral("%1.debug").arg(QLatin1String(goldenCase)), dump);
}

// There is one folder per locale, so the wet case writes over the files the clear case left there,
// and both must still match byte for byte.
TEST(DataFiles, WritesTheFiveFilesAsTheGoldenTexts) {
  const struct {
    const char* goldenCase;
    OutputSnapshot (*make)(const LocaleSeparators&);
  } cases[] = {{"master_clear", sampleSnapshot}, {"master_wet", wetSnapshot}};
  for (const auto& c : cases) {
    for (const auto& locale : kLocales) {
      SCOPED_TRACE(std::string(c.goldenCase) + " " + locale.tag);
      const QString dir = makeFolder(locale.tag);
      const OutputSnapshot s = inFolder(c.make(locale.separators), dir);
      const DataFilesResult r = writeDataFiles(s);
      ASSERT_FALSE(r.failed()) << r.Error.toStdString();
      EXPECT_TRUE(r.Written);
      expectFilesMatchGolden(dir, s.FileNameCCDAP4,
                             QStringLiteral("%1_%2").arg(QLatin1String(c.goldenCase), QLatin1String(locale.tag)).toUtf8().constData(),
                             s);
    }
  }
}

// With no point in the name, the extended copy is "DATAs". The contents are compared with the
// dot-locale golden texts of the clear case.
TEST(DataFiles, NameWithoutPoint) {
  const QString dir = makeFolder("plain");
  const OutputSnapshot s = inFolder(sampleSnapshot(), dir, QStringLiteral("DATA"));
  ASSERT_FALSE(writeDataFiles(s).failed());
  expectFilesMatchGolden(dir, QStringLiteral("DATA"), "master_clear_dot", s);
  EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/DATAs")));
  EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/CS-DATA")));
}

// The old files are seeded longer than the new records (104 plus a tail, 111 plus a tail). The
// bytes left after the write are pinned by the longer_old_file golden texts.
TEST(DataFiles, LongerOldFilesKeepTheirTail) {
  const QString dir = makeFolder("old");
  writeBytes(dir + QStringLiteral("/Vyk_SLD.dat"), QByteArray(104, 'x') + "TAIL OF AN OLDER, LONGER RECORD\r\n");
  writeBytes(dir + QStringLiteral("/Vyk_SLDs.dat"), QByteArray(111, 'y') + "OLD TAIL\r\n");
  const OutputSnapshot s = inFolder(sampleSnapshot(), dir);
  ASSERT_FALSE(writeDataFiles(s).failed());
  expectGolden(QStringLiteral("longer_old_file.sld"), readBytes(dir + QStringLiteral("/Vyk_SLD.dat")));
  expectGolden(QStringLiteral("longer_old_file.sldext"), readBytes(dir + QStringLiteral("/Vyk_SLDs.dat")));
}

// A name made only of blanks is no error: nothing is written and the folder stays empty.
TEST(DataFiles, BlankNameWritesNothing) {
  const QString dir = makeFolder("blank");
  const DataFilesResult r = writeDataFiles(inFolder(sampleSnapshot(), dir, QStringLiteral("   ")));
  EXPECT_FALSE(r.failed());
  EXPECT_FALSE(r.Written);
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

// Every case yields "c51" and an error text. Afterwards only the seeded "afile" exists and "sub"
// is empty, so "../escaped.dat" did not land in dir, and the missing folder was not created.
TEST(DataFiles, BadFolderOrNameGivesC51AndWritesNothing) {
  const QString dir = makeFolder("bad");
  const struct {
    const char* what;
    QString folder;
    QString name;
  } cases[] = {
      {"missing folder", dir + QStringLiteral("/missing"), QStringLiteral("Vyk_SLD.dat")},
      {"folder not set", QString(), QStringLiteral("Vyk_SLD.dat")},
      {"folder is a file", dir + QStringLiteral("/afile"), QStringLiteral("Vyk_SLD.dat")},
      {"name is a path", dir + QStringLiteral("/sub"), QStringLiteral("../escaped.dat")},
      {"name is ..", dir, QStringLiteral("..")},
  };
  // These are seeded before the loop, so the "folder is a file" and "name is a path" cases find
  // them.
  writeBytes(dir + QStringLiteral("/afile"), "x");
  QDir().mkpath(dir + QStringLiteral("/sub"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const DataFilesResult r = writeDataFiles(inFolder(sampleSnapshot(), c.folder, c.name));
    EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
    EXPECT_FALSE(r.Error.isEmpty());
  }
  EXPECT_EQ(QDir(dir).entryList(QDir::Files), QStringList{QStringLiteral("afile")});
  EXPECT_TRUE(QDir(dir + QStringLiteral("/sub")).entryList(QDir::Files).isEmpty());
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/missing")));
}

TEST(DataFiles, ReadOnlyFolderGivesC51) {
  // refusesWrites is asserted first so the test cannot pass on a folder that takes writes anyway.
  // The error must then name the folder.
  const vyk::test::UnwritableFolder readOnly(makeFolder("readonly"));
  ASSERT_TRUE(readOnly.refusesWrites());
  const QString& dir = readOnly.path();
  const DataFilesResult r = writeDataFiles(inFolder(sampleSnapshot(), dir));
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  EXPECT_TRUE(r.Error.contains(dir)) << r.Error.toStdString();
}

// A file that cannot be replaced never keeps the last cycle's content, and
// the files after it are still written.
TEST(DataFiles, AFailedJsonIsRemovedAndTheRestIsWritten) {
  // The first cycle writes all five files, and its JSON is kept to show that the later clean cycle
  // replaces it.
  const QString dir = makeFolder("keep");
  const OutputSnapshot first = inFolder(sampleSnapshot(), dir);
  ASSERT_FALSE(writeDataFiles(first).failed());
  const QByteArray json = readBytes(dir + QStringLiteral("/vyk_json.dat"));

  const OutputSnapshot second = inFolder(wetSnapshot(), dir);
  DataFilesResult r;
  {
    // The records (104 and 111 bytes) fit, the JSON file and the dump do
    // not, neither beside the old ones nor over them.
    FileSizeLimit limit(200);
    r = writeDataFiles(second);
  }
  // The JSON file is reported and removed rather than left holding the first cycle's content. Only
  // the two records and the comma copy remain, each with the second cycle's text.
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  EXPECT_TRUE(r.Error.contains(QStringLiteral("vyk_json.dat"))) << r.Error.toStdString();
  EXPECT_TRUE(r.Error.contains(QStringLiteral("removed"))) << r.Error.toStdString();
  EXPECT_EQ(readBytes(dir + QStringLiteral("/Vyk_SLD.dat")), buildSldRecord(second).toLatin1());
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/vyk_json.dat")));
  EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/DebugData.txt")));
  EXPECT_EQ(readBytes(dir + QStringLiteral("/CS-Vyk_SLD.dat")), buildSldRecordComma(buildSldRecord(second)).toLatin1());
  // No temporary file is left behind.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 3);

  // The next cycle writes everything again.
  ASSERT_FALSE(writeDataFiles(second).failed());
  // Without the limit the next cycle succeeds, and the JSON differs from the first cycle's.
  EXPECT_NE(readBytes(dir + QStringLiteral("/vyk_json.dat")), json);
}

TEST(DataFiles, RecordWriteFailureIsReported) {
  QString error;
  // Writes to /dev/full fail with ENOSPC, so writeRecordFile returns false and the error names the
  // path.
  EXPECT_FALSE(writeRecordFile(QStringLiteral("/dev/full"), QByteArray(104, 'x'), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("/dev/full"))) << error.toStdString();
}

// A disk that is full from the first write on: no empty or partial record
// file for a reader to find; once files were written, none of them keeps
// its content when the next ones do not fit even over them.
TEST(DataFiles, AFullDiskLeavesNoOldFile) {
  const QString dir = makeFolder("full");
  const OutputSnapshot first = inFolder(sampleSnapshot(), dir);
  DataFilesResult r;
  {
    FileSizeLimit limit(50);  // less than any record
    r = writeDataFiles(first);
  }
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  // Hidden files are listed too, so even a temporary file left behind would fail this.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{});

  // A cycle without a limit then leaves exactly five files.
  ASSERT_FALSE(writeDataFiles(first).failed());
  ASSERT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 5);
  {
    FileSizeLimit limit(50);
    r = writeDataFiles(inFolder(wetSnapshot(), dir));
  }
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  // Four newlines mean five lines. Every old file is removed because 50 bytes is too little even
  // over the old content.
  EXPECT_EQ(r.Error.count(QLatin1Char('\n')), 4) << "one line for each file: " << r.Error.toStdString();
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{});
}

// The disk takes no new file: each file that holds the last SAFE is written
// over in place when the new content fits in its length, and removed when it
// does not; either way no file says SAFE any more, and the error says which.
TEST(DataFiles, FilesThatCannotBeReplacedAreOverwrittenInPlaceOrRemoved) {
  // "Short" and "long" refer to the JSON and the dump. With both sensor states at 1 the wet sample
  // gains the humidity and pressure members; with 0 the sample loses them.
  OutputSnapshot shortUnsafe = wetSnapshot();  // no humidity or pressure members
  OutputSnapshot longUnsafe = wetSnapshot();
  longUnsafe.HumiditySensorState = longUnsafe.PressureSensorState = 1;
  OutputSnapshot shortSafe = sampleSnapshot();
  shortSafe.HumiditySensorState = shortSafe.PressureSensorState = 0;
  ASSERT_TRUE(shortUnsafe.Value_Unsafe);
  const char* names[] = {"Vyk_SLD.dat", "Vyk_SLDs.dat", "vyk_json.dat", "DebugData.txt", "CS-Vyk_SLD.dat"};
  const struct {
    const char* what;
    OutputSnapshot old, next;
    int cutOldTo;         // 0: the old files whole
    bool inPlace[5];      // in the order of `names`; false: removed
  } cases[] = {
      {"everything fits", sampleSnapshot(), shortUnsafe, 0, {true, true, true, true, true}},
      {"the JSON file and the dump grow", shortSafe, longUnsafe, 0, {true, true, false, false, true}},
      {"old files shorter than a record", sampleSnapshot(), shortUnsafe, 100, {false, false, false, false, false}},
  };
  // The cases run as follows. In the first, every new file is no longer than the old one and all
  // are rewritten in place. In the second, the records keep their length but the JSON and the dump
  // grow and are removed. In the third, the old files are cut to 100 bytes, below the 104-byte
  // record, so all are removed.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const QString dir = makeFolder(c.what);
    ASSERT_FALSE(writeDataFiles(inFolder(c.old, dir)).failed());
    if (c.cutOldTo > 0)
      for (const char* name : names) QFile::resize(dir + QLatin1Char('/') + QLatin1String(name), c.cutOldTo);
    const OutputSnapshot next = inFolder(c.next, dir);
    DataFilesResult r;
    {
      // The fault lasts only for this block, so the checks below read the disk normally.
      const platform::ScopedWriteFault fault;
      r = writeDataFiles(next);
    }
    EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
    const QStringList lines = r.Error.split(QLatin1Char('\n'));
    // There is one error line per file, in the order of names, and each line carries its path and
    // "in place" or "removed".
    ASSERT_EQ(lines.size(), 5) << r.Error.toStdString();
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(names[i]);
      const QString path = dir + QLatin1Char('/') + QLatin1String(names[i]);
      EXPECT_TRUE(lines[i].contains(path)) << lines[i].toStdString();
      EXPECT_TRUE(lines[i].contains(QLatin1String(c.inPlace[i] ? "in place" : "removed"))) << lines[i].toStdString();
      EXPECT_EQ(QFileInfo::exists(path), c.inPlace[i]);
    }
    const QString sld = buildSldRecord(next);
    if (c.inPlace[0]) {
      EXPECT_EQ(readBytes(dir + QStringLiteral("/Vyk_SLD.dat")), sld.toLatin1());
    }
    if (c.inPlace[1]) {
      EXPECT_EQ(readBytes(dir + QStringLiteral("/Vyk_SLDs.dat")), buildSldRecordExt(sld, next).toLatin1());
    }
    if (c.inPlace[4]) {
      EXPECT_EQ(readBytes(dir + QStringLiteral("/CS-Vyk_SLD.dat")), buildSldRecordComma(sld).toLatin1());
    }
    if (c.inPlace[2]) {
      // Blanks after the object fill the old length; it parses and says UNSAFE.
      const QByteArray bytes = readBytes(dir + QStringLiteral("/vyk_json.dat"));
      // Only a prefix is compared, since blanks pad the in-place file to the old length.
      EXPECT_TRUE(bytes.startsWith(buildJsonStatus(next, buildSldRecordExt(sld, next)).toUtf8()));
      QJsonParseError error{};
      const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
      ASSERT_EQ(error.error, QJsonParseError::NoError) << error.errorString().toStdString();
      EXPECT_EQ(doc.object().value(QStringLiteral("safe")).toInt(-1), 0);
    }
    if (c.inPlace[3]) {
      const QByteArray dump = readBytes(dir + QStringLiteral("/DebugData.txt"));
      EXPECT_TRUE(dump.startsWith(buildDebugDump(next).toUtf8()));
      EXPECT_TRUE(dump.contains("Safe [0]\r\n"));
    }
    // No temporary file is left: the filter matches names starting with a point and containing
    // "tmp", hidden ones included.
    EXPECT_EQ(QDir(dir).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden), QStringList{});
  }
}

// The same on a real file system that is full.
TEST(DataFiles, OnAFullFileSystemNoFileKeepsTheLastSafe) {
  // Mounts a small file system in the test folder and skips the test when that is not possible.
  // fill() then leaves it without free space after the first cycle.
  const SmallFileSystem disk(makeFolder("tmpfs"), 64);
  if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
  OutputSnapshot longUnsafe = wetSnapshot();
  longUnsafe.HumiditySensorState = longUnsafe.PressureSensorState = 1;
  OutputSnapshot shortSafe = sampleSnapshot();
  shortSafe.HumiditySensorState = shortSafe.PressureSensorState = 0;
  ASSERT_FALSE(writeDataFiles(inFolder(shortSafe, disk.path())).failed());
  ASSERT_TRUE(disk.fill());
  const OutputSnapshot next = inFolder(longUnsafe, disk.path());
  const DataFilesResult r = writeDataFiles(next);
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  // The error carries the system's ENOSPC message.
  EXPECT_TRUE(r.Error.contains(QString::fromLocal8Bit(std::strerror(ENOSPC)))) << r.Error.toStdString();
  const QString sld = buildSldRecord(next);
  // The records keep their length, so they fit over the old ones and hold the new content.
  EXPECT_EQ(readBytes(disk.path() + QStringLiteral("/Vyk_SLD.dat")), sld.toLatin1());
  EXPECT_EQ(readBytes(disk.path() + QStringLiteral("/CS-Vyk_SLD.dat")), buildSldRecordComma(sld).toLatin1());
  // The rewritten record carries "1 1" at 101, where the dry sample's record in
  // FieldsAtTheirPositions has "0 0".
  EXPECT_EQ(sld.mid(101, 3), QStringLiteral("1 1"));
  // The longer JSON file fits nowhere: gone. That frees its space, which the
  // dump then takes, replaced whole.
  EXPECT_FALSE(QFileInfo::exists(disk.path() + QStringLiteral("/vyk_json.dat"))) << r.Error.toStdString();
  const QByteArray dump = readBytes(disk.path() + QStringLiteral("/DebugData.txt"));
  // The dump is either empty or the whole new dump; "Safe [1]" must not appear in it.
  EXPECT_TRUE(dump.isEmpty() || dump == buildDebugDump(next).toUtf8()) << r.Error.toStdString();
  EXPECT_FALSE(dump.contains("Safe [1]"));
}

TEST(DataFiles, FixedRecordBytesKeepTheLength) {
  EXPECT_EQ(fixedRecordBytes(QStringLiteral("a\u00bac\n")), QByteArray("a?c?"));
}

}  // namespace
