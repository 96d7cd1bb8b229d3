/*
 * Implements the alarm helpers. References are split on the trailing repeat suffix and feed the
 * chooser preset, and alarm codes join a magnitude letter to a box element. chooseAlarm and
 * alarmReleased scan the same cloud, rain, wind, light order over one AlarmChoiceInputs.
 * AlarmSounder keeps its watcher and Stop-button flags in step with its device, and
 * safetyScriptPath picks one script path.
 */
#include "measure/alarm_logic.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <vector>

namespace vyk {

SoundReference parseSoundReference(const QString& reference) {
  SoundReference ref;
  const QLatin1String suffix(kRepeatSuffix);
  // Only the exact trailing suffix counts: "a|b.wav|repeat" gives path "a|b.wav" with repeat,
  // while "a|repeat.wav" stays a whole path.
  if (reference.endsWith(suffix)) {
    ref.path = reference.chopped(suffix.size());
    ref.repeat = true;
  } else {
    ref.path = reference;
  }
  return ref;
}

QString soundReferenceText(const QString& path, bool repeat) {
  if (path.isEmpty()) return {};
  return repeat ? path + QLatin1String(kRepeatSuffix) : path;
}

SoundChooserPreset soundChooserPreset(const QString& reference, const QString& lastMusicDir) {
  const SoundReference ref = parseSoundReference(reference);
  SoundChooserPreset preset;
  preset.fileName = ref.path;
  preset.repeat = ref.repeat;
  const qsizetype slash = ref.path.lastIndexOf(QLatin1Char('/'));
  if (slash >= 0) {
    // Only "/" splits folder from name: "/bell.wav" gives folder "/" and selects "bell.wav", while
    // a bare "bell.wav" opens lastMusicDir.
    preset.folder = slash == 0 ? QStringLiteral("/") : ref.path.left(slash);
    preset.select = ref.path.mid(slash + 1);
  } else {
    preset.folder = lastMusicDir;
    preset.select = ref.path;
  }
  return preset;
}

QStringList filesMatchingPattern(const QStringList& names, const QString& patterns) {
  std::vector<QRegularExpression> wildcards;
  for (const QString& part : patterns.split(QLatin1Char(';'))) {
    const QString pattern = part.trimmed();
    // Empty parts are skipped, so "*.wav;;" yields one wildcard and an empty pattern string
    // matches no name.
    if (pattern.isEmpty()) continue;
    wildcards.emplace_back(QRegularExpression::wildcardToRegularExpression(pattern),
                           QRegularExpression::CaseInsensitiveOption);
  }
  QStringList matching;
  for (const QString& name : names) {
    for (const QRegularExpression& w : wildcards) {
      if (w.match(name).hasMatch()) {
        matching << name;
        // Break so a name matching two patterns is listed once.
        break;
      }
    }
  }
  return matching;
}

QString alarmCode(AlarmMagnitude magnitude, int element) {
  static constexpr char letters[] = {'C', 'R', 'W', 'D'};
  // The enum order indexes the letters: Rain with element 1 gives "R1".
  return QString(QLatin1Char(letters[static_cast<int>(magnitude)])) + QString::number(element);
}

bool alarmReleased(const AlarmChoiceInputs& in, const QString& soundingCode,
                   const QString& selectedCode) {
  for (int i = 0; i < 3; ++i) {
    // Cloud release does not compare cloudLevel; an unticked box or the delay gate refusing
    // element i is enough.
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
    // A cloud code needs its level, the delay gate, its alarm box and its unsafe-level box. The
    // first code in order wins, so with cloud level 2 and rain level 1 both armed, "C1" is
    // returned.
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
  // Stopping first closes any previous sound, so a failed start leaves silence and both flags off.
  stop();
  lastError_.clear();
  // An empty path returns with the watcher off and no error text.
  if (ref.path.isEmpty()) return {};

  const QString name = QFileInfo(ref.path).fileName();
  // Kept so failed() can name the file that a later background error belongs to.
  startedName_ = name;
  if (QString why = device_.open(ref.path); !why.isEmpty()) {
    lastError_ = why;
    return QStringLiteral("Alarm sound cannot be played: ") + name;
  }
  if (QString why = device_.play(ref.repeat); !why.isEmpty()) {
    lastError_ = why;
    // Close after a failed play so the file is not left open.
    device_.close();
    return QStringLiteral("Alarm sound cannot be played: ") + name;
  }
  timerArmed_ = true;
  stopButtonVisible_ = true;
  return {};
}

QString AlarmSounder::failed(const QString& why) {
  timerArmed_ = false;
  stopButtonVisible_ = false;
  lastError_ = why;
  return QStringLiteral("Alarm sound cannot be played: ") + startedName_;
}

void AlarmSounder::stop() {
  device_.stop();
  device_.close();
  timerArmed_ = false;
  stopButtonVisible_ = false;
}

void AlarmSounder::tick() {
  // A disarmed watcher ignores ticks. Once armed, the first tick that finds the device silent
  // disarms it and hides the button.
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
  // Checked after trimming, so " .. " is refused too; the error quotes the untrimmed setting.
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String("..") ||
      name == QLatin1String(".")) {
    choice.error = QStringLiteral("%1 script name is not a plain file name: \"%2\"")
                       .arg(unsafe ? QStringLiteral("UNSAFE") : QStringLiteral("SAFE"), file);
    return choice;
  }
  // Without a folder the bare name is returned; folder "/s" with "a.sh" gives "/s/a.sh".
  choice.path = folder.isEmpty() ? name : QDir(folder).filePath(name);
  return choice;
}

}  // namespace vyk
