#pragma once
// Small rules of the settings panel, without any widget: the characters a
// record file name may hold, the names that must be plain file names, the
// unsafe-level boxes of one magnitude (an unsafe level 2 makes level 3 unsafe
// too) and the alarm levels that have no sound. The last two also act on the
// settings model, for the panels, the load and a program without a window.

#include <QString>
#include <array>
#include <optional>

#include "settings/setting_handles.h"

namespace vyk {

// A record file name holds only "A" to "Z", "a" to "z", "0" to "9" and "_".
bool recordFileNameCharAccepted(QChar c);
// The typed key (character code) is taken: an accepted character or Backspace.
bool recordFileNameKeyAccepted(int keyAscii);
// Pasted or written text with every character the name may not hold removed.
QString recordFileNameFiltered(const QString& text);

// The values (0 clear, 1 ticked, 2 grey) of the three unsafe-level boxes
// after one of them changed: element 1 ticked ticks element 2.
using UnsafeBoxValues = std::array<int, 3>;
UnsafeBoxValues unsafeBoxesImplied(const UnsafeBoxValues& values);

// A name typed where a plain file name belongs (the single-line data file,
// the scripts): the message that refuses it, nothing for an empty or a plain
// name.
std::optional<QString> plainFileNameRefusal(const QString& name);

class SettingsModel;

// The display units the unit options of the model select. Temperature: "F"
// when the option of ºF (UnitsTemp(1)) is selected, "C" otherwise. Speed: the
// code of the first selected of UnitsSpeed(0) to (3), "K" (km/h), "M" (mph),
// "m" (m/s), "k" (knots); "K" when none is.
QString temperatureUnitCode(const SettingsModel& model);
QString speedUnitCode(const SettingsModel& model);
// The same, with nothing while no option is selected (an option group on its
// way from one option to another may pass through that state).
std::optional<QString> selectedTemperatureUnit(const SettingsModel& model);
std::optional<QString> selectedSpeedUnit(const SettingsModel& model);
// The role the options select: true for MASTER (NBRole(0)), false for REMOTE
// (NBRole(1)), nothing while neither is.
std::optional<bool> selectedRoleIsMaster(const SettingsModel& model);
// The temperature unit as the captions show it: "ºC" or "ºF" (an ordinal
// indicator, not the degree sign).
QString temperatureUnitText(const SettingsModel& model);

// The setting of the network data folder of the role the model's option
// selects: NetPathMaster for MASTER (NBRole(0)), NetPathRemote otherwise.
Setting roleNetPathSetting(const SettingsModel& model);

// The unsafe-level boxes of a magnitude (Magnitude order) in the model, as
// unsafeBoxesImplied() leaves them.
void applyUnsafeLevelRule(SettingsModel& model, int magnitude);
// An alarm box whose sound reference (`sound`, AlarmCloud(0).Tag) is empty
// cannot stay switched on: its state (`state`) becomes 0.
void applyAlarmSoundRule(SettingsModel& model, Setting sound, Setting state);
// The same for the three alarm levels of a magnitude.
void applyAlarmSoundRule(SettingsModel& model, int magnitude);

}  // namespace vyk
