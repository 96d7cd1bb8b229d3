#pragma once
// The start module: the program's module-level data and the start routine.

#include <QString>

#include "base/start_files.h"

class QWidget;

namespace vyk {
class VykNimbrelForm;
struct ProgramState;
}

namespace VykNimbrelBas {

// The main window of this process (null before the start routine made it).
vyk::VykNimbrelForm* mainForm();

// The start routine: it settles the program's state (the caption, the
// automation objects' safety answers) and makes the main window on it, which
// the state outlives. Returns false when another instance runs: the caller
// then ends at once, with no window and no file touched.
bool Main(vyk::ProgramState& program);

// The system's order to close the main window (a signal, the end of the
// session): as the close button does, but attached automation clients do not
// refuse it. True when the window has closed, or will close as soon as the
// wait under way (a box, a dialog, the unit's answer) has ended.
bool requestClose();
// SIGTERM, SIGINT and SIGHUP close the main window (requestClose), saving its
// settings even with clients attached, once it is up (windowUp); before that
// they end the program at once (platform/close_signals.h).
void installCloseOnSignals();
// A display that goes away (the X server died or was stopped) closes the
// main window in the same order as the system's order before the process
// ends, with the status platform::kDisplayLostExitStatus
// (platform/display_loss.h). Installed before the application object, so
// that it sees Qt's first word of the lost connection; it acts once the
// window is up (windowUp) and until its close was granted (windowClosed).
void installCloseOnDisplayLoss();
// Called by the window's load when the settings are read and the window is
// about to be shown: from then on the signals and a lost display close it.
void windowUp();
// Called when a close of the window was granted: its settings are saved and
// it unloads; a display that goes away from now on has nothing to close and
// ends the process with status 0.
void windowClosed();

// Enables or disables the window's close button.
void EnableCloseButton(QWidget* window, bool enable);

}  // namespace VykNimbrelBas
