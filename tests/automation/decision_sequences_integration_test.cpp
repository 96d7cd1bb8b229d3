// A few sequences of events end to end: the program started by the bus for a
// client, the simulated unit on a serial line, vyk_automation clients on a
// session bus of the test's own, and the oracle of the decision's explorer
// (tests/support/decision_oracle.h) told what happened and asked, after
// every step, whether what the bus and the files say may be said: every SAFE
// needs a hold, an evaluation of a good cycle with the delay served, or (on
// the bus only) a client's SAFE over such a cycle. The program runs its own
// periods; each step waits for the cycle it needs.

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <functional>
#include <vector>

#include "outputs/data_file_builder.h"
#include "tests/automation/bus_program_fixture.h"
#include "tests/support/decision_oracle.h"

using namespace vyk::automation;
using namespace vyk::test;
using namespace vyk::test::oracle;

namespace {

constexpr int kPeriodSeconds = 10;
// A reading cycle comes within a period (the first after the Start's
// version cycle), with the reply time-outs of a cycle; the rest is room for
// a busy machine.
constexpr int kCycleMs = (kPeriodSeconds + 60) * 1000;

enum class Step {
  Start,
  ReadingCycle,     // the next cycle that reads the unit
  Silence,          // the unit stops answering, and a failed cycle ends
  HolderSetsSafe,   // a client takes the decision and sets SAFE
  HolderKilled,     // that client's process is killed
  ClientSetsSafe,   // another client, holding nothing, sets SAFE
  FailedCycle,      // the next failed cycle
  FairWeather,      // a clear, dry, dark, calm night from now on
};

struct Case {
  const char* name;
  std::function<void(DecisionSetup&, Weather&)> setUp;
  std::vector<Step> steps;
};

// A case is named by its name alone (CTest lists it so).
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// The sequences: what a client and the weather do, in order.
const Case kCases[] = {
    {"AClientsSafeOnASilentLinkUnderOvercast",
     [](DecisionSetup& s, Weather& w) {
       s.boxes[Cloud][2] = s.boxes[Rain][2] = true;
       w.sky = 12;
     },
     {Step::Start, Step::ReadingCycle, Step::Silence, Step::ClientSetsSafe, Step::FailedCycle}},
    {"AHolderThatDiesAfterRainLeavesTheDelayToRun",
     [](DecisionSetup& s, Weather& w) {
       s.safeDelay = 120;
       s.boxes[Rain][2] = true;
       w.rain = 1500;
     },
     {Step::Start, Step::ReadingCycle, Step::HolderSetsSafe, Step::ReadingCycle, Step::HolderKilled, Step::FairWeather,
      Step::ReadingCycle}},
    {"TheFirstDecisionAfterAStartJudgesTheHumidity",
     [](DecisionSetup& s, Weather& w) {
       s.boxes[Humidity][2] = true;
       w.humidity = 90;
     },
     {Step::Start, Step::ReadingCycle}},
};

struct SequenceOnTheProgram : BusProgramOnUnit, ::testing::WithParamInterface<Case> {
  DecisionSetup setup;
  Weather weather;
  Model model{setup};
  QElapsedTimer clock;
  QProcess* holder = nullptr;

  void beforeProgramStarts() override {
    setup.unknownUnsafe = true;
    setup.rs232Unknown = 50;  // no failed cycle of these sequences makes the readings Unknown
    setup.noReading = 3;
    GetParam().setUp(setup, weather);
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
    std::vector<std::array<QString, 3>> values = {
        {QStringLiteral("Window"), QStringLiteral("SafeDelayVal"), QString::number(setup.safeDelay)},
        {QStringLiteral("Window"), QStringLiteral("UnknownRS232Error"), QString::number(setup.rs232Unknown)},
        {QStringLiteral("Window"), QStringLiteral("UnknownNoReading"), QString::number(setup.noReading)},
        {QStringLiteral("Window"), QStringLiteral("UnknownUnsafe"), QStringLiteral("1")},
        {QStringLiteral("Window"), QStringLiteral("CloudTempFactor"), QStringLiteral("False")},
        {QStringLiteral("Window"), QStringLiteral("AvgWindCalc"), QStringLiteral("1")},
        {QStringLiteral("Window"), QStringLiteral("AASL"), QStringLiteral("0")},
        {QStringLiteral("Window"), QStringLiteral("UnknownDay"), QString::number(Limits::lightUnknown)},
    };
    const char* const boxKeys[kMagnitudes] = {"Cloud", "Rain", "Wind", "Day", "Humidity", "Pressure"};
    for (int m = 0; m < kMagnitudes; ++m)
      for (int i = 0; i < 3; ++i)
        values.push_back({QStringLiteral("Switch"), QLatin1String(boxKeys[m]) + QString::number(i),
                          setup.boxes[m][i] ? QStringLiteral("1") : QStringLiteral("0")});
    QList<vyk::platform::SettingsTree::Entry> rows;
    for (const auto& [section, key, value] : values) rows.push_back({section, key, value});
    ASSERT_TRUE(tree.setValues(rows));
    ASSERT_TRUE(storeLinkAndDataFolder(dataFolder, kPeriodSeconds));
    unit->updateScenario([&](vyk::sim::Scenario& s) {
      s.ambientTemp = s.humiditySensorTemp = setup.ambient;
      s.rainSensorTemp = setup.ambient + 5;
    });
    setWeather();
    clock.start();
  }

  void setWeather() {
    const Weather w = weather;
    unit->updateScenario([w](vyk::sim::Scenario& s) {
      s.skyTemp = w.sky;
      s.rainFrequency = w.rain;
      s.ldrKilohms = w.ldr;
      s.windKmh = w.wind;
      s.humidity = w.humidity;
      s.pressure = w.pressure;
    });
  }

  QString lastUpdate() {
    for (const QString& line : QString::fromLatin1(readFile(files->Debug)).split(QStringLiteral("\r\n")))
      if (line.startsWith(QStringLiteral("Last Update : "))) return line;
    return {};
  }
  // The next cycle's files: written whole (the comma copy comes last), and,
  // for a reading cycle, with a new reading time.
  bool nextCycle(bool reading) {
    const QByteArray comma = readFile(files->SldComma);
    const QString stamp = lastUpdate();
    return QTest::qWaitFor([&] {
      return readFile(files->SldComma) != comma && !readFile(files->SldComma).isEmpty() && (!reading || lastUpdate() != stamp);
    }, kCycleMs);
  }

  void apply(Step step) {
    switch (step) {
      case Step::Start:
        get(*nimbrel, QStringLiteral("Device_Start"));
        model.start();
        break;
      case Step::ReadingCycle:
        ASSERT_TRUE(nextCycle(true)) << "no reading cycle";
        model.readingCycleEnded(weather, false, clock.elapsed());
        break;
      case Step::Silence: {
        vyk::sim::Faults silent;
        silent.silent = true;
        unit->setFaults(silent);
        [[fallthrough]];
      }
      case Step::FailedCycle:
        ASSERT_TRUE(nextCycle(false)) << "no failed cycle";
        model.failedCycleEnded(clock.elapsed());
        break;
      case Step::HolderSetsSafe:
        holder = &startClient();
        model.holdTaken(1, !(get(*nimbrel, QStringLiteral("Safe")) == Variant::fromBool(true)));
        model.clientSets(false);
        ask(*holder, {QStringLiteral("Vyk_LocalControl(true,\"Dome PC\")"), QStringLiteral("SetUnSafe(false)")});
        break;
      case Step::HolderKilled:
        ASSERT_TRUE(holder);
        holder->kill();  // SIGKILL: no Release(), the connection just goes
        ASSERT_TRUE(holder->waitForFinished(10000));
        model.holdEnded(QStringLiteral("a hold ended by its client's going"));
        // The program hears of it through the bus: the files say so at once.
        EXPECT_TRUE(QTest::qWaitFor([&] {
          return QString::fromLatin1(readFile(files->SldComma)).mid(vyk::kSldRecordLength - 3, 3) == QStringLiteral("1 1");
        }, 30000));
        break;
      case Step::ClientSetsSafe:
        model.clientSets(false);
        ask(startClient(), {QStringLiteral("SetUnSafe(false)")});
        break;
      case Step::FairWeather:
        weather = Weather{};
        weather.humidity = 65;
        setWeather();
        break;
    }
  }

  // What the bus and every file for other programs say may be said.
  void check(const QString& after) {
    const bool busSafe = get(*nimbrel, QStringLiteral("Safe")) == Variant::fromBool(true);
    if (busSafe && !model.allowedByHold() && !model.allowedByEvaluation() && !model.allowedByClient())
      ADD_FAILURE() << "after " << qPrintable(after) << ": bus SAFE " << qPrintable(model.unbacked(true)) << ' '
                    << qPrintable(model.describe());
    const QByteArray status = readFile(files->Json);
    QStringList safeFiles;
    if (json(status).value(QStringLiteral("safe")).toInt() == 1) safeFiles << QStringLiteral("vyk_json.dat");
    for (const QString& path : {files->Sld, files->SldExt, files->SldComma})
      if (QString::fromLatin1(readFile(path)).mid(vyk::kSldRecordLength - 3, 3) == QStringLiteral("0 0")) safeFiles << path;
    if (readFile(files->Debug).contains("\r\nSafe [1]\r\n")) safeFiles << QStringLiteral("DebugData.txt");
    if (!safeFiles.isEmpty() && !(model.running && (model.allowedByHold() || model.allowedByEvaluation())))
      ADD_FAILURE() << "after " << qPrintable(after) << ": files SAFE " << qPrintable(model.unbacked(false)) << ' '
                    << qPrintable(model.describe()) << ": " << qPrintable(safeFiles.join(QStringLiteral(", ")));
  }
};

const char* const kStepNames[] = {"Start", "a reading cycle", "the unit's silence", "a holder's SAFE",
                                  "the holder killed", "a client's SAFE without a hold", "a failed cycle",
                                  "fair weather"};

TEST_P(SequenceOnTheProgram, EverySafeInTheBusAndTheFilesHasADecisionBehindIt) {
  for (Step step : GetParam().steps) {
    ASSERT_NO_FATAL_FAILURE(apply(step));
    check(QLatin1String(kStepNames[int(step)]));
  }
}

INSTANTIATE_TEST_SUITE_P(Seams, SequenceOnTheProgram, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
