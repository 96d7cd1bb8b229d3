/*
 * Reads the steady clock in whole milliseconds, as a double, so that time-outs can be measured as
 * differences.
 */
#include "platform/steady_clock.h"

#include <chrono>
#include <cmath>

namespace vyk::platform {

double steadyMilliseconds() {
  using namespace std::chrono;
  const auto ms = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
  return std::floor(static_cast<double>(ms));
}

}  // namespace vyk::platform
