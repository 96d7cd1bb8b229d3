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
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"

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
