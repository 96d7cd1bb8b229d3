#pragma once
// The colours the program paints with, as colour references: red + 256 *
// green + 65536 * blue (laid out 0x00BBGGRR), the 32-bit form the settings,
// the status lines and the lamps use. One set, one type; no widget needed.

#include <cstdint>

namespace vyk {

using ColourRef = std::int32_t;

inline constexpr ColourRef kColourRed = 255;             // 0x0000FF: problems, status codes, UNSAFE
inline constexpr ColourRef kColourGreen = 32768;         // 0x008000: successful checks
inline constexpr ColourRef kColourBrightGreen = 65280;   // 0x00FF00: the status light when SAFE
inline constexpr ColourRef kColourDarkBlue = 8388608;    // 0x800000: information
inline constexpr ColourRef kColourBlue = 16711680;       // 0xFF0000: the sensor lamp of a healthy cycle
inline constexpr ColourRef kColourGrey = 12632256;       // 0xC0C0C0: lamps at rest, status light after Start
inline constexpr ColourRef kColourLightGrey = 14737632;  // 0xE0E0E0: blank reading bars
inline constexpr ColourRef kColourOrange = 33023;        // 0x0080FF: the sensor lamp of a skipped period

}  // namespace vyk
