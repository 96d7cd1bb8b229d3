// The station's read cycle: how a cycle ends, the counters, and a cycle that
// got no answer.

#include <gtest/gtest.h>

#include "station/station.h"

using namespace vyk;

namespace {

StationSettings settings(double unknownRS232NoError = 3, double unknownNoReading = 3) {
  StationSettings s;
  s.unknown.UnknownRS232NoError = unknownRS232NoError;
  s.unknown.UnknownNoReading = unknownNoReading;
  s.WindLimit2 = 100;
  s.StatsUniverse = 5;
  s.SkyQualityErrorValue = 536870910;
  return s;
}

// A running MASTER station that has decided once since Start.
Station runningStation() {
  Station st;
  st.run.IsRunning = true;
  st.cycle.judgedSinceStart = true;
  st.ensureSampleStores(5);
  return st;
}

// One period: 'a' a cycle with whole answers, 't' a reply time-out.
void period(Station& st, char what, const StationSettings& s) {
  if (what == 't') {
    st.linkFailed();
    st.failCycle(s);
  } else {
    st.unit.PortFault = false;
  }
  const CycleFinish f = st.finishCycle(s);
  if (f.steps.counters) st.countReading();
}

}  // namespace

TEST(StationCycle, CountersFollowAnsweredAndFailedCycles) {
  struct Row {
    const char* periods;
    qint64 pecByte4;  // the unit's fourth error counter in every answer
    qint64 readings, pecTotal, timeouts;
    qint32 consecutiveFailures;
  };
  const Row rows[] = {
      {"aaa", 0, 3, 0, 0, 0},
      {"aaa", 2, 3, 6, 0, 0},
      // Failed cycles are not readings; the time-outs add up over the run,
      // while the consecutive count starts again at the next whole answers.
      {"att", 1, 1, 1, 2, 2},
      {"atta", 1, 2, 2, 2, 0},
      {"tatat", 0, 2, 0, 3, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(std::string(r.periods) + " PEC " + std::to_string(r.pecByte4));
    Station st = runningStation();
    st.unit.PECByte4 = r.pecByte4;
    for (const char* p = r.periods; *p; ++p) period(st, *p, settings());
    EXPECT_EQ(st.counters.ReadingCount, r.readings);
    EXPECT_EQ(st.counters.PECErrorTotal, r.pecTotal);
    EXPECT_EQ(st.counters.RS232ErrorTotal, r.timeouts);
    EXPECT_EQ(st.cycle.RS232ErrorCount, r.consecutiveFailures);
  }
}

TEST(StationCycle, AFailedCycleMakesTheReadingsUnknownAtTheCountOrBeforeAnyDecision) {
  struct Row {
    const char* name;
    bool judgedSinceStart;
    qint32 failuresBefore;
    bool unknown;
  };
  // UnknownRS232NoError is 3, UnknownNoReading 3.
  const Row rows[] = {
      {"first failure after a decision", true, 0, false},
      {"below the count", true, 1, false},
      {"at the count", true, 2, true},
      {"past the count", true, 6, true},
      {"no decision since Start", false, 0, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Station st = runningStation();
    st.cycle.judgedSinceStart = r.judgedSinceStart;
    st.cycle.RS232ErrorCount = r.failuresBefore;
    st.cycle.GraphEveryCycles = 1;
    st.unit.Value_Wind = 4;
    st.linkFailed();
    const FailedCycle f = st.failCycle(settings());
    const qint32 failures = r.failuresBefore + 1;
    EXPECT_EQ(f.status, QStringLiteral("Serial comm. OFF (%1) - check Cable and Power").arg(failures));
    EXPECT_EQ(st.cycle.RS232ErrorCount, failures);
    EXPECT_TRUE(st.unit.PortFault);
    EXPECT_TRUE(st.cycle.ReadCyclePending) << "the failed cycle still ends through the finish";
    EXPECT_EQ(f.readingsUnknown, r.unknown);
    EXPECT_EQ(st.cycle.SamplesForcedUnknown, r.unknown);
    EXPECT_DOUBLE_EQ(st.unit.Value_Wind, r.unknown ? 109 : 4) << "the error wind is past the top threshold";
    EXPECT_EQ(st.cycle.CloudUnknownCount, r.unknown ? 6 : 0);
    EXPECT_EQ(st.cycle.DayUnknownCount, r.unknown ? 6 : 0);
    EXPECT_EQ(st.cycle.GraphPointDue, r.unknown) << "the Unknown readings are drawn";
    if (r.unknown) {
      EXPECT_DOUBLE_EQ(st.unit.samples.SkyIR.values.at(1), *sampleErrorValue('1', 536870910));
    }
    // The finish then decides on the Unknown readings, or leaves the last
    // decision standing.
    const CycleFinish finish = st.finishCycle(settings());
    EXPECT_TRUE(finish.portFault);
    EXPECT_EQ(finish.steps.EvaluateSafety, r.unknown);
    EXPECT_FALSE(finish.steps.counters);
  }
}

TEST(StationCycle, ARemoteCycleFailsByItsMissingDataNotByTheUnitsLink) {
  Station st = runningStation();
  StationSettings s = settings();
  s.MasterRole = false;
  st.unit.PortFault = true;  // the REMOTE's own unit is silent
  st.cycle.RS232ErrorCount = 2;
  st.cycle.remoteWithoutData = false;
  CycleFinish f = st.finishCycle(s);
  EXPECT_FALSE(f.portFault);
  EXPECT_TRUE(f.steps.counters);
  EXPECT_EQ(st.cycle.RS232ErrorCount, 0);

  st.cycle.remoteWithoutData = true;
  st.unit.PortFault = false;
  st.cycle.RS232ErrorCount = 1;
  f = st.finishCycle(s);
  EXPECT_TRUE(f.portFault);
  EXPECT_FALSE(f.steps.counters);
  EXPECT_EQ(st.cycle.RS232ErrorCount, 1);
}

TEST(StationCycle, GraphPointsAreDueEveryGraphEveryCycles) {
  Station st;
  st.cycle.GraphEveryCycles = 3;
  std::string due;
  for (int i = 0; i < 7; ++i) {
    st.advanceGraphPoint();
    due += st.cycle.GraphPointDue ? 'x' : '.';
  }
  EXPECT_EQ(due, "x..x..x");
}
