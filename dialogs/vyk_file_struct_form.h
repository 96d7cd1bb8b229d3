#pragma once
// VykFileStructForm ("File Structure"): which columns the record file holds
// and in which order. One list row per column: its position "(01)".."(24)",
// its name, a tick when it is written and, hidden, its field code. The arrows
// move the current row's column up or down (the position numbers stay), Reset
// fills in the default columns, OK writes the list into the column table and
// Cancel or the close box leave the table as it was. Enter presses OK unless
// another button has the focus; Escape does nothing.
//
// The list itself is DataFileColumnList; this window shows it and passes the
// clicks on.

#include <QDialog>

#include "outputs/data_file_column_list.h"

class QListWidget;
class QPushButton;

namespace vyk {

class VykFileStructForm : public QDialog {
  Q_OBJECT
 public:
  // Edits the given table (the main window's DataFileColumns); centred over
  // the parent when there is one.
  VykFileStructForm(DataFileColumnTable& table, QWidget* parent = nullptr);
  ~VykFileStructForm() override;

  QListWidget* ListCol = nullptr;
  QPushButton* ButtOK = nullptr;
  QPushButton* Command1 = nullptr;  // "Cancel"
  QPushButton* ButtArrUp = nullptr;
  QPushButton* ButtArrDown = nullptr;
  QPushButton* Command2 = nullptr;  // "Reset"

  void ButtOK_Click();
  void Command1_Click();
  void ButtArrUp_Click();
  void ButtArrDown_Click();
  void Command2_Click();

  const DataFileColumnList& list() const { return list_; }

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Form_Load();
  // Shows the list's rows again (texts, ticks, codes and the current row).
  void showRows();

  DataFileColumnTable& table_;
  DataFileColumnList list_;
  bool showing_ = false;
};

}  // namespace vyk
