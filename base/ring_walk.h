#pragma once
// The walk over the stored points of a ring store: from the first (oldest)
// index to the last (newest), both counted from 1, wrapping from the
// capacity back to 1. Used to convert the stored values of a store when the
// display unit changes.

namespace vyk {

// Calls visit(index) for every stored index from first to last inclusive,
// wrapping after capacity. first == last visits one point. An index outside
// 1..capacity (an empty or unsized store) visits nothing. Returns the number
// of points visited.
template <typename Visit>
int walkRing(int first, int last, int capacity, Visit&& visit) {
  if (capacity < 1 || first < 1 || first > capacity || last < 1 || last > capacity) return 0;
  int visited = 0;
  for (int i = first;; i = (i == capacity) ? 1 : i + 1) {
    visit(i);
    ++visited;
    if (i == last) break;
  }
  return visited;
}

}  // namespace vyk
