// The station's outputs on a real file system that is full (a small tmpfs of
// the test's own): the MASTER's network data file never goes on holding the
// last record when the next one cannot replace it, so a REMOTE reading it
// gets the new record or none; and a record file started while the disk was
// full gets its header in front of its first line once the disk takes it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>
#include <cstring>
#include <memory>

#include "outputs/data_file_columns.h"
#include "outputs/net_data_file.h"
#include "outputs/net_data_file_io.h"
#include "outputs/record_builder.h"
#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_outputs.h"
#include "station/station_settings.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/small_file_system.h"
#include "tests/support/shown_codes.h"
#include "tests/support/test_env.h"

using namespace vyk;
using namespace vyk::test;

namespace {

const QString kNetName = QStringLiteral("Vyk_NBNetData.dat");

// The outputs of a MASTER whose folders (records and network file) are
// `folder`; status codes are kept, and the log lines of a write run through
// logging().
struct MasterOutputs {
  Station station;
  SettingsModel model;
  test::ShownCodes shown{station, model};
  StationClock clock;
  StationSettingsSource source{model, station, shown.screen};
  StationOutputs outputs{station, model, source, shown.screen, clock};
  QStringList& codes = shown.codes;
  QStringList log;

  explicit MasterOutputs(const QString& folder, bool lastReadingOnly = false) {
    model.setValue(QStringLiteral("NBRole(0).Value"), true);
    model.setValue(QStringLiteral("NBRole(1).Value"), false);
    model.setValue(QStringLiteral("LblPathName.Caption"), folder);
    model.setValue(QStringLiteral("FileName.Text"), QStringLiteral("rec"));
    model.setValue(QStringLiteral("LastReadOnly.Value"), lastReadingOnly ? 1 : 0);
    model.setValue(QStringLiteral("NetPathMaster"), folder);
    model.setValue(QStringLiteral("LblNetFileName.Caption"), kNetName);
  }

  // Runs `write` and keeps the lines it logged on standard error.
  template <typename Write>
  bool logging(Write write) {
    testing::internal::CaptureStderr();
    const bool ok = write();
    const QString err = QString::fromLocal8Bit(testing::internal::GetCapturedStderr());
    const QString prefix = QStringLiteral("Vyk_Nimbrel: ");
    for (const QString& line : err.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
      if (line.startsWith(prefix)) log << line.mid(prefix.size());
    return ok;
  }
};

// A MASTER's result for the network file in `folder`.
OutputSnapshot netResult(OutputSnapshot s, const QString& folder) {
  s.LblNetPath = folder;
  s.LblNetFileName = kNetName;
  return s;
}

// Dry and clear (sampleSnapshot), then half a minute later rain and
// overcast, then a minute later the same again.
OutputSnapshot dryClear() { return sampleSnapshot(); }
OutputSnapshot wetOvercast(int secondsLater = 30) {
  OutputSnapshot s = sampleSnapshot();
  s.Now = s.Now.addSecs(secondsLater);
  s.LastReading = *s.LastReading + secondsLater / 86400.0;
  s.Value_Rain = 150;    // below the wet threshold
  s.Value_Cloud = 2.5;   // above the overcast threshold
  s.Value_CloudRaw = 0.5;
  s.Vyk_RainCondition = s.Vyk_CloudCondition = 3;
  s.Vyk_RainSafe = s.Vyk_CloudSafe = 2;
  s.Value_Unsafe = true;
  return s;
}

QString enospc() { return QString::fromLocal8Bit(std::strerror(ENOSPC)); }

// The record of a result as a REMOTE reads it back from the file's bytes.
NetDataRecord asRead(const OutputSnapshot& s) { return decodeNetDataFile(encodeNetDataFile(netDataRecordOf(s))).value(); }

// The disk is full: the new record goes over the old file in place where it
// fits in the file's length (a longer file keeps its tail, as the writer
// never shortens it), else the file goes. Either way the REMOTE's reader
// never gets the dry record again, "w41" shows, and the log says what became
// of the file. With space back, the file is replaced whole again.
TEST(FullDisk, TheNetworkFileNeverKeepsTheLastRecordForARemote) {
  const QByteArray dry = encodeNetDataFile(netDataRecordOf(dryClear()));
  const QByteArray tail = "TAIL OF A LONGER FILE";
  const struct {
    const char* what;
    QByteArray old;  // the file before the disk filled up
    bool inPlace;    // false: removed
  } cases[] = {
      {"a file of the record's length", dry, true},
      {"a longer file", dry + tail, true},
      {"a file too short for the record", dry.left(300), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SmallFileSystem disk(tempRoot() + QStringLiteral("/net-") + QString::number(&c - cases), 64);
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    MasterOutputs master(disk.path());
    const QString path = disk.path() + QLatin1Char('/') + kNetName;
    writeBytes(path, c.old);
    ASSERT_EQ(readBytes(path), c.old);
    ASSERT_TRUE(disk.fill());

    const OutputSnapshot wet = wetOvercast();
    EXPECT_FALSE(master.logging([&] { return master.outputs.WriteNetDataFile(netResult(wet, disk.path())); }));
    EXPECT_TRUE(master.codes.contains(QStringLiteral("w41"))) << qPrintable(master.codes.join(QLatin1Char(' ')));
    ASSERT_EQ(master.log.size(), 1) << qPrintable(master.log.join(QLatin1Char('\n')));
    EXPECT_TRUE(master.log[0].contains(path)) << qPrintable(master.log[0]);
    EXPECT_TRUE(master.log[0].contains(enospc())) << qPrintable(master.log[0]);
    EXPECT_TRUE(master.log[0].contains(QLatin1String(c.inPlace ? "in place" : "removed"))) << qPrintable(master.log[0]);

    // What a REMOTE reads now.
    const NetFileRead read = readNetDataFile(disk.path(), kNetName);
    if (c.inPlace) {
      ASSERT_EQ(read.outcome, NetFileRead::Ok) << qPrintable(read.error);
      EXPECT_EQ(*read.record, asRead(wet));
      EXPECT_EQ(read.record->Value_Rain, 150);
      EXPECT_EQ(read.record->Value_Cloud, 2.5);
      EXPECT_EQ(readBytes(path).mid(kNetFileSize), c.old.mid(kNetFileSize)) << "the tail stays";
    } else {
      EXPECT_EQ(read.outcome, NetFileRead::Missing) << qPrintable(read.error);
      EXPECT_FALSE(QFileInfo::exists(path));
    }
    EXPECT_EQ(QDir(disk.path()).entryList({QStringLiteral(".*tmp*")}, QDir::Files | QDir::Hidden), QStringList{});

    // Space again: the next cycle replaces the file, and the log says so.
    ASSERT_TRUE(QFile::remove(disk.path() + QStringLiteral("/filler")));
    master.shown.clear();
    const OutputSnapshot later = wetOvercast(90);
    EXPECT_TRUE(master.logging([&] { return master.outputs.WriteNetDataFile(netResult(later, disk.path())); }));
    EXPECT_TRUE(master.codes.isEmpty()) << qPrintable(master.codes.join(QLatin1Char(' ')));
    ASSERT_EQ(master.log.size(), 2);
    EXPECT_TRUE(master.log[1].contains(QStringLiteral("written again"))) << qPrintable(master.log[1]);
    const NetFileRead again = readNetDataFile(disk.path(), kNetName);
    ASSERT_EQ(again.outcome, NetFileRead::Ok) << qPrintable(again.error);
    EXPECT_EQ(*again.record, asRead(later));
  }
}

// An earlier record file of `size` bytes, every line a quoted item and CR LF.
QByteArray oldRecordFile(qint64 size) {
  QByteArray out = "\"Date\",\"Old column\",\r\n";
  while (out.size() < size) {
    const qint64 left = size - out.size();
    // A line of 40 bytes, or the rest when that leaves no room for another.
    const qint64 length = left < 80 ? left : 40;
    out += '"' + QByteArray(length - 5, 'x') + "\",\r\n";
  }
  return out;
}

// Recording starts while the record folder is full: the header cannot be
// written, nor the lines while the disk stays full. Once the disk takes them
// again, the first line comes with the header in front of it (after an
// appended file's old content), and the lines after it come alone. A header
// the disk took only in part is cut off again, so the file never holds a
// broken line. In last-reading-only mode every line carries its header.
TEST(FullDisk, ARecordStartedOnAFullDiskGetsItsHeaderFirst) {
  const qint64 page = ::sysconf(_SC_PAGESIZE);
  const struct {
    const char* what;
    bool append;
    qint64 oldSize;  // < 0: no file
    bool lastReadingOnly;
  } cases[] = {
      {"replacing, a new file", false, -1, false},
      {"appending, a new file", true, -1, false},
      {"appending to a file that ends at a page's end", true, page, false},
      {"appending to a file with a little room in its last page", true, page - 20, false},
      {"last reading only", false, -1, true},
  };
  const DataFileColumnTable columns = defaultDataFileColumns();
  const QByteArray header = buildRecordHeader(columns, OutputRole::Master).toUtf8();
  const OutputSnapshot first = dryClear(), second = wetOvercast(), third = wetOvercast(60);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const SmallFileSystem disk(tempRoot() + QStringLiteral("/rec-") + QString::number(&c - cases), 64);
    if (!disk.mounted()) GTEST_SKIP() << disk.why().toStdString();
    MasterOutputs master(disk.path(), c.lastReadingOnly);
    const QString path = disk.path() + QStringLiteral("/rec.csv");
    const QByteArray old = c.oldSize < 0 ? QByteArray() : oldRecordFile(c.oldSize);
    if (c.oldSize >= 0) writeBytes(path, old);
    ASSERT_TRUE(disk.fill());

    ASSERT_TRUE(master.outputs.startRecording(c.append));
    ASSERT_TRUE(master.outputs.recordingOn());
    if (!c.lastReadingOnly) {
      EXPECT_TRUE(master.codes.contains(QStringLiteral("d13"))) << "the header was not written";
    }
    master.outputs.WriteRecordLine(first);  // the disk is still full
    EXPECT_TRUE(master.codes.contains(QStringLiteral("d13")));
    EXPECT_EQ(master.outputs.recordSkipCount(), 0) << "the unwritten reading does not count";
    EXPECT_EQ(readBytes(path).toStdString(), old.toStdString()) << "nothing, not even a part of a line";

    ASSERT_TRUE(QFile::remove(disk.path() + QStringLiteral("/filler")));
    master.shown.clear();
    master.outputs.WriteRecordLine(second);
    master.outputs.WriteRecordLine(third);
    EXPECT_TRUE(master.codes.isEmpty()) << qPrintable(master.codes.join(QLatin1Char(' ')));
    const QByteArray line2 = buildRecordLine(columns, second).toUtf8(), line3 = buildRecordLine(columns, third).toUtf8();
    const QByteArray expected = c.lastReadingOnly ? header + line3 : old + header + line2 + line3;
    EXPECT_EQ(readBytes(path).toStdString(), expected.toStdString());
    master.outputs.stopRecording();
  }
}

}  // namespace
