#pragma once
// Stored settings for a program started against the simulated unit on the
// first port, writing its single-line data files in `dataFolder`.

#include <QString>

#include "platform/settings_tree.h"

namespace vyk::test {

// False when the settings file could not be written.
inline bool storeLinkAndDataFolder(const QString& dataFolder, int refreshSeconds) {
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  return tree.setValues({{QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")},
                         {QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("0")},
                         {QStringLiteral("Communication"), QStringLiteral("Timeout"), QStringLiteral("2")},
                         {QStringLiteral("Communication"), QStringLiteral("RefreshPeriod"), QString::number(refreshSeconds)},
                         {QStringLiteral("COMMFile"), QStringLiteral("PathNameCCDAP4"), dataFolder},
                         {QStringLiteral("COMMFile"), QStringLiteral("FileNameCCDAP4"), QStringLiteral("Vyk_SLD.dat")}});
}

}  // namespace vyk::test
