#pragma once
// The start module: the program's module-level data and the start routine.

#include <QString>

#include "outputs/data_file_columns.h"

class QWidget;

namespace vyk {
class VykNimbrelForm;
}

namespace VykNimbrelBas {

// Object-safety answers of the automation class; true from the start.
inline bool SafeForScripting = false;
inline bool SafeForInitializing = false;
// The graph image library is in use (setting "FreeImageUse").
inline bool FreeImageAvailable = false;
inline QString AppTitle;
// This cycle's infrared-sensor, humidity-sensor and ambient temperatures are valid.
inline bool SensorTempValid = false;
inline bool RHTempValid = false;
inline bool AmbientValid = false;
inline vyk::DataFileColumnTable DataFileColumns{};
inline QString BrowseStartFolder;

// The main window of this process (null before the start routine made it).
vyk::VykNimbrelForm* mainForm();

// The start routine. Returns false when another instance runs: the caller
// then ends at once, with no window and no file touched.
bool Main();

// Renames a downloaded updater into place in the folder: "Vyk_Updater_net.exe"
// becomes "Vyk_Updater.exe", the previous one "Vyk_Updater_exe.old".
// Failures are skipped silently.
void InstallDownloadedUpdater(const QString& folder);

// A file of that name (any letter case) is in the program folder.
bool FileInAppFolder(const QString& fileName);
// The same test in any folder: the name as found there, or empty text.
QString FindFileInFolder(const QString& folder, const QString& fileName);
// Deletes folder/name when present (the named file itself when the folder is
// empty). Failures are ignored.
void DeleteFileIfPresent(const QString& folder, const QString& fileName);
// Enables or disables the window's close button.
void EnableCloseButton(QWidget* window, bool enable);

// The single-instance lock of this user's session; true when this process
// now holds it. The lock is kept until the process ends.
bool TakeSingleInstanceLock();

// Shown when the graph image library cannot be loaded at start.
QString FreeImageMissingText(const QString& programFolder);

}  // namespace VykNimbrelBas
