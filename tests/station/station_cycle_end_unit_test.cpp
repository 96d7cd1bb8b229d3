// The end of a read cycle, as the cycle calls its hosts: every step of the
// other modules once, in the cycle's order, and none that the way the cycle
// went leaves out. A step left out, run twice or moved turns its row red.
// The files are written from one result the outputs take at the cycle's
// clock reading and let go after the last file.

#include <gtest/gtest.h>

#include <QString>
#include <QStringList>
#include <memory>

#include "outputs/graph_scale.h"
#include "station/station.h"
#include "station/station_cycle.h"
#include "tests/support/cycle_end_order.h"
#include "tests/support/cycle_test_host.h"

inline void PrintTo(const QStringList& list, std::ostream* os) { *os << list.join(QLatin1String(", ")).toStdString(); }

using namespace vyk;

namespace {

// What the end calls, by name (tests/support/cycle_end_order.h): the steps of
// the cycle's end, the counters and the cycle's duration it shows.
using test::graphSteps;
using test::kErrorCounter;
using test::kReadingCounters;
const QStringList kWrites = {QStringLiteral("WriteRecordLine"), QStringLiteral("WriteNetDataFile"),
                             QStringLiteral("WriteOutputFiles")};
const QStringList kRemoteWrites = {QStringLiteral("WriteRecordLine"), QStringLiteral("WriteOutputFiles")};

enum class Ending {
  Answered,   // the unit's answers are in (MASTER) or the MASTER's file was read (REMOTE)
  PortFailed, // a MASTER period whose port could not be opened: the failed cycle
  NoData,     // a REMOTE cycle without current data from the MASTER
};

struct EndCase {
  const char* name;
  bool master;
  bool running;
  Ending ending;
  qint32 failuresBefore;  // failed cycles in a row before this one; the count is 3
  QStringList expected;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class CycleEnd : public ::testing::TestWithParam<EndCase> {
 protected:
  void SetUp() override {
    settings.unknown.UnknownRS232NoError = 3;
    settings.unknown.UnknownNoReading = 3;
    settings.StatsUniverse = 2;
    settings.WindLimit2 = 150;
    test::CycleStepFunctions& s = host.steps;
    s.stationSettings = [this]() -> const StationSettings& { return settings; };
    const auto note = [this](const char* name) { return [this, name] { calls << QString::fromLatin1(name); }; };
    // A file written outside the one result of its cycle is counted.
    const auto write = [this](const char* name) {
      return [this, name] {
        calls << QString::fromLatin1(name);
        if (!resultOpen) ++writesOutsideResult;
      };
    };
    s.UpdateSupplyVoltage = note("UpdateSupplyVoltage");
    s.ConvertReadings = note("convertReadings");
    s.EvaluateSafety = note("EvaluateSafety");
    s.CycleEndedUndecided = note("CycleEndedUndecided");
    s.ControlRainHeater = note("ControlRainHeater");
    s.UpdateGraph = [this](GraphKind kind) { calls << QStringLiteral("Update%1Graph").arg(graphTag(kind)); };
    s.showCounters = [this](CycleCounterLabels which) {
      QStringList shown;
      if (which.readings) shown << QStringLiteral("readings");
      if (which.pecTotal) shown << QStringLiteral("PEC total");
      if (which.rs232Errors) shown << QStringLiteral("RS232 errors");
      calls << QStringLiteral("ShowCounters(%1)").arg(shown.join(QLatin1String(", ")));
    };
    s.showCycleDuration = [this](double) { calls << QStringLiteral("ShowCycleDuration"); };
    s.PublishResult = [this](qint64) {
      ++published;
      resultOpen = true;
    };
    s.WriteRecordLine = write("WriteRecordLine");
    s.WriteNetDataFile = write("WriteNetDataFile");
    s.WriteOutputFiles = write("WriteOutputFiles");
    s.EndResult = [this] {
      ++ended;
      resultOpen = false;
    };
    cycle = std::make_unique<StationCycle>(station, host.hosts(station));
    QObject::connect(cycle.get(), &StationCycle::cycleFinished, [this] { ++finished; });
  }
  void TearDown() override { cycle->disarmTimers(); }

  Station station;
  StationSettings settings;
  QStringList calls;
  int finished = 0;
  // The outputs' one result: taken, let go, and open now.
  int published = 0, ended = 0, writesOutsideResult = 0;
  bool resultOpen = false;
  test::CycleTestHost host;
  std::unique_ptr<StationCycle> cycle;
};

TEST_P(CycleEnd, CallsEachStepOnceInTheCyclesOrder) {
  const EndCase& c = GetParam();
  settings.MasterRole = c.master;
  station.run.IsRunning = c.running;
  station.cycle.judgedSinceStart = true;
  station.cycle.RS232ErrorCount = c.failuresBefore;
  station.ensureSampleStores(settings.StatsUniverse);
  switch (c.ending) {
    case Ending::Answered:
    case Ending::NoData:
      // The end of the queue's run (MASTER) or of the REMOTE read.
      station.unit.PortFault = false;
      station.cycle.remoteWithoutData = c.ending == Ending::NoData;
      station.cycle.ReadCyclePending = true;
      cycle->FinishReadCycle();
      break;
    case Ending::PortFailed:
      // The period's start with a port that could not be opened: the cycle
      // fails and ends itself; the port is not tried again here.
      station.unit.PortFault = true;
      station.cycle.cycleOpenFailed = true;
      cycle->TimerGraph_Timer();
      break;
  }
  EXPECT_EQ(calls, c.expected);
  EXPECT_EQ(finished, 1) << "the cycle's end announced once";
  const bool writes = c.expected.contains(QStringLiteral("WriteOutputFiles"));
  EXPECT_EQ(published, writes ? 1 : 0) << "one result for the cycle's files";
  EXPECT_EQ(writesOutsideResult, 0) << "every file written from the cycle's result";
  EXPECT_EQ(ended, published) << "the result let go after the last file";
  EXPECT_FALSE(resultOpen);
}

const QStringList kAnsweredMaster = test::answeredCycleEnd();

INSTANTIATE_TEST_SUITE_P(
    Endings, CycleEnd,
    ::testing::Values(
        EndCase{"MasterAnswered", true, true, Ending::Answered, 0, kAnsweredMaster},
        // Below the count the last decision stands: nothing is converted,
        // decided on or drawn (the cycle ends undecided), but every file is
        // written.
        EndCase{"MasterFailedBelowTheCount", true, true, Ending::PortFailed, 0,
                QStringList{kErrorCounter, QStringLiteral("CycleEndedUndecided"), QStringLiteral("ShowCycleDuration"),
                            kErrorCounter} +
                    kWrites},
        // At the count the error samples are converted, decided on and drawn.
        EndCase{"MasterFailedAtTheCount", true, true, Ending::PortFailed, 2,
                QStringList{kErrorCounter, QStringLiteral("convertReadings"), QStringLiteral("EvaluateSafety")} +
                    graphSteps() + QStringList{QStringLiteral("ShowCycleDuration"), kErrorCounter} + kWrites},
        // A REMOTE cycle writes no network data file and has no duration.
        EndCase{"RemoteRead", false, true, Ending::Answered, 0,
                QStringList{QStringLiteral("UpdateSupplyVoltage"), QStringLiteral("convertReadings"),
                            QStringLiteral("EvaluateSafety"), QStringLiteral("ControlRainHeater")} +
                    graphSteps() + QStringList{kReadingCounters, kErrorCounter} + kRemoteWrites},
        EndCase{"RemoteWithoutData", false, true, Ending::NoData, 0,
                QStringList{QStringLiteral("CycleEndedUndecided"), kErrorCounter} + kRemoteWrites},
        // A cycle that ends after the device stopped writes nothing.
        EndCase{"DeviceStopped", true, false, Ending::Answered, 0, QStringList{}}),
    [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.name); });

}  // namespace
