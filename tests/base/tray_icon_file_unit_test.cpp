/*
 * Checks the tray icon helpers. iconFileBytes builds an icon file in memory from a glyph of 32
 * rows of 32 '0'/'1' characters, packed by BitsToPixelBytes, with one colour in its palette.
 * conditionsTip builds the tray tooltip, and trayPictureFor picks the picture to show while
 * updating a TrayIconState. trayDoubleClickFor maps two flags to a double-click action.
 */
#include <gtest/gtest.h>

#include <QtEndian>

#include "base/tray_icon_file.h"

using namespace VykNimbrelBas;

// Each pair of characters becomes one byte, the first in the high four bits and the second in the
// low: "01" gives 1, "11" gives 17 and "10" gives 16, so 32 characters make 16 bytes.
TEST(TrayIconFile, BitsToPixelBytes) {
  const QByteArray bytes = BitsToPixelBytes(QStringLiteral("01111111111111111111111111111110"));
  ASSERT_EQ(bytes.size(), 16);
  EXPECT_EQ(bytes.at(0), 1);
  for (int i = 1; i < 15; ++i) EXPECT_EQ(bytes.at(i), 17) << i;
  EXPECT_EQ(bytes.at(15), 16);
}

TEST(TrayIconFile, GlyphHasThirtyTwoRowsOfThirtyTwoPixels) {
  ASSERT_EQ(iconGlyphRows().size(), 32);
  for (const QString& row : iconGlyphRows()) EXPECT_EQ(row.size(), 32) << qPrintable(row);
  EXPECT_EQ(iconGlyphRows().at(5), QStringLiteral("01111111111111100111111111111110"));
  EXPECT_EQ(iconGlyphRows().at(20), QStringLiteral("01111100000000000000000000111110"));
  EXPECT_EQ(iconGlyphRows().at(31), QStringLiteral("00000000000000000000000000000000"));
}

// The colour's low byte is red and its third byte blue, as 0x123456 shows (red 0x56, blue 0x12);
// the palette stores them as blue, green, red, then a zero byte.
TEST(TrayIconFile, IconBytesForAColour) {
  struct Case {
    qint32 colour;
    unsigned char blue, green, red;
  };
  for (const Case& c : {Case{255, 0, 0, 255}, Case{32768, 0, 128, 0}, Case{0x123456, 0x12, 0x34, 0x56}}) {
    const QByteArray f = iconFileBytes(c.colour);
    SCOPED_TRACE(c.colour);
    // The offsets below add up to 766 bytes: a 22-byte start, 40 bytes to the palette at 62, 16
    // four-byte palette entries to 126, 32 pixel rows of 16 bytes to 638, then a 128-byte mask.
    ASSERT_EQ(f.size(), 766);
    auto u16 = [&](int at) { return qFromLittleEndian<quint16>(f.constData() + at); };
    auto u32 = [&](int at) { return qFromLittleEndian<quint32>(f.constData() + at); };
    EXPECT_EQ(u16(0), 0);
    EXPECT_EQ(u16(2), 1);
    EXPECT_EQ(u16(4), 1);
    EXPECT_EQ(quint8(f.at(6)), 32);
    EXPECT_EQ(quint8(f.at(7)), 32);
    EXPECT_EQ(quint8(f.at(8)), 16);
    EXPECT_EQ(u32(14), 744u);
    EXPECT_EQ(u32(18), 22u);
    EXPECT_EQ(u32(22), 40u);
    EXPECT_EQ(u32(30), 64u);
    EXPECT_EQ(u16(36), 4);
    EXPECT_EQ(u32(42), 640u);
    // Palette: entry 0 black, entry 1 the colour (blue, green, red, 0), the rest black.
    EXPECT_EQ(f.mid(62, 4), QByteArray(4, '\0'));
    EXPECT_EQ(quint8(f.at(66)), c.blue);
    EXPECT_EQ(quint8(f.at(67)), c.green);
    EXPECT_EQ(quint8(f.at(68)), c.red);
    EXPECT_EQ(f.at(69), 0);
    EXPECT_EQ(f.mid(70, 56), QByteArray(56, '\0'));
    // First (bottom) pixel row all black; the second the framed fill; mask all 0.
    EXPECT_EQ(f.mid(126, 16), QByteArray(16, '\0'));
    EXPECT_EQ(f.mid(142, 16), BitsToPixelBytes(QStringLiteral("01111111111111111111111111111110")));
    EXPECT_EQ(f.mid(638), QByteArray(128, '\0'));
  }
}

// The tip is the program name, then the three texts upper-cased and joined by hyphens.
TEST(TrayIconFile, ConditionsTip) {
  EXPECT_EQ(conditionsTip(QStringLiteral("Clear"), QStringLiteral("Dry"), QStringLiteral("Dark")),
            QStringLiteral("Vyk_Nimbrel: CLEAR-DRY-DARK"));
}

// A tip longer than kTrayTipLength is cut to exactly that length, keeping its start.
TEST(TrayIconFile, ALongConditionsTipIsCutToTheTipField) {
  const QString tip = conditionsTip(QString(30, QLatin1Char('c')), QString(30, QLatin1Char('r')), QStringLiteral("Dark"));
  EXPECT_EQ(tip.size(), kTrayTipLength);
  EXPECT_TRUE(tip.startsWith(QStringLiteral("Vyk_Nimbrel: CCC")));
}

// Keep results whenever TrayDefaultIcon is already set and either the window is not minimised or
// the colour matches TrayIconColour. Otherwise, a restored window or a grey cloud gives Program
// and sets the flag, storing grey when minimised. Any other colour gives Coloured and stores that
// colour, leaving the flag as it was.
TEST(TrayIconFile, PictureOverWindowStateColourAndWhatIsUp) {
  using P = TrayPicture;
  constexpr vyk::ColourRef grey = vyk::kColourLightGrey, green = vyk::kColourGreen, red = 255;
  struct Case {
    const char* what;
    TrayIconState before;
    bool minimised;
    vyk::ColourRef cloud;
    P picture;
    TrayIconState after;
  };
  const Case cases[] = {
      {"restored after a resize", {false, green}, false, green, P::Program, {true, green}},
      {"restored, own icon up", {true, green}, false, red, P::Keep, {true, green}},
      {"minimised before any reading", {false, 0}, true, grey, P::Program, {true, grey}},
      {"minimised, grey again", {true, grey}, true, grey, P::Keep, {true, grey}},
      {"minimised with a reading", {true, grey}, true, green, P::Coloured, {true, green}},
      {"minimised, same colour, own icon up", {true, green}, true, green, P::Keep, {true, green}},
      {"after a resize the same colour redraws", {false, green}, true, green, P::Coloured, {false, green}},
      {"a new colour", {false, green}, true, red, P::Coloured, {false, red}},
      {"the display cleared", {false, red}, true, grey, P::Program, {true, grey}},
  };
  for (const Case& c : cases) {
    TrayIconState state = c.before;
    EXPECT_EQ(trayPictureFor(state, c.minimised, c.cloud), c.picture) << c.what;
    EXPECT_EQ(state.TrayDefaultIcon, c.after.TrayDefaultIcon) << c.what;
    EXPECT_EQ(state.TrayIconColour, c.after.TrayIconColour) << c.what;
  }
}

// The first flag alone decides Restore; without it, the second gives Minimise, and neither gives
// None.
TEST(TrayIconFile, DoubleClickRestoresOrMinimises) {
  EXPECT_EQ(trayDoubleClickFor(true, true), TrayDoubleClick::Restore);
  EXPECT_EQ(trayDoubleClickFor(true, false), TrayDoubleClick::Restore);
  EXPECT_EQ(trayDoubleClickFor(false, true), TrayDoubleClick::Minimise);
  EXPECT_EQ(trayDoubleClickFor(false, false), TrayDoubleClick::None);
}
