// vyk_settings: small jobs on the settings file of Vyk_Nimbrel from a shell,
// through the program's own settings code (the keys and the way each value
// is written are the program's).

#include <QCoreApplication>
#include <QRegularExpression>
#include <cstdio>

#include "base/start_files.h"
#include "platform/folders.h"
#include "platform/single_instance.h"
#include "settings/first_run_settings.h"
#include "settings/settings_store.h"

namespace {

// Runs one of four jobs chosen by the first argument. It can report whether Vyk_Nimbrel runs,
// print the data-files folder or the output folders as the settings give them, or write first-run
// settings. The running check is answered before any SettingsStore is made. The other jobs work
// through one store, with the documents folder as their base. Any other arrangement of arguments
// prints the usage text and exits 2.
const char* kHelp =
    "Usage: vyk_settings --first-run-master [COMn]\n"
    "       vyk_settings --data-folder\n"
    "       vyk_settings --output-folders\n"
    "       vyk_settings --program-runs\n"
    "\n"
    "--first-run-master  When Vyk_Nimbrel has no settings file yet, writes the\n"
    "    settings that its first run ends with when it is the MASTER\n"
    "    installation, its sensor unit on COMn (default COM1) answers, and the\n"
    "    first-run dialog keeps the documents folder as the shared folder; and\n"
    "    ticks the start option that starts reading and recording at launch.\n"
    "    The program then reads from its first start without asking. A\n"
    "    settings file that exists is left as it is.\n"
    "--data-folder  Prints the folder the data files for other programs\n"
    "    (Vyk_SLD.dat, vyk_json.dat, DebugData.txt) go to, as the settings say.\n"
    "--output-folders  Prints where the program writes, as the settings say:\n"
    "    one line per folder naming what goes there (the data files for other\n"
    "    programs, the record file, the network file, the graph pictures).\n"
    "--program-runs  When Vyk_Nimbrel runs for this user (so that another\n"
    "    start of it ends at once), prints so, with its process and where it\n"
    "    runs (its display, its session bus), and exits 0; exits 1 when it\n"
    "    does not run.\n"
    "\n"
    "Exit status: 0 when done, 1 when the settings file exists already or\n"
    "cannot be written (or, with --program-runs, the program does not run),\n"
    "2 for a usage error.\n";

int usage() {
  std::fputs(kHelp, stderr);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments().mid(1);
  if (args.contains(QStringLiteral("--help")) || args.contains(QStringLiteral("-h"))) {
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (args.isEmpty()) return usage();
  // Accepted only as the sole argument; "--program-runs X" falls through to the usage check
  // further down.
  if (args.front() == QStringLiteral("--program-runs") && args.size() == 1) {
    // Exits 1 with no output when the program does not run.
    if (!vyk::platform::singleInstanceRuns(QStringLiteral("Vyk_Nimbrel"))) return 1;
    std::printf("%s\n", qPrintable(VykNimbrelBas::runsAlreadyText()));
    return 0;
  }
  vyk::SettingsStore store;
  const QString documents = vyk::platform::documentsFolder();
  if (args.front() == QStringLiteral("--data-folder") && args.size() == 1) {
    std::printf("%s\n", qPrintable(vyk::dataFilesFolder(store, documents)));
    return 0;
  }
  if (args.front() == QStringLiteral("--output-folders") && args.size() == 1) {
    for (const QString& line : vyk::outputFolderLines(store, documents)) std::printf("%s\n", qPrintable(line));
    return 0;
  }
  // Every remaining shape ends here, whether another first argument or --first-run-master followed
  // by more than one argument.
  if (args.front() != QStringLiteral("--first-run-master") || args.size() > 2) return usage();
  vyk::FirstRunSetup setup;
  setup.documentsFolder = documents;
  if (args.size() == 2) {
    // The program's port list: "COM1" to "COM32".
    static const QRegularExpression port(QStringLiteral("^COM([1-9]|[12][0-9]|3[0-2])$"));
    const QRegularExpressionMatch m = port.match(args[1]);
    if (!m.hasMatch()) {
      std::fprintf(stderr, "vyk_settings: %s is no port of the program (COM1 to COM32)\n", qPrintable(args[1]));
      return 2;
    }
    // Stored zero-based: COM12 gives 11, and the success message adds the 1 back. Without a port
    // argument, portIndex keeps the value FirstRunSetup gives it.
    setup.portIndex = m.captured(1).toInt() - 1;
  }
  // A returned message means the settings were not written, for example when the settings file
  // already exists; nullopt means they were written.
  if (const std::optional<QString> refused = vyk::writeFirstRunSettings(store, setup)) {
    std::fprintf(stderr, "vyk_settings: %s\n", qPrintable(*refused));
    return 1;
  }
  std::printf("Settings of a MASTER installation on COM%d, reading from the start, written to %s\n", setup.portIndex + 1,
              qPrintable(store.filePath()));
  return 0;
}
