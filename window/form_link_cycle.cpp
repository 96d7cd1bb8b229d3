// The main window's side of the device link: what the link asks of the
// window, the labels the unit's replies fill, the wind widgets, the relay
// state and this topic's controls.

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "base/helpers.h"
#include "base/number_separators.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"
#include "settings/settings_model.h"
#include "station/station_settings.h"
#include <QDateTime>
#include <QLocale>
#include "measure/cycle_finish.h"
#include "measure/device_commands.h"
#include "measure/sample_stats.h"
#include "outputs/output_format.h"
#include "platform/script_runner.h"
#include "window/vyk_error.h"
#include <QFile>
#include <cstdio>
#include "dialogs/vyk_initial_form.h"

namespace vyk {

LinkSettings VykNimbrelForm::CurrentLinkSettings() const {
  LinkSettings s;
  s.MasterRole = setupNetwork->NBRole[0]->isChecked();
  s.COMPort = setupDevice->COMPort->currentText();
  s.RS232Settings = device.RS232Settings.isEmpty() ? QStringLiteral("9600,n,8,1") : device.RS232Settings;
  // A time-out of 0 would end every command before the unit could answer.
  s.PORTTimeout = std::max(1, static_cast<int>(std::lround(setupDevice->PORTTimeout->Value())));
  s.IsRunning = station.run.IsRunning;
  s.Recording = setupNetwork->RecOption[0]->isChecked();
  s.SWAnemoModel = setupDevice->SWAnemoModel[1]->isChecked() ? 1 : setupDevice->SWAnemoModel[2]->isChecked() ? 2 : 0;
  s.CalcWindAvg = std::max(1, static_cast<int>(std::lround(setupDevice->CalcWindAvg->Value())));
  s.UnitSpeedStr = device.UnitSpeedStr;
  return s;
}

bool VykNimbrelForm::RecordOptionOn() const { return setupNetwork->RecOption[0]->isChecked(); }

void VykNimbrelForm::ShowLEDSensor(qint32 colour0, qint32 colour1) {
  const qint32 colours[2] = {colour0, colour1};
  for (int i = 0; i < 2; ++i) {
    const QColor colour = colorFromRef(colours[i]);
    // A lamp that keeps its colour is not touched.
    if (runFrame->LEDSensor[i]->autoFillBackground() && runFrame->LEDSensor[i]->palette().color(QPalette::Window) == colour) continue;
    setBackColour(runFrame->LEDSensor[i], colour);
  }
}

void VykNimbrelForm::ShowBufferLength(int length) {
  // Set only when it changes: an unchanged text is not drawn again.
  const QString text = length == 0 ? QString() : QString::number(length);
  if (runFrame->LblBuffer->text() != text) runFrame->LblBuffer->setText(text);
}

void VykNimbrelForm::MessageBeep(int) { QApplication::beep(); }

void VykNimbrelForm::SetLinkConditionsUnknown() {
  // A failed opening within the read cycle leaves the levels of the decision
  // that stands: the failed cycles make them Unknown, and decide on them,
  // when they reach the setting's count.
  if (station.run.IsRunning && station.cycle.decidedSinceStart) return;
  auto& c = station.conditions;
  c.Vyk_CloudCondition = c.Vyk_RainCondition = c.Vyk_WindCondition = c.Vyk_DayCondition = 0;
  for (SafetyMagnitude m : {SafetyMagnitude::Cloud, SafetyMagnitude::Rain, SafetyMagnitude::Wind, SafetyMagnitude::Day,
                            SafetyMagnitude::Humidity, SafetyMagnitude::Pressure})
    SetSafetyUnknown(m);
}

void VykNimbrelForm::ArmReplyTimeout(int milliseconds) {
  // While a stop finishes, no reply time-out may reopen the port.
  if (stopping_) return;
  TimerRS232Timeout.start(std::max(0, milliseconds));
}

void VykNimbrelForm::DisarmReplyTimeout() { TimerRS232Timeout.stop(); }

void VykNimbrelForm::ClearCycleBusy() { station.cycle.CycleBusy = false; }

void VykNimbrelForm::ClearHumidityDerivedValid() { station.cycle.HumidityDerivedValid = false; }

QLabel* VykNimbrelForm::replyLabel(ReplyLabel label) const {
  switch (label) {
    case ReplyLabel::LblWind: return devicePage->LblWind;
    case ReplyLabel::LblRH: return devicePage->LblRH;
    case ReplyLabel::lblRHTemp: return devicePage->lblRHTemp;
    case ReplyLabel::LblAtmPres: return devicePage->LblAtmPres;
    case ReplyLabel::LblPECByte1: return devicePage->LblPECByte1;
    case ReplyLabel::LblPECByte2: return devicePage->LblPECByte2;
    case ReplyLabel::LblPECByte3: return devicePage->LblPECByte3;
    case ReplyLabel::LblPECByte4: return devicePage->LblPECByte4;
    case ReplyLabel::lblSerial: return devicePage->lblSerial;
    case ReplyLabel::lblVersion: return devicePage->lblVersion;
    case ReplyLabel::LblRainH: return devicePage->LblRainH;
    case ReplyLabel::LblLDR: return devicePage->LblLDR;
    case ReplyLabel::LblSQMFreq: return devicePage->LblSQMFreq;
  }
  return nullptr;
}

void VykNimbrelForm::ApplyReplyEffect(const ReplyEffect& effect) {
  switch (effect.kind) {
    case ReplyEffect::SetLabel:
      // Qt draws a changed label with the rest of the window; an unchanged
      // text is left alone.
      if (QLabel* l = replyLabel(effect.label)) {
        const QString text = effect.text.trimmed();
        if (l->text() != text) l->setText(text);
      }
      break;
    case ReplyEffect::ShowWindControls: ShowWindControls(); break;
    case ReplyEffect::ShowSwitchState: ShowSwitchState(effect.number); break;
    case ReplyEffect::CorrectHumidityToAmbient: CorrectHumidityToAmbient(); break;
    case ReplyEffect::ComputeDewPoint: ComputeDewPoint(); break;
    case ReplyEffect::UpdateHumidityCondition: UpdateHumidityCondition(); break;
    case ReplyEffect::UpdatePressureCondition: UpdatePressureCondition(); break;
    case ReplyEffect::SetDeviceInitialized: station.run.DeviceInitialized = effect.number; break;
    case ReplyEffect::UpdateAmbientTemperature: UpdateAmbientTemperature(); break;
    case ReplyEffect::ComputeSeaLevelPressure: ComputeSeaLevelPressure(); break;
    // The heater is driven from the end of the cycle, not from its reply.
    case ReplyEffect::RainHeaterHook: break;
    case ReplyEffect::BlinkLEDSensor: deviceLink().BlinkLEDSensor(effect.number); break;
    case ReplyEffect::Trace: SOSTraza(effect.text); break;
    case ReplyEffect::Rejected: SOSTraza(effect.text); break;
  }
}

void VykNimbrelForm::ShowWindControls() {
  const bool wind = unit().IsWindPresent;
  auto setShown = [](QWidget* w, bool shown) {
    if (w) w->setVisible(shown);
  };
  for (int i = 0; i < 3; ++i) {
    setShown(limits->ColorWind[i], wind);
    setShown(limits->WindLimit[i], wind);
    setShown(unsafe->CheckWind[i], wind);
    setShown(setupAlarm->AlarmWind[i], wind);
    setShown(limits->Label2[14 + i], wind);
    setShown(setupGraph->Label7[34 + i], wind);
    setShown(limits->Shape7[9 + i], wind);
    setShown(limits->Label16[i], !wind);
  }
  setShown(graphs->GraphWind, wind);
  setShown(setupGraph->GraphWindGenerate, wind);
  // The image option exists only while the image library is in use.
  setShown(setupGraph->GraphWindImage, wind && VykNimbrelBas::FreeImageAvailable);
  for (QLabel* l : setupGraph->GraphColorWind) setShown(l, wind);
  setShown(devicePage->Label17, !wind);
  const bool average = setupNetwork->NBRole[0]->isChecked() && wind;
  setShown(setupDevice->CalcWindAvg, average);
  setShown(setupDevice->Label13, average);
  setShown(setupDevice->Label8[36], average);
}

void VykNimbrelForm::ShowSwitchState(qint32 state) {
  switch (state) {
    case 1: setLabelText(runFrame->LblSwitch, QStringLiteral("Opened"), kColourGreen); break;
    case 2: setLabelText(runFrame->LblSwitch, QStringLiteral("Closed"), kColourRed); break;
    case 0: runFrame->LblSwitch->setText(QStringLiteral(" ")); break;
    default: break;
  }
}

void VykNimbrelForm::connectTimers() {
  for (QTimer* t : {&TimerCommOn, &TimerGraph, &TimerRS232Timeout, &TimerStop, &TimerInitialization})
    t->setTimerType(Qt::PreciseTimer);
  TimerRS232Timeout.setSingleShot(true);
  connect(&TimerInitialization, &QTimer::timeout, this, &VykNimbrelForm::TimerInitialization_Timer);
  connect(&TimerCommOn, &QTimer::timeout, this, &VykNimbrelForm::TimerCommOn_Timer);
  connect(&TimerGraph, &QTimer::timeout, this, &VykNimbrelForm::TimerGraph_Timer);
  connect(&TimerRS232Timeout, &QTimer::timeout, this, &VykNimbrelForm::TimerRS232Timeout_Timer);
  connect(&TimerStop, &QTimer::timeout, this, &VykNimbrelForm::TimerStop_Timer);
}

void VykNimbrelForm::buildLinkCycleControls() {
  runFrame->ButtSTART->setEnabled(true);
  runFrame->ButtStop->hide();
  connect(runFrame->ButtSTART, &QPushButton::clicked, this, [this] { ButtSTART_Click(); });
  connect(runFrame->ButtStop, &QPushButton::clicked, this, [this] { ButtStop_Click(); });

  connect(devicePage->ButtCOMMTest, &QPushButton::clicked, this, [this] { deviceLink().ButtCOMMTest_Click(); });

  onMouseButton(devicePage->LblPECReading, true,
                [this](int button, int shift, float x, float y) { LblPECReading_MouseUp(button, shift, x, y); });
  connect(setupDevice->RefreshPeriod, &VykGetNumber::Change, this, [this] { RefreshPeriod_Change(); });
}

}  // namespace vyk

// --------------------------------------------------------------------------
// The read cycle: the period and cycle-start ticks, the commands of a MASTER
// cycle, the finish that hands the readings on, and the reply time-out with
// the recovery of the link.

namespace vyk {

void VykNimbrelForm::RefreshPeriod_Change() {
  // The field raises Change for its own rewrite below.
  if (periodChanging_) return;
  periodChanging_ = true;
  const double seconds = std::clamp(std::nearbyint(setupDevice->RefreshPeriod->Value()), 10.0, 60.0);
  station.cycle.CyclePeriodMs = static_cast<qint32>(seconds) * 1000;
  if (setupDevice->RefreshPeriod->Value() != seconds) setupDevice->RefreshPeriod->setValue(seconds);
  periodChanging_ = false;
  UpdateGraphSpan();
}

void VykNimbrelForm::setStatsUniverse(qint32 samples) {
  device.StatsUniverse = clampStatsUniverse(samples);
  unit().samples.allocate(device.StatsUniverse);
}

void VykNimbrelForm::ensureSampleStores() {
  device.StatsUniverse = clampStatsUniverse(device.StatsUniverse);
  station.ensureSampleStores(device.StatsUniverse);
}

const StationSettings& VykNimbrelForm::stationSettings() const {
  StationRuntimeInputs runtime;
  runtime.UnitTempStr = device.UnitTempStr;
  runtime.decimal = NumberSeparators::of(QLocale()).decimal;
  runtime.AlarmWindowON = exchange.AlarmWindowON;
  if (!stationSettings_) stationSettings_ = std::make_unique<StationSettingsSource>(*settings_);
  return stationSettings_->settings(runtime);
}

void VykNimbrelForm::TimerCommOn_Timer() { TimerGraph.start(10); }

void VykNimbrelForm::TimerGraph_Timer() {
  TimerGraph.stop();
  // A stop asked for since the period tick wins: no cycle, and the link is
  // not opened again behind it.
  if (stopping_) return;
  const bool master = setupNetwork->NBRole[0]->isChecked();
  DeviceLink& link = deviceLink();
  if (!station.run.IsRunning) {
    if (link.OpenPort()) {
      station.run.IsRunning = true;
      UpdateMenus();
    } else if (master) {
      // The device is started but its port cannot be opened: it runs with a
      // failed link, each period counts a failure and tries again.
      station.run.IsRunning = true;
      station.cycle.cycleOpenFailed = true;
      UpdateMenus();
    }
  } else if (master && !link.port().isOpen() && !unit().PortFault && !station.cycle.CycleBusy) {
    // Closed by Start after the identification, or gone since the last
    // cycle: open it afresh, which asks the version again.
    if (!link.OpenPort()) station.cycle.cycleOpenFailed = true;
  }
  if (station.cycle.CycleBusy) {
    station.cycle.cycleOpenFailed = false;
    link.BlinkLEDSensor(kColourOrange);
    return;
  }
  QString status;
  if (CheckScriptFiles(status))
    ShowStatus2(status, kColourRed);
  else
    ShowStatus2(QString(), kColourRed);
  station.cycle.CycleBusy = true;
  station.advanceGraphPoint();
  if (setupNetwork->NBRole[1]->isChecked()) {
    // Ends the cycle itself, once its waits are over.
    ReadMasterNetData();
  } else {
    StartReadCycle();
  }
}

void VykNimbrelForm::StartReadCycle() {
  DeviceLink& link = deviceLink();
  ReplyState& u = unit();
  station.cycle.CycleStartMs = NowMilliseconds();
  station.cycle.SamplesForcedUnknown = false;
  if (station.cycle.cycleOpenFailed) {
    station.cycle.cycleOpenFailed = false;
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
  station.run.Vyk_DataReady = false;
  station.run.LastReading = dayNumberOf(QDateTime::currentDateTime());
  ensureSampleStores();
  u.samples.ResetReplySamples();

  CyclePlanInput in;
  in.version = u.firmware();
  in.HumiditySensorState = u.HumiditySensorState;
  in.PressureSensorState = u.PressureSensorState;
  in.StatsUniverse = device.StatsUniverse;
  in.IsWindPresent = u.IsWindPresent;
  in.IsRunning = station.run.IsRunning;
  in.PortFault = u.PortFault;
  const CyclePlan plan = planCycleCommands(in);
  u.HumiditySensorState = static_cast<qint16>(plan.HumiditySensorState);
  u.PressureSensorState = static_cast<qint16>(plan.PressureSensorState);
  for (const QString& command : plan.commands) link.QueueCommand(command);
  if (plan.readsSamples) station.cycle.ReadCyclePending = true;
}

void VykNimbrelForm::notifyFinishStep(const char* step) {
  if (hooks.finishStepObserver) hooks.finishStepObserver(QString::fromLatin1(step));
}

void VykNimbrelForm::FinishReadCycle() {
  if (!station.cycle.ReadCyclePending) return;
  const CycleFinish finish = station.finishCycle(stationSettings());
  const CycleFinishSteps& steps = finish.steps;
  if (steps.UpdateSupplyVoltage) {
    notifyFinishStep("UpdateSupplyVoltage");
    UpdateSupplyVoltage();
  }
  if (steps.conversions) {
    notifyFinishStep("conversions");
    convertReadings();
  }
  if (steps.EvaluateSafety) {
    notifyFinishStep("EvaluateSafety");
    EvaluateSafety();
  }
  if (steps.ControlRainHeater) {
    notifyFinishStep("ControlRainHeater");
    ControlRainHeater();
  }
  if (steps.graphs) {
    notifyFinishStep("graphs");
    UpdateCloudGraph();
    UpdateRainGraph();
    UpdateWindGraph();
    UpdateDayGraph();
    UpdateTempGraph();
    UpdateHumidityGraph();
    UpdatePressureGraph();
  }
  if (steps.counters) {
    notifyFinishStep("counters");
    station.countReading();
    ShowCounters({.readings = true, .pecTotal = true});
  }
  if (steps.cycleDuration) {
    station.readings.Value_Cycle = (NowMilliseconds() - station.cycle.CycleStartMs) / 1000.0;
    const QLocale locale;
    devicePage->LblReadCycle->setText(station.readings.Value_Cycle > 9 ? locale.toString(std::nearbyint(station.readings.Value_Cycle), 'f', 0) + QStringLiteral(" s")
                                                   : locale.toString(station.readings.Value_Cycle, 'f', 3) + QStringLiteral(" s"));
  }
  if (steps.errorCountLabel) ShowCounters({.rs232Errors = true});
  if (steps.WriteRecordLine) {
    notifyFinishStep("WriteRecordLine");
    WriteRecordLine();
  }
  if (steps.WriteNetDataFile) {
    notifyFinishStep("WriteNetDataFile");
    WriteNetDataFile();
  }
  if (steps.WriteOutputFiles) {
    notifyFinishStep("WriteOutputFiles");
    WriteOutputFiles();
  }
  station.cycle.ReadCyclePending = false;
  deviceLink().BlinkLEDSensor(finish.portFault ? kColourRed : kColourBlue);
}

void VykNimbrelForm::TimerRS232Timeout_Timer() { failCycle(true); }

void VykNimbrelForm::failCycle(bool reopenPort) {
  DeviceLink& link = deviceLink();
  station.linkFailed();
  ShowCounters({.rs232Errors = true});
  link.ResetCommandQueue();
  TimerRS232Timeout.stop();
  link.BlinkLEDSensor(kColourGrey);
  link.BlinkLEDSensor(kColourRed);
  if (reopenPort) {
    // Reopening sends the probe "z", whose time-out comes next while the
    // unit stays silent; a port that cannot be opened waits for the next
    // period.
    link.ClosePort();
    link.OpenPort();
  }
  device.StatsUniverse = clampStatsUniverse(device.StatsUniverse);
  const FailedCycle failed = station.failCycle(stationSettings());
  ShowStatus(failed.status, kColourRed);
  FinishReadCycle();
  station.cycle.CycleBusy = false;
}

bool VykNimbrelForm::FileExistsIn(const QString& folder, const QString& fileName) {
  return !platform::ScriptRunner::findInFolder(folder, fileName).isEmpty();
}

bool VykNimbrelForm::CheckScriptFiles(QString& status) {
  bool missing = false;
  const QString unsafeName = setupScript->ScriptFileUNSAFE->text().trimmed();
  if (!unsafeName.isEmpty() && !FileExistsIn(setupScript->ScriptPathUNSAFE->text(), unsafeName)) {
    status += QStringLiteral("f51 ");
    missing = true;
  }
  const QString safeName = setupScript->ScriptFileSAFE->text().trimmed();
  if (!safeName.isEmpty() && !FileExistsIn(setupScript->ScriptPathSAFE->text(), safeName)) {
    status += QStringLiteral("f52 ");
    missing = true;
  }
  return missing;
}

void VykNimbrelForm::LblPECReading_MouseUp(int button, int, float, float) {
  if (button != 2) return;
  if (ShowMessageBox(QStringLiteral("Reset counter ?"), kStyleYesNo, QString()) == kAnswerYes) {
    station.counters.ReadingCount = 0;
    ShowCounters({.readings = true});
  }
}

void VykNimbrelForm::ShowCounters(CounterLabels which) {
  const StationCounters& n = station.counters;
  if (which.readings) devicePage->LblPECReading->setText(QString::number(n.ReadingCount));
  if (which.pecTotal) devicePage->LblPECTot4->setText(QString::number(n.PECErrorTotal));
  if (which.rs232Errors) devicePage->LblRS232Errors->setText(QString::number(n.RS232ErrorTotal));
}

}  // namespace vyk

// --------------------------------------------------------------------------
// Start, Stop and the initialisation of the device link.

namespace vyk {

namespace {

const QString kLineBreak = QStringLiteral("\n\r");

QString notCommunicating(const QString& check) {
  return QStringLiteral("Device is not communicating.") + kLineBreak + check + kLineBreak +
         QStringLiteral("Program will unload now.");
}

}  // namespace

// ---- Start ----------------------------------------------------------------

void VykNimbrelForm::ButtSTART_Click() {
  if (initializing_ || stopping_) {
    // Runs once the initialisation or the stop under way has ended.
    deferred_ = DeferredRun::Start;
    return;
  }
  startDevice();
}

void VykNimbrelForm::startDevice() {
  DeviceLink& link = deviceLink();
  ReplyState& u = unit();
  u.HumiditySensorState = -1;
  u.PressureSensorState = -1;
  u.LightIsFrequency = false;
  link.ClosePort();
  u.allocateWindAverageBuffer(std::clamp(static_cast<int>(std::lround(setupDevice->CalcWindAvg->Value())), 1, 30));
  ResetSafetyForStart();
  u.Value_Wind = 0;
  ShowStatus(QStringLiteral(" "), kColourDarkBlue);
  ShowStatus2(QStringLiteral(" "), kColourDarkBlue);
  u.PortFault = false;
  ClearReadingsDisplay();
  ShowHeatingMessage(QStringLiteral(" "), kColourDarkBlue);
  station.cycle.RS232ErrorCount = 0;
  station.cycle.CloudUnknownCount = 0;
  station.cycle.RainUnknownCount = 0;
  station.cycle.DayUnknownCount = 0;
  station.cycle.CycleBusy = false;
  station.cycle.cycleOpenFailed = false;
  station.cycle.decidedSinceStart = false;
  station.cycle.remoteWithoutData = false;
  station.run.Stopped = false;

  // The single-line data file of the last run goes.
  DeleteSldDataFile();

  QString codes;
  bool problem = false;
  auto checkFolder = [&](const QString& caption, const QString& folder, const char* made, const char* notMade) {
    ShowStatus(caption + folder, kColourGreen);
    statusLines->StatusBar->repaint();
    if (FolderExists(folder)) return;
    CreateFolderPath(folder);
    codes += QString::fromLatin1(FolderExists(folder) ? made : notMade);
    problem = true;
  };
  if (setupGraph->GraphCloudImage->isChecked() || setupGraph->GraphRainImage->isChecked() || setupGraph->GraphWindImage->isChecked() ||
      setupGraph->GraphDayImage->isChecked() || setupGraph->GraphTempImage->isChecked())
    checkFolder(QStringLiteral("Checking Image File Path : "), setupGraph->GraphImagePath->text(), "i21 ", "i22 ");
  checkFolder(QStringLiteral("Checking Data File Path : "), setupNetwork->LblPathName->text(), "d11", "d12");
  if (CheckScriptFiles(codes)) problem = true;
  if (problem) ShowStatus2(codes, kColourRed);

  SetSettingsEnabled(false);
  // The port test would close the running port.
  devicePage->ButtCOMMTest->setEnabled(false);
  link.BlinkLEDSensor(kColourGrey);

  runFrame->ButtSTART->hide();
  runFrame->ButtStop->show();
  runFrame->FrameRun->show();
  runFrame->FrameLEDSwitch->show();
  TimerCommOn_Timer();
  TimerCommOn.start(station.cycle.CyclePeriodMs);
}

// ---- Stop -----------------------------------------------------------------

void VykNimbrelForm::ButtStop_Click() {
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
  ShowStatus(QStringLiteral("Stopping."), kColourDarkBlue);
  runFrame->ButtStop->setEnabled(false);
  if (setupNetwork->NBRole[0]->isChecked()) {
    // While a command waits for its answer the heater command goes next and
    // the rest of the cycle is not sent; the deferred stop writes it itself
    // when the queue has not sent it by then.
    deviceLink().QueueStopCommand(heaterCommandForPercent(setupDevice->HeatOffValue->Value()));
    stopDeadlineMs_ = NowMilliseconds() + CurrentLinkSettings().PORTTimeout * 1000.0;
  }
  station.run.IsRunning = false;
  StopCommAlarm();
  PublishStopped();
  TimerStop.start(10);
}

void VykNimbrelForm::TimerStop_Timer() {
  TimerGraph.stop();
  TimerRS232Timeout.stop();
  TimerCommOn.stop();
  TimerStop.stop();
  DeviceLink& link = deviceLink();
  if (link.StopCommandWaiting() && link.port().isOpen() && NowMilliseconds() < stopDeadlineMs_) {
    // The command in flight is still being answered; the heater command
    // follows it.
    TimerStop.start(10);
    return;
  }
  // Not sent by the queue (no answer in time, or the queue was reset
  // meanwhile): the heater command goes out on its own.
  if (!link.FinishStopCommand())
    std::fprintf(stderr, "Vyk_Nimbrel: heater off: %s\n", qPrintable(link.port().errorString()));
  StopSafetyAlarm();
  // Closing sends what is still queued for writing and waits until it has
  // left the line.
  link.ClosePort();
  // Nothing is in flight on a closed port: a cycle cut short by the stop
  // must not be finished by the next start's first answer.
  if (setupNetwork->NBRole[0]->isChecked()) {
    link.ResetCommandQueue();
    station.cycle.ReadCyclePending = false;
    station.cycle.CycleBusy = false;
  }
  // A read of the MASTER's file still waiting ends unread.
  MasterReadTimer.stop();
  if (masterReadPending()) {
    masterRead_ = {};
    station.cycle.CycleBusy = false;
  }
  showProgramTrayIcon();
  runFrame->ButtSTART->show();
  runFrame->ButtStop->hide();
  runFrame->ButtStop->setEnabled(true);
  runFrame->FrameLEDSwitch->hide();
  runFrame->FrameRun->hide();
  SetSettingsEnabled(true);
  devicePage->ButtCOMMTest->setEnabled(true);
  UpdateMenus();
  ShowStatus(QStringLiteral(" "), kColourDarkBlue);
  ShowStatus2(QStringLiteral(" "), kColourDarkBlue);
  ShowHeatingMessage(QStringLiteral(" "), kColourDarkBlue);
  stopping_ = false;
  runDeferred();
}

void VykNimbrelForm::Start_Device() {
  if (station.run.IsRunning) return;
  ButtSTART_Click();
  // A start that waits for a stop or the initialisation hides the button
  // when it runs.
  if (deferred_ == DeferredRun::Start) deferred_ = DeferredRun::StartDevice;
  runFrame->ButtStop->hide();
}

void VykNimbrelForm::Stop_Device() {
  if (!station.run.IsRunning) return;
  ButtStop_Click();
  runFrame->ButtStop->hide();
}

void VykNimbrelForm::runDeferred() {
  const DeferredRun what = deferred_;
  deferred_ = DeferredRun::None;
  switch (what) {
    case DeferredRun::Start:
    case DeferredRun::StartDevice:
      if (!TimerCommOn.isActive()) ButtSTART_Click();
      if (what == DeferredRun::StartDevice) runFrame->ButtStop->hide();
      break;
    case DeferredRun::Stop:
      if (station.run.IsRunning || TimerCommOn.isActive()) ButtStop_Click();
      break;
    case DeferredRun::None: break;
  }
  if (station.run.COMNoUsers != 0) runFrame->ButtStop->hide();
}

// ---- Initialisation -------------------------------------------------------

void VykNimbrelForm::unloadWindow() { close(); }

void VykNimbrelForm::TimerInitialization_Timer() {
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

void VykNimbrelForm::runInitialization() {
  const qint32 state = station.run.DeviceInitialized;
  if (state == 0 || state == 3) {
    const int answer = ShowMessageBox(QStringLiteral("Is this the MASTER installation ?"),
                                      state == 0 ? kStyleYesNoCancel : kStyleYesNo,
                                      QStringLiteral("Initializing Device"));
    if (answer == kAnswerNo) {
      station.run.DeviceInitialized = 1;
      setupNetwork->NBRole[1]->setChecked(true);
    } else if (answer == kAnswerYes) {
      if (!initializeMaster()) return;
    } else {
      deferred_ = DeferredRun::None;
      unloadWindow();
      return;
    }
  }
  if (!station.run.LastUpdateMessage.trimmed().isEmpty()) {
    ShowMessageBox(station.run.LastUpdateMessage, kStyleOk, QStringLiteral("Last Update Status"));
    station.run.LastUpdateMessage.clear();
  }
  if (setupDevice->CheckStartApp->isChecked() || setupDevice->CheckStartRecording->isChecked()) {
    // Started here: a Start asked for meanwhile is done with it.
    const bool byStartDevice = deferred_ == DeferredRun::StartDevice;
    if (deferred_ == DeferredRun::Start || byStartDevice) deferred_ = DeferredRun::None;
    startDevice();
    if (byStartDevice) runFrame->ButtStop->hide();
  }
  if (setupDevice->CheckStartRecording->isChecked()) Record_Start(true);
}

bool VykNimbrelForm::initializeMaster() {
  DeviceLink& link = deviceLink();
  setupNetwork->NBRole[0]->setChecked(true);
  for (int i = 0; i < SSTab1->count(); ++i)
    if (SSTab1->tabText(i) == QStringLiteral("Device")) SSTab1->setCurrentIndex(i);
  {
    VykInitialForm dialog(*this, link.port());
    dialog.exec();
  }
  if (station.run.DeviceInitialized == 0) {
    deferred_ = DeferredRun::None;
    unloadWindow();
    return false;
  }
  auto enableControls = [this](bool enable) {
    runFrame->ButtSTART->setEnabled(enable);
    SSTab1->setEnabled(enable);
    setupNetwork->RecOption[0]->setEnabled(enable);
    setupNetwork->RecOption[1]->setEnabled(enable);
  };
  auto giveUp = [&](const QString& check) {
    link.ClosePort();
    station.run.DeviceInitialized = 0;
    enableControls(true);
    runFrame->WarningCOMPort->hide();
    ShowMessageBox(notCommunicating(check), kStyleOk, QString());
    deferred_ = DeferredRun::None;
    unloadWindow();
    return false;
  };
  enableControls(false);
  if (!link.OpenPort()) return giveUp(QStringLiteral("Check COM port number."));
  runFrame->WarningCOMPort->show();
  if (!link.IdentifyDevice()) return giveUp(QStringLiteral("Check device Power and Serial cable."));
  if (unit().FirmwareMajor < 3) {
    link.ClosePort();
  } else {
    station.run.DeviceInitialized = 2;
    station.run.IsRunning = true;
    link.QueueCommand(DeviceCommand::SerialNumber);
  }
  enableControls(true);
  runFrame->WarningCOMPort->hide();
  return true;
}

}  // namespace vyk
