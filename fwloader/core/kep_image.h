#pragma once
// A firmware image file ("*.kep") split into the two halves the boot loader
// asks for: the first half A, the second half B, sent as pairs (A[i], B[i])
// after the two count bytes of the half length.
//
// Only images the transfer can carry whole are accepted: at least 2 bytes,
// an even number of them, and at most 65535 bytes per half (the count goes in
// two bytes). Anything else is refused with a reason before the port is
// touched, so the transfer never reads past the image.

#include <QByteArray>
#include <QString>
#include <optional>

namespace vyk::fwloader {

inline constexpr int kMaxHalfLength = 65535;

struct KepImage {
  QByteArray halfA;
  QByteArray halfB;
  int halfLength() const { return static_cast<int>(halfA.size()); }
  // The two count bytes, high byte first.
  unsigned char countHigh() const { return static_cast<unsigned char>(halfLength() / 256); }
  unsigned char countLow() const { return static_cast<unsigned char>(halfLength() % 256); }
};

// Splits an image's bytes. On refusal returns nothing and sets *error to a
// reason that starts with `name` (the file's path, for the message).
std::optional<KepImage> splitImage(const QByteArray& bytes, const QString& name, QString* error);

// Reads the file whole and splits it; a file that cannot be read is refused
// with the system's reason.
std::optional<KepImage> readImageFile(const QString& path, QString* error);

}  // namespace vyk::fwloader
