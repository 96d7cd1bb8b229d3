/*
 * Checks that setLabelText sets a label's text and window-text colour, and that a colour reference
 * survives conversion to QColor and back.
 */
#include <gtest/gtest.h>

#include <QColor>
#include <QLabel>

#include "shell/helpers.h"

using namespace vyk;

TEST(StatusLines, Colour) {
  QLabel label;
  setLabelText(&label, QStringLiteral("Serial comm. ON"), kColorDarkBlue);
  EXPECT_EQ(label.text(), QStringLiteral("Serial comm. ON"));
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_EQ(colorToRef(colorFromRef(12648384)), 12648384u);
}
