// Tab pages that paint their own background: a label that changes on a page
// no longer repaints the tab widget's pane and frame, and the pages look as
// they did.

#include <gtest/gtest.h>

#include <QApplication>
#include <QEvent>
#include <QImage>
#include <QLabel>
#include <QTabWidget>
#include <QTest>
#include <QVBoxLayout>
#include <QWidget>
#include <memory>

#include "window/opaque_tab_pages.h"

using namespace vyk;

namespace {

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* w) : QObject(w) { w->installEventFilter(this); }
  int count = 0;
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
};

// A window with a tab widget of two pages, the first with a label and a
// box of its own.
struct Tabs {
  QWidget window;
  QTabWidget* tabs = nullptr;
  QLabel* reading = nullptr;
  QWidget* box = nullptr;

  explicit Tabs(bool opaque) {
    window.resize(320, 200);
    auto* layout = new QVBoxLayout(&window);
    tabs = new QTabWidget(&window);
    layout->addWidget(tabs);
    auto* page = new QWidget;
    auto* pageLayout = new QVBoxLayout(page);
    reading = new QLabel(QStringLiteral("-12.3"), page);
    pageLayout->addWidget(reading);
    box = new QWidget(page);
    box->setAutoFillBackground(true);
    box->setMinimumSize(40, 20);
    pageLayout->addWidget(box);
    pageLayout->addStretch();
    tabs->addTab(page, QStringLiteral("Sensor"));
    tabs->addTab(new QWidget, QStringLiteral("Graphs"));
    if (opaque) paintTabPagesThemselves(tabs);
  }
};

TEST(OpaqueTabPages, AChangedLabelOnAPageDoesNotRepaintTheTabWidget) {
  Tabs t(true);
  auto* tabsPainted = new PaintCounter(t.tabs);
  auto* readingPainted = new PaintCounter(t.reading);
  t.window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&t.window));
  ASSERT_TRUE(QTest::qWaitFor([&] { return tabsPainted->count > 0 && readingPainted->count > 0; }, 5000))
      << "the window was not painted";
  QApplication::processEvents();
  tabsPainted->count = readingPainted->count = 0;
  t.reading->setText(QStringLiteral("-12.4"));
  // One repaint pass draws the label and whatever lies beneath it.
  ASSERT_TRUE(QTest::qWaitFor([&] { return readingPainted->count > 0; }, 5000)) << "the label was not repainted";
  EXPECT_EQ(tabsPainted->count, 0);
}

// The pages show the pane's colour as before, enabled and disabled, and the
// page's own children keep theirs.
TEST(OpaqueTabPages, ThePagesLookAsBefore) {
  Tabs before(false), after(true);
  for (Tabs* t : {&before, &after}) {
    t->window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&t->window));
  }
  for (bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    before.tabs->setEnabled(enabled);
    after.tabs->setEnabled(enabled);
    QApplication::processEvents();
    const QImage a = before.tabs->grab().toImage(), b = after.tabs->grab().toImage();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "the tab widget looks different with pages that paint themselves";
  }
  EXPECT_TRUE(after.tabs->widget(0)->testAttribute(Qt::WA_OpaquePaintEvent));
}

}  // namespace
