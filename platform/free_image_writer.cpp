/*
 * Turns top-down rows of 32-bit pixels into a 24-bit FreeImage bitmap, encodes it in memory and
 * hands back the bytes; writeImageFile then replaces the file through writeFileAtomically. The
 * entries are looked up again on each call through FreeImageLibrary::symbol. So when the library
 * is not initialised, the result is LibraryMissing before any pixel is read. Once made, the bitmap
 * and the memory stream are released on every path.
 */
#include "platform/free_image_writer.h"

#include <FreeImage.h>

#include <cstring>

#include "platform/atomic_file.h"
#include "platform/free_image.h"

namespace vyk::platform {
namespace {

// The library's entries, looked up in the loaded library.
struct Entries {
  decltype(&FreeImage_Allocate) allocate = nullptr;
  decltype(&FreeImage_GetScanLine) scanLine = nullptr;
  decltype(&FreeImage_Unload) unload = nullptr;
  decltype(&FreeImage_OpenMemory) openMemory = nullptr;
  decltype(&FreeImage_SaveToMemory) saveToMemory = nullptr;
  decltype(&FreeImage_AcquireMemory) acquireMemory = nullptr;
  decltype(&FreeImage_CloseMemory) closeMemory = nullptr;

  bool load(QString* error) {
    if (!FreeImageLibrary::isInitialised()) {
      if (error) *error = QStringLiteral("the image library is not loaded");
      return false;
    }
    bool ok = true;
    // A missing entry sets ok to false but the search goes on, so error ends up naming the last
    // entry that is missing.
    const auto find = [&](auto& entry, const char* name) {
      // The pointer type is taken from the entry's own declared type, so one lambda serves all
      // seven lookups.
      entry = reinterpret_cast<std::remove_reference_t<decltype(entry)>>(FreeImageLibrary::symbol(name));
      if (!entry) {
        ok = false;
        if (error) *error = QStringLiteral("the image library has no %1").arg(QLatin1String(name));
      }
    };
    find(allocate, "FreeImage_Allocate");
    find(scanLine, "FreeImage_GetScanLine");
    find(unload, "FreeImage_Unload");
    find(openMemory, "FreeImage_OpenMemory");
    find(saveToMemory, "FreeImage_SaveToMemory");
    find(acquireMemory, "FreeImage_AcquireMemory");
    find(closeMemory, "FreeImage_CloseMemory");
    return ok;
  }
};

}  // namespace

ImageWriteResult encodeImage(const ImagePixels& pixels, int format, int flags, QByteArray* encoded, QString* error) {
  Entries fi;
  if (!fi.load(error)) return ImageWriteResult::LibraryMissing;
  // Each row must hold 4 bytes per pixel: width 100 needs bytesPerLine of at least 400, and
  // anything more is row padding.
  if (!pixels.bits || pixels.width < 1 || pixels.height < 1 || pixels.bytesPerLine < 4 * pixels.width) {
    if (error) *error = QStringLiteral("no picture to write");
    return ImageWriteResult::Failed;
  }
  FIBITMAP* dib = fi.allocate(pixels.width, pixels.height, 24, FI_RGBA_RED_MASK, FI_RGBA_GREEN_MASK, FI_RGBA_BLUE_MASK);
  if (!dib) {
    if (error) *error = QStringLiteral("the image library could not make a %1 x %2 picture").arg(pixels.width).arg(pixels.height);
    return ImageWriteResult::Failed;
  }
  // FreeImage keeps the bottom row first.
  for (int y = 0; y < pixels.height; ++y) {
    // Widened before the multiply, so a large height times the row length does not overflow int.
    const unsigned char* from = pixels.bits + static_cast<size_t>(y) * pixels.bytesPerLine;
    BYTE* to = fi.scanLine(dib, pixels.height - 1 - y);
    for (int x = 0; x < pixels.width; ++x) {
      quint32 argb;
      // memcpy reads the pixel as a native 32-bit value whatever its alignment; the shifts take R,
      // G and B from 0xffRRGGBB and drop the alpha byte.
      std::memcpy(&argb, from + 4 * x, 4);
      to[3 * x + FI_RGBA_RED] = static_cast<BYTE>(argb >> 16);
      to[3 * x + FI_RGBA_GREEN] = static_cast<BYTE>(argb >> 8);
      to[3 * x + FI_RGBA_BLUE] = static_cast<BYTE>(argb);
    }
  }
  ImageWriteResult result = ImageWriteResult::Failed;
  // Null and 0 open an empty stream, which the library grows as it saves.
  if (FIMEMORY* memory = fi.openMemory(nullptr, 0)) {
    BYTE* data = nullptr;
    DWORD size = 0;
    // SaveToMemory returns 1 on success; an empty buffer from AcquireMemory counts as a failure
    // too.
    if (fi.saveToMemory(static_cast<FREE_IMAGE_FORMAT>(format), dib, memory, flags) == 1 &&
        fi.acquireMemory(memory, &data, &size) && data && size > 0) {
      *encoded = QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
      result = ImageWriteResult::Written;
    } else if (error) {
      *error = QStringLiteral("the image library could not encode the picture (format %1, flags %2)").arg(format).arg(flags);
    }
    fi.closeMemory(memory);
  } else if (error) {
    *error = QStringLiteral("the image library could not open a memory stream");
  }
  fi.unload(dib);
  return result;
}

ImageWriteResult writeImageFile(const QString& path, const ImagePixels& pixels, int format, int flags, QString* error) {
  QByteArray encoded;
  const ImageWriteResult encodedResult = encodeImage(pixels, format, flags, &encoded, error);
  if (encodedResult != ImageWriteResult::Written) return encodedResult;
  // Checked after encoding, so an encoding failure is reported before a missing path.
  if (path.isEmpty()) {
    if (error) *error = QStringLiteral("no image folder is set");
    return ImageWriteResult::Failed;
  }
  return writeFileAtomically(path, encoded, error) ? ImageWriteResult::Written : ImageWriteResult::Failed;
}

}  // namespace vyk::platform
