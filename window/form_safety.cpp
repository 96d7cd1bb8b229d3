// The main window's safety decision, alarms, scripts, relay and rain-sensor
// heater: the safety-and-alarms module (station/safety_alarms.h) carries them
// out and the safety view (window/safety_view.h) shows them and takes the
// alarm controls; this file builds the view.

#include <QPointer>

#include "dialogs/vyk_sound_form.h"
#include "window/dialog_hosts.h"
#include "platform/modal_dialog.h"
#include "station/safety_alarms.h"
#include "window/safety_view.h"
#include "window/settings_panel_view.h"
#include "window/cycle_view.h"
#include "station/station_core.h"
#include "window/panels.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

// ---- Controls --------------------------------------------------------------

void VykNimbrelForm::buildSafetyView(const Panels& panels) {
  SafetyView::Host host;
  host.status = [this](const QString& text, qint32 colour) { core_->screen().ShowStatus(text, colour); };
  host.showDecision = [this](const QString& caption, ColourRef colour) { cycleView_->showDecision(caption, colour); };
  host.showSafeDelay = [this](const QString& text) { cycleView_->showSafeDelay(text); };
  host.showAlarmPlayer = [this](bool stopButtonVisible, const QString& problems) {
    cycleView_->showAlarmPlayer(stopButtonVisible, problems);
  };
  host.showUnsafeLevelBoxes = [this](bool visible) { settingsPanel_->showUnsafeLevelBoxes(visible); };
  host.openSoundChooser = [this](TaggedCheckBox* box) {
    // Created afresh at each opening, centred over this window, and closed
    // (which stops its sound) before it goes.
    QPointer<VykSoundForm> chooser = new VykSoundForm(soundChooserHost(*this), core_->alarms().player());
    const QRect main = frameGeometry();
    chooser->move(main.left() + (main.width() - chooser->width()) / 2,
                  main.top() + (main.height() - chooser->height()) / 2);
    chooser->Def_Label(box);
    platform::execModal(*chooser);
    delete chooser.data();
  };
  safetyView_ = std::make_unique<SafetyView>(*panels.setupAlarm, core_->alarms(), std::move(host));
}

}  // namespace vyk
