#pragma once
// The safety decision as a state machine: once per read cycle the six
// condition levels become one published decision, SAFE or UNSAFE
// (Value_Unsafe, true = UNSAFE), and one safety value per magnitude. UNSAFE
// comes at once; SAFE only after SafeDelayVal seconds of unbroken safe
// evaluations. A cloudy sky can be held back from counting for the cloud
// alarm delay.
//
// SafetyDecision owns the decision's state: the published decision, the
// safety values, the state machine, the time of the latest change and the
// cloud delay gate. CarryOutMemory keeps what carrying it out remembers: the
// alarm it sounds and what the decision display shows. The station
// (station/station.h) keeps both and lets everyone else read them; what
// Start, Stop, clients and the alarm controls change goes through the named
// operations below. Once per cycle the station gathers SafetyInputs (the
// boxes, delays and role from the station's settings, the levels and the
// cycle's health from its own state) and calls nextDecision, which decides
// (decideSafety) and then carries out (carryOutDecision); SafetyAlarms
// (station/safety_alarms.h) carries out the SafetyOutputs: relay command,
// alarm sound, script, debug lines, and the display and captions it hands to
// whatever view shows them.
//
// Time comes from the caller as one SafetyTime: every wait is measured on the
// steady program clock (NowMilliseconds), so a change of the wall clock never
// shortens or lengthens the SAFE delay; the wall clock only dates the latest
// change for the outputs.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <array>
#include <optional>

#include "measure/alarm_logic.h"
#include "base/colours.h"

namespace vyk {

// Safety value per magnitude (enum SafeCond).
enum SafeCond : long { SafeCondUnknown = 0, SafeCondSafe = 1, SafeCondUnsafe = 2 };

// SafetyState: what the latest evaluation found.
enum class SafetyPhase {
  // Set by a Start and a Stop: no cycle has been judged since, and the next
  // judged cycle (held or not) starts the count of the SAFE delay as served.
  // Not the same as PublishedSinceStart (a held cycle leaves JustStarted
  // without publishing) nor as CycleState::judgedSinceStart (a Stop
  // does not drop that one; the REMOTE reader's loss of data does not drop
  // this one).
  JustStarted,
  Unsafe,       // the latest evaluation was unsafe (UNSAFE published)
  Safe,         // the latest evaluation was safe: SAFE published, or waiting for the delay
  // Under a client's hold the cycles are still judged, and the state follows
  // them, with nothing published.
};

// The magnitudes that have a safety value.
enum class SafetyMagnitude { Cloud, Rain, Wind, Day, Humidity, Pressure };

// What stands behind the decision's SAFE (Value_Unsafe false). Every output
// that can say SAFE asks safeGate() below, which says UNSAFE wherever nothing
// stands behind it.
enum class SafeBacking {
  None,        // nothing: UNSAFE everywhere
  Evaluation,  // the station's evaluation over a good cycle, its delay served
  Hold,        // a client holds the decision and its value is SAFE
  Client,      // a client's SAFE without a hold, over such an evaluation: the
               // bus and the decision display only, until the next cycle's end
};

// One reading of the clocks.
struct SafetyTime {
  double steadyMs = 0;  // the steady program clock
  QDateTime local;      // the wall clock, local time
};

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
  bool AlarmWindowON = false;
  // The cycle being decided read the unit whole (in the REMOTE role: a good
  // read of current MASTER data) and its readings are good: nothing forced
  // Unknown, no answer rejected, no cloud, rain or light reading Unknown by
  // its count, a possible sky, and a known level for every magnitude the
  // unit reports and a ticked box judges. Without it the evaluation is an
  // unsafe one: no SAFE, and the SAFE delay starts again.
  bool GoodCycle = false;
};

// What carrying out the decision remembers of the alarms between cycles.
// Fields named as the rest of the program names them.
struct AlarmMemory {
  QString SoundingAlarmCode;       // the alarm whose sound the decision started; empty: none
  QString SelectedAlarmCode;       // the latest alarm chosen; never emptied
  bool CommAlarmSounding = false;  // the REMOTE reader's communication alarm sounds
  bool AlarmWindowON = false;      // the sound chooser is open: no sound starts or stops
};

// What carrying out the decision keeps between cycles (carryOutDecision),
// apart from the decision itself.
struct CarryOutMemory {
  AlarmMemory alarm;
  // What the relay and the scripts were last told, true = SAFE ("G", the SAFE
  // script); none before the first time. They act on a change of it: the
  // scripts once per change (and once after every Start, which forgets what
  // they were told), the relay outside an evaluation only when it was not
  // told UNSAFE already (an evaluation sends its command every cycle).
  std::optional<bool> RelayToldSafe;
  std::optional<bool> ScriptToldSafe;
  // What the decision display (LEDUnsafe) shows now: red for UNSAFE, bright
  // green for SAFE, grey for no decision (after a Start or a Stop). An
  // evaluation that publishes something else than this is a change, which
  // runs the script.
  long ShownColour = kColourGrey;
};

// The decision's state, kept between evaluations. Fields named as the rest of
// the program names them.
struct SafetyDecision {
  // The decision, true = UNSAFE, as the evaluations and the clients set it.
  // Nothing is SAFE before the first decision after the program starts or
  // after a Start. What the outputs publish is safeGate()'s reading of it.
  bool Value_Unsafe = true;
  // What stands behind Value_Unsafe false; None while it is true.
  SafeBacking Backing = SafeBacking::None;
  // The standing evaluation of the station published SAFE: what the files
  // keep saying while a client's SAFE without a hold is on the bus. Dropped
  // by a Stop, a Start, a hold and a client's UNSAFE.
  bool EvaluationSafe = false;
  // The latest read cycle was good (SafetyInputs::GoodCycle); a cycle that
  // ended without a decision was not.
  bool LastCycleGood = false;
  // The latest read cycle was judged under a client's hold (so it is no good
  // cycle for a client's SAFE, whatever the unit answered).
  bool LastCycleHeld = false;
  long Vyk_CloudSafe = SafeCondUnknown, Vyk_RainSafe = SafeCondUnknown, Vyk_WindSafe = SafeCondUnknown;
  long Vyk_DaySafe = SafeCondUnknown, Vyk_HumiditySafe = SafeCondUnknown, Vyk_PressureSafe = SafeCondUnknown;
  SafetyPhase SafetyState = SafetyPhase::JustStarted;
  // The station has published a decision of its own since the Start (a
  // cycle judged under a client's hold publishes none). Dropped by a Start
  // and a Stop. What a client's SAFE, and a hold given back, rest on
  // (decisionStands); SafetyState != JustStarted also counts held cycles.
  bool PublishedSinceStart = false;
  // The latest change between safe and unsafe evaluations: the steady time
  // the SAFE delay counts from, and the local time the outputs show (invalid
  // before the first Start).
  double LastSafetyChangeMs = 0;
  QDateTime LastSafetyChange;
  // The steady time of the latest unsafe evaluation (a cycle without good
  // data, and a cycle judged under a hold, included); none before the first
  // in this run of the program. A Start does not serve the SAFE delay: it
  // counts from here.
  std::optional<double> LastUnsafeEvaluationMs;
  long SafeDelayWait = 0;        // seconds still to wait before SAFE; 0 when not waiting
  long CloudDelayLevel = 2;
  std::optional<double> CloudDelayStart;  // steady ms; none: the cloudy level counts at once
  bool LocalControl = false;     // an automation client holds the decision
  // Who holds it: the automation object that last took it (0: a caller that
  // is no such object). The hold belongs to that object alone; another
  // object's taking it makes that one the holder.
  quint64 LocalControlHolder = 0;
  // What Start sets before the first evaluation (SafetyAlarms also empties
  // the SafeDelayMsg and LblStatus captions and shows LEDUnsafe grey). The
  // published decision is UNSAFE until that evaluation, unless a client holds
  // the decision: its own stands. That evaluation decides at once, but the
  // SAFE delay still counts from the latest unsafe evaluation before the
  // Start (LastUnsafeEvaluationMs): only with none in this run of the
  // program, or one at least the delay ago, does it say SAFE at once.
  void resetForStart(const SafetyTime& now);
  // What a Stop sets: UNSAFE at once, even under a client's hold (a stopped
  // device judges nothing), and the next decision is a first one, as after a
  // Start. The decision changed now.
  void resetForStop(const SafetyTime& now);
};

// The gate: what each output may say now. A SAFE with nothing behind it is
// UNSAFE in every output; a stopped device's files, relay and scripts say
// UNSAFE whatever a client holds.
struct SafeGate {
  bool busSafe = false;    // Safe, Value_Unsafe, the decision display, the ClarityII adapter
  bool filesSafe = false;  // the record line, the single-line files, the JSON status file, the debug dump
  bool relaySafe = false;  // the relay's "G" and the SAFE script
  SafeBacking behind = SafeBacking::None;  // what stands behind the bus's SAFE
};
SafeGate safeGate(const SafetyDecision& state, bool isRunning);

// A read cycle ended without a decision (a failed cycle below the failure
// count): it was no good cycle, and a client's SAFE without a hold, which
// lasts until the next cycle's end, gives way to the standing evaluation.
void cycleEndedUndecided(SafetyDecision& state);

// A magnitude whose level turned Unknown outside an evaluation (a failed
// port, a sensor that went away) keeps no safety value of an earlier level.
void setSafetyUnknown(SafetyDecision& state, SafetyMagnitude magnitude);

enum class SoundAction { None, Start, Stop };

// What deciding one cycle found (decideSafety), for carrying it out.
struct SafetyJudgement {
  bool published = false;  // false: a client holds the decision; the cycle was judged for the delay only
  // The cloud delay gate's answers for the tested cloud levels 1 to 3.
  std::array<bool, 3> cloudCounts{};
  QStringList debugLines;                // why, in order
  std::optional<QString> SafeDelayMsg;   // new caption, when it is written
  std::optional<QString> statusNotice;   // first status line in red (cloud alarm delay)
};

struct SafetyOutputs {
  bool evaluated = false;          // false: a client holds the decision, only repaint
  bool SafetyStateChanged = false; // the indicator showed something else
  bool runScript = false;          // RunSafetyScript(scriptUnsafe): the scripts were last told otherwise
  bool scriptUnsafe = true;        // the UNSAFE script (true) or the SAFE one: the gate's relay reading
  QString relayCommand;            // "H", "G" or empty; queue it when set
  long Value_Switch = 0;           // with a relay command: the relay state it makes, 2 or 1
  SoundAction sound = SoundAction::None;
  QString soundRef;                // for SoundAction::Start: AlarmStart(soundRef)
  QStringList debugLines;          // each through Record_DebugInfo, in order
  std::optional<QString> SafeDelayMsg;   // new caption, when it is written
  std::optional<QString> statusNotice;   // first status line in red (cloud alarm delay)
};

// DispUnsafeStat: caption of LblStatus and colour of LEDUnsafe; nothing while
// the device is not running. `valueUnsafe` is the gate's bus reading.
struct UnsafeDisplay {
  QString caption;  // "Safe" or "Unsafe"
  long colour;
};
std::optional<UnsafeDisplay> unsafeDisplay(bool isRunning, bool valueUnsafe);
// The display of the published decision (the gate's bus reading), taken as
// what is shown now (`shownColour`); nothing while the device is not running.
std::optional<UnsafeDisplay> decisionDisplayOf(const SafetyDecision& state, bool isRunning, long& shownColour);

// ShowCloudAlarmDelayNotice: "Cloud Alarm Delay 600s" for a delay of 1 s or
// more, shown red on the first status line; nothing below 1.
std::optional<QString> cloudAlarmDelayNotice(long cloudAlarmDelay);

// A relay command and the relay state (Value_Switch) it makes: "H" 2
// (closed), "G" 1 (opened). An empty command changes nothing.
struct RelayCommand {
  QString command;
  long Value_Switch = 0;
};

// SetSwitch(value): acts only while running in the MASTER role with the
// decision's relay driving disabled: "H" for value 2, "G" otherwise; nothing
// otherwise.
RelayCommand relayCommandFor(long value, bool isRunning, bool masterRole, bool relayEnabled);

// What an UNSAFE decision sends the relay: it closes when the MASTER drives
// it for safety, and nothing is sent otherwise.
RelayCommand unsafeRelayDrive(bool masterRole, bool relayEnabled);
// What a decision sends the relay when the MASTER drives it for safety: "G"
// when the gate's relay reading is SAFE, "H" otherwise; nothing when the
// relay is not the decision's to drive.
RelayCommand relayDrive(bool relaySafe, bool masterRole, bool relayEnabled);

// Whether a decision of the station stands behind what is published: the
// device runs and has published a decision since its Start (PublishedSinceStart). A
// Stop drops it, as a Start does, so nothing decided before it counts.
bool decisionStands(const SafetyDecision& state, bool isRunning);
// Whether a client's SAFE without a hold can stand now: a decision stands
// and the latest cycle, the one it rests on, was good.
bool clientSafeCanStand(const SafetyDecision& state, bool isRunning);

// HasControl(flag): sets LocalControl. With flag true a client takes the
// decision over; SafetyAlarms then empties SafeDelayMsg, stops the alarm and
// forgets it (SoundingAlarmCode), and the view hides Frame3 (true is
// returned for that). With flag false the view shows Frame3 again. `holder`
// is the automation object that calls (0: none); with flag true it becomes
// the holder, with flag false (from any caller) the hold ends. A hold taken
// holds what the files said when it was taken: a SAFE that stood on the bus
// alone (another client's SAFE without a hold over an UNSAFE evaluation)
// becomes a held UNSAFE; a hold taken over a hold keeps the held value. A
// hold given back while no decision stands (stopped, or none since the
// Start) leaves UNSAFE: the client's SAFE had only the hold behind it, and
// no decision follows to replace it. While one stands, the client's value
// stays until the next decision, but with no hold behind it the gate
// publishes UNSAFE. The machine goes on from the state the cycles judged
// under the hold left it in (see nextDecision).
bool applyHold(SafetyDecision& state, bool flag, quint64 holder, bool isRunning);

// The automation object `holder` is gone (released, or its client left the
// bus). When it holds the decision, the hold ends as if it had given the
// decision back, UNSAFE now; the next evaluation goes on from the state the
// cycles judged under the hold left the machine in, so the SAFE delay is
// never served by the hold's end, nor by time in which the station saw an
// unsafe sky under the hold. True when the hold ended so (SafetyAlarms then
// publishes UNSAFE at once and says so in the record file; the view shows
// Frame3). A client's hold never
// outlives its client.
bool holderGone(SafetyDecision& state, quint64 holder);

// What became of a client's SetUnSafe.
enum class ClientDecision {
  Held,               // a client holds the decision: the value stands until the hold ends
  UntilNextDecision,  // taken; the station's next decision replaces it
  SafeRefused,        // SAFE without a hold and nothing behind it: the standing decision stays
};

// SetUnSafe: a client's own decision. It stands while a client holds the
// decision. Without a hold, UNSAFE is always taken (until the next
// decision); SAFE only while a decision stands on a good latest cycle
// (clientSafeCanStand), on the bus and the display only, until the next
// cycle's end. While stopped, before the first decision since a Start, or
// after a cycle without good data, a SAFE is refused and the standing
// decision stays.
ClientDecision setClientDecision(SafetyDecision& state, bool unsafe, bool isRunning);

// SuspendSoundAlarm_Click: ticked, the sound stops (true is returned: call
// AlarmStop) and CommAlarmSounding is cleared; unticked, SoundingAlarmCode
// is emptied so that the next UNSAFE evaluation sounds the chosen alarm
// again. ButtStopAlarm_Click only stops the sound and keeps the code, so the
// same alarm does not sound again while it stays the chosen one.
bool suspendSoundAlarmClicked(AlarmMemory& alarm, bool ticked);

// The sound chooser has closed: the alarm it sounded and the communication
// alarm are forgotten, so the applicable alarm sounds again.
void soundChooserClosed(AlarmMemory& alarm);

// decideSafety: the deciding half of one evaluation at `now`: the cloud
// delay gate, the unsafe test of the levels and the SAFE-delay state
// machine; it sets the published decision (Value_Unsafe, Backing) and asks
// for no output. While a client holds the decision nothing is published,
// but the cycle is still judged for the SAFE delay's count: the machine's
// state and the time of its latest change follow the judgement (an unsafe
// cycle under the hold restarts the delay, safe ones serve it), and the
// cloud delay gate follows the sky; the safety values and Value_Unsafe stay
// the holder's. So after a hold ends, SAFE needs SafeDelayVal seconds of
// the station's own safe evaluations without a break, the held cycles
// counted.
SafetyJudgement decideSafety(SafetyDecision& state, const SafetyInputs& in, const SafetyTime& now);

// carryOutDecision: what the decision just made asks of the outputs. It
// reads the decision only through the gate: the relay command, the alarms
// and the script choice read its relay reading; the change that runs the
// script, its bus reading against what the display showed (ShownColour,
// which it updates). The alarm memory says which alarm sounds, so the same
// alarm is not started again at every cycle. Under a client's hold only the
// display follows.
SafetyOutputs carryOutDecision(const SafetyDecision& decision, const SafetyJudgement& judged,
                               const SafetyInputs& in, CarryOutMemory& memory);

// EvaluateSafety: one evaluation at `now`, decided (decideSafety) and then
// carried out (carryOutDecision) with what carrying out remembers.
//
// When the result asks to start a
// sound and AlarmStart reports that it cannot be played, the caller shows the
// text on the first status line; the alarm counts as sounding, so the report
// is not repeated at every cycle.
SafetyOutputs nextDecision(SafetyDecision& state, CarryOutMemory& memory, const SafetyInputs& in,
                             const SafetyTime& now);

}  // namespace vyk
