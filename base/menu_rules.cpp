/*
 * Pure rules behind the main window's menus, shortcuts, help numbers and input codes. The window
 * translates Qt keys, modifiers and buttons with keyCodeFor, shiftStateFor and mouseButtonFor,
 * then passes the codes to shortcutFor.
 */
#include "base/menu_rules.h"

#include <Qt>

namespace vyk {

MenuState menuStateFor(int attachedClients, bool running, bool minimised, bool hideWhenMinimised) {
  MenuState s;
  s.restoreEnabled = minimised;
  s.minimizeEnabled = !minimised;
  s.hideWindow = minimised && hideWhenMinimised;
  // Any attached client hides Start, Stop and their separators and disables Exit, whatever the
  // running state.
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
  // The shift state must match exactly, so Ctrl+Shift+F5 (3) matches nothing.
  if (keyCode == kKeyF5 && shift == kShiftKey && c.mainTab == kTabDevice)
    return c.running ? ShortcutAction::RefuseWhileRunning : ShortcutAction::Reinitialise;
  if (keyCode == kKeyW && shift == kCtrlKey && c.mainTab == kTabSetup && c.setupTab == kSetupDevice)
    return ShortcutAction::ToggleFactors;
  // The relay shortcuts need the Sensor tab, a running device, the master role and a disabled
  // relay; otherwise the result is None.
  if ((keyCode == kKey1 || keyCode == kKey2) && shift == kCtrlKey && c.mainTab == kTabSensor && c.running &&
      c.master && c.relayDisabled)
    return keyCode == kKey1 ? ShortcutAction::QueueSafeRelay : ShortcutAction::QueueUnsafeRelay;
  return ShortcutAction::None;
}

int helpContextNumber(bool fromMenu, int mainTab, int setupTab) {
  if (fromMenu) return 1000;
  // With kTabSetup at 4 this is 2051 + setupTab, so Network (3) gives 2054; the Device tab gives
  // 2060 and the first four tabs give 2001 to 2004.
  if (mainTab == kTabSetup) return (kTabSetup + 201) * 10 + 1 + setupTab;
  if (mainTab == kTabDevice) return (kTabDevice + 201) * 10;
  return 2001 + mainTab;
}

int keyCodeFor(int qtKey, bool keypad) {
  // F1 to F12 map onto 112 to 123, matching kKeyF1 and kKeyF5 (112 + 4).
  if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return kKeyF1 + (qtKey - Qt::Key_F1);
  if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return qtKey;  // 65..90
  // The digit keys of the main keyboard, not the keypad's.
  if (keypad) return 0;
  if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return qtKey;  // 48..57
  return 0;
}

int shiftStateFor(int qtModifiers) {
  int s = 0;
  if (qtModifiers & Qt::ShiftModifier) s |= kShiftKey;
  if (qtModifiers & Qt::ControlModifier) s |= kCtrlKey;
  if (qtModifiers & Qt::AltModifier) s |= kAltKey;
  return s;
}

int mouseButtonFor(int qtButton) {
  switch (qtButton) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
  }
}

QString mustStopDeviceText() { return QStringLiteral("Must STOP device before performing this operation."); }

}  // namespace vyk
