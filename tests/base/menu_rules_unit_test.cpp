/*
 * Checks the menu rules: the menu state for a count of clients, running and minimised, and the
 * help context numbers by tab. It also checks the shortcuts chosen by tab, modifiers, running,
 * master role and relay mode. Last come the key, modifier and mouse button codes the window
 * reports.
 */
#include <gtest/gtest.h>

#include "base/menu_rules.h"

using namespace vyk;

// All 12 combinations are tried. The minimise flags follow minimised alone, while start, stop,
// separators and exit appear only with no clients, start when stopped and stop when running.
TEST(MenuRules, MenusOverClientsRunningAndMinimised) {
  for (int clients : {0, 1, 3})
    for (bool running : {false, true})
      for (bool minimised : {false, true}) {
        const MenuState s = menuStateFor(clients, running, minimised);
        SCOPED_TRACE(testing::Message() << "clients " << clients << " running " << running << " minimised " << minimised);
        EXPECT_EQ(s.restoreEnabled, minimised);
        EXPECT_EQ(s.minimizeEnabled, !minimised);
        EXPECT_EQ(s.hideWindow, minimised);
        EXPECT_EQ(s.startVisible, clients == 0 && !running);
        EXPECT_EQ(s.stopVisible, clients == 0 && running);
        EXPECT_EQ(s.separatorsVisible, clients == 0);
        EXPECT_EQ(s.exitEnabled, clients == 0);
      }
}

// With the fourth argument false, a minimised window is not hidden, but restore is still enabled.
TEST(MenuRules, WithoutATrayAMinimisedWindowStaysReachable) {
  EXPECT_FALSE(menuStateFor(0, false, true, false).hideWindow);
  EXPECT_TRUE(menuStateFor(0, false, true, false).restoreEnabled);
}

// From the menu the number is always 1000. Otherwise the tabs give 2001 to 2004, the setup
// sub-tabs 2051 to 2055 and the device tab 2060; the sub-tab counts only on setup, so sensor with
// sub 3 still gives 2001.
TEST(MenuRules, HelpNumbers) {
  struct Case {
    bool fromMenu;
    int tab, sub, number;
  };
  const Case cases[] = {
      {true, kTabSetup, kSetupNetwork, 1000}, {true, kTabSensor, 0, 1000},
      {false, kTabSensor, 3, 2001},           {false, kTabGraphs, 0, 2002},
      {false, kTabLimits, 0, 2003},           {false, kTabUnsafe, 0, 2004},
      {false, kTabSetup, kSetupDevice, 2051}, {false, kTabSetup, kSetupGraph, 2052},
      {false, kTabSetup, kSetupAlarm, 2053},  {false, kTabSetup, kSetupNetwork, 2054},
      {false, kTabSetup, kSetupScript, 2055}, {false, kTabDevice, 2, 2060},
  };
  for (const Case& c : cases)
    EXPECT_EQ(helpContextNumber(c.fromMenu, c.tab, c.sub), c.number) << c.tab << "/" << c.sub << " menu " << c.fromMenu;
}

// The expected action is worked out by hand for every combination, and only four combinations do
// anything. An extra modifier, as Shift with Ctrl, gives None. Both relay shortcuts need the
// device running, the master role and the relay disabled, and Shift+F5 on the device tab is
// refused while running.
TEST(MenuRules, ShortcutsOverTabModifiersRunningRoleAndRelayMode) {
  using A = ShortcutAction;
  const int tabs[] = {kTabSensor, kTabGraphs, kTabLimits, kTabUnsafe, kTabSetup, kTabDevice};
  const int shifts[] = {0, kShiftKey, kCtrlKey, kAltKey, kShiftKey | kCtrlKey, kCtrlKey | kAltKey};
  const int keys[] = {kKeyF5, kKeyW, kKey1, kKey2, kKeyF1};
  for (int tab : tabs)
    for (int sub : {kSetupDevice, kSetupGraph})
      for (int shift : shifts)
        for (int key : keys)
          for (bool running : {false, true})
            for (bool master : {true, false})
              for (bool relayDisabled : {false, true}) {
                A expected = A::None;
                if (key == kKeyF5 && shift == kShiftKey && tab == kTabDevice)
                  expected = running ? A::RefuseWhileRunning : A::Reinitialise;
                else if (key == kKeyW && shift == kCtrlKey && tab == kTabSetup && sub == kSetupDevice)
                  expected = A::ToggleFactors;
                else if (key == kKey1 && shift == kCtrlKey && tab == kTabSensor && running && master && relayDisabled)
                  expected = A::QueueSafeRelay;
                else if (key == kKey2 && shift == kCtrlKey && tab == kTabSensor && running && master && relayDisabled)
                  expected = A::QueueUnsafeRelay;
                const ShortcutContext context{tab, sub, running, master, relayDisabled};
                EXPECT_EQ(shortcutFor(key, shift, context), expected)
                    << "key " << key << " shift " << shift << " tab " << tab << "/" << sub << " running " << running
                    << " master " << master << " relay disabled " << relayDisabled;
              }
}

// F12 is 123, A to Z are 65 to 90 and the digit 0 is 48. Keypad digits get no code while keypad F1
// keeps its code. Punctuation, Escape, Shift and F13 map to 0.
TEST(MenuRules, KeyCodesOfTheKeysTheWindowSees) {
  struct Case {
    int qtKey;
    bool keypad;
    int code;
  };
  const Case cases[] = {
      {Qt::Key_F1, false, kKeyF1},  {Qt::Key_F5, false, kKeyF5},   {Qt::Key_F12, false, 123},
      {Qt::Key_W, false, kKeyW},    {Qt::Key_A, false, 65},        {Qt::Key_Z, false, 90},
      {Qt::Key_1, false, kKey1},    {Qt::Key_2, false, kKey2},     {Qt::Key_0, false, 48},
      {Qt::Key_1, true, 0},         {Qt::Key_F1, true, kKeyF1},    {Qt::Key_Exclam, false, 0},
      {Qt::Key_Escape, false, 0},   {Qt::Key_Shift, false, 0},     {Qt::Key_F13, false, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(keyCodeFor(c.qtKey, c.keypad), c.code) << std::hex << c.qtKey << " keypad " << c.keypad;
}

// Shift, Ctrl and Alt map to their own bits, and the keypad and meta modifiers are dropped. The
// left button is 1, the right 2 and the middle 4; any other button is 0.
TEST(MenuRules, ShiftStatesAndMouseButtons) {
  struct Shift {
    Qt::KeyboardModifiers held;
    int state;
  };
  const Shift shifts[] = {
      {Qt::NoModifier, 0},
      {Qt::ShiftModifier, kShiftKey},
      {Qt::ControlModifier, kCtrlKey},
      {Qt::AltModifier, kAltKey},
      {Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier, kShiftKey | kCtrlKey | kAltKey},
      {Qt::ControlModifier | Qt::KeypadModifier | Qt::MetaModifier, kCtrlKey},
  };
  for (const Shift& s : shifts) EXPECT_EQ(shiftStateFor(s.held.toInt()), s.state) << s.held.toInt();
  EXPECT_EQ(mouseButtonFor(Qt::LeftButton), 1);
  EXPECT_EQ(mouseButtonFor(Qt::RightButton), 2);
  EXPECT_EQ(mouseButtonFor(Qt::MiddleButton), 4);
  EXPECT_EQ(mouseButtonFor(Qt::BackButton), 0);
}
