#pragma once
// The station's clocks, one for the whole core: the steady millisecond clock
// of the program (the cycle's duration, the stop's wait, the decision's
// delays, the heater) and the wall clock (the cycle's time stamp, every
// output, the age of a REMOTE's data). Each reads the system's clock unless
// another was put in its place (a test's).
//
// Qt Core only.

#include <QDateTime>
#include <functional>
#include <utility>

#include "base/helpers.h"
#include "measure/safety_decision.h"

namespace vyk {

class StationClock {
 public:
  // Milliseconds of the steady clock.
  double steadyMs() const { return steady_ ? steady_() : NowMilliseconds(); }
  // The wall clock in milliseconds since the epoch, and as a local time.
  qint64 wallMs() const { return wall_ ? wall_() : QDateTime::currentMSecsSinceEpoch(); }
  QDateTime wallNow() const { return QDateTime::fromMSecsSinceEpoch(wallMs()); }
  // One reading of each.
  SafetyTime now() const { return {steadyMs(), wallNow()}; }

  // Another clock in place of the system's; an empty function gives the
  // system's back.
  void setSteady(std::function<double()> ms) { steady_ = std::move(ms); }
  void setWall(std::function<qint64()> msSinceEpoch) { wall_ = std::move(msSinceEpoch); }

 private:
  std::function<double()> steady_;
  std::function<qint64()> wall_;
};

}  // namespace vyk
