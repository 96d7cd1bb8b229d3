/*
 * Tests the value helpers behind the members, each called directly with table-driven cases:
 * colours, sky conditions, unit letters, check-box states, version and message texts, graph
 * indices and store copies, last-reading types and displayed keys. Only Vyk_DataDisplayed reads
 * state, taken from a DisplayedPanel and from its temperatureUnit callback, which the test counts
 * to prove it is called only when needed.
 */
#include <gtest/gtest.h>

#include "automation/member_values.h"

using namespace vyk::automation;

// The colour's low byte becomes the first hex pair: 0x123456 gives "#563412". Any value outside 0
// to 0xFFFFFF, including -1, fails.
TEST(MemberValues, ColorToHexSwapsToRedGreenBlue) {
  const struct {
    qint64 colour;
    const char* want;  // nullptr: fails with Invalid procedure call
  } cases[] = {
      {0xFFFF80, "#80FFFF"}, {0x0000FF, "#FF0000"}, {0xFF0000, "#0000FF"}, {0x00FF00, "#00FF00"},
      {0, "#000000"},        {0x123456, "#563412"}, {0xFFFFFF, "#FFFFFF"}, {0x1000000, nullptr},
      {-1, nullptr},         {0x80000005, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.colour);
    const Result<QString> got = ColorToHex(c.colour);
    if (c.want) {
      ASSERT_TRUE(got.ok());
      EXPECT_EQ(*got, QLatin1String(c.want));
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().code, 0x800A0005u);
    }
  }
}

TEST(MemberValues, SkyConditionFromRainAndCloud) {
  // rows: rain level 0..3; columns: cloud level 0..3
  const qint32 want[4][4] = {{0, 0, 0, 0}, {0, 1, 2, 3}, {0, 4, 4, 4}, {0, 4, 4, 4}};
  for (int rain = 0; rain < 4; ++rain)
    for (int cloud = 0; cloud < 4; ++cloud)
      EXPECT_EQ(Condition_Sky(rain, cloud), want[rain][cloud]) << "rain " << rain << " cloud " << cloud;
  const bool wet[4] = {false, false, true, true};
  for (int rain = 0; rain < 4; ++rain) EXPECT_EQ(Condition_WetF(rain), wet[rain]) << rain;
}

TEST(MemberValues, UnitReadsAndWrites) {
  const struct {
    std::array<bool, 4> selected;
    const char* want;
  } reads[] = {{{true, false, false, false}, "K"}, {{false, true, false, false}, "M"},
               {{false, false, true, false}, "m"}, {{false, false, false, true}, "k"},
               {{false, false, false, false}, " "}, {{true, false, false, true}, "k"}};
  // The last selected option wins, so {true,false,false,true} reads "k"; none selected reads a
  // single space.
  for (const auto& r : reads) EXPECT_EQ(speedUnitRead(r.selected), QLatin1String(r.want));

  const struct {
    const char* text;
    std::optional<int> speed, temperature;
  } writes[] = {{"K", 0, {}},  {"M", 1, {}},      {"m", 2, {}},     {"k", 3, {}},        {"km/h", {}, {}},
                {"", {}, {}},  {"C", {}, 0},      {"F", {}, 1},     {"c", {}, {}},       {"f", {}, {}},
                {" C", {}, {}}, {"Celsius", {}, {}}};
  // Option lookup is exact and case-sensitive: "c", " C" and "Celsius" match nothing, and each
  // letter belongs to at most one of the two unit sets.
  for (const auto& w : writes) {
    SCOPED_TRACE(w.text);
    EXPECT_EQ(speedUnitOption(QLatin1String(w.text)), w.speed);
    EXPECT_EQ(temperatureUnitOption(QLatin1String(w.text)), w.temperature);
  }
  EXPECT_EQ(temperatureUnitRead(true, false), QStringLiteral("C"));
  EXPECT_EQ(temperatureUnitRead(false, true), QStringLiteral("F"));
  EXPECT_EQ(temperatureUnitRead(false, false), QString());
}

// States 0 to 2 are accepted; text "1" converts, doubles round half to even (1.5 and 2.5 both give
// 2), and true arrives as -1, out of range. 70000 fails at the conversion, with its own code,
// before the range check.
TEST(MemberValues, CheckBoxStatesFromClients) {
  const struct {
    const char* what;
    Variant value;
    int want;        // when code is 0
    quint32 code;
  } cases[] = {
      {"0", Variant::fromI4(0), 0, 0},
      {"1", Variant::fromI4(1), 1, 0},
      {"2 greyed", Variant::fromI4(2), 2, 0},
      {"text 1", Variant::fromBStr(QStringLiteral("1")), 1, 0},
      {"1.5 rounds to 2", Variant::fromR8(1.5), 2, 0},
      {"2.5 rounds to 2", Variant::fromR8(2.5), 2, 0},
      {"3", Variant::fromI4(3), 0, 0x800A017Cu},
      {"-1", Variant::fromI4(-1), 0, 0x800A017Cu},
      {"true is -1", Variant::fromBool(true), 0, 0x800A017Cu},
      {"70000 fails at the conversion", Variant::fromI4(70000), 0, 0x800A0006u},
      {"a word", Variant::fromBStr(QStringLiteral("on")), 0, 0x800A000Du},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Result<int> got = checkBoxStateOf(c.value);
    if (c.code == 0) {
      ASSERT_TRUE(got.ok()) << got.error().text().toStdString();
      EXPECT_EQ(*got, c.want);
    } else {
      ASSERT_FALSE(got.ok());
      EXPECT_EQ(got.error().code, c.code);
    }
  }
}

TEST(MemberValues, VersionAndSafeDelayTexts) {
  // The minor part is padded to two digits and the revision to three, so 2, 5, 7 gives "2.05.007";
  // the no-argument form uses the build's version macros.
  EXPECT_EQ(versionText(2, 5, 7), QStringLiteral("2.05.007"));
  EXPECT_EQ(versionText(1, 12, 345), QStringLiteral("1.12.345"));
  EXPECT_EQ(versionText(), versionText(VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION));

  // A line2 that is blank after trimming gives the trimmed label alone; otherwise "label / Error:
  // line1 (line2)" with each part trimmed, even when label and line1 are empty.
  const struct {
    const char *label, *line1, *line2, *want;
  } cases[] = {
      {"  Safe in 120 s ", "whatever", "", "Safe in 120 s"},
      {"  Safe in 120 s ", "whatever", "   ", "Safe in 120 s"},
      {" Wait ", " Port error ", " r31 ", "Wait / Error: Port error (r31)"},
      {"", "", "w42", " / Error:  (w42)"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(safeDelayMessage(QLatin1String(c.label), QLatin1String(c.line1), QLatin1String(c.line2)),
              QLatin1String(c.want));
}

TEST(MemberValues, GraphIndicesAndStoreCopies) {
  const std::array<qint32, 4> first{11, 12, 13, 14};
  const struct {
    qint32 graphNo, want;
  } indices[] = {{0, 0}, {1, 11}, {2, 12}, {3, 13}, {4, 14}, {5, 0}, {-1, 0}};
  for (const auto& i : indices) EXPECT_EQ(graphArrayIndex(i.graphNo, first), i.want) << i.graphNo;

  // An empty store is the single column 0, rows 0 to 2.
  const VariantArray empty = graphStoreCopy(0, {});
  EXPECT_EQ(empty.lowRow(), 0);
  EXPECT_EQ(empty.highRow(), 2);
  EXPECT_EQ(empty.lowColumn(), 0);
  EXPECT_EQ(empty.highColumn(), 0);

  // Cell types by role: the time row holds what LastReading held (a date in
  // the MASTER role, a plain day number in the REMOTE role), the value row
  // doubles, row 0, column 0 and unwritten columns nothing.
  for (TimeStampKind kind : {TimeStampKind::Date, TimeStampKind::DayNumber}) {
    // Column 9 lies beyond the 5 requested and is dropped: highColumn stays 5 and columns 3 to 5
    // stay Empty.
    const GraphStorePoint points[] = {{1, lastReadingValue(46371.5, kind), -12.5},
                                      {2, lastReadingValue(46371.6, kind), -13.0},
                                      {9, lastReadingValue(46371.7, kind), 1.0}};
    const VariantArray copy = graphStoreCopy(5, points);
    EXPECT_EQ(copy.highColumn(), 5);
    const VarType timeType = kind == TimeStampKind::Date ? VarType::Date : VarType::R8;
    for (int column = 0; column <= 5; ++column) {
      const bool written = column == 1 || column == 2;
      SCOPED_TRACE(column);
      EXPECT_EQ(copy.at(0, column).value().type(), VarType::Empty);
      EXPECT_EQ(copy.at(1, column).value().type(), written ? timeType : VarType::Empty);
      EXPECT_EQ(copy.at(2, column).value().type(), written ? VarType::R8 : VarType::Empty);
    }
    EXPECT_EQ(copy.at(2, 2).value(), Variant::fromR8(-13.0));
  }
}

TEST(MemberValues, LastReadingTypePerState) {
  const struct {
    const char* what;
    std::optional<double> day;
    TimeStampKind kind;
    Variant want;
  } cases[] = {
      {"before the first reading", std::nullopt, TimeStampKind::Date, Variant()},
      {"MASTER", 46371.25, TimeStampKind::Date, Variant::fromDate(46371.25)},
      {"REMOTE from the record", 46371.25, TimeStampKind::DayNumber, Variant::fromR8(46371.25)},
      {"REMOTE before the first record", std::nullopt, TimeStampKind::DayNumber, Variant()},
  };
  // Without a day the answer is Empty whatever the kind; otherwise Date gives a Date variant and
  // DayNumber an R8.
  for (const auto& c : cases) EXPECT_EQ(lastReadingValue(c.day, c.kind), c.want) << c.what;
}

TEST(MemberValues, DisplayedKeysAreMatchedLetterForLetter) {
  const struct {
    const char* ref;
    DisplayedKey want;
  } cases[] = {
      {"cloud", DisplayedKey::Cloud},        {"CLOUD", DisplayedKey::Cloud},       {"rain", DisplayedKey::Rain},
      {"wind", DisplayedKey::Wind},          {"gust", DisplayedKey::Gust},         {"dew", DisplayedKey::Dew},
      {"humididty", DisplayedKey::Humidity}, {"humidity", DisplayedKey::Other},    {"temperature", DisplayedKey::Temperature},
      {"brightnesss", DisplayedKey::Brightness}, {"Brightnesss", DisplayedKey::Brightness},
      {"brightness", DisplayedKey::Other},   {" cloud", DisplayedKey::Other},      {"", DisplayedKey::Other},
  };
  // Keys match regardless of case but letter for letter: "humididty" and "brightnesss" match,
  // while "humidity", "brightness" and " cloud" give Other.
  for (const auto& c : cases) EXPECT_EQ(displayedKey(QLatin1String(c.ref)), c.want) << c.ref;
}

TEST(MemberValues, DataDisplayedAnswersFromThePanel) {
  int unitReads = 0;
  DisplayedPanel panel;
  panel.cloudColour = 0x0000FF;
  panel.cloudCaption = QStringLiteral(" Cloudy ");
  panel.cloudValue = -15.26;
  panel.rainColour = 0x00FF00;
  panel.rainCaption = QStringLiteral("Dry");
  panel.rainValue = 873.6;
  panel.windPresent = true;
  panel.windColour = 0x123456;
  panel.windCaption = QStringLiteral("Calm");
  panel.windValue = 12.4;
  panel.speedUnitCode = QStringLiteral("K");
  panel.dayColour = 0xFF0000;
  panel.dayCaption = QStringLiteral("Dark");
  panel.dayValue = 2100.2;
  panel.unknownColour = 0xC0C0C0;
  panel.decimal = QLatin1Char(',');
  QString unit = QStringLiteral("C");
  panel.temperatureUnit = [&] {
    ++unitReads;
    return unit;
  };
  // Worked: cloud -15.26 gives one decimal with the panel's comma plus the unit, "-15,3 C"; rain
  // 873.6 rounds to "874 cycles"; gust and humididty colours are fixed at "#80FFFF"; an Other
  // key's colour is the unknownColour. The info words are case-sensitive, so "Value" and "colour"
  // answer an empty text that still succeeds.
  const struct {
    const char *info, *ref, *want;
  } cases[] = {
      {"color", "cloud", "#FF0000"},      {"desc", "cloud", " Cloudy "},     {"value", "cloud", "-15,3 C"},
      {"color", "rain", "#00FF00"},       {"desc", "rain", "Dry"},           {"value", "rain", "874 cycles"},
      {"color", "wind", "#563412"},       {"desc", "wind", "Calm"},          {"value", "wind", "12 K"},
      {"color", "gust", "#80FFFF"},       {"desc", "dew", "n/a"},            {"value", "temperature", "n/a"},
      {"color", "humididty", "#80FFFF"},  {"value", "Brightnesss", "2100 K"}, {"desc", "brightnesss", "Dark"},
      {"color", "brightnesss", "#0000FF"}, {"value", "brightness", "n/a"},   {"color", "brightness", "#C0C0C0"},
      {"desc", "humidity", "n/a"},        {"Value", "cloud", ""},            {"colour", "cloud", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.info) + " " + c.ref);
    const Result<QString> got = Vyk_DataDisplayed(QLatin1String(c.info), QLatin1String(c.ref), panel);
    ASSERT_TRUE(got.ok());
    EXPECT_EQ(*got, QLatin1String(c.want));
  }
  // Only the cloud value calls the temperatureUnit callback; every other answer leaves the count
  // at 1.
  EXPECT_EQ(unitReads, 1) << "only the value of cloud reads the temperature unit";

  unit.clear();
  // An empty unit leaves the trailing space: "-15,3 ".
  EXPECT_EQ(*Vyk_DataDisplayed(QStringLiteral("value"), QStringLiteral("cloud"), panel), QStringLiteral("-15,3 "));

  // Without an anemometer, the wind colour falls back to "#80FFFF" and its value to "n/a".
  panel.windPresent = false;
  EXPECT_EQ(*Vyk_DataDisplayed(QStringLiteral("color"), QStringLiteral("wind"), panel), QStringLiteral("#80FFFF"));
  EXPECT_EQ(*Vyk_DataDisplayed(QStringLiteral("value"), QStringLiteral("wind"), panel), QStringLiteral("n/a"));

  // An out-of-range colour fails only the colour query; the description of the same key still
  // succeeds.
  panel.cloudColour = 0x1000000;
  EXPECT_EQ(Vyk_DataDisplayed(QStringLiteral("color"), QStringLiteral("cloud"), panel).error().code, 0x800A0005u);
  EXPECT_TRUE(Vyk_DataDisplayed(QStringLiteral("desc"), QStringLiteral("cloud"), panel).ok());
}
