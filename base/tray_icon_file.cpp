/*
 * Builds the tray picture as the bytes of an ICO file holding one 32 by 32 image of 4 bits per
 * pixel: a fixed table of digit rows picks palette entry 0 or 1, and entry 1 takes the given
 * colour. conditionsTip makes the tray tip text, and trayPictureFor decides the tray picture from
 * the window state and colour, remembering its last choice in TrayIconState. trayDoubleClickFor
 * maps the window state to the action a double-click takes.
 */
#include "base/tray_icon_file.h"

#include <QtEndian>

namespace VykNimbrelBas {
namespace {

// ICO and bitmap fields are little-endian, hence these helpers.
void put16(QByteArray& out, quint16 v) {
  char b[2];
  qToLittleEndian(v, b);
  out.append(b, 2);
}

void put32(QByteArray& out, quint32 v) {
  char b[4];
  qToLittleEndian(v, b);
  out.append(b, 4);
}

QStringList glyphRows() {
  const QString edge = QStringLiteral("00000000000000000000000000000000");
  struct Row {
    int count;
    const char* pixels;
  };
  const Row rows[] = {
      {1, nullptr},
      {4, "01111111111111111111111111111110"},
      {1, "01111111111111100111111111111110"},
      {1, "01111111111111000011111111111110"},
      {1, "01111111111110000001111111111110"},
      {1, "01111111111110011001111111111110"},
      {2, "01111111111100111100111111111110"},
      {1, "01111111111001111110011111111110"},
      {1, "01111111111001100110011111111110"},
      {2, "01111111110011000011001111111110"},
      {1, "01111111100111000011100111111110"},
      {1, "01111111100111100111100111111110"},
      {2, "01111111001111111111110011111110"},
      {1, "01111110000000000000000001111110"},
      {1, "01111100000000000000000000111110"},
      {2, "01111111111111111111111111111110"},
      {2, "01111111110000000000001111111110"},
      {2, "01111111111111111111111111111110"},
      {2, "01111111111100000000111111111110"},
      {2, "01111111111111111111111111111110"},
      {1, nullptr},
  };
  QStringList out;
  for (const Row& r : rows)
    for (int i = 0; i < r.count; ++i) out << (r.pixels ? QString::fromLatin1(r.pixels) : edge);
  return out;
}

}  // namespace

QByteArray BitsToPixelBytes(const QString& digits) {
  QByteArray out;
  // Each pair of digits makes one byte, the first digit as the high nibble, so a 32-digit row
  // gives 16 bytes; an odd last digit is dropped.
  for (int i = 0; i + 1 < digits.size(); i += 2) {
    const int a = digits.at(i).digitValue();
    const int b = digits.at(i + 1).digitValue();
    out.append(static_cast<char>(16 * a + b));
  }
  return out;
}

const QStringList& iconGlyphRows() {
  // Built on the first call and shared by every later one.
  static const QStringList rows = glyphRows();
  return rows;
}

QByteArray iconFileBytes(vyk::ColourRef colour) {
  QByteArray out;
  // 766 = the 22 bytes of header and entry plus the 744 bytes of the image.
  out.reserve(766);
  // File header and the one directory entry.
  put16(out, 0);
  // Resource type 1 is an icon, followed by a count of one image.
  put16(out, 1);
  put16(out, 1);
  // Width 32, height 32, 16 palette colours, then the reserved byte.
  out.append(char(32)).append(char(32)).append(char(16)).append(char(0));
  put16(out, 0);
  put16(out, 0);
  // 744 = 40 bytes of image header + 64 of palette + 512 of pixels + 128 of mask; the image starts
  // at 22 = 6 bytes of file header + 16 of directory entry.
  put32(out, 744);
  put32(out, 22);
  // Image header: 32 wide, 64 high (colour rows and mask rows), 4 bits.
  put32(out, 40);
  put32(out, 32);
  put32(out, 64);
  put16(out, 1);
  put16(out, 4);
  put32(out, 0);
  // 640 = 512 bytes of pixels + 128 bytes of mask.
  put32(out, 640);
  for (int i = 0; i < 4; ++i) put32(out, 0);
  // Palette: entry 1 is the colour, every other entry black.
  const quint32 c = static_cast<quint32>(colour);
  for (int entry = 0; entry < 16; ++entry) {
    if (entry == 1) {
      // The colour's bytes go from the high byte down: bits 16 to 23, then 8 to 15, then 0 to 7,
      // then a zero byte.
      out.append(static_cast<char>((c >> 16) & 0xff));
      out.append(static_cast<char>((c >> 8) & 0xff));
      out.append(static_cast<char>(c & 0xff));
      out.append(char(0));
    } else {
      out.append(4, char(0));
    }
  }
  for (const QString& row : iconGlyphRows()) out.append(BitsToPixelBytes(row));
  // 128 = 32 rows of 32 one-bit pixels, 4 bytes per row.
  out.append(128, char(0));  // mask: every pixel opaque
  return out;
}

QString conditionsTip(const QString& cloud, const QString& rain, const QString& light) {
  return (QStringLiteral("Vyk_Nimbrel: ") + cloud.toUpper() + QLatin1Char('-') + rain.toUpper() + QLatin1Char('-') +
          light.toUpper())
      .left(kTrayTipLength);
}

TrayPicture trayPictureFor(TrayIconState& state, bool minimised, vyk::ColourRef cloudColour) {
  if (!minimised) {
    // While not minimised, only the first call after TrayDefaultIcon was false asks for the
    // program picture; later calls keep it.
    if (state.TrayDefaultIcon) return TrayPicture::Keep;
    state.TrayDefaultIcon = true;
    return TrayPicture::Program;
  }
  // Minimised with an unchanged colour and the default flag set keeps the picture; otherwise the
  // colour is stored, and light grey gives the program picture while any other colour gives a
  // coloured one. This code never clears TrayDefaultIcon.
  if (cloudColour == state.TrayIconColour && state.TrayDefaultIcon) return TrayPicture::Keep;
  state.TrayIconColour = cloudColour;
  if (cloudColour != vyk::kColourLightGrey) return TrayPicture::Coloured;
  state.TrayDefaultIcon = true;
  return TrayPicture::Program;
}

TrayDoubleClick trayDoubleClickFor(bool minimisedMaximisedOrHidden, bool windowActiveOrNoneActive) {
  if (minimisedMaximisedOrHidden) return TrayDoubleClick::Restore;
  return windowActiveOrNoneActive ? TrayDoubleClick::Minimise : TrayDoubleClick::None;
}

}  // namespace VykNimbrelBas
