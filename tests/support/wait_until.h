#pragma once
// Waiting for a condition instead of sleeping for a fixed time: the test goes
// on as soon as the condition holds, and a slow machine only waits longer.
//
// On the application's thread the wait runs the event loop, which sleeps
// until something happens: a character on a serial line, a timer, a posted
// event is handled at once. QTest::qWaitFor and the QTRY_ macros instead
// process what is pending and then sleep 10 ms (QTRY_ checks its condition
// every 50 ms), so a window that exchanges characters with the simulated
// unit while the test waits gets one turn per sleep: a load of the firmware
// loader, one byte per turn, takes a minute where the line needs seconds.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <functional>

namespace vyk::test {

// Polls `done` until it holds, running the event loop (when there is one)
// between polls. False when it still does not hold after guardMs: a guard
// against a hang, never a measure of speed.
inline bool waitUntil(const std::function<bool()>& done, int guardMs = 10000) {
  if (done()) return true;
  QCoreApplication* const app = QCoreApplication::instance();
  if (!app || QThread::currentThread() != app->thread()) {
    const QDeadlineTimer deadline(guardMs);
    while (!done()) {
      if (deadline.hasExpired()) return done();
      if (app) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      QThread::msleep(5);
    }
    return true;
  }
  // The condition is checked every millisecond; what the events bring in
  // between is handled as it comes.
  QEventLoop loop;
  bool held = false;
  bool checking = false;
  QTimer check;
  check.setTimerType(Qt::PreciseTimer);
  check.setInterval(1);
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (checking) return;  // the condition ran the event loop itself
    checking = true;
    held = done();
    checking = false;
    if (held) loop.quit();
  });
  QTimer guard;
  guard.setSingleShot(true);
  guard.setTimerType(Qt::PreciseTimer);
  QObject::connect(&guard, &QTimer::timeout, &loop, &QEventLoop::quit);
  check.start();
  guard.start(guardMs);
  loop.exec();
  // Objects deleted later while the test waited go now, as QTest's waits do.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return held || done();
}

}  // namespace vyk::test
