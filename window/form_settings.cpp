// The main window's side of the settings: it makes the settings pages' view,
// binds the settings model to the controls, connects the view, and keeps the
// window's position in the settings as the window moves.

#include <QDialog>
#include <QMoveEvent>

#include "dialogs/vyk_elect_const.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "settings/settings_model.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"
#include "window/cycle_view.h"
#include "station/station_core.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "window/safety_view.h"
#include "window/panels.h"
#include "window/shell_view.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::buildSettingsPanel(const Panels& panels) {
  SettingsPanelView::Host panelHost;
  panelHost.ShowMessageBox = [this](const QString& text, int style, const QString& title) {
    return ShowMessageBox(text, style, title);
  };
  panelHost.UpdateGraph = [this](GraphKind kind) { graphsView().UpdateGraph(kind); };
  panelHost.applyToOtherViews = [this](const QList<ControlChange>& changes) {
    cycleView_->applyControlChanges(changes);
    safetyView_->applyControlChanges(changes);
    outputsView_->applyControlChanges(changes);
    graphsView_->applyControlChanges(changes);
  };
  panelHost.ShowNetPathForRole = [this] { outputsView_->ShowNetPathForRole(); };
  const CaptionArray37& graphCaptions = panels.setupGraph->Label7;
  settingsPanel_ = std::make_unique<SettingsPanelView>(
      *this,
      SettingsPanelView::Panels{*panels.limits, *panels.unsafe, *panels.setupDevice, *panels.setupScript,
                                {graphCaptions[34], graphCaptions[35], graphCaptions[36]}},
      core_->station(), *settings_, LoadingSettings_, std::move(panelHost));
}

void VykNimbrelForm::bindSettings() {
  SettingsBinding::Host bindingHost;
  bindingHost.ShowStatus = [this](const QString& text, qint32 colour) { core_->screen().ShowStatus(text, colour); };
  bindingHost.applyFreeImageOff = [this] { graphsView_->applyFreeImageOff(); };
  bindingHost.documentsFolder = [this] { return MyDocumentsPath_; };
  bindingHost.holdsTyped = [this](const VykGetNumber& field) { return settingsPanel_->thresholdRefusal(field).has_value(); };
  settingsBinding_ = std::make_unique<SettingsBinding>(*this, *settings_, std::move(bindingHost));
  settingsPanel_->connectPanels(*settingsBinding_);
}

// The position is written while the window is in its normal state: a
// maximised or minimised window keeps the position it will come back to.
void VykNimbrelForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (!settingsBinding_ || isMinimized() || isMaximized() || isFullScreen()) return;
  settingsBinding_->takeWindowPosition();
}

}  // namespace vyk
