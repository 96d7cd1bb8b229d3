#pragma once
// The rain alarm of the main window's decision: the level "Rain" is unsafe,
// and its alarm box is ticked with a sound, so the decision sounds it once
// the rain sensor says rain.

#include <QString>

#include "tests/support/main_window.h"

namespace vyk::test {

// `sound` as the alarm box keeps it: the file, and "|repeat" for a sound
// that plays until it is stopped.
inline void armRainAlarm(VykNimbrelForm& form, const QString& sound) {
  form.settingsPanel().unsafe().CheckRain[2]->setChecked(true);
  form.settingsModel().setValue(QStringLiteral("AlarmRain(2).Tag"), sound);
  form.safetyView().setupAlarm().AlarmRain[2]->setChecked(true);
}

}  // namespace vyk::test
