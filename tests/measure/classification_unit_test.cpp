/*
 * Table-driven checks of the vyk classification functions, which turn one reading into a level (1
 * to 3, or 0 for Unknown) and a bar view of captions and colours. The level and an unknown-reading
 * counter travel in a ConditionState. Each case supplies the state a previous call would have left
 * and checks the new one, and chained runs pass r.state back in. The cases pin each band edge, the
 * plausibility limits, the Disable settings, readings in no band and a dead link. They also pin
 * how the caption and colour of bar element 2 are derived from a view.
 */
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

#include "measure/classification.h"
#include "measure/conversions.h"
#include "measure/sample_stats.h"

namespace {

using vyk::BarColour;
using vyk::ConditionState;
using vyk::UnknownSettings;

// Captions are indexed by level minus one: level 1 shows element 0, so kCloud[0] is the text of
// level 1, as ConditionText checks.
const vyk::LevelCaptions kCloud{QStringLiteral("Clear"), QStringLiteral("Cloudy"), QStringLiteral("Overcast")};
const vyk::LevelCaptions kRain{QStringLiteral("Dry"), QStringLiteral("Wet"), QStringLiteral("Rain")};
const vyk::LevelCaptions kDay{QStringLiteral("Dark"), QStringLiteral("Light"), QStringLiteral("Very Light")};
const vyk::LevelCaptions kWind{QStringLiteral("Calm"), QStringLiteral("Windy"), QStringLiteral("Very Windy")};
const vyk::LevelCaptions kHum{QStringLiteral("Dry"), QStringLiteral("Normal"), QStringLiteral("Humid")};
const vyk::LevelCaptions kPres{QStringLiteral("Low"), QStringLiteral("Normal"), QStringLiteral("High")};

// Cloud edges are upper bounds, and a reading equal to an edge takes the lower level: -5 gives 1,
// -4.9 and 0 give 2, and 0.1 gives 3.
const std::array<double, 3> kCloudLimit{-5, 0, 30};
// Rain edges fall instead: 3200 or more is level 1, 2800 to 3199 is level 2, and from the last
// entry up to 2799 is level 3; anything below the last entry lies in no band.
const std::array<double, 3> kRainLimit{3200, 2800, 0};
// Day edges fall the same way: 2100 or more is Dark, 6 to 2099 is Light, and 0 to 5.9 is Very
// Light; a negative reading lies in no band.
const std::array<double, 3> kDayLimit{2100, 6, 0};
// Wind edges are upper bounds like the cloud ones; a speed of 1000, above the last entry, counts
// as implausible in the wind table.
const std::array<double, 3> kWindLimit{4, 10, 999};
// NaN compares false with every limit; the cloud table expects it to count as implausible.
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const QString kDegC = QStringLiteral("ºC");

// The element-2 caption a case expects: nullopt means "left as it was".
struct Expect {
  // 0 is Unknown; 1 to 3 are the bands.
  long level;
  std::int32_t count;
  std::optional<QString> caption;
  BarColour colour;
};

// Checks the shape shared by every classified bar: element 1 copies element 2 and has no caption
// of its own, so only elements 0 and 2 vary between cases.
void check(const vyk::ConditionResult& r, const Expect& e) {
  EXPECT_EQ(r.state.level, e.level);
  EXPECT_EQ(r.state.unknownCount, e.count);
  EXPECT_EQ(r.bar.caption[2], e.caption);
  EXPECT_EQ(r.bar.colour, e.colour);
  EXPECT_TRUE(r.bar.element1CopiesElement2);
  EXPECT_FALSE(r.bar.caption[1].has_value());
}

// One reading under fixed default settings, starting from the state a previous call left.
struct SingleCase {
  const char* what;
  double reading;
  ConditionState before;
  Expect expect;
};

// A case whose unknown-reading settings change from row to row.
struct SettingsCase {
  const char* what;
  double reading;
  UnknownSettings settings;
  ConditionState before;
  Expect expect;
};

TEST(UpdateCloudCondition, Table) {
  const UnknownSettings u;  // UnknowCloudGT 30, UnknownNoReading 3
  // With UnknownNoReading 3, implausible readings raise the count to 1 and then 2 while still
  // being classified. The next one turns the level Unknown and holds the count at 2. A plausible
  // reading sets the count back to 0.
  const std::vector<SingleCase> cases = {
      {"at CloudLimit(0): level 1", -5, {2, 0}, {1, 0, kCloud[0], BarColour::Level1}},
      {"just above CloudLimit(0)", -4.9, {1, 0}, {2, 0, kCloud[1], BarColour::Level2}},
      {"at CloudLimit(1): level 2", 0, {1, 0}, {2, 0, kCloud[1], BarColour::Level2}},
      {"above CloudLimit(1)", 0.1, {1, 0}, {3, 0, kCloud[2], BarColour::Level3}},
      {"plausible reading resets the counter", 29.9, {3, 2}, {3, 0, kCloud[2], BarColour::Level3}},
      {"at UnknowCloudGT: implausible, classified while counting", 30, {1, 0}, {3, 1, kCloud[2], BarColour::Level3}},
      {"counter reaches UnknownNoReading", 35, {3, 2}, {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"after a dead link: Unknown at once", 999, {1, 6}, {0, 6, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"not a number counts as implausible", kNaN, {1, 2}, {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    check(vyk::UpdateCloudCondition(c.reading, c.before, kCloudLimit, u, kCloud, kDegC), c.expect);
  }
}

// A chained run from {1, 0}: the first two 35s stay level 3 with counts 1 and 2. The third and
// later implausible readings give level 0 with the count held at 2. The plausible 10 restores
// level 3 with count 0, and -10 then gives level 1.
TEST(UpdateCloudCondition, RunOfImplausibleReadings) {
  UnknownSettings u;
  u.UnknownNoReading = 3;
  const struct {
    double reading;
    long level;
    std::int32_t count;
  } run[] = {{35, 3, 1}, {35, 3, 2}, {35, 0, 2}, {35, 0, 2}, {40, 0, 2}, {10, 3, 0}, {-10, 1, 0}};
  ConditionState s{1, 0};
  for (const auto& step : run) {
    const auto r = vyk::UpdateCloudCondition(step.reading, s, kCloudLimit, u, kCloud, kDegC);
    EXPECT_EQ(r.state.level, step.level) << step.reading;
    EXPECT_EQ(r.state.unknownCount, step.count) << step.reading;
    // Feeding each result's state into the next call chains the readings as successive cycles
    // would.
    s = r.state;
  }
}

TEST(UpdateCloudCondition, ReadingText) {
  // The reading caption has one decimal and the unit after a space: -12.34 shows as -12.3 ºC.
  const auto r = vyk::UpdateCloudCondition(-12.34, {}, kCloudLimit, {}, kCloud, kDegC);
  EXPECT_EQ(r.bar.caption[0], QStringLiteral("-12.3 ºC"));
}

TEST(UpdateRainCondition, Table) {
  UnknownSettings u;  // UnknowRainLT 0, N 3
  // Two variants of the defaults: one with Disable ticked, and one with a plausibility floor of
  // 100, so that 50 counts as implausible though it still lies in band 3.
  UnknownSettings disabled = u;
  disabled.DisableUnknownRain = true;
  UnknownSettings lt100 = u;
  lt100.UnknowRainLT = 100;
  // With Disable ticked, an implausible reading gives level 1 on grey with the caption Disable.
  // The count keeps rising (7 to 8) instead of being held.
  const SettingsCase cases[] = {
      {"at RainLimit(0)", 3200, u, {2, 0}, {1, 0, kRain[0], BarColour::Level1}},
      {"below RainLimit(0)", 3199, u, {1, 0}, {2, 0, kRain[1], BarColour::Level2}},
      {"at RainLimit(1)", 2800, u, {1, 0}, {2, 0, kRain[1], BarColour::Level2}},
      {"below RainLimit(1)", 2799, u, {1, 0}, {3, 0, kRain[2], BarColour::Level3}},
      {"equal to UnknowRainLT is plausible", 0, u, {1, 2}, {3, 0, kRain[2], BarColour::Level3}},
      // A plate above 8000 Hz no longer sees rain: it counts as implausible,
      // classified by the bands until the count, then Unknown.
      {"9000 counts: classified while counting", 9000, lt100, {3, 0}, {1, 1, kRain[0], BarColour::Level1}},
      {"9000 at the count: Unknown", 9000, u, {1, 2}, {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"8000 is plausible", 8000, u, {3, 2}, {1, 0, kRain[0], BarColour::Level1}},
      {"9000 with Disable: level 1 on grey", 9000, disabled, {1, 2}, {1, 3, QStringLiteral("Disable"), BarColour::Grey}},
      {"implausible while counting keeps everything", -1, u, {2, 0}, {2, 1, std::nullopt, BarColour::Keep}},
      {"counter reached", -1, u, {2, 2}, {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"dead link", -1, u, {1, 6}, {0, 6, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"Disable: level 1 on grey", -1, disabled, {3, 0}, {1, 1, QStringLiteral("Disable"), BarColour::Grey}},
      {"Disable keeps counting past the limit", -1, disabled, {1, 7}, {1, 8, QStringLiteral("Disable"), BarColour::Grey}},
      {"limits not tied: classified while counting", 50, lt100, {1, 0}, {3, 1, kRain[2], BarColour::Level3}},
  };
  // RainLimit(2) above UnknowRainLT (written apart from it): a reading
  // between them is in no band, keeps the level while it counts, and is
  // Unknown at the count, the Disable box ticked or not.
  const std::array<double, 3> untied{3200, 2800, 500};
  const SettingsCase noBand[] = {
      {"in no band: the level kept while counting", 300, u, {2, 0}, {2, 1, std::nullopt, BarColour::Keep}},
      {"in no band at the count: Unknown", 300, u, {2, 2}, {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"in no band at the count, Disable ticked: Unknown", 300, disabled, {2, 2},
       {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
  };
  // The no-band rows use the untied edges; the other rows use kRainLimit, whose last edge 0 equals
  // UnknowRainLT, so a reading from 0 up always lies in a band.
  for (const auto& c : noBand) {
    SCOPED_TRACE(c.what);
    check(vyk::UpdateRainCondition(c.reading, c.before, untied, c.settings, kRain), c.expect);
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    check(vyk::UpdateRainCondition(c.reading, c.before, kRainLimit, c.settings, kRain), c.expect);
  }
  // The rain caption shows the reading without decimals or unit: 2500.4 shows as 2500.
  EXPECT_EQ(vyk::UpdateRainCondition(2500.4, {}, kRainLimit, u, kRain).bar.caption[0], QStringLiteral("2500"));
}

TEST(UpdateDayCondition, Table) {
  UnknownSettings u;  // UnknownDayGT 60000, N 3
  UnknownSettings disabled = u;
  disabled.DisableUnknownDay = true;
  // Light mirrors rain, except that the plausible top is 60000. From {0, 9} with Disable ticked
  // the result is level 1 with count 10. Clearing Disable with the count at 10 gives Unknown at
  // once and leaves the count at 10.
  const SettingsCase cases[] = {
      {"at DayLimit(0)", 2100, u, {2, 0}, {1, 0, kDay[0], BarColour::Level1}},
      {"below DayLimit(0)", 2099, u, {1, 0}, {2, 0, kDay[1], BarColour::Level2}},
      {"at DayLimit(1)", 6, u, {1, 0}, {2, 0, kDay[1], BarColour::Level2}},
      {"below DayLimit(1)", 5.9, u, {1, 0}, {3, 0, kDay[2], BarColour::Level3}},
      {"at DayLimit(2)", 0, u, {1, 0}, {3, 0, kDay[2], BarColour::Level3}},
      // A reading in no band keeps the level only as long as an implausible
      // one would: it counts, and at the count the level is Unknown.
      {"below DayLimit(2) keeps everything while it counts", -1, u, {2, 0}, {2, 1, std::nullopt, BarColour::Keep}},
      {"below DayLimit(2) at the count: Unknown", -1, u, {2, 2}, {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"below DayLimit(2) at the count, Disable ticked: Unknown", -1, disabled, {2, 2},
       {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"back in a band: the count starts again", 10, u, {0, 2}, {2, 0, kDay[1], BarColour::Level2}},
      {"implausible while counting: level 1", 60000, u, {3, 0}, {1, 1, kDay[0], BarColour::Level1}},
      {"counter reached", 60000, u, {1, 2}, {0, 2, QStringLiteral("Unknown"), BarColour::Unknown}},
      {"Disable: level 1 on grey whatever the counter", 99999, disabled, {0, 9}, {1, 10, QStringLiteral("Disable"), BarColour::Grey}},
      {"Disable cleared with the counter high: Unknown at once", 99999, u, {1, 10}, {0, 10, QStringLiteral("Unknown"), BarColour::Unknown}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The flag that DeadLink sets from LightIsFrequency is false here; the bands do not depend on
    // it in these rows.
    check(vyk::UpdateDayCondition(c.reading, false, c.before, kDayLimit, c.settings, kDay), c.expect);
  }
}

TEST(UpdateDayCondition, ReadingText) {
  // Without the flag the light caption has no decimals (56.11 shows as 56), and with it two
  // decimals (19.958 shows as 19.96); both end with a line break and (K).
  EXPECT_EQ(vyk::UpdateDayCondition(56.11, false, {}, kDayLimit, {}, kDay).bar.caption[0],
            QStringLiteral("56\n\r(K)"));
  EXPECT_EQ(vyk::UpdateDayCondition(19.958, true, {}, kDayLimit, {}, kDay).bar.caption[0],
            QStringLiteral("19.96\n\r(K)"));
}

TEST(UpdateWindCondition, Table) {
  const UnknownSettings u;
  // The level follows the gust after the gust is raised to at least the speed: speed 5 and gust 3
  // give gust 5 and level 2. Speed 3 and gust 7 show the speed bar in band 1 but set the state to
  // level 2 with a level 2 gust colour.
  const struct {
    const char* what;
    double speed, gust;
    ConditionState before;
    long level;
    std::int32_t count;
    double gustOut;
    std::optional<QString> speedCaption;
    BarColour speedColour, gustColour;
  } cases[] = {
      {"gust raised to the speed", 5, 3, {1, 0}, 2, 0, 5, kWind[1], BarColour::Level2, BarColour::Level2},
      {"speed band 1, gust level 2", 3, 7, {1, 0}, 2, 0, 7, kWind[0], BarColour::Level1, BarColour::Level2},
      {"at WindLimit(0)", 4, 4, {2, 0}, 1, 0, 4, kWind[0], BarColour::Level1, BarColour::Level1},
      {"gust above WindLimit(1)", 8, 12, {1, 0}, 3, 0, 12, kWind[1], BarColour::Level2, BarColour::Level3},
      {"implausible while counting keeps the level", 1000, 1000, {2, 0}, 2, 1, 1000, std::nullopt,
       BarColour::Keep, BarColour::Keep},
      {"counter reached", 1000, 1000, {2, 2}, 0, 2, 1000, QStringLiteral("Unknown"), BarColour::Unknown,
       BarColour::Unknown},
      {"dead link: WindLimit(2) + 9", 1008, 0, {1, 6}, 0, 6, 1008, QStringLiteral("Unknown"),
       BarColour::Unknown, BarColour::Unknown},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = vyk::UpdateWindCondition(c.speed, c.gust, c.before, kWindLimit, u, kWind);
    EXPECT_EQ(r.state.level, c.level);
    EXPECT_EQ(r.state.unknownCount, c.count);
    EXPECT_EQ(r.Value_Gust, c.gustOut);
    EXPECT_EQ(r.speedBar.caption[2], c.speedCaption);
    EXPECT_EQ(r.speedBar.colour, c.speedColour);
    EXPECT_EQ(r.gustColour, c.gustColour);
    EXPECT_TRUE(r.speedBar.element1CopiesElement2);
  }
  // Speed and gust captions have one decimal and no unit.
  const auto r = vyk::UpdateWindCondition(3, 7, {}, kWindLimit, u, kWind);
  EXPECT_EQ(r.speedBar.caption[0], QStringLiteral("3.0"));
  EXPECT_EQ(r.gustCaption, QStringLiteral("7.0"));
}

// With no wind present the condition is level 1, both values are zero and the speed bar is blank
// on grey.
TEST(WindNotPresent, CalmOnBlankBars) {
  const auto v = vyk::windNotPresent();
  EXPECT_EQ(v.level, 1);
  EXPECT_EQ(v.Value_Wind, 0);
  EXPECT_EQ(v.Value_Gust, 0);
  for (const auto& c : v.speedBar.caption) EXPECT_EQ(c, QString());
  EXPECT_EQ(v.speedBar.colour, BarColour::Grey);
}

TEST(ConditionText, Table) {
  const struct {
    long level;
    const char* text;
  } cases[] = {{0, "Unknown"}, {1, "Clear"}, {2, "Cloudy"}, {3, "Overcast"}, {-1, "Unknown"}, {4, "Unknown"}};
  for (const auto& c : cases) EXPECT_EQ(vyk::CloudConditionText(c.level, kCloud), QString::fromUtf8(c.text));
  EXPECT_EQ(vyk::RainConditionText(2, kRain), QStringLiteral("Wet"));
  EXPECT_EQ(vyk::DayConditionText(0, kDay), QStringLiteral("Unknown"));
  EXPECT_EQ(vyk::WindConditionText(3, kWind), QStringLiteral("Very Windy"));
}

// A dead link forces error values into the sample stores and the counters to
// UnknownRS232NoError + UnknownNoReading; every magnitude is then Unknown.
TEST(DeadLink, EveryReadingIsUnknown) {
  const UnknownSettings u;
  const std::int32_t forcedCount = 6;
  const std::vector<double> stale(5, 1234);
  // Reduces five stale 1234 samples with the given store's error value, giving the forced result a
  // dead link leaves in that store.
  const auto forced = [&](vyk::SampleStore s) {
    return vyk::reduceCycleSamples(stale, 5, 1, vyk::sampleErrorValue(s, 536870910), true);
  };

  struct LightMode {
    const char* what;
    int firmware;
    bool sqm;
  };
  // Light is derived in three ways: firmware major 5, firmware 6, and firmware 6 with the
  // sky-quality flag. Each must end at level 0.
  for (const LightMode& m : {LightMode{"resistor", 5, false}, LightMode{"light count", 6, false},
                             LightMode{"sky quality", 6, true}}) {
    SCOPED_TRACE(m.what);
    vyk::LightInput in;
    in.firmware.FirmwareMajor = m.firmware;
    in.LightIsFrequency = m.sqm;
    in.light = forced(vyk::SampleStore::Light);
    in.skyQuality = forced(vyk::SampleStore::SkyQuality);
    const double day = vyk::UpdateLight(in);
    // The sqm flag is passed on because it also selects the light caption format, as the
    // ReadingText test shows.
    const auto r = vyk::UpdateDayCondition(day, m.sqm, {1, forcedCount}, kDayLimit, u, kDay);
    EXPECT_EQ(r.state.level, 0);
  }

  // The cloud value passes through both the raw-sample step and the correction step, so the forced
  // value must still yield Unknown after both.
  const auto sky = vyk::skyRawFromSamples(forced(vyk::SampleStore::SkyIR), QStringLiteral("C"), 0);
  const double cloud = vyk::correctedSkyTemperature(sky.Value_CloudRaw, 20, QStringLiteral("C"), true, {});
  EXPECT_EQ(vyk::UpdateCloudCondition(cloud, {1, forcedCount}, kCloudLimit, u, kCloud, kDegC).state.level, 0);

  const auto rain = vyk::UpdateRainFrequency(forced(vyk::SampleStore::RainFreq));
  EXPECT_EQ(vyk::UpdateRainCondition(rain.Value_Rain, {1, forcedCount}, kRainLimit, u, kRain).state.level, 0);

  // Wind has no sample store here; its dead-link speed is the last wind edge plus 9, which is
  // 1008, as in the wind table.
  EXPECT_EQ(vyk::UpdateWindCondition(kWindLimit[2] + 9, 0, {1, forcedCount}, kWindLimit, u, kWind).state.level, 0);
}

TEST(UpdateHumidityCondition, Table) {
  // Inputs default to a sensor that is on (state 1) with a valid ambient temperature.
  auto in = [](double rh, int state = 1, bool ambient = true) {
    vyk::HumidityConditionInput i;
    i.AmbientValid = ambient;
    i.HumiditySensorState = state;
    i.Value_HumidityRel = rh;
    return i;
  };
  // An absent level means the previous level is kept.
  constexpr std::optional<long> kept;
  const char* const keep = nullptr;  // the caption stays as it was
  // Only readings above 100 are Unknown, at once and with no counter, while -5 still falls in
  // level 1. Up to 50 is Dry and up to 80 is Normal, and the caption rounds 50.5 to 51%. A sensor
  // that is off, or a reading of -1, blanks the bars on grey even without an ambient temperature.
  // A valid reading with no ambient temperature leaves everything as it was.
  const struct {
    const char* what;
    vyk::HumidityConditionInput input;
    std::optional<long> level;
    BarColour colour;
    const char *c0, *c1, *c2;
  } cases[] = {
      {"100 is classified", in(100), 3, BarColour::Level3, "100%", "Humid", "RH Humid"},
      {"100.1 is Unknown at once", in(100.1), 0, BarColour::Unknown, "100%", "Unknown", "RH Unknown"},
      {"-5 falls in level 1", in(-5), 1, BarColour::Level1, "-5%", "Dry", "RH Dry"},
      {"at HumidityLimit(0)", in(50), 1, BarColour::Level1, "50%", "Dry", "RH Dry"},
      {"above HumidityLimit(0)", in(50.5), 2, BarColour::Level2, "51%", "Normal", "RH Normal"},
      {"at HumidityLimit(1)", in(80), 2, BarColour::Level2, "80%", "Normal", "RH Normal"},
      {"above HumidityLimit(1)", in(81), 3, BarColour::Level3, "81%", "Humid", "RH Humid"},
      {"sensor off: level kept, blank bars", in(50, 0), kept, BarColour::Grey, "", "", ""},
      {"no reading (-1): level kept, blank bars", in(-1), kept, BarColour::Grey, "", "", ""},
      {"no ambient temperature: nothing changes", in(65, 1, false), kept, BarColour::Keep, keep, keep, keep},
      {"sensor off, no ambient temperature: blank", in(50, 0, false), kept, BarColour::Grey, "", "", ""},
      {"no reading, no ambient temperature: blank", in(-1, 1, false), kept, BarColour::Grey, "", "", ""},
  };
  // Maps a null pointer to an absent caption and any text to the expected caption.
  auto caption = [](const char* c) { return c ? std::optional(QString::fromLatin1(c)) : std::nullopt; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = vyk::UpdateHumidityCondition(c.input, kHum);
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.bar.colour, c.colour);
    EXPECT_EQ(r.bar.caption[0], caption(c.c0));
    EXPECT_EQ(r.bar.caption[1], caption(c.c1));
    EXPECT_EQ(r.bar.caption[2], caption(c.c2));
  }
}

TEST(UpdatePressureCondition, Table) {
  auto in = [](double p, int state = 1, bool ambient = true) {
    vyk::PressureConditionInput i;
    i.AmbientValid = ambient;
    i.PressureSensorState = state;
    i.Value_RelPressure = p;
    return i;
  };
  // Plausible pressures run from 800 up to, but not including, 1200, and outside that range the
  // level is Unknown at once. The edges 980 and 1030 take the lower level, and captions have one
  // decimal and HPa. A sensor that is off, or a reading of -1, keeps the level and element 2 and
  // blanks elements 0 and 1.
  const struct {
    const char* what;
    vyk::PressureConditionInput input;
    std::optional<long> level;
    BarColour colour;
    std::optional<QString> c0, c2;
    bool copy;
    bool element2Kept = false;  // element 2 keeps its caption and colour
  } cases[] = {
      {"800 has a level", in(800), 1, BarColour::Level1, QStringLiteral("800.0 HPa"), kPres[0], true},
      {"799.9 is Unknown", in(799.9), 0, BarColour::Unknown, QStringLiteral("799.9 HPa"), QStringLiteral("Unknown"), true},
      {"1200 is Unknown", in(1200), 0, BarColour::Unknown, QStringLiteral("1200.0 HPa"), QStringLiteral("Unknown"), true},
      {"1199.9 is level 3", in(1199.9), 3, BarColour::Level3, QStringLiteral("1199.9 HPa"), kPres[2], true},
      {"at PressureLimit(0)", in(980), 1, BarColour::Level1, QStringLiteral("980.0 HPa"), kPres[0], true},
      {"at PressureLimit(1)", in(1030), 2, BarColour::Level2, QStringLiteral("1030.0 HPa"), kPres[1], true},
      {"above PressureLimit(1)", in(1030.1), 3, BarColour::Level3, QStringLiteral("1030.1 HPa"), kPres[2], true},
      {"sensor off: level kept, elements 0 and 1 blank", in(1000, 0), std::nullopt, BarColour::Grey, QString(),
       std::nullopt, false, true},
      {"no reading (-1)", in(-1), std::nullopt, BarColour::Grey, QString(), std::nullopt, false, true},
      {"no ambient temperature: nothing changes", in(1013, 1, false), std::nullopt, BarColour::Keep, std::nullopt,
       std::nullopt, false},
      {"sensor off, no ambient temperature", in(1000, 0, false), std::nullopt, BarColour::Grey, QString(),
       std::nullopt, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = vyk::UpdatePressureCondition(c.input, kPres);
    EXPECT_EQ(r.level, c.level);
    EXPECT_EQ(r.bar.colour, c.colour);
    EXPECT_EQ(r.bar.caption[0], c.c0);
    EXPECT_EQ(r.bar.caption[2], c.c2);
    EXPECT_EQ(r.bar.element1CopiesElement2, c.copy);
    EXPECT_EQ(r.bar.element2Kept, c.element2Kept);
    // When element 2 is kept, element 1 is blanked rather than copied from it.
    if (c.element2Kept) {
      EXPECT_EQ(r.bar.caption[1], QString());
    }
  }
}

TEST(DewPointBars, Table) {
  // Values are shown with one decimal and the unit: 9.27 as 9.3 ºC and 10.73 as 10.7 ºC.
  const auto v = vyk::dewPointBars(true, 20, 9.27, 10.73, kDegC, true);
  EXPECT_EQ(v.temperature, QStringLiteral("20.0 ºC"));
  EXPECT_EQ(v.dewPoint, QStringLiteral("9.3 ºC"));
  EXPECT_EQ(v.dewPointDelta, QStringLiteral("10.7 ºC"));
  EXPECT_FALSE(v.blankGrey);
  // With the last flag false, the temperature caption is absent, so it stays as it was.
  EXPECT_FALSE(vyk::dewPointBars(true, 20, 9.27, 10.73, kDegC, false).temperature.has_value());
  // With the first flag false, the bars are blank on grey: the dew-point text is empty and the
  // temperature is absent.
  const auto blank = vyk::dewPointBars(false, 20, 9.27, 10.73, kDegC, true);
  EXPECT_TRUE(blank.blankGrey);
  EXPECT_TRUE(blank.dewPoint.isEmpty());
  EXPECT_FALSE(blank.temperature.has_value());
}

TEST(UpdateAmbientTemperature, Table) {
  auto in = [](bool rhValid, double rhT, bool irValid, double irT, const char* unit, double offset) {
    vyk::AmbientTemperatureInput i;
    i.RHTempValid = rhValid;
    i.Value_HumSensTemp = rhT;
    i.SensorTempValid = irValid;
    i.Value_CloudTemp = irT;
    i.UnitTempStr = QString::fromLatin1(unit);
    i.UnitTempText = i.UnitTempStr == QLatin1String("F") ? QStringLiteral("ºF") : QStringLiteral("ºC");
    i.AmbTempOffset = offset;
    return i;
  };
  // The humidity sensor's temperature comes first and is converted and offset: 10 ºC is 50 ºF,
  // minus offset 1 gives 49. At 70 or -40 it is passed over for the IR sensor's value, which is
  // used without the offset (18.5 stays 18.5 with offset 1.5). An IR value of 999, or no valid
  // source, gives 20, not valid, shown as N.A., in either unit.
  const struct {
    const char* what;
    vyk::AmbientTemperatureInput input;
    double temp;
    bool valid;
    QString bar;
  } cases[] = {
      {"humidity sensor, unit F: 50 minus the offset", in(true, 10, true, 5, "F", 1), 49, true, QStringLiteral("49.0 ºF")},
      {"humidity sensor first", in(true, 12, true, 5, "C", 0), 12, true, QStringLiteral("12.0 ºC")},
      {"70 C skipped: the IR sensor, offset not taken twice", in(true, 70, true, 18.5, "C", 1.5), 18.5, true,
       QStringLiteral("18.5 ºC")},
      {"-40 C skipped", in(true, -40, true, -3, "C", 0), -3, true, QStringLiteral("-3.0 ºC")},
      {"humidity temperature not valid", in(false, 12, true, 7, "C", 0), 7, true, QStringLiteral("7.0 ºC")},
      {"IR body at 999: no source", in(false, 12, true, 999, "C", 0), 20, false, QStringLiteral("N.A.")},
      {"neither source", in(false, 12, false, 7, "C", 0), 20, false, QStringLiteral("N.A.")},
      {"neither source in F: still 20", in(false, 12, false, 7, "F", 0), 20, false, QStringLiteral("N.A.")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto r = vyk::UpdateAmbientTemperature(c.input);
    EXPECT_DOUBLE_EQ(r.Value_Temp, c.temp);
    EXPECT_EQ(r.AmbientValid, c.valid);
    EXPECT_EQ(r.BarTemperature0, c.bar);
  }
}

TEST(SecondsSinceGoodData, Table) {
  // A base in which cloud, rain and light readings are all plausible and no counter or link error
  // is set.
  auto base = [] {
    vyk::GoodDataInput g;
    g.Value_Cloud = -10;
    g.Value_Rain = 3000;
    g.Value_Day = 100;
    return g;
  };
  struct Case {
    const char* what;
    vyk::GoodDataInput in;
    long expected;
  };
  std::vector<Case> cases;
  // The result is 3 while all is well and 1000 once one of the failures below holds.
  cases.push_back({"all well", base(), 3});
  {
    auto g = base();
    // Link failure starts at an error count of 3; a count of 2 still counts as good.
    g.RS232ErrorCount = 2;
    cases.push_back({"link failing, below the limit", g, 3});
    g.RS232ErrorCount = 3;
    cases.push_back({"link failed", g, 1000});
  }
  {
    auto g = base();
    g.XFERFileErr = true;
    cases.push_back({"MASTER data not read", g, 1000});
  }
  {
    auto g = base();
    // A magnitude fails only with its counter at 3 and its reading implausible. A count of 3 with
    // a plausible 29, or a count of 2 with 35, is still good.
    g.CloudUnknownCount = 3;
    g.Value_Cloud = 30;
    cases.push_back({"cloud Unknown", g, 1000});
    g.Value_Cloud = 29;
    cases.push_back({"cloud counter high, reading plausible", g, 3});
    g.CloudUnknownCount = 2;
    g.Value_Cloud = 35;
    cases.push_back({"cloud counter below the limit", g, 3});
  }
  {
    auto g = base();
    g.RainUnknownCount = 3;
    g.Value_Rain = -1;
    cases.push_back({"rain Unknown", g, 1000});
    g.unknown.DisableUnknownRain = true;
    cases.push_back({"rain Unknown disabled", g, 3});
    g.unknown.DisableUnknownRain = false;
    g.Value_Rain = 9000;
    cases.push_back({"rain above 8000 Unknown", g, 1000});
    g.Value_Rain = 8000;
    cases.push_back({"rain at 8000, counter high, reading plausible", g, 3});
    g.Value_Rain = 300;
    // Raising the last edge above UnknowRainLT opens a gap: 300 is plausible yet lies in no band.
    g.RainLimit = {3200, 2800, 500};
    cases.push_back({"rain in no band Unknown", g, 1000});
    // Disable hides an implausible rain reading, but not a reading in no band, which fails either
    // way.
    g.unknown.DisableUnknownRain = true;
    cases.push_back({"rain in no band Unknown, Disable ticked", g, 1000});
  }
  {
    auto g = base();
    g.DayUnknownCount = 3;
    g.Value_Day = 60000;
    cases.push_back({"light Unknown", g, 1000});
    g.unknown.DisableUnknownDay = true;
    cases.push_back({"light Unknown disabled", g, 3});
    // -1 lies below the last day edge, in no band. It fails with Disable still ticked, but only
    // once the count has reached 3.
    g.Value_Day = -1;
    g.DayLimit = {2100, 6, 0};
    cases.push_back({"light in no band Unknown", g, 1000});
    g.DayUnknownCount = 2;
    cases.push_back({"light in no band below the count", g, 3});
  }
  for (const auto& c : cases) EXPECT_EQ(vyk::SecondsSinceGoodData(c.in), c.expected) << c.what;
}

}  // namespace

// A sky no thermometer reads is Unknown at once, whatever the counter held,
// and leaves the counter where one more such reading reports Unknown again.
TEST(UpdateCloudCondition, ImpossibleSkyIsUnknownAtOnce) {
  UnknownSettings u;
  const struct {
    double noReading;
    ConditionState before;
    std::int32_t countAfter;
  } cases[] = {{3, {1, 0}, 2}, {3, {3, 5}, 5}, {1, {1, 0}, 0}, {2.5, {2, 0}, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.noReading);
    u.UnknownNoReading = c.noReading;
    // The extra argument set to true gives level 0 and the Unknown caption, whatever level the
    // state held before.
    check(vyk::UpdateCloudCondition(-300, true, c.before, kCloudLimit, u, kCloud, kDegC),
          {0, c.countAfter, QStringLiteral("Unknown"), BarColour::Unknown});
  }
  // Not impossible: the same reading is a clear sky.
  check(vyk::UpdateCloudCondition(-45, false, {3, 0}, kCloudLimit, u, kCloud, kDegC),
        {1, 0, kCloud[0], BarColour::Level1});
}

// What a bar shows of its level, as the station keeps it for every reader:
// the colour a view names (the level's, Unknown's, grey, or none) and the
// caption of element 2, unless the view keeps that element.
TEST(BarLook, Element2FollowsTheViewWithTheColoursOfTheMoment) {
  // Colours of levels 1 to 3 by position, followed by the Unknown colour.
  const std::array<qint32, 3> levels{0x0000FF, 0x00FF00, 0xFF0000};
  const qint32 unknown = 0x808080;
  // The look element 2 has before each view is applied.
  const vyk::BarLook before{QStringLiteral("Clear"), 0x00FF00};
  auto view = [](std::optional<QString> caption, BarColour colour, bool kept = false) {
    vyk::BarView v;
    v.caption[2] = std::move(caption);
    v.colour = colour;
    v.element2Kept = kept;
    return v;
  };
  // A view with Keep, or with element 2 kept, returns the earlier look unchanged. A view with no
  // caption but a level colour keeps the old caption and takes the new colour. Grey gives an empty
  // caption on light grey.
  const struct {
    vyk::BarView view;
    vyk::BarLook after;
  } cases[] = {
      {view(QStringLiteral("Overcast"), BarColour::Level3), {QStringLiteral("Overcast"), 0xFF0000}},
      {view(QStringLiteral("Unknown"), BarColour::Unknown), {QStringLiteral("Unknown"), unknown}},
      {view(QString(), BarColour::Grey), {QString(), static_cast<qint32>(vyk::kColourLightGrey)}},
      {view(std::nullopt, BarColour::Keep), before},
      {view(std::nullopt, BarColour::Level1, true), before},
      {view(std::nullopt, BarColour::Level1), {QStringLiteral("Clear"), 0x0000FF}},
  };
  for (const auto& c : cases) {
    const vyk::BarLook after = vyk::barElement2After(before, c.view, levels, unknown);
    EXPECT_EQ(after.caption, c.after.caption);
    EXPECT_EQ(after.colour, c.after.colour) << after.caption.toStdString();
  }
  // barColourOf yields no colour for Keep, which matches barElement2After leaving the colour as it
  // was; Level1 picks the first entry of levels.
  EXPECT_EQ(vyk::barColourOf(BarColour::Keep, levels, unknown), std::nullopt);
  EXPECT_EQ(vyk::barColourOf(BarColour::Level1, levels, unknown), 0x0000FF);
}
