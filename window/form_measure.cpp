// The main window's sky correction switch.
// The conversions and condition updates run in the station core
// (station/station_core.h); the window's CycleView renders what they show.

#include "settings/settings_model.h"
#include "window/cycle_view.h"
#include "station/station_core.h"
#include "window/settings_panel_view.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

// Every caller passes the correction's new state, so it is kept here too.
void VykNimbrelForm::CloudTempSet(bool show) {
  settings_->setValue(Setting::CloudTempFactor, show);
  settingsPanel_->showCloudTempFactors(show);
}

void VykNimbrelForm::ToggleCloudTempFactors() { CloudTempSet(core_->ToggleCloudTempFactors()); }

}  // namespace vyk
