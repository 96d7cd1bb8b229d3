// The files a running station core writes at the end of every read cycle,
// against the simulated unit: the record file, the single-line data files,
// the JSON status file and the debug dump, in the folders of the stored
// settings; the status codes while a folder is gone, and the recovery when it
// is back. No Qt Widgets are linked (the status line that shows the codes is
// the window's: tests/window/form_outputs_ui_test.cpp).

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <functional>
#include <optional>

#include "automation/member_values.h"
#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "platform/atomic_file_fault.h"

#include "tests/outputs/output_test_support.h"
#include "tests/support/cycle_end_order.h"
#include "tests/support/headless_core.h"
#include "tests/support/test_env.h"

using namespace vyk;
using vyk::test::readBytes;
using vyk::test::tempRoot;
using vyk::test::waitUntil;

namespace {

constexpr int kSldLength = 104;
constexpr int kSldExtLength = 111;


struct OutputsCycle : test::HeadlessCoreTest {
  QStringList steps;
  // Runs on the new core before its load (e.g. to give it the test's clocks).
  std::function<void(StationCore&)> beforeLoad;

  // Recording and the device started by the start option, files in the
  // test's own folders; the periods are then driven by the test.
  void startRunning(int saveEvery = 1, sim::Scenario scenario = {}, bool lastReadingOnly = false) {
    startUnit(std::move(scenario));
    ASSERT_NO_FATAL_FAILURE(storeStartsRecording());
    store("Window", "FreqSave", QString::number(saveEvery));
    store("Window", "LastReadOnly", lastReadingOnly ? QStringLiteral("1") : QStringLiteral("0"));
    // A single-line file left from an earlier run.
    vyk::test::writeBytes(dataPath("Vyk_SLD.dat"), QByteArray(kSldLength, 'x'));
    loadCore(beforeLoad);
    QObject::connect(&core->cycle(), &StationCycle::cycleFinished,
                     [this](qint64, const CycleFinishSteps& ran) { steps << test::stepNames(ran); });
    core->cycle().TimerInitialization_Timer();
    ASSERT_TRUE(core->cycle().TimerCommOn.isActive()) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(core->outputs().recordingOn()) << "recording was not started by the start option";
    ASSERT_EQ(settings.text(QStringLiteral("LblPathName.Caption")), recordDir);
    ASSERT_EQ(settings.text(QStringLiteral("LblPathNameCCDAP4.Caption")), dataDir);
  }

  // A full reading cycle (the one after the version cycle learns the
  // anemometer, so every one here is complete).
  void runReading() {
    steps.clear();
    runPeriod();
    ASSERT_TRUE(steps.contains(QStringLiteral("counters"))) << "the cycle did not finish as a reading: "
                                                          << qPrintable(steps.join(QLatin1Char(',')));
  }

  QString recordPath() const { return recordDir + QStringLiteral("/night.csv"); }
  QStringList recordLines() const {
    QStringList lines = QString::fromLatin1(readBytes(recordPath())).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  QString dataPath(const char* name) const { return dataDir + QLatin1Char('/') + QLatin1String(name); }
  // The status codes of the latest period, each once: what the cycle shows on
  // the second status line as it starts (nothing, or the codes of missing
  // scripts), then each code the outputs and the graphs report.
  QString status2() const {
    return core->station().shown().StatusBar2.split(QLatin1Char(' '), Qt::SkipEmptyParts).join(QLatin1Char(' '));
  }
  int readingsCount() const { return core->station().counters.ReadingCount; }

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
    EXPECT_EQ(json.value(QStringLiteral("nbinfo")).toString(), QStringLiteral("Serial: 1234, FW: 5.82"));
    const QString dump = QString::fromLatin1(readBytes(dataPath("DebugData.txt")));
    EXPECT_TRUE(dump.startsWith(QStringLiteral("Vyk Nimbrel debug information"))) << qPrintable(dump.left(80));
    EXPECT_TRUE(dump.contains(QStringLiteral("Serial num [1234] fw version [5.82]"))) << qPrintable(dump);
    EXPECT_TRUE(dump.contains(QStringLiteral("Output directory [") + dataDir + QLatin1Char(']')));
    EXPECT_TRUE(dump.contains(QStringLiteral(" port [COM1]\r\n")));
    EXPECT_TRUE(dump.trimmed().endsWith(QStringLiteral("debug information end ----------------------------")));
  }

  QJsonObject jsonObject() const {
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
  EXPECT_FALSE(QFileInfo::exists(dataPath("Vyk_SLD.dat"))) << "the start deletes the file of the last run";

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
  EXPECT_TRUE(QDir(dataDir).entryList(QDir::Files).size() == 5) << qPrintable(QDir(dataDir).entryList().join(' '));
}

// The disk takes no new file from before the start: the files of the last
// run (one of them a JSON file that says SAFE) are gone at the start and stay
// gone, and standard error says why each one is not written.
TEST_F(OutputsCycle, ADiskFullFromTheStartLeavesNoFileOfTheLastRun) {
  const char* names[] = {"Vyk_SLD.dat", "Vyk_SLDs.dat", "CS-Vyk_SLD.dat", "vyk_json.dat", "DebugData.txt"};
  // Full once the test's settings are stored, before the core loads them.
  std::optional<platform::ScopedWriteFault> full;
  beforeLoad = [&](StationCore&) {
    full.emplace();
    // Long enough for any new content to fit over them.
    vyk::test::writeBytes(dataPath("vyk_json.dat"), "{\r\n\"safe\" : 1\r\n}\r\n" + QByteArray(4000, ' '));
    vyk::test::writeBytes(dataPath("Vyk_SLDs.dat"), QByteArray(101, 'x') + "0 0" + QByteArray(4000, ' '));
    vyk::test::writeBytes(dataPath("CS-Vyk_SLD.dat"), QByteArray(101, 'x') + "0 0" + QByteArray(4000, ' '));
    vyk::test::writeBytes(dataPath("DebugData.txt"), "Safe [1]\r\n" + QByteArray(8000, ' '));
  };
  startRunning();
  for (const char* name : names) EXPECT_FALSE(QFileInfo::exists(dataPath(name))) << name << " is deleted at the start";

  testing::internal::CaptureStderr();
  runReading();
  const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
  EXPECT_EQ(recordLines().size(), 2) << "the cycle went on";
  EXPECT_TRUE(status2().contains(QStringLiteral("c51"))) << qPrintable(status2());
  for (const char* name : names) {
    EXPECT_FALSE(QFileInfo::exists(dataPath(name))) << name;
    EXPECT_TRUE(err.contains(dataPath(name) + QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOSPC)) +
                             QStringLiteral("; there is no old file")))
        << name << " in " << qPrintable(err);
  }
}

// The disk fills up during the night, then clouds and rain come: each file
// that said SAFE is written over in place or removed, standard error says
// which, and what is left says UNSAFE as the decision does.
TEST_F(OutputsCycle, ADiskThatFillsUpLeavesNoSafeBehind) {
  startRunning();
  runReading();
  runReading();
  ASSERT_FALSE(core->station().safety.Value_Unsafe);
  ASSERT_EQ(jsonObject().value(QStringLiteral("safe")).toInt(), 1);

  std::optional<platform::ScopedWriteFault> full;
  full.emplace();
  unit->updateScenario([](sim::Scenario& s) {
    s.skyTemp = 5;
    s.rainFrequency = 2000;
  });
  testing::internal::CaptureStderr();
  runReading();
  const QString err = QString::fromStdString(testing::internal::GetCapturedStderr());
  ASSERT_TRUE(core->station().safety.Value_Unsafe);
  EXPECT_TRUE(status2().contains(QStringLiteral("c51"))) << qPrintable(status2());
  for (const char* name : {"Vyk_SLD.dat", "Vyk_SLDs.dat", "CS-Vyk_SLD.dat", "vyk_json.dat", "DebugData.txt"}) {
    SCOPED_TRACE(name);
    const QString path = dataPath(name);
    QString said;
    for (const QString& line : err.split(QLatin1Char('\n')))
      if (line.contains(path + QStringLiteral(": "))) said = line;
    ASSERT_FALSE(said.isEmpty()) << qPrintable(err);
    const char* fate = QFileInfo::exists(path) ? "in place" : "removed";
    EXPECT_TRUE(said.contains(QLatin1String(fate))) << qPrintable(said);
  }
  // The single-line files keep their length: always written over in place.
  for (const char* name : {"Vyk_SLD.dat", "Vyk_SLDs.dat", "CS-Vyk_SLD.dat"})
    EXPECT_EQ(QString::fromLatin1(readBytes(dataPath(name))).mid(101, 3), QStringLiteral("1 1")) << name;
  if (QFileInfo::exists(dataPath("vyk_json.dat"))) {
    EXPECT_EQ(jsonObject().value(QStringLiteral("safe")).toInt(-1), 0);
  }
  if (QFileInfo::exists(dataPath("DebugData.txt"))) {
    EXPECT_TRUE(QString::fromLatin1(readBytes(dataPath("DebugData.txt"))).contains(QStringLiteral("\r\nSafe [0]\r\n")));
  }

  // Room again: every file is replaced whole once more.
  full.reset();
  runReading();
  expectDataFiles();
  EXPECT_EQ(jsonObject().value(QStringLiteral("safe")).toInt(), 0);
}

// The scenario's night (sky -25, ambient 10, rain sensor 3400 Hz: clear, dry,
// dark, calm, SAFE), then clouds and rain: the files say what the unit
// measured and what was decided.
TEST_F(OutputsCycle, TheFilesHoldTheScenariosValuesAndTheDecision) {
  startRunning();
  runReading();
  runReading();
  const double sky = core->station().readings.Value_Cloud;
  ASSERT_LT(sky, -25) << "the sky temperature is corrected for the ambient one";
  const QString skyText = QString::number(sky, 'f', 1);

  QString sld = QString::fromLatin1(readBytes(dataPath("Vyk_SLD.dat")));
  ASSERT_EQ(sld.size(), kSldLength);
  EXPECT_EQ(sld.mid(23, 4), QStringLiteral("C K "));
  EXPECT_EQ(sld.mid(27, 7), skyText.rightJustified(6) + QLatin1Char(' '));
  EXPECT_EQ(sld.mid(34, 7), QStringLiteral("  10.0 "));  // ambient
  EXPECT_EQ(sld.mid(41, 7), QStringLiteral("  10.0 "));  // infrared sensor
  EXPECT_EQ(sld.mid(55, 4), QStringLiteral(" 60 "));     // humidity
  EXPECT_EQ(sld.mid(70, 4), QStringLiteral("0 0 "));     // dry
  EXPECT_EQ(sld.mid(74, 6), QStringLiteral("00003 "));   // good data of this cycle
  EXPECT_EQ(sld.mid(93, 11), QStringLiteral("1 1 1 1 0 0")) << "clear, calm, dry, dark, SAFE";
  EXPECT_EQ(QString::fromLatin1(readBytes(dataPath("CS-Vyk_SLD.dat"))).mid(34, 7), QStringLiteral("  10,0 "));

  QJsonObject json = jsonObject();
  EXPECT_DOUBLE_EQ(json.value(QStringLiteral("clouds")).toDouble(), skyText.toDouble());
  EXPECT_DOUBLE_EQ(json.value(QStringLiteral("rawir")).toDouble(), -25.0);
  EXPECT_DOUBLE_EQ(json.value(QStringLiteral("temp")).toDouble(), 10.0);
  EXPECT_EQ(json.value(QStringLiteral("rain")).toInt(), 3400);
  EXPECT_DOUBLE_EQ(json.value(QStringLiteral("hum")).toDouble(), 60.0);
  EXPECT_DOUBLE_EQ(json.value(QStringLiteral("abspress")).toDouble(), 1013.25);
  for (const char* key : {"cloudsSafe", "rainSafe", "lightSafe", "windSafe", "humSafe"})
    EXPECT_EQ(json.value(QLatin1String(key)).toString(), QStringLiteral("Safe")) << key;
  EXPECT_EQ(json.value(QStringLiteral("safe")).toInt(), 1);
  EXPECT_EQ(json.value(QStringLiteral("switch")).toInt(), 1) << "the relay is opened";
  EXPECT_EQ(json.value(QStringLiteral("slddata")).toString().left(kSldLength).mid(27, 20), sld.mid(27, 20));

  const QString dump = QString::fromLatin1(readBytes(dataPath("DebugData.txt")));
  EXPECT_TRUE(dump.contains(QStringLiteral("* Clouds:       -2500 -2500 -2500 -2500 -2500 [-25]-> adjusted sky temp: ["))) << qPrintable(dump);
  EXPECT_TRUE(dump.contains(QStringLiteral("* Rain sensor:  3400 3400 3400 3400 3400 [3400]\r\n")));
  EXPECT_TRUE(dump.contains(QStringLiteral("\r\nSafe [1]\r\n")));

  QStringList header = recordLines().first().split(QStringLiteral("\","));
  QStringList line = recordLines().last().split(QStringLiteral("\","));
  auto column = [&](const char* name) {
    const qsizetype i = header.indexOf(QLatin1Char('"') + QLatin1String(name));
    return i < 0 || i >= line.size() ? QStringLiteral("<missing>") : line[i].mid(1);
  };
  EXPECT_EQ(column("Cloud Condition"), QStringLiteral("Clear"));
  EXPECT_EQ(column("Rain Condition"), QStringLiteral("Dry"));
  EXPECT_EQ(column("Brightness Condition"), QStringLiteral("Dark"));
  EXPECT_EQ(column("Cloud Value"), skyText);
  EXPECT_EQ(column("Ambient Temperature"), QStringLiteral("10.0"));
  EXPECT_EQ(column("Rain Value"), QStringLiteral("3400"));
  EXPECT_EQ(column("Raw IR Temperature"), QStringLiteral("-25.0"));
  EXPECT_EQ(column("Safe Status"), QStringLiteral("Safe"));

  // Clouds and rain arrive: UNSAFE at once, in every file.
  unit->updateScenario([](sim::Scenario& s) {
    s.skyTemp = 5;
    s.rainFrequency = 2000;
  });
  runReading();
  ASSERT_TRUE(core->station().safety.Value_Unsafe);
  sld = QString::fromLatin1(readBytes(dataPath("Vyk_SLD.dat")));
  EXPECT_EQ(sld.mid(70, 4), QStringLiteral("2 2 "));
  EXPECT_EQ(sld.mid(93, 11), QStringLiteral("3 1 3 1 1 1")) << "overcast, calm, rain, dark, UNSAFE";
  json = jsonObject();
  EXPECT_DOUBLE_EQ(json.value(QStringLiteral("rawir")).toDouble(), 5.0);
  EXPECT_EQ(json.value(QStringLiteral("rain")).toInt(), 2000);
  EXPECT_EQ(json.value(QStringLiteral("rainSafe")).toString(), QStringLiteral("Unsafe"));
  EXPECT_EQ(json.value(QStringLiteral("safe")).toInt(), 0);
  EXPECT_TRUE(QString::fromLatin1(readBytes(dataPath("DebugData.txt"))).contains(QStringLiteral("\r\nSafe [0]\r\n")));
  header = recordLines().first().split(QStringLiteral("\","));
  line = recordLines().last().split(QStringLiteral("\","));
  EXPECT_EQ(column("Cloud Condition"), QStringLiteral("Overcast"));
  EXPECT_EQ(column("Rain Condition"), QStringLiteral("Rain"));
  EXPECT_EQ(column("Rain Value"), QStringLiteral("2000"));
  EXPECT_EQ(column("Safe Status"), QStringLiteral("Unsafe"));
}

// Start, SAFE, UNSAFE, SAFE again, on the test's clocks: the debug dump's
// "Last unsafe:" line always holds the time of the latest change, written in
// the cycle that made it, while the decision flags of every file follow.
TEST_F(OutputsCycle, LastUnsafeLineHoldsTheTimeOfTheLatestChange) {
  double steadyMs = 5'000'000;
  qint64 wallMs = QDateTime(QDate(2024, 3, 5), QTime(22, 0, 0)).toMSecsSinceEpoch();
  beforeLoad = [&](StationCore& c) {
    c.alarms().setSteadyClock([&] { return steadyMs; });
    c.clock().setWall([&] { return wallMs; });
  };
  startRunning();
  settings.setValue(QStringLiteral("SafeDelayVal.Value"), 0);
  auto reading = [&](const char* trace) {
    SCOPED_TRACE(trace);
    steadyMs += 10'000;
    wallMs += 10'000;
    runReading();
  };
  auto dumpLine = [&](const QString& start) {
    for (const QString& line : QString::fromLatin1(readBytes(dataPath("DebugData.txt"))).split(QStringLiteral("\r\n")))
      if (line.startsWith(start)) return line.mid(start.size());
    return QStringLiteral("<no line>");
  };
  auto expectDecision = [&](bool unsafe, const QString& changedAt) {
    EXPECT_EQ(core->station().safety.Value_Unsafe, unsafe);
    EXPECT_EQ(dumpLine(QStringLiteral("Last unsafe: ")), changedAt);
    EXPECT_EQ(dumpLine(QStringLiteral("Safe [")), unsafe ? QStringLiteral("0]") : QStringLiteral("1]"));
    EXPECT_EQ(jsonObject().value(QStringLiteral("safe")).toInt(), unsafe ? 0 : 1);
    EXPECT_EQ(QString::fromLatin1(readBytes(dataPath("Vyk_SLD.dat"))).mid(101, 3),
              unsafe ? QStringLiteral("1 1") : QStringLiteral("0 0"));
  };

  reading("the first decision after Start: SAFE, the delay counted as served");
  const QString safeAt = dumpLine(QStringLiteral("Local Time : "));
  EXPECT_TRUE(safeAt.endsWith(QStringLiteral("22:00:10"))) << qPrintable(safeAt);
  expectDecision(false, safeAt);

  unit->updateScenario([](sim::Scenario& s) {
    s.skyTemp = 5;
    s.rainFrequency = 2000;
  });
  reading("UNSAFE");
  const QString unsafeAt = dumpLine(QStringLiteral("Local Time : "));
  EXPECT_TRUE(unsafeAt.endsWith(QStringLiteral("22:00:20"))) << qPrintable(unsafeAt);
  expectDecision(true, unsafeAt);
  reading("still UNSAFE: no change");
  expectDecision(true, unsafeAt);

  unit->updateScenario([](sim::Scenario& s) {
    s.skyTemp = -25;
    s.rainFrequency = 3400;
  });
  reading("SAFE again");
  const QString safeAgainAt = dumpLine(QStringLiteral("Local Time : "));
  EXPECT_TRUE(safeAgainAt.endsWith(QStringLiteral("22:00:40"))) << qPrintable(safeAgainAt);
  expectDecision(false, safeAgainAt);
}

// A unit without humidity and pressure sensors but with a sky-quality
// sensor: the members of the missing sensors are left out, the JSON file is
// still one object, and the 111-character variant carries the sky quality.
TEST_F(OutputsCycle, AUnitWithoutHumidityAndPressureButWithSkyQuality) {
  sim::Scenario scenario;
  scenario.humiditySensor = sim::HumiditySensor::None;
  scenario.hasPressure = false;
  scenario.hasSkyQuality = true;
  startRunning(1, scenario);
  runReading();
  runReading();
  ASSERT_TRUE(core->station().unit.LightIsFrequency);
  const double mpsas = core->station().readings.Value_Day;
  ASSERT_GT(mpsas, 15);
  ASSERT_LT(mpsas, 25);

  const QString sld = QString::fromLatin1(readBytes(dataPath("Vyk_SLD.dat")));
  EXPECT_EQ(sld.mid(55, 11), QStringLiteral(" 50  -20.0 ")) << "humidity and dew point of an absent sensor";
  const QString ext = QString::fromLatin1(readBytes(dataPath("Vyk_SLDs.dat")));
  ASSERT_EQ(ext.size(), kSldExtLength);
  EXPECT_EQ(ext.mid(104), QStringLiteral("+%1").arg(mpsas, 0, 'f', 2).rightJustified(7));

  const QJsonObject json = jsonObject();
  for (const char* key : {"hum", "humSafe", "dewp", "abspress", "relpress", "pressureSafe", "light"})
    EXPECT_FALSE(json.contains(QLatin1String(key))) << key;
  EXPECT_NEAR(json.value(QStringLiteral("lightmpsas")).toDouble(), mpsas, 0.006);
  EXPECT_DOUBLE_EQ(json.value(QStringLiteral("rawir")).toDouble(), -25.0);
  const QString dump = QString::fromLatin1(readBytes(dataPath("DebugData.txt")));
  EXPECT_TRUE(dump.contains(QStringLiteral("\r\n* Humidity sensor not present\r\n")));
  EXPECT_TRUE(dump.contains(QStringLiteral("\r\n* Pressure sensor not present\r\n")));
  EXPECT_TRUE(dump.contains(QStringLiteral("\r\n* Sky Quality: ")));
}

// A unit that stops answering: the failed cycles that make the readings
// Unknown still write every file, and the JSON file stays valid.
TEST_F(OutputsCycle, AnUnansweringUnitIsWrittenAsUnknown) {
  startRunning();
  runReading();
  const int linesBefore = int(recordLines().size());
  removeDataFiles();
  sim::Faults silent;
  silent.silent = true;
  unit->setFaults(silent);
  steps.clear();
  core->cycle().TimerCommOn_Timer();
  ASSERT_TRUE(waitUntil([this] { return core->station().cycle.RS232ErrorCount >= 1; }, 6000)) << "no failed cycle";
  // The next period's failure, the second, makes the samples Unknown and
  // finishes the cycle.
  core->cycle().TimerCommOn_Timer();
  ASSERT_TRUE(waitUntil(
      [this] {
        return core->station().cycle.SamplesForcedUnknown && steps.contains(QStringLiteral("EvaluateSafety")) &&
               steps.last() == QStringLiteral("WriteOutputFiles");
      },
      6000));
  const QString sld = QString::fromLatin1(readBytes(dataPath("Vyk_SLD.dat")));
  ASSERT_EQ(sld.size(), kSldLength);
  EXPECT_EQ(sld.mid(74, 6), QStringLiteral("01000 ")) << "no good data";
  EXPECT_EQ(sld.mid(93, 2), QStringLiteral("0 ")) << "cloud level Unknown";
  EXPECT_EQ(sld.mid(97, 2), QStringLiteral("0 ")) << "rain level Unknown";
  EXPECT_EQ(sld.mid(101, 3), QStringLiteral("1 1")) << "Unknown is unsafe by the default setting";
  const QJsonObject json = jsonObject();
  EXPECT_EQ(json.value(QStringLiteral("cloudsSafe")).toString(), QStringLiteral("Unknown"));
  EXPECT_EQ(json.value(QStringLiteral("safe")).toInt(), 0);
  EXPECT_EQ(readBytes(dataPath("Vyk_SLDs.dat")).size(), kSldExtLength);
  // Every finish of the running device writes a line, the failed ones too.
  EXPECT_EQ(recordLines().size(), linesBefore + 2);
  const QStringList header = recordLines().first().split(QStringLiteral("\","));
  const QStringList line = recordLines().last().split(QStringLiteral("\","));
  const qsizetype cloud = header.indexOf(QStringLiteral("\"Cloud Condition"));
  const qsizetype safe = header.indexOf(QStringLiteral("\"Safe Status"));
  ASSERT_TRUE(cloud >= 0 && safe >= 0 && line.size() == header.size());
  EXPECT_EQ(line[cloud], QStringLiteral("\"Unknown"));
  EXPECT_EQ(line[safe], QStringLiteral("\"Unsafe"));
  unit->clearFaults();
}

TEST_F(OutputsCycle, SaveEveryThirdReadingWritesReadingsOneAndFour) {
  startRunning(3);
  ASSERT_EQ(core->outputs().recordEvery(), 3);
  const int expected[] = {2, 2, 2, 3};
  for (int reading = 1; reading <= 4; ++reading) {
    runReading();
    EXPECT_EQ(recordLines().size(), expected[reading - 1]) << reading;
    // The data files are written at every reading all the same.
    EXPECT_EQ(readBytes(dataPath("Vyk_SLD.dat")).size(), kSldLength) << reading;
  }
}

TEST_F(OutputsCycle, LastReadingOnlyHoldsTheHeaderAndTheLatestLine) {
  startRunning(1, {}, true);
  EXPECT_TRUE(readBytes(recordPath()).isEmpty()) << "the start leaves an empty file";
  for (int reading = 1; reading <= 2; ++reading) {
    runReading();
    const QStringList lines = recordLines();
    ASSERT_EQ(lines.size(), 2) << reading;
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Date\",")));
    EXPECT_EQ(lines[1].count(QStringLiteral("\",")), lines[0].count(QStringLiteral("\",")));
  }
  ASSERT_TRUE(QDir(recordDir).removeRecursively());
  runReading();
  const QString code = status2();
  EXPECT_TRUE(code == QStringLiteral("d11") || code == QStringLiteral("d13")) << qPrintable(code);
  EXPECT_FALSE(QFileInfo::exists(recordDir));
  ASSERT_TRUE(QDir().mkpath(recordDir));
  runReading();
  EXPECT_EQ(status2(), QString());
  EXPECT_EQ(recordLines().size(), 2);
}

TEST_F(OutputsCycle, DataFolderGoneShowsC51AndTheCycleGoesOnUntilItIsBack) {
  startRunning();
  runReading();
  ASSERT_EQ(status2(), QString());

  ASSERT_TRUE(QDir(dataDir).removeRecursively());
  for (int i = 0; i < 2; ++i) {
    runReading();
    EXPECT_EQ(status2(), QStringLiteral("c51"));
    EXPECT_TRUE(steps.contains(QStringLiteral("WriteOutputFiles")));
  }
  EXPECT_FALSE(QFileInfo::exists(dataDir)) << "nothing is made in place of a missing folder";
  EXPECT_EQ(readingsCount(), 3);
  EXPECT_EQ(recordLines().size(), 4) << "the record is written all the same";
  EXPECT_TRUE(core->cycle().TimerCommOn.isActive() || core->station().run.IsRunning);

  ASSERT_TRUE(QDir().mkpath(dataDir));
  runReading();
  EXPECT_EQ(status2(), QString());
  expectDataFiles();
  EXPECT_EQ(readingsCount(), 4);
}

// A core without a window keeps the output codes on its second status line
// just as a window shows them, so every reader of that line (the bus's
// Vyk_SafeDelayMsg) says the same with or without a window.
TEST_F(OutputsCycle, AHeadlessCoreKeepsTheOutputCodesOnItsSecondStatusLine) {
  startRunning();
  runReading();
  ASSERT_EQ(core->station().shown().StatusBar2.trimmed(), QString());

  ASSERT_TRUE(QDir(recordDir).removeRecursively());
  ASSERT_TRUE(QDir(dataDir).removeRecursively());
  runReading();
  // The window's line shows "d11 c51" here (form_outputs_ui_test.cpp).
  EXPECT_EQ(core->station().shown().StatusBar2, QStringLiteral("d11 c51"));
  EXPECT_TRUE(automation::safeDelayMessage(core->alarms().safeDelayCaption(), core->station().shown().StatusBar,
                               core->station().shown().StatusBar2)
                  .endsWith(QStringLiteral("(d11 c51)")))
      << qPrintable(core->station().shown().StatusBar2);
}

TEST_F(OutputsCycle, RecordFolderGoneShowsD11AndANewFileGetsItsHeaderWhenItIsBack) {
  startRunning();
  runReading();
  ASSERT_EQ(recordLines().size(), 2);

  ASSERT_TRUE(QDir(recordDir).removeRecursively());
  for (int i = 0; i < 2; ++i) {
    runReading();
    EXPECT_EQ(status2(), QStringLiteral("d11"));
    EXPECT_TRUE(core->outputs().recordingOn());
  }
  EXPECT_FALSE(QFileInfo::exists(recordDir));
  EXPECT_EQ(readBytes(dataPath("Vyk_SLD.dat")).size(), kSldLength) << "the data files are written all the same";

  // Both gone: both codes.
  ASSERT_TRUE(QDir(dataDir).removeRecursively());
  runReading();
  EXPECT_EQ(status2(), QStringLiteral("d11 c51"));

  ASSERT_TRUE(QDir().mkpath(recordDir));
  ASSERT_TRUE(QDir().mkpath(dataDir));
  runReading();
  EXPECT_EQ(status2(), QString());
  const QStringList lines = recordLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Date\",")));
  expectDataFiles();
  runReading();
  EXPECT_EQ(recordLines().size(), 3);
  EXPECT_EQ(readingsCount(), 6);
}

TEST_F(OutputsCycle, ARecordFileThatCannotBeOpenedShowsD13UntilItCan) {
  startRunning();
  runReading();
  // A record file removed under the running recording starts again with
  // its header.
  ASSERT_TRUE(QFile::remove(recordPath()));
  runReading();
  EXPECT_EQ(status2(), QString());
  ASSERT_EQ(recordLines().size(), 2);
  EXPECT_TRUE(recordLines().first().startsWith(QStringLiteral("\"Date\",")));

  // The record path taken by a folder.
  ASSERT_TRUE(QFile::remove(recordPath()));
  ASSERT_TRUE(QDir().mkpath(recordPath()));
  for (int i = 0; i < 2; ++i) {
    runReading();
    EXPECT_EQ(status2(), QStringLiteral("d13"));
  }
  expectDataFiles();
  ASSERT_TRUE(QDir(recordPath()).removeRecursively());
  runReading();
  EXPECT_EQ(status2(), QString());
  const QStringList lines = recordLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Date\",")));
}

// One cycle, one time: with a wall clock that moves on 1.5 s at every
// reading, the record line, the single-line files, the JSON status file, the
// debug dump and the network data file of one cycle all carry the same time.
TEST_F(OutputsCycle, EveryFileOfACycleCarriesOneTime) {
  qint64 wallMs = QDateTime(QDate(2024, 3, 5), QTime(22, 0, 0)).toMSecsSinceEpoch();
  beforeLoad = [&](StationCore& c) {
    c.clock().setWall([&] {
      const qint64 ms = wallMs;
      wallMs += 1500;
      return ms;
    });
  };
  const QString netDir = tempRoot() + QStringLiteral("/net");
  ASSERT_TRUE(QDir().mkpath(netDir));
  store("COMMFile", "NetFilePath", netDir);
  startRunning();
  for (int reading = 1; reading <= 2; ++reading) {
    SCOPED_TRACE(reading);
    runReading();
    const QStringList header = recordLines().first().split(QStringLiteral("\","));
    const QStringList line = recordLines().last().split(QStringLiteral("\","));
    auto column = [&](const char* name) {
      const qsizetype i = header.indexOf(QLatin1Char('"') + QLatin1String(name));
      return i < 0 || i >= line.size() ? QStringLiteral("<missing>") : line[i].mid(1);
    };
    const QString sld = QString::fromLatin1(readBytes(dataPath("Vyk_SLD.dat")));
    ASSERT_EQ(sld.size(), kSldLength);
    // The record's time, to the second, is the single-line record's.
    const QString time = column("Time");
    EXPECT_EQ(sld.mid(11, 8), time) << "record and single-line record";
    EXPECT_EQ(sld.left(10), column("Date"));
    const QDateTime stamp(QDate::fromString(sld.left(10), QStringLiteral("yyyy-MM-dd")),
                          QTime::fromString(time, QStringLiteral("HH:mm:ss")));
    ASSERT_TRUE(stamp.isValid()) << qPrintable(sld.left(22));
    EXPECT_EQ(QString::fromLatin1(readBytes(dataPath("Vyk_SLDs.dat"))).left(23), sld.left(23));
    EXPECT_EQ(jsonObject().value(QStringLiteral("dateLocalTime")).toString(),
              stamp.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
    const QString dump = QString::fromLatin1(readBytes(dataPath("DebugData.txt")));
    EXPECT_TRUE(dump.contains(QStringLiteral("\r\nLocal Time : ") + stamp.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")) +
                              QStringLiteral("\r\n")))
        << qPrintable(dump.left(300));
    // The network data file's time stamp: the same clock reading.
    const auto net = decodeNetDataFile(readBytes(netDir + QStringLiteral("/Vyk_NBNetData.dat")));
    ASSERT_TRUE(net.has_value());
    EXPECT_NEAR(net->LastReading, sld.mid(80, 12).toDouble(), 0.6e-5) << "network file and single-line record";
    EXPECT_LT(std::abs(net->LastReading - dayNumberOf(stamp)) * 86400.0, 1.0) << "network file and record";
  }
}

}  // namespace
