#pragma once
// The start routine's steps on files: the downloaded updater, the look-up of a
// file in a folder whatever its letter case, the single-instance lock and the
// text shown when the graph image library is missing. No widgets: the start
// module (window/vyk_nimbrel_bas.h) runs them.

#include <QString>

namespace VykNimbrelBas {

// Renames a downloaded updater into place in the folder: "Vyk_Updater_net.exe"
// becomes "Vyk_Updater.exe", the previous one "Vyk_Updater_exe.old".
// Failures are skipped silently.
void installDownloadedUpdater(const QString& folder);

// A file of that name (any letter case) in the folder: the name as found
// there, or empty text.
QString findFileInFolder(const QString& folder, const QString& fileName);
// Deletes folder/name when present (the named file itself when the folder is
// empty). Failures are ignored.
void DeleteFileIfPresent(const QString& folder, const QString& fileName);

// The single-instance lock of this user's session; true when this process
// now holds it. The lock is kept until the process ends.
bool takeSingleInstanceLock();
// What is known of the instance that runs already (its process, display and
// session bus): "Vyk_Nimbrel runs already for this user (process 1234; its
// window on DISPLAY=:5; automation clients reach it with
// DBUS_SESSION_BUS_ADDRESS=...)"; the parts nobody can tell are left out.
QString runsAlreadyText();

// Shown when the graph image library cannot be loaded at start.
QString freeImageMissingText(const QString& programFolder);

}  // namespace VykNimbrelBas
