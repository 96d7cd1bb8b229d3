#include "base/menu_rules.h"

namespace vyk {

MenuState menuStateFor(int attachedClients, bool running, bool minimised, bool hideWhenMinimised) {
  MenuState s;
  s.restoreEnabled = minimised;
  s.minimizeEnabled = !minimised;
  s.hideWindow = minimised && hideWhenMinimised;
  if (attachedClients > 0) {
    s.startVisible = s.stopVisible = s.separatorsVisible = false;
    s.exitEnabled = false;
  } else {
    s.startVisible = !running;
    s.stopVisible = running;
    s.separatorsVisible = true;
    s.exitEnabled = true;
  }
  return s;
}

ShortcutAction shortcutFor(int keyCode, int shift, const ShortcutContext& c) {
  if (keyCode == kKeyF5 && shift == kShiftKey && c.mainTab == kTabDevice)
    return c.running ? ShortcutAction::RefuseWhileRunning : ShortcutAction::Reinitialise;
  if (keyCode == kKeyW && shift == kCtrlKey && c.mainTab == kTabSetup && c.setupTab == kSetupDevice)
    return ShortcutAction::ToggleFactors;
  if ((keyCode == kKey1 || keyCode == kKey2) && shift == kCtrlKey && c.mainTab == kTabSensor && c.running &&
      c.master && c.relayDisabled)
    return keyCode == kKey1 ? ShortcutAction::QueueSafeRelay : ShortcutAction::QueueUnsafeRelay;
  return ShortcutAction::None;
}

int helpContextNumber(bool fromMenu, int mainTab, int setupTab) {
  if (fromMenu) return 1000;
  if (mainTab == kTabSetup) return (kTabSetup + 201) * 10 + 1 + setupTab;
  if (mainTab == kTabDevice) return (kTabDevice + 201) * 10;
  return 2001 + mainTab;
}

QString mustStopDeviceText() { return QStringLiteral("Must STOP device before performing this operation."); }

}  // namespace vyk
