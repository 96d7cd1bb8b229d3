#pragma once
// The sensor unit's side of the serial protocol, without any I/O: a command
// text in, the answer bytes out.
//
// Every answer is zero or more 15-character reply blocks ("!", code, sub-code,
// 12-character value text right-aligned) closed by the end block ("!",
// character 17, 13 spaces). Numbers always use "." as decimal point.
//
// Which statistics command yields which sample block is this unit's choice:
//   "S" -> "1" sky infrared
//   "T" -> "2" infrared sensor body
//   "C" -> "6" reference, "3" ambient thermistor (firmware before 3 only),
//          then "8" sky quality when that sensor is fitted, else "4" light
//   "E" -> "5" rain-sensor thermistor, "R" rain frequency
//   "D" -> the four error counters "E1".."E4";  "F" -> relay "X" or "Y".

#include <string>
#include <string_view>

#include "tools/simunit/lib/scenario.h"

namespace vyk::sim {

inline constexpr std::size_t kBlockSize = 15;
inline constexpr char kEndCode = 17;  // XON

// One reply block: "!", code, sub-code and the value text right-aligned in 12
// characters (cut on the left when longer).
std::string replyBlock(char code, char subCode, std::string_view value);
std::string endBlock();

// Number texts, "." as decimal point whatever the locale.
std::string wholeText(long long v);
std::string fixedText(double v, int decimals);

struct Answer {
  std::string bytes;   // reply blocks followed by the end block
  bool known = true;   // the command belongs to the command set
  std::string note;    // why a command was not taken (empty when it was)
};

class ProtocolUnit {
 public:
  explicit ProtocolUnit(Scenario scenario = {}) : scenario_(std::move(scenario)) {}

  const Scenario& scenario() const { return scenario_; }
  Scenario& scenario() { return scenario_; }
  void setScenario(Scenario s) { scenario_ = std::move(s); }

  // Answers one command, given without its "!". Unknown or malformed
  // commands get the end block alone and a note; they change nothing.
  Answer answer(std::string_view command);

 private:
  std::string sampleBlocks(char command) const;

  Scenario scenario_;
};

// Replaces the value text of every reply block (not the end block) with text
// that is no number. Blocks are assumed at their 15-character positions.
std::string withNonNumericValues(std::string answer);

}  // namespace vyk::sim
