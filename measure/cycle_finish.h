#pragma once
// Which steps of the end of a read cycle (FinishReadCycle) run, from how the
// cycle went. A cycle whose link failed converts nothing and leaves the last
// decision standing until the failures reach the count that makes every
// reading Unknown; then its error samples are converted, decided on and
// drawn. The record line and the files for other programs are written at the
// end of every cycle of a running device, so while the last decision stands
// they show the levels that decision was made on.

#include <QtGlobal>

namespace vyk {

struct CycleFinishInput {
  bool IsRunning = false;
  bool MasterRole = true;
  bool PortFault = false;             // no answer since the last reply time-out
  bool SamplesForcedUnknown = false;  // the samples hold their error values
  qint32 RS232ErrorCount = 0;         // failed cycles since the last one with whole answers
  qint32 UnknownRS232NoError = 0;     // failed cycles that make every reading Unknown
};

// The steps in the order they run.
struct CycleFinishSteps {
  bool UpdateSupplyVoltage = false;
  bool conversions = false;      // ambient, sky, sensor, rain temperature, light, rain frequency, wind
  bool EvaluateSafety = false;
  bool ControlRainHeater = false;
  bool graphs = false;           // the seven graphs
  bool counters = false;         // readings counter, error total, Vyk_DataReady, failure count to 0
  bool cycleDuration = false;    // Value_Cycle and LblReadCycle
  bool errorCountLabel = false;  // LblRS232Errors rewritten
  bool WriteRecordLine = false;
  bool WriteNetDataFile = false;
  bool WriteOutputFiles = false;

  bool operator==(const CycleFinishSteps&) const = default;
};

CycleFinishSteps cycleFinishSteps(const CycleFinishInput& in);

// After a failed cycle: whether every reading becomes Unknown now. That is at
// the setting's count of consecutive failures, and at once while no cycle
// has been judged since Start: there is no decision yet that could stand, and
// the outputs must not show SAFE for readings nobody has taken.
bool failureMakesReadingsUnknown(qint32 RS232ErrorCount, qint32 UnknownRS232NoError, bool judgedSinceStart);

}  // namespace vyk
