#pragma once
// Where the program finds and puts things.

#include <QString>

namespace vyk::platform {

// The user's documents folder; empty text when the desktop has none.
QString documentsFolder();

// The folder of the running executable (VYK_PROGRAM_FOLDER when set).
QString programFolder();

// $XDG_CACHE_HOME/Vyk (default ~/.cache/Vyk); created on demand.
QString cacheFolder();

// Folder for files the program generates at run time (icon files): the
// program folder when it is writable, otherwise the per-user cache folder.
QString generatedFilesFolder();

// True when a file can be created in the folder.
bool folderIsWritable(const QString& folder);

// The user's folder for what lasts one session (lock files): $XDG_RUNTIME_DIR
// when it names a folder; else the programs' own private folder
// (<temporary folder>/Vyk-runtime-<uid>, 0700) when it is there; else the
// temporary folder. Every program of ours finds the same one.
QString runtimeFolder();

// A start outside a login session (a service, a shell on a headless machine)
// has no $XDG_RUNTIME_DIR, and Qt then warns that it defaults to a folder of
// its own. Called before the application object: when the variable is not
// set, makes the programs' own private folder (0700, this user's) and names
// it there, for Qt and for the programs this one starts. False, with the
// reason, when no such folder could be made; the variable then stays unset.
bool provideRuntimeFolder(QString* problem = nullptr);

}  // namespace vyk::platform
