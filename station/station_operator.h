#pragma once
// What the station asks of whoever runs it: the initialisation's questions
// (the installation's role, the first-run dialog), the program's message box,
// the close of the program, whether the program was started at logon, and the
// user's regional separators. The window answers them; without a window the
// defaults answer as a program without a window does (nobody answers a
// question, nothing is shown, the system's locale).

#include <QLocale>
#include <QString>
#include <optional>

#include "outputs/output_snapshot.h"

namespace vyk {

namespace platform {
class SerialPort;
}

// The answer to "Is this the MASTER installation ?".
enum class MasterAnswer { Yes, No, Cancel };

class StationOperator {
 public:
  virtual ~StationOperator() = default;

  // The program starts at logon, so the initialisation starts the device
  // (the system's entry, which the window's box shows; no stored setting).
  virtual bool CheckStartApp() const { return false; }
  // The user's regional separators the record file's lines are written with:
  // the window's locale, or the system's without a window.
  virtual LocaleSeparators regionalSeparators() const { return separatorsOf(QLocale()); }
  // Whether the graph image library is in use, as the program's start found
  // it; none: as the settings say (FreeImageAvailable).
  virtual std::optional<bool> imageLibraryInUse() const { return std::nullopt; }

  // ---- The initialisation's questions (modal: other events run) ---------------
  // "Is this the MASTER installation ?" (Cancel offered on first use only);
  // without a window nobody answers.
  virtual MasterAnswer askMasterInstallation(bool /*firstUse*/) { return MasterAnswer::Cancel; }
  // The role the answer chose, already in the settings: a window shows it
  // (and its "Device" page for a MASTER).
  virtual void showRole(bool /*master*/) {}
  // The first-run dialog on the unit's port.
  virtual void runFirstRunDialog(platform::SerialPort& /*port*/) {}
  // The program's message box with an OK button.
  virtual void ShowMessage(const QString& /*text*/, const QString& /*title*/) {}
  // The program closes (its window closes) and ends with `exitStatus`: 0, or
  // kFirstRunFailedExitStatus (settings/first_run_settings.h) when its first
  // run found no sensor unit.
  virtual void closeProgram(int /*exitStatus*/) {}
};

}  // namespace vyk
