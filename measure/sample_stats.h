#pragma once
// Reduction of the raw samples of one read cycle to one value per sensor.

#include <optional>
#include <span>

namespace vyk {

// What the sigma-clipped mean has always answered when no sample qualifies.
inline constexpr double kNoSampleMean = 999999.0;

// Samples per cycle: 4 commands per round and at most 100 commands per run.
inline constexpr int kStatsUniverseMin = 1;
inline constexpr int kStatsUniverseMax = 23;
inline constexpr int kStatsUniverseDefault = 5;
inline constexpr double kStatsSigmaDefault = 1.0;

// StatsUniverse brought into 1..23.
int clampStatsUniverse(long long universe);
// StatsSigma: a factor of 0 or less, or not a number, becomes the default 1.
double clampStatsSigma(double sigma);

// Mean of the samples within mean ± sigma × s (s the sample standard
// deviation, both limits included). Samples that are not finite numbers are
// left out. No sample at all, or none inside the band, gives nullopt.
// Identical samples give their value exactly.
std::optional<double> SigmaClippedMean(std::span<const double> samples, double sigma);

// The eight sample stores, by reply code.
enum class SampleStore {
  SkyIR,       // "1", hundredths of a degree Celsius
  SensorTemp,  // "2", hundredths of a degree Celsius
  Ambient,     // "3", converter count
  Light,       // "4", converter count or light count
  SkyQuality,  // "8", frequency
  RainTemp,    // "5", converter count
  RainFreq,    // "R", frequency
  Supply,      // "6", converter count of the reference voltage
};

// The value a store stands for when it holds no reading: the values a dead
// link forces into the stores. The supply store has none of its own; 0 is
// its "Error" count.
double sampleErrorValue(SampleStore store, double skyQualityErrorValue);

// One store reduced for the cycle. When `valid` is false, `value` is the
// store's error value and the conversions report the reading as missing.
struct Reduction {
  double value = 0.0;
  bool valid = false;

  static Reduction ok(double v) { return {v, true}; }
  static Reduction error(double errorValue) { return {errorValue, false}; }
};

// Reduces the samples received this cycle: `storeSlots` are the store's slots 1 to
// StatsUniverse, `count` the number of samples the cycle delivered (it may
// exceed the slots; the extra ones were dropped). Slots beyond `count` hold
// samples of earlier cycles and are never used. `forcedUnknown` (the link was
// declared dead) gives the error value whatever the slots hold.
Reduction reduceCycleSamples(std::span<const double> storeSlots, long long count, double sigma,
                             double errorValue, bool forcedUnknown = false);

}  // namespace vyk
