// The colour chooser's palette and keyboard moves.

#include <gtest/gtest.h>

#include <QSet>

#include "base/colour_palette.h"

namespace vyk {
namespace {

// Swatches are indexed column by column, six to a column: white is 0, black is 5 and the next
// column starts at 6. findSwatch inverts the table and gives no value for a colour outside it.
TEST(ColourPalette, SwatchesByColumnAndRow) {
  const auto& c = swatchColours();
  QSet<ColourRef> distinct(c.begin(), c.end());
  EXPECT_EQ(distinct.size(), kSwatchCount);
  struct Case {
    ColourRef colour;
    int index;
  };
  const Case cases[] = {{0xFFFFFF, 0}, {0x000000, 5}, {0xC0C0FF, 6}, {0x404080, 17}, {0x400040, 47}, {0x00FF00, 26}};
  for (const Case& k : cases) {
    EXPECT_EQ(c[static_cast<std::size_t>(k.index)], k.colour) << k.index;
    EXPECT_EQ(findSwatch(k.colour), k.index) << k.colour;
  }
  EXPECT_EQ(findSwatch(0x123456), std::nullopt);
}

// Up and Down move by one and wrap inside the column of six, so 0 Up is 5 and 47 Down is 42. Left
// and Right move by six and wrap to the same row at the other end, so 0 Left is 42 and 47 Right is
// 5.
TEST(ColourPalette, ArrowMovesWrap) {
  using M = SwatchMove;
  struct Case {
    int from;
    M move;
    int to;
  };
  const Case cases[] = {{0, M::Left, 42}, {0, M::Up, 5},   {47, M::Right, 5}, {47, M::Down, 42},
                        {8, M::Left, 2},  {8, M::Right, 14}, {8, M::Up, 7},    {8, M::Down, 9}};
  for (const Case& c : cases) EXPECT_EQ(moveSwatch(c.from, c.move), c.to) << c.from << " " << int(c.move);
}

// The complement flips every bit of the 24-bit colour, so 0x404080 gives 0xBFBF7F. A value with
// the top bit set, a system colour, gives 0.
TEST(ColourPalette, ComplementOfTheLabelColour) {
  EXPECT_EQ(complementColour(0xFFFFFF), 0);
  EXPECT_EQ(complementColour(0), 0xFFFFFF);
  EXPECT_EQ(complementColour(0x404080), 0xBFBF7F);
  EXPECT_EQ(complementColour(static_cast<ColourRef>(0x80000005u)), 0);  // a system colour
}

}  // namespace
}  // namespace vyk
