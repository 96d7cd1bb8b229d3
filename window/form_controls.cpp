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
  runFrame = new RunFrame(central);
  layout->addWidget(runFrame);

  SSTab1 = named(new SteadyTabWidget(central), QStringLiteral("SSTab1"));
  SSTab1->setUsesScrollButtons(false);
  setupDevice = new SetupDevicePanel;
  setupGraph = new SetupGraphPanel;
  limits = new LimitsPanel(setupGraph->Label7, setupDevice->Label8);
  sensor = new SensorPanel(*runFrame, limits->Label16);
  graphs = new GraphsPanel(limits->Label16);
  unsafe = new UnsafePanel;
  setupAlarm = new SetupAlarmPanel;
  setupNetwork = new SetupNetworkPanel;
  setupScript = new SetupScriptPanel;
  devicePage = new DevicePanel;
  SSTab3 = named(new SteadyTabWidget, QStringLiteral("SSTab3"));
  SSTab3->setUsesScrollButtons(false);
  SSTab3->addTab(setupDevice, QStringLiteral("Device"));
  SSTab3->addTab(setupGraph, QStringLiteral("Graph"));
  SSTab3->addTab(setupAlarm, QStringLiteral("Alarm"));
  SSTab3->addTab(setupNetwork, QStringLiteral("Network"));
  SSTab3->addTab(setupScript, QStringLiteral("Script"));
  SSTab1->addTab(sensor, QStringLiteral("Sensor"));
  SSTab1->addTab(graphs, QStringLiteral("Graphs"));
  SSTab1->addTab(limits, QStringLiteral("Limits"));
  SSTab1->addTab(unsafe, QStringLiteral("Unsafe"));
  SSTab1->addTab(SSTab3, QStringLiteral("Setup"));
  SSTab1->addTab(devicePage, QStringLiteral("Device"));
  layout->addWidget(SSTab1, 1);
  // The readings change every cycle: their pages repaint without the frames.
  for (QTabWidget* tabs : {SSTab1, SSTab3, graphs->SSTab2}) paintTabPagesThemselves(tabs);

  statusLines = new StatusLines(central);
  statusLines->placeBesideHeater(runFrame->LblSafetyProblem);
  layout->addWidget(statusLines);

  buildSafetyControls();
}

}  // namespace vyk
