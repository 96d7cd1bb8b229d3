// The main window's conversions, derived values and condition displays.

#include "shell/vyk_nimbrel_form.h"

namespace vyk {

qint32 VykNimbrelForm::SecondsSinceGoodData() { return 1000; }  // no good data yet
void VykNimbrelForm::CloudTempSet(bool show) { run.CloudTempFactor = show; }

}  // namespace vyk

namespace vyk {
void VykNimbrelForm::UpdateSupplyVoltage() {}
void VykNimbrelForm::UpdateAmbientNtc() {}
void VykNimbrelForm::UpdateSkyTemp() {}
void VykNimbrelForm::UpdateSensorTemp() {}
void VykNimbrelForm::UpdateRainTemp() {}
void VykNimbrelForm::UpdateLight() {}
void VykNimbrelForm::UpdateRainFrequency() {}
void VykNimbrelForm::UpdateWindReadings() {}
void VykNimbrelForm::CorrectHumidityToAmbient() {}
void VykNimbrelForm::ComputeDewPoint() {}
void VykNimbrelForm::UpdateHumidityCondition() {}
void VykNimbrelForm::UpdatePressureCondition() {}
void VykNimbrelForm::buildMeasureControls() {}
}  // namespace vyk
