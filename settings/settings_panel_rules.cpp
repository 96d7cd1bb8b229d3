/*
 * Implements the panel rules that need no widget: character checks for record file names, the
 * unsafe-box implication, the refusal of names that are not plain file names, unit and role codes
 * read from the model's option flags, and two rules that write into the model. The writing rules
 * read the current values first and call setValue only where a value differs.
 */
#include "settings/settings_panel_rules.h"
#include <algorithm>

#include "base/file_names.h"
#include "measure/alarm_logic.h"
#include "settings/settings_model.h"

namespace vyk {

bool recordFileNameCharAccepted(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool recordFileNameKeyAccepted(int keyAscii) {
  // The range check keeps the code within one QChar before it is converted. Zero, negative codes
  // and codes from 0x10000 up are refused, and 8 is taken without the filter: 95 ("_") is taken,
  // 32 (a space) is not.
  return keyAscii == 8 || (keyAscii > 0 && keyAscii < 0x10000 && recordFileNameCharAccepted(QChar(keyAscii)));
}

QString recordFileNameFiltered(const QString& text) {
  QString out;
  for (QChar c : text)
    if (recordFileNameCharAccepted(c)) out += c;
  return out;
}

UnsafeBoxValues unsafeBoxesImplied(const UnsafeBoxValues& values) {
  UnsafeBoxValues out = values;
  // Only element 1 ticked changes anything: {0,1,0} gives {0,1,1}, while {0,2,0} and {1,0,0} stay
  // as given.
  if (out[1] == 1) out[2] = 1;
  return out;
}

std::optional<QString> plainFileNameRefusal(const QString& name) {
  // An empty name is never refused; otherwise fileNameProblem's text, when it has one, becomes the
  // refusal with a full stop added.
  if (name.isEmpty()) return std::nullopt;
  const QString problem = fileNameProblem(name);
  if (problem.isEmpty()) return std::nullopt;
  return problem + QStringLiteral(".");
}

QString temperatureUnitCode(const SettingsModel& model) { return selectedTemperatureUnit(model).value_or(QStringLiteral("C")); }

QString speedUnitCode(const SettingsModel& model) { return selectedSpeedUnit(model).value_or(QStringLiteral("K")); }

std::optional<QString> selectedTemperatureUnit(const SettingsModel& model) {
  if (model.flag(Setting::UnitsTemp_1)) return QStringLiteral("F");
  if (model.flag(Setting::UnitsTemp_0)) return QStringLiteral("C");
  return std::nullopt;
}

std::optional<QString> selectedSpeedUnit(const SettingsModel& model) {
  // The codes follow kUnitsSpeed's order and are sized from it; the first set option wins, so two
  // set options give the earlier code.
  static const char* const codes[kUnitsSpeed.size()] = {"K", "M", "m", "k"};
  for (std::size_t i = 0; i < kUnitsSpeed.size(); ++i)
    if (model.flag(kUnitsSpeed[i])) return QString::fromLatin1(codes[i]);
  return std::nullopt;
}

std::optional<bool> selectedRoleIsMaster(const SettingsModel& model) {
  if (model.flag(Setting::NBRole_0)) return true;
  if (model.flag(Setting::NBRole_1)) return false;
  return std::nullopt;
}

QString temperatureUnitText(const SettingsModel& model) { return QChar(0xBA) + temperatureUnitCode(model); }

Setting roleNetPathSetting(const SettingsModel& model) {
  // Unlike selectedRoleIsMaster, no selected option falls to the remote folder here.
  return model.flag(Setting::NBRole_0) ? Setting::NetPathMaster : Setting::NetPathRemote;
}

void applyUnsafeLevelRule(SettingsModel& model, int magnitude) {
  const std::array<Setting, 3>& boxes = kLevelSettings[static_cast<std::size_t>(magnitude)].unsafe;
  const UnsafeBoxValues now = {model.whole(boxes[0]), model.whole(boxes[1]), model.whole(boxes[2])};
  const UnsafeBoxValues implied = unsafeBoxesImplied(now);
  for (std::size_t i = 0; i < boxes.size(); ++i)
    if (implied[i] != now[i]) model.setValue(boxes[i], implied[i]);
}

void applyAlarmSoundRule(SettingsModel& model, Setting sound, Setting state) {
  if (!alarmBoxMayStayTicked(model.text(sound)) && model.whole(state) != 0) model.setValue(state, 0);
}

void applyAlarmSoundRule(SettingsModel& model, int magnitude) {
  const LevelSettings& levels = kLevelSettings[static_cast<std::size_t>(magnitude)];
  // Each sound is paired with the alarm state at the same position in the level entry.
  for (std::size_t i = 0; i < levels.alarm.size(); ++i) applyAlarmSoundRule(model, levels.sound[i], levels.alarm[i]);
}

}  // namespace vyk
