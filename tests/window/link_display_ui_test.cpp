// What the device link shows on the main window while the unit answers at
// the line's pace, a character or two per receive event: the labels end
// with the reply's texts, and what did not change is not drawn or laid out
// again.

#include <gtest/gtest.h>

#include <QEvent>
#include <QLabel>
#include <QTest>
#include <memory>

#include "window/cycle_view.h"
#include "tests/support/main_window.h"

namespace {

using vyk::ReplyEffect;
using vyk::ReplyLabel;
using vyk::VykNimbrelForm;

// Counts the events of one kind that reach a widget.
class EventCounter : public QObject {
 public:
  EventCounter(QObject* watched, QEvent::Type type) : QObject(watched), type_(type) { watched->installEventFilter(this); }
  int count = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    return false;
  }

 private:
  QEvent::Type type_;
};

class LinkDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<VykNimbrelForm>();
    f->cycleView().runFrame().FrameRun->show();
    f->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
    QCoreApplication::processEvents();
  }
  void TearDown() override { f.reset(); }

  std::unique_ptr<VykNimbrelForm> f;
};

TEST_F(LinkDisplay, AReplyLabelWithAnUnchangedTextIsNotDrawnAgain) {
  const ReplyEffect set{ReplyEffect::SetLabel, ReplyLabel::LblRH, QStringLiteral("  56.5 "), 0};
  f->cycleView().showReplyEffect(set);
  EXPECT_EQ(f->cycleView().devicePage().LblRH->text(), QStringLiteral("56.5"));
  // The unit's page in front, so that its labels are drawn, and drawn once.
  EventCounter drawn(f->cycleView().devicePage().LblRH, QEvent::Paint);
  f->shellView().SSTab1().setCurrentWidget(&f->cycleView().devicePage());
  QTRY_VERIFY(drawn.count > 0);
  for (int i = 0; i < 10; ++i) QCoreApplication::processEvents();
  EventCounter paints(f->cycleView().devicePage().LblRH, QEvent::Paint);
  for (int i = 0; i < 5; ++i) {
    f->cycleView().showReplyEffect(set);
    QCoreApplication::processEvents();
  }
  EXPECT_EQ(paints.count, 0);
  EXPECT_EQ(f->cycleView().devicePage().LblRH->text(), QStringLiteral("56.5"));
  f->cycleView().showReplyEffect({ReplyEffect::SetLabel, ReplyLabel::LblRH, QStringLiteral("57.0"), 0});
  EXPECT_EQ(f->cycleView().devicePage().LblRH->text(), QStringLiteral("57.0"));
  QTRY_VERIFY(paints.count > 0);
}

TEST_F(LinkDisplay, TheBufferLengthEndsWithTheLastLengthWithoutRedoingTheLayout) {
  EventCounter layouts(f->cycleView().runFrame().FrameRun, QEvent::LayoutRequest);
  // A reply arriving a character at a time, then cut into a block.
  for (int length : {1, 2, 3, 9, 10, 11, 14, 0, 1, 2, 3, 120, 1234}) {
    f->cycleView().showBufferLength(length);
    QCoreApplication::processEvents();
  }
  QTRY_COMPARE(f->cycleView().runFrame().LblBuffer->text(), QStringLiteral("1234"));
  f->cycleView().showBufferLength(0);
  QTRY_COMPARE(f->cycleView().runFrame().LblBuffer->text(), QString());
  QCoreApplication::processEvents();
  EXPECT_EQ(layouts.count, 0);
}

}  // namespace
