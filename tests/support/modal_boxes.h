#pragma once
// Answering the program's message box (VykError) from a test: the box is
// modal, so the answer is queued before the call that shows it.

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <memory>

#include "controls/vyk_error.h"

namespace vyk::test {

// Answers the next modal message box with its button `button` (0 the first:
// Yes or OK, 1 No, 2 Cancel). The returned text is the box's message, empty
// when no box showed.
inline std::shared_ptr<QString> answerNextBox(int button = 0) {
  auto seen = std::make_shared<QString>();
  QTimer::singleShot(0, [seen, button] {
    if (auto* box = qobject_cast<VykError*>(QApplication::activeModalWidget())) {
      *seen = box->ERR_Description->text();
      box->Butt[button]->click();
    }
  });
  return seen;
}

}  // namespace vyk::test
