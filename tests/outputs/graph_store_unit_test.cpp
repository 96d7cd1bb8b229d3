// The graph ring store: appends, wrap-around, capacity changes, the walk in
// age order, the unit conversion of the stored points and the table handed
// to automation clients.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "outputs/graph_store.h"

using namespace vyk;

namespace {

// Appends values 1, 2, ... n (time = value / 10).
void appendSeries(GraphStore& store, int capacity, int n) {
  // The capacity goes with every append, as the store expects; a changed value would reset it.
  for (int i = 1; i <= n; ++i) store.append(capacity, i / 10.0, i);
}

std::vector<double> valuesInAgeOrder(const GraphStore& store) {
  std::vector<double> values;
  // forEachPoint passes column numbers in age order, oldest first.
  store.forEachPoint([&](int c) { values.push_back(store.valueAt(c)); });
  return values;
}

// first and last are 1-based column numbers of the oldest and newest points. oldest and newest are
// their values, which appendSeries makes equal to the append number.
struct RingCase {
  const char* what;
  int capacity;
  int appends;
  int first, last, count;
  double oldest, newest;
};

// Columns run 1..capacity. The first append fills columns 1 and 2, so 19 appends fill all 20. The
// 20th wraps to column 1 and moves first to 2, which still holds the doubled value 1. After 21
// appends, last = 2, first = 3, and the oldest value there is 2.
TEST(GraphStore, RingTable) {
  const RingCase cases[] = {
      {"first append gives two points", 20, 1, 1, 2, 2, 1, 1},
      {"filling", 20, 5, 1, 6, 6, 1, 5},
      {"full: 19 appends hold 20 points", 20, 19, 1, 20, 20, 1, 19},
      {"wrap", 20, 20, 2, 1, 20, 1, 20},  // the doubled first point is the oldest
      {"wrap again", 20, 21, 3, 2, 20, 2, 21},
      {"second wrap", 20, 40, 2, 1, 20, 21, 40},
      {"first one before last", 20, 38, 20, 19, 20, 19, 38},
      {"smallest ring", 2, 3, 1, 2, 2, 2, 3},
  };
  for (const auto& c : cases) {
    GraphStore store;
    appendSeries(store, c.capacity, c.appends);
    SCOPED_TRACE(c.what);
    EXPECT_EQ(store.capacity(), c.capacity);
    EXPECT_EQ(store.first(), c.first);
    EXPECT_EQ(store.last(), c.last);
    EXPECT_EQ(store.count(), c.count);
    const auto values = valuesInAgeOrder(store);
    ASSERT_EQ(static_cast<int>(values.size()), c.count);
    EXPECT_EQ(values.front(), c.oldest);
    EXPECT_EQ(values.back(), c.newest);
    for (size_t i = 1; i < values.size(); ++i) EXPECT_LE(values[i - 1], values[i]) << "age order at " << i;
  }
}

TEST(GraphStore, FirstAppendWritesThePointTwice) {
  GraphStore store;
  store.append(120, 45000.5, -12.5);
  EXPECT_EQ(store.timeAt(1), 45000.5);
  EXPECT_EQ(store.timeAt(2), 45000.5);
  EXPECT_EQ(store.valueAt(1), -12.5);
  EXPECT_EQ(store.valueAt(2), -12.5);
  // valueAt on a column never written gives NaN. hasPoint is false for it and for the out-of-range
  // columns 0 and capacity + 1.
  EXPECT_TRUE(std::isnan(store.valueAt(3))) << "a column never written holds no value";
  EXPECT_TRUE(store.hasPoint(2));
  EXPECT_FALSE(store.hasPoint(3));
  EXPECT_FALSE(store.hasPoint(0));
  EXPECT_FALSE(store.hasPoint(121));
}

TEST(GraphStore, NewCapacityDropsThePointsAndNeverGrowsPast) {
  GraphStore store;
  appendSeries(store, 20, 30);
  // A changed capacity drops all stored points, and the new point is again written twice, hence
  // {99, 99}.
  store.append(25, 9, 99);
  EXPECT_EQ(store.capacity(), 25);
  EXPECT_EQ(valuesInAgeOrder(store), (std::vector<double>{99, 99}));
  appendSeries(store, 25, 1000);
  EXPECT_EQ(store.count(), 25);
  // Row 2 has capacity + 1 entries, column 0 plus columns 1..25.
  EXPECT_EQ(store.automationTable()[2].size(), 26) << "the store grew past its capacity";
  // A capacity of 1 makes append return false and leaves the existing ring as it was.
  EXPECT_FALSE(store.append(1, 0, 0)) << "a ring of one column is refused";
  EXPECT_EQ(store.capacity(), 25);
}

TEST(GraphStore, ClearLeavesTheSingleColumnZero) {
  GraphStore store;
  appendSeries(store, 20, 7);
  store.clear();
  EXPECT_TRUE(store.isEmpty());
  EXPECT_EQ(store.first(), 0);
  EXPECT_EQ(store.last(), 0);
  EXPECT_EQ(store.count(), 0);
  const auto table = store.automationTable();
  // After clear, the table still has three rows, each with a single empty column 0.
  ASSERT_EQ(table.size(), 3);
  for (const auto& row : table) {
    ASSERT_EQ(row.size(), 1);
    EXPECT_FALSE(row[0].isValid());
  }
  int visited = 0;
  store.forEachPoint([&](int) { ++visited; });
  EXPECT_EQ(visited, 0);
}

TEST(GraphStore, AutomationTableShape) {
  GraphStore store;
  appendSeries(store, 20, 3);  // columns 1..4: 1, 1, 2, 3
  const auto table = store.automationTable();
  ASSERT_EQ(table.size(), 3);
  // Rows 0..2 each have capacity + 1 columns. Row 0 and column 0 stay empty, row 1 holds times and
  // row 2 values, so column 4 holds value 3 at time 0.3.
  for (const auto& row : table) ASSERT_EQ(row.size(), 21);
  for (int c = 0; c <= 20; ++c) EXPECT_FALSE(table[0][c].isValid()) << "row 0 column " << c;
  EXPECT_FALSE(table[1][0].isValid());
  EXPECT_FALSE(table[2][0].isValid());
  EXPECT_EQ(table[2][1].toDouble(), 1);
  EXPECT_EQ(table[2][4].toDouble(), 3);
  EXPECT_EQ(table[1][4].toDouble(), 0.3);
  EXPECT_FALSE(table[2][5].isValid()) << "a column never written is empty";
}

struct ConvertCase {
  const char* what;
  int capacity;
  int appends;
};

// Only the stored points change, whatever the ring's state; times and the
// columns outside first..last stay.
TEST(GraphStore, ConversionWalksFirstToLast) {
  const ConvertCase cases[] = {
      {"two points", 20, 1}, {"partly filled", 20, 10}, {"wrapped", 20, 27}, {"first one above last", 20, 38}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    GraphStore store;
    appendSeries(store, c.capacity, c.appends);
    const auto before = store.automationTable();
    convertTemperatureStore(store, QStringLiteral("C"), QStringLiteral("F"));
    // Columns visited by forEachPoint are the stored points and must be converted with v × 9/5 +
    // 32. All others keep their old entries, including empty ones.
    std::vector<bool> inRange(c.capacity + 1, false);
    store.forEachPoint([&](int col) { inRange[col] = true; });
    for (int col = 1; col <= c.capacity; ++col) {
      EXPECT_EQ(store.automationTable()[1][col], before[1][col]) << "time of column " << col;
      if (inRange[col])
        EXPECT_DOUBLE_EQ(store.valueAt(col), before[2][col].toDouble() * 9 / 5 + 32) << "column " << col;
      else
        EXPECT_EQ(store.automationTable()[2][col], before[2][col]) << "column " << col;
    }
    convertTemperatureStore(store, QStringLiteral("F"), QStringLiteral("C"));
    // Converting back to C restores each stored value to within 1e-9, because of rounding in the
    // two conversions.
    store.forEachPoint([&](int col) { EXPECT_NEAR(store.valueAt(col), before[2][col].toDouble(), 1e-9); });
  }
}

struct WalkCase {
  int capacity, first, last;
  std::vector<int> columns;
};

// The walk goes from first up to capacity, then wraps to 1 and continues up to last: 4..2 in a
// ring of 5 gives 4, 5, 1, 2. Zero or out-of-range indices give no columns.
TEST(GraphRingColumns, WalkTable) {
  const WalkCase cases[] = {
      {20, 1, 2, {1, 2}},
      {5, 3, 3, {3}},  // first = last: exactly one point
      {5, 4, 2, {4, 5, 1, 2}},
      {5, 5, 1, {5, 1}},
      {5, 2, 1, {2, 3, 4, 5, 1}},
      {5, 0, 0, {}},  // an empty store
      {5, 6, 2, {}},  // indices outside the ring
  };
  for (const auto& c : cases)
    EXPECT_EQ(graphRingColumns(c.capacity, c.first, c.last), c.columns)
        << c.capacity << " " << c.first << ".." << c.last;
}

TEST(GraphStore, ConversionOfWindSpeeds) {
  GraphStore store;
  appendSeries(store, 20, 4);  // 1 1 2 3 4
  // K to m divides by 3.6 (1000 / 3600): the newest value 4 becomes about 1.111, and converting
  // back gives 4 again.
  convertSpeedStore(store, QStringLiteral("K"), QStringLiteral("m"));
  EXPECT_NEAR(store.valueAt(5), 4 * 1000.0 / 3600, 1e-9);
  EXPECT_NEAR(store.valueAt(1), 1000.0 / 3600, 1e-9);
  convertSpeedStore(store, QStringLiteral("m"), QStringLiteral("K"));
  EXPECT_NEAR(store.valueAt(5), 4, 1e-9);
}

}  // namespace
