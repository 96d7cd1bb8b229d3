#include <gtest/gtest.h>

#include <thread>

#include "platform/steady_clock.h"

TEST(SteadyClock, AdvancesInMilliseconds) {
  const double a = vyk::platform::steadyMilliseconds();
  // Deliberately a fixed pause: the clock is to show the time that passed.
  std::this_thread::sleep_for(std::chrono::milliseconds(120));
  const double b = vyk::platform::steadyMilliseconds();
  EXPECT_GE(b - a, 119.0);
  EXPECT_EQ(b, static_cast<double>(static_cast<long long>(b)));  // whole milliseconds
}
