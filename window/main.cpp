// Vyk_Nimbrel: watches the sky over an observatory and says whether it is
// safe to observe.

#include <QApplication>
#include <QSessionManager>
#include <cstdio>

#include "platform/folders.h"
#include "window/form_automation.h"
#include "window/program_state.h"
#include "window/vyk_nimbrel_bas.h"

int main(int argc, char** argv) {
  // A display that goes away closes the program in the same order as a
  // signal does. Before the application object, so that no word of Qt's
  // passes it by.
  VykNimbrelBas::installCloseOnDisplayLoss();
  // A start outside a login session has no runtime folder: the program's own,
  // so that Qt uses it without a warning and the lock of the one instance
  // lies where every program of ours looks for it.
  QString noRuntimeFolder;
  if (!vyk::platform::provideRuntimeFolder(&noRuntimeFolder))
    std::fprintf(stderr, "Vyk_Nimbrel: no runtime folder of its own: %s\n", qPrintable(noRuntimeFolder));
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Vyk_Nimbrel"));
  QApplication::setOrganizationName(QStringLiteral("Vyk"));
  // SIGTERM, SIGINT, SIGHUP and the end of the desktop session are the
  // system's order: they close the window and save the settings even while
  // automation clients are attached (the close button refuses then).
  VykNimbrelBas::installCloseOnSignals();
  QObject::connect(&app, &QGuiApplication::commitDataRequest, &app, [](QSessionManager& manager) {
    if (VykNimbrelBas::mainForm() && !VykNimbrelBas::requestClose()) manager.cancel();
  });

  // The program's state for the whole run: it outlives the window.
  vyk::ProgramState program;
  if (!VykNimbrelBas::Main(program)) return 0;  // another instance runs
  // The class Nimbrel on the session bus, and the file that lets the bus
  // start this program for a client.
  vyk::automation::startNimbrelServer(QCoreApplication::applicationFilePath());
  app.exec();
  return program.exitStatus;
}
