#pragma once
// The rules of the main window's menus, keys and help, without widgets: which
// menu entries are offered, which shortcut acts, and the help context number
// of the selected tabs. The window reads its state, asks these and applies
// the answer.

#include <QString>

namespace vyk {

// The main tabs by role, in the order the help numbers and the shortcuts
// count them.
enum MainTab { kTabSensor = 0, kTabGraphs = 1, kTabLimits = 2, kTabUnsafe = 3, kTabSetup = 4, kTabDevice = 5 };
// The sub-tabs of "Setup".
enum SetupTab { kSetupDevice = 0, kSetupGraph = 1, kSetupAlarm = 2, kSetupNetwork = 3, kSetupScript = 4 };

// What the File menu and the notification-area pop-up menu offer.
struct MenuState {
  bool restoreEnabled = false;   // mPopRestore
  bool minimizeEnabled = false;  // mPopMinimize
  bool hideWindow = false;       // a minimised window hides itself
  bool startVisible = false;     // mnuStart, mPopStart
  bool stopVisible = false;      // mnuStop, mPopStop
  bool separatorsVisible = false;  // mSep0, mSep1
  bool exitEnabled = false;      // mnuExit, mPopExit
  bool operator==(const MenuState&) const = default;
};

// attachedClients: automation clients (COMNoUsers); hideWhenMinimised: the
// window may hide itself, which needs a notification-area icon to come back
// through.
MenuState menuStateFor(int attachedClients, bool running, bool minimised, bool hideWhenMinimised = true);

// Shift states as the key handlers receive them, summed.
enum ShiftState { kShiftKey = 1, kCtrlKey = 2, kAltKey = 4 };
// Key codes of the keys the window acts on.
enum KeyCode { kKeyF1 = 112, kKeyF5 = 116, kKeyW = 87, kKey1 = 49, kKey2 = 50 };

enum class ShortcutAction {
  None,
  Reinitialise,          // Shift+F5 on "Device", stopped
  RefuseWhileRunning,    // Shift+F5 on "Device", running
  ToggleFactors,         // Ctrl+W on "Setup" / "Device"
  QueueSafeRelay,        // Ctrl+1: "G"
  QueueUnsafeRelay,      // Ctrl+2: "H"
};

struct ShortcutContext {
  int mainTab = kTabSensor;
  int setupTab = kSetupDevice;
  bool running = false;
  bool master = true;         // NBRole option 0
  bool relayDisabled = false; // SWRole option 1: the decision does not drive the relay
};

// The action of a released key with exactly that shift state.
ShortcutAction shortcutFor(int keyCode, int shift, const ShortcutContext& context);

// The help context numbers of F1: the whole window's, and the same for its
// tab sets. Asked from the Help menu it is the contents (1000).
int helpContextNumber(bool fromMenu, int mainTab, int setupTab);

// The key code the handlers know for a key the window saw (Qt::Key), or 0
// for a key they never act on: F1 to F12, the letters, and the digits of the
// main keyboard (keypad: true for a key of the numeric keypad, which is not
// one of them).
int keyCodeFor(int qtKey, bool keypad);
// The summed shift state of held keyboard modifiers (Qt::KeyboardModifiers).
int shiftStateFor(int qtModifiers);
// The mouse button code (1 left, 2 right, 4 middle) of a Qt::MouseButton, or 0.
int mouseButtonFor(int qtButton);

// The message of a Shift+F5 refused while the device runs.
QString mustStopDeviceText();

}  // namespace vyk
