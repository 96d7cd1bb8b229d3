/*
 * Turns the graph settings and stored points into numbers the drawing uses: whole-number timing
 * settings and the span they cover, a time axis at least one span wide with twelve ticks, labels
 * that do not overlap, and y positions on a three-band scale (condition graphs) or a linear one
 * (temperature). It also maps each graph kind to its tag, band borders, image file name and save
 * flags. Every function is a pure function of its arguments. Non-finite inputs end as NaN, which
 * is not drawn, or as a fixed fallback.
 */
#include "outputs/graph_scale.h"

#include <cmath>
#include <limits>

namespace vyk {
namespace {
// The "not drawn" result of both vertical scales.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
}

// ------------------------------------------------------------- timing

int graphEveryCyclesFrom(double value) {
  // A NaN or infinite setting falls back to one reading per point.
  if (!std::isfinite(value)) return 1;
  // nearbyint rounds in the current rounding mode (to nearest, halves to even by default), so 2.5
  // gives 2 and 3.5 gives 4.
  const double n = std::nearbyint(value);
  // The upper clamp keeps the cast to int within range.
  return n < 1 ? 1 : n > 1e9 ? 1000000000 : static_cast<int>(n);
}

int graphPointsFrom(double value) {
  // Non-finite settings fall back to the smallest graph rather than to a cast of NaN.
  if (!std::isfinite(value)) return kGraphPointsMin;
  const double n = std::nearbyint(value);
  if (n < kGraphPointsMin) return kGraphPointsMin;
  if (n > kGraphPointsMax) return kGraphPointsMax;
  return static_cast<int>(n);
}

double graphSpanSeconds(double readPeriodSeconds, double readingsPerPoint, double points) {
  // For example 60 s per reading x 2 readings per point x 60 points = 7200 s.
  return readPeriodSeconds * readingsPerPoint * points;
}

// Up to 15 significant digits, so whole numbers print without a decimal point or exponent.
QString graphSpanNumberText(double seconds) { return QString::number(seconds, 'g', 15); }

QString graphSpanDescription(double seconds) {
  // Negative and non-finite spans print as all zeros.
  if (!std::isfinite(seconds) || seconds < 0) seconds = 0;
  // For 7325 s: h = 2, m = floor(125 / 60) = 2, s = 5, giving "02 h 02 m 05 s". The field width of
  // 2 is a minimum, so 100 hours prints as "100".
  const double h = std::floor(seconds / 3600);
  const double m = std::floor(std::floor(seconds - 3600 * h) / 60);
  const double s = std::floor(seconds - 3600 * h - 60 * m);
  return QStringLiteral("%1 h %2 m %3 s")
      .arg(static_cast<qint64>(h), 2, 10, QLatin1Char('0'))
      .arg(static_cast<qint64>(m), 2, 10, QLatin1Char('0'))
      .arg(static_cast<qint64>(s), 2, 10, QLatin1Char('0'));
}

// ----------------------------------------------------------- time axis

bool GraphTimeAxis::valid() const { return std::isfinite(t0) && std::isfinite(t1) && t1 > t0; }

GraphTimeAxis graphTimeAxis(double firstTime, double lastTime, double spanSeconds) {
  GraphTimeAxis axis{firstTime, lastTime};
  // The span is converted from seconds to days, the unit of the point times. For 7200 s that is
  // 1/12 day.
  const double span = spanSeconds / 3600 / 24;
  // An axis shorter than the span is stretched to the right, so a young store's few points sit at
  // the left instead of filling the width.
  if (span > axis.t1 - axis.t0) axis.t1 = axis.t0 + span;
  return axis;
}

std::vector<double> graphTickTimes(const GraphTimeAxis& axis) {
  std::vector<double> ticks;
  if (!axis.valid()) return ticks;
  // Twelve equal steps. The loop stops at k = 11 and the last tick is set to t1 itself, so
  // rounding in k * step cannot move it off the axis end.
  const double step = (axis.t1 - axis.t0) / 12;
  ticks.reserve(12);
  for (int k = 1; k < 12; ++k) ticks.push_back(axis.t0 + k * step);
  ticks.push_back(axis.t1);
  return ticks;
}

QString graphTickLabel(double tickTime, double stepDays) {
  if (!std::isfinite(tickTime)) return QString();
  // Only the fraction of the day counts. For 45000.5 it gives 43200 s, which is 12:00.
  double seconds = std::nearbyint((tickTime - std::floor(tickTime)) * kSecondsPerDay);
  // A fraction just below 1 can round up to 86400 s. It wraps to 00:00 instead of showing 24:00.
  if (seconds >= kSecondsPerDay) seconds -= kSecondsPerDay;
  const int total = static_cast<int>(seconds);
  const int h = total / 3600, m = total / 60 % 60, s = total % 60;
  const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  // 1/24/6 day is ten minutes. Steps shorter than that need the seconds to tell ticks apart.
  if (stepDays < 1.0 / 24 / 6) return two(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
  return two(h) + QLatin1Char(':') + two(m);
}

std::vector<bool> graphLabelsShown(const std::vector<double>& centres, const std::vector<int>& widths, double rightEdge) {
  std::vector<bool> shown(centres.size(), false);
  // Starting at 0, the first label is refused only if it would cross the right edge.
  double lastRight = 0;
  for (size_t i = 0; i < centres.size() && i < widths.size(); ++i) {
    // Example: centres {50, 60}, widths {40, 40} and right edge 480. The first label has left 30
    // and is shown, which sets lastRight to 80. The second has left 40, which is below 80, so it
    // is left out.
    const double left = std::nearbyint(centres[i] - widths[i] / 2.0);
    if (left >= lastRight && left + widths[i] <= rightEdge) {
      shown[i] = true;
      // The 10 pixels keep a gap between neighbouring labels.
      lastRight = left + widths[i] + 10;
    }
  }
  return shown;
}

// ------------------------------------------------------- vertical scales

double conditionGraphY(double v, const std::array<double, 4>& L, bool rising, double plotHeight) {
  if (!std::isfinite(v)) return kNaN;
  // Example, rising borders {0, 10, 20, 40} with plotHeight 90: v = 15 falls in band 2, giving 60
  // - 30 * |(15 - 20) / (10 - 20)| = 45. Falling borders {100, 70, 40, 0}: v = 55 gives 60 - 30 *
  // |15 / 30| = 45.
  const double third = plotHeight / 3;
  // Band k ends at k thirds down. The value's fraction of the way from border k back to border k -
  // 1 moves it up from there.
  const auto segment = [&](int k) { return k * third - third * std::fabs((v - L[k]) / (L[k - 1] - L[k])); };
  if (rising) {
    // Values at or beyond an outer border are pinned to y 1 or plotHeight - 1, one pixel inside
    // the frame.
    if (v <= L[0]) return 1;
    if (L[0] < v && v < L[1]) return segment(1);
    if (L[1] <= v && v < L[2]) return segment(2);
    if (L[2] <= v && v < L[3]) return segment(3);
    if (v >= L[3]) return plotHeight - 1;
  } else {
    // Falling scales put each border in the band below it (v <= L[k - 1]), while rising ones put
    // it in the band below (v >= L[k - 1]).
    if (v > L[0]) return 1;
    if (L[1] < v && v <= L[0]) return segment(1);
    if (L[2] < v && v <= L[1]) return segment(2);
    if (L[3] < v && v <= L[2]) return segment(3);
    if (v <= L[3]) return plotHeight - 1;
  }
  return kNaN;  // borders out of order and the value between them
}

double temperatureGraphY(double v, double minimum, double maximum, double y0, double b) {
  if (!std::isfinite(v) || !std::isfinite(minimum) || !std::isfinite(maximum)) return kNaN;
  // Out-of-range values are pinned to the top or bottom line. The order of tests means a value
  // equal to both bounds reaches the equal-bounds case.
  if (v > maximum) return y0;
  if (v < minimum) return b;
  if (maximum == minimum) return b;
  // Example with y0 10, b 130 and range -30..30: v = 0 gives 120 * |-30 / 60| + 10 = 70, midway
  // down.
  return (b - y0) * std::fabs((v - maximum) / (maximum - minimum)) + y0;
}

// --------------------------------------------------------- the graphs

QString graphTag(GraphKind kind) {
  switch (kind) {
    case GraphKind::Cloud: return QStringLiteral("Cloud");
    case GraphKind::Rain: return QStringLiteral("Rain");
    case GraphKind::Wind: return QStringLiteral("Wind");
    case GraphKind::Day: return QStringLiteral("Day");
    case GraphKind::Temp: return QStringLiteral("Temp");
    case GraphKind::Humidity: return QStringLiteral("Humidity");
    case GraphKind::Pressure: return QStringLiteral("Pressure");
  }
  return QString();
}

// On these kinds the values rise from border 0 to border 3.
bool graphBordersRise(GraphKind kind) { return kind == GraphKind::Cloud || kind == GraphKind::Wind; }

bool graphLevelsReversed(GraphKind kind) { return kind == GraphKind::Humidity || kind == GraphKind::Pressure; }

double cloudBandFloor(double cloudLimit0, const QString& unitTempStr) {
  // The offset of 27 is 15 °C expressed as a Fahrenheit difference (15 x 9 / 5).
  return unitTempStr == QLatin1String("C") ? cloudLimit0 - 15 : cloudLimit0 - 27;
}

std::array<double, 4> graphBorders(GraphKind kind, const std::array<double, 3>& l, const QString& unitTempStr) {
  switch (kind) {
    // Each kind adds a fourth border beyond its three thresholds. Humidity and pressure reverse
    // the thresholds so that border 0 is still the top one.
    case GraphKind::Cloud: return {cloudBandFloor(l[0], unitTempStr), l[0], l[1], l[2]};
    case GraphKind::Rain: return {1.1 * l[0], l[0], l[1], l[2]};
    case GraphKind::Wind: return {0, l[0], l[1], 4 * l[1]};
    case GraphKind::Day: return {3 * l[0], l[0], l[1], l[2]};
    case GraphKind::Humidity: return {l[2], l[1], l[0], 0};
    case GraphKind::Pressure: return {l[2], l[1], l[0], l[0] / 2};
    // The temperature graph uses a linear scale and so has no borders.
    case GraphKind::Temp: break;
  }
  return {0, 0, 0, 0};
}

// ---------------------------------------------------------- the images

QString graphImageBaseName(GraphKind kind) {
  switch (kind) {
    case GraphKind::Cloud: return QStringLiteral("Vyk_ImageCloudCondition");
    case GraphKind::Rain: return QStringLiteral("Vyk_ImageRainCondition");
    case GraphKind::Wind: return QStringLiteral("Vyk_ImageWindCond");
    case GraphKind::Day: return QStringLiteral("Vyk_ImageDayCondition");
    case GraphKind::Temp: return QStringLiteral("Vyk_ImageTemperature");
    case GraphKind::Humidity: return QStringLiteral("Vyk_ImageHumidityCondition");
    case GraphKind::Pressure: return QStringLiteral("Vyk_ImagePressureCondition");
  }
  return QString();
}

QString graphImagePath(const QString& folder, GraphKind kind, bool png) {
  // An empty folder yields no path, so the caller writes no file.
  if (folder.isEmpty()) return QString();
  QString path = folder;
  if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
  return path + graphImageBaseName(kind) + (png ? QStringLiteral(".png") : QStringLiteral(".jpg"));
}

int graphImageSaveFlags(bool png, const std::array<bool, 3>& qualitySelected) {
  if (png) return 0;
  static constexpr int kFlags[3] = {128, 256, 512};
  // The first selected quality wins. Later selections are ignored.
  for (int i = 0; i < 3; ++i)
    if (qualitySelected[i]) return kFlags[i];
  return 0;
}

}  // namespace vyk
