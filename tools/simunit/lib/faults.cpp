#include "tools/simunit/lib/faults.h"

#include "tools/simunit/lib/protocol_unit.h"

namespace vyk::sim {

std::string applyContentFaults(std::string answer, const Faults& f) {
  if (f.nonNumeric) answer = withNonNumericValues(std::move(answer));
  if (f.loseCharacterAt >= 0 && static_cast<std::size_t>(f.loseCharacterAt) < answer.size()) {
    answer.erase(static_cast<std::size_t>(f.loseCharacterAt), 1);
  }
  return f.garbageBefore + answer;
}

std::string describe(const Faults& f) {
  std::string d;
  auto add = [&d](const std::string& s) { d += d.empty() ? s : ", " + s; };
  if (f.silent) add("silent");
  if (!f.garbageBefore.empty()) add("garbage " + std::to_string(f.garbageBefore.size()) + " chars");
  if (f.splitEvery > 0) add("split every " + std::to_string(f.splitEvery));
  if (f.loseCharacterAt >= 0) add("lose char " + std::to_string(f.loseCharacterAt));
  if (f.nonNumeric) add("non-numeric");
  if (f.delay.count() > 0) add("delay " + std::to_string(f.delay.count()) + " ms");
  return d;
}

}  // namespace vyk::sim
