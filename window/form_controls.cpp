// The main window's controls.

#include <QTabWidget>
#include <QVBoxLayout>

#include "controls/steady_tab_widget.h"
#include "window/opaque_tab_pages.h"
#include "window/panels.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {
namespace {

template <typename W>
W* named(W* w, const QString& name) {
  w->setObjectName(name);
  return w;
}

}  // namespace

void VykNimbrelForm::buildControls() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  setCentralWidget(central);

  // The run frame on top, the tab sets, the status lines at the foot: the
  // run frame and the status lines stay in sight whatever tab is chosen.
  runFrame_ = new RunFrame(central);
  layout->addWidget(runFrame_);

  SSTab1_ = named(new SteadyTabWidget(central), QStringLiteral("SSTab1"));
  SSTab1_->setUsesScrollButtons(false);
  setupDevice_ = new SetupDevicePanel;
  setupGraph_ = new SetupGraphPanel;
  limits_ = new LimitsPanel(setupGraph_->Label7, setupDevice_->Label8);
  sensor_ = new SensorPanel(*runFrame_, limits_->Label16);
  graphs_ = new GraphsPanel(limits_->Label16);
  unsafe_ = new UnsafePanel;
  setupAlarm_ = new SetupAlarmPanel;
  setupNetwork_ = new SetupNetworkPanel;
  setupScript_ = new SetupScriptPanel;
  devicePage_ = new DevicePanel;
  SSTab3_ = named(new SteadyTabWidget, QStringLiteral("SSTab3"));
  SSTab3_->setUsesScrollButtons(false);
  SSTab3_->addTab(setupDevice_, QStringLiteral("Device"));
  SSTab3_->addTab(setupGraph_, QStringLiteral("Graph"));
  SSTab3_->addTab(setupAlarm_, QStringLiteral("Alarm"));
  SSTab3_->addTab(setupNetwork_, QStringLiteral("Network"));
  SSTab3_->addTab(setupScript_, QStringLiteral("Script"));
  SSTab1_->addTab(sensor_, QStringLiteral("Sensor"));
  SSTab1_->addTab(graphs_, QStringLiteral("Graphs"));
  SSTab1_->addTab(limits_, QStringLiteral("Limits"));
  SSTab1_->addTab(unsafe_, QStringLiteral("Unsafe"));
  SSTab1_->addTab(SSTab3_, QStringLiteral("Setup"));
  SSTab1_->addTab(devicePage_, QStringLiteral("Device"));
  layout->addWidget(SSTab1_, 1);
  // The readings change every cycle: their pages repaint without the frames.
  for (QTabWidget* tabs : {SSTab1_, SSTab3_, graphs_->SSTab2}) paintTabPagesThemselves(tabs);

  statusLines_ = new StatusLines(central);
  statusLines_->placeBesideHeater(runFrame_->LblSafetyProblem);
  layout->addWidget(statusLines_);

  buildSafetyControls();
}

}  // namespace vyk
