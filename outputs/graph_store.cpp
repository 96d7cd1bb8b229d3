/*
 * Keeps one magnitude's recent points in a fixed-size ring, columns 1..capacity. Column 0 stays
 * unused, and a written flag marks each column that holds a point. append writes a point into the
 * next column, and once the ring is full it moves first along so that the oldest point is
 * overwritten. The readers, the value conversion and the automation table all find the points
 * through the same first..last walk or through the written flags.
 */
#include "outputs/graph_store.h"

#include <cmath>
#include <limits>

#include "measure/conversions.h"

namespace vyk {

int GraphStore::count() const {
  if (isEmpty()) return 0;
  // A wrapped ring counts both pieces. With capacity 5, first 4 and last 2, the columns are 4, 5,
  // 1, 2, and the count is 5 - 4 + 1 + 2 = 4.
  return last_ >= first_ ? last_ - first_ + 1 : capacity_ - first_ + 1 + last_;
}

void GraphStore::clear() {
  capacity_ = 0;
  first_ = last_ = 0;
  // Keeping one element gives column 0 storage even while the store is empty.
  times_.assign(1, 0.0);
  values_.assign(1, 0.0);
  written_.assign(1, false);
}

void GraphStore::write(int column, double time, double value) {
  times_[column] = time;
  values_[column] = value;
  written_[column] = true;
}

bool GraphStore::append(int capacity, double time, double value) {
  if (capacity < 2) return false;
  // This branch also runs on an empty store, because its capacity of 0 never matches. The point
  // goes into column 1 here and, after the code below, into column 2 as well.
  if (capacity != capacity_) {
    capacity_ = capacity;
    times_.assign(capacity + 1, 0.0);
    values_.assign(capacity + 1, 0.0);
    written_.assign(capacity + 1, false);
    first_ = last_ = 1;
    write(last_, time, value);
  }
  last_ = next(last_);
  // This only triggers once last wraps past the end. With capacity 3 and first 1, last 3, the next
  // append sets last to 1 and first to 2. From then on first stays one column after last.
  if (last_ <= first_) first_ = next(last_);
  write(last_, time, value);
  return true;
}

double GraphStore::timeAt(int column) const {
  if (!hasPoint(column)) return std::numeric_limits<double>::quiet_NaN();
  return times_[column];
}

double GraphStore::valueAt(int column) const {
  if (!hasPoint(column)) return std::numeric_limits<double>::quiet_NaN();
  return values_[column];
}

std::vector<int> graphRingColumns(int capacity, int first, int last) {
  std::vector<int> columns;
  // Indices outside the ring give an empty walk, which covers the empty store's first = last = 0.
  if (capacity < 1 || first < 1 || first > capacity || last < 1 || last > capacity) return columns;
  int c = first;
  for (;;) {
    columns.push_back(c);
    if (c == last) break;
    // Steps forward, wrapping from the capacity back to column 1.
    c = c >= capacity ? 1 : c + 1;
    if (c == first) break;
  }
  return columns;
}

void GraphStore::forEachPoint(const std::function<void(int)>& f) const {
  for (int c : columnsInAgeOrder()) f(c);
}

std::vector<int> GraphStore::columnsInAgeOrder() const { return graphRingColumns(capacity_, first_, last_); }

void GraphStore::convertValues(const std::function<double(double)>& f) {
  forEachPoint([&](int c) { values_[c] = f(values_[c]); });
}

QList<QList<QVariant>> GraphStore::automationTable() const {
  // Each of the 3 rows starts as capacity + 1 invalid variants. Only written columns get a time
  // and a value.
  QList<QList<QVariant>> table(3, QList<QVariant>(capacity_ + 1));
  for (int c = 1; c <= capacity_; ++c) {
    if (!written_[c]) continue;
    table[1][c] = times_[c];
    table[2][c] = values_[c];
  }
  return table;
}

void convertTemperatureStore(GraphStore& store, const QString& from, const QString& to) {
  // Only the values change. Times stay as they are.
  store.convertValues([&](double x) { return ConvertTemperature(from, to, x); });
}

void convertSpeedStore(GraphStore& store, const QString& from, const QString& to) {
  store.convertValues([&](double v) { return ConvertSpeed(from, to, v); });
}

}  // namespace vyk
