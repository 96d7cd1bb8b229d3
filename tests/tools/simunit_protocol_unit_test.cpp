// The unit's answers: 15-character blocks, the end block, the codes each
// command yields and the state that "P", "G" and "H" change.

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <string>
#include <vector>

#include "tools/simunit/lib/faults.h"
#include "tools/simunit/lib/protocol_unit.h"
#include "tools/simunit/lib/scenario.h"

namespace {

using namespace vyk::sim;

// A '!', the 0x11 character and 13 spaces: 15 characters, one whole block.
const std::string kEnd = std::string("!\x11") + std::string(13, ' ');

// Splits an answer into its blocks; fails the test when it is not made of
// whole blocks closed by the end block.
std::vector<std::string> blocksOf(const std::string& answer) {
  std::vector<std::string> blocks;
  // A part block left at the end fails here and is then dropped by the loop.
  EXPECT_EQ(answer.size() % kBlockSize, 0u) << answer;
  for (std::size_t at = 0; at + kBlockSize <= answer.size(); at += kBlockSize) {
    blocks.push_back(answer.substr(at, kBlockSize));
    EXPECT_EQ(blocks.back()[0], '!') << answer;
  }
  EXPECT_FALSE(blocks.empty());
  if (!blocks.empty()) {
    // The end block must come last; it is dropped so only the reply blocks are returned, and an
    // answer of the end block alone gives an empty list.
    EXPECT_EQ(blocks.back(), kEnd);
    blocks.pop_back();
  }
  return blocks;
}

// Code and sub-code of each reply block.
std::vector<std::string> codesOf(const std::string& answer) {
  std::vector<std::string> codes;
  // The characters at positions 1 and 2: the code, then the sub-code, which may be a space.
  for (const auto& b : blocksOf(answer)) codes.push_back(b.substr(1, 2));
  return codes;
}

std::string valueOf(const std::string& block) {
  // Values are right-aligned after the three leading characters, so the value starts at the first
  // non-space from position 3; a blank value gives "".
  const auto first = block.find_first_not_of(' ', 3);
  return first == std::string::npos ? "" : block.substr(first);
}

TEST(SimUnitProtocol, EveryCommandAnswersWithBlocksAndTheEndBlock) {
  struct Row {
    std::string command;
    std::vector<std::string> codes;
  };
  // Each row runs on a fresh unit; an empty list means the command answers with the end block
  // alone.
  const std::vector<Row> table = {
      {"z", {}},
      {"B", {"V "}},
      {"K", {"K1"}},  // serial 1234: its first digit sits in the sub-code position
      {"v", {"v "}},
      {"h", {"hh"}},
      {"t", {"th"}},
      {"p", {"p "}},
      {"S", {"1 "}},
      {"T", {"2 "}},
      {"C", {"6 ", "4 "}},
      {"E", {"5 ", "R "}},
      {"V", {"w "}},
      {"Q", {"Q "}},
      {"D", {"E1", "E2", "E3", "E4"}},
      {"F", {"X "}},
      {"G", {}},
      {"H", {}},
      {"P0512", {}},
  };
  for (const auto& row : table) {
    ProtocolUnit unit;
    const Answer a = unit.answer(row.command);
    EXPECT_TRUE(a.known) << row.command;
    EXPECT_TRUE(a.note.empty()) << row.command << ": " << a.note;
    EXPECT_EQ(codesOf(a.bytes), row.codes) << row.command;
  }
}

TEST(SimUnitProtocol, ValuesOfTheDefaultNight) {
  ProtocolUnit unit;
  // Block i of the answer to cmd, read as its value.
  auto value = [&](const std::string& cmd, std::size_t i = 0) { return valueOf(blocksOf(unit.answer(cmd).bytes).at(i)); };
  EXPECT_EQ(value("B"), "5.82");
  EXPECT_EQ(value("v"), "1");
  EXPECT_EQ(value("S"), "-2500");
  EXPECT_EQ(value("T"), "1000");
  EXPECT_EQ(value("E", 1), "3400");
  EXPECT_EQ(value("V"), "2.0");
  EXPECT_EQ(value("Q"), "0");
  // 1013.25 * 16 = 16212.
  EXPECT_EQ(value("p"), "16212");  // 1013.25 hPa in sixteenths
  EXPECT_EQ(blocksOf(unit.answer("K").bytes).at(0), "!K1234         ");
}

TEST(SimUnitProtocol, SampleBlocksFollowFirmwareAndSensors) {
  struct Row {
    std::string firmware;
    bool skyQuality;
    std::vector<std::string> codes;
    std::string light;
  };
  // Firmware 2.40 sends an extra "3 " block, and a sky-quality sensor turns the "4 " block into an
  // "8 " block holding a frequency.
  const std::vector<Row> table = {
      {"2.40", false, {"6 ", "3 ", "4 "}, "1004"},  // ambient thermistor, LDR count
      {"5.71", false, {"6 ", "4 "}, "1004"},        // LDR count of 3000 kilohms
      {"6.00", false, {"6 ", "4 "}, "10"},          // light count
      {"5.82", true, {"6 ", "8 "}, "368000"},       // sky-quality frequency
      {"6.00", true, {"6 ", "8 "}, "368000"},
  };
  for (const auto& row : table) {
    Scenario s;
    s.firmware = row.firmware;
    s.hasSkyQuality = row.skyQuality;
    ProtocolUnit unit(s);
    const std::string answer = unit.answer("C").bytes;
    EXPECT_EQ(codesOf(answer), row.codes) << row.firmware;
    EXPECT_EQ(valueOf(blocksOf(answer).back()), row.light) << row.firmware;
  }
}

TEST(SimUnitProtocol, MissingSensorsAnswerAsTheHostExpects) {
  Scenario s;
  s.hasAnemometer = false;
  s.humiditySensor = HumiditySensor::None;
  s.hasPressure = false;
  ProtocolUnit unit(s);
  EXPECT_EQ(valueOf(blocksOf(unit.answer("v").bytes).at(0)), "0");
  // With no humidity sensor the h and t blocks still come, with 100 as their value.
  EXPECT_EQ(blocksOf(unit.answer("h").bytes).at(0), "!h          100");
  EXPECT_EQ(blocksOf(unit.answer("t").bytes).at(0), "!t          100");
  // A missing pressure sensor reads as 65535.
  EXPECT_EQ(valueOf(blocksOf(unit.answer("p").bytes).at(0)), "65535");
  EXPECT_TRUE(blocksOf(unit.answer("V").bytes).empty());  // no wind without an anemometer

  unit.scenario().humiditySensor = HumiditySensor::Older;
  unit.scenario().humidity = 60;
  EXPECT_EQ(blocksOf(unit.answer("h").bytes).at(0), "!h           53");  // (60 + 6) * 0.8 = 52.8
}

// A fitted sensor that has died answers its error marker, or no block at
// all; the other sensors answer on.
TEST(SimUnitProtocol, DeadSensorsAnswerTheirMarkerOrNothing) {
  // Both h and t follow the humidity answers: the error marker still sends the hh and th blocks,
  // while NoBlock drops both.
  const struct {
    const char* what;
    SensorAnswers humidity, pressure, wind;
    std::vector<std::string> h, t, p, V;
  } rows[] = {
      {"all answer", SensorAnswers::Readings, SensorAnswers::Readings, SensorAnswers::Readings, {"hh"}, {"th"}, {"p "}, {"w "}},
      {"humidity marker", SensorAnswers::ErrorMarker, SensorAnswers::Readings, SensorAnswers::Readings, {"hh"}, {"th"},
       {"p "}, {"w "}},
      {"humidity no block", SensorAnswers::NoBlock, SensorAnswers::Readings, SensorAnswers::Readings, {}, {}, {"p "}, {"w "}},
      {"pressure no block", SensorAnswers::Readings, SensorAnswers::NoBlock, SensorAnswers::Readings, {"hh"}, {"th"}, {},
       {"w "}},
      {"wind no block", SensorAnswers::Readings, SensorAnswers::Readings, SensorAnswers::NoBlock, {"hh"}, {"th"}, {"p "}, {}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    Scenario s;
    s.humidityAnswers = r.humidity;
    s.pressureAnswers = r.pressure;
    s.windAnswers = r.wind;
    ProtocolUnit unit(s);
    EXPECT_EQ(codesOf(unit.answer("h").bytes), r.h);
    EXPECT_EQ(codesOf(unit.answer("t").bytes), r.t);
    EXPECT_EQ(codesOf(unit.answer("p").bytes), r.p);
    EXPECT_EQ(codesOf(unit.answer("V").bytes), r.V);
    EXPECT_EQ(codesOf(unit.answer("v").bytes), std::vector<std::string>{"v "}) << "the anemometer is still reported";
  }
  Scenario s;
  s.humidityAnswers = s.pressureAnswers = SensorAnswers::ErrorMarker;
  ProtocolUnit unit(s);
  // The error marker of each of the three is the value 65535.
  for (const char* command : {"h", "t", "p"}) EXPECT_EQ(valueOf(blocksOf(unit.answer(command).bytes).at(0)), "65535");
}

TEST(SimUnitProtocol, HeaterAndRelayCommandsChangeWhatTheUnitReports) {
  ProtocolUnit unit;
  // P0512 sets the duty without an answer block; Q then reads it back and the scenario holds it.
  EXPECT_EQ(unit.answer("P0512").bytes, kEnd);
  EXPECT_EQ(valueOf(blocksOf(unit.answer("Q").bytes).at(0)), "512");
  EXPECT_EQ(unit.scenario().heaterDuty, 512);

  // H makes the F block's code "Y ", and G brings it back to "X ".
  EXPECT_EQ(unit.answer("H").bytes, kEnd);
  EXPECT_EQ(codesOf(unit.answer("F").bytes), std::vector<std::string>{"Y "});
  EXPECT_EQ(unit.answer("G").bytes, kEnd);
  EXPECT_EQ(codesOf(unit.answer("F").bytes), std::vector<std::string>{"X "});
}

TEST(SimUnitProtocol, BadAndUnknownCommandsChangeNothingAndSayWhy) {
  struct Row {
    std::string command;
    bool known;
  };
  // P1024 is above 1023, P12a4 and P-001 are not four digits, yet all three count as known; P12
  // and P00000 have the wrong length and count as unknown.
  for (const Row& row : {Row{"P1024", true}, Row{"P12a4", true}, Row{"P-001", true}, Row{"P12", false},
                         Row{"x", false}, Row{"", false}, Row{"zz", false}, Row{"P00000", false}}) {
    ProtocolUnit unit;
    // The duty is set to 300 first so that any change by the bad command would show in the last
    // check.
    unit.answer("P0300");
    const Answer a = unit.answer(row.command);
    EXPECT_EQ(a.bytes, kEnd) << row.command;
    EXPECT_EQ(a.known, row.known) << row.command;
    EXPECT_FALSE(a.note.empty()) << row.command;
    EXPECT_EQ(unit.scenario().heaterDuty, 300) << row.command;
  }
}

TEST(SimUnitProtocol, HeaterModelWarmsTheRainSensor) {
  Scenario s;
  s.heaterModel = true;
  s.ambientTemp = 10;
  s.heaterRise = 20;
  ProtocolUnit unit(s);
  // The count read before the heater is turned on, at an ambient of 10 C.
  const std::string cold = valueOf(blocksOf(unit.answer("E").bytes).at(0));
  unit.answer("P1023");
  // Full duty adds the whole heaterRise of 20 to the ambient 10.
  EXPECT_DOUBLE_EQ(unit.scenario().effectiveRainSensorTemp(), 30.0);
  const std::string warm = valueOf(blocksOf(unit.answer("E").bytes).at(0));
  EXPECT_LT(std::stoi(warm), std::stoi(cold));  // warmer thermistor, lower count
}

TEST(SimUnitProtocol, NumbersUseAPointWhateverTheLocale) {
  const char* old = std::setlocale(LC_NUMERIC, nullptr);
  const std::string saved = old ? old : "C";
  // ./test.sh and ./run.sh generate de_DE.UTF-8 when it is missing.
  ASSERT_TRUE(std::setlocale(LC_NUMERIC, "de_DE.UTF-8") || std::setlocale(LC_NUMERIC, "fr_FR.UTF-8"))
      << "no locale with a decimal comma installed (generate de_DE.UTF-8, as scripts/common.sh does)";
  Scenario s;
  s.windKmh = 12.25;
  ProtocolUnit unit(s);
  const std::string wind = valueOf(blocksOf(unit.answer("V").bytes).at(0));
  // The locale is put back before the check, so a failing expectation does not leave the decimal
  // comma in force for later tests.
  std::setlocale(LC_NUMERIC, saved.c_str());
  // One decimal with a point, even under a comma locale; 12.25 gives "12.2", as 2.25 gives "2.2"
  // with fixedText.
  EXPECT_EQ(wind, "12.2");
}

TEST(SimUnitProtocol, ReplyBlocksKeepTheirWidth) {
  // Only the last 12 characters of a value that is too long are kept: "123456789012345" becomes
  // "456789012345".
  EXPECT_EQ(replyBlock('R', ' ', "123456789012345"), "!R 456789012345");
  EXPECT_EQ(replyBlock('1', ' ', ""), "!1             ");
  // A value that rounds to zero is written without a minus sign.
  EXPECT_EQ(fixedText(-0.01, 1), "0.0");
  EXPECT_EQ(fixedText(2.25, 1), "2.2");
  EXPECT_EQ(wholeText(-2500), "-2500");
}

TEST(SimUnitProtocol, SerialNumbersFillFourPositions) {
  for (const auto& [serial, block] : std::vector<std::pair<std::string, std::string>>{
           {"1234", "!K1234         "}, {"12", "!K0012         "}, {"0", "!K0000         "}, {"AB", "!KAB           "}}) {
    Scenario s;
    s.serial = serial;
    EXPECT_EQ(blocksOf(ProtocolUnit(s).answer("K").bytes).at(0), block) << serial;
  }
}

TEST(SimUnitFaults, ContentFaultsChangeTheBytesAsAsked) {
  ProtocolUnit unit;
  const std::string clean = unit.answer("S").bytes;

  Faults nonNumeric;
  nonNumeric.nonNumeric = true;
  const std::string bad = applyContentFaults(clean, nonNumeric);
  ASSERT_EQ(bad.size(), clean.size());
  EXPECT_EQ(bad.substr(0, 3), "!1 ");
  // Only the value part loses its digits; the block's first three characters and its length stay.
  EXPECT_EQ(bad.substr(3, 12).find_first_of("0123456789"), std::string::npos);
  EXPECT_EQ(bad.substr(15), kEnd);  // the end block stays whole

  Faults lose;
  lose.loseCharacterAt = 5;
  // loseCharacterAt removes the one character at index 5.
  EXPECT_EQ(applyContentFaults(clean, lose), clean.substr(0, 5) + clean.substr(6));

  Faults garbage;
  garbage.garbageBefore = "xx";
  EXPECT_EQ(applyContentFaults(clean, garbage), "xx" + clean);

  EXPECT_EQ(applyContentFaults(clean, Faults{}), clean);

  // Noise: random bytes as many as the answer has, the same ones run after
  // run; or the first half of the answer.
  Faults random;
  random.noise = Noise::RandomBytes;
  const std::string noise = applyContentFaults(clean, random);
  EXPECT_EQ(noise.size(), clean.size());
  EXPECT_NE(noise, clean);
  // A second run of the same fault gives the same bytes.
  EXPECT_EQ(applyContentFaults(clean, random), noise);
  Faults half;
  half.noise = Noise::HalfAnswers;
  EXPECT_EQ(applyContentFaults(clean, half), clean.substr(0, clean.size() / 2));
  // Late answers come whole, past the host's default reply time-out unless
  // told how late.
  Faults late;
  late.noise = Noise::LateAnswers;
  EXPECT_EQ(applyContentFaults(clean, late), clean);
  // With no delay set, the default lateness passes five seconds; a set delay takes its place.
  EXPECT_GT(late.answerDelay(), std::chrono::seconds(5));
  late.delay = std::chrono::milliseconds(1500);
  EXPECT_EQ(late.answerDelay(), std::chrono::milliseconds(1500));
}

TEST(SimUnitScenario, DefaultsAreSoundAndBadValuesAreNamed) {
  EXPECT_TRUE(validate(Scenario{}).empty());
  struct Row {
    const char* what;
    void (*change)(Scenario&);
  };
  const std::vector<Row> table = {
      {"firmware", [](Scenario& s) { s.firmware = "five"; }},
      {"firmware", [](Scenario& s) { s.firmware = "0.71"; }},
      {"serial", [](Scenario& s) { s.serial = "12345"; }},
      {"serial", [](Scenario& s) { s.serial = "1!3"; }},
      {"humidity", [](Scenario& s) { s.humidity = 101; }},
      {"pressure", [](Scenario& s) { s.pressure = 0; }},
      {"sky temperature", [](Scenario& s) { s.skyTemp = NAN; }},
      {"relay", [](Scenario& s) { s.relay = 3; }},
      {"heater duty", [](Scenario& s) { s.heaterDuty = 1024; }},
      {"supply voltage", [](Scenario& s) { s.supplyVolts = 1; }},
  };
  for (const auto& row : table) {
    Scenario s;
    row.change(s);
    const auto problems = validate(s);
    // Each change must bring exactly one problem, and that problem must name the field.
    ASSERT_EQ(problems.size(), 1u) << row.what;
    EXPECT_NE(problems[0].find(row.what), std::string::npos) << problems[0];
  }
  Scenario s;
  // Spaces around the firmware are ignored; "71" splits into minor 7 and patch 1.
  s.firmware = " 5.71 ";
  EXPECT_EQ(s.firmwareMajor(), 5);
  EXPECT_EQ(s.firmwareMinor(), 7);
  EXPECT_EQ(s.firmwarePatch(), 1);
}

}  // namespace
