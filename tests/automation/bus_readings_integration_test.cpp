// The program against the simulated sensor unit, driven by a client on a
// session bus of the test's own: what the client reads is what the JSON
// status file of the same cycle says; Device_Stop and Device_Start stop and
// start the cycle; a client's UNSAFE reaches every output of the next cycle;
// a client's hold on the decision ends with the client.

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <chrono>

#include "outputs/data_file_builder.h"
#include "platform/serial_port.h"
#include "tests/automation/bus_program_fixture.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk::automation;
using namespace vyk::test;
using namespace std::chrono_literals;

namespace {

struct ProgramOnUnit : BusProgramOnUnit {};

// The sky is overcast, which the default unsafe levels make UNSAFE.
struct ProgramOnUnitUnderOvercast : BusProgramOnUnit {
  void beforeProgramStarts() override {
    unit->updateScenario([](vyk::sim::Scenario& s) { s.skyTemp = 5; });
  }
};

// How a client that holds the decision goes away.
enum class ClientEnd { Killed, Released };

// Recording into a folder of the test's own; a second client process, the
// vyk_automation client reading its calls from standard input, holds the
// decision.
struct HeldDecision : BusProgramOnUnit, ::testing::WithParamInterface<ClientEnd> {
  QString recordDir;
  void beforeProgramStarts() override {
    recordDir = tempRoot() + QStringLiteral("/records");
    ASSERT_TRUE(QDir().mkpath(recordDir));
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
    ASSERT_TRUE(tree.setValues({{QStringLiteral("Window"), QStringLiteral("PathName"), recordDir},
                                {QStringLiteral("Window"), QStringLiteral("FileName"), QStringLiteral("night")}}));
  }
  QStringList recordLines() const {
    QStringList lines = QString::fromLatin1(readFile(recordDir + QStringLiteral("/night.csv"))).split(QStringLiteral("\r\n"));
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
  }
  // A column of the latest data line of the record file.
  QString lastRecordColumn(const char* name) const {
    const QStringList lines = recordLines();
    if (lines.isEmpty()) return QStringLiteral("<no record>");
    const QStringList header = lines.first().split(QStringLiteral("\","));
    const qsizetype i = header.indexOf(QLatin1Char('"') + QLatin1String(name));
    for (qsizetype l = lines.size() - 1; l > 0; --l) {
      const QStringList line = lines[l].split(QStringLiteral("\","));
      if (line.size() == header.size() && i >= 0) return line[i].mid(1);
    }
    return QStringLiteral("<no data line>");
  }
};

}  // namespace

// A client takes the decision, sets SAFE and goes away (killed, or by its
// Release()). Under an overcast, raining sky every output says UNSAFE at the
// next cycle, and the record file says that the hold ended.
TEST_P(HeldDecision, AHoldEndsWithItsClientAndEveryOutputIsUnsafeAtTheNextCycle) {
  get(*nimbrel, QStringLiteral("RecordStart"), {Variant::fromBool(false)});
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray first = nextStatus({});
  ASSERT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 1) << "the simulated sky should be safe\n" << first.constData();

  QProcess& holder = bus->start(automationClient(), {kNimbrelBus, QStringLiteral("-")});
  ASSERT_TRUE(holder.waitForStarted(10000));
  holder.write("Vyk_LocalControl(true,\"Dome PC\")\nSetUnSafe(false)\nSafe\n");
  QByteArray heard;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    heard += holder.readAllStandardOutput();
    return heard.contains("True\n");
  }, 30000)) << heard.constData() << holder.readAllStandardError().constData();
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Vyk_TotalNoUsers")).i4(), 2);

  // The sky turns overcast and wet; the hold keeps SAFE while its client lives.
  unit->updateScenario([](vyk::sim::Scenario& s) {
    s.skyTemp = 5;
    s.rainFrequency = 2000;
  });
  const QByteArray held = nextStatus(first);
  EXPECT_EQ(json(held).value(QStringLiteral("safe")).toInt(), 1) << held.constData();

  if (GetParam() == ClientEnd::Killed) {
    holder.kill();  // SIGKILL: no Release(), the connection just goes
  } else {
    holder.closeWriteChannel();  // the client releases its object and ends
  }
  ASSERT_TRUE(holder.waitForFinished(10000));
  // The program hears of the departure from the bus, not from a cycle.
  EXPECT_TRUE(QTest::qWaitFor([&] { return get(*nimbrel, QStringLiteral("Vyk_TotalNoUsers")).i4() == 1; }, 10000));
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Safe")), Variant::fromBool(false));

  ASSERT_NO_FATAL_FAILURE(expectEveryOutputOfTheNextCycleUnsafe());
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Safe")), Variant::fromBool(false));
  EXPECT_TRUE(QTest::qWaitFor([&] { return lastRecordColumn("Safe Status") == QStringLiteral("Unsafe"); }, 30000))
      << qPrintable(recordLines().join(QLatin1Char('\n')));
  EXPECT_EQ(lastRecordColumn("Cloud Condition"), QStringLiteral("Overcast"));
  EXPECT_EQ(lastRecordColumn("Rain Condition"), QStringLiteral("Rain"));
  EXPECT_TRUE(recordLines().join(QLatin1Char('\n')).contains(
      QStringLiteral("Automation client gone while it held the SAFE/UNSAFE decision (Dome PC)")))
      << qPrintable(recordLines().join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(ClientEnds, HeldDecision, ::testing::Values(ClientEnd::Killed, ClientEnd::Released),
                         [](const ::testing::TestParamInfo<ClientEnd>& p) {
                           return p.param == ClientEnd::Killed ? "Killed" : "Released";
                         });

TEST_F(ProgramOnUnit, ReadingsThroughTheBusAreThoseOfTheStatusFileOfTheSameCycle) {
  get(*nimbrel, QStringLiteral("Device_Start"));
  QByteArray status = nextStatus({});
  struct Reading {
    const char* member;
    const char* key;
    double tolerance;  // the file's rounding
  };
  const Reading readings[] = {
      {"SkyTemperature", "clouds", 0.05},    {"AmbientTemperature", "temp", 0.05}, {"WindValue", "wind", 0.05},
      {"HumidityRelative", "hum", 0.0005},   {"DewPointTemp", "dewp", 0.0005},    {"RelativePressure", "relpress", 0.0005},
      {"AbsolutePressure", "abspress", 0.0005}, {"BrightnessValue", "light", 0.5},
  };
  // Read between two cycles: the file is the same before and after.
  QByteArray after;
  std::map<std::string, double> values;
  bool safe = false, switchClosed = false;
  double rain = 0;
  do {
    status = readFile(files->Json);
    for (const Reading& r : readings) values[r.member] = real(r.member);
    rain = real("RainValue");
    safe = get(*nimbrel, QStringLiteral("Safe")).boolValue() != 0;
    switchClosed = get(*nimbrel, QStringLiteral("SwitchStatus")).i4() == 2;
    after = readFile(files->Json);
  } while (after != status);
  const QJsonObject j = json(status);
  ASSERT_FALSE(j.isEmpty()) << status.constData();
  for (const Reading& r : readings) {
    ASSERT_TRUE(j.contains(QLatin1String(r.key))) << r.key << "\n" << status.constData();
    EXPECT_NEAR(values[r.member], j.value(QLatin1String(r.key)).toDouble(), r.tolerance) << r.member;
  }
  EXPECT_EQ(std::floor(rain), j.value(QStringLiteral("rain")).toDouble());
  EXPECT_EQ(safe ? 1 : 0, j.value(QStringLiteral("safe")).toInt());
  EXPECT_EQ(switchClosed ? 0 : 1, j.value(QStringLiteral("switch")).toInt());
}

TEST_F(ProgramOnUnit, DeviceStopAndDeviceStartStopAndStartTheCycle) {
  get(*nimbrel, QStringLiteral("Device_Start"));
  nextStatus({});
  ASSERT_TRUE(running());

  get(*nimbrel, QStringLiteral("Device_Stop"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !running(); }, 15000));
  // The stop's heater-off command follows the answer to the command in
  // flight (and a cycle's own heater command may come just before it): wait
  // until the unit has heard nothing new for longer than the reply time-out.
  // After that a stopped program sends nothing more for longer than one
  // period, counted from the last command the unit heard: a period timer
  // left running would have ticked within a period of the cycle that sent
  // it, and the bound leaves two seconds more for a busy machine.
  std::size_t heard = unit->commands().size();
  QElapsedTimer quiet;
  quiet.start();
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        if (unit->commands().size() != heard) {
          heard = unit->commands().size();
          quiet.restart();
        }
        return quiet.elapsed() > 3000;
      },
      20000));
  const std::size_t sent = unit->commands().size();
  const QByteArray last = readFile(files->Json);
  QTest::qWait(static_cast<int>(std::max<qint64>(0, 12000 - quiet.elapsed())));
  EXPECT_EQ(unit->commands().size(), sent);
  EXPECT_EQ(readFile(files->Json), last);

  get(*nimbrel, QStringLiteral("Device_Start"));
  EXPECT_TRUE(unit->waitForCommandCount(sent + 1, 15s));
  EXPECT_TRUE(QTest::qWaitFor([&] { return running(); }, 15000));
  nextStatus(last);
}

TEST_F(ProgramOnUnit, AClientsUnsafeWhileItHoldsTheDecisionReachesEveryOutputOfTheNextCycle) {
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray first = nextStatus({});
  ASSERT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 1) << "the simulated sky should be safe\n" << first.constData();

  call(*nimbrel, QStringLiteral("Vyk_LocalControl"), invoke_flags::Method,
       {Variant::fromBool(true), Variant::fromBStr(QStringLiteral("Dome control"))});
  call(*nimbrel, QStringLiteral("SetUnSafe"), invoke_flags::Method, {Variant::fromBool(true)});
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Safe")), Variant::fromBool(false));

  ASSERT_NO_FATAL_FAILURE(expectEveryOutputOfTheNextCycleUnsafe());
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Safe")), Variant::fromBool(false));
}

// A roof controller that reconnects after a restart reads Safe before the
// program has judged the sky: it must not read True then.
TEST_F(ProgramOnUnitUnderOvercast, SafeIsNeverTrueFromTheMomentTheBusNameAppears) {
  const QString notSafe = Variant::fromBool(false).debugText();
  auto safe = [&] { return get(*nimbrel, QStringLiteral("Safe")).debugText(); };
  EXPECT_EQ(safe(), notSafe) << "before any decision";
  get(*nimbrel, QStringLiteral("Device_Start"));
  // Read Safe over and over until the first cycle's status file is there.
  // The first cycle's files come within a period (10 s) and the reply
  // time-outs (2 s) of a cycle; the bound leaves room for a busy machine.
  int reads = 0, safeReads = 0;
  QByteArray first;
  ASSERT_TRUE(QTest::qWaitFor([&] {
    ++reads;
    if (safe() != notSafe) ++safeReads;
    first = readFile(files->Json);
    return !first.isEmpty();
  }, 30000)) << "no status file";
  EXPECT_EQ(safeReads, 0) << "of " << reads << " reads before the first status file";
  EXPECT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 0) << first.constData();
  EXPECT_EQ(safe(), notSafe);
}
