#include <gtest/gtest.h>

#include "measure/cycle_finish.h"

using namespace vyk;

namespace {

// The steps as letters, in their order: supply, conversions, decision,
// heater, graphs, counters, cycle duration, error label, record line, network
// file, output files; "-" for a step that does not run.
std::string letters(const CycleFinishSteps& s) {
  const bool steps[] = {s.UpdateSupplyVoltage, s.conversions,     s.EvaluateSafety,  s.ControlRainHeater,
                        s.graphs,              s.counters,        s.cycleDuration,   s.errorCountLabel,
                        s.WriteRecordLine,     s.WriteNetDataFile, s.WriteOutputFiles};
  const char names[] = "SCDHGNTLRWO";
  std::string out;
  for (std::size_t i = 0; i < std::size(steps); ++i) out += steps[i] ? names[i] : '-';
  return out;
}

}  // namespace

TEST(CycleFinish, StepsByHowTheCycleWent) {
  struct Row {
    const char* name;
    bool running, master, portFault, forced;
    int errors;
    const char* steps;
  };
  // UnknownRS232NoError is 3 in every row.
  const Row rows[] = {
      {"answered", true, true, false, false, 0, "SCDHGNTLRWO"},
      {"answered, REMOTE", true, false, false, false, 0, "SCDHGN-LR-O"},
      // Below the count the last decision stands and nothing is converted;
      // the outputs are written with the levels it was made on.
      {"failed, first", true, true, true, false, 1, "------TLRWO"},
      {"failed, below the count", true, true, true, false, 2, "------TLRWO"},
      {"failed, count reached", true, true, true, true, 3, "-CD-G-TLRWO"},
      {"failed, past the count", true, true, true, true, 7, "-CD-G-TLRWO"},
      {"failed before any decision since Start: error samples at once", true, true, true, true, 1, "-CD-G-TLRWO"},
      {"failed, count reached without error samples", true, true, true, false, 3, "--D---TLRWO"},
      {"error samples on an answered cycle", true, true, false, true, 0, "-CDHGNTLRWO"},
      {"stopped", false, true, false, false, 0, "-----------"},
      {"stopped after failures", false, true, true, true, 5, "-----------"},
  };
  for (const Row& r : rows) {
    CycleFinishInput in;
    in.IsRunning = r.running;
    in.MasterRole = r.master;
    in.PortFault = r.portFault;
    in.SamplesForcedUnknown = r.forced;
    in.RS232ErrorCount = r.errors;
    in.UnknownRS232NoError = 3;
    EXPECT_EQ(letters(cycleFinishSteps(in)), r.steps) << r.name;
  }
}

TEST(CycleFinish, AFailureMakesEveryReadingUnknownAtTheCountOrBeforeAnyDecision) {
  struct Row {
    int errors, setting;
    bool decided, unknown;
  } rows[] = {
      {1, 3, true, false}, {2, 3, true, false}, {3, 3, true, true}, {4, 3, true, true},
      {1, 1, true, true},  {1, 3, false, true}, {2, 3, false, true},
  };
  for (const Row& r : rows)
    EXPECT_EQ(failureMakesReadingsUnknown(r.errors, r.setting, r.decided), r.unknown)
        << r.errors << " of " << r.setting << (r.decided ? ", decided" : ", no decision yet");
}
