/*
 * Asks for one folder in a modal, non-native, directory-only picker that opens at the given start
 * folder, which is first stored in BrowseStartFolder. It returns the chosen folder, or an empty
 * string on cancel.
 */
#include "dialogs/browse_for_folder.h"

#include <QFileDialog>

#include "shell/vyk_nimbrel_bas.h"

namespace VykNimbrelBas {

QString BrowseForFolder(QWidget* owner, const QString& title, const QString& startFolder) {
  BrowseStartFolder = startFolder;
  QFileDialog dialog(owner, title, startFolder);
  dialog.setObjectName(QStringLiteral("BrowseForFolder"));
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setOption(QFileDialog::ShowDirsOnly, true);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // An empty selection also gives an empty string.
  if (dialog.exec() != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace VykNimbrelBas
