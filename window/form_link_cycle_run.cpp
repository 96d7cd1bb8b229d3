// The read cycle: the period and cycle-start ticks, the commands of a MASTER
// cycle, the finish that hands the readings on, and the reply time-out with
// the recovery of the link.

#include <QDateTime>
#include <QLocale>
#include <cmath>

#include "measure/cycle_finish.h"
#include "measure/device_commands.h"
#include "measure/sample_stats.h"
#include "outputs/output_format.h"
#include "platform/script_runner.h"
#include "base/helpers.h"
#include "window/vyk_error.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

namespace {

// The number a counter label shows (0 for no number).
qint64 labelCount(const QLabel* label) {
  bool ok = false;
  const qint64 n = label->text().trimmed().toLongLong(&ok);
  return ok ? n : 0;
}

}  // namespace

void VykNimbrelForm::RefreshPeriod_Change() {
  // The field raises Change for its own rewrite below.
  if (periodChanging_) return;
  periodChanging_ = true;
  const double seconds = std::clamp(std::nearbyint(RefreshPeriod->Value()), 10.0, 60.0);
  cycle.CyclePeriodMs = static_cast<qint32>(seconds) * 1000;
  if (RefreshPeriod->Value() != seconds) RefreshPeriod->setValue(seconds);
  periodChanging_ = false;
  UpdateGraphSpan();
}

void VykNimbrelForm::setStatsUniverse(qint32 samples) {
  device.StatsUniverse = clampStatsUniverse(samples);
  unit().samples.allocate(device.StatsUniverse);
}

void VykNimbrelForm::ensureSampleStores() {
  const int n = clampStatsUniverse(device.StatsUniverse);
  device.StatsUniverse = n;
  if (unit().samples.StatsUniverse != n) unit().samples.allocate(n);
}

void VykNimbrelForm::TimerCommOn_Timer() { TimerGraph.start(10); }

void VykNimbrelForm::advanceGraphPoint() {
  auto& c = cycle;
  if (c.GraphCycleCount >= c.GraphEveryCycles) c.GraphCycleCount = 0;
  c.GraphPointDue = c.GraphCycleCount == 0;
  c.GraphCycleCount += 1;
}

void VykNimbrelForm::TimerGraph_Timer() {
  TimerGraph.stop();
  // A stop asked for since the period tick wins: no cycle, and the link is
  // not opened again behind it.
  if (stopping_) return;
  const bool master = NBRole[0]->isChecked();
  DeviceLink& link = deviceLink();
  if (!run.IsRunning) {
    if (link.OpenPort()) {
      run.IsRunning = true;
      UpdateMenus();
    } else if (master) {
      // The device is started but its port cannot be opened: it runs with a
      // failed link, each period counts a failure and tries again.
      run.IsRunning = true;
      cycleOpenFailed_ = true;
      UpdateMenus();
    }
  } else if (master && !link.port().isOpen() && !unit().PortFault && !cycle.CycleBusy) {
    // Closed by Start after the identification, or gone since the last
    // cycle: open it afresh, which asks the version again.
    if (!link.OpenPort()) cycleOpenFailed_ = true;
  }
  if (cycle.CycleBusy) {
    cycleOpenFailed_ = false;
    link.BlinkLEDSensor(kColourOrange);
    return;
  }
  QString status;
  if (CheckScriptFiles(status))
    ShowStatus2(status, kColourRed);
  else
    ShowStatus2(QString(), kColourRed);
  cycle.CycleBusy = true;
  advanceGraphPoint();
  if (NBRole[1]->isChecked()) {
    // Ends the cycle itself, once its waits are over.
    ReadMasterNetData();
  } else {
    StartReadCycle();
  }
}

void VykNimbrelForm::StartReadCycle() {
  DeviceLink& link = deviceLink();
  ReplyState& u = unit();
  cycle.CycleStartMs = NowMilliseconds();
  cycle.SamplesForcedUnknown = false;
  if (cycleOpenFailed_) {
    cycleOpenFailed_ = false;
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
  run.Vyk_DataReady = false;
  run.LastReading = dayNumberOf(QDateTime::currentDateTime());
  ensureSampleStores();
  u.samples.ResetReplySamples();

  CyclePlanInput in;
  in.version = u.firmware();
  in.HumiditySensorState = u.HumiditySensorState;
  in.PressureSensorState = u.PressureSensorState;
  in.StatsUniverse = device.StatsUniverse;
  in.IsWindPresent = u.IsWindPresent;
  in.IsRunning = run.IsRunning;
  in.PortFault = u.PortFault;
  const CyclePlan plan = planCycleCommands(in);
  u.HumiditySensorState = static_cast<qint16>(plan.HumiditySensorState);
  u.PressureSensorState = static_cast<qint16>(plan.PressureSensorState);
  for (const QString& command : plan.commands) link.QueueCommand(command);
  if (plan.readsSamples) cycle.ReadCyclePending = true;
}

void VykNimbrelForm::notifyFinishStep(const char* step) {
  if (finishStepObserver) finishStepObserver(QString::fromLatin1(step));
}

void VykNimbrelForm::FinishReadCycle() {
  if (!cycle.ReadCyclePending) return;
  CycleFinishInput in;
  in.IsRunning = run.IsRunning;
  in.MasterRole = NBRole[0]->isChecked();
  // A REMOTE cycle without current data is its silent unit.
  in.PortFault = in.MasterRole ? unit().PortFault : remoteWithoutData_;
  in.SamplesForcedUnknown = cycle.SamplesForcedUnknown;
  in.RS232ErrorCount = cycle.RS232ErrorCount;
  in.UnknownRS232NoError = static_cast<qint32>(std::lround(UnknownRS232NoError->Value()));
  const CycleFinishSteps steps = cycleFinishSteps(in);
  // Every command of the cycle had its whole answer: the link is sound again.
  if (steps.counters) cycle.RS232ErrorCount = 0;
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
    decidedSinceStart_ = true;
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
    LblPECReading->setText(QString::number(labelCount(LblPECReading) + 1));
    LblPECTot4->setText(QString::number(labelCount(LblPECTot4) + labelCount(LblPECByte4)));
    run.Vyk_DataReady = true;
  }
  if (steps.cycleDuration) {
    readings.Value_Cycle = (NowMilliseconds() - cycle.CycleStartMs) / 1000.0;
    const QLocale locale;
    LblReadCycle->setText(readings.Value_Cycle > 9 ? locale.toString(std::nearbyint(readings.Value_Cycle), 'f', 0) + QStringLiteral(" s")
                                                   : locale.toString(readings.Value_Cycle, 'f', 3) + QStringLiteral(" s"));
  }
  if (steps.errorCountLabel) LblRS232Errors->setText(QString::number(labelCount(LblRS232Errors)));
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
  cycle.ReadCyclePending = false;
  deviceLink().BlinkLEDSensor(in.PortFault ? kColourRed : kColourBlue);
}

void VykNimbrelForm::TimerRS232Timeout_Timer() { failCycle(true); }

void VykNimbrelForm::failCycle(bool reopenPort) {
  DeviceLink& link = deviceLink();
  ReplyState& u = unit();
  u.PortFault = true;
  LblRS232Errors->setText(QString::number(labelCount(LblRS232Errors) + 1));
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
  cycle.RS232ErrorCount += 1;
  cycle.ReadCyclePending = false;
  ShowStatus(QStringLiteral("Serial comm. OFF (%1) - check Cable and Power").arg(cycle.RS232ErrorCount), kColourRed);
  if (failureMakesReadingsUnknown(cycle.RS232ErrorCount, static_cast<qint32>(std::lround(UnknownRS232NoError->Value())),
                                  decidedSinceStart_)) {
    cycle.SamplesForcedUnknown = true;
    ensureSampleStores();
    u.samples.FillErrorValues(device.SkyQualityErrorValue);
    u.Value_Wind = WindLimit[2]->Value() + 9;
    advanceGraphPoint();
    const auto unknown = static_cast<qint32>(std::nearbyint(UnknownRS232NoError->Value() + UnknownNoReading->Value()));
    cycle.CloudUnknownCount = cycle.RainUnknownCount = cycle.WindUnknownCount = cycle.DayUnknownCount = unknown;
  }
  cycle.ReadCyclePending = true;
  FinishReadCycle();
  cycle.CycleBusy = false;
}

bool VykNimbrelForm::FileExistsIn(const QString& folder, const QString& fileName) {
  return !platform::ScriptRunner::findInFolder(folder, fileName).isEmpty();
}

bool VykNimbrelForm::CheckScriptFiles(QString& status) {
  bool missing = false;
  const QString unsafeName = ScriptFileUNSAFE->text().trimmed();
  if (!unsafeName.isEmpty() && !FileExistsIn(ScriptPathUNSAFE->text(), unsafeName)) {
    status += QStringLiteral("f51 ");
    missing = true;
  }
  const QString safeName = ScriptFileSAFE->text().trimmed();
  if (!safeName.isEmpty() && !FileExistsIn(ScriptPathSAFE->text(), safeName)) {
    status += QStringLiteral("f52 ");
    missing = true;
  }
  return missing;
}

void VykNimbrelForm::LblPECReading_MouseUp(int button, int, float, float) {
  if (button != 2) return;
  if (ShowMessageBox(QStringLiteral("Reset counter ?"), kStyleYesNo, QString()) == kAnswerYes)
    LblPECReading->setText(QStringLiteral("0"));
}

}  // namespace vyk
