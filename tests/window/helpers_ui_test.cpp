#include <gtest/gtest.h>

#include <QCheckBox>
#include <QColor>
#include <QEvent>
#include <QLabel>
#include <QPalette>
#include <functional>

#include "base/helpers.h"

using namespace vyk;

TEST(StatusLines, Colour) {
  QLabel label;
  setLabelText(&label, QStringLiteral("Serial comm. ON"), kColourDarkBlue);
  EXPECT_EQ(label.text(), QStringLiteral("Serial comm. ON"));
  EXPECT_EQ(label.palette().color(QPalette::WindowText), QColor(0, 0, 128));
  EXPECT_EQ(colorToRef(colorFromRef(12648384)), 12648384);
}

namespace {
// Counts the palette changes a widget is told of.
struct PaletteChanges : QObject {
  int count = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::PaletteChange) ++count;
    return false;
  }
};

bool windowColourEverywhere(const QWidget& w, const QColor& c) {
  for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
    if (w.palette().color(group, QPalette::Window) != c) return false;
  return w.autoFillBackground();
}
}  // namespace

// A background set again in its own colour is left alone; anything short of
// that colour, filled, in every state of the window is set.
TEST(BackColour, SetWhenItDiffersInAnyWay) {
  const QColor red(255, 0, 0), green(0, 128, 0);
  struct Case {
    const char* what;
    std::function<void(QLabel&)> before;
    QColor colour;
    bool changes;
  };
  const Case cases[] = {
      {"the same colour again", [&](QLabel& l) { setBackColour(&l, red); }, red, false},
      {"another colour", [&](QLabel& l) { setBackColour(&l, red); }, green, true},
      {"the colour, but no longer filled",
       [&](QLabel& l) {
         setBackColour(&l, red);
         l.setAutoFillBackground(false);
       },
       red, false},
      {"the colour in the active state only",
       [&](QLabel& l) {
         QPalette p = l.palette();
         p.setColor(QPalette::Active, QPalette::Window, red);
         l.setPalette(p);
       },
       red, true},
      {"the colour of the style, never set", [](QLabel&) {}, QLabel().palette().color(QPalette::Window), true},
  };
  for (const auto& c : cases) {
    QLabel label;
    c.before(label);
    PaletteChanges changes;
    label.installEventFilter(&changes);
    setBackColour(&label, c.colour);
    EXPECT_TRUE(windowColourEverywhere(label, c.colour)) << c.what;
    EXPECT_EQ(changes.count > 0, c.changes) << c.what;
    label.removeEventFilter(&changes);
  }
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
    EXPECT_EQ(checkBoxValue(&box), c.value) << c.set;
    EXPECT_EQ(checkBoxTicked(&box), c.ticked) << c.set;
  }
  EXPECT_EQ(checkBoxValue(nullptr), 0);
  EXPECT_FALSE(checkBoxTicked(nullptr));
}
