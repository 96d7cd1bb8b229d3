// The helpers of base/helpers.h that touch colours and widgets; they belong
// to the shared controls' library (the window and the dialogs use them), the
// rest of helpers.h to the core.

#include "base/helpers.h"

#include <QCheckBox>
#include <QColor>
#include <QLabel>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

namespace vyk {

namespace {

class MouseButtonFilter : public QObject {
 public:
  MouseButtonFilter(QObject* parent, QEvent::Type type, std::function<void(int, int, float, float)> handler)
      : QObject(parent), type_(type), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == type_) {
      auto* e = static_cast<QMouseEvent*>(event);
      const int button = e->button() == Qt::LeftButton ? 1 : e->button() == Qt::RightButton ? 2 : 4;
      int shift = 0;
      if (e->modifiers() & Qt::ShiftModifier) shift |= 1;
      if (e->modifiers() & Qt::ControlModifier) shift |= 2;
      if (e->modifiers() & Qt::AltModifier) shift |= 4;
      handler_(button, shift, static_cast<float>(e->position().x()), static_cast<float>(e->position().y()));
    }
    return QObject::eventFilter(watched, event);
  }

 private:
  QEvent::Type type_;
  std::function<void(int, int, float, float)> handler_;
};

class MouseReleaseFilter : public QObject {
 public:
  MouseReleaseFilter(QObject* parent, std::function<void(Qt::MouseButton)> handler)
      : QObject(parent), handler_(std::move(handler)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease) handler_(static_cast<QMouseEvent*>(event)->button());
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(Qt::MouseButton)> handler_;
};

}  // namespace

void onMouseRelease(QObject* watched, std::function<void(Qt::MouseButton)> handler, QObject* owner) {
  watched->installEventFilter(new MouseReleaseFilter(owner ? owner : watched, std::move(handler)));
}

void onMouseButton(QObject* watched, bool release, std::function<void(int button, int shift, float x, float y)> handler) {
  watched->installEventFilter(new MouseButtonFilter(
      watched, release ? QEvent::MouseButtonRelease : QEvent::MouseButtonPress, std::move(handler)));
}

qint32 checkBoxValue(const QCheckBox* box) {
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

bool checkBoxTicked(const QCheckBox* box) { return CheckValueToBool(checkBoxValue(box)); }

QColor colorFromRef(ColourRef ref) { return QColor(ref & 0xff, (ref >> 8) & 0xff, (ref >> 16) & 0xff); }

ColourRef colorToRef(const QColor& c) { return c.red() + 256 * c.green() + 65536 * c.blue(); }

QColor backColour(const QWidget* widget) { return widget->palette().color(QPalette::Window); }

ColourRef backColourRef(const QWidget* widget) { return colorToRef(backColour(widget)); }

void setBackColour(QWidget* widget, const QColor& colour) {
  if (!widget) return;
  // The reading bars are painted again every cycle, mostly in the colours
  // they already show: a background already set to this colour in every
  // state of the window is not set again.
  const QPalette& shown = widget->palette();
  const QBrush wanted(colour);
  const auto alreadySet = [&] {
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
      if (!shown.isBrushSet(group, QPalette::Window) || shown.brush(group, QPalette::Window) != wanted) return false;
    return true;
  };
  if (widget->autoFillBackground() && alreadySet()) return;
  widget->setAutoFillBackground(true);
  QPalette p = shown;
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
