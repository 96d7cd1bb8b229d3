/*
 * Table-driven tests for the sample statistics helpers. They cover the sigma-clipped mean over raw
 * samples, the clamping of the universe and sigma settings, and the error value for each store.
 * They also cover the per-cycle reduction, which reads only the store slots filled during this
 * cycle. Each row carries a label passed to SCOPED_TRACE, so a failing row names itself.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <vector>

#include "measure/sample_stats.h"

namespace {

using vyk::Reduction;
using vyk::SampleStore;

// An empty expected value means no mean can be produced from the samples.
struct MeanCase {
  const char* what;
  std::vector<double> samples;
  double sigma;
  std::optional<double> expected;
};

TEST(SigmaClippedMean, Table) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // The band is mean ± sigma times the n−1 standard deviation. For {10,10,10,10,50}, the squared
  // deviations sum to 1280, and 1280/4 gives s = 17.89. The 50 falls outside the band, which
  // leaves 10. For {0,0,0,10,10} at 0.5 sigma, {0,10} gives mean 5, s = 7.07 and a band of
  // 1.46..8.54, so nothing is kept.
  const std::vector<MeanCase> cases = {
      {"outlier clipped: mean 18, s 17.89, band 0.11..35.89", {10, 10, 10, 10, 50}, 1, 10.0},
      {"one sample", {42}, 1, 42.0},
      {"identical integers", {3, 3, 3, 3, 3}, 1, 3.0},
      {"identical non-integers", {0.7, 0.7, 0.7, 0.7, 0.7}, 1, 0.7},
      {"23 identical tenths", std::vector<double>(23, 0.1), 1, 0.1},
      {"identical large values", {99900.3, 99900.3, 99900.3}, 1, 99900.3},
      {"two clusters: band -1.48..9.48", {0, 0, 0, 10, 10}, 1, 0.0},
      {"wide band keeps all", {0, 0, 0, 10, 10}, 2, 4.0},
      {"none in a tight band", {0, 10}, 0.5, std::nullopt},
      {"no samples", {}, 1, std::nullopt},
      {"sigma 0 taken as 1", {10, 10, 10, 10, 50}, 0, 10.0},
      {"negative sigma taken as 1", {10, 10, 10, 10, 50}, -2, 10.0},
      {"sigma not a number taken as 1", {10, 10, 10, 10, 50}, nan, 10.0},
      {"samples that are not numbers left out", {10, nan, 10, std::numeric_limits<double>::infinity()}, 1, 10.0},
      {"only samples that are not numbers", {nan, nan}, 1, std::nullopt},
      {"negative samples", {-1250, -1250, -1250, -1250, -900}, 1, -1250.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto got = vyk::SigmaClippedMean(c.samples, c.sigma);
    // ASSERT stops the row before dereferencing got when presence differs.
    ASSERT_EQ(got.has_value(), c.expected.has_value());
    if (c.expected) {
      EXPECT_DOUBLE_EQ(*got, *c.expected);
    }
  }
}

// The samples differ only in their last bits, so the result must stay within 1e-6 of the first
// sample rather than vanish.
TEST(SigmaClippedMean, NearlyIdenticalSamplesNeverLoseTheReading) {
  // Rounding can make the variance of such samples come out at or below 0.
  const std::vector<std::vector<double>> sets = {
      {0.7, 0.7, 0.7, 0.7, 0.7000000000000001},
      {0.1, 0.1, 0.1, 0.1, 0.1, 0.1, 0.10000000000000002},
      {1e8 + 0.3, 1e8 + 0.3, 1e8 + 0.30000001},
  };
  for (const auto& s : sets) {
    const auto got = vyk::SigmaClippedMean(s, 1);
    ASSERT_TRUE(got.has_value());
    EXPECT_NEAR(*got, s.front(), 1e-6);
  }
}

// Universe values are held to 1..23. A sigma that is zero, negative, NaN or infinite becomes 1.
TEST(StatsSettings, Clamps) {
  const struct {
    long long in;
    int out;
  } universes[] = {{-5, 1}, {0, 1}, {1, 1}, {5, 5}, {23, 23}, {24, 23}, {100000, 23}};
  for (const auto& u : universes) EXPECT_EQ(vyk::clampStatsUniverse(u.in), u.out) << u.in;

  const struct {
    double in, out;
  } sigmas[] = {{0, 1}, {-1, 1}, {std::numeric_limits<double>::quiet_NaN(), 1},
                {std::numeric_limits<double>::infinity(), 1}, {0.5, 0.5}, {2.5, 2.5}};
  for (const auto& s : sigmas) EXPECT_EQ(vyk::clampStatsSigma(s.in), s.out) << s.in;
}

// For SkyQuality, the value passed in comes back unchanged. The other stores have fixed values.
TEST(SampleErrorValue, Table) {
  const struct {
    SampleStore store;
    double value;
  } cases[] = {
      {SampleStore::RainTemp, 999},   {SampleStore::Ambient, 99999},   {SampleStore::SkyIR, 99900},
      {SampleStore::SensorTemp, 99900}, {SampleStore::RainFreq, -1},   {SampleStore::Light, 9999},
      {SampleStore::SkyQuality, 536870910}, {SampleStore::Supply, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(vyk::sampleErrorValue(c.store, 536870910), c.value);
}

// count is how many slots this cycle filled. Slots beyond it hold stale samples.
struct CycleCase {
  const char* what;
  std::vector<double> storeSlots;
  long long count;
  bool forced;
  double sigma;
  Reduction expected;
};

TEST(ReduceCycleSamples, OnlyThisCyclesSamples) {
  const std::vector<CycleCase> cases = {
      {"full store", {10, 10, 10, 10, 50}, 5, false, 1, Reduction::ok(10)},
      {"one new sample, four stale ones", {20, 99, 99, 99, 99}, 1, false, 1, Reduction::ok(20)},
      {"two new samples", {20, 22, 99, 99, 99}, 2, false, 1, Reduction::ok(21)},
      {"nothing received: the error value, not the stale samples", {20, 99, 99, 99, 99}, 0, false, 1,
       Reduction::error(-1)},
      {"negative count", {20, 99}, -3, false, 1, Reduction::error(-1)},
      {"more samples than slots: the extra ones were dropped", {10, 10, 10, 10, 50}, 7, false, 1,
       Reduction::ok(10)},
      {"dead link forces the error value", {10, 10, 10, 10, 10}, 5, true, 1, Reduction::error(-1)},
      {"none inside the band", {0, 10}, 2, false, 0.5, Reduction::error(-1)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // -1 is the error value returned when nothing usable remains. A count of 7 over 5 slots reads
    // only the 5 slots, and forced yields the error even with good samples.
    const Reduction r = vyk::reduceCycleSamples(c.storeSlots, c.count, c.sigma, -1, c.forced);
    EXPECT_EQ(r.valid, c.expected.valid);
    EXPECT_DOUBLE_EQ(r.value, c.expected.value);
  }
}

}  // namespace
