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
const QStringList& iconGlyphRows();

// The whole icon file for the colour (red + 256 * green + 65536 * blue).
QByteArray iconFileBytes(vyk::ColourRef colour);

// The tip of the coloured icon: "Vyk_Nimbrel: CLEAR-DRY-DARK", cut to the
// tip field's 63 characters.
QString conditionsTip(const QString& cloud, const QString& rain, const QString& light);
constexpr int kTrayTipLength = 63;

// What the icon shows: TrayDefaultIcon is true once the program's own icon
// is up; TrayIconColour is the cloud colour the last update used.
struct TrayIconState {
  bool TrayDefaultIcon = false;
  vyk::ColourRef TrayIconColour = 0;
};
enum class TrayPicture {
  Keep,      // nothing changes
  Program,   // the program's own icon with the title tip
  Coloured,  // the glyph in the cloud colour with the conditions tip
};
// The update of the icon for a window that is (or is not) minimised and the
// cloud reading bar's colour; brings the state up to date. Minimised, a
// cleared (light grey) display shows the program's icon and any other colour
// the glyph in it, each only when the colour changed or the program's icon
// is not known to be up; otherwise the program's icon comes back once.
TrayPicture trayPictureFor(TrayIconState& state, bool minimised, vyk::ColourRef cloudColour);

// What a double click on the icon does: a minimised, maximised or hidden
// window is restored; a normal one is minimised when it is the program's
// active window (or none is active); with another window of the program
// active (a dialog) nothing happens.
enum class TrayDoubleClick { Restore, Minimise, None };
TrayDoubleClick trayDoubleClickFor(bool minimisedMaximisedOrHidden, bool windowActiveOrNoneActive);

}  // namespace VykNimbrelBas
