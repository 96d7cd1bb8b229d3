// Run at log-on, the notification-area icon, the menus, keys and help, the
// window's state changes and the three small dialogs.

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>

#include "dialogs/vyk_about.h"
#include "dialogs/vyk_legend.h"
#include "dialogs/vyk_temp_limits.h"
#include "measure/device_commands.h"
#include "platform/folders.h"
#include "platform/modal_dialog.h"
#include "base/app_title.h"
#include "window/form_tray.h"
#include "base/helpers.h"
#include "base/menu_rules.h"
#include "base/run_at_logon.h"
#include "base/tray_icon_file.h"
#include "controls/vyk_error.h"
#include "window/vyk_nimbrel_bas.h"
#include "settings/settings_model.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {
namespace {

class SystemTray : public TrayHost {
 public:
  explicit SystemTray(QObject* owner) : icon_(owner) {
    QObject::connect(&icon_, &QSystemTrayIcon::activated, &icon_, [this](QSystemTrayIcon::ActivationReason r) {
      if (!clicked) return;
      // The context menu itself opens through the icon's own menu.
      if (r == QSystemTrayIcon::Trigger) clicked(Click::LeftRelease);
      else if (r == QSystemTrayIcon::DoubleClick) clicked(Click::DoubleClick);
      else if (r == QSystemTrayIcon::Context) clicked(Click::RightRelease);
    });
  }
  void setIcon(const QIcon& icon) override { icon_.setIcon(icon); }
  void setToolTip(const QString& tip) override { icon_.setToolTip(tip); }
  void setMenu(QMenu* menu) override { icon_.setContextMenu(menu); }
  void show() override { icon_.show(); }
  void hide() override { icon_.hide(); }

 private:
  QSystemTrayIcon icon_;
};

int shiftStateOf(Qt::KeyboardModifiers m) {
  int s = 0;
  if (m & Qt::ShiftModifier) s |= kShiftKey;
  if (m & Qt::ControlModifier) s |= kCtrlKey;
  if (m & Qt::AltModifier) s |= kAltKey;
  return s;
}

// The key code the handlers know (the platform's virtual key codes), or 0.
int keyCodeOf(const QKeyEvent* e) {
  const int k = e->key();
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return kKeyF1 + (k - Qt::Key_F1);
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return k;  // 65..90
  // The digit keys of the main keyboard (not the keypad); with Shift held
  // the key reports its shifted sign, so the scan code's digit is taken.
  if (e->modifiers() & Qt::KeypadModifier) return 0;
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return k;
  return 0;
}

}  // namespace

TrayHost::Factory& TrayHost::factory() {
  static Factory f = [](QObject* owner) -> std::unique_ptr<TrayHost> {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return std::make_unique<SystemTray>(owner);
  };
  return f;
}

// ---- Run at log-on ----------------------------------------------------------

QString VykNimbrelForm::runAtLogonName() { return QStringLiteral("Vyk_Nimbrel"); }

QString VykNimbrelForm::runAtLogonCommand() {
  const QString exe = QCoreApplication::applicationFilePath();
  const QString name = exe.isEmpty() ? runAtLogonName() : QFileInfo(exe).completeBaseName();
  return JoinPath(platform::programFolder(), name);
}

void VykNimbrelForm::CheckStartApp_Click() {
  const QSignalBlocker quiet(setupDevice->CheckStartApp);  // putting the box back starts no other attempt
  if (setupDevice->CheckStartApp->checkState() == Qt::Checked) {
    if (!VykRegisterKeys::AddRunAtLogon(runAtLogonName(), runAtLogonCommand())) {
      setupDevice->CheckStartApp->setCheckState(Qt::Unchecked);
      ShowMessageBox(QStringLiteral("Could not register the program to start automatically"), kStyleOk, windowTitle());
    }
  } else if (!VykRegisterKeys::RemoveRunAtLogon(runAtLogonName())) {
    setupDevice->CheckStartApp->setCheckState(Qt::Checked);
    ShowMessageBox(QStringLiteral("Could not deregister the program to start automatically"), kStyleOk, windowTitle());
  }
}

// ---- Notification-area icon -------------------------------------------------

void VykNimbrelForm::showProgramTrayIcon() {
  trayTip = VykNimbrelBas::AppTitle.isEmpty() ? windowTitle() : VykNimbrelBas::AppTitle;
  trayPictureIsProgram_ = true;
  if (!tray_) return;
  tray_->setIcon(windowIcon());
  tray_->setToolTip(trayTip);
}

void VykNimbrelForm::UpdateTrayIcon() {
  if (isMinimized()) {
    const ColourRef c = runFrame->BarCloud[2] ? backColourRef(runFrame->BarCloud[2]) : kColourLightGrey;
    if (c == TrayIconColour && TrayDefaultIcon) return;
    TrayIconColour = c;
    if (c == kColourLightGrey) {
      TrayDefaultIcon = true;
      showProgramTrayIcon();
      return;
    }
    // The coloured glyph is made in memory: no icon file in a folder that
    // may be read-only or shared.
    QPixmap picture;
    if (!picture.loadFromData(VykNimbrelBas::IconFileBytes(c), "ICO")) {
      // Without the icon reader the same glyph is painted directly.
      QImage image(32, 32, QImage::Format_RGB32);
      const QStringList& rows = VykNimbrelBas::IconGlyphRows();
      for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 32; ++x)
          image.setPixelColor(x, 31 - y, rows.at(y).at(x) == QLatin1Char('1') ? colorFromRef(c) : QColor(Qt::black));
      picture = QPixmap::fromImage(image);
    }
    auto caption = [](const std::array<QLabel*, 3>& bar) { return bar[2] ? bar[2]->text() : QString(); };
    trayTip = VykNimbrelBas::ConditionsTip(caption(runFrame->BarCloud), caption(runFrame->BarRain), caption(runFrame->BarDay)).left(63);
    trayPictureIsProgram_ = false;
    if (tray_) {
      tray_->setIcon(QIcon(picture));
      tray_->setToolTip(trayTip);
    }
  } else if (!TrayDefaultIcon) {
    TrayDefaultIcon = true;
    showProgramTrayIcon();
  }
}

void VykNimbrelForm::trayClicked(int click) {
  switch (static_cast<TrayHost::Click>(click)) {
    case TrayHost::Click::LeftRelease:
      update();
      break;
    case TrayHost::Click::DoubleClick:
      if (isMinimized() || isMaximized() || isHidden()) {
        mPopRestore_Click();
      } else if (QApplication::activeWindow() == this || QApplication::activeWindow() == nullptr) {
        mPopMinimize_Click();
      }
      break;
    case TrayHost::Click::RightRelease:
      // The icon opens its menu itself; the window comes forward first.
      if (isVisible()) {
        raise();
        activateWindow();
      }
      break;
  }
}

// ---- Menus ------------------------------------------------------------------

void VykNimbrelForm::UpdateMenus() {
  const MenuState s = menuStateFor(station.run.COMNoUsers, station.run.IsRunning, isMinimized(), tray_ != nullptr);
  menus.mPopRestore->setEnabled(s.restoreEnabled);
  menus.mPopMinimize->setEnabled(s.minimizeEnabled);
  if (s.hideWindow && isVisible()) QTimer::singleShot(0, this, [this] {
      if (isMinimized() && tray_) hide();
    });
  for (QAction* a : {menus.mPopStart, menus.mnuStart}) a->setVisible(s.startVisible);
  for (QAction* a : {menus.mPopStop, menus.mnuStop}) a->setVisible(s.stopVisible);
  for (QAction* a : {menus.mSep0, menus.mSep1}) a->setVisible(s.separatorsVisible);
  for (QAction* a : {menus.mPopExit, menus.mnuExit}) a->setEnabled(s.exitEnabled);
}

void VykNimbrelForm::mnuStart_Click() { mPopStart_Click(); }
void VykNimbrelForm::mnuStop_Click() { mPopStop_Click(); }
void VykNimbrelForm::mPopStart_Click() { ButtSTART_Click(); }
void VykNimbrelForm::mPopStop_Click() { ButtStop_Click(); }
void VykNimbrelForm::mPopMinimize_Click() { showMinimized(); }

void VykNimbrelForm::mnuHelp1_Click() {
  HelpFromMenu = 1;
  QTimer::singleShot(0, this, [this] { Form_KeyDown(kKeyF1, 0); });
}

void VykNimbrelForm::mnuAbout_Click() {
  VykAbout about(VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION, this);
  about.adjustSize();
  const QRect main = frameGeometry();
  about.move(main.left() + (main.width() - about.width()) / 2, main.top() + (main.height() - about.height()) / 2);
  platform::execModal(about);
}

// ---- Keys and help ----------------------------------------------------------

int VykNimbrelForm::mainTabRole() const { return SSTab1 ? SSTab1->currentIndex() : -1; }

int VykNimbrelForm::setupTabRole() const {
  return SSTab3 && SSTab3->currentIndex() >= 0 ? SSTab3->currentIndex() : kSetupDevice;
}

void VykNimbrelForm::Form_KeyDown(int keyCode, int shift) {
  if (keyCode != kKeyF1) {
    RunShortcut(keyCode, shift);
    return;
  }
  const int number = helpContextNumber(HelpFromMenu == 1, mainTabRole(), setupTabRole());
  HelpFromMenu = 0;
  HelpContextID = number;
  if (HelpFile.isEmpty()) {
    ShowStatus(QStringLiteral("No help file in the program folder"), kColourRed);
    return;
  }
  if (hooks.openHelp) hooks.openHelp(HelpFile, number);
}

// A shortcut acts when its key goes down, with the shift keys held then. On
// the key's release the shift keys may already be up: a quick Ctrl+W lets go
// of Ctrl with the W, and its release carries no Ctrl.
void VykNimbrelForm::RunShortcut(int keyCode, int shift) {
  ShortcutContext context;
  context.mainTab = mainTabRole();
  context.setupTab = setupTabRole();
  context.running = station.run.IsRunning;
  context.master = setupNetwork->NBRole[0]->isChecked();
  context.relayDisabled = unsafe->SWRole[1]->isChecked();
  switch (shortcutFor(keyCode, shift, context)) {
    case ShortcutAction::None:
      break;
    case ShortcutAction::Reinitialise:
      // One initialisation at a time: while one waits for the user or the
      // unit, another Shift+F5 is refused and changes nothing.
      if (cycle().initializationRunning()) {
        ShowStatus(QStringLiteral("Initialisation already under way"), kColourRed);
        break;
      }
      station.run.DeviceInitialized = 3;
      TimerInitialization_Timer();
      break;
    case ShortcutAction::RefuseWhileRunning:
      ShowMessageBox(mustStopDeviceText(), kStyleOk, windowTitle());
      break;
    case ShortcutAction::ToggleFactors:
      ToggleCloudTempFactors();
      break;
    case ShortcutAction::QueueSafeRelay:
      deviceLink().QueueCommand(QStringLiteral("G"));
      break;
    case ShortcutAction::QueueUnsafeRelay:
      deviceLink().QueueCommand(QStringLiteral("H"));
      break;
  }
}

bool VykNimbrelForm::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    // Every key typed in this window, seen once: at the widget that has the
    // focus, or at the window itself when nothing in it has.
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus && focus->window() == this ? w == focus : w == this;
    auto* key = static_cast<QKeyEvent*>(event);
    if (first && w->window() == this && !key->isAutoRepeat()) {
      const int code = keyCodeOf(key);
      if (code != 0 && type == QEvent::KeyPress) Form_KeyDown(code, shiftStateOf(key->modifiers()));
    }
  }
  if (watched == statusLines->StatusBar2 && type == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    const int button = m->button() == Qt::LeftButton ? 1 : m->button() == Qt::RightButton ? 2
                                                         : m->button() == Qt::MiddleButton ? 4 : 0;
    StatusBar2_MouseUp(button, shiftStateOf(m->modifiers()), m->position().x() * 15, m->position().y() * 15);
  }
  return QMainWindow::eventFilter(watched, event);
}

void VykNimbrelForm::SSTab1_Click(int) {
  ShowStatus(QStringLiteral(" "), kColourDarkBlue);
  ShowStatus2(QStringLiteral(" "), kColourDarkBlue);
}

void VykNimbrelForm::StatusBar2_MouseUp(int button, int, float, float) {
  if (button == 2) ShowLegend();
}

void VykNimbrelForm::ShowLegend() {
  VykLegend legend(this);
  legend.adjustSize();
  const QRect inner = geometry();
  legend.move(inner.left() + (inner.width() - legend.width()) / 2, inner.top() + (inner.height() - legend.height()) / 2);
  platform::execModal(legend);
}

bool VykNimbrelForm::ShowTempLimits() {
  double graphMax = exchange.GraphTempMax;
  double graphMin = exchange.GraphTempMin;
  VykTempLimForm dialog(this, graphMax, graphMin);
  if (platform::execModal(dialog) != QDialog::Accepted) return false;
  settingsModel().setValue(QStringLiteral("GraphTempMax"), graphMax);
  settingsModel().setValue(QStringLiteral("GraphTempMin"), graphMin);
  return true;
}

// ---- Window state -----------------------------------------------------------

void VykNimbrelForm::changeEvent(QEvent* event) {
  QMainWindow::changeEvent(event);
  if (event->type() == QEvent::WindowStateChange && firstLayoutDone_) Form_Resize();
}

void VykNimbrelForm::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (!firstLayoutDone_) Form_Resize();
}

void VykNimbrelForm::Form_Resize() {
  if (isMinimized()) {
    // Hidden only when the icon can bring it back.
    if (tray_ && isVisible()) QTimer::singleShot(0, this, [this] {
        if (isMinimized() && tray_) hide();
      });
  } else {
    // The two scrolled panels, in window units (twips, 15 to the pixel).
    QScrollBar* v = setupDevice->VScrol;
    const int innerHeight = setupDevice->scroller->PicFrame->contentsRect().height() * 15;
    v->setRange(15, std::max(15, setupDevice->scroller->Picture3->height() * 15 - innerHeight));
    v->setSingleStep(15);
    v->setPageStep(300);
    // One click on the bar or its arrows moves straight to one end.
    QScrollBar* h = setupGraph->HScrol;
    h->setRange(15, kGraphPanelScrollEnd);
    h->setSingleStep(kGraphPanelScrollEnd);
    h->setPageStep(kGraphPanelScrollEnd);
    if (!firstLayoutDone_) {
      v->setValue(layoutState.SavedVScrollPos);
      h->setValue(layoutState.SavedHScrollPos);
      // From here on the bars' positions are what the close writes back: a
      // stored position out of a bar's range becomes the one the bar took.
      settingsModel().setValue(QStringLiteral("SavedVScrollPos"), v->value());
      settingsModel().setValue(QStringLiteral("SavedHScrollPos"), h->value());
      setupDevice->scroller->follow();
      setupGraph->scroller->follow();
      connect(v, &QScrollBar::valueChanged, this,
              [this](int value) { settingsModel().setValue(QStringLiteral("SavedVScrollPos"), value); });
      connect(h, &QScrollBar::valueChanged, this,
              [this](int value) { settingsModel().setValue(QStringLiteral("SavedHScrollPos"), value); });
    }
    if (!isVisible()) show();
  }
  TrayDefaultIcon = false;
  if (!firstLayoutDone_) {
    firstLayoutDone_ = true;
    // A window of fixed size: the size it is first shown with.
    if (!isMinimized()) setFixedSize(size());
  } else {
    UpdateTrayIcon();
  }
  UpdateMenus();
}

void VykNimbrelForm::buildShellControls() {
  hooks.openHelp = [](const QString& file, int) { QDesktopServices::openUrl(QUrl::fromLocalFile(file)); };
  qApp->installEventFilter(this);
  connect(SSTab1, &QTabWidget::currentChanged, this, [this](int) { SSTab1_Click(0); });
  connect(setupDevice->CheckStartApp, &QCheckBox::stateChanged, this, [this](int) { CheckStartApp_Click(); });
}

}  // namespace vyk
