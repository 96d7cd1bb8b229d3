// The main window's displays of the read cycle that other parts of the
// window use: the relay state and the counters. The cycle itself runs in the
// station core (station/station_core.h); the window's CycleView
// (window/cycle_view.h) renders the rest of it.

#include "base/helpers.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::ShowSwitchState(qint32 state) {
  switch (state) {
    case 1: setLabelText(runFrame_->LblSwitch, QStringLiteral("Opened"), kColourGreen); break;
    case 2: setLabelText(runFrame_->LblSwitch, QStringLiteral("Closed"), kColourRed); break;
    case 0: runFrame_->LblSwitch->setText(QStringLiteral(" ")); break;
    default: break;
  }
}

void VykNimbrelForm::ShowCounters(CounterLabels which) {
  const StationCounters& n = core_->station().counters;
  if (which.readings) devicePage_->LblPECReading->setText(QString::number(n.ReadingCount));
  if (which.pecTotal) devicePage_->LblPECTot4->setText(QString::number(n.PECErrorTotal));
  if (which.rs232Errors) devicePage_->LblRS232Errors->setText(QString::number(n.RS232ErrorTotal));
}

}  // namespace vyk
