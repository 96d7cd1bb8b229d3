#pragma once
// The simulated unit reads the line on its own thread. A command the program
// has written, even one it has drained before closing the port, may not be in
// the unit's log yet when the program is done with it: a stop closes the port
// a few milliseconds after its heater command, and on a busy machine the
// unit's thread may not have run since. A test that looks at the log after
// such a command first waits for the unit to have read it.

#include <chrono>
#include <cstddef>
#include <string_view>

#include "tests/support/line_budget.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace vyk::test {

// True once the unit's log holds `command` at index `from` or later; false
// when it still does not after the command's characters and its "!" have had
// the line's budget to arrive.
inline bool unitHeard(const sim::SimulatedUnit& unit, std::string_view command, std::size_t from = 0,
                      int baud = kLineBaud) {
  const long characters = static_cast<long>(command.size()) + 1;
  return unit.waitForCommand(command, std::chrono::milliseconds(lineBudgetMs(characters, baud)), from);
}

}  // namespace vyk::test
