#pragma once
// Waiting for a condition instead of sleeping for a fixed time: the test goes
// on as soon as the condition holds, and a slow machine only waits longer.

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>
#include <functional>

namespace vyk::test {

// Polls `done` until it holds, running the event loop (when there is one)
// between polls. False when it still does not hold after guardMs: a guard
// against a hang, never a measure of speed.
inline bool waitUntil(const std::function<bool()>& done, int guardMs = 10000) {
  const QDeadlineTimer deadline(guardMs);
  while (!done()) {
    if (deadline.hasExpired()) return done();
    if (QCoreApplication::instance())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(5);
  }
  return true;
}

}  // namespace vyk::test
