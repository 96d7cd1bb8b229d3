/*
 * Computes the filled width and the caption position of the progress bar from its inner area.
 */
#include "fwloader/core/progress_geometry.h"

#include <algorithm>
#include <cmath>

namespace vyk::fwloader {

std::optional<int> progressFillWidth(int innerWidth, qint32 value, qint32 min, qint32 max) {
  const double span = double(max) - double(min);
  if (span == 0) return std::nullopt;
  // Example: innerWidth 200, value 50, min 1, max 99 gives a span of 98 and 200 × 50 / 98 ≈
  // 102.04, so 102.
  const double width = std::nearbyint(double(innerWidth) * double(value) / span);
  // A negative inner width clamps to 0, so the result never goes below zero.
  return static_cast<int>(std::clamp(width, 0.0, double(std::max(innerWidth, 0))));
}

int captionTop(int innerHeight, int textHeight) { return (innerHeight - textHeight) / 2; }

}  // namespace vyk::fwloader
