#pragma once
// Start at log-on: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/<name>.desktop (default ~/.config/autostart),
// whose Exec line runs the command. The command is quoted in Exec, so a
// program folder with blanks (or quotes, dollars, per cents) starts.

#include <QString>
#include <QStringList>

namespace VykRegisterKeys {

// The folder of the autostart entries.
QString AutostartFolder();
// The entry file of that name.
QString AutostartEntryPath(const QString& name);

// Writes (replaces) the entry; true when written.
bool AddRunAtLogon(const QString& name, const QString& command);
// True when the entry is gone, also when there was none.
bool RemoveRunAtLogon(const QString& name);
// True when the entry exists.
bool RunAtLogonExists(const QString& name);

// The value of Exec for a program given by its path: the path as one quoted
// argument, escaped as desktop entries need.
QString ExecLineFor(const QString& command);
// The arguments an Exec value stands for, unquoted and unescaped as a
// desktop launcher reads them; empty when the value is malformed.
QStringList ParseExecLine(const QString& exec);

}  // namespace VykRegisterKeys
