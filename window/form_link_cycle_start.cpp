// Start, Stop and the initialisation of the device link.

#include <QApplication>
#include <QDateTime>
#include <QFile>
#include <QTabWidget>
#include <cmath>
#include <cstdio>

#include "dialogs/vyk_initial_form.h"
#include "measure/device_commands.h"
#include "outputs/output_format.h"
#include "base/helpers.h"
#include "window/vyk_error.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"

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
