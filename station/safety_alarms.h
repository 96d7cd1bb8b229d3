#pragma once
// Safety and alarms: carries out the station's safety decision and the
// rain-sensor heater's duty. Once per cycle it decides (the station keeps the
// decision's state), sends the relay command, starts or stops the alarm
// sound, starts the SAFE / UNSAFE script and sends the heater's duty; between
// cycles it takes the commands of the user and of automation clients: a
// client's hold on the decision and its end, the relay switch, the alarm
// player, the sound chooser's window.
//
// Qt Core only. What it calls it is given at construction: the station's
// clock and settings, the unit's command queue (UnitCommands), the outputs'
// record lines and files for other programs (DecisionFiles) and the screen
// (the status line, the heater's line). What a window shows of it, it returns
// or keeps behind read-only accessors; changed() says when the player's state
// or the problems to show changed, and decisionShown() what the decision's
// display now shows.

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <optional>

#include "measure/alarm_logic.h"
#include "measure/background_sound_device.h"
#include "measure/heater_control.h"
#include "measure/safety_decision.h"
#include "platform/script_runner.h"

namespace vyk {

class CycleSettingsSource;
class DecisionFiles;
class Station;
class StationClock;
class StationScreen;
struct StationSettings;

// The sensor unit's command queue, as the module sends to it ("G", "H",
// "P0512"). The queue is the device link's, which the read cycle owns.
class UnitCommands {
 public:
  virtual ~UnitCommands() = default;
  virtual void QueueCommand(const QString& command) = 0;
};

// What an evaluation leaves to be shown.
struct SafetyEvaluation {
  bool evaluated = false;                // false: a client holds the decision
  std::optional<QString> SafeDelayMsg;   // the remaining delay's new caption
  std::optional<UnsafeDisplay> display;  // LblStatus and LEDUnsafe; none while not running
};

// The module's steps that the read cycle and the REMOTE reader call: the
// decision at the end of a cycle (or none) and the heater's duty after it,
// the script check of a cycle's start, the resets of a Start and a Stop and
// Stop's publication, the communication alarm, and a level turned Unknown
// outside an evaluation.
class SafetySteps {
 public:
  virtual ~SafetySteps() = default;
  virtual SafetyEvaluation evaluate() = 0;
  virtual void cycleEndedUndecided() = 0;
  virtual void ControlRainHeater() = 0;
  // Appends "f51 " / "f52 " for a configured script file that is missing;
  // true when one is.
  virtual bool CheckScriptFiles(QString& status) const = 0;
  virtual void resetForStart() = 0;
  virtual void publishStopped() = 0;
  virtual void stopSafetyAlarm() = 0;
  virtual void startCommAlarm() = 0;
  virtual void stopCommAlarm() = 0;
  virtual void setSafetyUnknown(SafetyMagnitude magnitude) = 0;
};

class SafetyAlarms : public QObject, public SafetySteps {
  Q_OBJECT
 public:
  // `player` is the alarms' sound device (the program's shared player). Each
  // must outlive this object.
  SafetyAlarms(Station& station, BackgroundSoundDevice& player, const StationClock& clock,
               const CycleSettingsSource& settings, UnitCommands& commands, DecisionFiles& files,
               StationScreen& screen, QObject* parent = nullptr);
  ~SafetyAlarms() override;  // a sound this object started does not outlive it

  // ---- The decision --------------------------------------------------------
  // The decision on this cycle's levels, carried out: debug lines, the cloud
  // alarm delay notice, the relay command, the alarm sound and, on a change,
  // the script. While a client holds the decision only the display is given.
  SafetyEvaluation evaluate() override;
  // The display of the published decision, taken as shown now (DispUnsafeStat);
  // none while the device is not running.
  std::optional<UnsafeDisplay> showDecision();
  // What Start resets of the decision and the heater before the first cycle;
  // the display is grey (no decision).
  void resetForStart() override;
  // A Stop (or the close): UNSAFE with no good data until the next Start's
  // first decision, the display grey; the record file says so, and the files
  // for other programs are written once more saying so (programs that poll
  // them must not keep reading the last SAFE). The relay keeps what the last
  // decision set, no alarm sounds and no script runs for it.
  void publishStopped() override;

  // ---- Clients ---------------------------------------------------------------
  // HasControl: `holder` (0: a caller that is no automation object) takes the
  // decision over (flag true) or gives it back (flag false); `text` is the
  // client's own label. True when the client holds it now; the sound has then
  // stopped. A hold given back leaves no client's SAFE standing: with no hold
  // behind it every output says UNSAFE at once, as when the holder goes,
  // until the next decision, which goes on from the state the machine had.
  bool HasControl(bool flag, const QString& text, quint64 holder);
  // The automation object `holder` is gone. When it held the decision, the
  // hold ends, the record file says so, the decision is UNSAFE until the next
  // evaluation, the files for other programs say so at once and, while
  // running, the relay is driven as an UNSAFE decision drives it and, when
  // the display showed something else, the UNSAFE script runs. True when the
  // hold ended so.
  bool clientHolderGone(quint64 holder);
  // SetUnSafe: a client's own decision (see vyk::setClientDecision: without
  // a hold a SAFE is taken only while a decision stands on a good latest
  // cycle, and then on the bus only). A change to UNSAFE reaches every output
  // at once, as the end of a hold does: display, files for other programs
  // and, while running, the relay and the UNSAFE script.
  ClientDecision setClientDecision(bool unsafe);
  // A read cycle ended without a decision (a failed cycle below the failure
  // count): it was no good cycle, and a client's SAFE without a hold gives
  // way to the standing evaluation before the cycle writes its files.
  void cycleEndedUndecided() override;
  // What each output may say now (vyk::safeGate): every output that can say
  // SAFE reads it here.
  SafeGate gate() const;
  // SetSwitch: the relay by hand, only while running in the MASTER role with
  // the decision's relay driving disabled.
  void SetSwitch(qint32 value);
  // The relay by hand from the keyboard: the SAFE (true, "G") or UNSAFE
  // ("H") relay command queued, under the same conditions as SetSwitch; the
  // switch's state then follows the unit's answer. True when queued.
  bool queueRelayCommand(bool safe);
  // A level that turned Unknown outside an evaluation drops its safety value.
  void setSafetyUnknown(SafetyMagnitude magnitude) override;

  // ---- Heater ----------------------------------------------------------------
  // The rain-sensor heater's duty for this cycle, its command sent and its
  // message shown on the heater's line (MASTER only; nothing acts in the
  // REMOTE role).
  void ControlRainHeater() override;

  // ---- Alarm player ------------------------------------------------------------
  // AlarmStart / AlarmStop. A sound that cannot be played leaves silence and
  // is told on the status line, in the record file and on standard error.
  void AlarmStart(const QString& soundReference);
  void AlarmStop();
  // The one-second watcher's tick: a sound that ended disarms it.
  void TimerAlarmAjo_Timer();
  // The end of a stop: the sound stops and the decision forgets the alarm it
  // sounded, so that the applicable alarm sounds again later.
  void stopSafetyAlarm() override;
  // The REMOTE reader's communication alarm (AlarmCom's sound), and the flag
  // that keeps the decision from stopping it.
  void startCommAlarm() override;
  void stopCommAlarm() override;
  // " suspend sound alarms" ticked or unticked.
  void suspendSoundAlarm(bool ticked);
  // The sound chooser's window opens (true) or closes (false). While it is
  // open the decision neither starts nor stops a sound.
  void setAlarmWindowOpen(bool open);
  // A box's sound was chosen: the decision forgets the alarm it sounded and
  // the communication alarm, so the applicable alarm sounds again.
  void soundChooserClosed();

  // ---- Scripts -------------------------------------------------------------------
  // Starts the UNSAFE (true) or SAFE (false) script, when one is set and found.
  void RunSafetyScript(bool unsafe);
  bool CheckScriptFiles(QString& status) const override;
  // Whether the folder holds the file (as the script starter finds it).
  static bool FileExistsIn(const QString& folder, const QString& fileName);
  // What starts a script found in its folder: the platform's starter, or one
  // a test puts in its place to see which script runs when (an empty
  // function gives the platform's back).
  using ScriptStarter = std::function<platform::ScriptRunner::Result(const QString& path)>;
  void setScriptStarter(ScriptStarter starter) { scriptStarter_ = std::move(starter); }

  // ---- Clocks ----------------------------------------------------------------------
  // Puts a steady millisecond clock in place of the station's for the
  // decision and the heater (tests); an empty function gives the station's
  // back.
  void setSteadyClock(std::function<double()> clock) { steadyClock_ = std::move(clock); }

  // ---- Read-only state -------------------------------------------------------------
  const SafetyDecision& decision() const;
  bool alarmWindowOpen() const;
  // The watcher runs (every 1000 ms) and the Stop Alarm button shows.
  bool watcherArmed() const { return sounder_.timerArmed(); }
  bool stopButtonVisible() const { return sounder_.stopButtonVisible(); }
  // The sound's and the script's latest problems, joined; empty when none.
  QString problems() const;
  // The caption of the remaining SAFE delay as last announced (decisionShown):
  // empty when none runs, after a Start or a Stop and while a client holds
  // the decision.
  const QString& safeDelayCaption() const { return safeDelayCaption_; }
  BackgroundSoundDevice& player() { return player_; }

  // The watcher of a playing alarm: while a sound plays it looks every
  // second whether the sound has ended (TimerAlarmAjo_Timer).
  QTimer TimerAlarmAjo;

 signals:
  // The player's state (watcher, Stop Alarm button) or the problems changed.
  void changed();
  // What the decision's display shows after an evaluation, a Start's reset or
  // a Stop, and the caption emptied when a client takes the decision or its
  // hold ends with the client: the remaining delay's caption and the lamp
  // with its caption, each when it changed.
  void decisionShown(const SafetyEvaluation& shown);

 private:
  void alarmSoundFailed(quint64 ticket, const QString& why);
  void reportSoundProblem(const QString& problem);
  void driveRelay(const QString& command, long valueSwitch);
  // The decision has just become UNSAFE outside an evaluation: shown, the
  // files for other programs written again and, while running, the relay
  // and the UNSAFE script as an UNSAFE evaluation drives them, each only
  // when it was not told UNSAFE already (CarryOutMemory).
  void unsafeNow();
  // A client's change of the decision: when it took a SAFE away from the
  // bus or the files, every output says UNSAFE at once (unsafeNow).
  template <typename Change>
  auto clientChange(Change change);
  SafetyTime now() const;
  // The watcher follows the player's state; then changed() is announced.
  void playerChanged();
  // Keeps the caption it carries, then announces decisionShown.
  void announce(const SafetyEvaluation& shown);

  const StationSettings& settings() const;

  Station& station_;
  BackgroundSoundDevice& player_;
  const StationClock& clock_;
  const CycleSettingsSource& settings_;
  UnitCommands& commands_;
  DecisionFiles& files_;
  StationScreen& screen_;
  std::function<double()> steadyClock_;
  ScriptStarter scriptStarter_;
  AlarmSounder sounder_;
  quint64 alarmTicket_ = 0;  // the player's ticket of the latest alarm start
  QString controlText_;
  QString safeDelayCaption_;
  QString soundProblem_, scriptProblem_;
};

}  // namespace vyk
