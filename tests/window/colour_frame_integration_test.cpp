// The colour chooser marks the label it was opened on: a right click on a
// level label of "Limits" (and on the Unknown colour, and on a graph colour
// of "Setup" / "Graph") draws the frame just inside that label, on the real
// window on an X server, in the colour that stands out on the label's own.
// The labels stand in group boxes on their pages, so a frame placed by the
// label's place in its box lands on another label of the page.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QImage>
#include <QLocale>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <optional>
#include <string>
#include <vector>

#include "base/helpers.h"
#include "tests/support/loaded_window.h"
#include "tests/support/on_x_display.h"

inline void PrintTo(const QRect& r, std::ostream* os) {
  *os << r.x() << "," << r.y() << " " << r.width() << "x" << r.height();
}

namespace vyk {
namespace {

struct Marked {
  std::string name;
  QLabel* label;
  QFrame* const* frame;  // the mark the chooser draws; a graph's is made as it opens
};

// Shows the tab pages that hold the widget.
void showPageOf(QWidget* widget) {
  for (QWidget* w = widget; w->parentWidget(); w = w->parentWidget())
    if (auto* tabs = qobject_cast<QTabWidget*>(w->parentWidget()->parentWidget()); tabs && tabs->indexOf(w) >= 0)
      tabs->setCurrentWidget(w);
}

// What the window shows while the chooser is open: the mark's place on the
// screen, and the window's picture then.
struct WhileOpen {
  bool opened = false;
  bool markVisible = false;
  QRect mark;  // global
  QImage picture;
};

TEST(ColourFrame, TheMarkLiesInsideTheLabelClicked) {
  if (!test::onXDisplay()) return test::runOnXDisplay(QSize(1366, 768));
  QLocale::setDefault(QLocale::c());
  auto form = test::loadedWindow();
  VykNimbrelForm& f = *form;
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&f));

  LimitsPanel& limits = f.settingsPanel().limits();
  SetupGraphPanel& graph = f.graphsView().setupGraph();
  std::vector<Marked> labels;
  const std::pair<const char*, LabelTriple*> levels[] = {
      {"ColorCloud", &limits.ColorCloud}, {"ColorRain", &limits.ColorRain},         {"ColorWind", &limits.ColorWind},
      {"ColorDay", &limits.ColorDay},     {"ColorHumidity", &limits.ColorHumidity}, {"ColorPressure", &limits.ColorPressure}};
  for (const auto& [name, triple] : levels)
    for (int i = 0; i < 3; ++i)
      labels.push_back({std::string(name) + "(" + std::to_string(i) + ") \"" + (*triple)[i]->text().toStdString() + "\"",
                        (*triple)[i], &limits.FocRect});
  labels.push_back({"LblUnknowColor(0)", limits.LblUnknowColor[0], &limits.FocRect2});
  labels.push_back({"GraphColorCloud(0)", graph.GraphColorCloud[0], &graph.FocRect1});
  labels.push_back({"GraphColorTemp(2)", graph.GraphColorTemp[2], &graph.FocRect1});

  for (const Marked& m : labels) {
    SCOPED_TRACE(m.name);
    showPageOf(m.label);
    ASSERT_TRUE(QTest::qWaitFor([&] { return m.label->isVisible(); }, 5000)) << "its page does not show";
    QCoreApplication::processEvents();
    WhileOpen seen;
    QTimer::singleShot(0, [&] {
      auto* chooser = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      if (!chooser) return;
      seen.opened = true;
      QFrame* frame = *m.frame;
      if (frame) {
        seen.markVisible = frame->isVisible();
        seen.mark = QRect(frame->mapToGlobal(QPoint(0, 0)), frame->size());
      }
      seen.picture = f.grab().toImage();
      chooser->reject();
    });
    QTest::mouseClick(m.label, Qt::RightButton, Qt::NoModifier, m.label->rect().center());
    ASSERT_TRUE(seen.opened) << "no colour chooser opened";
    ASSERT_TRUE(seen.markVisible) << "the label is not marked";
    const QRect label(m.label->mapToGlobal(QPoint(0, 0)), m.label->size());
    EXPECT_TRUE(label.contains(seen.mark)) << "the mark " << ::testing::PrintToString(seen.mark)
                                           << " is not inside the label " << ::testing::PrintToString(label);
    EXPECT_LE(seen.mark.width(), label.width() - 2);
    EXPECT_GE(seen.mark.width(), label.width() - 8) << "the mark does not follow the label's edges";
    // Drawn there, in the colour that stands out on the label's.
    const QPoint onEdge = f.mapFromGlobal(QPoint(seen.mark.left(), seen.mark.center().y()));
    const QColor want = colorFromRef(0xFFFFFF - (backColourRef(m.label) & 0xFFFFFF));
    const qreal scale = seen.picture.devicePixelRatio();
    EXPECT_EQ(seen.picture.pixelColor((onEdge * scale)).name().toStdString(), want.name().toStdString())
        << "the mark's edge is not drawn on the label";
    EXPECT_FALSE((*m.frame)->isVisible()) << "the mark stays after the chooser closed";
  }
  EXPECT_TRUE(f.Form_QueryUnload());
}

}  // namespace
}  // namespace vyk
