#include "settings/settings_panel_rules.h"
#include <algorithm>

#include "base/file_names.h"
#include "measure/alarm_logic.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"

namespace vyk {

bool recordFileNameCharAccepted(QChar c) {
  const char16_t u = c.unicode();
  return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_';
}

bool recordFileNameKeyAccepted(int keyAscii) {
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
  if (out[1] == 1) out[2] = 1;
  return out;
}

std::optional<QString> plainFileNameRefusal(const QString& name) {
  if (name.isEmpty()) return std::nullopt;
  const QString problem = fileNameProblem(name);
  if (problem.isEmpty()) return std::nullopt;
  return problem + QStringLiteral(".");
}

QString temperatureUnitCode(const SettingsModel& model) {
  return model.flag(QStringLiteral("UnitsTemp(1).Value")) ? QStringLiteral("F") : QStringLiteral("C");
}

QString speedUnitCode(const SettingsModel& model) { return selectedSpeedUnit(model).value_or(QStringLiteral("K")); }

std::optional<QString> selectedTemperatureUnit(const SettingsModel& model) {
  if (model.flag(QStringLiteral("UnitsTemp(1).Value"))) return QStringLiteral("F");
  if (model.flag(QStringLiteral("UnitsTemp(0).Value"))) return QStringLiteral("C");
  return std::nullopt;
}

std::optional<QString> selectedSpeedUnit(const SettingsModel& model) {
  static const char* const codes[4] = {"K", "M", "m", "k"};
  for (int i = 0; i < 4; ++i)
    if (model.flag(QStringLiteral("UnitsSpeed(%1).Value").arg(i))) return QString::fromLatin1(codes[i]);
  return std::nullopt;
}

std::optional<bool> selectedRoleIsMaster(const SettingsModel& model) {
  if (model.flag(QStringLiteral("NBRole(0).Value"))) return true;
  if (model.flag(QStringLiteral("NBRole(1).Value"))) return false;
  return std::nullopt;
}

QString temperatureUnitText(const SettingsModel& model) { return QChar(0xBA) + temperatureUnitCode(model); }

QString roleNetPathTarget(const SettingsModel& model) {
  return model.flag(QStringLiteral("NBRole(0).Value")) ? QStringLiteral("NetPathMaster") : QStringLiteral("NetPathRemote");
}

QString unsafeBoxTarget(int magnitude, int level) {
  return QStringLiteral("Check%1(%2).Value").arg(conditionMagnitudes()[magnitude].control).arg(level);
}

void applyUnsafeLevelRule(SettingsModel& model, int magnitude) {
  auto target = [magnitude](int i) { return unsafeBoxTarget(magnitude, i); };
  const UnsafeBoxValues now = {model.whole(target(0)), model.whole(target(1)), model.whole(target(2))};
  const UnsafeBoxValues implied = unsafeBoxesImplied(now);
  for (int i = 0; i < 3; ++i)
    if (implied[static_cast<std::size_t>(i)] != now[static_cast<std::size_t>(i)])
      model.setValue(target(i), implied[static_cast<std::size_t>(i)]);
}

void applyAlarmSoundRule(SettingsModel& model, const QString& soundTarget, const QString& stateTarget) {
  if (!alarmBoxMayStayTicked(model.text(soundTarget)) && model.whole(stateTarget) != 0) model.setValue(stateTarget, 0);
}

void applyAlarmSoundRule(SettingsModel& model, int magnitude) {
  const QString section = conditionMagnitudes()[magnitude].alarmSection;
  for (int i = 0; i < 3; ++i)
    applyAlarmSoundRule(model, QStringLiteral("%1(%2).Tag").arg(section).arg(i), QStringLiteral("%1(%2).Value").arg(section).arg(i));
}

}  // namespace vyk

namespace vyk {

namespace {
constexpr int kGripWidth = 100;
constexpr int kGripHeight = 30;
}  // namespace

QPoint keepOnScreen(QPoint topLeft, QSize size, const QList<QRect>& screens) {
  if (screens.isEmpty()) return topLeft;
  QRect area = screens.first();
  for (const QRect& s : screens)
    if (s.contains(topLeft)) {
      area = s;
      break;
    }
  // The top-left corner, with room for a grip of the title bar, stays
  // inside the area.
  const int x = std::max(area.left(), std::min(topLeft.x(), area.right() + 1 - std::min(size.width(), kGripWidth)));
  const int y = std::max(area.top(), std::min(topLeft.y(), area.bottom() + 1 - std::min(size.height(), kGripHeight)));
  return {x, y};
}

}  // namespace vyk
