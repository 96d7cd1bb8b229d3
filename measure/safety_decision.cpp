#include "measure/safety_decision.h"

#include <algorithm>
#include <cmath>

namespace vyk {

namespace {

// CloudAlarmDelayElapsed(level, tested) for the three tested levels at once:
// element i is the answer for tested level i + 1. The gate changes its state
// only for the tested level equal to the cloud level, so one pass serves every
// question of one evaluation.
std::array<bool, 3> cloudDelayGate(SafetyDecision& s, const SafetyInputs& in, double nowMs,
                                   SafetyJudgement& out) {
  std::array<bool, 3> counts{false, false, false};
  const long level = in.Vyk_CloudCondition;
  if (level < 1 || level > 3) return counts;

  const long prev = s.CloudDelayLevel;
  if (prev != level) {
    s.CloudDelayLevel = level;
    s.CloudDelayStart = nowMs;
  }
  bool result;
  if (level == 2 && prev != 3) {
    const bool served = !s.CloudDelayStart ||
                        (nowMs - *s.CloudDelayStart) / 1000.0 >= static_cast<double>(in.CloudAlarmDelay);
    if (served) {
      result = true;
    } else {
      out.debugLines << QStringLiteral("Clouds detected but delayed as configured");
      out.statusNotice = cloudAlarmDelayNotice(in.CloudAlarmDelay);
      result = false;
    }
  } else {
    if (level == 2 || prev == 3) s.CloudDelayStart.reset();
    result = true;
  }
  counts[static_cast<std::size_t>(level - 1)] = result;
  return counts;
}

bool levelUnsafe(const LevelBoxes& boxes, long level) {
  for (int i = 0; i < 3; ++i)
    if (boxes[static_cast<std::size_t>(i)] && level == i + 1) return true;
  return false;
}

// Round half to even, as the whole-number conversion of the display does.
long roundWhole(double v) {
  const double f = std::floor(v);
  const double d = v - f;
  double r;
  if (d > 0.5) r = f + 1;
  else if (d < 0.5) r = f;
  else r = std::fmod(f, 2.0) == 0.0 ? f : f + 1;
  return static_cast<long>(r);
}

}  // namespace

void SafetyDecision::resetForStart(const SafetyTime& now) {
  SafetyState = SafetyPhase::JustStarted;
  PublishedSinceStart = false;
  if (!LocalControl) Value_Unsafe = true;
  // A holder's SAFE goes on standing; nothing of the station's does.
  Backing = LocalControl && !Value_Unsafe ? SafeBacking::Hold : SafeBacking::None;
  EvaluationSafe = false;
  LastCycleGood = false;
  LastCycleHeld = false;
  LastSafetyChangeMs = now.steadyMs;
  LastSafetyChange = now.local;
  SafeDelayWait = 0;
  CloudDelayStart.reset();
  CloudDelayLevel = 2;
}

void SafetyDecision::resetForStop(const SafetyTime& now) {
  SafetyState = SafetyPhase::JustStarted;
  PublishedSinceStart = false;
  if (!Value_Unsafe) {
    LastSafetyChangeMs = now.steadyMs;
    LastSafetyChange = now.local;
  }
  Value_Unsafe = true;
  Backing = SafeBacking::None;
  EvaluationSafe = false;
  LastCycleGood = false;
  LastCycleHeld = false;
  SafeDelayWait = 0;
}

namespace {

long& safetyValueRef(SafetyDecision& s, SafetyMagnitude m) {
  switch (m) {
    case SafetyMagnitude::Cloud: return s.Vyk_CloudSafe;
    case SafetyMagnitude::Rain: return s.Vyk_RainSafe;
    case SafetyMagnitude::Wind: return s.Vyk_WindSafe;
    case SafetyMagnitude::Day: return s.Vyk_DaySafe;
    case SafetyMagnitude::Humidity: return s.Vyk_HumiditySafe;
    case SafetyMagnitude::Pressure: break;
  }
  return s.Vyk_PressureSafe;
}

}  // namespace

SafeGate safeGate(const SafetyDecision& d, bool isRunning) {
  SafeGate g;
  if (d.Value_Unsafe) return g;
  switch (d.Backing) {
    case SafeBacking::None: return g;
    case SafeBacking::Hold:
      // A hold stands on the bus even while the device is stopped; a
      // stopped device's files, relay and scripts say UNSAFE.
      if (!d.LocalControl) return g;
      g.busSafe = true;
      g.filesSafe = isRunning;
      break;
    case SafeBacking::Evaluation:
      g.busSafe = g.filesSafe = g.relaySafe = isRunning;
      break;
    case SafeBacking::Client:
      // On the bus only; the files keep the standing evaluation's word.
      g.busSafe = isRunning && !d.LocalControl;
      g.filesSafe = g.busSafe && d.EvaluationSafe;
      g.relaySafe = g.filesSafe;
      break;
  }
  if (g.busSafe) g.behind = d.Backing;
  return g;
}

void cycleEndedUndecided(SafetyDecision& d) {
  d.LastCycleGood = false;
  d.LastCycleHeld = false;
  if (d.Backing != SafeBacking::Client) return;
  d.Value_Unsafe = !d.EvaluationSafe;
  d.Backing = d.EvaluationSafe ? SafeBacking::Evaluation : SafeBacking::None;
}

void setSafetyUnknown(SafetyDecision& state, SafetyMagnitude magnitude) {
  safetyValueRef(state, magnitude) = SafeCondUnknown;
}

std::optional<UnsafeDisplay> unsafeDisplay(bool isRunning, bool valueUnsafe) {
  if (!isRunning) return std::nullopt;
  if (valueUnsafe) return UnsafeDisplay{QStringLiteral("Unsafe"), kColourRed};
  return UnsafeDisplay{QStringLiteral("Safe"), kColourBrightGreen};
}

namespace {

// The display of the gate's bus reading, taken as what is shown now.
std::optional<UnsafeDisplay> showGate(const SafeGate& gate, bool isRunning, long& shownColour) {
  auto display = unsafeDisplay(isRunning, !gate.busSafe);
  if (display) shownColour = display->colour;
  return display;
}

}  // namespace

std::optional<UnsafeDisplay> decisionDisplayOf(const SafetyDecision& state, bool isRunning, long& shownColour) {
  return showGate(safeGate(state, isRunning), isRunning, shownColour);
}

std::optional<QString> cloudAlarmDelayNotice(long cloudAlarmDelay) {
  if (cloudAlarmDelay < 1) return std::nullopt;
  return QStringLiteral("Cloud Alarm Delay %1s").arg(cloudAlarmDelay);
}

namespace {

const RelayCommand kRelayClose{QStringLiteral("H"), 2};
const RelayCommand kRelayOpen{QStringLiteral("G"), 1};

}  // namespace

RelayCommand relayCommandFor(long value, bool isRunning, bool masterRole, bool relayEnabled) {
  if (!isRunning || !masterRole || relayEnabled) return {};
  return value == 2 ? kRelayClose : kRelayOpen;
}

RelayCommand unsafeRelayDrive(bool masterRole, bool relayEnabled) { return relayDrive(false, masterRole, relayEnabled); }

RelayCommand relayDrive(bool relaySafe, bool masterRole, bool relayEnabled) {
  if (!masterRole || !relayEnabled) return {};
  return relaySafe ? kRelayOpen : kRelayClose;
}

bool decisionStands(const SafetyDecision& state, bool isRunning) {
  return isRunning && state.PublishedSinceStart;
}

bool clientSafeCanStand(const SafetyDecision& state, bool isRunning) {
  return decisionStands(state, isRunning) && state.LastCycleGood;
}

bool applyHold(SafetyDecision& state, bool flag, quint64 holder, bool isRunning) {
  // Giving back a hold nobody has changes nothing.
  if (!flag && !state.LocalControl) {
    state.LocalControlHolder = 0;
    return false;
  }
  const SafeGate gateWas = safeGate(state, isRunning);
  const bool wasHeld = state.LocalControl;
  state.LocalControl = flag;
  state.LocalControlHolder = flag ? holder : 0;
  // The station's evaluation no longer stands behind the value: the holder
  // owns it from now on, and once the hold ends nothing does.
  state.EvaluationSafe = false;
  if (flag) {
    // A hold taken holds what the files said: a SAFE with nothing behind it,
    // or one that stood on the bus alone (another client's SAFE without a
    // hold over an UNSAFE evaluation), is UNSAFE for the holder. A hold
    // taken over a hold keeps the held value.
    const bool filesSaidSafe = wasHeld ? gateWas.busSafe : gateWas.filesSafe;
    if (!filesSaidSafe) state.Value_Unsafe = true;
    state.Backing = state.Value_Unsafe ? SafeBacking::None : SafeBacking::Hold;
    return true;
  }
  state.Backing = SafeBacking::None;
  if (!decisionStands(state, isRunning)) state.Value_Unsafe = true;
  return false;
}

bool holderGone(SafetyDecision& state, quint64 holder) {
  if (!state.LocalControl || holder == 0 || state.LocalControlHolder != holder) return false;
  state.LocalControl = false;
  state.LocalControlHolder = 0;
  state.Value_Unsafe = true;
  state.Backing = SafeBacking::None;
  state.EvaluationSafe = false;
  return true;
}

ClientDecision setClientDecision(SafetyDecision& state, bool unsafe, bool isRunning) {
  if (state.LocalControl) {
    state.Value_Unsafe = unsafe;
    state.Backing = unsafe ? SafeBacking::None : SafeBacking::Hold;
    return ClientDecision::Held;
  }
  if (unsafe) {
    // Until the next decision, in every output.
    state.Value_Unsafe = true;
    state.Backing = SafeBacking::None;
    state.EvaluationSafe = false;
    return ClientDecision::UntilNextDecision;
  }
  if (!clientSafeCanStand(state, isRunning)) return ClientDecision::SafeRefused;
  state.Value_Unsafe = false;
  state.Backing = SafeBacking::Client;
  return ClientDecision::UntilNextDecision;
}

bool suspendSoundAlarmClicked(AlarmMemory& alarm, bool ticked) {
  if (ticked) {
    alarm.CommAlarmSounding = false;
  } else {
    alarm.SoundingAlarmCode.clear();
  }
  return ticked;
}

void soundChooserClosed(AlarmMemory& alarm) {
  alarm.SoundingAlarmCode.clear();
  alarm.CommAlarmSounding = false;
}

namespace {

// The evaluation U of this cycle's levels: the safety value of each
// magnitude, the cloud delay gate's answers for the tested levels 1 to 3
// and the debug lines that say why. A cycle without good data is unsafe.
bool judgeLevels(SafetyDecision& s, const SafetyInputs& in, double nowMs, SafetyJudgement& out,
                 std::array<bool, 3>& cloudCounts) {
  // Clouds, through the delay gate.
  cloudCounts = cloudDelayGate(s, in, nowMs, out);
  bool cloudUnsafe = false;
  for (std::size_t i = 0; i < 3; ++i)
    if (in.CheckCloud[i] && cloudCounts[i]) cloudUnsafe = true;
  bool u = cloudUnsafe;
  if (cloudUnsafe) out.debugLines << QStringLiteral("Detected unsafe by clouds");
  s.Vyk_CloudSafe = cloudUnsafe ? SafeCondUnsafe : SafeCondSafe;

  auto test = [&](const LevelBoxes& boxes, long level, long& safe, const char* line) {
    if (levelUnsafe(boxes, level)) {
      safe = SafeCondUnsafe;
      out.debugLines << QString::fromLatin1(line);
      u = true;
    } else {
      safe = SafeCondSafe;
    }
  };
  test(in.CheckRain, in.Vyk_RainCondition, s.Vyk_RainSafe, "Detected unsafe by rain");
  if (in.IsWindPresent)
    test(in.CheckWind, in.Vyk_WindCondition, s.Vyk_WindSafe, "Detected unsafe by wind");
  test(in.CheckDay, in.Vyk_DayCondition, s.Vyk_DaySafe, "Detected unsafe by light");
  test(in.CheckHumidity, in.Vyk_HumidityCondition, s.Vyk_HumiditySafe, "Detected unsafe by Humidity");
  test(in.CheckPressure, in.Vyk_PressureCondition, s.Vyk_PressureSafe, "Detected unsafe by Pressure");

  // Unknown cloud, rain and light levels.
  auto unknown = [&](long level, long& safe, const char* line) {
    if (level != 0) return;
    safe = SafeCondUnknown;
    if (in.UnKnownUnsafe) {
      u = true;
      out.debugLines << QString::fromLatin1(line);
    }
  };
  unknown(in.Vyk_CloudCondition, s.Vyk_CloudSafe, "Detected unsafe by unknown from IR sensor");
  unknown(in.Vyk_RainCondition, s.Vyk_RainSafe, "Detected unsafe by unknown from rain sensor");
  unknown(in.Vyk_DayCondition, s.Vyk_DaySafe, "Detected unsafe by unknown from light sensor");

  // A cycle without good data judges nothing safe: it interrupts the run of
  // safe evaluations that the SAFE delay counts, and publishes no SAFE.
  if (!in.GoodCycle && !u) {
    out.debugLines << QStringLiteral("SAFE not published: the cycle had no good data");
    u = true;
  }
  return u;
}

// The latest change between safe and unsafe evaluations is now, less the
// part of the SAFE delay that counts as served already.
void markSafetyChange(SafetyDecision& s, const SafetyTime& now, double servedMs) {
  s.LastSafetyChangeMs = now.steadyMs - servedMs;
  s.LastSafetyChange = now.local.addMSecs(-static_cast<qint64>(std::llround(servedMs)));
}

// The part of the SAFE delay served at the first evaluation after a Start:
// the time since the latest unsafe evaluation before it, up to the whole
// delay; the whole delay when this run of the program has seen none.
double servedAtStartMs(const SafetyDecision& s, double delaySeconds, double nowMs) {
  const double delayMs = std::max(0.0, delaySeconds) * 1000.0;
  if (!s.LastUnsafeEvaluationMs) return delayMs;
  return std::clamp(nowMs - *s.LastUnsafeEvaluationMs, 0.0, delayMs);
}

}  // namespace

SafetyJudgement decideSafety(SafetyDecision& s, const SafetyInputs& in, const SafetyTime& now) {
  SafetyJudgement out;
  const double nowMs = now.steadyMs;
  const double delay = in.SafeDelayVal;
  const double servedAtStart = servedAtStartMs(s, delay, nowMs);
  if (s.LocalControl) {  // the client's Value_Unsafe stands
    // No decision of the station rests on this cycle, and nothing of it is
    // published. It is still judged, for the SAFE delay: after the hold
    // ends, SAFE needs the delay of unbroken safe evaluations, and the
    // cycles read under the hold count, an unsafe one breaking the run. The
    // cloud delay gate follows the sky as it does in every cycle.
    SafetyDecision judged = s;
    SafetyJudgement unpublished;
    std::array<bool, 3> cloudCounts{};
    const bool u = judgeLevels(judged, in, nowMs, unpublished, cloudCounts);
    s.CloudDelayLevel = judged.CloudDelayLevel;
    s.CloudDelayStart = judged.CloudDelayStart;
    const SafetyPhase evaluated = u ? SafetyPhase::Unsafe : SafetyPhase::Safe;
    if (s.SafetyState == SafetyPhase::JustStarted) markSafetyChange(s, now, servedAtStart);
    else if (s.SafetyState != evaluated) markSafetyChange(s, now, 0);
    s.SafetyState = evaluated;
    if (u) s.LastUnsafeEvaluationMs = nowMs;
    s.LastCycleGood = false;
    s.LastCycleHeld = true;
    return out;
  }
  s.LastCycleGood = in.GoodCycle;
  s.LastCycleHeld = false;
  s.PublishedSinceStart = true;
  out.published = true;

  const bool u = judgeLevels(s, in, nowMs, out, out.cloudCounts);

  // State machine.
  auto changed = [&](double servedMs) { markSafetyChange(s, now, servedMs); };
  const SafetyPhase evaluated = u ? SafetyPhase::Unsafe : SafetyPhase::Safe;
  if (s.SafetyState == SafetyPhase::JustStarted &&
      (u || !(delay > 0) || servedAtStart >= delay * 1000.0)) {
    // The first evaluation after a Start decides at once: UNSAFE, or SAFE
    // with the delay served (nothing unsafe in this run of the program, or
    // not since the delay).
    changed(servedAtStart);
    s.SafetyState = evaluated;
    s.Value_Unsafe = u;
    out.debugLines << (u ? QStringLiteral("Just started, setting UNSAFE")
                         : QStringLiteral("Just started, setting SAFE"));
  } else if (s.SafetyState == SafetyPhase::JustStarted) {
    // A safe first evaluation after a Start within the delay of an unsafe
    // one before it: the Start does not serve the delay, which goes on from
    // that unsafe evaluation.
    changed(servedAtStart);
    const double elapsed = std::floor(servedAtStart / 1000.0);
    s.SafeDelayWait = roundWhole(delay - elapsed);
    const QString msg = QStringLiteral("SAFE condition delayed by %1 s").arg(s.SafeDelayWait);
    out.SafeDelayMsg = msg;
    out.debugLines << msg;
    s.SafetyState = SafetyPhase::Safe;
    s.Value_Unsafe = true;
  } else {
    if (s.SafetyState != evaluated) {
      changed(0);
      out.debugLines << QStringLiteral("Safety condition changed");
    }
    const double elapsed = std::floor(std::fabs(nowMs - s.LastSafetyChangeMs) / 1000.0);
    if (delay > 0 && u) {
      s.SafeDelayWait = 0;
      out.SafeDelayMsg = QString();
      s.SafetyState = SafetyPhase::Unsafe;
      if (!s.Value_Unsafe) out.debugLines << QStringLiteral("Setting UNSAFE");
      s.Value_Unsafe = true;
    } else if (delay > 0 && delay > elapsed) {
      s.SafeDelayWait = roundWhole(delay - elapsed);
      const QString msg = QStringLiteral("SAFE condition delayed by %1 s").arg(s.SafeDelayWait);
      out.SafeDelayMsg = msg;
      out.debugLines << msg;
      s.SafetyState = SafetyPhase::Safe;
      s.Value_Unsafe = true;
    } else if (delay > 0) {
      s.SafeDelayWait = 0;
      out.SafeDelayMsg = QString();
      s.SafetyState = SafetyPhase::Safe;
      if (s.Value_Unsafe) out.debugLines << QStringLiteral("Setting SAFE after delay");
      s.Value_Unsafe = false;
    } else {
      s.SafeDelayWait = 0;
      out.SafeDelayMsg = QString();
      s.SafetyState = evaluated;
      if (s.Value_Unsafe != u)
        out.debugLines << (u ? QStringLiteral("Setting UNSAFE") : QStringLiteral("Setting SAFE"));
      s.Value_Unsafe = u;
    }
  }

  if (u) s.LastUnsafeEvaluationMs = nowMs;
  s.Backing = s.Value_Unsafe ? SafeBacking::None : SafeBacking::Evaluation;
  s.EvaluationSafe = !s.Value_Unsafe;
  return out;
}

SafetyOutputs carryOutDecision(const SafetyDecision& decision, const SafetyJudgement& judged,
                               const SafetyInputs& in, CarryOutMemory& memory) {
  AlarmMemory& alarm = memory.alarm;
  SafetyOutputs out;
  // Every output takes its SAFE from the gate: the display and the change
  // its bus reading, the relay, the alarms and the script its relay reading.
  const SafeGate gate = safeGate(decision, in.IsRunning);
  if (!judged.published) {  // a client holds the decision: only the display follows it
    showGate(gate, in.IsRunning, memory.ShownColour);
    return out;
  }
  out.evaluated = true;
  out.debugLines = judged.debugLines;
  out.SafeDelayMsg = judged.SafeDelayMsg;
  out.statusNotice = judged.statusNotice;

  // Change against what the indicator shows.
  const bool shownNone = memory.ShownColour == kColourGrey;
  if (in.IsRunning) {
    out.SafetyStateChanged = gate.busSafe ? memory.ShownColour != kColourBrightGreen : memory.ShownColour != kColourRed;
  }
  showGate(gate, in.IsRunning, memory.ShownColour);
  if (!in.IsRunning) return out;

  const RelayCommand relay = relayDrive(gate.relaySafe, in.masterRole, in.relayEnabled);
  out.relayCommand = relay.command;
  if (!relay.command.isEmpty()) {
    out.Value_Switch = relay.Value_Switch;
    memory.RelayToldSafe = gate.relaySafe;
  }
  if (!gate.relaySafe) {
    AlarmChoiceInputs a;
    a.cloudLevel = in.Vyk_CloudCondition;
    a.rainLevel = in.Vyk_RainCondition;
    a.windLevel = in.Vyk_WindCondition;
    a.dayLevel = in.Vyk_DayCondition;
    a.cloudCounts = judged.cloudCounts;
    a.isWindPresent = in.IsWindPresent;
    a.alarmCloud = in.AlarmCloud;
    a.alarmRain = in.AlarmRain;
    a.alarmWind = in.AlarmWind;
    a.alarmDay = in.AlarmDay;
    a.checkCloud = in.CheckCloud;
    a.checkRain = in.CheckRain;
    a.checkWind = in.CheckWind;
    a.checkDay = in.CheckDay;

    if (alarmReleased(a, alarm.SoundingAlarmCode, alarm.SelectedAlarmCode)) alarm.SoundingAlarmCode.clear();

    QString soundRef;
    if (const auto choice = chooseAlarm(a)) {
      alarm.SelectedAlarmCode = choice->code;
      soundRef = choice->soundRef;
    }
    if (!soundRef.isEmpty() && alarm.SelectedAlarmCode != alarm.SoundingAlarmCode && !in.SuspendSoundAlarm &&
        !in.AlarmWindowON) {
      out.sound = SoundAction::Start;
      out.soundRef = soundRef;
      alarm.SoundingAlarmCode = alarm.SelectedAlarmCode;
    } else if (alarm.SoundingAlarmCode.isEmpty() && !in.AlarmWindowON && !alarm.CommAlarmSounding) {
      out.sound = SoundAction::Stop;
    }
  } else {
    if (!alarm.CommAlarmSounding && !in.AlarmWindowON) {
      out.sound = SoundAction::Stop;
      alarm.SoundingAlarmCode.clear();
    }
  }

  // The scripts follow what they were told, not the display: a SAFE that
  // stood on the bus alone told them nothing, so the UNSAFE after it is no
  // change for them. The first decision after a Start or a Stop (nothing
  // shown) tells them again.
  out.runScript = shownNone || memory.ScriptToldSafe != gate.relaySafe;
  out.scriptUnsafe = !gate.relaySafe;
  if (out.runScript) memory.ScriptToldSafe = gate.relaySafe;
  return out;
}

SafetyOutputs nextDecision(SafetyDecision& s, CarryOutMemory& memory, const SafetyInputs& in, const SafetyTime& now) {
  const SafetyJudgement judged = decideSafety(s, in, now);
  return carryOutDecision(s, judged, in, memory);
}

}  // namespace vyk
