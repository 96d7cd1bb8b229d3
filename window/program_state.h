#pragma once
// What the start routine settles for the whole run of the main program:
// main() makes it and hands it to the window, which hands each part to whom
// needs it (the caption and the tray, the graphs' image files, the record
// file's columns, the automation objects' safety answers). A window made
// without one (a picture tool, a benchmark, a test) keeps one of its own.

#include <QString>

#include "automation/object_safety.h"
#include "outputs/data_file_columns.h"

namespace vyk {

struct ProgramState {
  // The program's name and version: the window's caption and the tray's
  // tip (empty: the window's own caption).
  QString AppTitle;
  // The graph image library is in use (setting "FreeImageUse").
  bool FreeImageAvailable = false;
  // The record file's columns as the "File" settings give them.
  DataFileColumnTable DataFileColumns{};
  // The automation objects' answers: safe for scripting, safe for
  // initialising. The start routine makes both true.
  automation::SafetyFlags objectSafety{false, false};
  // The status the program ends with once its window has closed: 0, or
  // kFirstRunFailedExitStatus (settings/first_run_settings.h) when its first
  // run found no sensor unit.
  int exitStatus = 0;
};

}  // namespace vyk
