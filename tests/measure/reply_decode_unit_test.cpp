/*
 * Checks the decoding of single reply blocks from the sensor unit into ReplyState:
 * locale-independent number parsing, the per-code sample stores and their error values, and the
 * sensor readings with their error counting. Each block goes through handleReplyBlock(), which
 * updates the state and lists ReplyEffects (labels, hooks, condition updates) for the caller to
 * carry out. The local Decoder bundles the state, context and effects and clears the effects
 * before each block, so every check sees the effects of one block only.
 */
#include <gtest/gtest.h>

#include <string>

#include <QLocale>
#include <cmath>

#include "measure/reply_decode.h"
#include "tests/measure/reply_blocks.h"

using namespace vyk;
using vyk::test::replyBlock;

namespace {

struct Decoder {
  ReplyState state;
  ReplyContext context;
  ReplyEffects effects;

  // Samples are stored only while IsRunning is true; five sample slots and a one-slot wind window
  // are enough for most tests.
  Decoder() {
    context.IsRunning = true;
    state.samples.allocate(5);
    state.allocateWindAverageBuffer(1);
  }
  bool feed(char code, char sub, const QByteArray& value) {
    effects.clear();
    // The block is built by replyBlock, so the value arrives right-aligned in 12 characters as the
    // unit sends it.
    return handleReplyBlock(ReplyBlock{replyBlock(code, sub, value)}, state, context, effects);
  }
  bool feed(char code, const QByteArray& value) { return feed(code, ' ', value); }
  bool has(ReplyEffect::Kind kind) const {
    for (const auto& e : effects)
      if (e.kind == kind) return true;
    return false;
  }
  // Returns the text of the first SetLabel effect for the label, or nullopt when none was emitted,
  // which keeps "no label" apart from an empty label.
  std::optional<QString> labelText(ReplyLabel label) const {
    for (const auto& e : effects)
      if (e.kind == ReplyEffect::SetLabel && e.label == label) return e.text;
    return std::nullopt;
  }
  QList<ReplyEffect::Kind> kinds() const {
    QList<ReplyEffect::Kind> out;
    for (const auto& e : effects) out << e.kind;
    return out;
  }
};

class LocaleGuard {
 public:
  // The destructor restores the C locale, not whatever default was set before.
  explicit LocaleGuard(QLocale l) { QLocale::setDefault(l); }
  ~LocaleGuard() { QLocale::setDefault(QLocale::c()); }
};

}  // namespace

// Numbers are read with a dot even under a German locale, so "12,5" is rejected; surrounding
// blanks are allowed but an inner blank, a second dot, hex, inf and nan are not.
TEST(ReplyNumbers, ReadWithDotWhateverTheLocale) {
  LocaleGuard german{QLocale(QLocale::German, QLocale::Germany)};
  struct Case {
    const char* text;
    std::optional<double> value;
  } cases[] = {
      {"       12.5", 12.5}, {"12.5  ", 12.5}, {"  -3", -3.0}, {"+4", 4.0}, {".5", 0.5}, {"1e3", 1000.0},
      {"12,5", std::nullopt}, {"", std::nullopt}, {"    ", std::nullopt}, {"abc", std::nullopt},
      {"inf", std::nullopt}, {"nan", std::nullopt}, {"0x10", std::nullopt}, {"12 34", std::nullopt},
      {"-", std::nullopt}, {"5.7.1", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(parseReplyNumber(c.text), c.value) << '"' << c.text << '"';
  // Output, unlike input, follows the default locale and shows a comma.
  EXPECT_EQ(formatOneDecimal(12.5), QStringLiteral("12,5"));  // shown in the user's locale
}

TEST(ReplyNumbers, LeadingNumberAndWholeNumber) {
  // leadingReplyNumber reads the number at the start, ignores what follows and gives 0 when there
  // is none.
  EXPECT_EQ(leadingReplyNumber("           1"), 1);
  EXPECT_EQ(leadingReplyNumber("  2.5x"), 2.5);
  EXPECT_EQ(leadingReplyNumber("abc"), 0);
  EXPECT_EQ(leadingReplyNumber(""), 0);
  // parseReplyWhole rounds halves to the even neighbour and gives nullopt beyond the int range
  // (3000000000 > 2147483647) or for non-numbers.
  EXPECT_EQ(parseReplyWhole(" 511.5"), 512);
  EXPECT_EQ(parseReplyWhole(" 510.5"), 510);
  EXPECT_EQ(parseReplyWhole("3000000000"), std::nullopt);
  EXPECT_EQ(parseReplyWhole("x"), std::nullopt);
}

// Only codes '1' and '2' with exactly 10000 store 99900; 9999, 10001 and code '3' keep their
// value. Slots are numbered from 1.
TEST(ReplySamples, InfraredNoReadingStoredAs99900) {
  struct Case {
    char code;
    const char* value;
    double stored;
  } cases[] = {{'1', "10000", 99900}, {'2', "10000", 99900}, {'1', "9999", 9999},
               {'2', "10001", 10001}, {'3', "10000", 10000}, {'1', "-1550", -1550}};
  for (const auto& c : cases) {
    Decoder d;
    d.feed(c.code, c.value);
    const auto& store = c.code == '1' ? d.state.samples.SkyIR : c.code == '2' ? d.state.samples.SensorTemp
                                                                                : d.state.samples.Ambient;
    EXPECT_EQ(store.count, 1);
    EXPECT_EQ(store.values[1], c.stored) << c.code << " " << c.value;
  }
}

// With five slots the sixth sample still raises the count to 6, but slot 5 keeps the fifth sample,
// 500.
TEST(ReplySamples, SixthSampleCountedButDropped) {
  Decoder d;
  for (int i = 1; i <= 6; ++i) d.feed('R', QByteArray::number(i * 100));
  const auto& s = d.state.samples.RainFreq;
  EXPECT_EQ(s.count, 6);
  ASSERT_EQ(s.upperBound(), 5);
  EXPECT_EQ(s.values[5], 500);
  EXPECT_EQ(s.values[1], 100);
}

// A non-numeric sample is counted, but never stands in for an old sample of
// an earlier cycle: its slot is marked as no value.
TEST(ReplySamples, NonNumericSampleIsCountedAsNoValue) {
  Decoder d;
  d.feed('6', "800");
  d.state.samples.ResetReplySamples();
  // The letters O make "8OO" non-numeric, so slot 1 becomes NaN instead of keeping the 800 from
  // before the reset.
  d.feed('6', "8OO");
  EXPECT_EQ(d.state.samples.Supply.count, 1);
  EXPECT_TRUE(std::isnan(d.state.samples.Supply.values[1]));
}

// When not running none of the eight stores counts a sample and a '8' block does not set
// LightIsFrequency.
TEST(ReplySamples, StoredOnlyWhileRunning) {
  Decoder d;
  d.context.IsRunning = false;
  for (char code : {'1', '2', '3', '4', '5', '6', '8', 'R'}) d.feed(code, "1");
  const auto& s = d.state.samples;
  for (const auto* store : {&s.SkyIR, &s.SensorTemp, &s.Ambient, &s.Light, &s.SkyQuality, &s.RainTemp,
                            &s.RainFreq, &s.Supply})
    EXPECT_EQ(store->count, 0);
  EXPECT_FALSE(d.state.LightIsFrequency);
}

TEST(ReplySamples, LightLabelsAndSkyQualityFlag) {
  Decoder d;
  // The light label shows the value with its blanks trimmed.
  d.feed('4', "  4711");
  EXPECT_EQ(d.labelText(ReplyLabel::LblLDR), QStringLiteral("4711"));
  d.feed('8', "250000");
  EXPECT_EQ(d.labelText(ReplyLabel::LblSQMFreq), QStringLiteral("250000"));
  EXPECT_TRUE(d.state.LightIsFrequency);
  EXPECT_EQ(d.state.samples.SkyQuality.values[1], 250000);
}

// The value a failed cycle gives every slot of a store, by reply code; the
// reference store keeps its samples.
TEST(ReplySamples, ErrorValuesOfAFailedCycle) {
  // Code '8' takes the sky-quality value passed in; code '6' (supply) has no error value, and
  // unknown codes none either.
  const double skyQuality = 123456;
  const struct {
    char code;
    std::optional<double> value;
  } rows[] = {{'5', 999}, {'3', 99999}, {'1', 99900}, {'2', 99900}, {'R', -1},
              {'4', 9999}, {'8', skyQuality}, {'6', std::nullopt}, {'x', std::nullopt}};
  for (const auto& r : rows) EXPECT_EQ(sampleErrorValue(r.code, skyQuality), r.value) << r.code;

  // After allocate(3) slots never written read 0, which is what the supply store shows in slots 2
  // and 3.
  ReplySamples s;
  s.allocate(3);
  s.AddSupplySample("512");
  s.AddSkyIRSample("-1800");
  s.fillErrorValues(skyQuality);
  for (const auto& r : rows) {
    // store() gives nullptr for a code with no store.
    const ReplySampleStore* store = s.store(r.code);
    if (r.code == 'x') {
      EXPECT_EQ(store, nullptr);
      continue;
    }
    ASSERT_NE(store, nullptr) << r.code;
    for (int i = 1; i <= 3; ++i) {
      const double expected = r.value ? *r.value : (i == 1 ? 512 : 0);
      EXPECT_EQ(store->values[i], expected) << r.code << " slot " << i;
    }
  }
  EXPECT_EQ(s.SkyIR.count, 1) << "the counts are left as they are";
}

// handleReplyBlock returns true for the end block and false for the codes 'q' and 'N', which emit
// no effects.
TEST(ReplyDecode, EndBlock) {
  Decoder d;
  EXPECT_TRUE(handleReplyBlock(ReplyBlock{vyk::test::endBlock()}, d.state, d.context, d.effects));
  EXPECT_FALSE(d.feed('q', "1"));
  EXPECT_FALSE(d.feed('N', "1"));
  EXPECT_TRUE(d.effects.empty());
}

TEST(ReplyDecode, NewerHumiditySensor) {
  Decoder d;
  // The newer sensor (sub-code 'h') sends 65535 as its error marker: the reply is noted as seen
  // but no reading changes and nothing is emitted.
  d.feed('h', 'h', "65535");
  EXPECT_TRUE(d.effects.empty());
  EXPECT_TRUE(d.state.SensorReplySeen);
  EXPECT_EQ(d.state.Value_HumidityRel, 0);

  d.feed('h', 'h', "0");  // -6 %: out of range, kept, no condition update
  EXPECT_DOUBLE_EQ(d.state.Value_HumidityRel, -6);
  EXPECT_TRUE(d.effects.empty());
  EXPECT_EQ(d.state.HumiditySensorState, -1);

  // The expected readings fit raw × 125 / 65536 − 6: 0 gives −6 and 32768 gives 56.5; only an
  // in-range value is shown and sets the state to 1.
  d.feed('h', 'h', "32768");  // 62.5 - 6
  EXPECT_DOUBLE_EQ(d.state.Value_HumidityRel, 56.5);
  EXPECT_EQ(d.state.HumiditySensorState, 1);
  EXPECT_EQ(d.labelText(ReplyLabel::LblRH), QStringLiteral("56.5"));
  // The effects come in this order: label, correction to the ambient temperature, dew point,
  // humidity condition.
  EXPECT_EQ(d.kinds(), (QList<ReplyEffect::Kind>{ReplyEffect::SetLabel, ReplyEffect::CorrectHumidityToAmbient,
                                                   ReplyEffect::ComputeDewPoint,
                                                   ReplyEffect::UpdateHumidityCondition}));
}

TEST(ReplyDecode, OlderHumiditySensor) {
  Decoder d;
  // The older sensor (blank sub-code) gives 40 → 44; 100 switches it off with humidity set to 50
  // and an empty label.
  d.feed('h', "40");
  EXPECT_DOUBLE_EQ(d.state.Value_HumidityRel, 44);
  EXPECT_EQ(d.state.HumiditySensorState, 1);
  d.feed('h', "100");
  EXPECT_EQ(d.state.HumiditySensorState, 0);
  EXPECT_EQ(d.state.Value_HumidityRel, 50);
  EXPECT_EQ(d.labelText(ReplyLabel::LblRH), QString());
  d.feed('t', "40");
  // The older sensor's temperature is 1.7572 per raw unit less 46.85 and also asks for an ambient
  // temperature update.
  EXPECT_DOUBLE_EQ(d.state.Value_HumSensTemp, 40 * 1.7572 - 46.85);
  EXPECT_EQ(d.state.HumiditySensorState, 1);
  EXPECT_TRUE(d.has(ReplyEffect::UpdateAmbientTemperature));
}

TEST(ReplyDecode, HumidityTemperatureErrorsSwitchTheSensorOff) {
  Decoder d;
  const QByteArray bad = "65535";                                    // raw 65535 is always bad
  // Raw 0 gives −46.85, which counts as one error.
  d.feed('t', 'h', "0");  // -46.85 °C
  EXPECT_DOUBLE_EQ(d.state.Value_HumSensTemp, -46.85);
  EXPECT_EQ(d.state.RHErrors, 1);
  d.feed('t', 'h', "26000");  // a good reading resets the count
  EXPECT_EQ(d.state.RHErrors, 0);
  EXPECT_TRUE(d.state.RHTempValid);
  EXPECT_EQ(d.state.HumiditySensorState, 1);
  // After the reset, ten bad readings leave the sensor on; the eleventh switches it off,
  // invalidates its temperature, empties the label and asks for a condition update.
  for (int i = 1; i <= 10; ++i) {
    d.feed('t', 'h', bad);
    EXPECT_EQ(d.state.HumiditySensorState, 1) << i;
  }
  d.feed('t', 'h', bad);  // the eleventh
  EXPECT_EQ(d.state.RHErrors, 11);
  EXPECT_EQ(d.state.HumiditySensorState, 0);
  EXPECT_FALSE(d.state.RHTempValid);
  EXPECT_TRUE(d.has(ReplyEffect::UpdateHumidityCondition));
  EXPECT_EQ(d.labelText(ReplyLabel::lblRHTemp), QString());
  // With the count at 11, an out-of-range humidity now switches it off too.
  d.state.HumiditySensorState = -1;
  d.feed('h', 'h', "0");
  EXPECT_EQ(d.state.HumiditySensorState, 0);
  EXPECT_EQ(d.state.Value_HumidityRel, 50);
}

TEST(ReplyDecode, PressureErrorsSwitchTheSensorOff) {
  Decoder d;
  // The pressure is raw / 16 hPa (16000 → 1000.0) and is followed by a sea-level pressure
  // computation.
  d.feed('p', "16000");
  EXPECT_DOUBLE_EQ(d.state.Value_AbsPressure, 1000);
  EXPECT_EQ(d.state.PressureSensorState, 1);
  EXPECT_EQ(d.labelText(ReplyLabel::LblAtmPres), QStringLiteral("1000.0"));
  EXPECT_TRUE(d.has(ReplyEffect::ComputeSeaLevelPressure));
  d.feed('p', "15840");
  // Both 0 and 65535 are bad; each raises AtmErrors and leaves the last good 990 in place.
  for (int i = 1; i <= 10; ++i) {
    d.feed('p', i % 2 ? "0" : "65535");
    EXPECT_EQ(d.state.AtmErrors, i);
    EXPECT_DOUBLE_EQ(d.state.Value_AbsPressure, 990);  // the previous pressure stays
  }
  // The eleventh bad reading switches the sensor off and sets both absolute and relative pressure
  // to 1000.
  d.feed('p', "0");
  EXPECT_EQ(d.state.PressureSensorState, 0);
  EXPECT_EQ(d.state.Value_AbsPressure, 1000);
  EXPECT_EQ(d.state.Value_RelPressure, 1000);
  EXPECT_TRUE(d.has(ReplyEffect::UpdatePressureCondition));
  d.feed('p', "16160");  // a good reading brings it back
  EXPECT_EQ(d.state.AtmErrors, 0);
  EXPECT_EQ(d.state.PressureSensorState, 1);
}

// An answer no humidity or pressure sensor can give is marked for the
// cycle: the level shown stays an older one until the sensor counts as gone.
TEST(ReplyDecode, AnImpossibleHumidityOrPressureAnswerIsMarked) {
  struct Row {
    char code, sub;
    const char* value;
    bool humidity, pressure;
  } rows[] = {
      {'h', 'h', "65535", true, false},  // the error marker
      {'h', 'h', "0", true, false},      // -6 %
      {'h', 'h', "62915", true, false},  // 114 %
      {'t', 'h', "65535", true, false},  // the sensor's temperature
      {'t', 'h', "0", true, false},      // -46.85 degrees
      {'p', ' ', "0", false, true},
      {'p', ' ', "65535", false, true},
      {'h', 'h', "32768", false, false},  // 56.5 %
      {'t', 'h', "26000", false, false},
      {'h', ' ', "40", false, false},
      {'p', ' ', "16000", false, false},  // 1000 hPa
  };
  // A fresh decoder per row shows that a single answer sets the flag, and that good answers leave
  // both flags false.
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.code << r.sub << " " << r.value);
    Decoder d;
    d.feed(r.code, r.sub, r.value);
    EXPECT_EQ(d.state.HumidityImplausible, r.humidity);
    EXPECT_EQ(d.state.PressureImplausible, r.pressure);
  }
}

TEST(ReplyDecode, NonNumericValuesChangeNoReading) {
  Decoder d;
  d.context.CalcWindAvg = 1;
  d.feed('h', "40");
  d.feed('t', "40");
  d.feed('p', "16000");
  d.feed('w', "12");
  // The snapshot is taken after one good reading of each kind, with a one-slot wind window.
  const ReplyState before = d.state;
  for (char code : {'w', 'h', 't', 'p'}) {
    d.feed('p', "16320");  // a good number just before must not be reused
    // The good pressure fed just before each bad block is undone, so the end comparison checks
    // only the bad blocks.
    d.state.Value_AbsPressure = before.Value_AbsPressure;
    // The letter O makes "1O.5" non-numeric; the only effect must be Rejected.
    d.feed(code, "1O.5");
    EXPECT_TRUE(d.has(ReplyEffect::Rejected)) << code;
    EXPECT_EQ(d.effects.size(), 1u) << code;
  }
  EXPECT_EQ(d.state.Value_Wind, before.Value_Wind);
  EXPECT_EQ(d.state.Value_HumidityRel, before.Value_HumidityRel);
  EXPECT_EQ(d.state.Value_HumSensTemp, before.Value_HumSensTemp);
  EXPECT_EQ(d.state.Value_AbsPressure, before.Value_AbsPressure);
  EXPECT_EQ(d.state.WindAverageBuffer, before.WindAverageBuffer);
  // The heater duty stays as well.
  d.feed('Q', "512");
  d.feed('Q', "x");
  EXPECT_DOUBLE_EQ(d.state.Value_RainHeat, 512.0 / 1023);
}

TEST(ReplyDecode, VersionDigits) {
  Decoder d;
  // A version reply clears PortFault.
  d.state.PortFault = true;
  // The digits are taken one by one: "5.71" gives 5, 7, 1. The three effects are the label and
  // then two colour numbers, grey and blue.
  d.feed('V', "5.71");
  EXPECT_EQ(d.state.FirmwareMajor, 5);
  EXPECT_EQ(d.state.FirmwareMinor, 7);
  EXPECT_EQ(d.state.FirmwarePatch, 1);
  EXPECT_FALSE(d.state.PortFault);
  EXPECT_EQ(d.labelText(ReplyLabel::lblVersion), QStringLiteral("5.71"));
  ASSERT_EQ(d.effects.size(), 3u);
  EXPECT_EQ(d.effects[1].number, kColourGrey);
  EXPECT_EQ(d.effects[2].number, kColourBlue);
  EXPECT_NE(d.state.SerialNo, QStringLiteral("N.A."));

  // Firmware 2.40 sets the serial number to "N.A.", while 5.71 does not.
  d.feed('V', "2.40");
  EXPECT_EQ(d.state.FirmwareMajor, 2);
  EXPECT_EQ(d.state.FirmwareMinor, 4);
  EXPECT_EQ(d.state.FirmwarePatch, 0);
  EXPECT_EQ(d.state.SerialNo, QStringLiteral("N.A."));

  // Only the major digit is replaced; the missing minor and patch digits keep 4 and 0.
  d.feed('V', "6.x");  // a missing or odd digit leaves its field
  EXPECT_EQ(d.state.FirmwareMajor, 6);
  EXPECT_EQ(d.state.FirmwareMinor, 4);
  EXPECT_EQ(d.state.FirmwarePatch, 0);
}

// A serial that is all zeros or not a number reads "0"; either way the electrical constants are
// reset to 2.54, 3811 and 9.9 whatever they were, and the device is marked initialized.
TEST(ReplyDecode, SerialNumberRestoresBuiltInConstants) {
  struct Case {
    QByteArray block;
    const char* serial;
  } cases[] = {
      {QByteArray("!K1234         "), "1234"},
      {QByteArray("!K0000         "), "0"},
      {QByteArray("!Kabcd         "), "0"},
  };
  for (const auto& c : cases) {
    Decoder d;
    d.state.electrical.ZenerVoltage = 3;
    d.state.electrical.AmbBeta = 1;
    handleReplyBlock(ReplyBlock{c.block}, d.state, d.context, d.effects);
    EXPECT_EQ(d.state.SerialNo, QLatin1String(c.serial));
    EXPECT_EQ(d.labelText(ReplyLabel::lblSerial), QLatin1String(c.serial));
    EXPECT_EQ(d.state.electrical.ZenerVoltage, 2.54);
    EXPECT_EQ(d.state.electrical.AmbBeta, 3811);
    EXPECT_EQ(d.state.electrical.AmbPullUpResistance, 9.9);
    EXPECT_TRUE(d.has(ReplyEffect::SetDeviceInitialized));
  }
}

TEST(ReplyDecode, WindWindowAndModels) {
  Decoder d;
  d.state.allocateWindAverageBuffer(3);
  d.context.CalcWindAvg = 3;
  // Over a window of three, the wind is the mean (20), the gust the largest (30) and the label the
  // latest reading.
  for (const char* v : {"10", "20", "30"}) d.feed('w', v);
  EXPECT_DOUBLE_EQ(d.state.Value_Wind, 20);
  EXPECT_DOUBLE_EQ(d.state.Value_Gust, 30);
  EXPECT_EQ(d.labelText(ReplyLabel::LblWind), QStringLiteral("30"));
  d.feed('w', "40");  // shifts out the oldest
  EXPECT_DOUBLE_EQ(d.state.Value_Wind, 30);

  // The window grows by one slot while the setting is above its size.
  d.context.CalcWindAvg = 4;
  d.feed('w', "50");
  // The test expects five slots here, with the wind averaged over the last four readings, (20 + 30
  // + 40 + 50) / 4.
  EXPECT_EQ(d.state.WindAverageBuffer.size(), 5u);
  EXPECT_DOUBLE_EQ(d.state.Value_Wind, (20 + 30 + 40 + 50) / 4.0);

  Decoder black;
  // Model 1 maps 10 to 11.4 and keeps 0 at 0.
  black.context.SWAnemoModel = 1;
  black.feed('w', "10");
  EXPECT_NEAR(black.state.Value_Wind, 11.4, 1e-9);
  black.feed('w', "0");
  EXPECT_EQ(black.state.Value_Wind, 0);

  Decoder metres;
  metres.context.UnitSpeedStr = QStringLiteral("m");
  // With metres chosen, 36 is divided by 3.6 and gives 10.
  metres.feed('w', "36");
  EXPECT_DOUBLE_EQ(metres.state.Value_Wind, 10);
}

// Only "1" or "1.0" counts as an anemometer present; every 'v' reply marks a sensor reply and
// shows the wind controls, and the wind label is emitted only when absent.
TEST(ReplyDecode, AnemometerPresence) {
  struct Case {
    const char* value;
    bool present;
  } cases[] = {{"1", true}, {"   1.0", true}, {"0", false}, {"2", false}, {"yes", false}};
  for (const auto& c : cases) {
    Decoder d;
    d.state.IsWindPresent = !c.present;
    d.feed('v', c.value);
    EXPECT_EQ(d.state.IsWindPresent, c.present) << c.value;
    EXPECT_EQ(d.state.WindEvidence.seen, c.present) << "an anemometer reported is seen";
    EXPECT_TRUE(d.state.SensorReplySeen);
    EXPECT_TRUE(d.has(ReplyEffect::ShowWindControls));
    EXPECT_EQ(d.labelText(ReplyLabel::LblWind).has_value(), !c.present);
  }
}

// The wind reply's text is the station's too, as the label shows it: a
// client reads it with or without a window. A rejected reply leaves it; a
// unit without an anemometer empties it.
TEST(ReplyDecode, TheWindTextIsKeptAsTheLabelShowsIt) {
  struct Step {
    char code;
    const char* value;
    const char* kept;
  };
  const Step steps[] = {{'w', "   12.5 ", "12.5"}, {'w', "  7", "7"}, {'w', "gust?", "7"}, {'v', "1", "7"}, {'v', "0", ""}};
  Decoder d;
  for (const Step& s : steps) {
    // A speed read is this cycle's wind reading; a rejected one is none.
    d.state.WindEvidence.read = false;
    d.feed(s.code, s.value);
    EXPECT_EQ(d.state.WindEvidence.read, s.code == 'w' && std::string(s.value) != "gust?") << s.value;
    EXPECT_EQ(d.state.WindText, QString::fromLatin1(s.kept)) << s.code << " " << s.value;
    // Whenever a wind label is emitted it carries exactly the stored WindText.
    if (const std::optional<QString> label = d.labelText(ReplyLabel::LblWind)) {
      EXPECT_EQ(*label, d.state.WindText);
    }
  }
}

TEST(ReplyDecode, HeaterRelayAndErrorCounters) {
  Decoder d;
  // The heater count is shown raw with one decimal and stored as a fraction of 1023.
  d.feed('Q', " 512");
  EXPECT_DOUBLE_EQ(d.state.Value_RainHeat, 512.0 / 1023);
  EXPECT_EQ(d.labelText(ReplyLabel::LblRainH), QStringLiteral("512.0"));
  EXPECT_TRUE(d.has(ReplyEffect::RainHeaterHook));
  // When not running, a heater reply still sets the duty but emits nothing.
  d.context.IsRunning = false;
  d.feed('Q', "0");
  EXPECT_EQ(d.state.Value_RainHeat, 0);
  EXPECT_TRUE(d.effects.empty());

  // 'X' sets the switch state to 1 and 'Y' to 2, the latter first emitting ShowSwitchState with
  // that number.
  d.feed('X', "");
  EXPECT_EQ(d.state.Value_Switch, 1);
  d.feed('Y', "");
  EXPECT_EQ(d.state.Value_Switch, 2);
  EXPECT_EQ(d.effects.at(0).kind, ReplyEffect::ShowSwitchState);
  EXPECT_EQ(d.effects.at(0).number, 2);

  d.feed('E', '4', "   3");
  EXPECT_EQ(d.labelText(ReplyLabel::LblPECByte4), QStringLiteral("3"));
  d.feed('E', '1', "7");
  EXPECT_EQ(d.labelText(ReplyLabel::LblPECByte1), QStringLiteral("7"));
  // Only sub-codes '1' to '4' name an error counter; 'x' and '5' are ignored.
  d.feed('E', 'x', "9");  // no counter of that number: ignored
  EXPECT_TRUE(d.effects.empty());
  d.feed('E', '5', "9");
  EXPECT_TRUE(d.effects.empty());
}
