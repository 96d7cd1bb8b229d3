#pragma once
// The order of a read cycle's end, written once: the steps of the station's
// modules and what the end shows, by the names the cycle's hosts give them
// (tests/support/cycle_test_host.h), for the end of a cycle whose unit
// answered. The cycle's own table (tests/station/station_cycle_end_unit_test.cpp)
// pins it, with the other ways a cycle ends; the tests that run a whole
// cycle check it against this list and otherwise ask only which steps ran
// (stepNames, from StationCycle::cycleFinished).

#include <QString>
#include <QStringList>
#include <utility>

#include "measure/cycle_finish.h"
#include "outputs/graph_scale.h"

namespace vyk::test {

// What the end shows of the counters.
inline const QString kReadingCounters = QStringLiteral("ShowCounters(readings, PEC total)");
inline const QString kErrorCounter = QStringLiteral("ShowCounters(RS232 errors)");
inline const QString kCycleDuration = QStringLiteral("ShowCycleDuration");

// The seven graphs' updates, in the order the end runs them.
inline QStringList graphSteps() {
  QStringList steps;
  for (const GraphKind kind : kGraphKinds) steps << QStringLiteral("Update%1Graph").arg(graphTag(kind));
  return steps;
}

// The end of a MASTER cycle whose unit answered every command: supply
// voltage, conversions, decision, heater, graphs, counters, the cycle's
// duration, the error count, then the record line and the files for other
// programs.
inline QStringList answeredCycleEnd() {
  return QStringList{QStringLiteral("UpdateSupplyVoltage"), QStringLiteral("convertReadings"),
                     QStringLiteral("EvaluateSafety"), QStringLiteral("ControlRainHeater")} +
         graphSteps() + QStringList{kReadingCounters, kCycleDuration, kErrorCounter} +
         QStringList{QStringLiteral("WriteRecordLine"), QStringLiteral("WriteNetDataFile"),
                     QStringLiteral("WriteOutputFiles")};
}

// The same without what it shows: the steps of the station's modules alone.
inline QStringList answeredCycleEndSteps() {
  QStringList steps = answeredCycleEnd();
  steps.removeAll(kReadingCounters);
  steps.removeAll(kErrorCounter);
  steps.removeAll(kCycleDuration);
  return steps;
}

// The steps a cycle's end ran (StationCycle::cycleFinished), by the names of
// CycleFinishSteps, in its order; what it shows of its duration and its
// error count is left out.
inline QStringList stepNames(const CycleFinishSteps& ran) {
  const std::pair<bool, const char*> steps[] = {{ran.UpdateSupplyVoltage, "UpdateSupplyVoltage"},
                                                {ran.conversions, "conversions"},
                                                {ran.EvaluateSafety, "EvaluateSafety"},
                                                {ran.ControlRainHeater, "ControlRainHeater"},
                                                {ran.graphs, "graphs"},
                                                {ran.counters, "counters"},
                                                {ran.WriteRecordLine, "WriteRecordLine"},
                                                {ran.WriteNetDataFile, "WriteNetDataFile"},
                                                {ran.WriteOutputFiles, "WriteOutputFiles"}};
  QStringList names;
  for (const auto& [on, name] : steps)
    if (on) names << QString::fromLatin1(name);
  return names;
}

}  // namespace vyk::test
