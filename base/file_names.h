#pragma once
// Names of files that come from the settings or from clients.

#include <QString>

namespace vyk {

// Checks that a file name from the settings is a name and not a path: not
// empty, no "/" or "\", not "." or "..", no control characters. Returns an
// empty text when it is acceptable, else the reason.
QString fileNameProblem(const QString& name);

}  // namespace vyk
