/*
 * Turns Faults into changed answer bytes, parses noise-mode names, and builds the comma-separated
 * fault summary for the trace. Content faults run in a fixed order: non-numeric values, then the
 * lost character, then the garbage prefix, then noise. Because noise comes last, it also
 * overwrites or cuts the garbage.
 */
#include "tools/simunit/lib/faults.h"

#include "tools/simunit/lib/protocol_unit.h"

namespace vyk::sim {

std::string applyContentFaults(std::string answer, const Faults& f, std::minstd_rand* random) {
  if (f.nonNumeric) answer = withNonNumericValues(std::move(answer));
  // An index past the end of the answer loses nothing.
  if (f.loseCharacterAt >= 0 && static_cast<std::size_t>(f.loseCharacterAt) < answer.size()) {
    answer.erase(static_cast<std::size_t>(f.loseCharacterAt), 1);
  }
  answer = f.garbageBefore + answer;
  if (f.noise == Noise::RandomBytes) {
    // A fresh default-seeded generator is made on each call, so without `random` every call yields
    // the same byte sequence.
    std::minstd_rand fixed;
    std::minstd_rand& r = random ? *random : fixed;
    std::uniform_int_distribution<int> byte(0, 255);
    for (char& c : answer) c = static_cast<char>(byte(r));
  } else if (f.noise == Noise::HalfAnswers) {
    // Integer halving: a 25-byte answer keeps 12 bytes.
    answer.resize(answer.size() / 2);
  }
  return answer;
}

bool noiseFromName(std::string_view name, Noise& out) {
  if (name == "none") out = Noise::None;
  else if (name == "random") out = Noise::RandomBytes;
  else if (name == "half") out = Noise::HalfAnswers;
  else if (name == "late") out = Noise::LateAnswers;
  else return false;
  return true;
}

std::string describe(const Faults& f) {
  std::string d;
  auto add = [&d](const std::string& s) { d += d.empty() ? s : ", " + s; };
  if (f.silent) add("silent");
  if (!f.garbageBefore.empty()) add("garbage " + std::to_string(f.garbageBefore.size()) + " chars");
  if (f.splitEvery > 0) add("split every " + std::to_string(f.splitEvery));
  if (f.loseCharacterAt >= 0) add("lose char " + std::to_string(f.loseCharacterAt));
  if (f.nonNumeric) add("non-numeric");
  if (f.noise == Noise::RandomBytes) add("random bytes");
  if (f.noise == Noise::HalfAnswers) add("half answer");
  // Late noise with no delay set shows kLateBy, 6000 ms.
  if (f.delay.count() > 0 || f.noise == Noise::LateAnswers) add("delay " + std::to_string(f.answerDelay().count()) + " ms");
  return d;
}

}  // namespace vyk::sim
