#pragma once
// The 48 fixed colours of the colour chooser and its keyboard moves, without
// any widget. Colours are references, 0x00BBGGRR. Swatch i lies in column
// i / 6 and row i % 6.

#include <array>
#include <optional>

#include "base/colours.h"

namespace vyk {

inline constexpr int kSwatchColumns = 8;
inline constexpr int kSwatchRows = 6;
inline constexpr int kSwatchCount = kSwatchColumns * kSwatchRows;

const std::array<ColourRef, kSwatchCount>& swatchColours();

// The first swatch (in index order) of that colour.
std::optional<int> findSwatch(ColourRef colour);

enum class SwatchMove { Left, Right, Up, Down };
// One column left / right within the row, one row up / down within the
// column, wrapping at the edges.
int moveSwatch(int index, SwatchMove move);

// The mark's colour round a label of that colour: white minus the colour,
// for colours 0 to 0xFFFFFF; black for any other (a system colour).
ColourRef complementColour(ColourRef colour);

}  // namespace vyk
