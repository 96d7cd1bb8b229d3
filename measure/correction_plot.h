#pragma once
// What the sky-correction dialog draws, without any widget: the correction of
// two sets of factors (the ones in use and the ones being edited) at every
// whole ambient temperature from -25 to 35 degrees Celsius, the vertical
// bounds of the picture, its grid lines and their labels, and where a
// temperature and a value land in a picture of a given size.
//
// The correction is cloudTempCorrectionAmount (measure/conversions.h), the
// same formula the measurement applies.

#include <QString>
#include <array>
#include <optional>
#include <vector>

#include "measure/conversions.h"

namespace vyk {

// The ambient temperatures drawn, whole degrees Celsius.
inline constexpr int kCorrectionPlotFirstC = -25;
inline constexpr int kCorrectionPlotLastC = 35;
inline constexpr int kCorrectionPlotPoints = kCorrectionPlotLastC - kCorrectionPlotFirstC + 1;

// A correction beyond this many degrees cannot be placed in the picture with
// any precision (its bounds and grid would no longer be whole multiples):
// such factors are a formula error, like a result that is not a number.
inline constexpr double kCorrectionPlotLimit = 1e12;

// The most horizontal grid lines drawn. The grid is every 5 degrees while
// that stays within this count, otherwise every 10, 20, 50, 100, ... degrees,
// so extreme factors cannot ask for millions of lines.
inline constexpr int kCorrectionPlotMaxGridLines = 12;

// The upper limits of the edited factors K4 and K5 (no lower limits).
inline constexpr double kCorrectionK4Max = 100;
inline constexpr double kCorrectionK5Max = 150;

// The value an edited factor (1 = K1 .. 7 = K7) is held to: a K4 above 100
// becomes 100, a K5 above 150 becomes 150; everything else stays.
double clampCorrectionFactor(int factor, double value);

struct CorrectionGridLine {
  double value = 0;  // degrees (the correction for a horizontal line, the ambient temperature for a vertical one)
  QString label;
};

struct CorrectionPlot {
  // The correction at t = -25, -24, ..., 35 degrees Celsius.
  std::array<double, kCorrectionPlotPoints> next{};    // factors being edited
  std::array<double, kCorrectionPlotPoints> actual{};  // factors in use
  // False when the factors in use cannot be drawn themselves: the edited
  // curve is then drawn alone (and can still be accepted).
  bool actualShown = true;
  // The picture's bounds: lower at or below every value, upper the smallest
  // multiple of 5 above the largest.
  double lower = 0;
  double upper = 0;
  double gridStep = 5;
  // Horizontal lines from the lower bound up, below the upper bound (which
  // gets none); labels right-aligned in five characters ("  -5°").
  std::vector<CorrectionGridLine> horizontal;
  // Vertical lines every 5 degrees from -25 to 35; labels "-25°" .. "35°".
  std::vector<CorrectionGridLine> vertical;
};

// The plot of both sets of factors, or nullopt when the factors give a value
// that is not finite or lies beyond kCorrectionPlotLimit (a formula error).
std::optional<CorrectionPlot> planCorrectionPlot(const CloudTempFactors& next, const CloudTempFactors& actual);

// The label of a horizontal grid line: the whole number and "°", right-aligned
// in five characters (longer numbers are written whole).
QString correctionValueLabel(double value);

// Where things land in the picture, in its own units (pixels). The plot
// leaves a band at the bottom for the temperature labels, a margin at the
// left for the value labels and room at the right for the last temperature
// label.
struct CorrectionPlotFrame {
  double width = 0;        // picture width
  double height = 0;       // picture height
  double leftMargin = 0;   // M
  double rightMargin = 0;  // room for the text of the last temperature label
  double labelBand = 0;    // height of the temperature labels' line
  double lower = 0;        // L
  double upper = 0;        // U

  // H: the height of the plot above the label band.
  double plotHeight() const { return height - labelBand; }
  // The x of an ambient temperature: M at -25, the right end at 35.
  double x(double t) const;
  // The y of a value: H at the lower bound, 0 at the upper.
  double y(double value) const;
};

}  // namespace vyk
