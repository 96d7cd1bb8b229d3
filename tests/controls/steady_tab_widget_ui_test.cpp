// A tab set whose page labels change often: a new text of the same size
// repaints the label alone, while a page or tab that needs more room still
// gets it, and the window around the tab set sees the new size.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTabBar>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>

#include "controls/steady_tab_widget.h"

using namespace vyk;

namespace {

// Counts the paint events a widget receives.
struct PaintCounter : QObject {
  int paints = 0;
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() == QEvent::Paint) ++paints;
    return false;
  }
};

void settle() {
  for (int i = 0; i < 5; ++i) QApplication::processEvents();
}

TEST(SteadyTabWidget, ANewTextOfTheSameSizeRepaintsOnlyItsLabel) {
  QWidget window;
  auto* outer = new QVBoxLayout(&window);
  auto* tabs = new SteadyTabWidget(&window);
  outer->addWidget(tabs);
  auto* page = new QWidget;
  auto* pageLayout = new QVBoxLayout(page);
  auto* reading = new QLabel(QStringLiteral("12.3"), page);
  pageLayout->addWidget(reading);
  tabs->addTab(page, QStringLiteral("Sensor"));
  tabs->addTab(new QWidget, QStringLiteral("Graphs"));
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  settle();

  // The first request after the window is shown places the pages.
  reading->setText(QStringLiteral("12.4"));
  settle();

  PaintCounter onBar;
  tabs->tabBar()->installEventFilter(&onBar);
  // Readings of one width: the tab bar is left alone.
  for (const char* text : {"12.5", "12.7", "13.2", "12.6"}) {
    reading->setText(QString::fromLatin1(text));
    settle();
  }
  EXPECT_EQ(onBar.paints, 0) << "the tab set was repainted whole for a new reading";
  EXPECT_EQ(reading->text(), QStringLiteral("12.6"));

  // A text that needs more room than the page has still gets it, and the
  // window around the tab set grows to hold it.
  const QSize windowBefore = window.minimumSizeHint();
  reading->setText(QString(60, QLatin1Char('W')));
  settle();
  EXPECT_GT(window.minimumSizeHint().width(), windowBefore.width());
  EXPECT_GE(reading->width(), reading->minimumSizeHint().width());

  // A longer tab caption widens the tab bar.
  const int barBefore = tabs->tabBar()->width();
  tabs->setTabText(1, QStringLiteral("Graphs of the whole night"));
  settle();
  EXPECT_GT(tabs->tabBar()->width(), barBefore);
}

}  // namespace
