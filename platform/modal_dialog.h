#pragma once
// Modal dialogs as waits that a close of the program can end (see
// local_wait.h). Every modal box and dialog of the program is shown through
// these, never with QDialog::exec() or the static QFileDialog and
// QMessageBox functions.

#include <QString>

class QDialog;
class QWidget;

namespace vyk::platform {

// Shows the dialog modally and returns its result, as QDialog::exec() does.
// A close of the program ends it with done(0). While the program closes it
// is not shown and the result is 0 at once.
int execModal(QDialog& dialog);

// Asks for an existing file to open, as QFileDialog::getOpenFileName does
// (Qt's own dialog). Empty text when cancelled or ended.
QString chooseFileToOpen(QWidget* owner, const QString& title, const QString& folder, const QString& filter);

}  // namespace vyk::platform
