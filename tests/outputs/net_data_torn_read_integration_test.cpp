// A writer process replaces the network data file with two alternating
// records as fast as it can, the way the MASTER replaces it; this process
// reads it the way a REMOTE does, over and over. Every read must give one of
// the two records whole: never a mix of old and new bytes.
//
// The writer is this test program itself, started again with the file to
// write in its environment.
//
// And a file far longer than the block (the MASTER's writer never shortens
// it) costs the reader only the block.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <cstdio>
#include <cstdlib>

#include "outputs/net_data_file.h"
#include "outputs/net_data_file_io.h"
#include "platform/atomic_file.h"
#include "tests/support/test_env.h"

namespace vyk {
namespace {

const char* const kWriterFileVariable = "VYK_NET_WRITER_FILE";
const char* const kTestName = "NetDataTornRead.ReaderNeverSeesAMixedRecord";

// Two records that differ in every field the codec writes.
NetDataRecord alternating(int which) {
  NetDataRecord r;
  const double v = which == 0 ? 1.25 : -7.5;
  r.UnitTempStr = which == 0 ? QStringLiteral("C") : QStringLiteral("F");
  r.UnitSpeedStr = which == 0 ? QStringLiteral("K") : QStringLiteral("m");
  for (double* d : {&r.Value_Temp, &r.Value_Cloud, &r.Value_CloudRaw, &r.Value_CloudTemp, &r.Value_Rain,
                    &r.Value_RainHeat, &r.Value_RainTemp, &r.Value_Day, &r.Value_Cycle,
                    &r.Value_DewPointT, &r.Value_HumidityRel, &r.Value_RelPressure, &r.Value_Wind, &r.Value_WindDir,
                    &r.Value_Gust, &r.LastReading, &r.HeatImpTemp, &r.UnknowCloudGT, &r.CloudTempK7})
    *d = v;
  r.Value_Switch = which == 0 ? 1.0 : 2.0;
  r.LblHeating = which == 0 ? QString(30, QLatin1Char('a')) : QString(30, QLatin1Char('b'));
  for (NetLevel& l : r.levels) l = {v, which == 0 ? 0x111111 : 0x222222, QString(20, QLatin1Char(which ? 'y' : 'x'))};
  r.IsWindPresent = which == 0;
  r.LightIsFrequency = which != 0;
  return r;
}

// The writer's side: alternates the two records until the stop file shows
// up (or a generous number of replacements has been made).
int runWriter(const QString& path) {
  const QByteArray bytes[2] = {encodeNetDataFile(alternating(0)), encodeNetDataFile(alternating(1))};
  const QString stop = path + QStringLiteral(".stop");
  for (long i = 0; i < 2'000'000; ++i) {
    if ((i & 63) == 0 && QFile::exists(stop)) return 0;
    QString error;
    if (!platform::writeFileAtomically(path, bytes[i & 1], &error)) {
      std::fprintf(stderr, "writer: %s\n", qPrintable(error));
      return 1;
    }
  }
  return 0;
}

TEST(NetDataTornRead, ReaderNeverSeesAMixedRecord) {
  const QByteArray writerFile = qgetenv(kWriterFileVariable);
  if (!writerFile.isEmpty()) {
    // Started as the writer.
    std::fflush(stdout);
    std::_Exit(runWriter(QString::fromLocal8Bit(writerFile)));
  }
  const QString folder = test::tempRoot() + QStringLiteral("/share");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/Vyk_NBNetData.dat");
  ASSERT_TRUE(platform::writeFileAtomically(path, encodeNetDataFile(alternating(0))));

  QProcess writer;
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kWriterFileVariable), path);
  writer.setProcessEnvironment(env);
  writer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  writer.start(QCoreApplication::applicationFilePath(),
               {QStringLiteral("--gtest_filter=%1").arg(QString::fromLatin1(kTestName))});
  ASSERT_TRUE(writer.waitForStarted(5000)) << qPrintable(writer.errorString());

  const NetDataRecord records[2] = {alternating(0), alternating(1)};
  long reads = 0, mixed = 0, failed = 0;
  QElapsedTimer elapsed;
  elapsed.start();
  // A few seconds or enough reads, whichever comes first; the result does
  // not depend on how many reads were made.
  while (reads < 200'000 && elapsed.elapsed() < 3000) {
    ++reads;
    const NetFileRead r = readNetDataFile(folder, QStringLiteral("Vyk_NBNetData.dat"));
    if (r.outcome != NetFileRead::Ok) {
      ++failed;
      ADD_FAILURE() << "read failed: " << qPrintable(r.error);
      if (failed > 5) break;
      continue;
    }
    if (!(*r.record == records[0]) && !(*r.record == records[1])) ++mixed;
  }
  QFile stop(path + QStringLiteral(".stop"));
  ASSERT_TRUE(stop.open(QIODevice::WriteOnly));
  stop.close();
  ASSERT_TRUE(writer.waitForFinished(30000));
  EXPECT_EQ(writer.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(writer.exitCode(), 0);
  EXPECT_EQ(mixed, 0) << "of " << reads << " reads";
  EXPECT_EQ(failed, 0);
}

// Bytes this process has read so far through read() and its kin.
qint64 bytesReadByThisProcess() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("rchar:")) return line.mid(6).trimmed().toLongLong();
  return -1;
}

TEST(NetDataFileRead, ALongFileCostsOnlyTheBlock) {
  const QString folder = test::tempRoot() + QStringLiteral("/long");
  ASSERT_TRUE(QDir().mkpath(folder));
  const QString path = folder + QStringLiteral("/Vyk_NBNetData.dat");
  ASSERT_TRUE(platform::writeFileAtomically(path, encodeNetDataFile(alternating(1))));
  // 64 MiB of holes behind the block: no disk space, but every byte of it
  // would come back to a reader that reads the whole file.
  constexpr qint64 kLength = qint64(64) << 20;
  ASSERT_TRUE(QFile::resize(path, kLength));
  const qint64 before = bytesReadByThisProcess();
  ASSERT_GE(before, 0) << "no /proc/self/io";
  const NetFileRead r = readNetDataFile(folder, QStringLiteral("Vyk_NBNetData.dat"));
  const qint64 read = bytesReadByThisProcess() - before;
  ASSERT_EQ(r.outcome, NetFileRead::Ok) << qPrintable(r.error);
  EXPECT_EQ(*r.record, alternating(1));
  // The block and the listing of a folder of one file, with room to spare;
  // far below the file's length.
  EXPECT_LT(read, 64 * 1024) << "of a file of " << kLength << " bytes";
}

}  // namespace
}  // namespace vyk
