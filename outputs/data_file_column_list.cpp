/*
 * Keeps an editable copy of the column table's entries 1..24 as 0-based rows, so row r stands for
 * entry r+1 both when loading and in commitTo. Row edits ignore rows outside the list. moveUp and
 * moveDown both go through swapWith, which also moves the current row to the neighbour, so
 * repeated moves carry the same item along. Only commitTo writes back to a table.
 */
#include "outputs/data_file_column_list.h"

#include <utility>

namespace vyk {

DataFileColumnList::DataFileColumnList(const DataFileColumnTable& table) {
  items_.reserve(kDataFileColumnCount);
  // Entry 0 of the table is unused, so row 0 is loaded from entry 1.
  for (int i = 1; i <= kDataFileColumnCount; ++i) {
    const DataFileColumn& column = table[size_t(i)];
    items_.push_back({column.Name.trimmed(), column.Code, column.Enabled});
  }
}

void DataFileColumnList::setCurrent(int row) {
  if (row >= 0 && row < count()) current_ = row;
}

QString DataFileColumnList::text(int row) const {
  // Row 6 gives "(07) " and the name: the position is 1-based, with a leading zero to make two
  // digits.
  return QStringLiteral("(%1) ").arg(row + 1, 2, 10, QLatin1Char('0')) + item(row).Name;
}

void DataFileColumnList::setTicked(int row, bool ticked) {
  if (row >= 0 && row < count()) items_[size_t(row)].Enabled = ticked;
}

bool DataFileColumnList::swapWith(int neighbour) {
  // moveUp on row 0 asks for neighbour -1 and moveDown on the last row asks for count(), so both
  // fail here and current_ stays put.
  if (current_ < 0 || current_ >= count() || neighbour < 0 || neighbour >= count()) return false;
  std::swap(items_[size_t(current_)], items_[size_t(neighbour)]);
  current_ = neighbour;
  return true;
}

bool DataFileColumnList::moveUp() { return swapWith(current_ - 1); }

bool DataFileColumnList::moveDown() { return swapWith(current_ + 1); }

void DataFileColumnList::reset() {
  for (int i = 1; i <= kDataFileColumnCount; ++i) items_[size_t(i - 1)] = {defaultDataFileColumnName(i), i, true};
  current_ = 0;
}

void DataFileColumnList::commitTo(DataFileColumnTable& table) const {
  for (int i = 1; i <= kDataFileColumnCount; ++i) {
    const Item& it = items_[size_t(i - 1)];
    // Names are held trimmed in the list and refitted to 25 characters here, so the table keeps
    // its fixed width.
    table[size_t(i)].Name = fitDataFileColumnName(it.Name);
    table[size_t(i)].Code = it.Code;
    table[size_t(i)].Enabled = it.Enabled;
  }
}

}  // namespace vyk
