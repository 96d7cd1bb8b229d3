// The main window's side of the outputs and the graphs: the outputs module
// (station/station_outputs.h) and the two views that show it, OutputsView
// (the record controls and the files for other programs) and GraphsView (the
// seven graphs).

#include "window/form_outputs_snapshot.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

// The core's; its column table and status reporter are set by the window's
// views.
StationOutputs& VykNimbrelForm::stationOutputs() const { return core_->outputs(); }
StationGraphs& VykNimbrelForm::stationGraphs() const { return core_->graphs(); }

void VykNimbrelForm::buildOutputViews() {
  OutputsView::WindowSide outputsSide;
  outputsSide.messageBox = [this](const QString& text, int style) { return ShowMessageBox(text, style, windowTitle()); };
  outputsSide.showStatus2 = [this](const QString& text, qint32 colour) { ShowStatus2(text, colour); };
  outputsSide.writeCaptionOf = [this](const QObject* control, const QVariant& text) {
    return writeSettingOf(control, SettingKind::Text, text);
  };
  outputsSide.columns = &program_.DataFileColumns;
  outputsView_ = std::make_unique<OutputsView>(*setupNetwork, *statusLines, stationOutputs(), *settings_, *this,
                                               std::move(outputsSide));

  stationGraphs().setStatusReporter([this](const QString& code) { outputsView_->AddStatusCode(code); });
  stationGraphs().setImageLibraryInUse([this] { return program_.FreeImageAvailable; });
  GraphsView::WindowSide graphsSide;
  graphsSide.labelSettingWriter = [this](QLabel* label) { return labelSettingWriter(label); };
  graphsSide.showTempLimits = [this] { return ShowTempLimits(); };
  graphsView_ = std::make_unique<GraphsView>(*graphs, *setupGraph, station, stationGraphs(), *settings_,
                                             std::move(graphsSide));
}

// The outputs module switches and writes; the outputs view shows the record
// controls as the core tells it.
void VykNimbrelForm::Record_Start(bool append) { core_->Record_Start(append); }
void VykNimbrelForm::Record_Stop() { core_->Record_Stop(); }
void VykNimbrelForm::Record_DebugInfo(const QString& text) { core_->Record_DebugInfo(text); }
void VykNimbrelForm::Record_ClientDecisionInfo(const QString& text) { core_->Record_ClientDecisionInfo(text); }

// --------------------------------------------------------------------------
// The cycle's result, taken by the outputs module from the station and the
// settings model.

QDateTime OutputClockNow(const VykNimbrelForm& form) { return form.stationOutputs().now(); }

OutputSnapshot CurrentOutputSnapshot(VykNimbrelForm& form) { return CurrentOutputSnapshot(form, OutputClockNow(form)); }

OutputSnapshot CurrentOutputSnapshot(VykNimbrelForm& form, const QDateTime& now) { return form.core().resultAt(now); }

}  // namespace vyk
