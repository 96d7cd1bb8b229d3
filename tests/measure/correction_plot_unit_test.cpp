// The sky-correction dialog's plot: the two curves, the bounds, the grid and
// its labels, the factor clamps, and the factors that are a formula error.

#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>
#include <limits>

#include "measure/correction_plot.h"

using vyk::CloudTempFactors;
using vyk::CorrectionPlot;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Index of an ambient temperature in the curve tables.
std::size_t at(int t) { return static_cast<std::size_t>(t - vyk::kCorrectionPlotFirstC); }

QStringList labels(const std::vector<vyk::CorrectionGridLine>& lines) {
  QStringList r;
  for (const auto& line : lines) r << line.label;
  return r;
}

CloudTempFactors factors(double k1, double k2, double k3, double k4, double k5, double k6, double k7) {
  return {k1, k2, k3, k4, k5, k6, k7};
}

}  // namespace

TEST(CorrectionPlot, DefaultFactors) {
  const auto plot = vyk::planCorrectionPlot(CloudTempFactors{}, CloudTempFactors{});
  ASSERT_TRUE(plot);
  EXPECT_NEAR(plot->next[at(-25)], -8.2467, 1e-4);
  EXPECT_NEAR(plot->next[at(35)], 12.8746, 1e-4);
  EXPECT_EQ(plot->next, plot->actual);
  EXPECT_EQ(plot->lower, -10);
  EXPECT_EQ(plot->upper, 15);
  EXPECT_EQ(plot->gridStep, 5);
  const QString deg = QStringLiteral("\u00B0");
  EXPECT_EQ(labels(plot->horizontal), (QStringList{QStringLiteral(" -10") + deg, QStringLiteral("  -5") + deg,
                                                   QStringLiteral("   0") + deg, QStringLiteral("   5") + deg,
                                                   QStringLiteral("  10") + deg}));
  QStringList vertical;
  for (int t = -25; t <= 35; t += 5) vertical << QString::number(t) + deg;
  EXPECT_EQ(labels(plot->vertical), vertical);
  for (const auto& line : plot->vertical) EXPECT_EQ(line.label, QString::number(line.value) + deg);
}

// Both curves come from the one correction formula the measurement uses.
TEST(CorrectionPlot, CurvesAreTheMeasurementsCorrection) {
  const CloudTempFactors edited = factors(20, 105, 4, 100, 100, 5, 0);
  const CloudTempFactors inUse{};
  const auto plot = vyk::planCorrectionPlot(edited, inUse);
  ASSERT_TRUE(plot);
  for (int t = vyk::kCorrectionPlotFirstC; t <= vyk::kCorrectionPlotLastC; ++t) {
    EXPECT_DOUBLE_EQ(plot->next[at(t)], -vyk::CloudTempCorrection(t, QStringLiteral("C"), true, edited)) << t;
    EXPECT_DOUBLE_EQ(plot->actual[at(t)], -vyk::CloudTempCorrection(t, QStringLiteral("C"), true, inUse)) << t;
  }
  // K2 = 105, K6 = 5: at 11 degrees (|d| = 0.5) the logarithmic term is +0.5;
  // at 20 degrees it is 0.5 x log10(9.5).
  const double rest11 = 0.2 * 0.5 + 0.04 * std::exp(1.1);
  const double rest20 = 0.2 * 9.5 + 0.04 * std::exp(2.0);
  EXPECT_NEAR(plot->next[at(11)] - rest11, 0.5, 1e-12);
  EXPECT_NEAR(plot->next[at(20)] - rest20, 0.4889, 1e-4);
}

TEST(CorrectionPlot, Bounds) {
  const struct {
    const char* what;
    CloudTempFactors k;
    double lower, upper;
  } cases[] = {
      {"-5 .. 10 gives -10 and 15", factors(25, -50, 0, 0, 0, 0, 0), -10, 15},
      {"-10 .. 20 gives -15 and 25", factors(50, -50, 0, 0, 0, 0, 0), -15, 25},
      {"all zero: 0 and 5", factors(0, 0, 0, 0, 0, 0, 0), 0, 5},
      {"0 .. 24: 0 and 25", factors(40, -250, 0, 0, 0, 0, 0), 0, 25},
      {"positive only (0.99 everywhere): 0 and 5", factors(0, 0, 99, 0, 100, 0, 0), 0, 5},
      {"falling curve 7.75 .. -7.25", factors(-25, 60, 0, 0, 0, 0, 0), -10, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto plot = vyk::planCorrectionPlot(c.k, c.k);
    ASSERT_TRUE(plot);
    EXPECT_EQ(plot->lower, c.lower);
    EXPECT_EQ(plot->upper, c.upper);
    for (double v : plot->next) {
      EXPECT_LE(plot->lower, v);
      EXPECT_LT(v, plot->upper);
    }
  }
}

// The smallest and largest values come from both curves.
TEST(CorrectionPlot, BoundsCoverBothCurves) {
  const auto plot = vyk::planCorrectionPlot(factors(25, -50, 0, 0, 0, 0, 0), factors(50, -50, 0, 0, 0, 0, 0));
  ASSERT_TRUE(plot);
  EXPECT_EQ(plot->lower, -15);
  EXPECT_EQ(plot->upper, 25);
}

// Extreme factors: a coarser grid with a bounded number of lines, each on a
// whole multiple of its step, covering the picture from the lower bound up.
TEST(CorrectionPlot, GridStaysBoundedForHugeRanges) {
  const struct {
    const char* what;
    CloudTempFactors k;
  } cases[] = {
      {"K4 -999: about 2.8e9 at -25", factors(33, 0, 4, -999, 100, 0, 0)},
      {"K4 -999, K3 99, K5 150: about 1.9e16 would be beyond the limit, K5 60 stays inside",
       factors(33, 0, 99, -999, 60, 0, 0)},
      {"a range just above twelve lines of 5", factors(100, -100, 0, 0, 0, 0, 0)},
      {"steep negative slope", factors(-999, 0, 0, 0, 0, 0, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto plot = vyk::planCorrectionPlot(c.k, CloudTempFactors{});
    ASSERT_TRUE(plot);
    ASSERT_FALSE(plot->horizontal.empty());
    EXPECT_LE(plot->horizontal.size(), static_cast<std::size_t>(vyk::kCorrectionPlotMaxGridLines));
    EXPECT_GE(plot->gridStep, 5);
    EXPECT_LT(plot->horizontal.front().value - plot->lower, plot->gridStep);
    EXPECT_GE(plot->horizontal.front().value, plot->lower);
    EXPECT_LE(plot->upper - plot->horizontal.back().value, plot->gridStep);
    EXPECT_LT(plot->horizontal.back().value, plot->upper);
    for (const auto& line : plot->horizontal) {
      EXPECT_EQ(std::fmod(line.value, plot->gridStep), 0) << line.value;
      EXPECT_EQ(line.label, vyk::correctionValueLabel(line.value));
    }
  }
}

// Factors whose correction is not a number, or lies far beyond any picture,
// are a formula error; so are factors that are not numbers themselves.
TEST(CorrectionPlot, FormulaErrors) {
  const struct {
    const char* what;
    CloudTempFactors k;
  } cases[] = {
      {"K4 999, K5 999: about 1e151 at 35 degrees", factors(33, 0, 4, 999, 999, 0, 0)},
      {"K4 -999, K3 99, K5 150: about 1.9e16 at -25 degrees", factors(33, 0, 99, -999, 150, 0, 0)},
      {"K1 not a number", factors(kNaN, 0, 4, 100, 100, 0, 0)},
      {"K3 infinite", factors(33, 0, kInf, 100, 100, 0, 0)},
      {"K6 infinite on the logarithmic side", factors(33, 0, 4, 100, 100, kInf, 0)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(vyk::planCorrectionPlot(c.k, CloudTempFactors{}));
  }
}

// Factors in use that cannot be drawn do not stop the edited ones from being
// drawn (and accepted): the plot then holds the edited curve alone.
TEST(CorrectionPlot, UndrawableFactorsInUseLeaveTheEditedCurve) {
  const auto plot = vyk::planCorrectionPlot(CloudTempFactors{}, factors(33, 0, 4, 999, 999, 0, 0));
  ASSERT_TRUE(plot);
  EXPECT_FALSE(plot->actualShown);
  EXPECT_EQ(plot->lower, -10);
  EXPECT_EQ(plot->upper, 15);
  const auto both = vyk::planCorrectionPlot(CloudTempFactors{}, CloudTempFactors{});
  ASSERT_TRUE(both);
  EXPECT_TRUE(both->actualShown);
}

TEST(CorrectionPlot, ValueLabels) {
  const QString deg = QStringLiteral("\u00B0");
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {-10, " -10"}, {-5, "  -5"},   {0, "   0"},        {-0.0, "   0"},         {5, "   5"},
      {100, " 100"}, {-100, "-100"}, {-1000, "-1000"},  {2800000000.0, "2800000000"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vyk::correctionValueLabel(c.value), QString::fromLatin1(c.text) + deg) << c.value;
}

TEST(CorrectionPlot, FactorClamps) {
  const struct {
    int factor;
    double value, held;
  } cases[] = {
      {4, 250, 100}, {4, 101, 100}, {4, 100, 100}, {4, -999, -999}, {5, 200, 150}, {5, 300, 150},
      {5, 150, 150}, {5, 120, 120}, {1, 999, 999}, {3, 200, 200},    {6, 999, 999}, {7, 999, 999},
  };
  for (const auto& c : cases)
    EXPECT_EQ(vyk::clampCorrectionFactor(c.factor, c.value), c.held) << "K" << c.factor << " " << c.value;
}

TEST(CorrectionPlot, FramePlacesTheEnds) {
  vyk::CorrectionPlotFrame f;
  f.width = 620;
  f.height = 215;
  f.leftMargin = 20;
  f.rightMargin = 12;
  f.labelBand = 15;
  f.lower = -10;
  f.upper = 15;
  EXPECT_EQ(f.plotHeight(), 200);
  EXPECT_EQ(f.x(-25), 20);
  EXPECT_EQ(f.x(35), 608);
  EXPECT_EQ(f.x(5), 20 + 30 * (588.0 / 60));
  EXPECT_EQ(f.y(-10), 200);
  EXPECT_EQ(f.y(15), 0);
  EXPECT_EQ(f.y(0), 200 - 10 * 8);
}
