#include "measure/alarm_logic.h"

#include <QDir>
#include <QFileInfo>

namespace vyk {

SoundReference parseSoundReference(const QString& reference) {
  SoundReference ref;
  const qsizetype bar = reference.lastIndexOf(QLatin1Char('|'));
  if (bar < 0) {
    ref.path = reference;
  } else {
    ref.path = reference.left(bar);
    ref.repeat = true;
  }
  return ref;
}

QString alarmCode(AlarmMagnitude magnitude, int element) {
  static constexpr char letters[] = {'C', 'R', 'W', 'D'};
  return QString(QLatin1Char(letters[static_cast<int>(magnitude)])) + QString::number(element);
}

bool alarmReleased(const AlarmChoiceInputs& in, const QString& soundingCode,
                   const QString& selectedCode) {
  for (int i = 0; i < 3; ++i) {
    if (soundingCode == alarmCode(AlarmMagnitude::Cloud, i) &&
        (!in.alarmCloud[i].ticked || !in.cloudCounts[i]))
      return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (soundingCode == alarmCode(AlarmMagnitude::Rain, i) &&
        (in.rainLevel != i + 1 || !in.alarmRain[i].ticked))
      return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (soundingCode == alarmCode(AlarmMagnitude::Wind, i) && in.isWindPresent &&
        (in.windLevel != i + 1 || !in.alarmWind[i].ticked))
      return true;
  }
  for (int i = 0; i < 3; ++i) {
    if (selectedCode == alarmCode(AlarmMagnitude::Day, i) &&
        (!in.alarmDay[i].ticked || in.dayLevel != i + 1))
      return true;
  }
  return false;
}

std::optional<AlarmChoice> chooseAlarm(const AlarmChoiceInputs& in) {
  for (int i = 0; i < 3; ++i) {
    if (in.cloudLevel == i + 1 && in.cloudCounts[i] && in.alarmCloud[i].ticked && in.checkCloud[i])
      return AlarmChoice{alarmCode(AlarmMagnitude::Cloud, i), in.alarmCloud[i].tag};
  }
  for (int i = 0; i < 3; ++i) {
    if (in.rainLevel == i + 1 && in.alarmRain[i].ticked && in.checkRain[i])
      return AlarmChoice{alarmCode(AlarmMagnitude::Rain, i), in.alarmRain[i].tag};
  }
  if (in.isWindPresent) {
    for (int i = 0; i < 3; ++i) {
      if (in.windLevel == i + 1 && in.alarmWind[i].ticked && in.checkWind[i])
        return AlarmChoice{alarmCode(AlarmMagnitude::Wind, i), in.alarmWind[i].tag};
    }
  }
  for (int i = 0; i < 3; ++i) {
    if (in.dayLevel == i + 1 && in.alarmDay[i].ticked && in.checkDay[i])
      return AlarmChoice{alarmCode(AlarmMagnitude::Day, i), in.alarmDay[i].tag};
  }
  return std::nullopt;
}

QString AlarmSounder::start(const QString& reference) {
  const SoundReference ref = parseSoundReference(reference);
  stop();
  lastError_.clear();
  if (ref.path.isEmpty()) return {};

  const QString name = QFileInfo(ref.path).fileName();
  if (QString why = device_.open(ref.path); !why.isEmpty()) {
    lastError_ = why;
    return QStringLiteral("Alarm sound cannot be played: ") + name;
  }
  if (QString why = device_.play(ref.repeat); !why.isEmpty()) {
    lastError_ = why;
    device_.close();
    return QStringLiteral("Alarm sound cannot be played: ") + name;
  }
  timerArmed_ = true;
  stopButtonVisible_ = true;
  return {};
}

void AlarmSounder::stop() {
  device_.stop();
  device_.close();
  timerArmed_ = false;
  stopButtonVisible_ = false;
}

void AlarmSounder::tick() {
  if (!timerArmed_) return;
  if (!device_.isPlaying()) {
    timerArmed_ = false;
    stopButtonVisible_ = false;
  }
}

SafetyScriptChoice safetyScriptPath(bool unsafe, const SafetyScriptSettings& settings) {
  const QString& file = unsafe ? settings.fileUnsafe : settings.fileSafe;
  const QString& folder = unsafe ? settings.folderUnsafe : settings.folderSafe;
  SafetyScriptChoice choice;
  const QString name = file.trimmed();
  if (name.isEmpty()) return choice;
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
      name == QLatin1String(".")) {
    choice.error = QStringLiteral("%1 script name is not a plain file name: \"%2\"")
                       .arg(unsafe ? QStringLiteral("UNSAFE") : QStringLiteral("SAFE"), file);
    return choice;
  }
  choice.path = folder.isEmpty() ? name : QDir(folder).filePath(name);
  return choice;
}

}  // namespace vyk
