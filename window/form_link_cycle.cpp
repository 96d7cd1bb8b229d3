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
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "station/safety_alarms.h"
#include "window/form_outputs_snapshot.h"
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
#include "controls/vyk_error.h"
#include <QFile>
#include <cstdio>
#include "dialogs/vyk_initial_form.h"
#include "window/dialog_hosts.h"

namespace vyk {

LinkSettings VykNimbrelForm::CurrentLinkSettings() const {
  const SettingsModel& m = settingsModel();
  LinkSettings s;
  s.MasterRole = m.flag(QStringLiteral("NBRole(0).Value"));
  // The port's name is the list's entry: the list holds the ports found now.
  s.COMPort = setupDevice->COMPort->currentText();
  s.RS232Settings = device.RS232Settings.isEmpty() ? QStringLiteral("9600,n,8,1") : device.RS232Settings;
  // A time-out of 0 would end every command before the unit could answer.
  s.PORTTimeout = std::max(1, static_cast<int>(std::lround(m.number(QStringLiteral("PORTTimeout.Value")))));
  s.IsRunning = station.run.IsRunning;
  s.Recording = setupNetwork->RecOption[0]->isChecked();
  s.SWAnemoModel = m.flag(QStringLiteral("SWAnemoModel(1).Value"))   ? 1
                   : m.flag(QStringLiteral("SWAnemoModel(2).Value")) ? 2
                                                                      : 0;
  s.CalcWindAvg = std::max(1, static_cast<int>(std::lround(m.number(QStringLiteral("CalcWindAvg.Value")))));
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
    // The station's cycle keeps the installation state.
    case ReplyEffect::SetDeviceInitialized: break;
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
// The read cycle's settings and counters as the window keeps them; the cycle
// itself is the station's (station/station_cycle.h).

namespace vyk {

void VykNimbrelForm::RefreshPeriod_Change() {
  // The field raises Change for its own rewrite below.
  if (periodChanging_) return;
  periodChanging_ = true;
  const double seconds = std::clamp(std::nearbyint(setupDevice->RefreshPeriod->Value()), 10.0, 60.0);
  cycle_->setCyclePeriodSeconds(static_cast<qint32>(seconds));
  if (setupDevice->RefreshPeriod->Value() != seconds) setupDevice->RefreshPeriod->setValue(seconds);
  periodChanging_ = false;
  graphsView().UpdateGraphSpan();
}

void VykNimbrelForm::setStatsUniverse(qint32 samples) {
  device.StatsUniverse = clampStatsUniverse(samples);
  station.ensureSampleStores(device.StatsUniverse);
}

const StationSettings& VykNimbrelForm::stationSettings() const {
  StationRuntimeInputs runtime;
  runtime.UnitTempStr = device.UnitTempStr;
  runtime.decimal = NumberSeparators::of(QLocale()).decimal;
  runtime.AlarmWindowON = alarms().alarmWindowOpen();
  if (!stationSettings_) stationSettings_ = std::make_unique<StationSettingsSource>(*settings_);
  return stationSettings_->settings(runtime);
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
    cycle_->resetReadingCount();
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
// The window's side of Start, Stop and the initialisation, which the
// station's cycle runs: the start's folder checks, what the run frame shows,
// the initialisation's questions and dialog, and the steps of the other
// modules given to the cycle.

namespace vyk {

bool VykNimbrelForm::CheckStartFolders(QString& codes) {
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
  return problem;
}

void VykNimbrelForm::showRunState(CycleRunDisplay state) {
  switch (state) {
    case CycleRunDisplay::Running:
      SetSettingsEnabled(false);
      // The port test would close the running port.
      devicePage->ButtCOMMTest->setEnabled(false);
      runFrame->ButtSTART->hide();
      runFrame->ButtStop->show();
      runFrame->FrameRun->show();
      runFrame->FrameLEDSwitch->show();
      break;
    case CycleRunDisplay::Stopping: runFrame->ButtStop->setEnabled(false); break;
    case CycleRunDisplay::Stopped:
      showProgramTrayIcon();
      runFrame->ButtSTART->show();
      runFrame->ButtStop->hide();
      runFrame->ButtStop->setEnabled(true);
      runFrame->FrameLEDSwitch->hide();
      runFrame->FrameRun->hide();
      SetSettingsEnabled(true);
      devicePage->ButtCOMMTest->setEnabled(true);
      UpdateMenus();
      break;
  }
}

void VykNimbrelForm::showInitState(CycleInitDisplay state) {
  const bool enable = state != CycleInitDisplay::Locked && state != CycleInitDisplay::Checking;
  runFrame->ButtSTART->setEnabled(enable);
  SSTab1->setEnabled(enable);
  setupNetwork->RecOption[0]->setEnabled(enable);
  setupNetwork->RecOption[1]->setEnabled(enable);
  runFrame->WarningCOMPort->setVisible(state == CycleInitDisplay::Checking);
}

void VykNimbrelForm::unloadWindow() { close(); }

void VykNimbrelForm::connectCycle() {
  CycleSteps s;
  s.linkSettings = [this] { return CurrentLinkSettings(); };
  s.RecordOptionOn = [this] { return RecordOptionOn(); };
  s.cycleSettings = [this] {
    const SettingsModel& m = settingsModel();
    CycleSettings c;
    c.MasterRole = m.flag(QStringLiteral("NBRole(0).Value"));
    c.StatsUniverse = device.StatsUniverse;
    c.HeatOffValue = m.number(QStringLiteral("HeatOffValue.Value"));
    c.CalcWindAvg = static_cast<qint32>(std::lround(m.number(QStringLiteral("CalcWindAvg.Value"))));
    // Whether the program starts the device at logon is the system's, not a stored setting.
    c.CheckStartApp = setupDevice->CheckStartApp->isChecked();
    // Checked or greyed, as the box's isChecked() reads.
    c.CheckStartRecording = m.whole(QStringLiteral("CheckStartRecording.Value")) != 0;
    return c;
  };
  s.stationSettings = [this]() -> const StationSettings& { return stationSettings(); };

  s.UpdateSupplyVoltage = [this] { UpdateSupplyVoltage(); };
  s.convertReadings = [this] { convertReadings(); };
  s.EvaluateSafety = [this] { safetyView_->EvaluateSafety(); };
  s.ControlRainHeater = [this] { safetyView_->ControlRainHeater(); };
  s.UpdateCloudGraph = [this] { graphsView().UpdateCloudGraph(); };
  s.UpdateRainGraph = [this] { graphsView().UpdateRainGraph(); };
  s.UpdateWindGraph = [this] { graphsView().UpdateWindGraph(); };
  s.UpdateDayGraph = [this] { graphsView().UpdateDayGraph(); };
  s.UpdateTempGraph = [this] { graphsView().UpdateTempGraph(); };
  s.UpdateHumidityGraph = [this] { graphsView().UpdateHumidityGraph(); };
  s.UpdatePressureGraph = [this] { graphsView().UpdatePressureGraph(); };
  s.WriteRecordLine = [this] { outputsView().WriteRecordLine(); };
  s.WriteNetDataFile = [this] { outputsView().WriteNetDataFile(); };
  s.WriteOutputFiles = [this] { outputsView().WriteOutputFiles(); };
  s.publishResult = [this](qint64 stampMs) {
    stationOutputs().publish(CurrentOutputSnapshot(*this, QDateTime::fromMSecsSinceEpoch(stampMs)));
  };
  s.endResult = [this] { stationOutputs().endCycle(); };

  s.ReadMasterNetData = [this] { ReadMasterNetData(); };
  s.cancelMasterRead = [this] {
    const bool pending = masterReadPending();
    remoteReader().cancel();
    return pending;
  };
  s.CheckScriptFiles = [this](QString& status) { return CheckScriptFiles(status); };

  s.ResetSafetyForStart = [this] { safetyView_->ResetSafetyForStart(); };
  s.PublishStopped = [this] { safetyView_->PublishStopped(); };
  s.StopCommAlarm = [this] { alarms_->stopCommAlarm(); };
  s.StopSafetyAlarm = [this] { alarms_->stopSafetyAlarm(); };
  s.DeleteSldDataFile = [this] { outputsView().DeleteSldDataFile(); };
  s.ClearReadingsDisplay = [this] { ClearReadingsDisplay(); };
  s.CheckStartFolders = [this](QString& codes) { return CheckStartFolders(codes); };
  s.Record_Start = [this](bool append) { Record_Start(append); };

  s.SetSafetyUnknown = [this](SafetyMagnitude m) { alarms_->setSafetyUnknown(m); };
  s.ApplyReplyEffect = [this](const ReplyEffect& effect) { ApplyReplyEffect(effect); };

  s.ShowStatus = [this](const QString& text, qint32 colour) { ShowStatus(text, colour); };
  s.ShowStatus2 = [this](const QString& text, qint32 colour) { ShowStatus2(text, colour); };
  s.ShowHeatingMessage = [this](const QString& text, qint32 colour) { ShowHeatingMessage(text, colour); };
  s.ShowLEDSensor = [this](qint32 c0, qint32 c1) { ShowLEDSensor(c0, c1); };
  s.ShowBufferLength = [this](int length) { ShowBufferLength(length); };
  s.SOSTraza = [this](const QString& text) { SOSTraza(text); };
  s.Record_DebugInfo = [this](const QString& text) { Record_DebugInfo(text); };
  s.MessageBeep = [this](int kind) { MessageBeep(kind); };
  s.ShowCounters = [this](CycleCounterLabels which) {
    ShowCounters({.readings = which.readings, .pecTotal = which.pecTotal, .rs232Errors = which.rs232Errors});
  };
  s.ShowCycleDuration = [this](double seconds) {
    const QLocale locale;
    devicePage->LblReadCycle->setText(seconds > 9 ? locale.toString(std::nearbyint(seconds), 'f', 0) + QStringLiteral(" s")
                                                  : locale.toString(seconds, 'f', 3) + QStringLiteral(" s"));
  };
  s.ShowRunState = [this](CycleRunDisplay state) { showRunState(state); };
  s.HideStopButton = [this] { runFrame->ButtStop->hide(); };
  s.UpdateMenus = [this] { UpdateMenus(); };

  s.AskMasterInstallation = [this](bool firstUse) {
    const int answer = ShowMessageBox(QStringLiteral("Is this the MASTER installation ?"),
                                      firstUse ? kStyleYesNoCancel : kStyleYesNo, QStringLiteral("Initializing Device"));
    return answer == kAnswerYes ? MasterAnswer::Yes : answer == kAnswerNo ? MasterAnswer::No : MasterAnswer::Cancel;
  };
  s.SelectRole = [this](bool master) {
    setupNetwork->NBRole[master ? 0 : 1]->setChecked(true);
    if (!master) return;
    for (int i = 0; i < SSTab1->count(); ++i)
      if (SSTab1->tabText(i) == QStringLiteral("Device")) SSTab1->setCurrentIndex(i);
  };
  s.RunFirstRunDialog = [this](platform::SerialPort& port) {
    VykInitialForm dialog(initialFormHost(*this), port);
    dialog.exec();
  };
  s.ShowInitState = [this](CycleInitDisplay state) { showInitState(state); };
  s.ShowMessage = [this](const QString& text, const QString& title) { ShowMessageBox(text, kStyleOk, title); };
  s.Unload = [this] { unloadWindow(); };
  cycle_->setSteps(std::move(s));
  // The cycle's one clock reading is the outputs' clock.
  cycle_->setWallClock([this] { return stationOutputs().now().toMSecsSinceEpoch(); });
}

}  // namespace vyk
