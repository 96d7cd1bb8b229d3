#include "measure/correction_plot.h"

#include <algorithm>
#include <cmath>

namespace vyk {

namespace {

const QChar kDegree(0x00B0);

}  // namespace

double clampCorrectionFactor(int factor, double value) {
  if (factor == 4 && value > kCorrectionK4Max) return kCorrectionK4Max;
  if (factor == 5 && value > kCorrectionK5Max) return kCorrectionK5Max;
  return value;
}

QString correctionValueLabel(double value) {
  return QString::number(static_cast<qint64>(std::llround(value))).rightJustified(4, QLatin1Char(' ')) + kDegree;
}

std::optional<CorrectionPlot> planCorrectionPlot(const CloudTempFactors& next, const CloudTempFactors& actual) {
  auto drawable = [](double v) { return std::isfinite(v) && std::fabs(v) <= kCorrectionPlotLimit; };
  CorrectionPlot plot;
  for (int i = 0; i < kCorrectionPlotPoints; ++i) {
    const double t = kCorrectionPlotFirstC + i;
    plot.next[i] = cloudTempCorrectionAmount(t, next);
    if (!drawable(plot.next[i])) return std::nullopt;
    plot.actual[i] = cloudTempCorrectionAmount(t, actual);
    if (!drawable(plot.actual[i])) plot.actualShown = false;
  }

  double lo = 999999, hi = -999999;
  for (int i = 0; i < kCorrectionPlotPoints; ++i) {
    lo = std::min(lo, plot.next[i]);
    hi = std::max(hi, plot.next[i]);
    if (plot.actualShown) {
      lo = std::min(lo, plot.actual[i]);
      hi = std::max(hi, plot.actual[i]);
    }
  }
  // Upper: the smallest multiple of 5 above the largest value. Lower: the
  // largest multiple of 5 below a negative smallest value, else 0 (which is
  // at or below every value and below the upper bound).
  plot.upper = 5 * (std::floor(hi / 5) + 1);
  plot.lower = lo < 0 ? -5 * (std::floor(-lo / 5) + 1) : 0;

  // Every 5 degrees, or the first of 10, 20, 50, 100, ... that keeps the
  // count of lines within the limit; the lines sit on whole multiples of the
  // step, from the lower bound up to below the upper one.
  const double range = plot.upper - plot.lower;
  double step = 5;
  for (double decade = 1; range / step > kCorrectionPlotMaxGridLines; decade *= 10) {
    for (double m : {1.0, 2.0, 5.0}) {
      step = 10 * m * decade;
      if (range / step <= kCorrectionPlotMaxGridLines) break;
    }
  }
  plot.gridStep = step;
  for (double y = std::ceil(plot.lower / step) * step; y < plot.upper; y += step)
    plot.horizontal.push_back({y, correctionValueLabel(y)});

  for (int t = kCorrectionPlotFirstC; t <= kCorrectionPlotLastC; t += 5)
    plot.vertical.push_back({double(t), QString::number(t) + kDegree});
  return plot;
}

double CorrectionPlotFrame::x(double t) const {
  return leftMargin + (t - kCorrectionPlotFirstC) * (width - leftMargin - rightMargin) / (kCorrectionPlotLastC - kCorrectionPlotFirstC);
}

double CorrectionPlotFrame::y(double value) const {
  return plotHeight() - (value - lower) * plotHeight() / (upper - lower);
}

}  // namespace vyk
