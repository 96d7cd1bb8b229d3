// The program against the simulated sensor unit, driven by a client on a
// session bus of the test's own: what the client reads is what the JSON
// status file of the same cycle says; Device_Stop and Device_Start stop and
// start the cycle; a client's UNSAFE reaches every output of the next cycle.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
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


}  // namespace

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
  // period.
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
  QTest::qWait(12000);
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
