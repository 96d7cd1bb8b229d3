#pragma once
// The safety decision as a state machine: once per read cycle the six
// condition levels become one published decision, SAFE or UNSAFE
// (Value_Unsafe, true = UNSAFE), and one safety value per magnitude. UNSAFE
// comes at once; SAFE only after SafeDelayVal seconds of unbroken safe
// evaluations. A cloudy sky can be held back from counting for the cloud
// alarm delay.
//
// The window gathers SafetyInputs from its controls, keeps a SafetyDecision
// (the state) and carries out the SafetyOutputs: display, relay command, alarm
// sound, script, debug lines, captions. Times are milliseconds of the steady
// program clock (NowMilliseconds), passed in by the caller.

#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "measure/alarm_logic.h"
#include "shell/colours.h"

namespace vyk {

// Safety value per magnitude (enum SafeCond).
enum SafeCond : long { SafeCondUnknown = 0, SafeCondSafe = 1, SafeCondUnsafe = 2 };

struct SafetyInputs {
  // Levels: 0 Unknown, 1..3.
  long Vyk_CloudCondition = 0, Vyk_RainCondition = 0, Vyk_WindCondition = 0;
  long Vyk_DayCondition = 0, Vyk_HumidityCondition = 0, Vyk_PressureCondition = 0;
  // Unsafe-level boxes: element i ticked makes level i + 1 unsafe.
  LevelBoxes CheckCloud{}, CheckRain{}, CheckWind{}, CheckDay{}, CheckHumidity{}, CheckPressure{};
  bool UnKnownUnsafe = false;
  double SafeDelayVal = 0;     // seconds; 0 or less: no delay
  long CloudAlarmDelay = 0;    // seconds (Vyk_CloudAlarmDelay)
  AlarmBoxes AlarmCloud, AlarmRain, AlarmWind, AlarmDay;
  bool SuspendSoundAlarm = false;
  bool masterRole = true;      // NBRole option 0 "Master"
  bool relayEnabled = true;    // SWRole option 0 "Enabled"
  bool IsWindPresent = false;
  bool IsRunning = false;
  bool LocalControl = false;
  bool AlarmWindowON = false;
  bool CommAlarmSounding = false;
  long ledUnsafeColour = kColourGrey;  // LEDUnsafe's back colour now (grey after Start)
};

// State kept between evaluations. Fields named as the window names them.
struct SafetyDecision {
  bool Value_Unsafe = false;
  long Vyk_CloudSafe = SafeCondUnknown, Vyk_RainSafe = SafeCondUnknown, Vyk_WindSafe = SafeCondUnknown;
  long Vyk_DaySafe = SafeCondUnknown, Vyk_HumiditySafe = SafeCondUnknown, Vyk_PressureSafe = SafeCondUnknown;
  long SafetyState = 0;          // 0 just started, 1 unsafe, 2 safe (published or waiting)
  double LastSafetyChange = 0;   // ms
  long SafeDelayWait = 0;        // seconds still to wait before SAFE
  long CloudDelayLevel = 2;
  std::optional<double> CloudDelayStart;  // ms; none: the cloudy level counts at once
  QString SoundingAlarmCode;
  QString SelectedAlarmCode;
  long Value_Switch = 0;         // 1 opened, 2 closed

  // What Start sets before the first evaluation (the window also empties the
  // SafeDelayMsg and LblStatus captions and paints LEDUnsafe grey).
  void resetForStart(double nowMs);
};

enum class SoundAction { None, Start, Stop };

struct SafetyOutputs {
  bool evaluated = false;          // false: a client holds the decision, only repaint
  bool SafetyStateChanged = false; // the indicator showed something else: run the script
  bool runScript = false;          // RunSafetyScript(Value_Unsafe)
  QString relayCommand;            // "H", "G" or empty; queue it when set
  SoundAction sound = SoundAction::None;
  QString soundRef;                // for SoundAction::Start: AlarmStart(soundRef)
  QStringList debugLines;          // each through Record_DebugInfo, in order
  std::optional<QString> SafeDelayMsg;   // new caption, when it is written
  std::optional<QString> statusNotice;   // first status line in red (cloud alarm delay)
};

// DispUnsafeStat: caption of LblStatus and colour of LEDUnsafe; nothing while
// the device is not running.
struct UnsafeDisplay {
  QString caption;  // "Safe" or "Unsafe"
  long colour;
};
std::optional<UnsafeDisplay> unsafeDisplay(bool isRunning, bool valueUnsafe);

// ShowCloudAlarmDelayNotice: "Cloud Alarm Delay 600s" for a delay of 1 s or
// more, shown red on the first status line; nothing below 1.
std::optional<QString> cloudAlarmDelayNotice(long cloudAlarmDelay);

// SetSwitch(value): acts only while running in the MASTER role with the
// decision's relay driving disabled. Returns the command to queue ("H" for
// value 2, "G" otherwise) and sets Value_Switch; nothing otherwise.
QString setSwitch(SafetyDecision& state, long value, bool isRunning, bool masterRole,
                  bool relayEnabled);

// HasControl(flag): with flag true a client takes the decision over; the
// window then empties SafeDelayMsg, calls AlarmStop and hides Frame3 (true
// is returned for that), and this empties SoundingAlarmCode. With flag false
// the window shows Frame3 again. The caller sets LocalControl and the label.
bool hasControl(SafetyDecision& state, bool flag);

// SuspendSoundAlarm_Click: ticked, the sound stops (true is returned: call
// AlarmStop and clear CommAlarmSounding); unticked, SoundingAlarmCode is
// emptied so that the next UNSAFE evaluation sounds the chosen alarm again.
// ButtStopAlarm_Click only stops the sound and keeps the code, so the same
// alarm does not sound again while it stays the chosen one.
bool suspendSoundAlarmClicked(SafetyDecision& state, bool ticked);

// EvaluateSafety: one evaluation at nowMs. When the result asks to start a
// sound and AlarmStart reports that it cannot be played, the caller shows the
// text on the first status line; the alarm counts as sounding, so the report
// is not repeated at every cycle.
SafetyOutputs evaluateSafety(SafetyDecision& state, const SafetyInputs& in, double nowMs);

}  // namespace vyk
