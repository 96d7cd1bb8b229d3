// The reset tool's window: its texts and rows, no cut-off text, the message
// of each button, and Enter pressing "Exit".

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "platform/settings_tree.h"
#include "resettool/reset_form.h"
#include "resettool/reset_table.h"
#include "settings/settings_sections.h"
#include "tests/resettool/reset_form_test_support.h"
#include "tests/support/test_env.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk::reset {
namespace {

TEST(ResetForm, TextsAndRowsInOrder) {
  ResetForm form;
  form.show();
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Vyk_Nimbrel-Reset utility"));
  EXPECT_EQ(form.Label2->text(), versionCaption(VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION));
  EXPECT_EQ(form.Label1[0]->text(), QStringLiteral("Select the parameters which you wish to reset"));
  EXPECT_EQ(form.Command[0]->text(), QStringLiteral("Exit"));
  EXPECT_TRUE(form.Command[0]->isDefault());
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
  EXPECT_FALSE(form.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
  EXPECT_EQ(form.minimumSize(), form.maximumSize());  // a fixed border
  EXPECT_GE(form.width(), 367);
  EXPECT_GE(form.height(), 226);

  // Version, prompt, the six rows from Command2 down to Command1, then Exit;
  // each label to the right of its button.
  int above = form.Label1[0]->geometry().bottom();
  EXPECT_LT(form.Label2->geometry().bottom(), form.Label1[0]->geometry().top());
  for (const ResetRow& row : resetRows()) {
    SCOPED_TRACE(row.label.toStdString());
    const QPushButton* button = form.Command[row.index];
    const QLabel* label = form.Label1[row.index];
    EXPECT_EQ(button->text(), QStringLiteral("Reset"));
    EXPECT_EQ(label->text(), row.label);
    EXPECT_GT(button->geometry().top(), above);
    EXPECT_LT(button->geometry().right(), label->geometry().left());
    EXPECT_EQ(button->geometry().center().y(), label->geometry().center().y());
    above = button->geometry().bottom();
  }
  EXPECT_GT(form.Command[0]->geometry().top(), above);

  // No text cut off and nothing outside the window.
  for (QWidget* w : form.findChildren<QWidget*>()) {
    SCOPED_TRACE(w->objectName().toStdString());
    EXPECT_GE(w->width(), w->minimumSizeHint().width());
    EXPECT_GE(w->height(), w->minimumSizeHint().height());
    EXPECT_TRUE(form.rect().contains(w->geometry()));
  }
}

TEST(ResetForm, EachButtonShowsItsMessageInAnOkBox) {
  platform::SettingsTree tree(QString::fromLatin1(kSettingsApplication));
  ASSERT_TRUE(tree.setValues({{QStringLiteral("Limit"), QStringLiteral("Clear"), QStringLiteral("-7")},
                              {QStringLiteral("Window"), QStringLiteral("Left"), QStringLiteral("10")}}));
  ResetForm form;
  form.show();
  for (const ResetRow& row : resetRows()) {
    SCOPED_TRACE(row.label.toStdString());
    const test::ShownMessage seen = test::pressAndAnswer(form, row.index);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text, row.doneMessage);
    EXPECT_EQ(seen.title, QStringLiteral("Vyk_ResetParameters"));
    EXPECT_EQ(seen.buttonCount, 1);
    EXPECT_TRUE(seen.okButton);
    if (row.index == 4) {  // "LIMITS only" went first of the two that touch the file
      tree.reload();
      EXPECT_EQ(tree.sections(), QStringList{QStringLiteral("Window")});
    }
  }
  tree.reload();
  EXPECT_TRUE(tree.sections().isEmpty());
  EXPECT_TRUE(form.isVisible());  // a reset leaves the window open
}

TEST(ResetForm, AFailedResetIsAWarningNotTheDoneMessage) {
  QFile blocker(vyk::test::tempRoot() + QStringLiteral("/blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  ::setenv("XDG_CONFIG_HOME", qPrintable(blocker.fileName() + QStringLiteral("/config")), 1);
  ResetForm form;
  form.show();
  const test::ShownMessage seen = test::pressAndAnswer(form, 1);
  ASSERT_TRUE(seen.shown);
  EXPECT_EQ(seen.icon, QMessageBox::Warning);
  EXPECT_TRUE(seen.text.startsWith(QStringLiteral("ALL parameters of Vyk_Nimbrel could not be reset"))) << seen.text.toStdString();
  EXPECT_EQ(seen.title, QStringLiteral("Vyk_ResetParameters"));
}

TEST(ResetForm, EnterPressesExit) {
  ResetForm form;
  form.show();
  QSignalSpy finished(&form, &QDialog::finished);
  bool boxShown = false;  // a box would mean a Reset button took the Enter
  QTimer::singleShot(0, &form, [&boxShown] {
    if (QWidget* box = QApplication::activeModalWidget()) {
      boxShown = true;
      box->close();
    }
  });
  // Enter on a focused "Reset" button still presses "Exit", so that a stray
  // Enter never removes settings.
  QTest::keyClick(form.Command[2], Qt::Key_Return);
  EXPECT_FALSE(boxShown);
  EXPECT_EQ(finished.count(), 1);
  EXPECT_FALSE(form.isVisible());
}

}  // namespace
}  // namespace vyk::reset
