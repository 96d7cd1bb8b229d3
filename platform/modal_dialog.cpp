#include "platform/modal_dialog.h"

#include <QDialog>
#include <QFileDialog>

#include "platform/local_wait.h"

namespace vyk::platform {

int execModal(QDialog& dialog) {
  if (LocalWait::ending()) return 0;
  const LocalWait wait([&dialog] { dialog.done(0); });
  return dialog.QDialog::exec();
}

QString chooseFileToOpen(QWidget* owner, const QString& title, const QString& folder, const QString& filter) {
  QFileDialog dialog(owner, title, folder, filter);
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setFileMode(QFileDialog::ExistingFile);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  if (execModal(dialog) != QDialog::Accepted) return {};
  const QStringList chosen = dialog.selectedFiles();
  return chosen.isEmpty() ? QString() : chosen.first();
}

}  // namespace vyk::platform
