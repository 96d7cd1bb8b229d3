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

}  // namespace vyk::platform
