// The main window's side of the settings: it makes the settings model, binds
// it to the controls and gives the settings pages their view; the constant
// editor the automation class opens.

#include <QDialog>
#include <QMoveEvent>

#include "dialogs/vyk_elect_const.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "settings/settings_model.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::bindSettings() {
  SettingsBinding::WindowCalls bindingCalls;
  bindingCalls.showStatus = [this](const QString& text, qint32 colour) { statusLines_->ShowStatus(text, colour); };
  bindingCalls.applyFreeImageOff = [this] { shell_->ApplyFreeImageOff(); };
  settingsBinding_ = std::make_unique<SettingsBinding>(*this, *settings_, std::move(bindingCalls));
  SettingsPanelView::WindowCalls panelCalls;
  panelCalls.showMessageBox = [this](const QString& text, int style, const QString& title) {
    return ShowMessageBox(text, style, title);
  };
  panelCalls.updateGraph = [this](GraphKind kind) { graphsView().UpdateGraph(kind); };
  settingsPanel_ = std::make_unique<SettingsPanelView>(
      *this, SettingsPanelView::Panels{*limits_, *unsafe_, *setupDevice_, *setupGraph_, *setupNetwork_, *setupScript_}, core_->station(),
      *settings_, *settingsBinding_, LoadingSettings_, std::move(panelCalls));
}

// The position is written while the window is in its normal state: a
// maximised or minimised window keeps the position it will come back to.
void VykNimbrelForm::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  if (!settingsBinding_ || isMinimized() || isMaximized() || isFullScreen()) return;
  settingsBinding_->takeWindowPosition();
}

}  // namespace vyk
