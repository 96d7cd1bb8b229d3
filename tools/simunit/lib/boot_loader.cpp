/*
 * Names each boot-loader state for reports, and decides from a firmware version text whether that
 * firmware takes the reset commands.
 */
#include "tools/simunit/lib/boot_loader.h"

#include <cctype>

namespace vyk::sim {

const char* stateName(BootLoaderReport::State s) {
  switch (s) {
    case BootLoaderReport::State::Firmware: return "firmware";
    case BootLoaderReport::State::WaitingForSpeed: return "waiting for the boot speed";
    case BootLoaderReport::State::Handshake: return "handshake";
    case BootLoaderReport::State::Loading: return "loading";
    case BootLoaderReport::State::Stalled: return "stalled";
    case BootLoaderReport::State::Done: return "done";
    case BootLoaderReport::State::Failed: return "failed";
  }
  return "?";
}

bool firmwareResetsItself(const std::string& version) {
  auto digit = [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; };
  // Texts shorter than four characters, or with a non-digit at index 0, 2 or 3, count as not
  // resetting.
  if (version.size() < 4 || !digit(version[0]) || !digit(version[2]) || !digit(version[3])) return false;
  // Index 1 goes unchecked: "5.72" gives 572 and passes, while "5.71" gives 571 and does not.
  const int code = (version[0] - '0') * 100 + (version[2] - '0') * 10 + (version[3] - '0');
  return code > 571;
}

}  // namespace vyk::sim
