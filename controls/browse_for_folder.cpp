/*
 * Shows Qt's folder-only dialog modally, opened at the start folder or its nearest existing
 * parent. Returns the first selected folder, or empty text when the dialog is not accepted.
 */
#include "controls/browse_for_folder.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "platform/modal_dialog.h"

namespace VykNimbrelBas {

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder) {
  // Records the requested folder as given, even when it does not exist.
  BrowseStartFolder = startFolder;
  // A start folder that does not exist (yet) opens its nearest existing
  // parent, with nothing chosen in it.
  QString folder = QDir::cleanPath(startFolder);
  // For "/a/b/c" where only "/a" exists, the loop tries "/a/b" and then stops at "/a". A path
  // whose parent is itself ends empty, and the dialog then keeps its own default directory.
  while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
    const QString parent = QFileInfo(folder).path();
    folder = parent == folder ? QString() : parent;
  }
  QFileDialog dialog(owner, title);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
  dialog.setObjectName(QStringLiteral("BrowseForFolder"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (vyk::platform::execModal(dialog) != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace VykNimbrelBas
