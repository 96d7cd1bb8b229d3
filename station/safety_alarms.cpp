#include "station/safety_alarms.h"

#include <QStringList>
#include <cstdio>

#include "base/colours.h"
#include "base/helpers.h"
#include "measure/device_commands.h"
#include "platform/script_runner.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_outputs.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

namespace vyk {

SafetyAlarms::SafetyAlarms(Station& station, BackgroundSoundDevice& player, const StationClock& clock,
                           const CycleSettingsSource& settings, UnitCommands& commands, DecisionFiles& files,
                           StationScreen& screen, QObject* parent)
    : QObject(parent),
      station_(station),
      player_(player),
      clock_(clock),
      settings_(settings),
      commands_(commands),
      files_(files),
      screen_(screen),
      sounder_(player) {
  player_.setFailureReceiver(this, [this](quint64 ticket, const QString& why) { alarmSoundFailed(ticket, why); });
  TimerAlarmAjo.setParent(this);
  TimerAlarmAjo.setInterval(0);
  connect(&TimerAlarmAjo, &QTimer::timeout, this, &SafetyAlarms::TimerAlarmAjo_Timer);
}

SafetyAlarms::~SafetyAlarms() {
  sounder_.stop();
  player_.clearFailureReceiver(this);
}

const SafetyDecision& SafetyAlarms::decision() const { return station_.safety; }

const StationSettings& SafetyAlarms::settings() const { return settings_.stationSettings(); }

SafetyTime SafetyAlarms::now() const {
  SafetyTime t = clock_.now();
  if (steadyClock_) t.steadyMs = steadyClock_();
  return t;
}

// ---- The decision --------------------------------------------------------------

SafetyEvaluation SafetyAlarms::evaluate() {
  SafetyEvaluation view;
  const SafetyOutputs out = station_.EvaluateSafety(settings(), now());
  view.display = showDecision();
  if (!out.evaluated) {  // a client holds the decision: its Value_Unsafe stands
    announce(view);
    return view;
  }
  view.evaluated = true;

  for (const QString& line : out.debugLines) files_.Record_DebugInfo(line);
  if (out.statusNotice) screen_.ShowStatus(*out.statusNotice, static_cast<qint32>(kColourRed));
  view.SafeDelayMsg = out.SafeDelayMsg;
  // The relay state was taken by the station with the decision.
  if (!out.relayCommand.isEmpty()) commands_.QueueCommand(out.relayCommand);
  if (out.sound == SoundAction::Start) {
    AlarmStart(out.soundRef);
  } else if (out.sound == SoundAction::Stop) {
    AlarmStop();
  }
  // The script, as the relay command, reads the gate (out.scriptUnsafe).
  if (out.runScript) RunSafetyScript(out.scriptUnsafe);
  announce(view);
  return view;
}

void SafetyAlarms::announce(const SafetyEvaluation& shown) {
  if (shown.SafeDelayMsg) safeDelayCaption_ = *shown.SafeDelayMsg;
  emit decisionShown(shown);
}

std::optional<UnsafeDisplay> SafetyAlarms::showDecision() { return vyk::decisionDisplayOf(station_.safety, station_.run.IsRunning, station_.carryOut.ShownColour); }

void SafetyAlarms::resetForStart() {
  station_.safety.resetForStart(now());
  station_.carryOut.ShownColour = kColourGrey;
  station_.heater.onStart();
  station_.cycle.HeatImpulseRainCondition = 0;
  announce(SafetyEvaluation{.SafeDelayMsg = QString(), .display = UnsafeDisplay{QString(), kColourGrey}});
}

void SafetyAlarms::publishStopped() {
  station_.stop(now());
  files_.Record_DebugInfo(QStringLiteral("Device stopped, setting UNSAFE"));
  // No decision is shown; the lamp keeps the colour the stop gave it.
  announce(SafetyEvaluation{.SafeDelayMsg = QString(), .display = UnsafeDisplay{QString(), station_.carryOut.ShownColour}});
  // Programs that poll the data files must not keep reading the last SAFE
  // record: they are written once more, saying stopped.
  files_.writeReaderFilesNow();
}

// ---- Clients ---------------------------------------------------------------------

SafeGate SafetyAlarms::gate() const { return safeGate(station_.safety, station_.run.IsRunning); }

template <typename Change>
auto SafetyAlarms::clientChange(Change change) {
  const SafeGate before = gate();
  const auto result = change();
  const SafeGate after = gate();
  if ((before.busSafe && !after.busSafe) || (before.filesSafe && !after.filesSafe)) unsafeNow();
  return result;
}

bool SafetyAlarms::HasControl(bool flag, const QString& text, quint64 holder) {
  controlText_ = text;
  const bool held =
      clientChange([&] { return vyk::applyHold(station_.safety, flag, holder, station_.run.IsRunning); });
  if (held) {
    stopSafetyAlarm();
    // The remaining delay is the decision's, which the client now holds.
    announce(SafetyEvaluation{.SafeDelayMsg = QString(), .display = std::nullopt});
  }
  return held;
}

void SafetyAlarms::driveRelay(const QString& command, long valueSwitch) {
  if (command.isEmpty()) return;
  station_.unit.Value_Switch = static_cast<qint32>(valueSwitch);
  station_.carryOut.RelayToldSafe = valueSwitch == 1;
  commands_.QueueCommand(command);
}

void SafetyAlarms::unsafeNow() {
  showDecision();
  files_.writeReaderFilesNow();
  if (!station_.run.IsRunning) return;
  // What an UNSAFE evaluation does, at once, where it is a change for them:
  // the relay closes and the UNSAFE script runs unless they were told UNSAFE
  // already (a SAFE that stood on the bus alone, or a hold's SAFE, never
  // reached them).
  // (A SAFE went away from the bus or the files, so the gate's relay
  // reading, which needs both, is UNSAFE.)
  const SafetyInputs& in = settings().decision;
  CarryOutMemory& told = station_.carryOut;
  if (told.RelayToldSafe != false) {
    const RelayCommand relay = relayDrive(false, in.masterRole, in.relayEnabled);
    driveRelay(relay.command, relay.Value_Switch);
  }
  if (told.ScriptToldSafe != false) {
    told.ScriptToldSafe = false;
    RunSafetyScript(true);
  }
}

bool SafetyAlarms::clientHolderGone(quint64 holder) {
  if (!holderGone(station_.safety, holder)) return false;
  files_.Record_ClientDecisionInfo(QStringLiteral("Automation client gone while it held the SAFE/UNSAFE decision (%1): "
                                          "the decision is given back, UNSAFE until the next decision")
                               .arg(controlText_));
  announce(SafetyEvaluation{.SafeDelayMsg = QString(), .display = std::nullopt});
  unsafeNow();
  return true;
}

ClientDecision SafetyAlarms::setClientDecision(bool unsafe) {
  // A client's UNSAFE reaches every output at once, as the end of a hold
  // does: the relay does not wait for a decision that a hold would skip.
  return clientChange([&] { return vyk::setClientDecision(station_.safety, unsafe, station_.run.IsRunning); });
}

void SafetyAlarms::cycleEndedUndecided() {
  const bool wasSafe = gate().busSafe;
  vyk::cycleEndedUndecided(station_.safety);
  // A client's SAFE without a hold gave way to the standing evaluation; the
  // cycle writes the files next.
  if (wasSafe && !gate().busSafe) announce(SafetyEvaluation{.SafeDelayMsg = std::nullopt, .display = showDecision()});
}

void SafetyAlarms::SetSwitch(qint32 value) {
  const SafetyInputs& in = settings().decision;
  const RelayCommand relay = vyk::relayCommandFor(value, station_.run.IsRunning, in.masterRole, in.relayEnabled);
  driveRelay(relay.command, relay.Value_Switch);
}

bool SafetyAlarms::queueRelayCommand(bool safe) {
  const SafetyInputs& in = settings().decision;
  // While the decision drives the relay a command by hand would fight it.
  if (!station_.run.IsRunning || !in.masterRole || in.relayEnabled) return false;
  station_.carryOut.RelayToldSafe = safe;
  commands_.QueueCommand(safe ? QStringLiteral("G") : QStringLiteral("H"));
  return true;
}

void SafetyAlarms::setSafetyUnknown(SafetyMagnitude magnitude) { vyk::setSafetyUnknown(station_.safety, magnitude); }

// ---- Heater ------------------------------------------------------------------------

void SafetyAlarms::ControlRainHeater() {
  const HeaterResult r = station_.ControlRainHeater(settings(), now().steadyMs);
  if (r.acted && r.dutyCount) commands_.QueueCommand(heaterCommandForCount(*r.dutyCount));
  if (r.acted) screen_.ShowHeatingMessage(r.message, static_cast<qint32>(r.colour));
}

// ---- Alarm player --------------------------------------------------------------------

void SafetyAlarms::AlarmStart(const QString& soundReference) {
  const quint64 before = player_.lastTicket();
  const QString problem = sounder_.start(soundReference);
  const quint64 ticket = player_.lastTicket();
  alarmTicket_ = ticket != before ? ticket : 0;
  if (problem.isEmpty()) {
    if (sounder_.timerArmed()) soundProblem_.clear();
    playerChanged();
    return;
  }
  reportSoundProblem(problem);
}

void SafetyAlarms::alarmSoundFailed(quint64 ticket, const QString& why) {
  // Only the latest alarm start counts: a later start, or a preview of the
  // sound chooser, has replaced an older one.
  if (ticket == 0 || ticket != alarmTicket_ || ticket != player_.lastTicket()) return;
  reportSoundProblem(sounder_.failed(why));
}

void SafetyAlarms::reportSoundProblem(const QString& problem) {
  const QString detail = sounder_.lastError();
  screen_.ShowStatus(problem, static_cast<qint32>(kColourRed));
  soundProblem_ = problem;
  files_.Record_DebugInfo(problem + QStringLiteral(": ") + detail);
  std::fprintf(stderr, "Vyk_Nimbrel: %s: %s\n", qPrintable(problem), qPrintable(detail));
  playerChanged();
}

void SafetyAlarms::AlarmStop() {
  sounder_.stop();
  playerChanged();
}

void SafetyAlarms::TimerAlarmAjo_Timer() {
  sounder_.tick();
  playerChanged();
}

void SafetyAlarms::stopSafetyAlarm() {
  AlarmStop();
  station_.carryOut.alarm.SoundingAlarmCode.clear();
}

void SafetyAlarms::startCommAlarm() {
  AlarmStart(settings().AlarmComSound);
  station_.carryOut.alarm.CommAlarmSounding = true;
}

void SafetyAlarms::stopCommAlarm() {
  AlarmStop();
  station_.carryOut.alarm.CommAlarmSounding = false;
}

void SafetyAlarms::suspendSoundAlarm(bool ticked) {
  if (suspendSoundAlarmClicked(station_.carryOut.alarm, ticked)) AlarmStop();
}

void SafetyAlarms::setAlarmWindowOpen(bool open) { station_.carryOut.alarm.AlarmWindowON = open; }

bool SafetyAlarms::alarmWindowOpen() const { return station_.carryOut.alarm.AlarmWindowON; }

void SafetyAlarms::soundChooserClosed() { vyk::soundChooserClosed(station_.carryOut.alarm); }

// ---- Scripts ---------------------------------------------------------------------------

void SafetyAlarms::RunSafetyScript(bool unsafe) {
  const SafetyScriptSettings& settings = this->settings().scripts;
  const SafetyScriptChoice choice = safetyScriptPath(unsafe, settings);
  auto report = [this](const QString& problem) {
    screen_.ShowStatus(problem, static_cast<qint32>(kColourRed));
    scriptProblem_ = problem;
    files_.Record_DebugInfo(problem);
    std::fprintf(stderr, "Vyk_Nimbrel: %s\n", qPrintable(problem));
    playerChanged();
  };
  if (!choice.error.isEmpty()) {
    report(choice.error);
    return;
  }
  if (choice.path.isEmpty()) return;
  // A missing script is told by the read cycle's script check ("f51 ", "f52 ").
  const QString& file = unsafe ? settings.fileUnsafe : settings.fileSafe;
  const QString& folder = unsafe ? settings.folderUnsafe : settings.folderSafe;
  const QString found = platform::ScriptRunner::findInFolder(folder, file);
  if (found.isEmpty()) return;
  const QString path = JoinPath(folder, found);
  const auto result = scriptStarter_ ? scriptStarter_(path) : platform::ScriptRunner::start(path);
  if (!result.started) {
    report(result.error);
    return;
  }
  if (!scriptProblem_.isEmpty()) {
    scriptProblem_.clear();
    playerChanged();
  }
}

bool SafetyAlarms::FileExistsIn(const QString& folder, const QString& fileName) {
  return !platform::ScriptRunner::findInFolder(folder, fileName).isEmpty();
}

bool SafetyAlarms::CheckScriptFiles(QString& status) const {
  const SafetyScriptSettings& scripts = settings().scripts;
  bool missing = false;
  const QString unsafeName = scripts.fileUnsafe.trimmed();
  if (!unsafeName.isEmpty() && !FileExistsIn(scripts.folderUnsafe, unsafeName)) {
    status += QStringLiteral("f51 ");
    missing = true;
  }
  const QString safeName = scripts.fileSafe.trimmed();
  if (!safeName.isEmpty() && !FileExistsIn(scripts.folderSafe, safeName)) {
    status += QStringLiteral("f52 ");
    missing = true;
  }
  return missing;
}

void SafetyAlarms::playerChanged() {
  if (sounder_.timerArmed()) {
    TimerAlarmAjo.setInterval(1000);
    if (!TimerAlarmAjo.isActive()) TimerAlarmAjo.start();
  } else {
    TimerAlarmAjo.stop();
    TimerAlarmAjo.setInterval(0);
  }
  emit changed();
}

QString SafetyAlarms::problems() const {
  QStringList shown;
  for (const QString* p : {&soundProblem_, &scriptProblem_})
    if (!p->isEmpty()) shown << *p;
  return shown.join(QStringLiteral("; "));
}

}  // namespace vyk
