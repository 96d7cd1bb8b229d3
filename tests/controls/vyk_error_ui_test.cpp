/*
 * Checks the message box that ShowMessageBox shows: for each style, which buttons appear and in
 * what order, the answer each button gives, what the close box answers, and which button Enter and
 * Return press. Each test arms a zero-delay timer before the call. The box runs modally inside
 * ShowMessageBox, so the timer fires while the box is open. It finds the box as the active modal
 * widget, inspects it, and clicks or closes it, and that click or close is what returns from the
 * call.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "controls/vyk_error.h"

using namespace vyk;

namespace {
struct SeenBox {
  QString caption, text;
  // Captions of the buttons that are not hidden, ordered by x so Butt's own order does not matter.
  QStringList buttons;  // visible captions, left to right
};
}  // namespace

TEST(MessageBox, StylesGiveTheirButtonsAndAnswers) {
  QMainWindow main;
  main.setWindowTitle(QStringLiteral("Vyk_Nimbrel (v1.05.007)"));
  struct Case { int style; int index; int answer; QStringList buttons; };
  const Case cases[] = {
      {kStyleOk, 0, kAnswerOk, {QStringLiteral("OK")}},
      {kStyleYesNoCancel, 0, kAnswerYes, {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}},
      {kStyleYesNoCancel, 1, kAnswerNo, {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}},
      {kStyleYesNoCancel, 2, kAnswerCancel, {QStringLiteral("Yes"), QStringLiteral("No"), QStringLiteral("Cancel")}},
      {kStyleYesNo, 0, kAnswerYes, {QStringLiteral("Yes"), QStringLiteral("No")}},
      {kStyleYesNo, 1, kAnswerNo, {QStringLiteral("Yes"), QStringLiteral("No")}},
  };
  for (const auto& c : cases) {
    SeenBox seen;
    // An ASSERT in this lambda only leaves the lambda; it does not stop the test.
    QTimer::singleShot(0, [&] {
      auto* box = qobject_cast<VykError*>(QApplication::activeModalWidget());
      ASSERT_NE(box, nullptr);
      seen.caption = box->windowTitle();
      seen.text = box->ERR_Description->text();
      QList<QPushButton*> visible;
      for (auto* b : box->Butt)
        if (!b->isHidden()) visible << b;
      std::sort(visible.begin(), visible.end(), [](auto* a, auto* b) { return a->x() < b->x(); });
      // Each button starts where the one to its left ends.
      for (int i = 1; i < visible.size(); ++i)  // the buttons of a row touch
        EXPECT_EQ(visible[i]->x(), visible[i - 1]->x() + visible[i - 1]->width());
      for (auto* b : visible) seen.buttons << b->text();
      // The click ends the modal box with that button's answer.
      box->Butt[c.index]->click();
    });
    int reply = 0;
    EXPECT_EQ(ShowMessageBox(&main, QStringLiteral("Question?"), c.style, QString(), &reply), c.answer);
    EXPECT_EQ(reply, c.answer);
    EXPECT_EQ(seen.buttons, c.buttons);
    // Passing an empty title makes the box take the main window's caption.
    EXPECT_EQ(seen.caption, main.windowTitle());  // empty title: the main window's caption
    EXPECT_EQ(seen.text, QStringLiteral("Question?"));
  }
}

TEST(MessageBox, CloseBoxAnswersByStyleNotWithThePreviousAnswer) {
  QMainWindow main;
  int reply = 0;
  // Butt0 is the first button; this call leaves reply at Yes, so a close that only repeated the
  // previous answer would show up below.
  QTimer::singleShot(0, [] { QApplication::activeModalWidget()->findChild<QPushButton*>("Butt0")->click(); });
  ASSERT_EQ(ShowMessageBox(&main, QStringLiteral("a"), kStyleYesNo, QStringLiteral("Warning"), &reply), kAnswerYes);

  // Style, then the answer the close box must give: No, Cancel and OK.
  const std::pair<int, int> closes[] = {{kStyleYesNo, kAnswerNo}, {kStyleYesNoCancel, kAnswerCancel}, {kStyleOk, kAnswerOk}};
  for (auto [style, expected] : closes) {
    QTimer::singleShot(0, [] { QApplication::activeModalWidget()->close(); });
    EXPECT_EQ(ShowMessageBox(&main, QStringLiteral("b"), style, QStringLiteral("Warning"), &reply), expected) << style;
  }
}

TEST(MessageBox, EnterAndReturnPressTheFirstButtonWhichHasTheFocus) {
  QMainWindow main;
  struct Case { int style; int answer; };
  const Case cases[] = {{kStyleOk, kAnswerOk}, {kStyleYesNoCancel, kAnswerYes}, {kStyleYesNo, kAnswerYes}};
  for (const auto& c : cases) {
    for (const Qt::Key key : {Qt::Key_Enter, Qt::Key_Return}) {
      SCOPED_TRACE(testing::Message() << "style " << c.style << ", key " << key);
      bool focused = false;
      QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<VykError*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        // The key goes where the keyboard sends it: to the box's focus widget.
        QWidget* focus = box->focusWidget();
        // The focus is recorded before the key, because the key may close the box.
        focused = focus == box->Butt[0];
        // The box itself gets the key when no child holds the focus.
        QTest::keyClick(focus ? focus : box, key);
        // Unanswered, the test must still end: the close box answers.
        if (box->isVisible()) box->close();
      });
      int reply = 0;
      EXPECT_EQ(ShowMessageBox(&main, QStringLiteral("Go on?"), c.style, QString(), &reply), c.answer);
      EXPECT_TRUE(focused);
    }
  }
}
