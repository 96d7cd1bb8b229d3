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

VykNimbrelForm::Panels VykNimbrelForm::buildControls() {
  auto* central = new QWidget(this);
  auto* layout = new QVBoxLayout(central);
  layout->setContentsMargins(4, 2, 4, 2);
  layout->setSpacing(2);
  setCentralWidget(central);

  // The run frame on top, the tab sets, the status lines at the foot: the
  // run frame and the status lines stay in sight whatever tab is chosen.
  Panels p;
  p.runFrame = new RunFrame(central);
  layout->addWidget(p.runFrame);

  p.SSTab1 = named(new SteadyTabWidget(central), QStringLiteral("SSTab1"));
  p.SSTab1->setUsesScrollButtons(false);
  p.setupDevice = new SetupDevicePanel;
  p.setupGraph = new SetupGraphPanel;
  p.limits = new LimitsPanel(p.setupGraph->Label7, p.setupDevice->Label8);
  auto* sensor = new SensorPanel(*p.runFrame, p.limits->Label16);
  p.graphs = new GraphsPanel(p.limits->Label16);
  p.unsafe = new UnsafePanel;
  p.setupAlarm = new SetupAlarmPanel;
  p.setupNetwork = new SetupNetworkPanel;
  p.setupScript = new SetupScriptPanel;
  p.devicePage = new DevicePanel;
  p.SSTab3 = named(new SteadyTabWidget, QStringLiteral("SSTab3"));
  p.SSTab3->setUsesScrollButtons(false);
  p.SSTab3->addTab(p.setupDevice, QStringLiteral("Device"));
  p.SSTab3->addTab(p.setupGraph, QStringLiteral("Graph"));
  p.SSTab3->addTab(p.setupAlarm, QStringLiteral("Alarm"));
  p.SSTab3->addTab(p.setupNetwork, QStringLiteral("Network"));
  p.SSTab3->addTab(p.setupScript, QStringLiteral("Script"));
  p.SSTab1->addTab(sensor, QStringLiteral("Sensor"));
  p.SSTab1->addTab(p.graphs, QStringLiteral("Graphs"));
  p.SSTab1->addTab(p.limits, QStringLiteral("Limits"));
  p.SSTab1->addTab(p.unsafe, QStringLiteral("Unsafe"));
  p.SSTab1->addTab(p.SSTab3, QStringLiteral("Setup"));
  p.SSTab1->addTab(p.devicePage, QStringLiteral("Device"));
  layout->addWidget(p.SSTab1, 1);
  // The readings change every cycle: their pages repaint without the frames.
  for (QTabWidget* tabs : {p.SSTab1, p.SSTab3, p.graphs->SSTab2}) paintTabPagesThemselves(tabs);

  p.statusLines = new StatusLines(central);
  p.statusLines->placeBesideHeater(p.runFrame->LblSafetyProblem);
  layout->addWidget(p.statusLines);
  return p;
}

}  // namespace vyk
