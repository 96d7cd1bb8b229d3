/*
 * Builds the simulated unit's reply bytes. Each command becomes zero or more fixed-width blocks
 * ("!", code, sub-code, right-aligned value) followed by the end block. answer() parses the
 * command, changes Scenario state for heater-duty and relay commands, and hands sampled readings
 * to sampleBlocks(). sampleBlocks() turns physical scenario values into raw values through the
 * conversion functions. withNonNumericValues() rewrites finished answers for the non-numeric
 * fault.
 */
#include "tools/simunit/lib/protocol_unit.h"

#include <charconv>
#include <cmath>

#include "tools/simunit/lib/conversions.h"

namespace vyk::sim {

std::string replyBlock(char code, char subCode, std::string_view value) {
  std::string block = "!";
  block += code;
  block += subCode;
  constexpr std::size_t kValueWidth = kBlockSize - 3;
  // Too long a value keeps its last characters, so the block never exceeds kBlockSize.
  if (value.size() > kValueWidth) value = value.substr(value.size() - kValueWidth);
  // Right-aligns the value with leading spaces to fill the block.
  block.append(kValueWidth - value.size(), ' ');
  block += value;
  return block;
}

std::string endBlock() {
  std::string block = "!";
  block += kEndCode;
  // Pads with spaces after "!" and the end code to a full kBlockSize.
  block.append(kBlockSize - 2, ' ');
  return block;
}

std::string wholeText(long long v) {
  char buf[32];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

std::string fixedText(double v, int decimals) {
  if (!std::isfinite(v)) v = 0;
  char buf[64];
  const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, decimals);
  std::string text(buf, r.ptr);
  // A small negative rounded to zero, such as -0.04 at one decimal, gives "-0.0", which becomes
  // "0.0".
  if (text.find_first_not_of("-0.") == std::string::npos && text[0] == '-') text.erase(0, 1);  // no "-0.0"
  return text;
}

namespace {
// Rounds halves away from zero, so 2.5 gives "3".
std::string whole(double v) { return wholeText(std::llround(v)); }

bool isCommandSetLetter(std::string_view c) {
  static constexpr std::string_view kLetters = "zBKvhtpSTCEVQDFGH";
  // Only a single character from the set counts, so "SS" or "" is unknown.
  return c.size() == 1 && kLetters.find(c[0]) != std::string_view::npos;
}
}  // namespace

std::string ProtocolUnit::sampleBlocks(char command) const {
  const Scenario& s = scenario_;
  std::string out;
  switch (command) {
    case 'S':
      out += replyBlock('1', ' ', wholeText(hundredthsOfDegree(s.skyTemp)));
      break;
    case 'T':
      out += replyBlock('2', ' ', wholeText(hundredthsOfDegree(s.ambientTemp)));
      break;
    case 'C':
      out += replyBlock('6', ' ', wholeText(supplyCount(s.supplyVolts)));
      // Only firmware with major version below 3 also sends the ambient thermistor count.
      if (s.firmwareMajor() < 3) out += replyBlock('3', ' ', wholeText(ambientCount(s.ambientTemp)));
      // Sky quality wins over light. Without it, firmware 6 and later sends lightCount as it is,
      // and older firmware sends the LDR divider count.
      if (s.hasSkyQuality) {
        out += replyBlock('8', ' ', whole(s.skyQualityHz));
      } else if (s.firmwareMajor() >= 6) {
        out += replyBlock('4', ' ', whole(s.lightCount));
      } else {
        out += replyBlock('4', ' ', wholeText(ldrCount(s.ldrKilohms)));
      }
      break;
    case 'E':
      out += replyBlock('5', ' ', wholeText(rainTempCount(s.effectiveRainSensorTemp())));
      out += replyBlock('R', ' ', whole(s.rainFrequency));
      break;
    // Other commands add no sample blocks.
    default:
      break;
  }
  return out;
}

Answer ProtocolUnit::answer(std::string_view command) {
  Answer a;
  Scenario& s = scenario_;
  std::string blocks;

  // Heater duty "Pnnnn" is checked before the letter set, since it is five characters long.
  if (command.size() == 5 && command[0] == 'P') {
    const std::string_view digits = command.substr(1);
    int duty = -1;
    const auto r = std::from_chars(digits.data(), digits.data() + digits.size(), duty);
    // All four characters must be digits in 0 to 1023: "P0512" sets 512, while "P1024" or "P-001"
    // only add a note. Either way, the answer is the end block alone.
    if (r.ec != std::errc() || r.ptr != digits.data() + digits.size() || duty < 0 || duty > 1023 ||
        digits.find_first_not_of("0123456789") != std::string_view::npos) {
      a.note = "heater duty \"" + std::string(digits) + "\" is not 0000 to 1023; duty kept at " +
               wholeText(s.heaterDuty);
    } else {
      s.heaterDuty = duty;
    }
    a.bytes = endBlock();
    return a;
  }

  // Unknown commands still get the end block, with known cleared.
  if (!isCommandSetLetter(command)) {
    a.known = false;
    a.note = "unknown command \"" + std::string(command) + "\"";
    a.bytes = endBlock();
    return a;
  }

  switch (command[0]) {
    case 'z':
      break;
    case 'B':
      blocks += replyBlock('V', ' ', s.firmware);
      break;
    case 'K': {
      // The serial number occupies the sub-code position and the first three
      // characters of the value text.
      std::string serial = s.serial.substr(0, 4);
      // Short all-digit serials are zero-padded on the left ("42" gives "0042", an empty serial
      // "0000"); other short ones are space-padded on the right.
      if (serial.size() < 4 && serial.find_first_not_of("0123456789") == std::string::npos) {
        serial.insert(0, 4 - serial.size(), '0');
      }
      serial.resize(4, ' ');
      // "!K" plus four characters plus kBlockSize - 6 spaces keeps the block at kBlockSize.
      blocks += "!K" + serial + std::string(kBlockSize - 6, ' ');
      break;
    }
    case 'v':
      blocks += replyBlock('v', ' ', s.hasAnemometer ? "1" : "0");
      break;
    case 'h':
    case 't': {
      // A fitted sensor that has died answers all ones, or nothing.
      const bool fitted = s.humiditySensor != HumiditySensor::None;
      // A fitted sensor set to NoBlock adds nothing, leaving only the end block.
      if (fitted && s.humidityAnswers == SensorAnswers::NoBlock) break;
      const char sub = s.humiditySensor == HumiditySensor::Newer ? 'h' : ' ';
      if (fitted && s.humidityAnswers == SensorAnswers::ErrorMarker) {
        blocks += replyBlock(command[0], sub, "65535");
        break;
      }
      const bool humidity = command[0] == 'h';
      switch (s.humiditySensor) {
        // With no sensor, both 'h' and 't' answer "100" with a blank sub-code.
        case HumiditySensor::None: blocks += replyBlock(command[0], ' ', "100"); break;
        case HumiditySensor::Older:
          blocks += replyBlock(command[0], sub,
                               wholeText(humidity ? humidityRawOlder(s.humidity) : humidityTempRawOlder(s.humiditySensorTemp)));
          break;
        case HumiditySensor::Newer:
          blocks += replyBlock(command[0], sub,
                               wholeText(humidity ? humidityRawNewer(s.humidity) : humidityTempRawNewer(s.humiditySensorTemp)));
          break;
      }
      break;
    }
    case 'p':
      // A fitted pressure sensor set to NoBlock adds no block at all.
      if (s.hasPressure && s.pressureAnswers == SensorAnswers::NoBlock) break;
      // Without a sensor the unit reads all ones, which the host counts as an
      // error and after a few cycles takes as "no sensor"; a sensor that has
      // died reads the same.
      blocks += replyBlock('p', ' ',
                           wholeText(s.hasPressure && s.pressureAnswers == SensorAnswers::Readings ? pressureRaw(s.pressure)
                                                                                                     : 65535));
      break;
    case 'S':
    case 'T':
    case 'C':
    case 'E':
      blocks += sampleBlocks(command[0]);
      break;
    case 'V':
      // Without an anemometer, or when its answers are not Readings, 'V' returns only the end
      // block.
      if (s.hasAnemometer && s.windAnswers == SensorAnswers::Readings)
        blocks += replyBlock('w', ' ', fixedText(s.windKmh, 1));
      break;
    case 'Q':
      blocks += replyBlock('Q', ' ', wholeText(s.heaterDuty));
      break;
    case 'D':
      for (int i = 0; i < 4; ++i) {
        // Sub-codes '1' to '4' carry errorCounters[0] to [3].
        blocks += replyBlock('E', static_cast<char>('1' + i), wholeText(s.errorCounters[i]));
      }
      break;
    case 'F':
      // 'Y' means the relay is closed; anything else answers 'X'.
      blocks += replyBlock(s.relay == kRelayClosed ? 'Y' : 'X', ' ', "0");
      break;
    case 'G':
      // 'G' and 'H' only set the relay; their answer is the end block alone.
      s.relay = kRelayOpened;
      break;
    case 'H':
      s.relay = kRelayClosed;
      break;
  }
  // Every known command ends with the end block; 'z' gets only that.
  a.bytes = blocks + endBlock();
  return a;
}

std::string withNonNumericValues(std::string answer) {
  // Only whole blocks at multiples of kBlockSize from the start are visited; a trailing partial
  // block is left as it is.
  for (std::size_t at = 0; at + kBlockSize <= answer.size(); at += kBlockSize) {
    // Skips bytes not starting a block and the end block, whose padding carries no value.
    if (answer[at] != '!' || answer[at + 1] == kEndCode) continue;
    // Overwrites everything after the code and sub-code with the error text.
    answer.replace(at + 3, kBlockSize - 3, "       ?ERR?");
  }
  return answer;
}

}  // namespace vyk::sim
