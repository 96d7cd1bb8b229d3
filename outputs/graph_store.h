#pragma once
// A graph store: the recent history of one magnitude as a ring of
// (time, value) points. Columns run from 0 to the capacity N; column 0 holds
// no point. The oldest point is in column first(), the newest in last(); the
// points in age order run first, first + 1, ... last, going on at column 1
// after column N. An empty store has capacity 0 and first = last = 0.
//
// The first append after the store was emptied (or its capacity changed)
// writes the point twice, so that a graph always has two points to draw.
// The store never grows past its capacity.

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <vector>

namespace vyk {

class GraphStore {
 public:
  GraphStore() { clear(); }
  // Highest column number: the capacity, 0 while empty.
  int capacity() const { return capacity_; }
  qint32 first() const { return first_; }
  qint32 last() const { return last_; }
  bool isEmpty() const { return capacity_ == 0; }
  // Number of stored points (0 while empty).
  int count() const;

  // Back to the single column 0, first = last = 0.
  void clear();
  // Appends a point. When `capacity` differs from the store's, the store is
  // re-sized to it first, dropping every point. A capacity below 2 is
  // refused (false, nothing changes).
  bool append(int capacity, double time, double value);

  // Whether a point was ever written into column 1..N since the last resize
  // (the automation copy leaves the other columns empty).
  bool hasPoint(int column) const { return column >= 1 && column <= capacity_ && written_[column]; }
  // Column 1..N. Outside that, or in a column never written: NaN.
  double timeAt(int column) const;
  double valueAt(int column) const;

  // The columns of the stored points, oldest first.
  std::vector<int> columnsInAgeOrder() const;
  // Calls f(column) for each stored point, oldest first.
  void forEachPoint(const std::function<void(int column)>& f) const;

  // Rewrites the value of every stored point (first to last, wrapping) with
  // f(value); times and columns outside the range are not touched.
  void convertValues(const std::function<double(double)>& f);

  // The table handed to automation clients: 3 rows (0..2) by N + 1 columns
  // (0..N); row 1 the times, row 2 the values; row 0, column 0 and columns
  // never written are empty (invalid) variants. An empty store gives 3 rows
  // of one empty cell.
  QList<QList<QVariant>> automationTable() const;

 private:
  int next(int column) const { return column >= capacity_ ? 1 : column + 1; }
  void write(int column, double time, double value);

  int capacity_ = 0;
  qint32 first_ = 0;
  qint32 last_ = 0;
  std::vector<double> times_, values_;
  std::vector<bool> written_;
};

// The columns of a ring from first to last inclusive, going on at column 1
// after column `capacity`; the walk also ends when it comes back to first.
// Indices outside 1..capacity give no columns.
std::vector<int> graphRingColumns(int capacity, int first, int last);

// Unit switches: the stored values of a temperature store ("C"/"F") and of
// the wind store (speed codes "K", "M", "m", "k") into the new unit.
void convertTemperatureStore(GraphStore& store, const QString& from, const QString& to);
void convertSpeedStore(GraphStore& store, const QString& from, const QString& to);

}  // namespace vyk
