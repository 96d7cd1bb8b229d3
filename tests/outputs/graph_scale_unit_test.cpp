// The graphs' arithmetic: timing clamps and span texts, the time axis, its
// ticks and labels, the vertical scales, the band borders and the image
// names and flags.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "outputs/graph_scale.h"

using namespace vyk;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Cycle counts are rounded to the nearest integer with halves going to the even neighbour (2.5 →
// 2, 3.5 → 4, 1999.5 → 2000), then clamped to 1..5000. Point counts are clamped to 20..2000. NaN
// gives the lower limit of each.
TEST(GraphTiming, Clamps) {
  const struct {
    double in;
    int every, points;
  } cases[] = {{0, 1, 20}, {5, 5, 20}, {5000, 5000, 2000}, {2.5, 2, 20}, {3.5, 4, 20},
               {-3, 1, 20}, {120, 120, 120}, {1999.5, 2000, 2000}, {kNaN, 1, 20}};
  for (const auto& c : cases) {
    EXPECT_EQ(graphEveryCyclesFrom(c.in), c.every) << c.in;
    EXPECT_EQ(graphPointsFrom(c.in), c.points) << c.in;
  }
}

// The span is the product of the three inputs: 10 × 6 × 120 = 7200 seconds, which reads 02 h 00 m
// 00 s. Hours are padded to two digits but not capped, so 11880000 s gives 3300 h.
TEST(GraphTiming, SpanTexts) {
  const struct {
    double period, freq, points;
    const char* number;
    const char* description;
  } cases[] = {
      {10, 6, 120, "7200", "02 h 00 m 00 s"},
      {60, 99, 2000, "11880000", "3300 h 00 m 00 s"},
      {15, 1, 125, "1875", "00 h 31 m 15 s"},
      {10, 1, 20, "200", "00 h 03 m 20 s"},
  };
  for (const auto& c : cases) {
    const double s = graphSpanSeconds(c.period, c.freq, c.points);
    EXPECT_EQ(graphSpanNumberText(s), QString::fromLatin1(c.number));
    EXPECT_EQ(graphSpanDescription(s), QString::fromLatin1(c.description));
  }
}

// The axis is at least span seconds long, measured in days: 3600 / 86400 = 1/24. It ends at the
// newest point when the points cover more than that. A NaN time or a zero span gives an invalid
// axis.
TEST(GraphTimeAxis, CoversAtLeastTheSpan) {
  const double day = 45000;
  // Two identical points: exactly the span.
  auto axis = graphTimeAxis(day, day, 3600);
  EXPECT_NEAR(axis.t1 - axis.t0, 1.0 / 24, 1e-9);
  // Points covering more than the span: up to the newest point.
  axis = graphTimeAxis(day, day + 0.5, 3600);
  EXPECT_EQ(axis.t1, day + 0.5);
  EXPECT_FALSE(graphTimeAxis(kNaN, day, 3600).valid());
  EXPECT_FALSE(graphTimeAxis(day, day, 0).valid());
}

// Exactly twelve ticks, the last on the axis end, whatever the rounding of
// the step.
TEST(GraphTicks, AlwaysTwelveEndingOnTheAxisEnd) {
  const double starts[] = {0, 45000.1, 45321.987654321, 0.3};
  const double spans[] = {3600, 7200, 200, 11880000, 1875, 21600, 0.7};
  for (double t0 : starts) {
    for (double span : spans) {
      // Identical first and last times give an axis exactly one span long, including spans shorter
      // than a second such as 0.7.
      const auto axis = graphTimeAxis(t0, t0, span);
      const auto ticks = graphTickTimes(axis);
      ASSERT_EQ(ticks.size(), 12u) << t0 << " " << span;
      EXPECT_EQ(ticks.back(), axis.t1);
      for (size_t k = 1; k < ticks.size(); ++k) EXPECT_GT(ticks[k], ticks[k - 1]);
    }
  }
  // Axes where twelve rounded steps fall short of the end.
  for (const GraphTimeAxis axis : {GraphTimeAxis{0.0, 0.000422917648389696}, GraphTimeAxis{0.0, 0.007369253439724788}}) {
    const auto ticks = graphTickTimes(axis);
    ASSERT_EQ(ticks.size(), 12u) << axis.t1;
    EXPECT_EQ(ticks.back(), axis.t1);
  }
  // A zero-length axis gives no ticks at all.
  EXPECT_TRUE(graphTickTimes(GraphTimeAxis{1, 1}).empty());
}

// Seconds appear only for 5-minute steps, not for 15- or 30-minute steps. Times are rounded to the
// nearest second, so 23:59:59.6 wraps to 00:00:00 and 06:00:00.4 becomes 06:00:00.
TEST(GraphTicks, Labels) {
  const double hour = 1.0 / 24;
  const struct {
    double time, step;
    const char* label;
  } cases[] = {
      {45000 + 14 * hour + 5.5 / 1440, hour / 12, "14:05:30"},  // 5-minute steps: seconds shown
      {45000 + 14 * hour + 5.5 / 1440, hour / 2, "14:05"},      // 30-minute steps
      {45000 + 10.0 / 1440, 15.0 / 1440, "00:10"},              // 15-minute steps: no seconds
      {45000 + 23 * hour + 59.0 / 1440 + 59.6 / 86400, hour / 12, "00:00:00"},
      {45000.25 + 0.4 / 86400, hour / 12, "06:00:00"},
  };
  for (const auto& c : cases) EXPECT_EQ(graphTickLabel(c.time, c.step), QString::fromLatin1(c.label));
}

// A label spans centre ± width/2 and is skipped if it would overlap the last label shown. At 30
// the label covers 10..50, the next at 60 would start at 40 (< 50, skipped), and the one at 90
// starts at 70 (shown).
TEST(GraphTicks, LabelsSkippedWhenCrowded) {
  // Labels 40 wide, centres 30 apart: every second one fits.
  EXPECT_EQ(graphLabelsShown({30, 60, 90, 120, 150}, {40, 40, 40, 40, 40}, 480),
            (std::vector<bool>{true, false, true, false, true}));
  // A label cut by the left edge (left < 0) is not written.
  EXPECT_EQ(graphLabelsShown({10, 100}, {40, 40}, 480), (std::vector<bool>{false, true}));
  // Wide apart: all, but the one the right edge would cut in half.
  EXPECT_EQ(graphLabelsShown({40, 100, 160, 480}, {40, 40, 40, 40}, 480), (std::vector<bool>{true, true, true, false}));
  // 460 + 40/2 = 480 equals the width, so a right end exactly on the edge still counts as inside.
  EXPECT_EQ(graphLabelsShown({40, 460}, {40, 40}, 480), (std::vector<bool>{true, true})) << "ends on the edge";
}

struct YCase {
  double value;
  double y;
};

// Each of the three bands gets 30 of the 90 rows, and a value is placed linearly inside its band:
// -12.5 is halfway through -20..-5, giving 15. Values beyond the outer borders are clamped, so
// -100 gives 1 and 500 gives 89.
TEST(GraphScale, ConditionRisingBorders) {
  const std::array<double, 4> borders{-20, -5, 0, 30};  // cloud, plot height 90
  const YCase cases[] = {{-100, 1}, {-20, 1},  {-12.5, 15}, {-5, 30}, {-2.5, 45},
                         {0, 60},   {15, 75},  {30, 89},    {500, 89}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(conditionGraphY(c.value, borders, true, 90), c.y) << c.value;
}

TEST(GraphScale, ConditionFallingBorders) {
  const std::array<double, 4> borders{100, 80, 50, 0};  // humidity, plot height 90
  // 90 is halfway between 100 and 80, so it lands at 15, the middle of the first 30-row band; 65
  // lands halfway between 80 and 50 at 45.
  const YCase cases[] = {{120, 1}, {100, 0}, {90, 15}, {80, 30}, {65, 45}, {50, 60}, {25, 75}, {0, 89}, {-5, 89}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(conditionGraphY(c.value, borders, false, 90), c.y) << c.value;
}

// Non-finite values give NaN from both scales, so the drawing can leave them out.
TEST(GraphScale, NonFiniteValuesHaveNoPlace) {
  const std::array<double, 4> borders{-20, -5, 0, 30};
  for (double v : {kNaN, kInf, -kInf}) {
    EXPECT_TRUE(std::isnan(conditionGraphY(v, borders, true, 90))) << v;
    EXPECT_TRUE(std::isnan(temperatureGraphY(v, -30, 30, 5, 105))) << v;
  }
}

TEST(GraphScale, Temperature) {
  const struct {
    double value, minimum, maximum, y;
  } cases[] = {
      {30, -30, 30, 5},   {-30, -30, 30, 105}, {0, -30, 30, 55},  {50, -30, 30, 5}, {-50, -30, 30, 105},
      // max = min: no division by zero
      {10, 10, 10, 105},  {11, 10, 10, 5},     {9, 10, 10, 105},
      // max < min: the top edge or the bottom line
      {40, 30, -30, 5},   {0, 30, -30, 5},     {-40, 30, -30, 105},
  };
  for (const auto& c : cases) {
    const double y = temperatureGraphY(c.value, c.minimum, c.maximum, 5, 105);
    EXPECT_TRUE(std::isfinite(y)) << c.value << " in " << c.minimum << ".." << c.maximum;
    EXPECT_DOUBLE_EQ(y, c.y) << c.value << " in " << c.minimum << ".." << c.maximum;
  }
}

// The lowest Cloud border in C is 15 below the first limit (-5 → -20); in F it is 27 below (23 →
// -4), the same width in Fahrenheit degrees. Humidity and Pressure list their borders highest
// first.
TEST(GraphBorders, Table) {
  const struct {
    GraphKind kind;
    std::array<double, 3> limits;
    const char* unit;
    std::array<double, 4> borders;
  } cases[] = {
      {GraphKind::Cloud, {-5, 0, 30}, "C", {-20, -5, 0, 30}},
      {GraphKind::Cloud, {23, 32, 86}, "F", {-4, 23, 32, 86}},
      {GraphKind::Rain, {10, 20, 30}, "C", {11, 10, 20, 30}},
      {GraphKind::Wind, {5, 10, 999}, "C", {0, 5, 10, 40}},
      {GraphKind::Day, {5, 50, 1000}, "C", {15, 5, 50, 1000}},
      {GraphKind::Humidity, {50, 80, 100}, "C", {100, 80, 50, 0}},
      {GraphKind::Pressure, {980, 1030, 1200}, "C", {1200, 1030, 980, 490}},
  };
  for (const auto& c : cases) {
    const auto b = graphBorders(c.kind, c.limits, QString::fromLatin1(c.unit));
    for (int i = 0; i < 4; ++i) EXPECT_DOUBLE_EQ(b[i], c.borders[i]) << qPrintable(graphTag(c.kind)) << " border " << i;
  }
  EXPECT_TRUE(graphBordersRise(GraphKind::Cloud));
  EXPECT_TRUE(graphBordersRise(GraphKind::Wind));
  EXPECT_FALSE(graphBordersRise(GraphKind::Rain));
  EXPECT_TRUE(graphLevelsReversed(GraphKind::Pressure));
  EXPECT_FALSE(graphLevelsReversed(GraphKind::Day));
}

// A trailing slash is not doubled. Wind and JPEG use their own names and extension. An empty
// folder gives an empty path, not a bare file name.
TEST(GraphImages, Paths) {
  const struct {
    const char* folder;
    GraphKind kind;
    bool png;
    const char* path;
  } cases[] = {
      {"/srv/images", GraphKind::Cloud, true, "/srv/images/Vyk_ImageCloudCondition.png"},
      {"/srv/images/", GraphKind::Cloud, true, "/srv/images/Vyk_ImageCloudCondition.png"},
      {"/srv/images", GraphKind::Wind, false, "/srv/images/Vyk_ImageWindCond.jpg"},
      {"/srv/images", GraphKind::Rain, true, "/srv/images/Vyk_ImageRainCondition.png"},
      {"/srv/images", GraphKind::Day, true, "/srv/images/Vyk_ImageDayCondition.png"},
      {"/srv/images", GraphKind::Temp, false, "/srv/images/Vyk_ImageTemperature.jpg"},
      {"/srv/images", GraphKind::Humidity, true, "/srv/images/Vyk_ImageHumidityCondition.png"},
      {"/srv/images", GraphKind::Pressure, true, "/srv/images/Vyk_ImagePressureCondition.png"},
      {"/", GraphKind::Cloud, true, "/Vyk_ImageCloudCondition.png"},
      {"", GraphKind::Cloud, true, ""},  // never the working folder
  };
  for (const auto& c : cases)
    EXPECT_EQ(graphImagePath(QString::fromLatin1(c.folder), c.kind, c.png), QString::fromLatin1(c.path)) << c.folder;
}

// PNG always gets 0. For JPEG the first quality choice that is set decides the flags, so {false,
// true, true} gives 256, and no choice gives 0.
TEST(GraphImages, SaveFlags) {
  const struct {
    bool png;
    std::array<bool, 3> quality;
    int flags;
  } cases[] = {
      {true, {true, false, false}, 0},   {true, {false, false, false}, 0}, {false, {true, false, false}, 128},
      {false, {false, true, false}, 256}, {false, {false, false, true}, 512}, {false, {false, false, false}, 0},
      {false, {false, true, true}, 256},
  };
  for (const auto& c : cases) EXPECT_EQ(graphImageSaveFlags(c.png, c.quality), c.flags);
}

}  // namespace
