// The good-cycle rule: a cycle publishes a SAFE only when it is good. One row
// per reason a cycle is not good, each on an otherwise good cycle, and the
// cases that stay good although something is Unknown.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

#include "station/station.h"

using namespace vyk;

namespace {

// The wall clock the cycle is judged at (a MASTER's cycle does not depend on
// it).
constexpr qint64 kWallMs = 1762207200000;  // 2025-11-03 22:00 UTC

// A running MASTER whose cycle read the unit whole: plausible readings, every
// level known, an anemometer and both extra sensors reporting (seen since the
// Start and read in this cycle), their levels judged by a ticked box.
struct GoodCycle {
  Station st;
  StationSettings s;
  GoodCycle() {
    // The run flags start running and not stopped, and two rows each flip one of them to make the
    // cycle not good.
    st.run.IsRunning = true;
    st.run.Stopped = false;
    // The baseline has decided since the Start, so no row here depends on a first decision.
    st.cycle.judgedSinceStart = true;
    // Plausible sky, raw sky and sensor-body readings. The impossible-value rows replace them with
    // -150 or NaN.
    st.readings.Value_Cloud = -20;
    st.readings.Value_CloudRaw = -18;
    st.readings.Value_CloudTemp = 12;
    // A valid body reading means a NaN body is not good. The row with this false and the body NaN
    // stays good.
    st.valid.SensorTempValid = true;
    st.readings.Value_Rain = 2500;
    st.readings.Value_Day = 1000;
    ConditionLevels& c = st.conditions;
    // Every level is 1, known. The Unknown rows set one level to 0.
    c.Vyk_CloudCondition = c.Vyk_RainCondition = c.Vyk_DayCondition = 1;
    c.Vyk_WindCondition = c.Vyk_HumidityCondition = c.Vyk_PressureCondition = 1;
    st.unit.IsWindPresent = true;
    st.unit.HumiditySensorState = 1;
    st.unit.PressureSensorState = 1;
    // Each extra sensor is both seen since the Start and read this cycle. Clearing only read keeps
    // the sensor seen and makes the cycle not good. Resetting the evidence to {} means never seen,
    // which stays good.
    for (SensorEvidence* e : {&st.unit.HumidityEvidence, &st.unit.PressureEvidence, &st.unit.WindEvidence})
      *e = {.seen = true, .read = true};
    s.MasterRole = true;
    // Only the third box is ticked for each sensor. The no-box-ticked rows set all three to false.
    s.decision.CheckWind = {false, false, true};
    s.decision.CheckHumidity = {false, false, true};
    s.decision.CheckPressure = {false, false, true};
  }
};

}  // namespace

// Each row starts from a fresh good cycle, applies one change and expects the verdict, so a
// failing row isolates one reason.
TEST(StationCycleGood, EachReasonACycleIsNotGoodAndWhatStaysGood) {
  // Quiet NaN is a reading that is not a number at all, used for the impossible raw sky and body.
  constexpr double nan = std::numeric_limits<double>::quiet_NaN();
  struct Row {
    const char* what;
    // make edits the baseline in place. The empty lambda of the first row leaves it good.
    std::function<void(GoodCycle&)> make;
    bool good;
  } rows[] = {
      {"a good cycle", [](GoodCycle&) {}, true},
      // Not good.
      {"the device does not run", [](GoodCycle& g) { g.st.run.IsRunning = false; }, false},
      {"the device is stopped", [](GoodCycle& g) { g.st.run.Stopped = true; }, false},
      {"a MASTER's port fault", [](GoodCycle& g) { g.st.unit.PortFault = true; }, false},
      {"a REMOTE without MASTER data",
       [](GoodCycle& g) {
         // remoteWithoutData is set only together with the REMOTE role. Row 156 shows a REMOTE
         // with its data stays good despite a port fault.
         g.s.MasterRole = false;
         g.st.cycle.remoteWithoutData = true;
       },
       false},
      {"the samples forced Unknown", [](GoodCycle& g) { g.st.cycle.SamplesForcedUnknown = true; }, false},
      {"a reply rejected (no number)", [](GoodCycle& g) { g.st.unit.RepliesRejected = true; }, false},
      {"failed cycles at the failure count", [](GoodCycle& g) { g.st.cycle.RS232ErrorCount = 3; }, false},
      {"a cloud reading Unknown by its count",
       [](GoodCycle& g) {
         // The reading, its Unknown count and its level are changed together, as a cycle that
         // reached Unknown by its count would leave them.
         g.st.readings.Value_Cloud = 40;
         g.st.cycle.CloudUnknownCount = 2;
         g.st.conditions.Vyk_CloudCondition = 0;
       },
       false},
      {"a rain reading Unknown by its count",
       [](GoodCycle& g) {
         g.st.readings.Value_Rain = -1;
         g.st.cycle.RainUnknownCount = 2;
         g.st.conditions.Vyk_RainCondition = 0;
       },
       false},
      {"a light reading Unknown by its count",
       [](GoodCycle& g) {
         g.st.readings.Value_Day = 70000;
         g.st.cycle.DayUnknownCount = 2;
         g.st.conditions.Vyk_DayCondition = 0;
       },
       false},
      // A level Unknown, its reading not (yet) Unknown by its count: a rain
      // below its Unknown threshold keeps the Unknown level it had since
      // the Start; a failed opening leaves every level Unknown.
      {"a rain level Unknown, its reading in no band below the count",
       [](GoodCycle& g) {
         // The reading, 300, is below UnknowRainLT 800, and its count, 1, is below
         // UnknownNoReading 3, so it is not yet Unknown by its count. The level of 0 alone makes
         // the cycle not good.
         g.s.unknown.UnknowRainLT = 800;
         g.s.unknown.UnknownNoReading = 3;
         g.st.readings.Value_Rain = 300;
         g.st.cycle.RainUnknownCount = 1;
         g.st.conditions.Vyk_RainCondition = 0;
       },
       false},
      {"a cloud level Unknown", [](GoodCycle& g) { g.st.conditions.Vyk_CloudCondition = 0; }, false},
      {"a light level Unknown", [](GoodCycle& g) { g.st.conditions.Vyk_DayCondition = 0; }, false},
      {"an impossible sky", [](GoodCycle& g) { g.st.readings.Value_Cloud = -150; }, false},
      {"an impossible raw sky", [](GoodCycle& g) { g.st.readings.Value_CloudRaw = nan; }, false},
      {"an impossible sensor body", [](GoodCycle& g) { g.st.readings.Value_CloudTemp = nan; }, false},
      {"no wind level, its box ticked", [](GoodCycle& g) { g.st.conditions.Vyk_WindCondition = 0; }, false},
      {"no humidity level, its box ticked", [](GoodCycle& g) { g.st.conditions.Vyk_HumidityCondition = 0; }, false},
      {"no pressure level, its box ticked", [](GoodCycle& g) { g.st.conditions.Vyk_PressureCondition = 0; }, false},
      {"an impossible humidity answer, its box ticked", [](GoodCycle& g) { g.st.unit.HumidityImplausible = true; }, false},
      {"an impossible pressure answer, its box ticked", [](GoodCycle& g) { g.st.unit.PressureImplausible = true; }, false},
      // A sensor seen since the Start that this cycle did not read stands on
      // an older level.
      {"a humidity sensor seen, whose block did not come this cycle",
       [](GoodCycle& g) { g.st.unit.HumidityEvidence.read = false; }, false},
      {"a humidity sensor seen, then switched off by its errors",
       [](GoodCycle& g) {
         // The sensor is switched off but still seen since the Start. Row 181 clears the evidence
         // as well and stays good, so the evidence decides, not the state.
         g.st.unit.HumiditySensorState = 0;
         g.st.unit.HumidityEvidence.read = false;
       },
       false},
      {"a pressure sensor seen, whose block did not come this cycle",
       [](GoodCycle& g) { g.st.unit.PressureEvidence.read = false; }, false},
      {"a pressure sensor seen, then switched off by its errors",
       [](GoodCycle& g) {
         g.st.unit.PressureSensorState = 0;
         g.st.unit.PressureEvidence.read = false;
       },
       false},
      {"an anemometer reported, without a speed this cycle", [](GoodCycle& g) { g.st.unit.WindEvidence.read = false; },
       false},
      {"an anemometer reported since the Start, no longer reported",
       [](GoodCycle& g) {
         // The wind level is known here. The cycle is still not good because WindEvidence stays
         // seen while unread.
         g.st.unit.IsWindPresent = false;
         g.st.unit.WindEvidence.read = false;
         g.st.conditions.Vyk_WindCondition = 1;  // the calm of a station without one
       },
       false},
      {"a REMOTE whose MASTER record has no valid humidity, seen before",
       [](GoodCycle& g) {
         // The seen-but-unread rule holds for a REMOTE too, with its humidity taken from the
         // MASTER record.
         g.s.MasterRole = false;
         g.st.unit.HumiditySensorState = 0;
         g.st.unit.HumidityEvidence.read = false;
       },
       false},
      // Good all the same.
      {"a REMOTE with MASTER data (no port of its own)",
       [](GoodCycle& g) {
         // A REMOTE's own port fault does not count against it.
         g.s.MasterRole = false;
         g.st.unit.PortFault = true;
       },
       true},
      {"failed cycles below the failure count", [](GoodCycle& g) { g.st.cycle.RS232ErrorCount = 2; }, true},
      {"a sensor body not read this run", [](GoodCycle& g) {
         // With the body marked not valid this run, a NaN body no longer makes the cycle not good.
         g.st.valid.SensorTempValid = false;
         g.st.readings.Value_CloudTemp = nan;
       },
       true},
      {"no wind level without an anemometer",
       [](GoodCycle& g) {
         // An Unknown wind level is accepted when no anemometer is present and none was ever seen.
         g.st.unit.IsWindPresent = false;
         g.st.unit.WindEvidence = {};
         g.st.conditions.Vyk_WindCondition = 0;
       },
       true},
      {"no humidity level, no box ticked",
       [](GoodCycle& g) {
         // Unticking every humidity box lets an Unknown humidity level pass.
         g.s.decision.CheckHumidity = {false, false, false};
         g.st.conditions.Vyk_HumidityCondition = 0;
       },
       true},
      {"no humidity level from a sensor that does not report (never seen since the Start)",
       [](GoodCycle& g) {
         // This is the contrast to row 125: never seen since the Start, so the Unknown level does
         // not count.
         g.st.unit.HumiditySensorState = 0;
         g.st.unit.HumidityEvidence = {};
         g.st.conditions.Vyk_HumidityCondition = 0;
       },
       true},
      {"a pressure sensor never seen since the Start, its box ticked",
       [](GoodCycle& g) {
         // The pressure level stays at 1 here, so only the unseen sensor and its ticked box are
         // tested.
         g.st.unit.PressureSensorState = 0;
         g.st.unit.PressureEvidence = {};
       },
       true},
      {"an anemometer never reported since the Start",
       [](GoodCycle& g) {
         // The wind level stays 1. Clearing both presence and evidence leaves the cycle good.
         g.st.unit.IsWindPresent = false;
         g.st.unit.WindEvidence = {};
       },
       true},
      {"a humidity sensor seen, not read this cycle, no box ticked",
       [](GoodCycle& g) {
         // A seen sensor left unread is accepted once no humidity box is ticked.
         g.s.decision.CheckHumidity = {false, false, false};
         g.st.unit.HumidityEvidence.read = false;
       },
       true},
      {"an impossible humidity answer, no box ticked",
       [](GoodCycle& g) {
         // An implausible humidity answer counts only while a box is ticked.
         g.s.decision.CheckHumidity = {false, false, false};
         g.st.unit.HumidityImplausible = true;
       },
       true},
      {"no pressure level, no box ticked",
       [](GoodCycle& g) {
         // This mirrors row 175 for pressure.
         g.s.decision.CheckPressure = {false, false, false};
         g.st.conditions.Vyk_PressureCondition = 0;
       },
       true},
  };
  for (const Row& r : rows) {
    // The row's description is attached to any failure in this iteration.
    SCOPED_TRACE(r.what);
    // A new GoodCycle per row keeps one row's change from reaching the next.
    GoodCycle g;
    r.make(g);
    // The fixed wall clock is passed in. Per the file's own note, a MASTER's verdict does not
    // depend on it.
    EXPECT_EQ(g.st.cycleGood(g.s, kWallMs), r.good);
  }
}
