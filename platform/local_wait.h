#pragma once
// Waits that let other events run.
//
// The program has one window thread. A modal box, a dialog or the wait for
// the unit's answer runs a local event loop, and what arrives meanwhile
// (timers, serial data, a close request) runs inside it, on top of code that
// is still in the middle of its work and uses the window when the wait
// returns. Whatever waits so holds a LocalWait for as long as it waits, with
// the way to end the wait early.
//
// A close of the main window that arrives during a wait must not delete
// what the waiting code still uses. It ends every wait (endAll), which also
// keeps new waits from starting until allowWaits() (a wait checks ending()
// first and then does not wait), and closes from the event loop once the
// last wait has returned (afterLastWait).

#include <QObject>
#include <functional>

namespace vyk::platform {

class LocalWait {
 public:
  // A wait under way until this object is gone; `endEarly` ends it (quits
  // its loop, closes its box) when the waits are ended.
  explicit LocalWait(std::function<void()> endEarly);
  ~LocalWait();
  LocalWait(const LocalWait&) = delete;
  LocalWait& operator=(const LocalWait&) = delete;

  // Some wait is under way.
  static bool active();
  // Ends every wait under way, innermost first. Until allowWaits(), ending()
  // is true: a wait about to start returns at once instead.
  static void endAll();
  static bool ending();
  static void allowWaits();
  // Runs `then` from the event loop once no wait is under way: queued at
  // once when none is, else when the last one returns. Dropped when
  // `context` is gone by then.
  static void afterLastWait(QObject* context, std::function<void()> then);
};

}  // namespace vyk::platform
