#pragma once
// The arithmetic of the graphs, kept apart from the drawing: the timing
// settings and the span they give, the vertical scales, the time ticks and
// their labels, the band borders of the condition graphs, and the names and
// save flags of the graph images.

#include <QString>
#include <array>
#include <vector>

namespace vyk {

// ------------------------------------------------------------- timing

inline constexpr int kGraphPointsMin = 20;
inline constexpr int kGraphPointsMax = 2000;

// Readings per graph point: the nearest whole number (halves to even), at
// least 1. A value that is not a number gives 1.
int graphEveryCyclesFrom(double value);
// Points per graph: the nearest whole number, clamped to 20..2000.
int graphPointsFrom(double value);
// Seconds a full graph covers: read period x readings per point x points.
double graphSpanSeconds(double readPeriodSeconds, double readingsPerPoint, double points);
// The span as a plain number ("7200") and in hours, minutes and seconds
// ("02 h 00 m 00 s"; the hours take as many digits as they need).
QString graphSpanNumberText(double seconds);
QString graphSpanDescription(double seconds);

// ----------------------------------------------------------- time axis

inline constexpr double kSecondsPerDay = 86400.0;

// The time axis from the first to the last point's time (date numbers in
// days); it covers at least the span.
struct GraphTimeAxis {
  double t0 = 0;
  double t1 = 0;
  bool valid() const;  // both finite and t1 > t0
};
GraphTimeAxis graphTimeAxis(double firstTime, double lastTime, double spanSeconds);

// The twelve tick times t0 + k (t1 - t0) / 12, k = 1..12, the last exactly
// t1. An invalid axis has no ticks.
std::vector<double> graphTickTimes(const GraphTimeAxis& axis);
// A tick's label: "hh:mm:ss" when the tick step is below ten minutes, else
// "hh:mm"; the time is taken to the nearest second.
QString graphTickLabel(double tickTime, double stepDays);

// Which labels are written: a label whose left edge (nearest whole number to
// x - width / 2) comes before the previous written label's right edge plus
// 10 pixels is left out, and so is one that would reach past the right edge
// of the picture (it would show cut in half).
std::vector<bool> graphLabelsShown(const std::vector<double>& centres, const std::vector<int>& widths, double rightEdge);

// ------------------------------------------------------- vertical scales

// The piecewise scale of a condition graph: border 0 at the top (y 0),
// border 3 at the bottom (y = plotHeight), each band a third of the height.
// Rising borders (cloud, wind): higher values lower; falling borders: higher
// values higher. Values beyond the outer borders lie one pixel inside the
// plot area. A value that is not finite gives NaN (not drawn).
double conditionGraphY(double value, const std::array<double, 4>& borders, bool rising, double plotHeight);

// The linear scale of the temperature graph: maximum on top (y0), minimum on
// the bottom line b; values beyond lie on the edge. When maximum equals
// minimum, a value equal to both lies on the bottom line. A value that is not
// finite gives NaN.
double temperatureGraphY(double value, double minimum, double maximum, double y0, double b);

// --------------------------------------------------------- the graphs

enum class GraphKind { Cloud, Rain, Wind, Day, Temp, Humidity, Pressure };
inline constexpr std::array<GraphKind, 7> kGraphKinds = {GraphKind::Cloud, GraphKind::Rain,     GraphKind::Wind,
                                                         GraphKind::Day,   GraphKind::Temp,     GraphKind::Humidity,
                                                         GraphKind::Pressure};

// "Cloud", "Rain", "Wind", "Day", "Temp", "Humidity", "Pressure".
QString graphTag(GraphKind kind);
// Rising borders: cloud and wind.
bool graphBordersRise(GraphKind kind);
// Humidity and pressure show level 3 in the top band.
bool graphLevelsReversed(GraphKind kind);

// The lowest border of the cloud graph: 15 degrees Celsius below the first
// cloud threshold, in the display unit ("C"; otherwise Fahrenheit).
double cloudBandFloor(double cloudLimit0, const QString& unitTempStr);
// The four borders of a condition graph from the magnitude's three
// thresholds (the temperature graph has none: all zero).
std::array<double, 4> graphBorders(GraphKind kind, const std::array<double, 3>& limits, const QString& unitTempStr);

// ---------------------------------------------------------- the images

inline constexpr int kFreeImageFormatJpeg = 2;
inline constexpr int kFreeImageFormatPng = 13;

// "Vyk_ImageCloudCondition" and its sisters.
QString graphImageBaseName(GraphKind kind);
// The image file: folder + "/" (unless the folder already ends in one) +
// base name + ".png" or ".jpg". An empty folder gives an empty path (no
// image may land in whatever the working folder is).
QString graphImagePath(const QString& folder, GraphKind kind, bool png);
// The save flags: 0 for PNG; for JPEG 128, 256 or 512 for the first selected
// quality ("Top", "Good", "Normal"), 0 when none is selected.
int graphImageSaveFlags(bool png, const std::array<bool, 3>& qualitySelected);

}  // namespace vyk
