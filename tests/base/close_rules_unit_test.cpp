/*
 * Checks queryUnloadSteps, which decides what closing the window does from the count of attached
 * clients, whether the system ordered the close, and whether the device is running or was stopped
 * by the user.
 */
#include <gtest/gtest.h>

#include "base/close_rules.h"

using namespace vyk;

// Without a system order, any client refuses the close and nothing else happens. A system order
// goes ahead, with clientsOverruled set only when clients are attached. A close that goes ahead
// stops the device only when it runs, and publishes stopped when it runs or was stopped.
TEST(CloseRules, StepsOverClientsWhoAsksAndTheDevice) {
  struct Case {
    const char* what;
    int clients;
    bool systemOrder, running, stopped;
    CloseSteps steps;  // stopDevice, refuse, publishStopped, clientsOverruled
  };
  const Case cases[] = {
      {"running, nobody attached", 0, false, true, false, {true, false, true, false}},
      {"idle: saved, nothing stops", 0, false, false, false, {false, false, false, false}},
      {"stopped by the user: its files say UNSAFE once more", 0, false, false, true, {false, false, true, false}},
      {"a client refuses the close button", 1, false, true, false, {false, true, false, false}},
      {"clients refuse an idle close too", 2, false, false, true, {false, true, false, false}},
      {"the system's order stops a device with a client", 1, true, true, false, {true, false, true, true}},
      {"the system's order with clients and an idle device", 2, true, false, false, {false, false, false, true}},
      {"the system's order with nobody attached", 0, true, true, false, {true, false, true, false}},
  };
  for (const Case& c : cases) {
    const CloseSteps s = queryUnloadSteps(c.clients, c.systemOrder, c.running, c.stopped);
    EXPECT_EQ(s.stopDevice, c.steps.stopDevice) << c.what;
    EXPECT_EQ(s.refuse, c.steps.refuse) << c.what;
    EXPECT_EQ(s.publishStopped, c.steps.publishStopped) << c.what;
    EXPECT_EQ(s.clientsOverruled, c.steps.clientsOverruled) << c.what;
  }
}
