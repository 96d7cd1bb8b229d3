/*
 * Derives the values the simulated unit reports from a Scenario and lists every value that would
 * not fit its reply blocks or would mean something else. The firmware digits come from the trimmed
 * version text at fixed positions 0, 2 and 3, so "5.82" gives 5, 8 and 2. validate gathers one
 * message per problem and does not stop at the first one.
 */
#include "tools/simunit/lib/scenario.h"

#include <algorithm>
#include <cstdio>

namespace vyk::sim {

namespace {
// Gives -1 when pos is past the end or the character is not 0 to 9. For example, "5.8" at position
// 3 gives -1.
int digitAt(const std::string& text, std::size_t pos) {
  if (pos >= text.size() || text[pos] < '0' || text[pos] > '9') return -1;
  return text[pos] - '0';
}

// Strips only spaces, not tabs. Empty or all-space text gives an empty string.
std::string trimmed(const std::string& text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// %g keeps the messages short. For example, 99999999 prints as "1e+08".
std::string numberText(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%g", v);
  return buf;
}

void checkRange(std::vector<std::string>& out, const char* name, double v, double lo, double hi) {
  // The test is written as a negated "inside" test so that NaN, which fails every comparison, is
  // also reported as outside.
  if (!(v >= lo && v <= hi)) {
    out.push_back(std::string(name) + " " + numberText(v) + " is outside " + numberText(lo) + " to " +
                  numberText(hi));
  }
}
}  // namespace

double Scenario::effectiveRainSensorTemp() const {
  if (!heaterModel) return rainSensorTemp;
  // The duty is clamped to 0..1023 first, so the result never goes past ambient plus heaterRise.
  // For example, ambient 10, rise 20 and duty 512 give 10 + 20 * 512 / 1023, about 20.01.
  return ambientTemp + heaterRise * std::clamp(heaterDuty, 0, 1023) / 1023.0;
}

// The host trims the version text before it picks the digits.
int Scenario::firmwareMajor() const { return digitAt(trimmed(firmware), 0); }
// The minor digit must follow the ".": "5.82" gives 8, while "582" gives -1.
int Scenario::firmwareMinor() const { return digitAt(trimmed(firmware), 2); }
// "5.8" has no patch digit and gives -1.
int Scenario::firmwarePatch() const { return digitAt(trimmed(firmware), 3); }

std::vector<std::string> validate(const Scenario& s) {
  std::vector<std::string> out;
  const std::string fw = trimmed(s.firmware);
  // At most 12 characters, the width of a reply block's value text. A leading 0 or non-digit fails
  // the major check, and a missing digit after "." fails the minor check. "!" is refused because
  // it opens every reply block.
  if (fw.empty() || fw.size() > 12 || s.firmwareMajor() < 1 || fw.size() < 3 || fw[1] != '.' ||
      s.firmwareMinor() < 0 || fw.find('!') != std::string::npos) {
    out.push_back("firmware \"" + s.firmware +
                  "\" is not a version text such as 5.71 (a digit 1 to 9, \".\", a digit, an optional digit)");
  }
  // Only printable ASCII from space to "~" is accepted, and "!" is refused because it opens a
  // reply block.
  const bool serialPrintable = std::all_of(s.serial.begin(), s.serial.end(), [](char c) {
    return c >= ' ' && c <= '~' && c != '!';
  });
  if (s.serial.empty() || s.serial.size() > 4 || !serialPrintable) {
    out.push_back("serial number \"" + s.serial + "\" must be 1 to 4 printable characters without \"!\"");
  }
  checkRange(out, "sky temperature", s.skyTemp, -100, 100);
  checkRange(out, "ambient temperature", s.ambientTemp, -60, 80);
  checkRange(out, "rain-sensor temperature", s.rainSensorTemp, -60, 120);
  checkRange(out, "humidity-sensor temperature", s.humiditySensorTemp, -40, 120);
  checkRange(out, "rain frequency", s.rainFrequency, 0, 99999999);
  checkRange(out, "LDR resistance (kilohms)", s.ldrKilohms, 0.001, 1e9);
  checkRange(out, "light count", s.lightCount, 0, 50000);
  checkRange(out, "sky-quality frequency", s.skyQualityHz, 0.001, 99999999);
  checkRange(out, "wind speed", s.windKmh, 0, 999);
  checkRange(out, "humidity", s.humidity, 0, 100);
  checkRange(out, "pressure", s.pressure, 1, 4095);
  checkRange(out, "supply voltage", s.supplyVolts, 2.54, 100);
  checkRange(out, "heater duty", s.heaterDuty, 0, 1023);
  checkRange(out, "heater rise", s.heaterRise, 0, 100);
  // Any other integer is refused, including 0.
  if (s.relay != kRelayOpened && s.relay != kRelayClosed) {
    out.push_back("relay state " + std::to_string(s.relay) + " must be 1 (opened) or 2 (closed)");
  }
  // The counters are named 1 to 4, matching their reply sub-codes.
  for (int i = 0; i < 4; ++i) {
    checkRange(out, ("error counter " + std::to_string(i + 1)).c_str(), s.errorCounters[i], 0, 99999999);
  }
  return out;
}

}  // namespace vyk::sim
