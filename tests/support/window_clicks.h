#pragma once
// A click as the user's hand gives it: to the window, at the place of the
// control, so that it takes the window's way to the control (the focus given
// on a click, a press held back on the way) rather than being handed to the
// control directly as QTest's clicks on a widget are.

#include <QPoint>
#include <QTest>
#include <QWidget>
#include <QWindow>
#include <optional>

namespace vyk::test {

inline void clickThroughWindow(QWidget* widget, Qt::MouseButton button = Qt::LeftButton,
                               std::optional<QPoint> at = std::nullopt) {
  QWidget* top = widget->window();
  const QPoint inWindow = widget->mapTo(top, at.value_or(widget->rect().center()));
  QTest::mouseClick(top->windowHandle(), button, Qt::NoModifier, inWindow);
}

}  // namespace vyk::test
