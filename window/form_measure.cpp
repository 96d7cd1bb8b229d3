// The main window's sky correction switch and the readings display's reset.
// The conversions and condition updates run in the station core
// (station/station_core.h); the window's CycleView renders what they show.

#include <QLabel>

#include "controls/vyk_get_number.h"
#include "measure/conversions.h"
#include "settings/settings_model.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

// Every caller passes the correction's new state, so it is kept here too.
void VykNimbrelForm::CloudTempSet(bool show) {
  settings_->setValue(Setting::CloudTempFactor, show);
  const CloudTempSetView v = vyk::CloudTempSet(show);
  SetupDevicePanel& page = settingsPanel_->setupDevice();
  VykGetNumber* factors[] = {page.CloudTempK1, page.CloudTempK2, page.CloudTempK3, page.CloudTempK4, page.CloudTempK5, page.CloudTempK6, page.CloudTempK7};
  for (int k = 0; k < 7; ++k) {
    if (factors[k]) factors[k]->setVisible(v.factorsVisible);
    if (QLabel* caption = page.Label8[kFactorCaptionLabels[k]]) caption->setVisible(v.factorsVisible);
  }
  if (page.Label8[24]) page.Label8[24]->setText(v.factorsCaption);
}

void VykNimbrelForm::ToggleCloudTempFactors() { CloudTempSet(core_->ToggleCloudTempFactors()); }

}  // namespace vyk
