#pragma once
// Start at log-on: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<name>.desktop (default ~/.config/autostart),
// whose Exec line runs the command. The command is quoted in Exec, so a
// program folder with blanks (or quotes, dollars, per cents) starts.

#include <QString>
#include <QStringList>

namespace VykRegisterKeys {

// The folder of the autostart entries.
QString autostartFolder();
// The entry file of that name.
QString autostartEntryPath(const QString& name);

// Writes (replaces) the entry; true when written.
bool AddRunAtLogon(const QString& name, const QString& command);
// True when the entry is gone, also when there was none.
bool RemoveRunAtLogon(const QString& name);
// True when the entry exists.
bool RunAtLogonExists(const QString& name);

// The program's entry: its name, and the command it runs, the program
// folder joined with the executable's name without its extension (the
// entry's name when the path is empty).
QString runAtLogonName();
QString runAtLogonCommand(const QString& programFolder, const QString& executablePath);

// The start-at-log-on box changed to ticked (true) or not: the entry is
// written or removed. When that fails the box goes back to the other state
// and the failure's message is shown; one attempt only.
struct RunAtLogonOutcome {
  bool ticked = false;  // the box's state afterwards
  QString failure;      // the message to show; empty when the change was made
};
RunAtLogonOutcome applyRunAtLogon(bool ticked, const QString& name, const QString& command);

// The value of Exec for a program given by its path: the path as one quoted
// argument, escaped as desktop entries need.
QString execLineFor(const QString& command);
// The arguments an Exec value stands for, unquoted and unescaped as a
// desktop launcher reads them; empty when the value is malformed.
QStringList parseExecLine(const QString& exec);

}  // namespace VykRegisterKeys
