#pragma once
// Presses a button of the reset window and answers the message box it shows.

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "resettool/reset_form.h"

namespace vyk::reset::test {

struct ShownMessage {
  bool shown = false;
  QString title;
  QString text;
  QMessageBox::Icon icon = QMessageBox::NoIcon;
  QList<QAbstractButton*>::size_type buttonCount = 0;
  bool okButton = false;
};

// Clicks Command(index); the box it opens is read and closed with its OK
// button.
inline ShownMessage pressAndAnswer(ResetForm& form, int index) {
  ShownMessage seen;
  bool armed = true;
  QTimer::singleShot(0, &form, [&seen, &armed] {
    if (!armed) return;
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      seen.shown = true;
      seen.title = box->windowTitle();
      seen.text = box->text();
      seen.icon = box->icon();
      seen.buttonCount = box->buttons().size();
      seen.okButton = box->button(QMessageBox::Ok) != nullptr;
      if (seen.okButton) box->button(QMessageBox::Ok)->click();
      else box->close();
    }
  });
  form.Command[index]->click();
  armed = false;
  return seen;
}

}  // namespace vyk::reset::test
