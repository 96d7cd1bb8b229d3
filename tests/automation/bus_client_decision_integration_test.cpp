// The program against the simulated sensor unit, with vyk_automation client
// processes on a session bus of the test's own: a client's SAFE without a
// hold never stands where no decision follows it (a REMOTE's read that found
// no MASTER file among them) nor reaches a file, a holder
// that dies leaves every file for other programs saying UNSAFE at once, not
// at the next cycle, and no way a hold ends serves the SAFE delay.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include "outputs/data_file_builder.h"
#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "platform/atomic_file.h"
#include "tests/automation/bus_program_fixture.h"
#include "tests/support/master_record.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

// A long period: the next cycle is far off, and the reading time that the
// debug dump carries tells whether a cycle wrote the files.
constexpr int kPeriodSeconds = 30;
// The first reading cycle comes a period after the Start, with the reply
// time-outs of a cycle; the rest is room for a busy machine.
constexpr int kFirstStatusMs = (kPeriodSeconds + 60) * 1000;

// The program with vyk_automation clients.
struct WithClients : BusProgramOnUnit {

  QString lastUpdateLine() {
    const QString dump = QString::fromLatin1(readFile(files->Debug));
    for (const QString& line : dump.split(QStringLiteral("\r\n")))
      if (line.startsWith(QStringLiteral("Last Update : "))) return line;
    return QStringLiteral("<no reading time>");
  }
  // Every single-line record (the three files and the JSON file's copy), the
  // JSON file and the debug dump say `unsafe`. The files are written one
  // after the other: each is given the time a cycle's writes take to say it.
  void expectEveryReaderFileSays(bool unsafe) {
    const QString sld = unsafe ? QStringLiteral("1 1") : QStringLiteral("0 0");
    auto sldSays = [&](const QString& record) {
      return record.size() >= vyk::kSldRecordLength && record.mid(vyk::kSldRecordLength - 3, 3) == sld;
    };
    auto jsonSays = [&](const QByteArray& status) {
      return json(status).value(QStringLiteral("safe")).toInt(-1) == (unsafe ? 0 : 1) &&
             sldSays(json(status).value(QStringLiteral("slddata")).toString());
    };
    const QByteArray debug = unsafe ? "\r\nSafe [0]\r\n" : "\r\nSafe [1]\r\n";
    EXPECT_TRUE(QTest::qWaitFor([&] { return jsonSays(readFile(files->Json)); }, kWritesMs))
        << readFile(files->Json).constData();
    for (const QString& file : {files->Sld, files->SldExt, files->SldComma})
      EXPECT_TRUE(QTest::qWaitFor([&] { return sldSays(QString::fromLatin1(readFile(file))); }, kWritesMs))
          << qPrintable(file) << ": " << readFile(file).constData();
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(files->Debug).contains(debug); }, kWritesMs))
        << readFile(files->Debug).constData();
  }
  // What `Safe` answers now.
  bool safe() { return get(*nimbrel, QStringLiteral("Safe")) == Variant::fromBool(true); }

  // A cycle's files are written within this on a busy machine.
  static constexpr int kWritesMs = 15000;
};

// An overcast, wet sky, which the default unsafe levels make UNSAFE.
struct UnderOvercastAndRain : WithClients {
  void beforeProgramStarts() override {
    unit->updateScenario([](vyk::sim::Scenario& s) {
      s.skyTemp = 5;
      s.rainFrequency = 2000;
    });
    ASSERT_TRUE(storeLinkAndDataFolder(dataFolder, kPeriodSeconds));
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

// Under an overcast sky the unit goes silent. The failed cycles below the
// failure count decide nothing but write the files; a client's SAFE without
// a hold never reaches them, and once the client's SAFE has a failed cycle
// behind it, or the readings have turned Unknown, it is not taken at all.
TEST_F(UnderOvercastAndRain, AClientsSafeOnASilentLinkNeverReachesAReaderFile) {
  QProcess& client = startClient();
  // Six failed cycles before the readings turn Unknown.
  put(*nimbrel, QStringLiteral("NoConsecutiveRS232Errors"), Variant::fromI4(6));
  get(*nimbrel, QStringLiteral("Device_Start"));
  QByteArray status = nextStatus({}, kFirstStatusMs);
  ASSERT_EQ(json(status).value(QStringLiteral("safe")).toInt(), 0) << status.constData();

  vyk::sim::Faults silence;
  silence.silent = true;
  unit->setFaults(silence);
  // A client's SAFE right after the last good cycle stands on the bus only;
  // the failed cycle that follows ends it and writes UNSAFE.
  ask(client, {QStringLiteral("SetUnSafe(false)")});
  for (int failed = 1; failed <= 4; ++failed) {
    SCOPED_TRACE(testing::Message() << "failed cycle " << failed);
    status = nextStatus(status, (kPeriodSeconds + 30) * 1000);
    ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(true));
    EXPECT_EQ(ask(client, {QStringLiteral("SetUnSafe(false)"), QStringLiteral("Safe")}),
              (QStringList{QString(), QStringLiteral("False")}))
        << "no good cycle behind the client's SAFE";
  }
  // Past the count every reading is Unknown: still no SAFE.
  ASSERT_TRUE(QTest::qWaitFor([&] { return get(*nimbrel, QStringLiteral("SecondsSinceGoodData")).i4() == 1000; },
                              (kPeriodSeconds + 60) * 1000));
  EXPECT_EQ(ask(client, {QStringLiteral("SetUnSafe(false)"), QStringLiteral("Safe")}),
            (QStringList{QString(), QStringLiteral("False")}));
  ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(true));
}

namespace {

// Rain, a SAFE delay and a short period; a client takes the decision over.
constexpr int kDelaySeconds = 60;
constexpr int kShortPeriodSeconds = 10;

enum class HoldEnd { GivenBack, ClientKilled };

struct AfterRain : WithClients, ::testing::WithParamInterface<HoldEnd> {
  void beforeProgramStarts() override {
    unit->updateScenario([](vyk::sim::Scenario& s) { s.rainFrequency = 2000; });
    ASSERT_TRUE(storeLinkAndDataFolder(dataFolder, kShortPeriodSeconds));
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
    ASSERT_TRUE(tree.setValues({{QStringLiteral("Window"), QStringLiteral("SafeDelayVal"),
                                 QString::number(kDelaySeconds)}}));
  }
};

}  // namespace

// It rains; a holder sets SAFE; the rain stops; the hold ends. Every output
// says UNSAFE at once and stays UNSAFE for the whole delay after the sky
// turned dry (the delay counts from the first dry cycle, the ones read under
// the hold included), then SAFE.
TEST_P(AfterRain, NoWayAHoldEndsServesTheSafeDelay) {
  QProcess& holder = startClient();
  get(*nimbrel, QStringLiteral("Device_Start"));
  QByteArray status = nextStatus({}, (kShortPeriodSeconds + 60) * 1000);
  ASSERT_EQ(json(status).value(QStringLiteral("safe")).toInt(), 0) << "raining\n" << status.constData();
  ASSERT_EQ(ask(holder, {QStringLiteral("Vyk_LocalControl(true,\"Dome PC\")"), QStringLiteral("SetUnSafe(false)"),
                         QStringLiteral("Safe")}),
            (QStringList{QString(), QString(), QStringLiteral("True")}));
  // No cycle reads a dry sky before this.
  QElapsedTimer sinceDry;
  sinceDry.start();
  unit->updateScenario([](vyk::sim::Scenario& s) { s.rainFrequency = 3400; });
  // A cycle under the hold carries its SAFE into the files.
  status = nextStatus(status, (kShortPeriodSeconds + 30) * 1000);
  ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(false));

  if (GetParam() == HoldEnd::GivenBack) {
    ask(holder, {QStringLiteral("Vyk_LocalControl(false,\"Dome PC\")")});
  } else {
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
  }
  QElapsedTimer sinceHoldEnd;
  sinceHoldEnd.start();
  ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(true));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !safe(); }, kWritesMs)) << "Safe after the hold's end";

  // Every cycle within the delay says UNSAFE; the first SAFE comes no sooner
  // than the whole delay after the sky turned dry.
  const int budgetMs = (kDelaySeconds + 4 * kShortPeriodSeconds + 60) * 1000;
  bool safeSeen = false;
  while (!safeSeen && sinceHoldEnd.elapsed() < budgetMs) {
    status = nextStatus(status, (kShortPeriodSeconds + 30) * 1000);
    if (status.isEmpty()) break;
    safeSeen = json(status).value(QStringLiteral("safe")).toInt() == 1;
    if (safeSeen) {
      EXPECT_GE(sinceDry.elapsed(), kDelaySeconds * 1000) << "SAFE before the delay was served";
    } else {
      EXPECT_FALSE(safe() && sinceDry.elapsed() < kDelaySeconds * 1000) << "Safe on the bus within the delay";
    }
  }
  EXPECT_TRUE(safeSeen) << "the dry sky never turned SAFE after the delay";
  ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(false));
}

// A dry cycle starts the delay; a client takes the hold and never sets SAFE;
// five rain cycles follow under the hold, then a dry one; the hold ends. The
// rain under the hold restarted the delay: the cycles after the hold's end
// say UNSAFE everywhere, with the delay still to wait, and send no "G".
TEST_P(AfterRain, RainUnderAHoldRestartsTheSafeDelay) {
  QProcess& holder = startClient();
  get(*nimbrel, QStringLiteral("Device_Start"));
  QByteArray status = nextStatus({}, (kShortPeriodSeconds + 60) * 1000);
  ASSERT_EQ(json(status).value(QStringLiteral("safe")).toInt(), 0) << "raining\n" << status.constData();
  // The rain frequency of the scenario: 2000 raining, 3400 dry.
  auto wet = [](const QByteArray& s) { return json(s).value(QStringLiteral("rain")).toDouble() < 2700; };
  auto rain = [this](bool raining) {
    unit->updateScenario([raining](vyk::sim::Scenario& s) { s.rainFrequency = raining ? 2000 : 3400; });
  };
  auto delayWait = [this] { return get(*nimbrel, QStringLiteral("Vyk_SafeDelayWait")).i4(); };
  const int cycleMs = (kShortPeriodSeconds + 30) * 1000;

  rain(false);
  ASSERT_TRUE(QTest::qWaitFor([&] { return delayWait() > 0; }, 3 * cycleMs)) << "no dry cycle started the delay";
  ASSERT_EQ(ask(holder, {QStringLiteral("Vyk_LocalControl(true,\"Dome PC\")"), QStringLiteral("Safe")}),
            (QStringList{QString(), QStringLiteral("False")}))
      << "the hold holds the files' UNSAFE";
  status = readFile(files->Json);

  rain(true);
  int wetCycles = 0;
  for (int cycles = 0; wetCycles < 5 && cycles < 8; ++cycles) {
    status = nextStatus(status, cycleMs);
    ASSERT_FALSE(status.isEmpty());
    ASSERT_EQ(json(status).value(QStringLiteral("safe")).toInt(), 0) << "under the hold\n" << status.constData();
    if (wet(status)) ++wetCycles;
  }
  ASSERT_EQ(wetCycles, 5) << "five rain cycles under the hold";
  rain(false);
  for (int cycles = 0; cycles < 3 && wet(status); ++cycles) status = nextStatus(status, cycleMs);
  ASSERT_FALSE(wet(status)) << "a dry cycle under the hold\n" << status.constData();

  const std::size_t heardBefore = unit->commands().size();
  if (GetParam() == HoldEnd::GivenBack) {
    ask(holder, {QStringLiteral("Vyk_LocalControl(false,\"Dome PC\")")});
  } else {
    holder.kill();
    ASSERT_TRUE(holder.waitForFinished(10000));
  }
  ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(true));
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(testing::Message() << "cycle " << cycle << " after the hold's end");
    status = nextStatus(status, cycleMs);
    ASSERT_FALSE(status.isEmpty());
    EXPECT_EQ(json(status).value(QStringLiteral("safe")).toInt(), 0) << status.constData();
    EXPECT_FALSE(safe());
    EXPECT_GT(delayWait(), 0) << "the delay restarted by the rain under the hold";
  }
  const std::vector<std::string> heard = unit->commands();
  for (std::size_t i = heardBefore; i < heard.size(); ++i) EXPECT_NE(heard[i], "G") << "the relay opened";
}

INSTANTIATE_TEST_SUITE_P(Ways, AfterRain, ::testing::Values(HoldEnd::GivenBack, HoldEnd::ClientKilled),
                         [](const ::testing::TestParamInfo<HoldEnd>& info) {
                           return std::string(info.param == HoldEnd::GivenBack ? "GivenBack" : "ClientKilled");
                         });

namespace {

// A REMOTE installation whose MASTER's file the test writes and removes; the
// data age limit spans more than two periods.
struct RemoteWithClients : WithClients {
  QString share;
  QString masterFile() const { return share + QStringLiteral("/Vyk_NBNetData.dat"); }

  void beforeProgramStarts() override {
    share = tempRoot() + QStringLiteral("/share");
    ASSERT_TRUE(QDir().mkpath(share));
    ASSERT_TRUE(storeLinkAndDataFolder(dataFolder, kPeriodSeconds));
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
    ASSERT_TRUE(tree.setValues({{QStringLiteral("COMMFile"), QStringLiteral("NBRole0"), QStringLiteral("False")},
                                {QStringLiteral("COMMFile"), QStringLiteral("NBRole1"), QStringLiteral("True")},
                                {QStringLiteral("COMMFile"), QStringLiteral("NetFilePathRemote"), share},
                                {QStringLiteral("Communication"), QStringLiteral("COMTimeout"),
                                 QString::number(4 * kPeriodSeconds)}}));
  }
  // The MASTER's record of a rainy night, stamped now.
  void writeRainyRecord() {
    vyk::NetDataRecord r = masterRecord(vyk::dayNumberOf(QDateTime::currentDateTime()));
    r.Value_Rain = 2000.0;
    QString error;
    ASSERT_TRUE(vyk::platform::writeFileAtomically(masterFile(), vyk::encodeNetDataFile(r), &error)) << qPrintable(error);
  }
  int secondsSinceGoodData(QProcess& client) {
    return ask(client, {QStringLiteral("SecondsSinceGoodData")}).value(0).toInt();
  }
};

}  // namespace

// The program in the REMOTE role, UNSAFE by its MASTER's rain; the MASTER's
// file then goes. The cycles that find no file within the data age limit
// keep the rain and its UNSAFE but are no good cycles: the SAFE a client set
// without a hold ends with the first of them, a later one is refused, and
// SecondsSinceGoodData grows from the last read.
TEST_F(RemoteWithClients, AClientsSafeIsRefusedAfterAReadThatFoundNoMasterFile) {
  QProcess& client = startClient();
  ASSERT_NO_FATAL_FAILURE(writeRainyRecord());
  get(*nimbrel, QStringLiteral("Device_Start"));
  QByteArray status = nextStatus({}, kFirstStatusMs);
  ASSERT_EQ(json(status).value(QStringLiteral("safe")).toInt(), 0) << status.constData();
  ASSERT_EQ(json(status).value(QStringLiteral("rainSafe")).toString(), QStringLiteral("Unsafe")) << status.constData();
  ASSERT_EQ(secondsSinceGoodData(client), 3);
  // Over a decision on current data: on the bus until the next cycle's end.
  ASSERT_EQ(ask(client, {QStringLiteral("SetUnSafe(false)"), QStringLiteral("Safe")}),
            (QStringList{QString(), QStringLiteral("True")}));
  ASSERT_TRUE(QFile::remove(masterFile()));

  // The single-line record's seconds since good data, as the JSON file
  // quotes it: each cycle that reads nothing writes a larger one.
  int written = 3;
  for (int cycle = 1; cycle <= 2; ++cycle) {
    SCOPED_TRACE(testing::Message() << "read " << cycle << " without the file");
    ASSERT_TRUE(QTest::qWaitFor([&] {
      status = readFile(files->Json);
      const QString field = json(status).value(QStringLiteral("slddata")).toString().mid(74, 5);
      return field.size() == 5 && field.toInt() != written;
    }, (kPeriodSeconds + 30) * 1000)) << "no cycle wrote its files\n" << status.constData();
    const int now = json(status).value(QStringLiteral("slddata")).toString().mid(74, 5).toInt();
    EXPECT_GT(now, written) << "the seconds since the last read grow";
    EXPECT_LT(now, 1000);
    written = now;
    ASSERT_NO_FATAL_FAILURE(expectEveryReaderFileSays(true));
    EXPECT_EQ(json(status).value(QStringLiteral("rainSafe")).toString(), QStringLiteral("Unsafe")) << "the rain stands";
    EXPECT_EQ(ask(client, {QStringLiteral("Safe"), QStringLiteral("SetUnSafe(false)"), QStringLiteral("Safe")}),
              (QStringList{QStringLiteral("False"), QString(), QStringLiteral("False")}))
        << "a client's SAFE after a cycle that read nothing";
    EXPECT_GE(secondsSinceGoodData(client), written);
  }
}
