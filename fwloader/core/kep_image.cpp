/*
 * Checks a firmware image's size and splits it into its two halves, either from bytes already read
 * or from a file. readImageFile reads at most a bounded number of bytes, refuses an oversized file
 * itself and leaves the remaining checks and the split to splitImage. Every refusal returns
 * nothing and, when error is given, a reason prefixed with the name or path.
 */
#include "fwloader/core/kep_image.h"

#include <QFile>

namespace vyk::fwloader {

std::optional<KepImage> splitImage(const QByteArray& bytes, const QString& name, QString* error) {
  const qsizetype size = bytes.size();
  // The error pointer may be null; the reason is then dropped, but the refusal still returns
  // nothing.
  auto refuse = [&](const QString& why) -> std::optional<KepImage> {
    if (error) *error = name + QStringLiteral(": ") + why;
    return std::nullopt;
  };
  if (size < 2)
    return refuse(QStringLiteral("the file has %1 byte%2; a firmware image has at least 2 bytes")
                      .arg(size)
                      .arg(size == 1 ? QString() : QStringLiteral("s")));
  if (size % 2 != 0)
    return refuse(QStringLiteral("the file has %1 bytes, an odd number; a firmware image has an even number of bytes")
                      .arg(size));
  // Example: 131072 bytes gives halves of 65536, one more than the two count bytes can express, so
  // it is refused.
  if (size / 2 > kMaxHalfLength)
    return refuse(QStringLiteral("the file has %1 bytes; a firmware image has at most %2 bytes")
                      .arg(size)
                      .arg(2 * kMaxHalfLength));
  KepImage image;
  // Half A is the first size/2 bytes and half B the rest; the even size makes them equally long.
  image.halfA = bytes.left(size / 2);
  image.halfB = bytes.mid(size / 2);
  return image;
}

std::optional<KepImage> readImageFile(const QString& path, QString* error) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    if (error) *error = path + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
  }
  // One byte more than the largest image is enough to refuse a longer file
  // without reading all of it.
  const QByteArray bytes = file.read(2 * qint64(kMaxHalfLength) + 2);
  // A read error is reported with the system's reason rather than splitting a partial buffer.
  if (file.error() != QFileDevice::NoError) {
    if (error) *error = path + QStringLiteral(": ") + file.errorString();
    return std::nullopt;
  }
  // Anything read past 131070 bytes means the file is longer than the largest image; the message
  // uses file.size(), the whole file's length, not the count read.
  if (bytes.size() > 2 * kMaxHalfLength) {
    if (error)
      *error = path + QStringLiteral(": the file has %1 bytes; a firmware image has at most %2 bytes")
                          .arg(file.size())
                          .arg(2 * kMaxHalfLength);
    return std::nullopt;
  }
  return splitImage(bytes, path, error);
}

}  // namespace vyk::fwloader
