// Vyk_KEPFileLoader: loads a firmware image ("*.kep") into the sensor unit's
// boot loader over the serial port.

#include <QApplication>

#include "fwloader/kep_file_loader_form.h"
#include "platform/single_instance.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vyk_KEPFileLoader"));
  QApplication::setOrganizationName(QStringLiteral("Vyk"));
  // KEPFileLoaderBas1.Main: a second instance ends at once.
  if (!vyk::platform::takeSingleInstanceLock(QStringLiteral("Vyk_KEPFileLoader"))) return 0;
  vyk::fwloader::KEPFileLoaderForm1 form;
  form.show();
  return app.exec();
}
