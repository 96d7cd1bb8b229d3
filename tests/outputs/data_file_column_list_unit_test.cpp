// The record column editor's list without its window: moves, ticks, Reset,
// and what OK (commitTo) or Cancel (no commit) leave in the column table.

#include <gtest/gtest.h>

#include <functional>

#include "outputs/data_file_column_list.h"

using namespace vyk;

namespace {

// The table the editor opens on: the defaults with "Brightness Condition"
// (row 5) not written and row 9 renamed with leading blanks.
DataFileColumnTable startTable() {
  // Table rows run from 1 to kDataFileColumnCount, and entry 0 is unused. This start table unticks
  // row 5 and gives row 9 a padded name with leading blanks for the list to trim.
  DataFileColumnTable t = defaultDataFileColumns();
  t[5].Enabled = false;
  t[9].Name = fitDataFileColumnName(QStringLiteral("  Light"));
  return t;
}

// The start table as OK writes it back untouched: the name without its
// leading blanks.
DataFileColumnTable startWrittenBack() {
  DataFileColumnTable t = startTable();
  t[9].Name = fitDataFileColumnName(QStringLiteral("Light"));
  return t;
}

// Compares rows 1 to kDataFileColumnCount only. Each name must also keep exactly
// kDataFileColumnNameWidth characters, so a commit that stores an unpadded name fails here.
void expectSameTable(const DataFileColumnTable& got, const DataFileColumnTable& want, const char* tag) {
  for (int i = 1; i <= kDataFileColumnCount; ++i) {
    EXPECT_EQ(got[size_t(i)].Name, want[size_t(i)].Name) << tag << " row " << i;
    EXPECT_EQ(got[size_t(i)].Name.size(), kDataFileColumnNameWidth) << tag << " row " << i;
    EXPECT_EQ(got[size_t(i)].Code, want[size_t(i)].Code) << tag << " row " << i;
    EXPECT_EQ(got[size_t(i)].Enabled, want[size_t(i)].Enabled) << tag << " row " << i;
  }
}

// List positions are 0-based against the table's 1-based rows. Position 4 is row 5, unticked with
// code 5, and its text shows the two-digit position and the trimmed name.
TEST(DataFileColumnList, OpensWithNumberedTrimmedRowsAndTheFirstCurrent) {
  const DataFileColumnList list(startTable());
  ASSERT_EQ(list.count(), 24);
  EXPECT_EQ(list.current(), 0);
  EXPECT_EQ(list.text(0), QStringLiteral("(01) Date"));
  EXPECT_EQ(list.text(6), QStringLiteral("(07) Cloud Sensor Temperature"));
  EXPECT_EQ(list.text(8), QStringLiteral("(09) Light"));
  EXPECT_EQ(list.text(23), QStringLiteral("(24) Relative Pressure"));
  EXPECT_FALSE(list.item(4).Enabled);
  EXPECT_EQ(list.item(4).Code, 5);
}

TEST(DataFileColumnList, MovesTicksAndResetThenOkOrCancel) {
  struct Case {
    const char* tag;
    std::function<void(DataFileColumnList&)> act;
    bool ok;                                    // OK, else Cancel
    int current;                                // the highlighted row afterwards
    const char* currentText;
    std::function<DataFileColumnTable()> want;  // the table afterwards
  };
  // Builds each expected table when the case runs: the written-back start table with rows a and b
  // exchanged whole, so name, code and tick move together.
  auto swapped = [](int a, int b) {
    return [a, b] {
      DataFileColumnTable t = startWrittenBack();
      std::swap(t[size_t(a)], t[size_t(b)]);
      return t;
    };
  };
  // moveUp and moveDown return false at either end, and the current row follows a moved row. The
  // number in the text follows the position, not the code, so Time moved up reads "(01) Time".
  const Case cases[] = {
      {"OK at once", [](DataFileColumnList&) {}, true, 0, "(01) Date", startWrittenBack},
      {"up on the first row", [](DataFileColumnList& l) { EXPECT_FALSE(l.moveUp()); }, true, 0, "(01) Date",
       startWrittenBack},
      {"down on the last row",
       [](DataFileColumnList& l) {
         l.setCurrent(23);
         EXPECT_FALSE(l.moveDown());
       },
       true, 23, "(24) Relative Pressure", startWrittenBack},
      {"Time up", [](DataFileColumnList& l) {
         l.setCurrent(1);
         EXPECT_TRUE(l.moveUp());
       },
       true, 0, "(01) Time", swapped(1, 2)},
      {"Time up twice: the second does nothing",
       [](DataFileColumnList& l) {
         l.setCurrent(1);
         l.moveUp();
         l.moveUp();
       },
       true, 0, "(01) Time", swapped(1, 2)},
      {"Date down twice",
       [](DataFileColumnList& l) {
         // Moving Date down twice rotates table rows 1 to 3 and leaves it current at position 2.
         l.moveDown();
         l.moveDown();
       },
       true, 2, "(03) Date",
       [] {
         DataFileColumnTable t = startWrittenBack();
         const DataFileColumn date = t[1];
         t[1] = t[2];
         t[2] = t[3];
         t[3] = date;
         return t;
       }},
      {"an unticked row down takes its tick and code along", [](DataFileColumnList& l) {
         // Moving the unticked row at position 4 down sends its tick and code to table row 6 and
         // brings row 6 up to row 5.
         l.setCurrent(4);
         l.moveDown();
       },
       true, 5, "(06) Brightness Condition", swapped(5, 6)},
      {"untick", [](DataFileColumnList& l) { l.setTicked(2, false); }, true, 0, "(01) Date",
       [] {
         DataFileColumnTable t = startWrittenBack();
         t[3].Enabled = false;
         return t;
       }},
      {"Time up, then Cancel",
       [](DataFileColumnList& l) {
         l.setCurrent(1);
         l.moveUp();
       },
       false, 0, "(01) Time", startTable},
      {"Reset", [](DataFileColumnList& l) {
         // reset drops the moves, the untick and the renamed row 9, and the current row returns to
         // 0.
         l.setCurrent(7);
         l.moveUp();
         l.setTicked(0, false);
         l.reset();
       },
       true, 0, "(01) Date", defaultDataFileColumns},
      {"Reset, then Cancel", [](DataFileColumnList& l) { l.reset(); }, false, 0, "(01) Date", startTable},
  };
  // Each case starts from a fresh table. Without commitTo (Cancel) the table stays as the start
  // table, leading blanks included.
  for (const Case& c : cases) {
    DataFileColumnTable table = startTable();
    DataFileColumnList list(table);
    c.act(list);
    EXPECT_EQ(list.current(), c.current) << c.tag;
    EXPECT_EQ(list.text(list.current()), QString::fromLatin1(c.currentText)) << c.tag;
    if (c.ok) list.commitTo(table);
    expectSameTable(table, c.want(), c.tag);
    // Entry 0 is not part of the table and stays untouched.
    EXPECT_TRUE(table[0].Name.isEmpty()) << c.tag;
  }
}

// The committed order is what the next list reads: Time first, still carrying its code 2.
TEST(DataFileColumnList, MovedOrderShowsOnTheNextOpening) {
  DataFileColumnTable table = defaultDataFileColumns();
  DataFileColumnList first(table);
  first.setCurrent(1);
  first.moveUp();
  first.commitTo(table);
  const DataFileColumnList again(table);
  EXPECT_EQ(again.text(0), QStringLiteral("(01) Time"));
  EXPECT_EQ(again.text(1), QStringLiteral("(02) Date"));
  EXPECT_EQ(again.item(0).Code, 2);
}

}  // namespace
