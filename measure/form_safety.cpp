// The main window's safety decision, alarms, scripts, relay and heater.

#include <algorithm>

#include "shell/vyk_nimbrel_form.h"

namespace vyk {

qint32 VykNimbrelForm::Vyk_CloudAlarmDelay() const { return cloudAlarmDelay_; }
// A negative delay is stored as 0, so the getter never returns a negative value.
void VykNimbrelForm::setVyk_CloudAlarmDelay(qint32 seconds) { cloudAlarmDelay_ = std::max<qint32>(0, seconds); }
void VykNimbrelForm::AlarmStart(const QString&) {}
void VykNimbrelForm::AlarmStop() {}
void VykNimbrelForm::DispUnsafeStat() {}
void VykNimbrelForm::SetAlarmIcons(TaggedCheckBox*, bool) {}
void VykNimbrelForm::SetSwitch(qint32) {}
// Only the local-control flag is recorded; the text argument is ignored.
void VykNimbrelForm::HasControl(bool flag, const QString&) { decision.LocalControl = flag; }

}  // namespace vyk

namespace vyk {
// Both bodies are empty, so no safety decision or heater command comes from them.
void VykNimbrelForm::EvaluateSafety() {}
void VykNimbrelForm::ControlRainHeater() {}
void VykNimbrelForm::buildSafetyControls() {}
}  // namespace vyk
