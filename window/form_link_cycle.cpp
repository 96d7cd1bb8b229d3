// The main window's displays of the read cycle that other parts of the
// window use: the relay state and the counters. The cycle itself runs in the
// station core (station/station_core.h); the window's CycleView
// (window/cycle_view.h) renders the rest of it.

#include "base/helpers.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::ShowSwitchState(qint32 state) {
  QLabel* label = cycleView_->runFrame().LblSwitch;
  switch (state) {
    case 1: setLabelText(label, QStringLiteral("Opened"), kColourGreen); break;
    case 2: setLabelText(label, QStringLiteral("Closed"), kColourRed); break;
    case 0: label->setText(QStringLiteral(" ")); break;
    default: break;
  }
}

void VykNimbrelForm::ShowCounters(CounterLabels which) {
  const StationCounters& n = core_->station().counters;
  const DevicePanel& d = cycleView_->devicePage();
  if (which.readings) d.LblPECReading->setText(QString::number(n.ReadingCount));
  if (which.pecTotal) d.LblPECTot4->setText(QString::number(n.PECErrorTotal));
  if (which.rs232Errors) d.LblRS232Errors->setText(QString::number(n.RS232ErrorTotal));
}

}  // namespace vyk
