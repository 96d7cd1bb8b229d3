// The helpers of shell/helpers.h that touch colours and widgets; they belong
// to the window library, the rest of helpers.h to the core.

#include "shell/helpers.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

namespace vyk {

qint32 CheckBoxValue(const QCheckBox* box) {
  if (!box) return 0;
  switch (box->checkState()) {
    case Qt::Checked:
      return 1;
    case Qt::PartiallyChecked:
      return 2;
    default:
      return 0;
  }
}

void setCheckBoxValue(QCheckBox* box, qint32 value) {
  box->setCheckState(value == 1 ? Qt::Checked : value == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

bool CheckBoxTicked(const QCheckBox* box) { return CheckValueToBool(CheckBoxValue(box)); }

QColor colorFromRef(ColourRef ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

ColourRef colorToRef(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

QColor backColour(const QWidget* widget) { return widget->palette().color(QPalette::Window); }

ColourRef backColourRef(const QWidget* widget) { return colorToRef(backColour(widget)); }

void setBackColour(QWidget* widget, const QColor& colour) {
  if (!widget) return;
  widget->setAutoFillBackground(true);
  QPalette p = widget->palette();
  p.setColor(QPalette::Window, colour);
  widget->setPalette(p);
}

void setBackColourRef(QWidget* widget, ColourRef ref) { setBackColour(widget, colorFromRef(ref)); }

void setLabelText(QLabel* label, const QString& text, ColourRef colour) {
  if (!label) return;
  // Status lines are shown again with every character received: what is
  // already shown is not set again.
  const QColor c = colorFromRef(colour);
  const QPalette& shown = label->palette();
  if (!shown.isBrushSet(QPalette::Active, QPalette::WindowText) || shown.color(QPalette::WindowText) != c) {
    QPalette p = shown;
    p.setColor(QPalette::WindowText, c);
    label->setPalette(p);
  }
  if (label->text() != text) label->setText(text);
}

}  // namespace vyk
