// The files the running window writes at the end of every read cycle, against
// the simulated unit: the record file, the single-line data files, the JSON
// status file and the debug dump, in the folders of the stored settings; the
// status codes while a folder is gone, and the recovery when it is back.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include "tests/measure/link_window_fixture.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/test_env.h"

using namespace vyk;
using vyk::test::LinkWindowTest;
using vyk::test::readBytes;
using vyk::test::tempRoot;

namespace {

// The length in bytes of Vyk_SLD.dat and CS-Vyk_SLD.dat.
constexpr int kSldLength = 104;
// The length of Vyk_SLDs.dat and of the JSON "slddata" text; its first 93 bytes match the shorter
// file.
constexpr int kSldExtLength = 111;

// The fixture runs the window against the simulated unit. steps collects the names of finished
// steps during one period.
struct OutputsCycle : LinkWindowTest {
  QString recordDir, dataDir;
  QStringList steps;

  // Recording and the device started by the start option, files in the
  // test's own folders; the periods are then driven by the test.
  void startRunning(int saveEvery = 1, sim::Scenario scenario = {}) {
    // Both folders are made before the window loads, so a test can remove one later and check that
    // nothing recreates it.
    recordDir = tempRoot() + QStringLiteral("/records");
    dataDir = tempRoot() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(recordDir));
    ASSERT_TRUE(QDir().mkpath(dataDir));
    startUnit(std::move(scenario));
    // The settings are stored before loadWindow, so the window reads them when it loads and starts
    // recording by itself.
    storeQuickLink(0);
    store("Electrical", "Initiliazed", QStringLiteral("2"));
    store("Window", "AutoStartRecording", QStringLiteral("1"));
    store("Window", "PathName", recordDir);
    store("Window", "FileName", QStringLiteral("night"));
    // FreqSave writes one record line every saveEvery readings.
    store("Window", "FreqSave", QString::number(saveEvery));
    store("COMMFile", "PathNameCCDAP4", dataDir);
    store("COMMFile", "FileNameCCDAP4", QStringLiteral("Vyk_SLD.dat"));
    loadWindow();
    form->finishStepObserver = [this](const QString& s) { steps << s; };
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->TimerCommOn.isActive(); }, 3000)) << "not started";
    // Once the timer runs, it is held so that periods run only when the test calls runPeriod;
    // waitIdle lets the version cycle finish first.
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(form->RecordingOn) << "recording was not started by the start option";
    ASSERT_EQ(form->LblPathName->text(), recordDir);
    ASSERT_EQ(form->LblPathNameCCDAP4->text(), dataDir);
  }

  // A full reading cycle (the one after the version cycle learns the
  // anemometer, so every one here is complete).
  void runReading() {
    // Cleared first, so "counters" can only come from this period.
    steps.clear();
    runPeriod();
    ASSERT_TRUE(steps.contains(QStringLiteral("counters"))) << "the cycle did not finish as a reading: "
                                                          << qPrintable(steps.join(QLatin1Char(',')));
  }

  QString recordPath() const { return recordDir + QStringLiteral("/night.csv"); }
  QStringList recordLines() const {
    // Lines end in CRLF; the empty piece after the last CRLF is dropped, so the count equals the
    // number of lines.
    QStringList lines = QString::fromLatin1(readBytes(recordPath())).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  QString dataPath(const char* name) const { return dataDir + QLatin1Char('/') + QLatin1String(name); }
  // The status bar shows folder and file codes such as "c51" or "d11 c51"; empty means no problem.
  QString status2() const { return form->StatusBar2->text().trimmed(); }
  int readingsCount() const { return form->LblPECReading->text().toInt(); }

  // Each reading must then write all five files anew.
  void removeDataFiles() {
    for (const char* name : {"Vyk_SLD.dat", "Vyk_SLDs.dat", "CS-Vyk_SLD.dat", "vyk_json.dat", "DebugData.txt"})
      QFile::remove(dataPath(name));
  }

  // Every data file is there and whole; the JSON file is one JSON object.
  void expectDataFiles() {
    SCOPED_TRACE("data files");
    const QByteArray sld = readBytes(dataPath("Vyk_SLD.dat"));
    EXPECT_EQ(sld.size(), kSldLength);
    const QByteArray ext = readBytes(dataPath("Vyk_SLDs.dat"));
    EXPECT_EQ(ext.size(), kSldExtLength);
    EXPECT_TRUE(ext.startsWith(sld.left(93))) << "the variant starts like the record";
    const QByteArray comma = readBytes(dataPath("CS-Vyk_SLD.dat"));
    EXPECT_EQ(comma.size(), kSldLength);
    const QJsonObject json = jsonObject();
    EXPECT_EQ(json.value(QStringLiteral("slddata")).toString().size(), kSldExtLength);
    // The serial and firmware come from the simulated unit, not from the sample snapshot.
    EXPECT_EQ(json.value(QStringLiteral("nbinfo")).toString(), QStringLiteral("Serial: 1234, FW: 5.82"));
    const QString dump = QString::fromLatin1(readBytes(dataPath("DebugData.txt")));
    EXPECT_TRUE(dump.startsWith(QStringLiteral("Vyk Nimbrel debug information"))) << qPrintable(dump.left(80));
    EXPECT_TRUE(dump.contains(QStringLiteral("Serial num [1234] fw version [5.82]"))) << qPrintable(dump);
    EXPECT_TRUE(dump.contains(QStringLiteral("Output directory [") + dataDir + QLatin1Char(']')));
    EXPECT_TRUE(dump.contains(QStringLiteral(" port [COM1]\r\n")));
    EXPECT_TRUE(dump.trimmed().endsWith(QStringLiteral("debug information end ----------------------------")));
  }

  QJsonObject jsonObject() const {
    // EXPECT rather than ASSERT, because the function returns a value; on a parse error the
    // returned object is empty and later checks fail.
    QJsonParseError error{};
    const QByteArray bytes = readBytes(dataPath("vyk_json.dat"));
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError)
        << qPrintable(error.errorString()) << " at " << error.offset << " in " << bytes.toStdString();
    EXPECT_TRUE(doc.isObject());
    return doc.object();
  }
};

TEST_F(OutputsCycle, EveryReadingWritesTheRecordLineAndRewritesTheDataFiles) {
  startRunning();
  // The start wrote the header; the version cycle wrote no reading.
  ASSERT_EQ(recordLines().size(), 1);
  EXPECT_TRUE(recordLines().first().startsWith(QStringLiteral("\"Date\",")));
  // The start deletes any old data file, and the version cycle writes none.
  EXPECT_FALSE(QFileInfo::exists(dataPath("Vyk_SLD.dat"))) << "the start deleted the old file and no reading came yet";

  for (int reading = 1; reading <= 3; ++reading) {
    SCOPED_TRACE(reading);
    removeDataFiles();
    runReading();
    const QStringList lines = recordLines();
    ASSERT_EQ(lines.size(), 1 + reading);
    // Header and lines have the same columns.
    EXPECT_EQ(lines.last().count(QStringLiteral("\",")), lines.first().count(QStringLiteral("\",")));
    EXPECT_TRUE(lines.last().endsWith(QStringLiteral("\","))) << qPrintable(lines.last());
    expectDataFiles();
    EXPECT_EQ(status2(), QString());
  }
  EXPECT_EQ(readingsCount(), 3);
  // Exactly five files: the five data files and nothing else.
  EXPECT_TRUE(QDir(dataDir).entryList(QDir::Files).size() == 5) << qPrintable(QDir(dataDir).entryList().join(' '));
}

TEST_F(OutputsCycle, SaveEveryThirdReadingWritesReadingsOneAndFour) {
  startRunning(3);
  ASSERT_EQ(form->RecordEvery, 3);
  // With FreqSave 3, reading 1 is written (header plus one line), readings 2 and 3 are skipped,
  // and reading 4 gives the third line.
  const int expected[] = {2, 2, 2, 3};
  for (int reading = 1; reading <= 4; ++reading) {
    runReading();
    EXPECT_EQ(recordLines().size(), expected[reading - 1]) << reading;
    // The data files are written at every reading all the same.
    EXPECT_EQ(readBytes(dataPath("Vyk_SLD.dat")).size(), kSldLength) << reading;
  }
}

TEST_F(OutputsCycle, DataFolderGoneShowsC51AndTheCycleGoesOnUntilItIsBack) {
  startRunning();
  runReading();
  ASSERT_EQ(status2(), QString());

  ASSERT_TRUE(QDir(dataDir).removeRecursively());
  // With the data folder gone, every reading shows c51 but still runs the WriteOutputFiles step.
  for (int i = 0; i < 2; ++i) {
    runReading();
    EXPECT_EQ(status2(), QStringLiteral("c51"));
    EXPECT_TRUE(steps.contains(QStringLiteral("WriteOutputFiles")));
  }
  EXPECT_FALSE(QFileInfo::exists(dataDir)) << "nothing is made in place of a missing folder";
  // Three readings counted: one before the removal and two while the folder was gone.
  EXPECT_EQ(readingsCount(), 3);
  EXPECT_EQ(recordLines().size(), 4) << "the record is written all the same";
  EXPECT_TRUE(form->TimerCommOn.isActive() || form->run.IsRunning);

  ASSERT_TRUE(QDir().mkpath(dataDir));
  runReading();
  EXPECT_EQ(status2(), QString());
  expectDataFiles();
  EXPECT_EQ(readingsCount(), 4);
}

TEST_F(OutputsCycle, RecordFolderGoneShowsD11AndANewFileGetsItsHeaderWhenItIsBack) {
  startRunning();
  runReading();
  ASSERT_EQ(recordLines().size(), 2);

  // With the record folder gone, recording stays on and each reading shows d11.
  ASSERT_TRUE(QDir(recordDir).removeRecursively());
  for (int i = 0; i < 2; ++i) {
    runReading();
    EXPECT_EQ(status2(), QStringLiteral("d11"));
    EXPECT_TRUE(form->RecordingOn);
  }
  EXPECT_FALSE(QFileInfo::exists(recordDir));
  EXPECT_EQ(readBytes(dataPath("Vyk_SLD.dat")).size(), kSldLength) << "the data files are written all the same";

  // Both gone: both codes.
  ASSERT_TRUE(QDir(dataDir).removeRecursively());
  runReading();
  // The record code comes first when both folders are missing.
  EXPECT_EQ(status2(), QStringLiteral("d11 c51"));

  ASSERT_TRUE(QDir().mkpath(recordDir));
  ASSERT_TRUE(QDir().mkpath(dataDir));
  runReading();
  EXPECT_EQ(status2(), QString());
  const QStringList lines = recordLines();
  // The recreated folder gets a new file: its header plus this reading's line.
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Date\",")));
  expectDataFiles();
  runReading();
  EXPECT_EQ(recordLines().size(), 3);
  // Six readings in all: one before the removal, two without the record folder, one with both
  // folders gone, and two after they came back.
  EXPECT_EQ(readingsCount(), 6);
}

TEST_F(OutputsCycle, ARecordFileThatCannotBeOpenedShowsD13UntilItCan) {
  startRunning();
  runReading();
  // The record path taken by a folder.
  ASSERT_TRUE(QFile::remove(recordPath()));
  // A folder now sits at the record file's path, so opening the file fails with d13 while the
  // folder exists.
  ASSERT_TRUE(QDir().mkpath(recordPath()));
  for (int i = 0; i < 2; ++i) {
    runReading();
    EXPECT_EQ(status2(), QStringLiteral("d13"));
  }
  expectDataFiles();
  // Once the folder is removed, the next reading makes a new record file with its header.
  ASSERT_TRUE(QDir(recordPath()).removeRecursively());
  runReading();
  EXPECT_EQ(status2(), QString());
  const QStringList lines = recordLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Date\",")));
}

}  // namespace
