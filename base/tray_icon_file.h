#pragma once
// The notification-area icon's coloured picture: a 32 x 32 icon of 16
// colours whose glyph is painted in the cloud condition's colour, as the
// 766 bytes of an icon file. Built in memory; nothing is written to disk.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "base/colours.h"

namespace VykNimbrelBas {

// Every pair of "0"/"1" digits a, b becomes the byte 16 * a + b.
QByteArray BitsToPixelBytes(const QString& digits);

// The 32 glyph rows, bottom row first, one character a pixel.
const QStringList& IconGlyphRows();

// The whole icon file for the colour (red + 256 * green + 65536 * blue).
QByteArray IconFileBytes(vyk::ColourRef colour);

// The tip of the coloured icon: "Vyk_Nimbrel: CLEAR-DRY-DARK".
QString ConditionsTip(const QString& cloud, const QString& rain, const QString& light);

}  // namespace VykNimbrelBas
