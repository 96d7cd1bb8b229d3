// The program against the simulated sensor unit, read by a client on a
// session bus of the test's own: no output says SAFE with nothing behind it.
// A sky that no infrared thermometer reads is no clear sky; a stopped device
// (Stop, or the program's close) publishes UNSAFE with no good data, in the
// automation members and in the data files that other programs poll.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QTest>
#include <chrono>

#include "outputs/data_file_builder.h"
#include "tests/automation/bus_program_fixture.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

// Where the single-line records hold "seconds since good data".
constexpr int kSldSecondsSinceGoodData = 74;

struct NoSafeWithoutData : BusProgramOnUnit {
  bool safe() { return get(*nimbrel, QStringLiteral("Safe")).boolValue() != 0; }
  qint32 secondsSinceGoodData() { return get(*nimbrel, QStringLiteral("SecondsSinceGoodData")).i4(); }
  bool dataReady() { return get(*nimbrel, QStringLiteral("DataReady")).boolValue() != 0; }

  // Every single-line record (the three files and the JSON file's copy) and
  // the JSON file say `unsafe`, with `seconds` since good data ("00003" or
  // "01000").
  void expectFilesSay(bool unsafe, const char* seconds) {
    // The comma copy is written last, after the JSON file: wait until it is
    // the copy of the record beside it.
    const auto sameCycle = [&] {
      const QString sld = QString::fromLatin1(readFile(files->Sld)).left(vyk::kSldRecordLength);
      return QString::fromLatin1(readFile(files->SldComma)).left(vyk::kSldRecordLength).replace(QLatin1Char(','), QLatin1Char('.')) == sld;
    };
    EXPECT_TRUE(QTest::qWaitFor(sameCycle, 10000)) << "the comma copy is not of the cycle of the other files";
    const QByteArray status = readFile(files->Json);
    EXPECT_EQ(json(status).value(QStringLiteral("safe")).toInt(), unsafe ? 0 : 1) << status.constData();
    const QString sldExt = json(status).value(QStringLiteral("slddata")).toString();
    for (const QString& record : {QString::fromLatin1(readFile(files->Sld)), QString::fromLatin1(readFile(files->SldExt)),
                                  QString::fromLatin1(readFile(files->SldComma)), sldExt}) {
      ASSERT_GE(record.size(), vyk::kSldRecordLength) << qPrintable(record);
      EXPECT_EQ(record.mid(kSldSecondsSinceGoodData, 5), QLatin1String(seconds)) << qPrintable(record);
      EXPECT_EQ(record.mid(vyk::kSldRecordLength - 3, 3), unsafe ? QStringLiteral("1 1") : QStringLiteral("0 0"))
          << qPrintable(record);
    }
  }
  double cloudsOf(const QByteArray& status) { return json(status).value(QStringLiteral("clouds")).toDouble(); }
};

// The sky is overcast at the start, which the default unsafe levels make
// UNSAFE.
struct OvercastStart : NoSafeWithoutData {
  void beforeProgramStarts() override {
    unit->updateScenario([](vyk::sim::Scenario& s) { s.skyTemp = 5; });
  }
};

}  // namespace

TEST_F(OvercastStart, ASkyBelowAbsoluteZeroStaysUnsafeInEveryOutput) {
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray first = nextStatus({});
  ASSERT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 0) << first.constData();

  unit->updateScenario([](vyk::sim::Scenario& s) { s.skyTemp = -300; });
  // The cycle under way when the sky changed may reduce either sky; every
  // cycle from now on is UNSAFE in every output, and the next but one at
  // the latest reads the new sky.
  bool newSky = false;
  for (int cycle = 0; cycle < 3 && !newSky; ++cycle) {
    ASSERT_NO_FATAL_FAILURE(expectEveryOutputOfTheNextCycleUnsafe());
    newSky = cloudsOf(readFile(files->Json)) < -200;
  }
  ASSERT_TRUE(newSky) << readFile(files->Json).constData();
  ASSERT_NO_FATAL_FAILURE(expectEveryOutputOfTheNextCycleUnsafe());
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(true, "01000"));
  EXPECT_EQ(json(readFile(files->Json)).value(QStringLiteral("cloudsSafe")).toString(), QStringLiteral("Unknown"));
  EXPECT_FALSE(safe());
  EXPECT_EQ(secondsSinceGoodData(), 1000);
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Condition_Cloud")).i4(), 0);
}

TEST_F(NoSafeWithoutData, AStopPublishesUnsafeWithNoGoodDataUntilTheFirstDecisionAfterTheNextStart) {
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray first = nextStatus({});
  ASSERT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 1) << "the simulated sky should be safe\n"
                                                                   << first.constData();
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(false, "00003"));
  ASSERT_TRUE(safe());

  // The stop writes the files before it answers the client.
  get(*nimbrel, QStringLiteral("Device_Stop"));
  EXPECT_FALSE(safe());
  EXPECT_EQ(secondsSinceGoodData(), 1000);
  EXPECT_FALSE(dataReady());
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(true, "01000"));
  const QByteArray stopped = readFile(files->Json);
  // The last readings are kept.
  EXPECT_NEAR(cloudsOf(stopped), cloudsOf(first), 0.05) << stopped.constData();

  // It stays so while stopped.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 15000));
  EXPECT_FALSE(safe());
  EXPECT_EQ(secondsSinceGoodData(), 1000);
  EXPECT_FALSE(dataReady());
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(true, "01000"));

  // The first decision after the next Start rules at once.
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray again = nextStatus(stopped);
  EXPECT_EQ(json(again).value(QStringLiteral("safe")).toInt(), 1) << again.constData();
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(false, "00003"));
  EXPECT_TRUE(safe());
  EXPECT_EQ(secondsSinceGoodData(), 3);
}

// MForm's Stop_Device stops as Device_Stop does.
TEST_F(NoSafeWithoutData, AStopThroughTheWindowObjectPublishesUnsafe) {
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray first = nextStatus({});
  ASSERT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 1) << first.constData();
  const Variant window = get(*nimbrel, QStringLiteral("MForm"));
  ASSERT_EQ(window.type(), VarType::Dispatch);
  ObjectRef form(busObject(client, kNimbrelBus, window.dispatch().path, QStringLiteral("Vyk_Nimbrel")));
  ASSERT_TRUE(form);
  get(*form, QStringLiteral("Stop_Device"));
  EXPECT_FALSE(safe());
  EXPECT_EQ(secondsSinceGoodData(), 1000);
  EXPECT_FALSE(dataReady());
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(true, "01000"));
}

// A program closed while it runs leaves the files saying UNSAFE, so that a
// reader that does not look at their age does not keep a SAFE.
TEST_F(NoSafeWithoutData, AtTheCloseTheFilesSayUnsafe) {
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray first = nextStatus({});
  ASSERT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 1) << first.constData();
  const qint64 pid = bus->ownerPid(client, kNimbrelBus);
  ASSERT_GT(pid, 0);
  nimbrel.reset();  // no client keeps the program open
  SessionBus::endPid(pid);
  ASSERT_FALSE(processAlive(pid));
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(true, "01000"));
  EXPECT_NEAR(cloudsOf(readFile(files->Json)), cloudsOf(first), 0.05);
}
