#pragma once
// A display that goes away as an order to close the program.
//
// Qt's X11 platform, on finding its connection to the X server broken (the
// server died or was stopped), says so through Qt's message system ("The X11
// connection broke (error N). Did the X11 server die?") and then calls
// exit(1) from inside its event processing. No event, signal or aboutToQuit
// reaches the program after that warning, so the close is run from the
// message handler installed here, on the spot: once, guarded against the
// messages the close itself may raise, and then the process ends with
// kDisplayLostExitStatus. A message handler is the only point of control
// that runs before that exit with the program still whole. An exit handler
// (atexit) would run after the static objects made since its registration
// were destroyed, under the close's feet: the one installed here only says
// on standard error that the program ends without its close, when anything
// else ends it with exit() while armed.

#include <QString>
#include <QtGlobal>
#include <functional>

namespace vyk::platform {

// The status of a program that closed because its display went away (its
// close ran in order; 1 is Qt's own for a lost display with no close).
inline constexpr int kDisplayLostExitStatus = 3;

// True when a message says that the display connection broke for good.
bool isDisplayLostMessage(QtMsgType type, const QString& text);

// Installs the message handler once; before the application object is
// made, so that no message passes it by. Every message still goes on to the
// handler that was installed before (standard error by default).
// `displayGone` is asked at every message while armed and the program's
// close has not run, on the application's thread, and may see a broken
// display whatever the message says; `close`
// runs the program's close with nothing drawn on or sent to the display.
void installDisplayLossClose(std::function<bool()> displayGone, std::function<void()> close);

// From now on (the window is up and its settings read) a lost display closes
// the program.
void armDisplayLossClose();
// The program's own close has run: nothing is left to close, and a display
// that goes away from now on ends the process at once with status 0, as the
// close would have ended it (not with Qt's 1).
void programClosed();

}  // namespace vyk::platform
