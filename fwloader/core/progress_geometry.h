#pragma once
// Where the progress bar control draws, in pixels of its inner area.

#include <QtGlobal>
#include <optional>

namespace vyk::fwloader {

// The filled bar covers the columns 0 .. width-1 of the inner area, width =
// innerWidth × value / (max − min), rounded (halves to even) and cut to the
// area; 0 for a negative result. Nothing when max equals min: no bar is
// drawn then. The bar's right edge uses value itself, not value − min.
std::optional<int> progressFillWidth(int innerWidth, qint32 value, qint32 min, qint32 max);

// The caption's top edge: (inner height − text height), halved toward zero.
int captionTop(int innerHeight, int textHeight);

}  // namespace vyk::fwloader
