#pragma once
// The class registration of ClarityII.CloudSensorII in the settings tree of
// the application "Vyk_Automation" (section per ProgID), where the
// automation runtime's CreateObject finds in-process classes.

#include <QString>

namespace vyk::clarity {

// Writes the section of the ProgID: class identifier, this library's
// absolute path, threading model, type library identifier and version.
// False (and why in *error) when the settings cannot be written.
bool registerClass(const QString& libraryPath, QString* error = nullptr);

// Removes every registration whose library is this library (the same file,
// however the path is written), and nothing else: a registration of another
// copy of the library stays. False (and why) when the settings cannot be
// written.
bool unregisterClass(const QString& libraryPath, QString* error = nullptr);

}  // namespace vyk::clarity
