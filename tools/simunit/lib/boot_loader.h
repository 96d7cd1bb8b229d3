#pragma once
// The simulated unit's boot loader: what it can be set to do and what it saw.
//
// With the boot loader on, the firmware restarts into it after the reset
// commands "O!", "O!", "T!" (when it can reset itself), or when somebody
// presses the reset button (SimulatedUnit::pressReset()). The boot loader
// then waits until the host runs the line at the boot speed (or keeps its
// own time, see firstHandshakeAfter), sends "c" until it receives "d", asks with "0" for the high and with "1" for the low count
// byte, then for the pairs A[i], B[i] one request at a time, and rebuilds the
// image (A followed by B) so that a test can compare it byte for byte. After
// the load, or when a requested byte does not come, it returns to the
// firmware.

#include <chrono>
#include <string>

namespace vyk::sim {

struct BootLoaderOptions {
  bool enabled = false;
  bool resetsOnCommand = true;     // firmware above 5.71 takes the reset commands
  int bootBaud = 56000;            // the line speed the boot loader waits for
  int requestsBeforeHandshake = 0; // "0", "1", "0" ... sent before the first "c"
  bool duplicateHandshake = false; // one more "c" right after the "d" arrived
  int duplicateRequestAt = -1;     // >= 0: that request (0 is the high count byte) is sent twice
  int stallAfterRequests = -1;     // >= 0: after that many requests, silence
  std::chrono::milliseconds handshakeEvery{50};  // pace of the "c"s
  // >= 0: the boot loader keeps its own time, as the unit's does: it sends
  // its first "c" this long after the reset, whatever the host's line speed,
  // and takes a "d" only while the host sends at the boot speed.
  std::chrono::milliseconds firstHandshakeAfter{-1};
  // >= 0: it gives up (state Failed) after this many "c"s without a "d".
  int handshakeTries = -1;
  std::chrono::milliseconds answerWait{3000};    // how long a requested byte may take
};

struct BootLoaderReport {
  enum class State { Firmware, WaitingForSpeed, Handshake, Loading, Stalled, Done, Failed };
  State state = State::Firmware;
  int resets = 0;              // times the boot loader started
  int transferBaud = 0;        // line speed when the "d" arrived
  int handshakes = 0;          // "d"s received
  int countHigh = -1;
  int countLow = -1;
  int requests = 0;            // requests sent after the handshake
  std::string answersBeforeHandshake;  // bytes received for the early requests
  std::string image;           // the rebuilt image, once Done
  std::size_t bytesAfterHandshake = 0;  // every byte received after the "d"
  std::string error;           // why it failed
};

const char* stateName(BootLoaderReport::State s);

// The firmware's own rule: a version above 5.71 restarts into the boot
// loader when asked ("5.72" yes, "5.71" no). The version text's first
// character times 100 plus its third and fourth characters.
bool firmwareResetsItself(const std::string& version);

}  // namespace vyk::sim
