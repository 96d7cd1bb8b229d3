/*
 * Builds the Host records through which the first-run, sound-chooser and sky-correction dialogs
 * read the main window's state and report back. Each host copies the values it shows when it is
 * built, and its lambdas capture the window or view by reference, so that object must outlive any
 * call through the host.
 */
#include "window/dialog_hosts.h"

#include <QComboBox>
#include <QLabel>
#include <QSignalBlocker>

#include "controls/vyk_get_number.h"
#include "settings/first_run_settings.h"
#include "settings/settings_model.h"
#include "window/panels.h"
#include "station/station_core.h"
#include "window/outputs_view.h"
#include "window/safety_view.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

VykInitialForm::Host initialFormHost(VykNimbrelForm& form) {
  VykInitialForm::Host host;
  host.window = &form;
  host.sharedFolder = form.settingsModel().text(Setting::NetPathMaster);
  host.initialize = [&form](int portIndex, const QString& folder) {
    // Written through the window's settings, which show them on its controls;
    // no handler of the window runs, the port list's included. The
    // installation state is a setting the station follows.
    form.outputsView().showNetworkFolder(folder);
    // The blocker lasts until the lambda returns, so it covers applyFirstRunChoice; building it
    // after that call would let the port list's handlers run.
    const QSignalBlocker block = form.settingsPanel().blockPortListHandlers();
    applyFirstRunChoice(form.settingsModel(), portIndex, folder);
  };
  host.cancel = [&form] { form.settingsModel().setValue(Setting::DeviceInitialized, 0); };
  return host;
}

VykSoundForm::Host soundChooserHost(VykNimbrelForm& form) {
  VykSoundForm::Host host;
  host.window = &form;
  // Read once here; later changes reach the window only through setLastMusicDir.
  host.lastMusicDir = form.settingsModel().text(Setting::LastMusicDir);
  host.setAlarmWindowOn = [&form](bool open) { form.core().alarms().setAlarmWindowOpen(open); };
  host.setLastMusicDir = [&form](const QString& folder) { form.settingsModel().setValue(Setting::LastMusicDir, folder); };
  host.setSoundReference = [&form](TaggedCheckBox* box, const QString& reference) {
    form.settingsBinding().writeSettingOf(box, SettingKind::Text, reference);
  };
  host.SetAlarmIcons = [&form](TaggedCheckBox* box, bool on) { form.safetyView().SetAlarmIcons(box, on); };
  return host;
}

namespace {
// The seven entries in K1 to K7 order; any of them may be null.
std::array<VykGetNumber*, 7> factorEntries(const SetupDevicePanel& panel) {
  return {panel.CloudTempK1, panel.CloudTempK2, panel.CloudTempK3, panel.CloudTempK4,
          panel.CloudTempK5, panel.CloudTempK6, panel.CloudTempK7};
}
}  // namespace

VykTempFactorGraph::Host tempFactorGraphHost(SettingsPanelView& view) {
  VykTempFactorGraph::Host host;
  const SetupDevicePanel& panel = view.setupDevice();
  host.window = panel.window();
  const std::array<VykGetNumber*, 7> entries = factorEntries(panel);
  // Index k points at the matching inUse member, so one loop fills both numbers and texts. For
  // example, a null CloudTempK3 gives K3 = 0.0 and inUseText[2] empty.
  double* values[7] = {&host.inUse.K1, &host.inUse.K2, &host.inUse.K3, &host.inUse.K4,
                       &host.inUse.K5, &host.inUse.K6, &host.inUse.K7};
  for (int k = 0; k < 7; ++k) {
    *values[k] = entries[k] ? entries[k]->Value() : 0.0;
    host.inUseText[k] = entries[k] ? entries[k]->Text() : QString();
  }
  host.accept = [&view](const CloudTempFactors& factors) { view.showCloudTempFactorValues(factors); };
  return host;
}

}  // namespace vyk
