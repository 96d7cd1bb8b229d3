#pragma once
// The port list of the settings: the names a stored port choice stands for.
// Plain text, no port: whoever only reads the settings (the station's
// settings, its files) names the chosen port without the serial port.

#include <QString>
#include <QStringList>

namespace vyk::platform {

// The port list of the main window and of the first-run dialog, "COM1" to
// "COM32"; a position in it is the stored port choice.
QStringList portListEntries();
// The entry at a position of that list, without making the list; empty for a
// position outside it.
QString portListEntry(int index);

}  // namespace vyk::platform
