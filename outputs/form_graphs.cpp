// The graphs and the network data file of the main window: not built yet.
// Each does nothing, as it does while its graph is switched off.

#include "shell/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::UpdateCloudGraph() {}
void VykNimbrelForm::UpdateRainGraph() {}
void VykNimbrelForm::UpdateWindGraph() {}
void VykNimbrelForm::UpdateDayGraph() {}
void VykNimbrelForm::UpdateTempGraph() {}
void VykNimbrelForm::UpdateHumidityGraph() {}
void VykNimbrelForm::UpdatePressureGraph() {}
void VykNimbrelForm::UpdateGraphSpan() {}

}  // namespace vyk
