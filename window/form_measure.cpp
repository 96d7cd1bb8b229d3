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
  VykGetNumber* factors[] = {setupDevice_->CloudTempK1, setupDevice_->CloudTempK2, setupDevice_->CloudTempK3, setupDevice_->CloudTempK4, setupDevice_->CloudTempK5, setupDevice_->CloudTempK6, setupDevice_->CloudTempK7};
  for (int k = 0; k < 7; ++k) {
    if (factors[k]) factors[k]->setVisible(v.factorsVisible);
    if (QLabel* caption = setupDevice_->Label8[kFactorCaptionLabels[k]]) caption->setVisible(v.factorsVisible);
  }
  if (setupDevice_->Label8[24]) setupDevice_->Label8[24]->setText(v.factorsCaption);
}

void VykNimbrelForm::ToggleCloudTempFactors() { CloudTempSet(core_->ToggleCloudTempFactors()); }

}  // namespace vyk
