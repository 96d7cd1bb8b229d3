#pragma once
// Small rules of the settings panel, without any widget: the characters a
// record file name may hold, and the unsafe-level boxes of one magnitude
// (an unsafe level 2 makes level 3 unsafe too).

#include <QString>
#include <array>

namespace vyk {

// A record file name holds only "A" to "Z", "a" to "z", "0" to "9" and "_".
bool recordFileNameCharAccepted(QChar c);
// The typed key (character code) is taken: an accepted character or Backspace.
bool recordFileNameKeyAccepted(int keyAscii);
// Pasted or written text with every character the name may not hold removed.
QString recordFileNameFiltered(const QString& text);

// The values (0 clear, 1 ticked, 2 grey) of the three unsafe-level boxes
// after one of them changed: element 1 ticked ticks element 2.
using UnsafeBoxValues = std::array<int, 3>;
UnsafeBoxValues unsafeBoxesImplied(const UnsafeBoxValues& values);

}  // namespace vyk

#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>

namespace vyk {

// The top-left position of a window of that size kept within reach on one of
// the screens' available areas: on the screen that holds the stored position
// (or the first one), moved just enough that its top-left corner and 100 x 30
// pixels of the window lie inside it. No screen: the position as it is.
QPoint keepOnScreen(QPoint topLeft, QSize size, const QList<QRect>& screens);

}  // namespace vyk
