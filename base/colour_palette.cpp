/*
 * Holds the chooser's 48 colours and maps between colours, swatch indices and keyboard moves. The
 * table below is written row by row, but indices run column by column (column * 6 + row), so
 * findSwatch and moveSwatch split an index the same way.
 */
#include "base/colour_palette.h"

namespace vyk {
namespace {

// Rows of the palette as written in blue, green, red order; columns 0 to 7:
// grey ramp, red, orange, yellow, green, cyan, blue, magenta.
constexpr ColourRef kRows[kSwatchRows][kSwatchColumns] = {
    {0xFFFFFF, 0xC0C0FF, 0xC0E0FF, 0xC0FFFF, 0xC0FFC0, 0xFFFFC0, 0xFFC0C0, 0xFFC0FF},
    {0xE0E0E0, 0x8080FF, 0x80C0FF, 0x80FFFF, 0x80FF80, 0xFFFF80, 0xFF8080, 0xFF80FF},
    {0xC0C0C0, 0x0000FF, 0x0080FF, 0x00FFFF, 0x00FF00, 0xFFFF00, 0xFF0000, 0xFF00FF},
    {0x808080, 0x0000C0, 0x0040C0, 0x00C0C0, 0x00C000, 0xC0C000, 0xC00000, 0xC000C0},
    {0x404040, 0x000080, 0x004080, 0x008080, 0x008000, 0x808000, 0x800000, 0x800080},
    {0x000000, 0x000040, 0x404080, 0x004040, 0x004000, 0x404000, 0x400000, 0x400040},
};

}  // namespace

const std::array<ColourRef, kSwatchCount>& swatchColours() {
  // Built once, on the first call, as a function-local static; the transpose puts indices 0..5 in
  // column 0, top to bottom.
  static const std::array<ColourRef, kSwatchCount> colours = [] {
    std::array<ColourRef, kSwatchCount> c{};
    for (int column = 0; column < kSwatchColumns; ++column)
      for (int row = 0; row < kSwatchRows; ++row) c[static_cast<std::size_t>(column * kSwatchRows + row)] = kRows[row][column];
    return c;
  }();
  return colours;
}

std::optional<int> findSwatch(ColourRef colour) {
  const auto& c = swatchColours();
  for (int i = 0; i < kSwatchCount; ++i)
    if (c[static_cast<std::size_t>(i)] == colour) return i;
  return std::nullopt;
}

int moveSwatch(int index, SwatchMove move) {
  // Example: index 13 is column 2, row 1; Left gives column 1, so index 7; Up gives row 0, so
  // index 12.
  int column = index / kSwatchRows;
  int row = index - kSwatchRows * column;
  switch (move) {
    case SwatchMove::Left: column = column == 0 ? kSwatchColumns - 1 : column - 1; break;
    case SwatchMove::Right: column = column == kSwatchColumns - 1 ? 0 : column + 1; break;
    case SwatchMove::Up: row = row == 0 ? kSwatchRows - 1 : row - 1; break;
    case SwatchMove::Down: row = row == kSwatchRows - 1 ? 0 : row + 1; break;
  }
  return kSwatchRows * column + row;
}

ColourRef complementColour(ColourRef colour) {
  // Inside the range the subtraction never goes negative: 0x0000FF gives 0xFFFF00.
  if (colour < 0 || colour > 0xFFFFFF) return 0;
  return 0xFFFFFF - colour;
}

}  // namespace vyk
