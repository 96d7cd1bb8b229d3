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
// is not shown and the result is 0 at once. A dialog its opener placed is
// first kept wholly on the screen (keepWhollyOnScreen).
int execModal(QDialog& dialog);

// A window its opener placed (moved before showing: a dialog, or the main
// window at the position its settings hold) stays where it was put
// when its frame fits there on the screen; otherwise it is moved, as little
// as it takes, onto the available area of the screen under its centre (or
// its parent's screen, or the first one) so that the whole frame, title bar
// and buttons, can be reached. A window larger than the area keeps its top
// left corner in it. The frame of a window never shown is taken with the
// margins its parent window's frame has (without a parent, the active
// window's or another shown window's). A window nobody placed is left to
// the platform, which centres it on its parent.
void keepWhollyOnScreen(QWidget& window);

// Asks for an existing file to open, as QFileDialog::getOpenFileName does
// (Qt's own dialog). Empty text when cancelled or ended.
QString chooseFileToOpen(QWidget* owner, const QString& title, const QString& folder, const QString& filter);

}  // namespace vyk::platform
