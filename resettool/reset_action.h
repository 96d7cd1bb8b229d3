#pragma once
// Carries out one reset on the main program's settings file. No widgets.

#include <QString>

#include "resettool/reset_table.h"

namespace vyk::reset {

struct ResetOutcome {
  bool done = false;  // the row's settings are gone (or were never stored)
  QString message;    // the text to show: the row's message, or why nothing changed
};

// Removes the row's sections in one write (or the whole settings file for
// "ALL parameters"). Refuses, and removes nothing, while the main program
// runs. A failure to write is reported, never shown as done.
ResetOutcome runReset(const ResetRow& row);

}  // namespace vyk::reset
