// The main window's load and close, attached automation clients and the
// automation indicator.

#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>
#include <QCloseEvent>
#include <QDir>
#include <QGroupBox>
#include <QIcon>
#include <QPainter>
#include <cstdio>

#include "platform/folders.h"
#include "platform/free_image.h"
#include "platform/local_wait.h"
#include "platform/modal_dialog.h"
#include "platform/serial_port.h"
#include "station/station_core.h"
#include "controls/vyk_get_number.h"
#include "window/alarm_sound_device.h"
#include "window/cycle_view.h"
#include "window/form_automation.h"
#include "window/form_tray.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "window/panels.h"
#include "window/program_state.h"
#include "window/safety_view.h"
#include "window/settings_binding.h"
#include "window/settings_panel_view.h"
#include "window/shell_view.h"
#include "base/helpers.h"
#include "base/run_at_logon.h"
#include "settings/settings_engine.h"
#include "settings/settings_load.h"
#include "settings/settings_model.h"
#include "settings/settings_store.h"
#include "settings/settings_tables.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_initial_form.h"
#include "window/dialog_hosts.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {
namespace {

QIcon programIcon() {
  // A small cloud over a dark sky.
  QPixmap pm(32, 32);
  pm.fill(QColor(0, 0, 96));
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setBrush(Qt::white);
  p.setPen(Qt::NoPen);
  p.drawEllipse(QRectF(5, 13, 12, 11));
  p.drawEllipse(QRectF(11, 8, 14, 14));
  p.drawEllipse(QRectF(18, 14, 10, 10));
  p.drawRect(QRectF(10, 18, 14, 6));
  return QIcon(pm);
}

}  // namespace

VykNimbrelForm::VykNimbrelForm(QWidget* parent) : VykNimbrelForm(std::make_unique<ProgramState>(), nullptr, parent) {}

VykNimbrelForm::VykNimbrelForm(ProgramState& program, QWidget* parent) : VykNimbrelForm(nullptr, &program, parent) {}

VykNimbrelForm::VykNimbrelForm(std::unique_ptr<ProgramState> own, ProgramState* program, QWidget* parent)
    : QMainWindow(parent),
      ownProgram_(std::move(own)),
      program_(program ? *program : *ownProgram_),
      settings_(std::make_unique<SettingsModel>()),
      core_(std::make_unique<StationCore>(*settings_, sharedAlarmPlayer())),
      automation_(automation::makeFormAutomation(*this)) {
  setObjectName(QStringLiteral("VykNimbrelForm"));
  setWindowIcon(programIcon());
  // Every view is made with its panels before the settings are bound to the
  // controls; the views connect to the controls in the order below, which is
  // the order their handlers run in.
  const Panels panels = buildControls();
  buildSettingsPanel(panels);
  buildOutputViews(panels);
  buildSafetyView(panels);
  shell_ = std::make_unique<ShellView>(
      ShellView::Parts{.window = this, .station = &core_->station(), .cycle = &core_->cycle(), .alarms = &core_->alarms(),
                       .runFrame = panels.runFrame, .statusLines = panels.statusLines, .SSTab1 = panels.SSTab1,
                       .SSTab3 = panels.SSTab3, .setupDevice = panels.setupDevice,
                       .iconFiles = &core_->iconFiles(), .appTitle = &program_.AppTitle},
      ShellView::Host{
          .settings = [this]() -> SettingsModel& { return settingsModel(); },
          .ShowMessageBox = [this](const QString& text, int style, const QString& title) {
            return ShowMessageBox(text, style, title);
          },
          .ToggleCloudTempFactors = [this] { ToggleCloudTempFactors(); },
          .status = [this](const QString& text, qint32 colour) { core_->screen().ShowStatus(text, colour); },
          .status2 = [this](const QString& text, qint32 colour) { core_->screen().ShowStatus2(text, colour); },
          .restoreStartAtLogon = [this](bool ticked) { settingsPanel_->restoreStartAtLogon(ticked); },
          .fitScrolledPages =
              [this](bool first) {
                settingsPanel_->fitDevicePageScroll(first);
                graphsView_->fitGraphPageScroll(first);
              }});
  buildCycleView(panels);
  bindSettings();
  safetyView_->connectSettings(*settings_);
  connectOutputViews();
  cycleView_->connectControls();
}

void VykNimbrelForm::buildCycleView(const Panels& panels) {
  cycleView_ = std::make_unique<CycleView>(
      CycleView::Panels{*panels.runFrame, *panels.statusLines, *panels.devicePage}, *core_, *settings_,
      CycleView::Host{
          .settingsPanel = *settingsPanel_,
          .safety = *safetyView_,
          .outputs = *outputsView_,
          .graphs = *graphsView_,
          .shell = *shell_,
          .window = *this,
          .ShowMessageBox = [this](const QString& text, int style, const QString& title) {
            return ShowMessageBox(text, style, title);
          },
          .CloudTempSet = [this](bool show) { CloudTempSet(show); },
          .runFirstRunDialog =
              [this](platform::SerialPort& port) {
                VykInitialForm dialog(initialFormHost(*this), port);
                dialog.exec();
              },
          .imageLibraryInUse = [this] { return program_.FreeImageAvailable; },
          .setExitStatus = [this](int status) { program_.exitStatus = status; }});
}

VykNimbrelForm::~VykNimbrelForm() {
  // The shell watches every event of the application: it goes first, while
  // everything it reaches still stands.
  shell_.reset();
  if (closePending_) platform::LocalWait::allowWaits();
}

void VykNimbrelForm::Form_Load() {
  LoadingSettings_ = true;
  SettingsLoad& settings = settingsBinding().beginLoad();
  settingsPanel().connectConditionRules();
  outputsView_->connectRoleOptions();
  graphsView_->groupImageQuality();
  auto step = [&settings](const char* what, const std::function<void()>& body) { settings.step(what, body); };

  // The settings load runs its steps in order; the window does its own part
  // between them.
  SettingsLoad::Hooks hooks = settingsBinding().loadHooks();
  hooks.afterFreeImage = [this] { cycleView_->placeComPortWarning(); };
  hooks.afterStatsUniverse = [this, &settings] {
    MyDocumentsPath_ = platform::documentsFolder();
    settings.setParameter(kDocumentsFolderParameter, MyDocumentsPath_);
    // Found whatever its letter case; kept under the name it has there.
    const QString helpName = VykNimbrelBas::findFileInFolder(platform::programFolder(), QStringLiteral("Vyk_Nimbrel.chm"));
    if (!helpName.isEmpty()) shell_->HelpFile = JoinPath(platform::programFolder(), helpName);
  };
  hooks.afterOffsets = [this] {
    core_->iconFiles().setFolder(platform::generatedFilesFolder());
    setWindowTitle(program_.AppTitle.isEmpty() ? QStringLiteral("Vyk_Nimbrel") : program_.AppTitle);
  };
  hooks.position = [this, &settings] {
    const QScreen* s = screen() ? screen() : QGuiApplication::primaryScreen();
    const QSize screenSize = s ? s->geometry().size() : QSize();
    // The size the window is shown with (showing sizes an unsized window the same way).
    if (!testAttribute(Qt::WA_Resized)) adjustSize();
    const QSize size = frameGeometry().size();
    settings.setParameter(kCentredLeftParameter, (screenSize.width() - size.width()) * 15 / 2.0);
    settings.setParameter(kCentredTopParameter, (screenSize.height() - size.height()) * 15 / 2.0);
    settings.load(LoadStep::Position);
    // The window, fixed in size, opens wholly on the screen it opens on, as
    // a dialog does: a position stored on a larger screen or another screen
    // layout never leaves part of it (its buttons, its pages) out of reach.
    platform::keepWhollyOnScreen(*this);
  };
  hooks.afterUpdateMessage = [this] { CloudTempSet(settings_->flag(Setting::CloudTempFactor)); };
  hooks.afterPort = [this] { settingsPanel_->showLineSettings(device_.RS232Settings); };
  hooks.afterCommFile = [this] {
    TaggedCheckBox* box = safetyView_->setupAlarm().AlarmCom;
    if (!box->Tag.isEmpty()) safetyView_->SetAlarmIcons(box, true);
  };
  // The stored role, applied once whichever option was selected before (a
  // REMOTE role locks the relay mode at "Disabled"); it shows the network
  // folder of the role.
  hooks.afterRole = [this] { settingsPanel().NBRole_Click(outputsView_->setupNetwork().NBRole[0]->isChecked() ? 0 : 1); };
  // Ticking the box writes the entry again with the current program folder,
  // so a moved program starts from its new place. The start-at-log-on box
  // keeps its clear state until the run-at-log-on value is looked up here.
  hooks.beforeAutoStart = [this] {
    if (VykRegisterKeys::RunAtLogonExists(VykRegisterKeys::runAtLogonName()))
      settingsPanel_->tickStartAtLogon();
  };
  hooks.afterSqm = [this, step] {
    VykNimbrelBas::windowUp();
    show();
    repaint();
    step("icon file", [&] { shell_->writeIconFile(); });
    step("notification icon", [&] { shell_->addTrayIcon(); });
  };
  // The station's own steps go before the window's in their places.
  core_->addLoadSteps(settings, hooks);
  settings.run(hooks);
  LoadingSettings_ = false;
  settingsBinding().finishSettingsLoad();

  core_->cycle().TimerInitialization.setInterval(10);
  core_->cycle().TimerInitialization.start();
}



// Every close request comes here: the close button, the Exit menus, the
// unloads of the initialisation, SIGTERM and the session's end.
void VykNimbrelForm::closeEvent(QCloseEvent* event) {
  if (unloaded_) {  // shut down already: nothing runs or is saved twice
    event->accept();
    return;
  }
  if (platform::LocalWait::active()) {
    // Code under this request is waiting (for a person or the unit) and
    // uses this window when its wait returns. End every wait, and close
    // from the event loop once the last one has returned.
    event->ignore();
    if (!closePending_) {
      closePending_ = true;
      platform::LocalWait::afterLastWait(this, [this] {
        if (closePending_) close();
      });
    }
    platform::LocalWait::endAll();
    return;
  }
  // The close asked for during a wait is this one (or this one comes first).
  if (closePending_) {
    closePending_ = false;
    platform::LocalWait::allowWaits();
  }
  // The user's close is a way out of the field that holds the focus: a
  // field the user may not leave (a threshold out of its order) keeps the
  // window open. The system's order closes it whatever the field holds.
  if (!systemClose_) {
    auto* field = focusWidget() ? qobject_cast<VykGetNumber*>(focusWidget()->parentWidget()) : nullptr;
    if (field && field->textField() == focusWidget() && !field->leave()) {
      event->ignore();
      return;
    }
  }
  if (Form_QueryUnload()) {
    unloaded_ = true;
    VykNimbrelBas::windowClosed();
    event->accept();
  } else {
    event->ignore();
  }
}

bool VykNimbrelForm::closeOnSystemOrder() {
  systemClose_ = true;
  return close() || closePending_;
}

bool VykNimbrelForm::Form_QueryUnload() {
  // The core closes the station in its order; the window adds its own steps
  // where they belong.
  StationCore::CloseHooks hooks;
  hooks.afterDeviceStop = [this] {
    if (isMinimized()) shell_->mPopRestore_Click();
  };
  hooks.stopTimers = [this] {
    for (QTimer* t : findChildren<QTimer*>()) t->stop();
  };
  hooks.saveSettings = [this] { saveSettingsAtClose(false); };
  hooks.released = [this] {
    shell_->removeTrayIcon();
    if (program_.FreeImageAvailable) platform::FreeImageLibrary::deinitialise();
  };
  // Attached clients keep the program open against the close button.
  if (core_->closeStation(systemClose_, hooks).refuse) {
    if (isMinimized()) shell_->mPopRestore_Click();
    ShowMessageBox(QStringLiteral("There are other users present - cannot UNLOAD"), kStyleOk, QStringLiteral("Warning"));
    return false;
  }
  emit unloaded();
  return true;
}

void VykNimbrelForm::saveSettingsAtClose(bool asLastMoved) {
  if (settingsBinding().loadCompleted()) {
    settingsBinding().saveSettings(asLastMoved ? SettingsBinding::Position::AsLastMoved : SettingsBinding::Position::AskWindow);
  } else if (settingsBinding().hasStore()) {
    std::fprintf(stderr, "Vyk_Nimbrel: settings not saved: the load did not complete\n");
  }
}

void VykNimbrelForm::closeOnLostDisplay() {
  if (unloaded_) return;
  unloaded_ = true;
  // Whatever waits (a box, a dialog, the unit's answer) never resumes: the
  // process ends after this close. Nothing may paint from here on, since a
  // paint talks to the display: repaint() does nothing while updates are off.
  for (QWidget* w : QApplication::topLevelWidgets()) w->setUpdatesEnabled(false);
  std::fprintf(stderr, "Vyk_Nimbrel: the display went away: the program closes as on SIGTERM, then ends\n");
  // The window's own steps that show, restore or remove something on the
  // display are left out: restoring a minimised window, the notification icon.
  StationCore::CloseHooks hooks;
  hooks.stopTimers = [this] {
    for (QTimer* t : findChildren<QTimer*>()) t->stop();
  };
  hooks.saveSettings = [this] { saveSettingsAtClose(true); };
  hooks.released = [this] {
    if (program_.FreeImageAvailable) platform::FreeImageLibrary::deinitialise();
  };
  // The system's order: attached clients do not hold it.
  core_->closeStation(true, hooks);
}



// ---- Helpers -----------------------------------------------------------

int VykNimbrelForm::ShowMessageBox(const QString& text, int style, const QString& title) {
  return vyk::ShowMessageBox(this, text, style, title, &exchange_.VykMsgReply);
}



}  // namespace vyk
