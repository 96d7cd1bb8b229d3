// The walk over the stored points of a ring store, and a unit conversion
// through it.

#include <gtest/gtest.h>

#include <vector>

#include "measure/conversions.h"
#include "base/ring_walk.h"

namespace vyk {
namespace {

TEST(RingWalk, VisitsFirstToLastWrapping) {
  struct Case {
    int first, last, capacity;
    std::vector<int> visited;
  };
  const Case cases[] = {
      {1, 5, 5, {1, 2, 3, 4, 5}},  // full, not wrapped
      {4, 2, 5, {4, 5, 1, 2}},     // wrapped
      {3, 3, 5, {3}},              // first = last: one point
      {5, 5, 5, {5}},
      {2, 1, 5, {2, 3, 4, 5, 1}},  // full, wrapped
      {0, 0, 5, {}},               // nothing stored
      {1, 1, 0, {}},               // unsized store
      {6, 2, 5, {}},               // index out of the store
  };
  for (const Case& c : cases) {
    std::vector<int> seen;
    const int n = walkRing(c.first, c.last, c.capacity, [&](int i) { seen.push_back(i); });
    EXPECT_EQ(seen, c.visited) << c.first << ".." << c.last << " of " << c.capacity;
    EXPECT_EQ(n, static_cast<int>(c.visited.size()));
  }
}

// Points outside the first-to-last range keep their values; a conversion
// there and back restores the stored ones.
TEST(RingWalk, UnitConversionThereAndBack) {
  struct Case {
    const char* a;
    const char* b;
    bool speed;
    int first, last;
  };
  const Case cases[] = {{"C", "F", false, 4, 2}, {"C", "F", false, 3, 3}, {"K", "m", true, 4, 2}, {"K", "m", true, 3, 3}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.a << c.b << " " << c.first << ".." << c.last);
    const std::vector<double> original = {0, -5, 18, 30, 36, 100};  // element 0 unused
    std::vector<double> values = original;
    const QString a = QString::fromLatin1(c.a), b = QString::fromLatin1(c.b);
    auto convert = [&](const QString& from, const QString& to) {
      walkRing(c.first, c.last, 5, [&](int i) {
        values[i] = c.speed ? ConvertSpeed(from, to, values[i]) : ConvertTemperature(from, to, values[i]);
      });
    };
    convert(a, b);
    std::vector<bool> inRange(6, false);
    walkRing(c.first, c.last, 5, [&](int i) { inRange[i] = true; });
    for (int i = 1; i <= 5; ++i) {
      if (inRange[i]) {
        EXPECT_NE(values[i], original[i]) << i;
      } else {
        EXPECT_EQ(values[i], original[i]) << i;
      }
    }
    if (!c.speed && inRange[3]) {
      EXPECT_DOUBLE_EQ(values[3], 86);  // 30 ºC
    }
    convert(b, a);
    for (int i = 1; i <= 5; ++i) EXPECT_NEAR(values[i], original[i], 1e-9) << i;
  }
}

}  // namespace
}  // namespace vyk
