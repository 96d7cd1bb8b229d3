#pragma once
// The rules that keep the thresholds of the condition levels consistent,
// without any widget: the order a threshold array keeps when the user leaves
// one of its fields, the couplings of the Unknown thresholds to the level
// thresholds, the limits of the counts and time-outs, and the conversion of
// the stored thresholds when a unit changes. The last part acts on the
// settings model, so that a panel, the load and a program without a window
// apply the same rules.

#include <QString>
#include <array>
#include <optional>

#include "base/number_separators.h"
#include "settings/setting_handles.h"

namespace vyk {

// The four arrays whose order is checked when a field is left. Cloud and wind
// thresholds rise with the level; rain and light thresholds fall.
enum class ThresholdArray { Cloud, Rain, Day, Wind };

using ThresholdValues = std::array<double, 3>;
using LevelDescriptions = std::array<QString, 3>;

// The check run when the focus leaves element index of an array: the message
// of the first broken rule, or nothing when every rule holds. Equal values
// break every rule. Element 2 has no rule. unknownDayGT is used by the light
// array only; its value is written in the user's format.
std::optional<QString> thresholdRuleMessage(ThresholdArray array, int index, const ThresholdValues& values,
                                            const LevelDescriptions& descriptions, double unknownDayGT,
                                            const NumberSeparators& separators);

// A coupling of an Unknown threshold: the value the Unknown field must hold
// (when it has to move) and the value mirrored into element 2 of the array
// (cloud and rain only).
struct UnknownCoupling {
  std::optional<double> correctedUnknown;  // set when the Unknown field is on the wrong side
  std::optional<double> mirror;            // CloudLimit(2) / RainLimit(2)
};

// Kept above CloudLimit(1) (moved to CloudLimit(1) + 1); mirrored.
UnknownCoupling cloudUnknownCoupling(double cloudLimit1, double unknowCloudGT);
// Kept below RainLimit(1) (moved to RainLimit(1) - 1); mirrored.
UnknownCoupling rainUnknownCoupling(double rainLimit1, double unknowRainLT);
// Kept above DayLimit(0) (moved to DayLimit(0) + 1000); not mirrored.
UnknownCoupling dayUnknownCoupling(double dayLimit0, double unknownDayGT);

// The settings that are held within limits whenever they change.
enum class ClampedSetting {
  UnknownNoReading,
  UnknownRS232NoError,
  CalcWindAvg,
  PORTTimeout,
  COMTimeout,
  HeatMinValue,
  RefreshPeriod
};

// The value the setting must hold: at least 1 for the two counts, 1 to 30
// for the wind averaging window, at least 5 s for the reply time-out (or
// ReplyTimeoutFloorForTests when set) and 10 s for the age of the MASTER's
// data, at most 30 % for the heater's lowest duty, 10 to 60 whole seconds
// for the reading period.
double clampSetting(ClampedSetting setting, double value);

// The clamped setting a setting of the model is (Setting::PORTTimeout);
// nothing for any other setting.
std::optional<ClampedSetting> clampedSettingOf(Setting setting);

// Tests against the simulated unit run with reply time-outs below the
// smallest a user may set; they set their own floor here.
extern std::optional<double> ReplyTimeoutFloorForTests;

// ---- The same rules on the settings model

class SettingsModel;
enum class UnknownRule;

// The check of ThresholdArray index as above, on the thresholds, the level
// names and the light's Unknown threshold the model holds; with `shown`, on
// that value in place of the model's for element index (what its field
// shows while the user leaves it, before it is entered).
std::optional<QString> thresholdRuleMessage(const SettingsModel& model, ThresholdArray array, int index,
                                            const NumberSeparators& separators,
                                            std::optional<double> shown = std::nullopt);

// The coupling of a magnitude's Unknown threshold, applied to the model:
// UnknowCloudGT kept above CloudLimit(1) and mirrored into CloudLimit(2),
// UnknowRainLT kept below RainLimit(1) and mirrored into RainLimit(2),
// UnknownDayGT kept above DayLimit(0). The Unknown threshold, corrected or
// not, is held as its field holds it. Gives the Unknown threshold as the
// model then holds it.
double applyUnknownRule(SettingsModel& model, UnknownRule rule);
// The rule of an Unknown threshold (Setting::UnknowCloudGT ...); nothing
// for any other setting.
std::optional<UnknownRule> unknownRuleOf(Setting setting);

// The temperature unit changed from `from` to `to` ("C", "F"): CloudLimit(0),
// (1) and (2), UnknowCloudGT (with its coupling) and the temperature graph's
// axis are converted in the model, each held as its field holds it.
void convertTemperatureSettings(SettingsModel& model, const QString& from, const QString& to);
// The speed unit changed (codes "K", "M", "m", "k"): WindLimit(0) and (1)
// are converted, held as their fields hold them; WindLimit(2), the ceiling
// of plausible readings, is the same number in every unit.
void convertSpeedSettings(SettingsModel& model, const QString& from, const QString& to);

}  // namespace vyk
