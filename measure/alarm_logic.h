#pragma once
// Alarm sounds: the sound reference held in an alarm box's Tag, the alarm
// codes, which alarm the safety decision chooses and when it lets a sounding
// alarm go, and the player side of AlarmStart / AlarmStop / the one-second
// watcher TimerAlarmAjo. Also the choice of the SAFE / UNSAFE script.
//
// Pure code apart from AlarmSounder, which drives whatever AlarmSoundDevice it
// is given (the program gives it the shared media player).

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

namespace vyk {

// ---------------------------------------------------------------------------
// Sound reference: a file path, or the path followed by "|repeat" for a sound
// that repeats until it is stopped. Only that trailing "|repeat" marks
// repetition: a file name may hold "|" itself, so any other "|" is part of
// the path. Every reader of a reference goes through parseSoundReference.
inline constexpr char kRepeatSuffix[] = "|repeat";

struct SoundReference {
  QString path;         // empty: no sound
  bool repeat = false;
};

SoundReference parseSoundReference(const QString& reference);

// The reference the sound chooser writes: the path, followed by "|repeat"
// when it repeats; empty when there is no path.
QString soundReferenceText(const QString& path, bool repeat);

// What the sound chooser opens with for a box's reference. The lists open at
// the reference's folder; for a reference without a folder at the last
// folder chosen (LastMusicDir); with neither, they stay where they are.
struct SoundChooserPreset {
  QString folder;    // empty: the lists stay where they are
  QString fileName;  // the path field
  bool repeat = false;
  QString select;    // the file list entry to select (exact name); empty: none
};
SoundChooserPreset soundChooserPreset(const QString& reference, const QString& lastMusicDir);

// The chooser's file list pattern: wildcard patterns separated by ";".
inline constexpr char kSoundFilePattern[] = "*.wav;*.mp3;*.mid;*.wma";

// The names that match one of the patterns, in their order. Letter case does
// not count ("BELL.WAV" is a "*.wav").
QStringList filesMatchingPattern(const QStringList& names, const QString& patterns);

// A box whose Tag is empty cannot stay ticked (the Click / MouseUp handlers).
inline bool alarmBoxMayStayTicked(const QString& tag) { return !tag.isEmpty(); }

// ---------------------------------------------------------------------------
// Alarm codes: "C", "R", "W", "D" (cloud, rain, wind, light) and the box
// element "0".."2", which stands for level element + 1.
enum class AlarmMagnitude { Cloud, Rain, Wind, Day };

QString alarmCode(AlarmMagnitude magnitude, int element);

// One alarm check box: ticked (value 1) and its sound reference (Tag).
struct AlarmBox {
  bool ticked = false;
  QString tag;
};
using AlarmBoxes = std::array<AlarmBox, 3>;
using LevelBoxes = std::array<bool, 3>;  // unsafe-level boxes CheckCloud & sisters

// What the alarm choice looks at in one UNSAFE evaluation.
struct AlarmChoiceInputs {
  long cloudLevel = 0, rainLevel = 0, windLevel = 0, dayLevel = 0;  // 0 Unknown, 1..3
  // Cloud levels as the cloud alarm delay lets them count this evaluation:
  // element i is the gate's answer for level i + 1.
  std::array<bool, 3> cloudCounts{};
  bool isWindPresent = false;
  AlarmBoxes alarmCloud, alarmRain, alarmWind, alarmDay;
  LevelBoxes checkCloud{}, checkRain{}, checkWind{}, checkDay{};
};

// Release of a sounding alarm whose cause has gone: true when the first of
// the twelve release tests holds, so the caller empties SoundingAlarmCode.
// Cloud, rain and wind look at the sounding code, light at the selected one.
// A cloud alarm is released while the delay holds its level back; without an
// anemometer a wind alarm is never released here.
bool alarmReleased(const AlarmChoiceInputs& in, const QString& soundingCode,
                   const QString& selectedCode);

// The chosen alarm: the first code in the order C0..C2, R0..R2, W0..W2,
// D0..D2 whose level holds, whose alarm box is ticked and whose unsafe-level
// box is ticked. A cloud code needs its level to count under the cloud alarm
// delay, so the choice and the release agree and a delayed cloud alarm is
// neither chosen nor restarted until its delay has passed. Wind codes only
// with an anemometer.
struct AlarmChoice {
  QString code;       // e.g. "R1"
  QString soundRef;   // the Tag of that alarm box
};
std::optional<AlarmChoice> chooseAlarm(const AlarmChoiceInputs& in);

// ---------------------------------------------------------------------------
// The player behind the alarms: one sound at a time.
class AlarmSoundDevice {
 public:
  virtual ~AlarmSoundDevice() = default;
  // Opens the file; an empty result means success, otherwise the reason.
  virtual QString open(const QString& path) = 0;
  virtual QString play(bool repeat) = 0;
  virtual void stop() = 0;
  virtual void close() = 0;
  // True while the opened sound is playing; false when it ended or on error.
  virtual bool isPlaying() = 0;
};

// AlarmStart, AlarmStop and the watcher TimerAlarmAjo. After each call the
// station's safety-and-alarms module arms its TimerAlarmAjo (interval
// 1000 ms) or stops it as timerArmed() says; a window shows ButtStopAlarm as
// stopButtonVisible() says.
class AlarmSounder {
 public:
  explicit AlarmSounder(AlarmSoundDevice& device) : device_(device) {}

  // AlarmStart: stops what plays, then opens and plays the reference. An
  // empty reference plays nothing and is no error. A file that cannot be
  // played leaves silence and returns a short text for the first status
  // line (details in lastError()); an empty result means it plays.
  QString start(const QString& reference);

  // A start that the device, working in the background, found it could not
  // play after start() had returned: silence, the watcher off, and the same
  // short text as start() gives (details in lastError()).
  QString failed(const QString& why);

  // AlarmStop: stop and close; harmless when nothing plays.
  void stop();

  // TimerAlarmAjo tick: when the sound no longer plays, the watcher is
  // disarmed and the Stop Alarm button hidden. The file stays open until the
  // next start or stop.
  void tick();

  bool timerArmed() const { return timerArmed_; }
  bool stopButtonVisible() const { return stopButtonVisible_; }
  const QString& lastError() const { return lastError_; }

 private:
  AlarmSoundDevice& device_;
  bool timerArmed_ = false;
  bool stopButtonVisible_ = false;
  QString lastError_;
  QString startedName_;  // file name of the latest start
};

// ---------------------------------------------------------------------------
// RunSafetyScript's choice: the UNSAFE or the SAFE script. The file setting
// is a file name inside its folder setting.
struct SafetyScriptSettings {
  QString fileUnsafe, folderUnsafe;  // ScriptFileUNSAFE, ScriptPathUNSAFE
  QString fileSafe, folderSafe;      // ScriptFileSAFE, ScriptPathSAFE
};

struct SafetyScriptChoice {
  QString path;   // the script to start; empty: nothing to start
  QString error;  // set when the file setting is not a plain file name
};

// Nothing to start when the name is blank. A name holding a folder separator
// or "..", which would reach outside its folder, is refused with an error.
// The blanks around the name are not part of it. Which file of the folder
// runs is the caller's look-up (ScriptRunner::findInFolder, letter case
// aside); a missing script is skipped without a report here.
SafetyScriptChoice safetyScriptPath(bool unsafe, const SafetyScriptSettings& settings);

}  // namespace vyk
