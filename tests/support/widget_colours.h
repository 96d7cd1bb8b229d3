#pragma once
// Reading a widget's colours the way the program states them: as colour
// references (red + 256 * green + 65536 * blue).

#include <QColor>
#include <QPalette>
#include <QWidget>

namespace vyk::test {

inline quint32 colourRefOf(const QColor& c) {
  return static_cast<quint32>(c.red()) | static_cast<quint32>(c.green()) << 8 | static_cast<quint32>(c.blue()) << 16;
}

// The back colour of a label, lamp or bar: its palette's window colour.
inline quint32 backColourOf(const QWidget* widget) { return colourRefOf(widget->palette().color(QPalette::Window)); }

}  // namespace vyk::test
