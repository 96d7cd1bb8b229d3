#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QLabel>

#include "base/helpers.h"

using namespace vyk;

TEST(StatusLines, Colour) {
  QLabel label;
  setLabelText(&label, QStringLiteral("Serial comm. ON"), kColourDarkBlue);
  EXPECT_EQ(label.text(), QStringLiteral("Serial comm. ON"));
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_EQ(colorToRef(colorFromRef(12648384)), 12648384);
}

// The one check-box value of the settings, the files and the decision.
TEST(SmallHelpers, CheckBoxValue) {
  struct Case {
    qint32 set;
    Qt::CheckState state;
    qint32 value;
    bool ticked;
  };
  const Case cases[] = {{0, Qt::Unchecked, 0, false}, {1, Qt::Checked, 1, true},
                        {2, Qt::PartiallyChecked, 2, false}, {7, Qt::Unchecked, 0, false}};
  QCheckBox box;
  box.setTristate(true);
  for (const Case& c : cases) {
    box.setCheckState(Qt::Checked);
    setCheckBoxValue(&box, c.set);
    EXPECT_EQ(box.checkState(), c.state) << c.set;
    EXPECT_EQ(CheckBoxValue(&box), c.value) << c.set;
    EXPECT_EQ(CheckBoxTicked(&box), c.ticked) << c.set;
  }
  EXPECT_EQ(CheckBoxValue(nullptr), 0);
  EXPECT_FALSE(CheckBoxTicked(nullptr));
}
