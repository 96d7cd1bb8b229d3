// The helpers of shell/helpers.h that touch colours and widgets; they belong
// to the window library, the rest of helpers.h to the core.

#include "shell/helpers.h"

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace vyk {

QColor colorFromRef(quint32 ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

quint32 colorToRef(const QColor& c) {
  return static_cast<quint32>(c.red()) + 256u * static_cast<quint32>(c.green()) +
         65536u * static_cast<quint32>(c.blue());
}

QColor backColour(const QWidget* widget) { return widget->palette().color(QPalette::Window); }

quint32 backColourRef(const QWidget* widget) { return colorToRef(backColour(widget)); }

void setBackColour(QWidget* widget, const QColor& colour) {
  if (!widget) return;
  widget->setAutoFillBackground(true);
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, colour);
  widget->setPalette(p);
}

void setBackColourRef(QWidget* widget, quint32 ref) { setBackColour(widget, colorFromRef(ref)); }

void setLabelText(QLabel* label, const QString& text, quint32 colour) {
  if (!label) return;
  QPalette p = label->palette();
  p.setColor(QPalette::WindowText, colorFromRef(colour));
  label->setPalette(p);
  label->setText(text);
}

}  // namespace vyk
