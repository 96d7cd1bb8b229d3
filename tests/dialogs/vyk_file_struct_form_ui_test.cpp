// The record column editor as a window: the keys and buttons that close it,
// and a column order chosen in it through the main window's button showing
// in the next record file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

#include "dialogs/vyk_file_struct_form.h"
#include "outputs/data_file_columns.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "settings/settings_model.h"
#include "tests/support/main_window.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/test_env.h"

using namespace vyk;

namespace {

// Time moved above Date, then OK or another way out.
TEST(FileStructForm, OnlyOkAndEnterWriteTheTable) {
  // `leave` is how each case leaves the dialog; `written` says whether the table then holds the
  // new order.
  struct Case {
    const char* tag;
    std::function<void(VykFileStructForm&)> leave;
    bool written;
    bool open;  // the window is still open afterwards
  };
  // Escape is the only case in which the window stays open.
  const Case cases[] = {
      {"OK", [](VykFileStructForm& d) { d.ButtOK->click(); }, true, false},
      {"Enter in the list", [](VykFileStructForm& d) { QTest::keyClick(d.ListCol, Qt::Key_Return); }, true, false},
      {"Cancel", [](VykFileStructForm& d) { d.Command1->click(); }, false, false},
      {"Enter on Cancel",
       [](VykFileStructForm& d) {
         // The focus is moved to Cancel first, so Return presses Cancel instead of the default OK.
         d.Command1->setFocus();
         QTest::keyClick(d.Command1, Qt::Key_Return);
       },
       false, false},
      {"close box", [](VykFileStructForm& d) { d.close(); }, false, false},
      {"Escape", [](VykFileStructForm& d) { QTest::keyClick(d.ListCol, Qt::Key_Escape); }, false, true},
  };
  for (const Case& c : cases) {
    // A fresh default table for each case, so one case's write cannot leak into the next.
    DataFileColumnTable table = defaultDataFileColumns();
    VykFileStructForm dialog(table);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("File Structure"));
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog)) << c.tag;
    dialog.ListCol->setCurrentRow(1);
    dialog.ButtArrUp->click();
    // The number in a row's text follows its place in the list: Time, moved to the top, now reads
    // "(01)".
    ASSERT_EQ(dialog.ListCol->item(0)->text(), QStringLiteral("(01) Time")) << c.tag;
    EXPECT_EQ(dialog.ListCol->currentRow(), 0) << c.tag;
    // The column code rides in the item's UserRole: Time is 2. When the table is written,
    // table[1].Code becomes 2 and table[2].Code becomes 1.
    EXPECT_EQ(dialog.ListCol->item(0)->data(Qt::UserRole).toInt(), 2) << c.tag;
    c.leave(dialog);
    EXPECT_EQ(dialog.isVisible(), c.open) << c.tag;
    EXPECT_EQ(table[1].Code, c.written ? 2 : 1) << c.tag;
    EXPECT_EQ(table[2].Code, c.written ? 1 : 2) << c.tag;
    // The table is indexed from 1 to 24. Moving a row never unticks anything, so every entry stays
    // enabled whichever way the dialog was left.
    for (int i = 1; i <= 24; ++i) EXPECT_TRUE(table[size_t(i)].Enabled) << c.tag << " row " << i;
  }
}

TEST(FileStructForm, TicksAndResetInTheWindow) {
  DataFileColumnTable table = defaultDataFileColumns();
  // Table entry 4 is list row 3, one lower, since the rows count from 0.
  table[4].Enabled = false;
  VykFileStructForm dialog(table);
  ASSERT_EQ(dialog.ListCol->count(), 24);
  EXPECT_EQ(dialog.ListCol->item(3)->checkState(), Qt::Unchecked);
  // This untick, and the disabled entry 4, are both undone by Reset below.
  dialog.ListCol->item(2)->setCheckState(Qt::Unchecked);
  dialog.ListCol->setCurrentRow(23);
  dialog.ButtArrDown->click();  // the last row: nothing
  EXPECT_EQ(dialog.ListCol->item(23)->text(), QStringLiteral("(24) Relative Pressure"));
  dialog.Command2->click();  // Reset: all ticked, first row current
  EXPECT_EQ(dialog.ListCol->currentRow(), 0);
  for (int row = 0; row < 24; ++row) EXPECT_EQ(dialog.ListCol->item(row)->checkState(), Qt::Checked) << row;
  // Row 4 stands for table entry 5, the only entry expected disabled after OK.
  dialog.ListCol->item(4)->setCheckState(Qt::Unchecked);
  EXPECT_TRUE(table[3].Enabled) << "nothing written before OK";
  dialog.ButtOK->click();
  for (int i = 1; i <= 24; ++i) EXPECT_EQ(table[size_t(i)].Enabled, i != 5) << i;
}

// The main window with a record folder and a fixed clock.
class FileStructRecord : public testing::Test {
 protected:
  // Each test gets a fresh main window with a default column order, a record file named night in
  // its own folder, saving every step, an English locale and a fixed clock, so the record line's
  // first fields are known in advance.
  void SetUp() override {
    form = std::make_unique<VykNimbrelForm>();
    form->program().DataFileColumns = defaultDataFileColumns();
    recordDir = test::tempRoot() + QStringLiteral("/records");
    ASSERT_TRUE(QDir().mkpath(recordDir));
    form->settingsModel().setValue(QStringLiteral("LblPathName.Caption"), recordDir);
    form->outputsView().setupNetwork().FileName->setText(QStringLiteral("night"));
    form->outputsView().setupNetwork().SaveFreq->setValue(1);
    form->outputsView().setupNetwork().NBRole[0]->setChecked(true);
    form->setLocale(QLocale(QLocale::English, QLocale::UnitedStates));
    const qint64 ms = QDateTime(QDate(2024, 3, 5), QTime(14, 5, 9)).toMSecsSinceEpoch();
    // The captured milliseconds are returned on every read, so the wall clock never moves during
    // the test.
    form->core().clock().setWall([ms] { return ms; });
  }
  void TearDown() override {
    form.reset();
  }
  std::unique_ptr<VykNimbrelForm> form;
  QString recordDir;
};

TEST_F(FileStructRecord, OrderChosenInTheEditorShowsInTheNextRecordFile) {
  // The editor, opened by the window's button: Time above Date, Cloud
  // Condition not written.
  bool seen = false;
  // The click below opens the editor as a modal window. This zero-delay timer fires from the event
  // loop running inside it, finds that window and works it. If no modal editor opens, `seen` stays
  // false and the ASSERT below fails.
  QTimer::singleShot(0, [&seen] {
    auto* dialog = qobject_cast<VykFileStructForm*>(QApplication::activeModalWidget());
    if (!dialog) return;
    seen = true;
    dialog->ListCol->setCurrentRow(1);
    dialog->ButtArrUp->click();
    // After the move, row 2 is Cloud Condition, not one of the two rows swapped.
    dialog->ListCol->item(2)->setCheckState(Qt::Unchecked);
    dialog->ButtOK->click();
  });
  form->outputsView().setupNetwork().ButtFileStructure->click();
  ASSERT_TRUE(seen);

  // Start, one line and stop: stopping comes before the file is read back, so both lines are in
  // it.
  form->core().outputs().Record_Start(false);
  ASSERT_TRUE(form->core().outputs().recordingOn());
  form->core().outputs().WriteRecordLine();
  form->core().outputs().Record_Stop();
  const QStringList lines =
      QString::fromLatin1(test::readBytes(recordDir + QStringLiteral("/night.csv"))).split(QStringLiteral("\r\n"));
  ASSERT_GE(lines.size(), 2) << qPrintable(lines.join(QLatin1Char('\n')));
  // The header begins with the new order, Time before Date.
  EXPECT_TRUE(lines[0].startsWith(QStringLiteral("\"Time\",\"Date\",\"Rain Condition\",\"Brightness Condition\",")))
      << qPrintable(lines[0]);
  EXPECT_TRUE(lines[1].startsWith(QStringLiteral("\"14:05:09\",\"2024-03-05\","))) << qPrintable(lines[1]);
  // Header and data line hold the same count of commas, 23.
  EXPECT_EQ(lines[0].count(QLatin1Char(',')), 23);
  EXPECT_EQ(lines[1].count(QLatin1Char(',')), 23);
}

}  // namespace
