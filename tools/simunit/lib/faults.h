#pragma once
// Faults the simulated unit injects into its answers on demand.

#include <chrono>
#include <string>
#include <string_view>

namespace vyk::sim {

struct Faults {
  bool silent = false;            // read the command, answer nothing
  std::string garbageBefore;      // written before the answer's first "!"
  std::size_t splitEvery = 0;     // > 0: write the answer in pieces of this many characters
  std::chrono::milliseconds splitPause{20};  // pause between two pieces
  int loseCharacterAt = -1;       // >= 0: this character of the answer is lost
  bool nonNumeric = false;        // value texts that are no number
  std::chrono::milliseconds delay{0};  // answer this long after the command arrived

  std::string onlyFor;            // apply only to answers to this command (empty: every command)
  int count = -1;                 // answers to affect; -1 until cleared. At 0 the faults clear.

  bool any() const {
    return silent || !garbageBefore.empty() || splitEvery > 0 || loseCharacterAt >= 0 || nonNumeric ||
           delay.count() > 0;
  }
  bool appliesTo(std::string_view command) const { return onlyFor.empty() || onlyFor == command; }
};

// The answer's bytes as the faults that change content make them (non-numeric
// values, a lost character, garbage in front). Timing faults and silence are
// the sender's.
std::string applyContentFaults(std::string answer, const Faults& f);

// A short description of the active faults, for the trace ("" when none).
std::string describe(const Faults& f);

}  // namespace vyk::sim
