#pragma once
// Writes a picture to an image file through the FreeImage library (loaded by
// FreeImageLibrary). The picture is handed over as rows of 32-bit pixels
// 0xffRRGGBB, top row first (the layout of QImage::Format_RGB32); the file
// holds it at 24 bits per pixel. The file is replaced atomically: the image
// is encoded in memory, written to a temporary file in the same folder and
// renamed over the old one, so a viewer never sees half an image and a
// failed write leaves the last good image in place.

#include <QByteArray>
#include <QString>

namespace vyk::platform {

enum class ImageWriteResult {
  Written,
  Failed,          // the library refused, or the file could not be written
  LibraryMissing,  // the library (or one of its entries) is not loaded
};

struct ImagePixels {
  const unsigned char* bits = nullptr;
  int width = 0;
  int height = 0;
  int bytesPerLine = 0;
};

// Encodes the picture with FreeImage's format code and save flags
// (2 JPEG, 13 PNG; for JPEG 128 superb, 256 good, 512 normal quality).
ImageWriteResult encodeImage(const ImagePixels& pixels, int format, int flags, QByteArray* encoded, QString* error);

// Encodes and writes the file. An empty path fails (no image lands in the
// working folder by accident).
ImageWriteResult writeImageFile(const QString& path, const ImagePixels& pixels, int format, int flags, QString* error);

}  // namespace vyk::platform
