/*
 * Reduces the samples a sensor stored during one read cycle to a single value. reduceCycleSamples
 * takes the slots the cycle filled and averages them with SigmaClippedMean, which keeps only
 * finite samples inside mean ± sigma × s. When nothing comes out, the store's value from
 * sampleErrorValue is returned in its place, marked invalid. The two clamp helpers bring the
 * StatsUniverse and StatsSigma settings into range.
 */
#include "measure/sample_stats.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace vyk {

int clampStatsUniverse(long long universe) {
  // Out-of-range values land on the nearer limit: 40 gives 23, and 0 or a negative gives 1.
  // Clamping in long long first keeps a huge setting from wrapping in the cast to int.
  return static_cast<int>(std::clamp<long long>(universe, kStatsUniverseMin, kStatsUniverseMax));
}

double clampStatsSigma(double sigma) {
  if (!std::isfinite(sigma) || sigma <= 0.0) return kStatsSigmaDefault;
  return sigma;
}

std::optional<double> SigmaClippedMean(std::span<const double> samples, double sigma) {
  sigma = clampStatsSigma(sigma);
  std::vector<double> xs;
  xs.reserve(samples.size());
  for (double x : samples)
    if (std::isfinite(x)) xs.push_back(x);
  if (xs.empty()) return std::nullopt;

  const auto [lo, hi] = std::minmax_element(xs.begin(), xs.end());
  if (*lo == *hi) return *lo;  // all alike: no rounding may push them out of the band

  const double n = static_cast<double>(xs.size());
  double sum = 0.0;
  for (double x : xs) sum += x;
  const double mean = sum / n;

  // Two passes: the sum of squared deviations cannot come out negative.
  double squares = 0.0;
  for (double x : xs) squares += (x - mean) * (x - mean);
  // The divisor is n − 1 (sample standard deviation). For 1, 2, 3 the mean is 2 and the squares
  // sum to 2, so s is 1; with sigma 1 the band is 1..3 and all three samples are kept.
  const double s = xs.size() > 1 ? std::sqrt(squares / (n - 1.0)) : 0.0;

  // A hair of slack so that samples lying on a limit stay included after rounding.
  const double slack = 1e-12 * std::max(1.0, std::fabs(mean));
  const double high = mean + s * sigma + slack;
  const double low = mean - s * sigma - slack;

  double kept = 0.0;
  int keptCount = 0;
  for (double x : xs) {
    if (x >= low && x <= high) {
      kept += x;
      ++keptCount;
    }
  }
  if (keptCount == 0) return std::nullopt;
  return kept / keptCount;
}

double sampleErrorValue(SampleStore store, double skyQualityErrorValue) {
  switch (store) {
    case SampleStore::SkyIR: return 99900.0;
    case SampleStore::SensorTemp: return 99900.0;
    case SampleStore::Ambient: return 99999.0;
    case SampleStore::Light: return 9999.0;
    case SampleStore::SkyQuality: return skyQualityErrorValue;
    case SampleStore::RainTemp: return 999.0;
    case SampleStore::RainFreq: return -1.0;
    case SampleStore::Supply: return 0.0;
  }
  return kNoSampleMean;
}

Reduction reduceCycleSamples(std::span<const double> storeSlots, long long count, double sigma,
                             double errorValue, bool forcedUnknown) {
  if (forcedUnknown || count <= 0) return Reduction::error(errorValue);
  // Only min(count, slots) slots are read. A count of 7 with 5 slots uses all 5; a count of 3 uses
  // slots 1 to 3 and ignores the older samples left in 4 and 5.
  const auto used = static_cast<std::size_t>(std::min<long long>(count, static_cast<long long>(storeSlots.size())));
  const auto mean = SigmaClippedMean(storeSlots.first(used), sigma);
  if (!mean) return Reduction::error(errorValue);
  return Reduction::ok(*mean);
}

}  // namespace vyk
