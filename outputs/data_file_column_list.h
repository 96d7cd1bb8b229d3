#pragma once
// The record column editor's list, without the window: one row per entry of
// the column table, each row showing its position "(01)".."(24)" and the
// column's name, with a tick (the column is written) and the column's field
// code. The position numbers stay where they are; a move trades the items
// (name, tick, code) of two neighbouring rows, and the current row follows
// the moved item. Nothing reaches the table until commitTo().

#include <QString>
#include <vector>

#include "outputs/data_file_columns.h"

namespace vyk {

class DataFileColumnList {
 public:
  struct Item {
    QString Name;  // blanks trimmed on both sides
    qint32 Code = 0;
    bool Enabled = true;
  };

  // Rows 1..24 from the table's entries 1..24; the first row is current.
  explicit DataFileColumnList(const DataFileColumnTable& table);

  int count() const { return int(items_.size()); }
  // The row (0-based) that is highlighted; moves act on it.
  int current() const { return current_; }
  // Rows outside the list are ignored.
  void setCurrent(int row);

  const Item& item(int row) const { return items_.at(size_t(row)); }
  // "(07) Cloud Sensor Temperature": the two-digit position and the name.
  QString text(int row) const;
  void setTicked(int row, bool ticked);

  // The current item trades places with the one above (below); the first
  // (last) row changes nothing. Returns whether anything moved.
  bool moveUp();
  bool moveDown();

  // The default columns: row i holds code i with its default name, ticked;
  // the first row becomes current.
  void reset();

  // Writes entries 1..24 of the table from rows 1..24: the name (cut or
  // padded to 25 characters), the code and the tick.
  void commitTo(DataFileColumnTable& table) const;

 private:
  bool swapWith(int neighbour);

  std::vector<Item> items_;
  int current_ = 0;
};

}  // namespace vyk
