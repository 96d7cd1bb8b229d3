// Vyk_ResetParameters: restores groups of Vyk_Nimbrel's settings to their
// defaults by removing them from its settings file.

#include <QApplication>

#include "platform/single_instance.h"
#include "resettool/reset_form.h"
#include "resettool/reset_table.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QString::fromLatin1(vyk::reset::kToolName));
  QApplication::setOrganizationName(QStringLiteral("Vyk"));
  // A second start ends at once, without a window.
  if (!vyk::platform::takeSingleInstanceLock(QString::fromLatin1(vyk::reset::kToolName))) return 0;

  vyk::reset::ResetForm form;
  QObject::connect(&form, &QDialog::finished, &app, &QApplication::quit);
  form.show();
  return app.exec();
}
