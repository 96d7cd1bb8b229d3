#pragma once
// The program's own modal message box.

#include <QDialog>
#include <QString>
#include <array>

class QLabel;
class QPushButton;

namespace vyk {

// Answers: the platform's standard dialog codes.
enum MsgAnswer : int { kAnswerOk = 1, kAnswerCancel = 2, kAnswerYes = 6, kAnswerNo = 7 };
// Styles: 0 OK, 3 Yes/No/Cancel, 4 Yes/No.
enum MsgStyleCode : int { kStyleOk = 0, kStyleYesNoCancel = 3, kStyleYesNo = 4 };

class VykError : public QDialog {
  Q_OBJECT
 public:
  VykError(int msgStyle, const QString& caption);

  int MsgStyle = 0;
  QLabel* ERR_Description = nullptr;
  std::array<QPushButton*, 3> Butt{};

  // The answer recorded by a button, or by the window's close box.
  int answer() const { return answer_; }

  void Butt_Click(int index);

 protected:
  void reject() override;  // close box, Escape

 private:
  void Form_Load();
  int answer_ = 0;
};

// Shows the box centred on `mainWindow` (its caption stands in for an empty
// title), waits for an answer and returns it. Timers and serial events keep
// running meanwhile. `lastReply` (the window's VykMsgReply) is updated too.
// A close of the program ends the box, or finds the program closing before
// it opens: then the answer is 0 (none) and `lastReply` is left alone.
int ShowMessageBox(QWidget* mainWindow, const QString& text, int style, const QString& title, int* lastReply);

}  // namespace vyk
