#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "outputs/data_file_builder.h"
#include "outputs/data_files.h"
#include "tests/outputs/file_limit_guard.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/test_env.h"
#include "tests/support/unwritable_folder.h"

using namespace vyk;
using namespace vyk::test;

namespace {

QString makeFolder(const char* name) {
  const QString dir = tempRoot() + QLatin1Char('/') + QLatin1String(name);
  QDir().mkpath(dir);
  return dir;
}

OutputSnapshot inFolder(OutputSnapshot s, const QString& folder, const QString& name = QStringLiteral("Vyk_SLD.dat")) {
  s.PathNameCCDAP4 = folder;
  s.FileNameCCDAP4 = name;
  return s;
}

// The files on the disk are the golden texts byte for byte (the debug dump
// quotes the folder, so it is compared with the folder put back).
void expectFilesMatchGolden(const QString& dir, const QString& name, const char* goldenCase, const OutputSnapshot& s) {
  expectGolden(QStringLiteral("%1.sld").arg(QLatin1String(goldenCase)), readBytes(dir + QLatin1Char('/') + name));
  expectGolden(QStringLiteral("%1.sldext").arg(QLatin1String(goldenCase)),
               readBytes(dir + QLatin1Char('/') + sldExtFileName(name)));
  expectGolden(QStringLiteral("%1.sldcomma").arg(QLatin1String(goldenCase)),
               readBytes(dir + QStringLiteral("/CS-") + name));
  expectGolden(QStringLiteral("%1.json").arg(QLatin1String(goldenCase)), readBytes(dir + QStringLiteral("/vyk_json.dat")));
  QByteArray dump = readBytes(dir + QStringLiteral("/DebugData.txt"));
  dump.replace(("Output directory [" + s.PathNameCCDAP4 + "]").toUtf8(), QByteArrayLiteral("Output directory [/data/out]"));
  expectGolden(QStringLiteral("%1.debug").arg(QLatin1String(goldenCase)), dump);
}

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

TEST(DataFiles, NameWithoutPoint) {
  const QString dir = makeFolder("plain");
  const OutputSnapshot s = inFolder(sampleSnapshot(), dir, QStringLiteral("DATA"));
  ASSERT_FALSE(writeDataFiles(s).failed());
  expectFilesMatchGolden(dir, QStringLiteral("DATA"), "master_clear_dot", s);
  EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/DATAs")));
  EXPECT_TRUE(QFileInfo::exists(dir + QStringLiteral("/CS-DATA")));
}

TEST(DataFiles, LongerOldFilesKeepTheirTail) {
  const QString dir = makeFolder("old");
  writeBytes(dir + QStringLiteral("/Vyk_SLD.dat"), QByteArray(104, 'x') + "TAIL OF AN OLDER, LONGER RECORD\r\n");
  writeBytes(dir + QStringLiteral("/Vyk_SLDs.dat"), QByteArray(111, 'y') + "OLD TAIL\r\n");
  const OutputSnapshot s = inFolder(sampleSnapshot(), dir);
  ASSERT_FALSE(writeDataFiles(s).failed());
  expectGolden(QStringLiteral("longer_old_file.sld"), readBytes(dir + QStringLiteral("/Vyk_SLD.dat")));
  expectGolden(QStringLiteral("longer_old_file.sldext"), readBytes(dir + QStringLiteral("/Vyk_SLDs.dat")));
}

TEST(DataFiles, BlankNameWritesNothing) {
  const QString dir = makeFolder("blank");
  const DataFilesResult r = writeDataFiles(inFolder(sampleSnapshot(), dir, QStringLiteral("   ")));
  EXPECT_FALSE(r.failed());
  EXPECT_FALSE(r.Written);
  EXPECT_TRUE(QDir(dir).entryList(QDir::Files).isEmpty());
}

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
  const vyk::test::UnwritableFolder readOnly(makeFolder("readonly"));
  ASSERT_TRUE(readOnly.refusesWrites());
  const QString& dir = readOnly.path();
  const DataFilesResult r = writeDataFiles(inFolder(sampleSnapshot(), dir));
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  EXPECT_TRUE(r.Error.contains(dir)) << r.Error.toStdString();
}

TEST(DataFiles, FailedJsonKeepsTheLastGoodFilesAndSkipsTheRest) {
  const QString dir = makeFolder("keep");
  const OutputSnapshot first = inFolder(sampleSnapshot(), dir);
  ASSERT_FALSE(writeDataFiles(first).failed());
  const QByteArray json = readBytes(dir + QStringLiteral("/vyk_json.dat"));
  const QByteArray dump = readBytes(dir + QStringLiteral("/DebugData.txt"));
  const QByteArray comma = readBytes(dir + QStringLiteral("/CS-Vyk_SLD.dat"));

  const OutputSnapshot second = inFolder(wetSnapshot(), dir);
  DataFilesResult r;
  {
    // The records (104 and 111 bytes) fit, the JSON file does not.
    FileSizeLimit limit(200);
    r = writeDataFiles(second);
  }
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  EXPECT_TRUE(r.Error.contains(QStringLiteral("vyk_json.dat"))) << r.Error.toStdString();
  EXPECT_EQ(readBytes(dir + QStringLiteral("/Vyk_SLD.dat")), buildSldRecord(second).toLatin1());
  EXPECT_EQ(readBytes(dir + QStringLiteral("/vyk_json.dat")), json);
  EXPECT_EQ(readBytes(dir + QStringLiteral("/DebugData.txt")), dump);
  EXPECT_EQ(readBytes(dir + QStringLiteral("/CS-Vyk_SLD.dat")), comma);
  // No temporary file is left behind.
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 5);

  // The next cycle writes everything again.
  ASSERT_FALSE(writeDataFiles(second).failed());
  EXPECT_NE(readBytes(dir + QStringLiteral("/vyk_json.dat")), json);
}

TEST(DataFiles, RecordWriteFailureIsReported) {
  QString error;
  EXPECT_FALSE(writeRecordFile(QStringLiteral("/dev/full"), QByteArray(104, 'x'), &error));
  EXPECT_TRUE(error.contains(QStringLiteral("/dev/full"))) << error.toStdString();
}

// A disk that is full from the first write on: no empty or partial record
// file for a reader to find, then, once a record was written, that record
// whole until the next one fits.
TEST(DataFiles, AFullDiskLeavesTheLastCompleteRecordOrNone) {
  const QString dir = makeFolder("full");
  const OutputSnapshot first = inFolder(sampleSnapshot(), dir);
  DataFilesResult r;
  {
    FileSizeLimit limit(50);  // less than any record
    r = writeDataFiles(first);
  }
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden), QStringList{});

  ASSERT_FALSE(writeDataFiles(first).failed());
  const QByteArray sld = readBytes(dir + QStringLiteral("/Vyk_SLD.dat"));
  ASSERT_EQ(sld.size(), 104);
  {
    FileSizeLimit limit(50);
    r = writeDataFiles(inFolder(wetSnapshot(), dir));
  }
  EXPECT_EQ(r.StatusCode, QStringLiteral("c51"));
  EXPECT_EQ(readBytes(dir + QStringLiteral("/Vyk_SLD.dat")), sld);
  EXPECT_EQ(QDir(dir).entryList(QDir::Files | QDir::Hidden).size(), 5);
}

TEST(DataFiles, FixedRecordBytesKeepTheLength) {
  EXPECT_EQ(fixedRecordBytes(QStringLiteral("a\u00bac\n")), QByteArray("a?c?"));
}

}  // namespace
