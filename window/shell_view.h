#pragma once
// The window's shell: the menus and the notification-area icon with their
// handlers, the keys and help, run at log-on, the window's state changes
// (first showing, minimised, restored) and the three small dialogs (About,
// the legend of the status codes, the temperature graph's limits).
//
// The view owns the two page tab sets of the window, whose selected pages the
// menus, the keys and help follow. What it shows on the other views' panels
// (the status lines, the start-at-log-on box put back, the scrolled pages'
// bars) it asks of those views through its Host.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

#include "base/colours.h"
#include "base/tray_icon_file.h"
#include "window/panels.h"

class QMainWindow;
class QTabWidget;

namespace vyk {

class IconFiles;
class SafetyAlarms;
class SettingsModel;
class Station;
class StationCycle;
class TrayHost;

class ShellView : public QObject {
  Q_OBJECT
 public:
  // The window and what the shell works on: its tab sets; the run frame's
  // bars, which the tray icon follows, the status lines, whose second line
  // it takes the clicks of, and the start-at-log-on box, whose changes it
  // handles (each view's own, which the shell reads only). All outlive the
  // view.
  struct Parts {
    QMainWindow* window = nullptr;
    Station* station = nullptr;
    StationCycle* cycle = nullptr;
    SafetyAlarms* alarms = nullptr;
    RunFrame* runFrame = nullptr;
    StatusLines* statusLines = nullptr;
    QTabWidget* SSTab1 = nullptr;
    QTabWidget* SSTab3 = nullptr;
    SetupDevicePanel* setupDevice = nullptr;
    IconFiles* iconFiles = nullptr;
    // The program's name and version (ProgramState::AppTitle).
    const QString* appTitle = nullptr;
  };
  // What the shell needs of the rest of the window.
  struct Host {
    // The settings model (made after the controls).
    std::function<SettingsModel&()> settings;
    std::function<int(const QString& text, int style, const QString& title)> ShowMessageBox;
    // Switches the sky correction and shows or hides its factors (Ctrl+F).
    std::function<void()> ToggleCloudTempFactors;
    // The status lines (the cycle view's), line 1 and line 2, in a colour.
    std::function<void(const QString& text, qint32 colour)> status;
    std::function<void(const QString& text, qint32 colour)> status2;
    // The start-at-log-on box (the settings pages' view's) put back, ticked
    // or clear, with none of its handlers running.
    std::function<void(bool ticked)> restoreStartAtLogon;
    // The scrolled pages ("Setup" / "Device", "Setup" / "Graph") fit their
    // bars to the window; at the first layout (`first`) the bars take the
    // stored positions.
    std::function<void(bool first)> fitScrolledPages;
  };

  // Builds the menus and connects the shell's controls.
  ShellView(const Parts& parts, Host host);
  ~ShellView() override;

  WindowMenus menus;

  // The page tab sets: "Sensor", "Graphs", "Limits", "Unsafe", "Setup",
  // "Device"; and the "Setup" page's "Device", "Graph", "Alarm", "Network",
  // "Script".
  QTabWidget& SSTab1() const { return *parts_.SSTab1; }
  QTabWidget& SSTab3() const { return *parts_.SSTab3; }
  // The main pages locked (false) while the initialisation runs.
  void setPagesEnabled(bool enabled);
  // Selects the main page with that caption.
  void showMainPage(const QString& caption);

  // Run at log-on (base/run_at_logon.h).
  void CheckStartApp_Click();

  // The notification-area icon.
  void UpdateTrayIcon();
  // A stop puts the program's own icon back with the title tip.
  void showProgramTrayIcon();
  void trayClicked(int click);  // TrayHost::Click
  TrayHost* tray() const { return tray_.get(); }
  // Puts up the icon (none without a notification area), and takes it down.
  void addTrayIcon();
  void removeTrayIcon();
  VykNimbrelBas::TrayIconState trayIcon;
  QString trayTip;  // the tip last given to the icon

  // The program's icon as a file for other programs (the core's icon files).
  void writeIconFile();

  // Menus.
  void UpdateMenus();
  void mnuStart_Click();
  void mnuStop_Click();
  void mnuExit_Click();
  void mPopStart_Click();
  void mPopStop_Click();
  void mPopRestore_Click();
  void mPopMinimize_Click();
  void mPopExit_Click();
  void mnuHelp1_Click();
  void mnuAbout_Click();

  // Keys and help. Shift states: 1 Shift, 2 Ctrl, 4 Alt, summed. Every key
  // acts as it goes down (Form_KeyDown): F1, then the shortcuts
  // (runShortcut), with the shift keys held at that moment.
  void Form_KeyDown(int keyCode, int shift);
  void runShortcut(int keyCode, int shift);
  // The role of the selected main tab and "Setup" sub-tab (base/menu_rules.h).
  int mainTabRole() const;
  int setupTabRole() const;
  QString HelpFile;  // the help file for F1, when the program folder has one
  qint32 HelpFromMenu = 0;
  qint32 HelpContextID = 0;  // the context number the help last opened at
  // Opens the help file at a context number, false when no viewer opened it;
  // the desktop's viewer unless another is set (tests).
  void setHelpOpener(std::function<bool(const QString& file, int context)> opener);

  void SSTab1_Click(int previousTab);
  void StatusBar2_MouseUp(int button, int shift, float x, float y);

  // Window state changes (first showing, minimised, restored).
  void Form_Resize();

  // The temperature graph's limits (GraphTempMin, GraphTempMax); true when
  // the dialog wrote them.
  bool showTempLimits();
  void showLegend();

 protected:
  // Keys typed anywhere in the window, mouse releases on the second status
  // line, and the window's showing and state changes.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildMenus();
  SettingsModel& settings() const { return host_.settings(); }

  QMainWindow& window_;
  Station& station_;
  StationCycle& cycle_;
  Parts parts_;
  Host host_;
  std::function<bool(const QString&, int)> openHelp_;
  std::unique_ptr<TrayHost> tray_;
  bool firstLayoutDone_ = false;
};

}  // namespace vyk
