#include "station/station_cycle.h"

#include <QCoreApplication>
#include <QDateTime>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "base/colours.h"
#include "base/helpers.h"
#include "measure/device_commands.h"
#include "measure/sample_stats.h"
#include "outputs/output_format.h"
#include "platform/local_wait.h"
#include "settings/first_run_settings.h"
#include "settings/settings_model.h"
#include "station/station.h"

namespace vyk {

namespace {

const QString kLineBreak = QStringLiteral("\n\r");

QString notCommunicating(const QString& check) {
  return QStringLiteral("Device is not communicating.") + kLineBreak + check + kLineBreak +
         QStringLiteral("Program will unload now.");
}

}  // namespace

StationCycle::StationCycle(Station& station, CycleHosts hosts, QObject* parent, platform::SerialPort* port)
    : QObject(parent),
      station_(station),
      source_(hosts.settings),
      model_(hosts.model),
      readings_(hosts.readings),
      graphs_(hosts.graphs),
      outputs_(hosts.outputs),
      safety_(hosts.safety),
      screen_(hosts.screen),
      clock_(hosts.clock) {
  for (QTimer* t : {&TimerCommOn, &TimerGraph, &TimerRS232Timeout, &TimerStop, &TimerInitialization}) {
    t->setParent(this);
    t->setTimerType(Qt::PreciseTimer);
  }
  TimerGraph.setSingleShot(true);
  TimerStop.setSingleShot(true);
  TimerInitialization.setSingleShot(true);
  TimerRS232Timeout.setSingleShot(true);
  link_ = std::make_unique<DeviceLink>(static_cast<DeviceLinkHost&>(*this), station_.unit, port);
  remoteReader_ = std::make_unique<RemoteReader>(station_, model_, source_, clock_, safety_, screen_,
                                                 static_cast<RemoteCycleHost&>(*this));
  connect(&TimerInitialization, &QTimer::timeout, this, &StationCycle::TimerInitialization_Timer);
  connect(&TimerCommOn, &QTimer::timeout, this, &StationCycle::TimerCommOn_Timer);
  connect(&TimerGraph, &QTimer::timeout, this, &StationCycle::TimerGraph_Timer);
  connect(&TimerRS232Timeout, &QTimer::timeout, this, &StationCycle::TimerRS232Timeout_Timer);
  connect(&TimerStop, &QTimer::timeout, this, &StationCycle::TimerStop_Timer);
}

StationCycle::~StationCycle() {
  disarmTimers();
  remoteReader_.reset();
  link_.reset();
}

void StationCycle::disarmTimers() {
  for (QTimer* t : {&TimerCommOn, &TimerStop, &TimerRS232Timeout, &TimerGraph, &TimerInitialization}) {
    t->setInterval(0);
    t->stop();
  }
}

void StationCycle::setCyclePeriodSeconds(qint32 seconds) {
  station_.cycle.CyclePeriodMs = std::clamp(seconds, 10, 60) * 1000;
}

void StationCycle::resetReadingCount() { station_.counters.ReadingCount = 0; }

void StationCycle::stopAtClose(double heatOffPercent) {
  disarmTimers();
  DeviceLink& link = *link_;
  if (link.port().isOpen() && !link.writeCommandDirect(heaterCommandForPercent(heatOffPercent)))
    std::fprintf(stderr, "Vyk_Nimbrel: heater off: %s\n", qPrintable(link.port().errorString()));
}

CycleSettings StationCycle::settings() const {
  CycleSettings s = source_.cycleSettings();
  s.StatsUniverse = clampStatsUniverse(s.StatsUniverse);
  return s;
}

const StationSettings& StationCycle::stationSettings() const { return source_.stationSettings(); }

// ---- What the device link asks --------------------------------------------

LinkSettings StationCycle::readLinkSettings() const {
  return source_.linkSettings();
}

LinkSettings StationCycle::currentLinkSettings() const {
  // Within a cycle the link asks at every answer; the cycle's reading
  // answers (the settings it holds are locked while the device runs).
  LinkSettings s = cycleLinkSettings_ ? *cycleLinkSettings_ : readLinkSettings();
  s.IsRunning = station_.run.IsRunning;
  // A client can switch the speed unit all the same: a wind reply goes into
  // the averaging window in the unit the window is held in now.
  if (!station_.units.PrevUnitSpeedStr.isEmpty()) s.UnitSpeedStr = station_.units.PrevUnitSpeedStr;
  return s;
}

bool StationCycle::recordOptionOn() const { return outputs_.recordingOn(); }

void StationCycle::ShowStatus(const QString& text, qint32 colour) { screen_.ShowStatus(text, colour); }

void StationCycle::showLEDSensor(qint32 colour0, qint32 colour1) { screen_.view().showLEDSensor(colour0, colour1); }

void StationCycle::showBufferLength(int length) { screen_.view().showBufferLength(length); }

void StationCycle::SOSTraza(const QString& text) { screen_.view().SOSTraza(text); }

void StationCycle::Record_DebugInfo(const QString& text) { outputs_.Record_DebugInfo(text); }

void StationCycle::MessageBeep(int kind) { screen_.view().MessageBeep(kind); }

void StationCycle::setLinkConditionsUnknown() {
  // A failed opening within the read cycle leaves the levels of the decision
  // that stands: the failed cycles make them Unknown, and decide on them,
  // when they reach the setting's count.
  if (station_.run.IsRunning && station_.cycle.judgedSinceStart) return;
  auto& c = station_.conditions;
  c.Vyk_CloudCondition = c.Vyk_RainCondition = c.Vyk_WindCondition = c.Vyk_DayCondition = 0;
  for (SafetyMagnitude m : {SafetyMagnitude::Cloud, SafetyMagnitude::Rain, SafetyMagnitude::Wind, SafetyMagnitude::Day,
                            SafetyMagnitude::Humidity, SafetyMagnitude::Pressure})
    safety_.setSafetyUnknown(m);
}

void StationCycle::armReplyTimeout(int milliseconds) {
  // While a stop finishes, no reply time-out may reopen the port.
  if (stopping_) return;
  TimerRS232Timeout.start(std::max(0, milliseconds));
}

void StationCycle::disarmReplyTimeout() { TimerRS232Timeout.stop(); }

void StationCycle::clearCycleBusy() {
  cycleLinkSettings_.reset();
  // The queue ran empty: the probe, if one was out, was answered.
  reconnectProbe_ = false;
  station_.cycle.CycleBusy = false;
}

void StationCycle::BlinkLEDSensor(qint32 colour) { link_->BlinkLEDSensor(colour); }

void StationCycle::clearHumidityDerivedValid() { station_.cycle.HumidityDerivedValid = false; }

void StationCycle::applyReplyEffect(const ReplyEffect& effect) {
  switch (effect.kind) {
    case ReplyEffect::SetDeviceInitialized: source_.setDeviceInitialized(effect.number); break;
    case ReplyEffect::ShowWindControls:
      // The first cycle after a Start learns of the anemometer from its own
      // answer, after its commands were queued: it asks for the speed too,
      // so that its decision judges the wind.
      if (station_.unit.IsWindPresent && station_.cycle.ReadCyclePending && !station_.cycle.windAsked) {
        station_.cycle.windAsked = true;
        link_->QueueCommand(DeviceCommand::Wind);
      }
      screen_.view().showReplyEffect(effect);
      break;
    default:
      // The humidity and pressure steps are the readings'; labels and the
      // relay state are shown.
      if (!readings_.applyReplyStep(effect)) screen_.view().showReplyEffect(effect);
      break;
  }
}

// ---- The read cycle ---------------------------------------------------------

void StationCycle::TimerCommOn_Timer() { TimerGraph.start(10); }

void StationCycle::TimerGraph_Timer() {
  TimerGraph.stop();
  // A stop asked for since the period tick wins: no cycle, and the link is
  // not opened again behind it.
  if (stopping_) return;
  // One reading of the cycle's settings for its start.
  const CycleSettings settingsNow = settings();
  const bool master = settingsNow.MasterRole;
  DeviceLink& link = *link_;
  CycleState& cycle = station_.cycle;
  if (!station_.run.IsRunning) {
    if (link.OpenPort()) {
      station_.run.IsRunning = true;
      screen_.view().UpdateMenus();
    } else if (master) {
      // The device is started but its port cannot be opened: it runs with a
      // failed link, each period counts a failure and tries again.
      station_.run.IsRunning = true;
      cycle.cycleOpenFailed = true;
      screen_.view().UpdateMenus();
    }
  } else if (master && !link.port().isOpen() && !station_.unit.PortFault && !cycle.CycleBusy) {
    // Closed by Start after the identification, or gone since the last
    // cycle: open it afresh, which asks the version again.
    if (!link.OpenPort()) cycle.cycleOpenFailed = true;
  }
  if (cycle.CycleBusy) {
    cycle.cycleOpenFailed = false;
    link.BlinkLEDSensor(kColourOrange);
    return;
  }
  // No run of the last cycle is under way any more, nor a probe between
  // periods: a time-out from here on is this cycle's failure.
  cycleLinkSettings_.reset();
  reconnectProbe_ = false;
  QString status;
  const bool missing = safety_.CheckScriptFiles(status);
  screen_.ShowStatus2(missing ? status : QString(), kColourRed);
  cycle.CycleBusy = true;
  station_.advanceGraphPoint();
  if (!master) {
    // Ends the cycle itself, once its waits are over.
    remoteReader_->ReadMasterNetData();
  } else {
    startReadCycle(settingsNow);
  }
}

void StationCycle::startReadCycle(const CycleSettings& settingsNow) {
  DeviceLink& link = *link_;
  ReplyState& u = station_.unit;
  CycleState& cycle = station_.cycle;
  cycle.CycleStartMs = clock_.steadyMs();
  station_.beginCycle();
  if (cycle.cycleOpenFailed) {
    cycle.cycleOpenFailed = false;
    link.BlinkLEDSensor(kColourRed);
    failCycle(false);
    return;
  }
  if (u.PortFault) {
    link.BlinkLEDSensor(kColourRed);
    link.ClosePort();
    // The probe's answer or time-out ends this cycle; a port that cannot be
    // opened is a failed cycle at once.
    if (!link.OpenPort()) failCycle(false);
    return;
  }
  link.BlinkLEDSensor(kColourGrey);
  link.BlinkLEDSensor(kColourBlue);
  // The failure count stays until a cycle ends with whole answers: bytes
  // that arrived since the last failure (noise, half or late answers) only
  // let this cycle try again.
  station_.run.Vyk_DataReady = false;
  station_.run.LastReading = dayNumberOf(clock_.wallNow());
  const qint32 statsUniverse = settingsNow.StatsUniverse;
  station_.ensureSampleStores(statsUniverse);
  u.samples.ResetReplySamples();

  CyclePlanInput in;
  in.version = u.firmware();
  in.HumiditySensorState = u.HumiditySensorState;
  in.PressureSensorState = u.PressureSensorState;
  in.HumiditySeen = u.HumidityEvidence.seen;
  in.PressureSeen = u.PressureEvidence.seen;
  in.StatsUniverse = statsUniverse;
  in.IsWindPresent = u.IsWindPresent;
  in.IsRunning = station_.run.IsRunning;
  in.PortFault = u.PortFault;
  const CyclePlan plan = planCycleCommands(in);
  u.HumiditySensorState = static_cast<qint16>(plan.HumiditySensorState);
  u.PressureSensorState = static_cast<qint16>(plan.PressureSensorState);
  // One reading of the link's settings for the cycle's commands and answers.
  if (!plan.commands.isEmpty()) cycleLinkSettings_ = readLinkSettings();
  cycle.windAsked = plan.commands.contains(DeviceCommand::Wind);
  for (const QString& command : plan.commands) link.QueueCommand(command);
  if (plan.readsSamples) cycle.ReadCyclePending = true;
}

void StationCycle::FinishReadCycle() {
  // The run of commands has ended: the next one reads the settings afresh.
  cycleLinkSettings_.reset();
  if (!station_.cycle.ReadCyclePending) return;
  // One clock reading for the whole cycle's end.
  finishStampMs_ = clock_.wallMs();
  const CycleFinish finish = station_.finishCycle(stationSettings());
  const CycleFinishSteps& steps = finish.steps;
  if (steps.UpdateSupplyVoltage) readings_.UpdateSupplyVoltage();
  if (steps.conversions) readings_.runConversions();
  if (steps.EvaluateSafety)
    safety_.evaluate();
  else if (station_.run.IsRunning)
    safety_.cycleEndedUndecided();
  if (steps.ControlRainHeater) safety_.ControlRainHeater();
  if (steps.graphs)
    for (const GraphKind kind : kGraphKinds) graphs_.UpdateGraph(kind);
  if (steps.counters) {
    station_.countReading();
    screen_.view().showCounters(CycleCounterLabels{.readings = true, .pecTotal = true});
  }
  if (steps.cycleDuration) {
    station_.readings.Value_Cycle = (clock_.steadyMs() - station_.cycle.CycleStartMs) / 1000.0;
    screen_.view().showCycleDuration(station_.readings.Value_Cycle);
  }
  if (steps.errorCountLabel) screen_.view().showCounters(CycleCounterLabels{.rs232Errors = true});
  // One result, at the cycle's one clock reading, for every file it writes.
  const bool writes = steps.WriteRecordLine || steps.WriteNetDataFile || steps.WriteOutputFiles;
  if (writes) outputs_.publishCycleResult(finishStampMs_);
  if (steps.WriteRecordLine) outputs_.WriteRecordLine();
  if (steps.WriteNetDataFile) outputs_.WriteNetDataFile();
  if (steps.WriteOutputFiles) outputs_.WriteOutputFiles();
  if (writes) outputs_.endCycle();
  station_.cycle.ReadCyclePending = false;
  link_->BlinkLEDSensor(finish.portFault ? kColourRed : kColourBlue);
  emit cycleFinished(finishStampMs_, steps);
}

void StationCycle::TimerRS232Timeout_Timer() {
  if (!reconnectProbe_) {
    failCycle(true);
    return;
  }
  // The probe sent after a failed cycle went unanswered: the unit is still
  // silent, which that cycle has counted already. The port is reopened and
  // probed again, with no failure counted and no cycle ended; the next
  // period's cycle counts the next failure.
  DeviceLink& link = *link_;
  station_.unit.PortFault = true;
  link.ResetCommandQueue();
  TimerRS232Timeout.stop();
  link.BlinkLEDSensor(kColourGrey);
  link.BlinkLEDSensor(kColourRed);
  link.ClosePort();
  reconnectProbe_ = link.OpenPort();
}

void StationCycle::failCycle(bool reopenPort) {
  DeviceLink& link = *link_;
  station_.linkFailed();
  screen_.view().showCounters(CycleCounterLabels{.rs232Errors = true});
  link.ResetCommandQueue();
  TimerRS232Timeout.stop();
  link.BlinkLEDSensor(kColourGrey);
  link.BlinkLEDSensor(kColourRed);
  if (reopenPort) {
    // Reopening sends the probe "z", whose time-out comes next while the
    // unit stays silent; a port that cannot be opened waits for the next
    // period. That time-out is no failure of its own: one silent period
    // counts one failure, whenever the probe's time-out falls.
    link.ClosePort();
    reconnectProbe_ = link.OpenPort();
  }
  const FailedCycle failed = station_.failCycle(stationSettings());
  ShowStatus(failed.status, kColourRed);
  FinishReadCycle();
  station_.cycle.CycleBusy = false;
}

// ---- Start ------------------------------------------------------------------

void StationCycle::ButtSTART_Click() {
  if (initializing_ || stopping_) {
    // Runs once the initialisation or the stop under way has ended.
    deferred_ = DeferredRun::Start;
    return;
  }
  runStart();
}

void StationCycle::runStart() {
  DeviceLink& link = *link_;
  ReplyState& u = station_.unit;
  CycleState& cycle = station_.cycle;
  u.HumiditySensorState = -1;
  u.PressureSensorState = -1;
  u.HumSensTempRead = false;
  u.LightIsFrequency = false;
  link.ClosePort();
  u.allocateWindAverageBuffer(std::clamp(static_cast<int>(settings().CalcWindAvg), 1, 30));
  safety_.resetForStart();
  u.Value_Wind = 0;
  ShowStatus(QStringLiteral(" "), kColourDarkBlue);
  screen_.ShowStatus2(QStringLiteral(" "), kColourDarkBlue);
  u.PortFault = false;
  readings_.ClearReadingsDisplay();
  screen_.ShowHeatingMessage(QStringLiteral(" "), kColourDarkBlue);
  cycle.RS232ErrorCount = 0;
  cycle.CloudUnknownCount = 0;
  cycle.RainUnknownCount = 0;
  cycle.DayUnknownCount = 0;
  cycle.CycleBusy = false;
  cycle.cycleOpenFailed = false;
  reconnectProbe_ = false;
  cycle.judgedSinceStart = false;
  cycle.remoteWithoutData = false;
  cycle.remoteReadMissed = false;
  station_.startRun();
  station_.run.Stopped = false;

  // The single-line data file of the last run goes.
  outputs_.deleteDataFilesOfLastRun();

  // The image folder, then the record folder, each checked and made when
  // missing; then the scripts.
  QString codes;
  bool problem = graphs_.checkImageFolder(codes);
  if (outputs_.checkRecordFolder(codes)) problem = true;
  if (safety_.CheckScriptFiles(codes)) problem = true;
  if (problem) screen_.ShowStatus2(codes, kColourRed);

  runStarted_ = true;
  screen_.view().showRunState(CycleRunDisplay::Running);
  link.BlinkLEDSensor(kColourGrey);
  TimerCommOn_Timer();
  TimerCommOn.start(cycle.CyclePeriodMs);
}

// ---- Stop -------------------------------------------------------------------

void StationCycle::ButtStop_Click() {
  if (initializing_) {
    deferred_ = DeferredRun::Stop;
    return;
  }
  if (stopping_) {
    // A Stop after a deferred Start cancels it.
    deferred_ = DeferredRun::None;
    return;
  }
  stopping_ = true;
  cycleLinkSettings_.reset();
  ShowStatus(QStringLiteral("Stopping."), kColourDarkBlue);
  screen_.view().showRunState(CycleRunDisplay::Stopping);
  const CycleSettings s = settings();
  if (s.MasterRole) {
    // While a command waits for its answer the heater command goes next and
    // the rest of the cycle is not sent; the deferred stop writes it itself
    // when the queue has not sent it by then.
    link_->queueStopCommand(heaterCommandForPercent(s.HeatOffValue));
    stopDeadlineMs_ = clock_.steadyMs() + currentLinkSettings().PORTTimeout * 1000.0;
  }
  station_.run.IsRunning = false;
  safety_.stopCommAlarm();
  safety_.publishStopped();
  TimerStop.start(10);
}

void StationCycle::TimerStop_Timer() {
  cycleLinkSettings_.reset();
  TimerGraph.stop();
  TimerRS232Timeout.stop();
  TimerCommOn.stop();
  TimerStop.stop();
  DeviceLink& link = *link_;
  if (link.stopCommandWaiting() && link.port().isOpen() && clock_.steadyMs() < stopDeadlineMs_) {
    // The command in flight is still being answered; the heater command
    // follows it.
    TimerStop.start(10);
    return;
  }
  // Not sent by the queue (no answer in time, or the queue was reset
  // meanwhile): the heater command goes out on its own.
  if (!link.finishStopCommand())
    std::fprintf(stderr, "Vyk_Nimbrel: heater off: %s\n", qPrintable(link.port().errorString()));
  safety_.stopSafetyAlarm();
  // Closing sends what is still queued for writing and waits until it has
  // left the line.
  link.ClosePort();
  // Nothing is in flight on a closed port: a cycle cut short by the stop
  // must not be finished by the next start's first answer.
  if (settings().MasterRole) {
    link.ResetCommandQueue();
    station_.cycle.ReadCyclePending = false;
    station_.cycle.CycleBusy = false;
  }
  // A read of the MASTER's file still waiting ends unread (and the cycle is
  // no longer busy with it).
  remoteReader_->cancel();
  runStarted_ = false;
  screen_.view().showRunState(CycleRunDisplay::Stopped);
  ShowStatus(QStringLiteral(" "), kColourDarkBlue);
  screen_.ShowStatus2(QStringLiteral(" "), kColourDarkBlue);
  screen_.ShowHeatingMessage(QStringLiteral(" "), kColourDarkBlue);
  stopping_ = false;
  runDeferred();
}

void StationCycle::Start_Device() {
  if (station_.run.IsRunning) return;
  ButtSTART_Click();
  // A start that waits for a stop or the initialisation hides the button
  // when it runs.
  if (deferred_ == DeferredRun::Start) deferred_ = DeferredRun::StartDevice;
  screen_.view().hideStopButton();
}

void StationCycle::Stop_Device() {
  // A Start whose first period has not opened the port yet is stopped too.
  if (!station_.run.IsRunning && !runStarted_) return;
  ButtStop_Click();
  screen_.view().hideStopButton();
}

void StationCycle::runDeferred() {
  const DeferredRun what = deferred_;
  deferred_ = DeferredRun::None;
  switch (what) {
    case DeferredRun::Start:
    case DeferredRun::StartDevice:
      if (!TimerCommOn.isActive()) ButtSTART_Click();
      if (what == DeferredRun::StartDevice) screen_.view().hideStopButton();
      break;
    case DeferredRun::Stop:
      if (station_.run.IsRunning || TimerCommOn.isActive()) ButtStop_Click();
      break;
    case DeferredRun::None: break;
  }
  if (station_.run.COMNoUsers != 0) screen_.view().hideStopButton();
}

// ---- The initialisation ------------------------------------------------------

void StationCycle::endProgram(const QString& why, int exitStatus) {
  // A close of the program (a signal, the end of the session) ends the boxes
  // unanswered: the close ended it, not an answer. A set-up that failed
  // failed whatever ends its last message.
  const QString said = platform::LocalWait::ending() && exitStatus == 0
                           ? QStringLiteral("the program closes before its first-run set-up ended (it asks again at its "
                                            "next start)")
                           : why;
  std::fprintf(stderr, "Vyk_Nimbrel: %s\n", qPrintable(said));
  screen_.operatorPort().closeProgram(exitStatus);
}

void StationCycle::TimerInitialization_Timer() {
  TimerInitialization.stop();
  if (initializing_) {
    // Asked again (role switch, re-initialisation key) while this one waits
    // for the user or the unit: the one under way answers for both.
    std::fprintf(stderr, "Vyk_Nimbrel: initialisation already under way; request ignored\n");
    return;
  }
  initializing_ = true;
  runInitialization();
  initializing_ = false;
  runDeferred();
}

StationCycle::Reinitialisation StationCycle::reinitialise() {
  if (station_.run.IsRunning) return Reinitialisation::RefusedRunning;
  // One initialisation at a time: another request while one waits changes
  // nothing.
  if (initializing_) {
    ShowStatus(QStringLiteral("Initialisation already under way"), kColourRed);
    return Reinitialisation::AlreadyUnderWay;
  }
  source_.setDeviceInitialized(3);
  TimerInitialization_Timer();
  return Reinitialisation::Done;
}

void StationCycle::runInitialization() {
  const qint32 state = station_.deviceInitialized();
  const bool asked = state == 0 || state == 3;
  bool master = false;
  if (asked) {
    // The questions wait on the window, which may stand on a display nobody
    // sees: the terminal says so, and how else to answer them.
    std::fputs(qPrintable(firstRunQuestionsNotice(state == 0, qEnvironmentVariable("DISPLAY"),
                                                  qEnvironmentVariable("XAUTHORITY"), QCoreApplication::applicationDirPath())),
               stderr);
    std::fflush(stderr);
    const MasterAnswer answer = screen_.operatorPort().askMasterInstallation(state == 0);
    if (answer == MasterAnswer::No) {
      source_.setDeviceInitialized(1);
      chooseRole(false);
    } else if (answer == MasterAnswer::Yes) {
      if (!initializeMaster()) return;
      master = true;
    } else {
      deferred_ = DeferredRun::None;
      endProgram(QStringLiteral("\"Is this the MASTER installation ?\" was answered Cancel: the program ends (it asks "
                            "again at its next start)"));
      return;
    }
  }
  // The update report is shown once: taking it empties it.
  const QString updateReport = source_.takeUpdateReport();
  if (!updateReport.trimmed().isEmpty()) screen_.operatorPort().ShowMessage(updateReport, QStringLiteral("Last Update Status"));
  const CycleSettings s = settings();
  if (s.CheckStartApp || s.CheckStartRecording) {
    // Started here: a Start asked for meanwhile is done with it.
    const bool byStartDevice = deferred_ == DeferredRun::StartDevice;
    if (deferred_ == DeferredRun::Start || byStartDevice) deferred_ = DeferredRun::None;
    runStart();
    if (byStartDevice) screen_.view().hideStopButton();
  }
  if (settings().CheckStartRecording) outputs_.Record_Start(true);
  // Answered on a window nobody may watch, and no start option starts the
  // device: nothing more happens by itself, and the terminal says what it
  // waits for.
  if (asked && !runStarted_ && deferred_ == DeferredRun::None) {
    std::fputs(qPrintable(waitingForStartNotice(master, qEnvironmentVariable("DISPLAY"))), stderr);
    std::fflush(stderr);
  }
}

void StationCycle::chooseRole(bool master) {
  source_.chooseRole(master);
  screen_.operatorPort().showRole(master);
}

bool StationCycle::initializeMaster() {
  DeviceLink& link = *link_;
  RunState& run = station_.run;
  chooseRole(true);
  screen_.operatorPort().runFirstRunDialog(link.port());
  if (station_.deviceInitialized() == 0) {
    deferred_ = DeferredRun::None;
    endProgram(QStringLiteral("the first-run setup (\"Select COM  port\") ended without \"Initialize\": the program ends "
                          "(it asks again at its next start)"));
    return false;
  }
  auto giveUp = [&](const QString& check) {
    link.ClosePort();
    source_.setDeviceInitialized(0);
    screen_.view().showInitState(CycleInitDisplay::Done);
    // The message waits on the window, which may stand on a display nobody
    // sees: the terminal hears of it as it appears, not once it is answered.
    std::fputs(qPrintable(notCommunicatingNotice(check, qEnvironmentVariable("DISPLAY"), qEnvironmentVariable("XAUTHORITY"),
                                                 QCoreApplication::applicationDirPath())),
               stderr);
    std::fflush(stderr);
    screen_.operatorPort().ShowMessage(notCommunicating(check), QString());
    deferred_ = DeferredRun::None;
    endProgram(QStringLiteral("Device is not communicating. %1 The first-run set-up failed: the program ends with status %2 "
                          "(it asks again at its next start).")
               .arg(check)
               .arg(kFirstRunFailedExitStatus),
           kFirstRunFailedExitStatus);
    return false;
  };
  screen_.view().showInitState(CycleInitDisplay::Locked);
  if (!link.OpenPort()) return giveUp(QStringLiteral("Check COM port number."));
  screen_.view().showInitState(CycleInitDisplay::Checking);
  if (!link.IdentifyDevice()) return giveUp(QStringLiteral("Check device Power and Serial cable."));
  if (station_.unit.FirmwareMajor < 3) {
    link.ClosePort();
  } else {
    source_.setDeviceInitialized(2);
    run.IsRunning = true;
    link.QueueCommand(DeviceCommand::SerialNumber);
  }
  screen_.view().showInitState(CycleInitDisplay::Done);
  return true;
}

}  // namespace vyk
