#pragma once
// The program's folder chooser.

#include <QString>

class QWidget;

namespace VykNimbrelBas {

// The start folder of the last folder dialog.
inline QString BrowseStartFolder;

// Asks the user for a folder: a modal folder dialog with the given owner,
// title and start folder. Returns the chosen folder, or empty text when the
// dialog was cancelled. The dialog is Qt's own (never the desktop's), named
// "BrowseForFolder", so that it works the same everywhere and can be driven
// without a screen. A close of the program ends it as a cancel.
QString BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder);

}  // namespace VykNimbrelBas
