// The program against the simulated sensor unit, with vyk_automation client
// processes on a session bus of the test's own: a client's SAFE without a
// hold never stands where no decision follows it, and a holder that dies
// leaves every file for other programs saying UNSAFE at once, not at the
// next cycle.

#include <gtest/gtest.h>

#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "outputs/data_file_builder.h"
#include "tests/automation/bus_program_fixture.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

// A long period: the next cycle is far off, and the reading time that the
// debug dump carries tells whether a cycle wrote the files.
constexpr int kPeriodSeconds = 30;
// The first reading cycle comes a period after the Start, with the reply
// time-outs of a cycle; the rest is room for a busy machine.
constexpr int kFirstStatusMs = (kPeriodSeconds + 60) * 1000;

// An overcast, wet sky, which the default unsafe levels make UNSAFE.
struct UnderOvercastAndRain : BusProgramOnUnit {
  void beforeProgramStarts() override {
    unit->updateScenario([](vyk::sim::Scenario& s) {
      s.skyTemp = 5;
      s.rainFrequency = 2000;
    });
    ASSERT_TRUE(storeLinkAndDataFolder(dataFolder, kPeriodSeconds));
  }

  QString lastUpdateLine() {
    const QString dump = QString::fromLatin1(readFile(files->Debug));
    for (const QString& line : dump.split(QStringLiteral("\r\n")))
      if (line.startsWith(QStringLiteral("Last Update : "))) return line;
    return QStringLiteral("<no reading time>");
  }
  // Every single-line record (the three files and the JSON file's copy), the
  // JSON file and the debug dump say `unsafe`.
  void expectEveryReaderFileSays(bool unsafe) {
    const QByteArray status = readFile(files->Json);
    EXPECT_EQ(json(status).value(QStringLiteral("safe")).toInt(), unsafe ? 0 : 1) << status.constData();
    for (const QString& record :
         {QString::fromLatin1(readFile(files->Sld)), QString::fromLatin1(readFile(files->SldExt)),
          QString::fromLatin1(readFile(files->SldComma)), json(status).value(QStringLiteral("slddata")).toString()}) {
      ASSERT_GE(record.size(), vyk::kSldRecordLength) << qPrintable(record);
      EXPECT_EQ(record.mid(vyk::kSldRecordLength - 3, 3), unsafe ? QStringLiteral("1 1") : QStringLiteral("0 0"))
          << qPrintable(record);
    }
    EXPECT_TRUE(readFile(files->Debug).contains(unsafe ? "\r\nSafe [0]\r\n" : "\r\nSafe [1]\r\n"));
  }
};

}  // namespace

// A holder sets SAFE under an overcast, wet sky, a cycle writes that SAFE
// into every file, and the holder's process is killed: every file says
// UNSAFE, rewritten with the same reading time, so before any further cycle.
TEST_F(UnderOvercastAndRain, AKilledHoldersSafeLeavesEveryReaderFileAtOnce) {
  QProcess& holder = startClient();
  ASSERT_EQ(ask(holder, {QStringLiteral("Vyk_LocalControl(true,\"Dome PC\")"), QStringLiteral("SetUnSafe(false)"),
                         QStringLiteral("Safe")}),
            (QStringList{QString(), QString(), QStringLiteral("True")}));
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray held = nextStatus({}, kFirstStatusMs);
  ASSERT_EQ(json(held).value(QStringLiteral("safe")).toInt(), 1) << "the hold's SAFE\n" << held.constData();
  ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(false));
  const QString readingTime = lastUpdateLine();

  holder.kill();  // SIGKILL: no Release(), the connection just goes
  ASSERT_TRUE(holder.waitForFinished(10000));
  // The comma copy is written last.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return QString::fromLatin1(readFile(files->SldComma)).mid(vyk::kSldRecordLength - 3, 3) == QStringLiteral("1 1");
  }, 30000)) << "the files still say SAFE";
  EXPECT_EQ(lastUpdateLine(), readingTime) << "written by a cycle, not by the hold's end";
  ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(true));
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Safe")), Variant::fromBool(false));
}

// A client without a hold calls SetUnSafe(False) right after the Start,
// before the first decision, and after a Stop: Safe stays False.
TEST_F(UnderOvercastAndRain, AClientsSafeBeforeTheFirstDecisionAndAfterAStopLeavesSafeFalse) {
  QProcess& client = startClient();
  const QStringList safeAsked{QStringLiteral("SetUnSafe(false)"), QStringLiteral("Safe")};
  const QStringList notTaken{QString(), QStringLiteral("False")};
  ASSERT_EQ(ask(client, {QStringLiteral("Safe")}), QStringList{QStringLiteral("False")});

  get(*nimbrel, QStringLiteral("Device_Start"));
  EXPECT_EQ(ask(client, safeAsked), notTaken) << "before the first decision";
  // The check means something only when no decision came before it.
  ASSERT_TRUE(readFile(files->Json).isEmpty()) << "the first decision came before the client's calls";

  const QByteArray first = nextStatus({}, kFirstStatusMs);
  ASSERT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 0) << first.constData();

  get(*nimbrel, QStringLiteral("Device_Stop"));
  EXPECT_EQ(ask(client, safeAsked), notTaken) << "right after the Stop";
  ASSERT_TRUE(QTest::qWaitFor([&] { return !running(); }, 15000));
  EXPECT_EQ(ask(client, safeAsked), notTaken) << "stopped";
  EXPECT_EQ(ask(client, {QStringLiteral("SecondsSinceGoodData"), QStringLiteral("DataReady")}),
            (QStringList{QStringLiteral("1000"), QStringLiteral("False")}));
  ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(true));
}
