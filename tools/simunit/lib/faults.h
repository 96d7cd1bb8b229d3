#pragma once
// Faults the simulated unit injects into its answers on demand.

#include <chrono>
#include <random>
#include <string>
#include <string_view>

namespace vyk::sim {

// A line that brings bytes but never a whole answer in time (a wrong line
// speed, a failing converter, a unit that answers too late).
enum class Noise {
  None,
  RandomBytes,  // as many random bytes as the answer has, in its place
  HalfAnswers,  // the first half of each answer; the rest never comes
  LateAnswers,  // whole answers, `delay` after the command (kLateBy when delay is 0)
};

// How late LateAnswers answer when no delay is given: past the host's
// default reply time-out of 5 s.
inline constexpr std::chrono::milliseconds kLateBy{6000};

struct Faults {
  bool silent = false;            // read the command, answer nothing
  std::string garbageBefore;      // written before the answer's first "!"
  std::size_t splitEvery = 0;     // > 0: write the answer in pieces of this many characters
  std::chrono::milliseconds splitPause{20};  // pause between two pieces
  int loseCharacterAt = -1;       // >= 0: this character of the answer is lost
  bool nonNumeric = false;        // value texts that are no number
  std::chrono::milliseconds delay{0};  // answer this long after the command arrived
  Noise noise = Noise::None;

  std::string onlyFor;            // apply only to answers to this command (empty: every command)
  int count = -1;                 // answers to affect; -1 until cleared. At 0 the faults clear.

  bool any() const {
    return silent || !garbageBefore.empty() || splitEvery > 0 || loseCharacterAt >= 0 || nonNumeric ||
           delay.count() > 0 || noise != Noise::None;
  }
  // How long after the command the answer goes out.
  std::chrono::milliseconds answerDelay() const {
    return noise == Noise::LateAnswers && delay.count() <= 0 ? kLateBy : delay;
  }
  bool appliesTo(std::string_view command) const { return onlyFor.empty() || onlyFor == command; }
};

// The answer's bytes as the faults that change content make them (non-numeric
// values, a lost character, garbage in front, random bytes in its place or
// only its first half). Random bytes come from `random` (a fixed seed when
// none is given). Timing faults and silence are the sender's.
std::string applyContentFaults(std::string answer, const Faults& f, std::minstd_rand* random = nullptr);

// The noise mode by its name ("random", "half", "late" or "none"); false for
// any other name.
bool noiseFromName(std::string_view name, Noise& out);

// A short description of the active faults, for the trace ("" when none).
std::string describe(const Faults& f);

}  // namespace vyk::sim
