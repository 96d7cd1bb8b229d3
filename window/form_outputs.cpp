// The main window's side of the outputs and the graphs: the outputs module
// (station/station_outputs.h) and the two views that show it, OutputsView
// (the record controls and the files for other programs) and GraphsView (the
// seven graphs).

#include "window/form_outputs_snapshot.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/cycle_view.h"
#include "station/station_core.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "window/program_state.h"
#include "window/settings_panel_view.h"
#include "window/settings_binding.h"
#include "window/shell_view.h"
#include "window/panels.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::buildOutputViews(const Panels& panels) {
  OutputsView::Host outputsHost;
  outputsHost.messageBox = [this](const QString& text, int style) { return ShowMessageBox(text, style, windowTitle()); };
  outputsHost.writeCaptionOf = [this](const QObject* control, const QVariant& text) {
    return settingsBinding_->writeSettingOf(control, SettingKind::Text, text);
  };
  outputsHost.columns = &program_.DataFileColumns;
  outputsHost.ApplyMasterCloudConstants = [this] { core_->remoteReader().ApplyMasterCloudConstants(); };
  outputsHost.roleSelected = [this](int index) { settingsPanel_->NBRole_Click(index); };
  outputsHost.loadingSettings = [this] { return LoadingSettings_; };
  outputsView_ = std::make_unique<OutputsView>(*panels.setupNetwork, core_->outputs(), *settings_, *this,
                                               std::move(outputsHost));
  GraphsView::Host graphsHost;
  graphsHost.labelSettingWriter = [this](QLabel* label) { return settingsBinding_->labelSettingWriter(label); };
  graphsHost.showTempLimits = [this] { return shell_->showTempLimits(); };
  graphsHost.writeCaptionOf = [this](const QObject* control, const QVariant& text) {
    return settingsBinding_->writeSettingOf(control, SettingKind::Text, text);
  };
  graphsHost.window = this;
  graphsView_ = std::make_unique<GraphsView>(*panels.graphs, *panels.setupGraph, core_->station(), core_->graphs(),
                                             *settings_, std::move(graphsHost));
}

void VykNimbrelForm::connectOutputViews() {
  outputsView_->connectControls();
  graphsView_->connectControls();
}

// --------------------------------------------------------------------------
// The cycle's result, taken by the outputs module from the station and the
// settings model.

QDateTime outputClockNow(const VykNimbrelForm& form) { return form.core().outputs().now(); }

OutputSnapshot currentOutputSnapshot(VykNimbrelForm& form) { return currentOutputSnapshot(form, outputClockNow(form)); }

OutputSnapshot currentOutputSnapshot(VykNimbrelForm& form, const QDateTime& now) { return form.core().outputs().resultAt(now); }

}  // namespace vyk
