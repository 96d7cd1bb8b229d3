#pragma once
// The loader window's field rules and texts, without widgets.

#include <QLocale>
#include <QString>

namespace vyk::fwloader {

inline constexpr int kTimeoutMinMs = 2000;
inline constexpr int kTimeoutMaxMs = 60000;

// The time-out field's rule, run on every change of its text: a number above
// 60000 becomes "60000", then a number below 2000 or a text that is no number
// becomes "2000"; anything else stays as typed.
QString clampTimeoutText(const QString& text);
// The milliseconds of a field text (clamped first), rounded to whole ones.
int timeoutMilliseconds(const QString& text);

// The progress caption: the share of half B sent as a whole percentage, "%",
// four blanks, then the seconds since the handshake with three decimals in
// the locale's decimal separator, and "s" ("42%    12.345s").
QString progressText(int indexB, int halfLength, double elapsedMs, const QLocale& locale = QLocale());

// The window caption for a version: "Autoreset KEP File Loader (v2.22.005)".
QString loaderTitle(int major, int minor, int revision);

// Window positions are stored in twips: 15 to the pixel on a 96 dpi screen.
inline constexpr int kTwipsPerPixel = 15;

}  // namespace vyk::fwloader
