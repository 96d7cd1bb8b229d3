#pragma once
// The activation file of a bus name: the session bus starts the program that
// serves a name when a client calls it and no one owns the name yet. The file
// is $XDG_DATA_HOME/dbus-1/services/<name>.service (default
// ~/.local/share/dbus-1/services), one per bus name.

#include <QString>

namespace vyk::automation {

// The folder the session bus reads activation files from for this user.
QString busServiceFolder();
QString busServiceFilePath(const QString& busName);

// The file's text: the name, and the program's absolute path quoted as the
// bus reads it (so blanks, quotes, "$" and "\" in the path stay part of it).
// Empty for a path the bus could not start (relative, or with a line break).
QString busServiceFileText(const QString& busName, const QString& executable);

// Writes the file, replacing an older one whole. False with the reason in
// `error` when the path cannot be used or the file cannot be written.
bool writeBusServiceFile(const QString& busName, const QString& executable, QString* error = nullptr);

}  // namespace vyk::automation
