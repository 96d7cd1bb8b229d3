#pragma once
// SIGTERM, SIGINT and SIGHUP as an order to close the program: once armed,
// such a signal runs the close from the event loop (the handler only wakes
// it), so the program ends as its own close does, with its settings saved.
// Before it is armed (while the program is still reading its settings) such
// a signal ends the program at once, as it would without a handler: nothing
// has changed yet that a close would save.

#include <QString>
#include <functional>

namespace vyk::platform {

// Installs the handlers once; close runs on the event loop of the
// application object for every such signal after armCloseSignals. False,
// with the reason in error, when they could not be installed.
bool installCloseSignals(std::function<void()> close, QString* error = nullptr);

// From now on the signals close instead of ending the program.
void armCloseSignals();

}  // namespace vyk::platform
