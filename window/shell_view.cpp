// The window's shell: run at log-on, the notification-area icon, the menus,
// keys and help, the window's state changes and the three small dialogs.

#include "window/shell_view.h"

#include <QAction>
#include <QBuffer>
#include <QApplication>
#include <QDesktopServices>
#include <QCheckBox>
#include <QFileInfo>
#include <QImageWriter>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTabWidget>
#include <QTimer>
#include <QUrl>
#include <cstdio>

#include "dialogs/vyk_about.h"
#include "dialogs/vyk_legend.h"
#include "dialogs/vyk_temp_limits.h"
#include "outputs/icon_files.h"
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
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_cycle.h"
#include "window/form_state.h"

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

}  // namespace

TrayHost::Factory& TrayHost::factory() {
  static Factory f = [](QObject* owner) -> std::unique_ptr<TrayHost> {
    if (!QSystemTrayIcon::isSystemTrayAvailable()) return nullptr;
    return std::make_unique<SystemTray>(owner);
  };
  return f;
}

// ---- Run at log-on ----------------------------------------------------------

void ShellView::CheckStartApp_Click() {
  QCheckBox* box = parts_.setupDevice->CheckStartApp;
  const VykRegisterKeys::RunAtLogonOutcome outcome = VykRegisterKeys::applyRunAtLogon(
      box->checkState() == Qt::Checked, VykRegisterKeys::runAtLogonName(),
      VykRegisterKeys::runAtLogonCommand(platform::programFolder(), QCoreApplication::applicationFilePath()));
  if (outcome.failure.isEmpty()) return;
  host_.restoreStartAtLogon(outcome.ticked);  // putting the box back starts no other attempt
  host_.ShowMessageBox(outcome.failure, kStyleOk, window_.windowTitle());
}

// ---- Notification-area icon -------------------------------------------------

void ShellView::showProgramTrayIcon() {
  trayTip = parts_.appTitle->isEmpty() ? window_.windowTitle() : *parts_.appTitle;
  if (!tray_) return;
  tray_->setIcon(window_.windowIcon());
  tray_->setToolTip(trayTip);
}

void ShellView::UpdateTrayIcon() {
  const ColourRef c = parts_.runFrame->BarCloud[2] ? backColourRef(parts_.runFrame->BarCloud[2]) : kColourLightGrey;
  switch (VykNimbrelBas::trayPictureFor(trayIcon, window_.isMinimized(), c)) {
    case VykNimbrelBas::TrayPicture::Keep:
      return;
    case VykNimbrelBas::TrayPicture::Program:
      showProgramTrayIcon();
      return;
    case VykNimbrelBas::TrayPicture::Coloured:
      break;
  }
  // The coloured glyph is made in memory: no icon file in a folder that
  // may be read-only or shared.
  QPixmap picture;
  if (!picture.loadFromData(VykNimbrelBas::iconFileBytes(c), "ICO")) {
    // Without the icon reader the same glyph is painted directly.
    QImage image(32, 32, QImage::Format_RGB32);
    const QStringList& rows = VykNimbrelBas::iconGlyphRows();
    for (int y = 0; y < 32; ++y)
      for (int x = 0; x < 32; ++x)
        image.setPixelColor(x, 31 - y, rows.at(y).at(x) == QLatin1Char('1') ? colorFromRef(c) : QColor(Qt::black));
    picture = QPixmap::fromImage(image);
  }
  auto caption = [](const std::array<QLabel*, 3>& bar) { return bar[2] ? bar[2]->text() : QString(); };
  trayTip = VykNimbrelBas::conditionsTip(caption(parts_.runFrame->BarCloud), caption(parts_.runFrame->BarRain),
                                         caption(parts_.runFrame->BarDay));
  if (tray_) {
    tray_->setIcon(QIcon(picture));
    tray_->setToolTip(trayTip);
  }
}

void ShellView::trayClicked(int click) {
  switch (static_cast<TrayHost::Click>(click)) {
    case TrayHost::Click::LeftRelease:
      window_.update();
      break;
    case TrayHost::Click::DoubleClick:
      switch (VykNimbrelBas::trayDoubleClickFor(window_.isMinimized() || window_.isMaximized() || window_.isHidden(),
                                                QApplication::activeWindow() == &window_ || !QApplication::activeWindow())) {
        case VykNimbrelBas::TrayDoubleClick::Restore: mPopRestore_Click(); break;
        case VykNimbrelBas::TrayDoubleClick::Minimise: mPopMinimize_Click(); break;
        case VykNimbrelBas::TrayDoubleClick::None: break;
      }
      break;
    case TrayHost::Click::RightRelease:
      // The icon opens its menu itself; the window comes forward first.
      if (window_.isVisible()) {
        window_.raise();
        window_.activateWindow();
      }
      break;
  }
}

void ShellView::addTrayIcon() {
  // Without a notification area there is no icon, and minimising keeps the
  // window reachable.
  tray_ = TrayHost::factory()(&window_);
  if (!tray_) return;
  tray_->clicked = [this](TrayHost::Click click) { trayClicked(static_cast<int>(click)); };
  tray_->setMenu(menus.mPop);
  showProgramTrayIcon();
  tray_->show();
}

void ShellView::removeTrayIcon() {
  if (!tray_) return;
  tray_->hide();
  tray_.reset();
}

void ShellView::writeIconFile() {
  const QImage image = window_.windowIcon().pixmap(32, 32).toImage();
  auto encoded = [&image](const char* format) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    return QImageWriter(&buffer, format).write(image) ? bytes : QByteArray();
  };
  // Without an icon plug-in the file is a PNG image under the same name.
  QByteArray bytes = encoded("ico");
  if (bytes.isEmpty()) bytes = encoded("png");
  if (bytes.isEmpty()) {
    std::fprintf(stderr, "Vyk_Nimbrel: the program's icon could not be encoded\n");
    return;
  }
  QString error;
  if (!parts_.iconFiles->write(bytes, &error)) std::fprintf(stderr, "Vyk_Nimbrel: %s\n", qPrintable(error));
}

// ---- Menus ------------------------------------------------------------------

void ShellView::UpdateMenus() {
  const MenuState s = menuStateFor(station_.run.COMNoUsers, station_.run.IsRunning, window_.isMinimized(), tray_ != nullptr);
  menus.mPopRestore->setEnabled(s.restoreEnabled);
  menus.mPopMinimize->setEnabled(s.minimizeEnabled);
  if (s.hideWindow && window_.isVisible()) QTimer::singleShot(0, this, [this] {
      if (window_.isMinimized() && tray_) window_.hide();
    });
  for (QAction* a : {menus.mPopStart, menus.mnuStart}) a->setVisible(s.startVisible);
  for (QAction* a : {menus.mPopStop, menus.mnuStop}) a->setVisible(s.stopVisible);
  for (QAction* a : {menus.mSep0, menus.mSep1}) a->setVisible(s.separatorsVisible);
  for (QAction* a : {menus.mPopExit, menus.mnuExit}) a->setEnabled(s.exitEnabled);
}

void ShellView::mnuStart_Click() { mPopStart_Click(); }
void ShellView::mnuStop_Click() { mPopStop_Click(); }
void ShellView::mPopStart_Click() { cycle_.ButtSTART_Click(); }
void ShellView::mPopStop_Click() { cycle_.ButtStop_Click(); }
void ShellView::mPopMinimize_Click() { window_.showMinimized(); }
void ShellView::mnuExit_Click() { window_.close(); }
void ShellView::mPopExit_Click() { window_.close(); }

void ShellView::mPopRestore_Click() {
  window_.setWindowState(window_.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized));
  window_.showNormal();
  window_.raise();
  window_.activateWindow();
}

void ShellView::mnuHelp1_Click() {
  HelpFromMenu = 1;
  QTimer::singleShot(0, this, [this] { Form_KeyDown(kKeyF1, 0); });
}

void ShellView::mnuAbout_Click() {
  VykAbout about(VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION, &window_);
  about.adjustSize();
  const QRect main = window_.frameGeometry();
  about.move(main.left() + (main.width() - about.width()) / 2, main.top() + (main.height() - about.height()) / 2);
  platform::execModal(about);
}

// ---- Keys and help ----------------------------------------------------------

int ShellView::mainTabRole() const { return parts_.SSTab1 ? parts_.SSTab1->currentIndex() : -1; }

int ShellView::setupTabRole() const {
  return parts_.SSTab3 && parts_.SSTab3->currentIndex() >= 0 ? parts_.SSTab3->currentIndex() : kSetupDevice;
}

void ShellView::Form_KeyDown(int keyCode, int shift) {
  if (keyCode != kKeyF1) {
    runShortcut(keyCode, shift);
    return;
  }
  const int number = helpContextNumber(HelpFromMenu == 1, mainTabRole(), setupTabRole());
  HelpFromMenu = 0;
  HelpContextID = number;
  if (HelpFile.isEmpty()) {
    host_.status(QStringLiteral("No help file in the program folder"), kColourRed);
    return;
  }
  // Said where a missing help file is said: a help file that no viewer
  // opens would otherwise leave the window as it was.
  if (openHelp_ && !openHelp_(HelpFile, number))
    host_.status(QStringLiteral("No viewer opens the help file ") + QFileInfo(HelpFile).fileName(), kColourRed);
}

// A shortcut acts when its key goes down, with the shift keys held then. On
// the key's release the shift keys may already be up: a quick Ctrl+W lets go
// of Ctrl with the W, and its release carries no Ctrl.
void ShellView::runShortcut(int keyCode, int shift) {
  ShortcutContext context;
  context.mainTab = mainTabRole();
  context.setupTab = setupTabRole();
  context.running = station_.run.IsRunning;
  context.master = settings().flag(Setting::NBRole_0);
  context.relayDisabled = settings().flag(Setting::SWRole_1);
  // The key picks the command; the core's module carries it out.
  switch (shortcutFor(keyCode, shift, context)) {
    case ShortcutAction::None:
      break;
    case ShortcutAction::Reinitialise:
      if (cycle_.reinitialise() == StationCycle::Reinitialisation::RefusedRunning)
        host_.ShowMessageBox(mustStopDeviceText(), kStyleOk, window_.windowTitle());
      break;
    case ShortcutAction::RefuseWhileRunning:
      host_.ShowMessageBox(mustStopDeviceText(), kStyleOk, window_.windowTitle());
      break;
    case ShortcutAction::ToggleFactors:
      if (host_.ToggleCloudTempFactors) host_.ToggleCloudTempFactors();
      break;
    case ShortcutAction::QueueSafeRelay:
      parts_.alarms->queueRelayCommand(true);
      break;
    case ShortcutAction::QueueUnsafeRelay:
      parts_.alarms->queueRelayCommand(false);
      break;
  }
}

bool ShellView::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == &window_) {
    // The window's first showing lays it out; a state change after that
    // (minimised, restored) hides it into the icon or brings it back.
    if (type == QEvent::Show && !firstLayoutDone_) Form_Resize();
    else if (type == QEvent::WindowStateChange && firstLayoutDone_) Form_Resize();
  }
  if ((type == QEvent::KeyPress || type == QEvent::KeyRelease) && watched->isWidgetType()) {
    auto* w = static_cast<QWidget*>(watched);
    // Every key typed in this window, seen once: at the widget that has the
    // focus, or at the window itself when nothing in it has.
    QWidget* focus = QApplication::focusWidget();
    const bool first = focus && focus->window() == &window_ ? w == focus : w == &window_;
    auto* key = static_cast<QKeyEvent*>(event);
    if (first && w->window() == &window_ && !key->isAutoRepeat()) {
      const int code = keyCodeFor(key->key(), key->modifiers().testFlag(Qt::KeypadModifier));
      if (code != 0 && type == QEvent::KeyPress) Form_KeyDown(code, shiftStateFor(key->modifiers().toInt()));
    }
  }
  if (watched == parts_.statusLines->StatusBar2 && type == QEvent::MouseButtonRelease) {
    auto* m = static_cast<QMouseEvent*>(event);
    StatusBar2_MouseUp(mouseButtonFor(m->button()), shiftStateFor(m->modifiers().toInt()), m->position().x() * 15,
                       m->position().y() * 15);
  }
  return false;
}

void ShellView::SSTab1_Click(int) {
  host_.status(QStringLiteral(" "), kColourDarkBlue);
  host_.status2(QStringLiteral(" "), kColourDarkBlue);
}

void ShellView::StatusBar2_MouseUp(int button, int, float, float) {
  if (button == 2) showLegend();
}

void ShellView::showLegend() {
  VykLegend legend(&window_);
  legend.adjustSize();
  const QRect inner = window_.geometry();
  legend.move(inner.left() + (inner.width() - legend.width()) / 2, inner.top() + (inner.height() - legend.height()) / 2);
  platform::execModal(legend);
}

bool ShellView::showTempLimits() {
  double graphMax = settings().number(Setting::GraphTempMax);
  double graphMin = settings().number(Setting::GraphTempMin);
  VykTempLimForm dialog(&window_, graphMax, graphMin);
  if (platform::execModal(dialog) != QDialog::Accepted) return false;
  settings().setValue(Setting::GraphTempMax, graphMax);
  settings().setValue(Setting::GraphTempMin, graphMin);
  return true;
}

// ---- Window state -----------------------------------------------------------

void ShellView::Form_Resize() {
  if (window_.isMinimized()) {
    // Hidden only when the icon can bring it back.
    if (tray_ && window_.isVisible()) QTimer::singleShot(0, this, [this] {
        if (window_.isMinimized() && tray_) window_.hide();
      });
  } else {
    // The two scrolled pages fit their bars to the window.
    host_.fitScrolledPages(!firstLayoutDone_);
    if (!window_.isVisible()) window_.show();
  }
  trayIcon.TrayDefaultIcon = false;
  if (!firstLayoutDone_) {
    firstLayoutDone_ = true;
    // A window of fixed size: the size it is first shown with.
    if (!window_.isMinimized()) window_.setFixedSize(window_.size());
  } else {
    UpdateTrayIcon();
  }
  UpdateMenus();
}

// ---- The view ---------------------------------------------------------------

ShellView::ShellView(const Parts& parts, Host host)
    : QObject(nullptr),
      window_(*parts.window),
      station_(*parts.station),
      cycle_(*parts.cycle),
      parts_(parts),
      host_(std::move(host)),
      // The desktop opens the file with its viewer for the kind; it has no
      // way to hand that viewer a topic, so the context number stays here
      // (HelpContextID).
      openHelp_([](const QString& file, int) { return QDesktopServices::openUrl(QUrl::fromLocalFile(file)); }) {
  buildMenus();
  qApp->installEventFilter(this);
  connect(parts_.SSTab1, &QTabWidget::currentChanged, this, [this](int) { SSTab1_Click(0); });
  connect(parts_.setupDevice->CheckStartApp, &QCheckBox::stateChanged, this, [this](int) { CheckStartApp_Click(); });
}

ShellView::~ShellView() { qApp->removeEventFilter(this); }

void ShellView::setPagesEnabled(bool enabled) { parts_.SSTab1->setEnabled(enabled); }

void ShellView::showMainPage(const QString& caption) {
  QTabWidget& tabs = *parts_.SSTab1;
  for (int i = 0; i < tabs.count(); ++i)
    if (tabs.tabText(i) == caption) tabs.setCurrentIndex(i);
}

void ShellView::setHelpOpener(std::function<bool(const QString& file, int context)> opener) {
  openHelp_ = std::move(opener);
}

void ShellView::buildMenus() {
  auto action = [this](QMenu* menu, const char* caption, const char* name, void (ShellView::*handler)()) {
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
  QMenu* file = window_.menuBar()->addMenu(QStringLiteral("&File"));
  file->setObjectName(QStringLiteral("mnuFile"));
  menus.mnuStart = action(file, "&Start", "mnuStart", &ShellView::mnuStart_Click);
  menus.mnuStop = action(file, "S&top", "mnuStop", &ShellView::mnuStop_Click);
  menus.mSep0 = separator(file, "mSep0");
  menus.mnuExit = action(file, "E&xit", "mnuExit", &ShellView::mnuExit_Click);
  QMenu* help = window_.menuBar()->addMenu(QStringLiteral("&Help"));
  help->setObjectName(QStringLiteral("mnuHelp"));
  menus.mnuHelp1 = action(help, "&Contents ...", "mnuHelp1", &ShellView::mnuHelp1_Click);
  separator(help, "mSep3");
  menus.mnuAbout = action(help, "&About", "mnuAbout", &ShellView::mnuAbout_Click);

  // The notification-area icon's pop-up menu.
  menus.mPop = new QMenu(QStringLiteral("&SysTray"), &window_);
  menus.mPop->setObjectName(QStringLiteral("mPopupSys"));
  menus.mPopStart = action(menus.mPop, "&Start", "mPopStart", &ShellView::mPopStart_Click);
  menus.mPopStop = action(menus.mPop, "S&top", "mPopStop", &ShellView::mPopStop_Click);
  menus.mSep1 = separator(menus.mPop, "mSep1");
  menus.mPopRestore = action(menus.mPop, "&Restore", "mPopRestore", &ShellView::mPopRestore_Click);
  menus.mPopMinimize = action(menus.mPop, "&Minimize", "mPopMinimize", &ShellView::mPopMinimize_Click);
  separator(menus.mPop, "mSep2");
  menus.mPopExit = action(menus.mPop, "&Exit", "mPopExit", &ShellView::mPopExit_Click);
}

}  // namespace vyk
