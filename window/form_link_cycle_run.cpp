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
#include "base/number_separators.h"
#include "window/vyk_error.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::RefreshPeriod_Change() {
  // The field raises Change for its own rewrite below.
  if (periodChanging_) return;
  periodChanging_ = true;
  const double seconds = std::clamp(std::nearbyint(RefreshPeriod->Value()), 10.0, 60.0);
  station.cycle.CyclePeriodMs = static_cast<qint32>(seconds) * 1000;
  if (RefreshPeriod->Value() != seconds) RefreshPeriod->setValue(seconds);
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

StationSettings VykNimbrelForm::stationSettings() const {
  StationSettings s;
  s.MasterRole = NBRole[0]->isChecked();
  s.unknown = unknownSettings();
  s.WindLimit2 = WindLimit[2]->Value();
  s.StatsUniverse = clampStatsUniverse(device.StatsUniverse);
  s.SkyQualityErrorValue = device.SkyQualityErrorValue;
  fillSafetySettings(s);
  // The conversions and condition updates.
  MeasureSettings& m = s.measure;
  if (UnitsTemp[1] && UnitsTemp[1]->isChecked())
    m.UnitTempStr = QStringLiteral("F");
  else if (UnitsTemp[0] && UnitsTemp[0]->isChecked())
    m.UnitTempStr = QStringLiteral("C");
  else
    m.UnitTempStr = device.UnitTempStr == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("C");
  m.decimal = NumberSeparators::of(QLocale()).decimal;
  m.StatsSigma = device.StatsSigma;
  m.SqmGain = device.SqmGain;
  m.DarkReference = DarkReference->Value();
  m.AmbTempOffset = AmbTempOffset->Value();
  m.IRTempOffset = IRTempOffset->Value();
  m.AASL = AASL->Value();
  m.CloudTempK = {CloudTempK1->Value(), CloudTempK2->Value(), CloudTempK3->Value(), CloudTempK4->Value(),
               CloudTempK5->Value(), CloudTempK6->Value(), CloudTempK7->Value()};
  auto limits3 = [](const NumberTriple& f) { return std::array<double, 3>{f[0]->Value(), f[1]->Value(), f[2]->Value()}; };
  auto limits2 = [](const auto& f) { return std::array<double, 2>{f[0]->Value(), f[1]->Value()}; };
  m.CloudLimit = limits3(CloudLimit);
  m.RainLimit = limits3(RainLimit);
  m.DayLimit = limits3(DayLimit);
  m.WindLimit = limits3(WindLimit);
  m.HumidityLimit = limits2(HumidityLimit);
  m.PressureLimit = limits2(PressureLimit);
  auto captions = [](const LabelTriple& l) { return LevelCaptions{l[0]->text(), l[1]->text(), l[2]->text()}; };
  m.ColorCloud = captions(ColorCloud);
  m.ColorRain = captions(ColorRain);
  m.ColorDay = captions(ColorDay);
  m.ColorWind = captions(ColorWind);
  m.ColorHumidity = captions(ColorHumidity);
  m.ColorPressure = captions(ColorPressure);
  return s;
}

void VykNimbrelForm::TimerCommOn_Timer() { TimerGraph.start(10); }

void VykNimbrelForm::TimerGraph_Timer() {
  TimerGraph.stop();
  // A stop asked for since the period tick wins: no cycle, and the link is
  // not opened again behind it.
  if (stopping_) return;
  const bool master = NBRole[0]->isChecked();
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
  if (finishStepObserver) finishStepObserver(QString::fromLatin1(step));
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
    station.cycle.decidedSinceStart = true;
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
    LblReadCycle->setText(station.readings.Value_Cycle > 9 ? locale.toString(std::nearbyint(station.readings.Value_Cycle), 'f', 0) + QStringLiteral(" s")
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
  if (ShowMessageBox(QStringLiteral("Reset counter ?"), kStyleYesNo, QString()) == kAnswerYes) {
    station.counters.ReadingCount = 0;
    ShowCounters({.readings = true});
  }
}

void VykNimbrelForm::ShowCounters(CounterLabels which) {
  const StationCounters& n = station.counters;
  if (which.readings) LblPECReading->setText(QString::number(n.ReadingCount));
  if (which.pecTotal) LblPECTot4->setText(QString::number(n.PECErrorTotal));
  if (which.rs232Errors) LblRS232Errors->setText(QString::number(n.RS232ErrorTotal));
}

}  // namespace vyk
