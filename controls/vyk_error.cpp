#include "controls/vyk_error.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <cstdio>

#include "platform/local_wait.h"
#include "platform/modal_dialog.h"

namespace vyk {
namespace {
// Window units are twips; 15 twips make one pixel at 96 dots per inch.
constexpr int px(int twips) { return twips / 15; }
}  // namespace

VykError::VykError(int msgStyle, const QString& caption) : MsgStyle(msgStyle) {
  setObjectName(QStringLiteral("VykError"));
  setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                 Qt::CustomizeWindowHint);
  setWindowTitle(caption);
  setFixedSize(px(3870), px(1095));

  ERR_Description = new QLabel(this);
  ERR_Description->setObjectName(QStringLiteral("ERR_Description"));
  ERR_Description->setGeometry(px(30), px(60), px(3825), px(645));
  ERR_Description->setAlignment(Qt::AlignCenter);
  ERR_Description->setWordWrap(true);

  const int lefts[3] = {600, 1500, 2400};
  for (int i = 0; i < 3; ++i) {
    Butt[i] = new QPushButton(this);
    Butt[i]->setObjectName(QStringLiteral("Butt%1").arg(i));
    Butt[i]->setGeometry(px(lefts[i]), px(750), px(855), px(315));
    // No button is the box's default; Enter presses the button that has
    // the focus (an auto-default button acts as the default while focused).
    Butt[i]->setAutoDefault(true);
    connect(Butt[i], &QPushButton::clicked, this, [this, i] { Butt_Click(i); });
  }
  // Butt(0) first in the tab order, so it has the focus and Enter presses it.
  setTabOrder(Butt[0], Butt[1]);
  setTabOrder(Butt[1], Butt[2]);
  Form_Load();
}

void VykError::Form_Load() {
  const int w = Butt[0]->width();
  const int W = width();
  switch (MsgStyle) {
    case kStyleOk:
      Butt[0]->move((W - w) / 2, Butt[0]->y());
      Butt[0]->setText(QStringLiteral("OK"));
      Butt[1]->hide();
      Butt[2]->hide();
      break;
    case kStyleYesNoCancel:
      Butt[0]->move((W - 3 * w) / 2, Butt[0]->y());
      Butt[1]->move(Butt[0]->x() + w, Butt[1]->y());
      Butt[2]->move(Butt[1]->x() + w, Butt[2]->y());
      Butt[0]->setText(QStringLiteral("Yes"));
      Butt[1]->setText(QStringLiteral("No"));
      Butt[2]->setText(QStringLiteral("Cancel"));
      break;
    case kStyleYesNo:
      Butt[0]->move((W - 2 * w) / 2, Butt[0]->y());
      Butt[1]->move(Butt[0]->x() + w, Butt[1]->y());
      Butt[0]->setText(QStringLiteral("Yes"));
      Butt[1]->setText(QStringLiteral("No"));
      Butt[2]->hide();
      break;
    default:
      break;
  }
  Butt[0]->setFocus();
  QApplication::beep();
}

void VykError::Butt_Click(int index) {
  static const int kAnswers[5][3] = {
      {kAnswerOk, 0, 0}, {0, 0, 0}, {0, 0, 0}, {kAnswerYes, kAnswerNo, kAnswerCancel}, {kAnswerYes, kAnswerNo, 0}};
  if (MsgStyle >= 0 && MsgStyle <= 4 && index >= 0 && index < 3) answer_ = kAnswers[MsgStyle][index];
  done(answer_);
}

void VykError::reject() {
  // The close box answers as the box's "no further" button would.
  switch (MsgStyle) {
    case kStyleOk: answer_ = kAnswerOk; break;
    case kStyleYesNoCancel: answer_ = kAnswerCancel; break;
    case kStyleYesNo: answer_ = kAnswerNo; break;
    default: answer_ = 0; break;
  }
  done(answer_);
}

int ShowMessageBox(QWidget* mainWindow, const QString& text, int style, const QString& title, int* lastReply) {
  const QString caption = title.isEmpty() && mainWindow ? mainWindow->windowTitle() : title;
  if (platform::LocalWait::ending()) {
    // The program is closing and nobody is left to answer: no box, no
    // answer, and the text goes to standard error.
    std::fprintf(stderr, "Vyk_Nimbrel: %s: %s\n", qPrintable(caption), qPrintable(text));
    return 0;
  }
  VykError box(style, caption);
  box.ERR_Description->setText(text);
  if (mainWindow) {
    const QRect main = mainWindow->frameGeometry();
    box.move((main.width() - box.width()) / 2 + main.left(), (main.height() - box.height()) / 2 + main.top());
  }
  platform::execModal(box);  // a close of the program ends it with no answer
  const int answer = box.answer();
  if (lastReply && answer != 0) *lastReply = answer;
  return answer;
}

}  // namespace vyk
