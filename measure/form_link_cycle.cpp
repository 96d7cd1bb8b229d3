// The main window's side of the device link and its read cycle.

#include "shell/vyk_nimbrel_form.h"

namespace vyk {

// Fills only the role, the port name, the stored serial settings and the run flag; every other
// field keeps its LinkSettings default.
LinkSettings VykNimbrelForm::CurrentLinkSettings() const {
  LinkSettings s;
  s.MasterRole = NBRole[0]->isChecked();
  s.COMPort = COMPort->currentText();
  s.RS232Settings = device.RS232Settings;
  s.IsRunning = run.IsRunning;
  return s;
}

// These host callbacks do nothing, so the link's lamp, buffer, time-out, cycle-end and
// reply-effect requests have no effect in this window.
void VykNimbrelForm::ShowLEDSensor(qint32, qint32) {}
void VykNimbrelForm::ShowBufferLength(int) {}
void VykNimbrelForm::MessageBeep(int) {}
void VykNimbrelForm::SetLinkConditionsUnknown() {}
void VykNimbrelForm::ArmReplyTimeout(int) {}
void VykNimbrelForm::DisarmReplyTimeout() {}
void VykNimbrelForm::FinishReadCycle() {}
void VykNimbrelForm::ClearCycleBusy() {}
void VykNimbrelForm::ClearHumidityDerivedValid() {}
void VykNimbrelForm::ApplyReplyEffect(const ReplyEffect&) {}

void VykNimbrelForm::connectTimers() {
  connect(&TimerInitialization, &QTimer::timeout, this, &VykNimbrelForm::TimerInitialization_Timer);
}

// The timer stops itself at its first timeout, so it fires only once each time it is started.
void VykNimbrelForm::TimerInitialization_Timer() { TimerInitialization.stop(); }

void VykNimbrelForm::Start_Device() {}
void VykNimbrelForm::Stop_Device() {}

}  // namespace vyk

namespace vyk {
void VykNimbrelForm::buildLinkCycleControls() {}
}  // namespace vyk
