/*
 * Decides which end-of-cycle steps a running device takes, using the port fault, the
 * forced-Unknown flag and the failure count. A stopped device gets every step set to false.
 */
#include "measure/cycle_finish.h"

namespace vyk {

CycleFinishSteps cycleFinishSteps(const CycleFinishInput& in) {
  CycleFinishSteps s;
  if (!in.IsRunning) return s;
  const bool answered = !in.PortFault;
  // Readings are converted and drawn after a real answer, or after a failed cycle once the samples
  // hold their forced error values.
  const bool readings = answered || in.SamplesForcedUnknown;
  s.UpdateSupplyVoltage = answered && !in.SamplesForcedUnknown;
  s.conversions = readings;
  // Readings made Unknown are always decided on, whatever the count.
  s.EvaluateSafety = readings || in.RS232ErrorCount >= in.UnknownRS232NoError;
  s.ControlRainHeater = answered;
  s.graphs = readings;
  s.counters = answered;
  s.cycleDuration = in.MasterRole;
  s.errorCountLabel = true;
  s.WriteRecordLine = true;
  s.WriteNetDataFile = in.MasterRole;
  s.WriteOutputFiles = true;
  return s;
}

// Example: 2 failures against a threshold of 3 leave the decision standing once a cycle has been
// judged. Before any judgement, the first failure already makes every reading Unknown.
bool failureMakesReadingsUnknown(qint32 RS232ErrorCount, qint32 UnknownRS232NoError, bool judgedSinceStart) {
  return RS232ErrorCount >= UnknownRS232NoError || !judgedSinceStart;
}

}  // namespace vyk
