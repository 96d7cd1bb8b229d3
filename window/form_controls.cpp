// The main window's controls and menus.

#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QVBoxLayout>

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

  SSTab1 = named(new QTabWidget(central), QStringLiteral("SSTab1"));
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
  SSTab3 = named(new QTabWidget, QStringLiteral("SSTab3"));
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

  statusLines = new StatusLines(central);
  statusLines->placeBesideHeater(runFrame->LblSafetyProblem);
  layout->addWidget(statusLines);

  buildMenus();
  buildSafetyControls();
  buildOutputsControls();
  buildGraphsControls();
  buildShellControls();
  buildSettingsPanelControls();
}

void VykNimbrelForm::buildMenus() {
  auto action = [this](QMenu* menu, const char* caption, const char* name, void (VykNimbrelForm::*handler)()) {
    QAction* a = menu->addAction(QString::fromLatin1(caption));
    a->setObjectName(QString::fromLatin1(name));
    if (handler) connect(a, &QAction::triggered, this, handler);
    return a;
  };
  auto separator = [](QMenu* menu, const char* name) {
    QAction* a = menu->addSeparator();
    a->setObjectName(QString::fromLatin1(name));
    return a;
  };
  QMenu* file = menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  menus.mnuStart = action(file, "&Start", "mnuStart", &VykNimbrelForm::mnuStart_Click);
  menus.mnuStop = action(file, "S&top", "mnuStop", &VykNimbrelForm::mnuStop_Click);
  menus.mSep0 = separator(file, "mSep0");
  menus.mnuExit = action(file, "E&xit", "mnuExit", &VykNimbrelForm::mnuExit_Click);
  QMenu* help = menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  menus.mnuHelp1 = action(help, "&Contents ...", "mnuHelp1", &VykNimbrelForm::mnuHelp1_Click);
  separator(help, "mSep3");
  menus.mnuAbout = action(help, "&About", "mnuAbout", &VykNimbrelForm::mnuAbout_Click);

  // The notification-area icon's pop-up menu.
  menus.mPop = new QMenu(QStringLiteral("&SysTray"), this);
  menus.mPop->setObjectName(QStringLiteral("mPopupSys"));
  menus.mPopStart = action(menus.mPop, "&Start", "mPopStart", &VykNimbrelForm::mPopStart_Click);
  menus.mPopStop = action(menus.mPop, "S&top", "mPopStop", &VykNimbrelForm::mPopStop_Click);
  menus.mSep1 = separator(menus.mPop, "mSep1");
  menus.mPopRestore = action(menus.mPop, "&Restore", "mPopRestore", &VykNimbrelForm::mPopRestore_Click);
  menus.mPopMinimize = action(menus.mPop, "&Minimize", "mPopMinimize", &VykNimbrelForm::mPopMinimize_Click);
  separator(menus.mPop, "mSep2");
  menus.mPopExit = action(menus.mPop, "&Exit", "mPopExit", &VykNimbrelForm::mPopExit_Click);
}

}  // namespace vyk
