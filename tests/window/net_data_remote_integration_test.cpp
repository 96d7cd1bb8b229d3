// The REMOTE role's cycle against a real network data file written by the
// test: taking current data, the failure path, old and stale data, files
// that are no record, the re-entry guard while a read waits, and the reload
// of the MASTER's constants. Every finished cycle's outputs tell one story.

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>
#include <limits>
#include <random>

#include "settings/settings_panel_rules.h"
#include "measure/classification.h"
#include "window/cycle_view.h"
#include "window/form_outputs_snapshot.h"
#include "outputs/net_data_file.h"
#include "outputs/net_data_file_remote.h"
#include "outputs/output_format.h"
#include "platform/atomic_file.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/cycle_end_order.h"
#include "tests/support/master_record.h"
#include "tests/support/test_env.h"

using namespace vyk;
using vyk::test::LinkWindowTest;

namespace {

constexpr qint64 kStartMs = 1709647509000;  // 5 March 2024, 14:05:09 UTC

struct RemoteCycle : LinkWindowTest {
  QString folder;
  qint64 nowMs = kStartMs;
  int comTimeout = 60;
  QStringList steps;

  double dayNow() const { return dayNumberOf(QDateTime::fromMSecsSinceEpoch(nowMs)); }
  QString filePath() const { return folder + QStringLiteral("/Vyk_NBNetData.dat"); }
  QString outFolder() const { return folder + QStringLiteral("/out"); }

  // The MASTER's record, stamped `secondsAgo` before now.
  NetDataRecord record(double secondsAgo = 0) const { return test::masterRecord(dayNow() - secondsAgo / 86400.0); }
  void writeRecord(const NetDataRecord& r) {
    QString error;
    ASSERT_TRUE(platform::writeFileAtomically(filePath(), encodeNetDataFile(r), &error)) << qPrintable(error);
  }

  // Starts the REMOTE; with a first record of that age (seconds) in place
  // when one is given.
  void startRemote(double firstRecordAge = -1) {
    folder = test::tempRoot() + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(folder));
    if (firstRecordAge >= 0) writeRecord(record(firstRecordAge));
    store("Electrical", "Initiliazed", QStringLiteral("1"));
    store("COMMFile", "NBRole0", QStringLiteral("False"));
    store("COMMFile", "NBRole1", QStringLiteral("True"));
    store("COMMFile", "NetFilePathRemote", folder);
    ASSERT_TRUE(QDir().mkpath(outFolder()));
    store("COMMFile", "PathNameCCDAP4", outFolder());
    store("COMMFile", "FileNameCCDAP4", QStringLiteral("Vyk_SLD.dat"));
    store("Communication", "COMTimeout", QString::number(comTimeout));
    store("Limit", "UnitsSpeed0", QStringLiteral("False"));
    store("Limit", "UnitsSpeed2", QStringLiteral("True"));
    loadWindow([this](VykNimbrelForm& f) { f.core().clock().setWall([this] { return nowMs; }); });
    ASSERT_TRUE(form->outputsView().setupNetwork().NBRole[1]->isChecked());
    ASSERT_EQ(speedUnitCode(form->settingsModel()), QStringLiteral("m"));
    ASSERT_EQ(temperatureUnitCode(form->settingsModel()), QStringLiteral("C"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().initializationRunning(); }, 3000));
    QObject::connect(&form->core().cycle(), &StationCycle::cycleFinished,
                     [this](qint64, const CycleFinishSteps& ran) { steps << test::stepNames(ran); });
    // Start runs the first cycle at once.
    form->core().cycle().ButtSTART_Click();
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
  }
  // One period; the steps its finish ran.
  QStringList period() {
    steps.clear();
    runPeriod();
    return steps;
  }
  QString status1() const { return form->cycleView().statusLines().StatusBar->text().trimmed(); }
  QString status2() const { return form->cycleView().statusLines().StatusBar2->text().trimmed(); }
  bool status2Has(const char* code) const {
    return status2().split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(QLatin1String(code));
  }

  QByteArray outFile(const char* name) const {
    QFile f(outFolder() + QLatin1Char('/') + QLatin1String(name));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }
  // The latest cycle's outputs agree: the single-line record's seconds since
  // good data and UNSAFE flags, the JSON's "safe" and the window's answers
  // to a client; and no good data means UNSAFE. Returns the decision.
  bool expectOneStory() const {
    const bool unsafe = form->core().station().safety.Value_Unsafe;
    const qint32 seconds = form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs());
    const QByteArray sld = outFile("Vyk_SLD.dat");
    EXPECT_EQ(sld.size(), 104);
    EXPECT_EQ(sld.mid(74, 6), seconds == 1000 ? QByteArray("01000 ") : QByteArray("00003 ")) << sld.constData();
    EXPECT_EQ(sld.mid(101, 3), unsafe ? QByteArray("1 1") : QByteArray("0 0")) << sld.constData();
    const QJsonObject json = QJsonDocument::fromJson(outFile("vyk_json.dat")).object();
    EXPECT_EQ(json.value(QStringLiteral("safe")).toInt(-1), unsafe ? 0 : 1);
    EXPECT_EQ(json.value(QStringLiteral("slddata")).toString().left(104), QString::fromLatin1(sld));
    EXPECT_TRUE(seconds != 1000 || unsafe) << "no good data, yet SAFE: " << sld.constData();
    return unsafe;
  }
};

TEST_F(RemoteCycle, FirstReadWithoutAFileStoresTheMarkersAndDecidesOnThem) {
  startRemote();
  const QStringList s = steps;
  EXPECT_TRUE(s.contains(QStringLiteral("EvaluateSafety"))) << qPrintable(s.join(','));
  EXPECT_FALSE(s.contains(QStringLiteral("WriteNetDataFile")));
  EXPECT_EQ(form->core().station().readings.Value_Temp, 999.0);
  EXPECT_EQ(form->core().station().readings.Value_Cloud, 99900.0);
  EXPECT_EQ(form->core().station().readings.Value_Day, 99999.0);
  EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, kLevelUnknown);
  EXPECT_EQ(form->core().station().conditions.Vyk_RainCondition, kLevelUnknown);
  EXPECT_NEAR(form->core().station().run.LastReading, dayNow() - 1, 1e-6);
  EXPECT_EQ(status1(), QStringLiteral("Error accessing MASTER data file"));
  EXPECT_EQ(status2(), QStringLiteral("r31"));
  EXPECT_TRUE(form->core().station().run.XFERFileErr);
  EXPECT_TRUE(form->outputsView().setupNetwork().ButtReload->isHidden());
}

TEST_F(RemoteCycle, CurrentDataAreTakenInTheLocalUnits) {
  startRemote(5);
  const QStringList s = steps;
  EXPECT_TRUE(s.contains(QStringLiteral("EvaluateSafety"))) << qPrintable(s.join(','));
  EXPECT_NEAR(form->core().station().readings.Value_Temp, 10.0, 1e-9);
  EXPECT_NEAR(form->core().station().readings.Value_CloudRaw, -10.0, 1e-9);
  EXPECT_NEAR(form->core().station().unit.Value_Wind, 5.0, 1e-9);
  EXPECT_NEAR(form->core().station().unit.Value_Gust, 10.0, 1e-9);
  EXPECT_EQ(form->core().station().readings.Value_Rain, 3400.0);
  EXPECT_EQ(form->core().station().unit.HumiditySensorState, 0);
  EXPECT_EQ(form->cycleView().statusLines().LblHeating->text(), QStringLiteral(" Heating 10%"));
  EXPECT_NE(form->core().station().conditions.Vyk_CloudCondition, kLevelUnknown);
  EXPECT_FALSE(form->core().station().run.XFERFileErr);
  EXPECT_NE(status2(), QStringLiteral("r31"));
  EXPECT_FALSE(form->outputsView().setupNetwork().ButtReload->isHidden());
}

TEST_F(RemoteCycle, AShortFileIsAFailedReadNotZeros) {
  startRemote(5);
  const double ambient = form->core().station().readings.Value_Temp;
  {
    QFile f(filePath());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(encodeNetDataFile(record(0)).left(600));
  }
  nowMs += 10000;
  const QStringList s = period();
  // The last good data are 15 s old: they stand, the error shows, and the
  // cycle ends without a decision, its files written.
  EXPECT_FALSE(s.contains(QStringLiteral("EvaluateSafety"))) << qPrintable(s.join(','));
  EXPECT_FALSE(s.contains(QStringLiteral("conversions"))) << qPrintable(s.join(','));
  EXPECT_TRUE(s.contains(QStringLiteral("WriteOutputFiles"))) << qPrintable(s.join(','));
  EXPECT_EQ(form->core().station().readings.Value_Temp, ambient);
  EXPECT_EQ(status1(), QStringLiteral("Error accessing MASTER data file"));
  EXPECT_EQ(status2(), QStringLiteral("r31"));
  EXPECT_TRUE(form->core().station().run.XFERFileErr);
  // The decision on the last good data stands; a client is told how long
  // ago they were read, in the files too.
  EXPECT_FALSE(form->core().station().safety.Value_Unsafe);
  EXPECT_EQ(form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs()), 10);
  EXPECT_EQ(outFile("Vyk_SLD.dat").mid(74, 6), QByteArray("00010 "));
}

TEST_F(RemoteCycle, OldDataAreNoDataAndUnsafeInEveryOutputOfTheirFirstCycle) {
  startRemote(5);
  ASSERT_NE(form->core().station().conditions.Vyk_CloudCondition, kLevelUnknown);
  ASSERT_FALSE(expectOneStory());
  // The MASTER stops writing; 70 s later its record is older than COMTimeout.
  nowMs += 70000;
  QStringList s = period();
  EXPECT_TRUE(status2Has("w42")) << qPrintable(status2());
  EXPECT_EQ(status1(), QStringLiteral("Reading is 75 sec wrong"));
  EXPECT_TRUE(form->core().station().run.XFERFileErr);
  // At once: every reading Unknown, decided on, and every output says so.
  EXPECT_TRUE(s.contains(QStringLiteral("EvaluateSafety"))) << qPrintable(s.join(','));
  EXPECT_TRUE(s.contains(QStringLiteral("WriteOutputFiles")));
  EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, kLevelUnknown);
  EXPECT_EQ(form->core().station().conditions.Vyk_RainCondition, kLevelUnknown);
  EXPECT_EQ(form->core().station().readings.Value_Temp, 999.0);
  EXPECT_EQ(form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs()), 1000);
  EXPECT_TRUE(expectOneStory());
  nowMs += 10000;
  period();
  EXPECT_TRUE(expectOneStory());
  // The MASTER writes again: current data at once.
  writeRecord(record(1));
  s = period();
  EXPECT_TRUE(s.contains(QStringLiteral("EvaluateSafety")));
  EXPECT_NE(form->core().station().conditions.Vyk_CloudCondition, kLevelUnknown);
  EXPECT_FALSE(form->core().station().run.XFERFileErr);
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 0);
  EXPECT_EQ(form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs()), 3);
  EXPECT_FALSE(expectOneStory());
}

// A good file, then one that is no record, and the MASTER writes no more:
// the bad file is a failed read, never data. Once the good data are older
// than COMTimeout the REMOTE is UNSAFE within UnknownRS232NoError periods.
TEST_F(RemoteCycle, AFileThatIsNoRecordIsAFailedReadAndTheRemoteTurnsUnsafe) {
  const struct {
    const char* what;
    QByteArray (*bytes)(const RemoteCycle&);
  } cases[] = {
      {"NaN stamp",
       [](const RemoteCycle& t) {
         NetDataRecord r = t.record(0);
         r.LastReading = std::numeric_limits<double>::quiet_NaN();
         return encodeNetDataFile(r);
       }},
      {"stamp past the year 9999",
       [](const RemoteCycle& t) {
         NetDataRecord r = t.record(0);
         r.LastReading = 1e19;
         return encodeNetDataFile(r);
       }},
      {"random bytes",
       [](const RemoteCycle&) {
         std::mt19937 random(25);
         QByteArray b(620, Qt::Uninitialized);
         for (char& c : b) c = static_cast<char>(random() & 0xFF);
         return b;
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    startRemote(0);
    ASSERT_FALSE(expectOneStory());
    const double ambient = form->core().station().readings.Value_Temp;
    {
      QFile f(filePath());
      ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
      ASSERT_EQ(f.write(c.bytes(*this)), 620);
    }
    const int unknownAfter = static_cast<int>(form->settingsPanel().limits().UnknownRS232NoError->Value());
    int periodsPastTimeout = 0;
    for (int i = 0; i < 20 && periodsPastTimeout < unknownAfter; ++i) {
      nowMs += 10000;
      period();
      EXPECT_EQ(status1(), QStringLiteral("Error accessing MASTER data file"));
      EXPECT_TRUE(std::isfinite(form->core().station().run.LastReading));
      // Nothing of the bad file is taken: the good reading or the marker.
      EXPECT_TRUE(form->core().station().readings.Value_Temp == ambient || form->core().station().readings.Value_Temp == 999.0)
          << form->core().station().readings.Value_Temp;
      if ((nowMs - kStartMs) / 1000 > comTimeout) ++periodsPastTimeout;
      if (form->core().station().safety.Value_Unsafe) break;
    }
    EXPECT_TRUE(form->core().station().safety.Value_Unsafe);
    EXPECT_EQ(form->core().station().SecondsSinceGoodData(form->core().stationSettings(), form->core().clock().wallMs()), 1000);
    EXPECT_TRUE(expectOneStory());
    TearDown();
    nowMs = kStartMs;
  }
}

TEST_F(RemoteCycle, AnUnchangedStampTurnsStaleAfterTenReadsAndFiveMinutes) {
  comTimeout = 900;
  startRemote(0);
  ASSERT_EQ(form->settingsPanel().setupDevice().COMTimeout->Value(), 900);
  for (int i = 1; i <= 10; ++i) {
    nowMs += 25000;
    period();
    EXPECT_NE(form->core().station().readings.Value_Cloud, 99900.0) << i;
  }
  EXPECT_EQ(form->core().station().run.StaleCount, 10);
  nowMs += 60000;  // 310 s old
  period();
  EXPECT_EQ(form->core().station().readings.Value_CloudRaw, 99900.0);
  EXPECT_EQ(form->core().station().readings.Value_Rain, -10.0);
  EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, kLevelUnknown);
}

TEST_F(RemoteCycle, APeriodWhileAReadWaitsIsSkippedAndAStopEndsTheRead) {
  startRemote(0);
  form->core().cycle().TimerGraph_Timer();
  ASSERT_TRUE(form->core().remoteReader().pending());
  EXPECT_TRUE(form->core().station().cycle.CycleBusy);
  // The window goes on handling events meanwhile; a second cycle start is
  // skipped.
  QTest::qWait(50);
  form->core().cycle().TimerGraph_Timer();
  EXPECT_TRUE(form->core().remoteReader().pending());
  form->core().cycle().ButtStop_Click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, 3000));
  EXPECT_FALSE(form->core().remoteReader().pending());
  EXPECT_FALSE(form->core().station().cycle.CycleBusy);
}

TEST_F(RemoteCycle, ReloadWritesTheMastersConstantsThroughTheirHandlers) {
  startRemote(0);
  ASSERT_FALSE(form->outputsView().setupNetwork().ButtReload->isHidden());
  form->outputsView().setupNetwork().ButtReload->click();
  EXPECT_EQ(form->settingsPanel().setupDevice().CloudTempK1->Value(), 30);
  EXPECT_EQ(form->settingsPanel().setupDevice().CloudTempK5->Value(), 95);
  // 50 °F on the MASTER is 10 °C here; its handler copies it into the top
  // cloud threshold.
  EXPECT_EQ(form->settingsPanel().limits().UnknowCloudGT->Value(), 10);
  EXPECT_EQ(form->settingsPanel().limits().CloudLimit[2]->Value(), 10);
  EXPECT_EQ(form->settingsPanel().limits().UnknowRainLT->Value(), 900);
  EXPECT_EQ(form->settingsPanel().limits().UnknownDayGT->Value(), 40000);
}

}  // namespace
