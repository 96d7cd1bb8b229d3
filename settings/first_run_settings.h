#pragma once
// What the first run of a MASTER installation leaves in the settings: the
// choices of the first-run dialog ("Initialize": the unit's port and one
// shared folder for the network data file, the record file, the graph
// images and the data files for other programs) and, once the unit has
// answered, the MASTER role and the installation done.
//
// The dialog's host applies the choices to the running program's model; a
// machine set up from a shell (./run.sh with the simulated unit) gets the
// same settings written into a settings file that does not exist yet, so
// the program reads from its first start without asking.

#include <QString>
#include <QStringList>
#include <optional>

namespace vyk {

class SettingsModel;
class SettingsStore;

// "Initialize" of the first-run dialog: the port (the list position, 0 is
// "COM1") and the shared folder into their settings, and the installation
// state 1 (role chosen).
void applyFirstRunChoice(SettingsModel& model, int portIndex, const QString& folder);

struct FirstRunSetup {
  int portIndex = 0;          // "COM1"
  QString documentsFolder;    // the default of the folders; the shared folder
  bool startReading = true;   // read (and record) from the program's start
};

// Writes into the store the settings a first run of a MASTER installation
// with a unit that answers ends with: the MASTER role, the dialog's choices
// with the documents folder as the shared folder, the installation state 1
// (the unit sent its serial number) and, with startReading, the start option
// that starts the device and the record at launch. Only these keys are
// written. Nothing is written when the settings file exists already (the
// program then meets its user as it always does): the result says why, as
// it does when the file cannot be written; nothing means written.
std::optional<QString> writeFirstRunSettings(SettingsStore& store, const FirstRunSetup& setup);

// The folder the data files for other programs go to, as the settings file
// of the store has it (the documents folder when it names none).
QString dataFilesFolder(SettingsStore& store, const QString& documentsFolder);

// What the terminal is told when the first-run questions ("Is this the
// MASTER installation ?", then the first-run dialog) wait on the window:
// which display they stand on (`display` the X display, empty for none
// named), the command that shows a picture of them and, on first use, how to
// set the program up without them. Lines, each ended by a line feed; the
// tools are named by their path in `programFolder` when they are there.
QString firstRunQuestionsNotice(bool firstUse, const QString& display, const QString& xauthority,
                                const QString& programFolder);

// The line that gives the command saving a picture of the window of the X
// display `display` (what it shows: "them", "it"), and nothing without a
// display. Used by the notices of the first run.
QString windowPictureNotice(const QString& what, const QString& display, const QString& xauthority,
                            const QString& programFolder);

// The exit status of a program whose first run ended because the sensor unit
// did not answer (or its port did not open): the set-up failed.
inline constexpr int kFirstRunFailedExitStatus = 4;

// What the terminal is told as the first run's "Device is not communicating"
// message appears on the window (`check` its second line, "Check COM port
// number." or "Check device Power and Serial cable."): that the program ends
// with kFirstRunFailedExitStatus once the message is answered, where it
// stands and the command that shows a picture of it.
QString notCommunicatingNotice(const QString& check, const QString& display, const QString& xauthority,
                               const QString& programFolder);

// What the terminal is told when the first-run questions have been answered
// and nothing starts the device: that nothing is read until Start.
QString waitingForStartNotice(bool master, const QString& display);

// Where the program writes, as the settings file of the store has it: one
// line per folder naming what goes there, "The data files (Vyk_SLD.dat,
// vyk_json.dat, DebugData.txt), the record file (Nimbrel.csv), the network
// file (Vyk_NBNetData.dat) and the graph pictures go to: FOLDER" when one
// folder takes them all. The network file is named in the MASTER role only
// (the REMOTE role reads it), the graph pictures only with the image library.
QStringList outputFolderLines(SettingsStore& store, const QString& documentsFolder);

}  // namespace vyk
