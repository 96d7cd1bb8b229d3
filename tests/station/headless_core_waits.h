#pragma once
// The waits of a test that runs a station core without a window against the
// simulated unit: when the core is idle, and the budgets of a period and of a
// stop from the characters they cross at the line's speed.

#include "measure/device_link.h"
#include "station/station_core.h"
#include "tests/support/line_budget.h"

namespace vyk::test {

// No cycle pending, running or with commands in flight.
inline bool coreIdle(StationCore& core) {
  return !core.cycle().TimerGraph.isActive() && !core.station().cycle.CycleBusy &&
         core.deviceLink().queue().QueueActive == 0;
}

// A run of the whole queue across the line.
inline int corePeriodBudgetMs() { return lineBudgetMs(exchangeCharacters(DeviceLink::kQueueSlots)); }

// A stop: the answer in flight, at most one reply time-out, the heater command.
inline int coreStopBudgetMs(int replyTimeoutSeconds) {
  return lineBudgetMs(exchangeCharacters(4), kLineBaud, replyTimeoutSeconds * 1000);
}

}  // namespace vyk::test
