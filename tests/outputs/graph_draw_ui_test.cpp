// The graph pictures, checked by their pixels: the bands in the level
// colours (in both orders), the frame, the value line, the temperature
// graph's background, and the cases that must draw without a fault (no
// points, values that are not numbers, equal or swapped limits).

#include <gtest/gtest.h>

#include <QGuiApplication>
#include <cmath>
#include <limits>

#include "outputs/graph_draw.h"

using namespace vyk;

namespace {

// The frame is found by looking for kLabel in column 0 and the line by counting kLine pixels, so
// these colours must differ from each other, from the band colours and from the light grey
// background.
const QColor kLevel[3] = {QColor(0, 170, 0), QColor(230, 200, 0), QColor(200, 0, 0)};
const QColor kLabel(0, 0, 128);
const QColor kLine(255, 0, 255);
const QColor kBackground(64, 64, 64);
// Times are day numbers with a fraction, so kDay + i * 120.0 / 86400 steps two minutes per point
// and i / 1440.0 steps one minute.
constexpr double kDay = 45000.5;

// Builds the look that each condition test draws with. The band borders depend only on whether the
// kind's borders rise, and the span is one hour.
ConditionGraphLook conditionLook(GraphKind kind) {
  ConditionGraphLook look;
  look.kind = kind;
  // These borders are the ones the border table gives for Cloud in C (rising) and for Humidity
  // (falling).
  look.borders = graphBordersRise(kind) ? std::array<double, 4>{-20, -5, 0, 30} : std::array<double, 4>{100, 80, 50, 0};
  look.colour0 = kLabel;
  look.colour1 = kLine;
  look.levels = {GraphLevel{kLevel[0], QStringLiteral("Clear")}, GraphLevel{kLevel[1], QStringLiteral("Cloudy")},
                 GraphLevel{kLevel[2], QStringLiteral("Overcast")}};
  look.spanSeconds = 3600;
  look.font = QGuiApplication::font();
  look.background = QColor(Qt::lightGray);
  look.today = QDate(2024, 3, 5);
  return look;
}

// The defaults -10..30 put the value 10 exactly halfway up the scale, which the line test relies
// on.
TemperatureGraphLook temperatureLook(double minimum = -10, double maximum = 30) {
  TemperatureGraphLook look;
  look.minimum = minimum;
  look.maximum = maximum;
  look.colour0 = kLabel;
  look.colour1 = kLine;
  look.colour2 = kBackground;
  look.unitText = QString::fromUtf8("\xC2\xBA" "C");
  look.spanSeconds = 3600;
  look.font = QGuiApplication::font();
  return look;
}

// A pixel counts only if its colour equals the given colour exactly, so blended edge pixels of a
// line are not counted.
int countColour(const QImage& image, const QColor& colour) {
  int n = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (image.pixelColor(x, y) == colour) ++n;
  return n;
}

// The plot area's bottom: the lowest row of the frame's left edge.
int frameBottom(const QImage& image) {
  // The scan starts at the last row and moves up past the label strip. If no pixel in column 0 has
  // kLabel, it stops at row 0.
  int y = image.height() - 1;
  while (y > 0 && image.pixelColor(0, y) != kLabel) --y;
  return y;
}

// Band i is checked at row b * (2i + 1) / 6, the middle of the i-th third from the top; b = 120
// gives rows 20, 60 and 100. Humidity and Pressure draw the level colours bottom to top instead.
TEST(ConditionGraph, BandsFrameAndEmptyStore) {
  const struct {
    GraphKind kind;
    bool reversed;
  } cases[] = {{GraphKind::Cloud, false},   {GraphKind::Rain, false},    {GraphKind::Wind, false},
               {GraphKind::Day, false},     {GraphKind::Humidity, true}, {GraphKind::Pressure, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(qPrintable(graphTag(c.kind)));
    const GraphStore empty;
    const QImage image = drawConditionGraph(graphPictureSize(), empty, conditionLook(c.kind));
    ASSERT_EQ(image.size(), graphPictureSize());
    const int b = frameBottom(image);
    // The plot area must take more than three quarters of the height but leave at least 8 rows for
    // the time labels.
    EXPECT_GT(b, image.height() * 3 / 4) << "the plot area ends above the label strip";
    EXPECT_LT(b, image.height() - 8) << "no room for the time labels";
    for (int i = 0; i < 3; ++i) {
      const QColor expected = kLevel[c.reversed ? 2 - i : i];
      const int middle = b * (2 * i + 1) / 6;
      // The sampled columns stay clear of the frame on both sides.
      for (int x : {6, image.width() / 8, image.width() - 12})
        EXPECT_EQ(image.pixelColor(x, middle), expected) << "band " << i << " at x " << x;
    }
    EXPECT_EQ(image.pixelColor(0, b / 2), kLabel) << "frame, left edge";
    EXPECT_EQ(image.pixelColor(image.width() - 1, b / 2), kLabel) << "frame, right edge";
    EXPECT_EQ(image.pixelColor(image.width() / 3, 0), kLabel) << "frame, top edge";
    EXPECT_EQ(countColour(image, kLine), 0) << "no points, no line";
  }
}

TEST(ConditionGraph, ValueLineFollowsTheScale) {
  GraphStore store;
  const int n = 30;
  // 30 points two minutes apart cover 29 × 2 = 58 minutes of the one-hour axis.
  for (int i = 0; i < n; ++i) store.append(100, kDay + i * 120.0 / 86400, -12.5);  // a line at a quarter height
  const QImage image = drawConditionGraph(graphPictureSize(), store, conditionLook(GraphKind::Cloud));
  const int b = frameBottom(image);
  // The expected row comes from the same scale function the drawing uses, with the frame bottom as
  // plot height, rounded to the nearest row.
  const int y = static_cast<int>(std::nearbyint(conditionGraphY(-12.5, conditionLook(GraphKind::Cloud).borders, true, b)));
  EXPECT_EQ(image.pixelColor(image.width() / 4, y), kLine);
  // Six rows below the line, the pixel is still inside the first band.
  EXPECT_EQ(image.pixelColor(image.width() / 4, y + 6), kLevel[0]);
  // 58 minutes of a one-hour axis: the line stops before the right edge.
  EXPECT_NE(image.pixelColor(image.width() - 3, y), kLine);
}

// A single append stores the point twice with the same time, so the graph has a zero-length line.
// It must show as a small dot of at most 9 line pixels, such as 3 × 3.
TEST(ConditionGraph, FirstPointIsADotAtTheLeftEdge) {
  GraphStore store;
  store.append(100, kDay, 0);
  const QImage image = drawConditionGraph(graphPictureSize(), store, conditionLook(GraphKind::Cloud));
  const int count = countColour(image, kLine);
  EXPECT_GT(count, 0);
  EXPECT_LE(count, 9);
}

TEST(ConditionGraph, ValuesThatAreNotNumbersAreLeftOut) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  GraphStore store;
  // NaN and infinity alternate one minute apart, so no two finite points are neighbours.
  for (int i = 0; i < 20; ++i) store.append(100, kDay + i / 1440.0, i % 2 ? nan : inf);
  const QImage image = drawConditionGraph(graphPictureSize(), store, conditionLook(GraphKind::Rain));
  EXPECT_EQ(countColour(image, kLine), 0);
  // One finite point among them: no line through the gaps either.
  store.append(100, kDay + 0.1, 90);
  // The finite point lies 0.1 day (2.4 hours) after the others and has no finite neighbour, so at
  // most a dot is drawn.
  EXPECT_LE(countColour(drawConditionGraph(graphPictureSize(), store, conditionLook(GraphKind::Rain)), kLine), 9);
}

// Points every two minutes at the constant value 10 should draw a level line, with the background
// colour (colour2) both in the label strip and above the plot area.
TEST(TemperatureGraph, BackgroundAxesAndLine) {
  GraphStore store;
  for (int i = 0; i < 30; ++i) store.append(100, kDay + i * 120.0 / 86400, 10);
  const QImage image = drawTemperatureGraph(graphPictureSize(), store, temperatureLook());
  EXPECT_EQ(image.pixelColor(image.width() - 3, image.height() - 3), kBackground) << "label strip";
  EXPECT_EQ(image.pixelColor(image.width() / 2, 3), kBackground) << "above the plot area";
  EXPECT_GT(countColour(image, kLine), 100);
  // The value 10 of -10..30 lies halfway.
  int line = -1;
  // The first row from the top that has the line colour in column width/3 is taken as the line.
  for (int y = 0; y < image.height() && line < 0; ++y)
    if (image.pixelColor(image.width() / 3, y) == kLine) line = y;
  EXPECT_GT(line, image.height() / 3);
  EXPECT_LT(line, image.height() * 2 / 3);
}

// The cases are an empty store, equal limits, swapped limits and a NaN minimum. Each must still
// give a picture of the usual size with the background at the top.
TEST(TemperatureGraph, EmptyEqualAndSwappedLimitsDrawWithoutFault) {
  GraphStore points;
  points.append(100, kDay, 10);
  points.append(100, kDay + 0.01, 12);
  const GraphStore empty;
  const struct {
    const GraphStore* store;
    double minimum, maximum;
  } cases[] = {{&empty, -10, 30}, {&points, 10, 10}, {&points, 30, -10},
               {&points, std::numeric_limits<double>::quiet_NaN(), 30}};
  for (const auto& c : cases) {
    const QImage image = drawTemperatureGraph(graphPictureSize(), *c.store, temperatureLook(c.minimum, c.maximum));
    ASSERT_EQ(image.size(), graphPictureSize());
    EXPECT_EQ(image.pixelColor(image.width() / 2, 3), kBackground) << c.minimum << ".." << c.maximum;
  }
}

}  // namespace
