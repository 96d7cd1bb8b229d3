#pragma once
// How long a test may wait for something to cross the serial line: the
// characters at the line's speed (10 bits each), times a margin for a busy
// machine, plus a floor for the turns of the event loop and the simulated
// unit's thread. Under AddressSanitizer everything runs several times slower,
// so the margin and the floor grow. A budget guards against a hang and is
// never a measure of speed: a wait ends as soon as its condition holds.
//
//   waitUntil(done, lineBudgetMs(exchangeCharacters(100)));          // a full run
//   waitUntil(failed, lineBudgetMs(kEndBlockCharacters, 9600, replyTimeoutMs));

#include <cmath>

namespace vyk::test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kUnderSanitizer = true;
#else
inline constexpr bool kUnderSanitizer = false;
#endif
#else
inline constexpr bool kUnderSanitizer = false;
#endif

// The line speed of the unit's link unless a test sets another.
inline constexpr int kLineBaud = 9600;
inline constexpr int kBitsPerCharacter = 10;
inline constexpr int kLineMargin = kUnderSanitizer ? 12 : 4;
inline constexpr int kLineFloorMs = kUnderSanitizer ? 9000 : 3000;

// A reply block or the end block of an answer.
inline constexpr int kBlockCharacters = 15;
// The longest exchange with the unit: a command of up to five characters
// and its "!", and an answer of up to four reply blocks and the end block.
inline constexpr int kLongestExchangeCharacters = 6 + 5 * kBlockCharacters;

// The characters of this many exchanges, each counted as the longest.
inline constexpr long exchangeCharacters(long exchanges) { return exchanges * kLongestExchangeCharacters; }

// Milliseconds to allow for `characters` to cross the line at `baud`, on top
// of `plusMs` that must pass whatever the line does (a reply time-out the
// wait includes, say).
inline int lineBudgetMs(long characters, int baud = kLineBaud, int plusMs = 0) {
  const double lineMs = static_cast<double>(characters) * kBitsPerCharacter * 1000.0 / baud;
  return static_cast<int>(std::ceil(lineMs * kLineMargin)) + kLineFloorMs + plusMs;
}

}  // namespace vyk::test
