/*
 * Counts automation calls and measures the shown periods for the window's indicator, and decides
 * how a change in attached clients is shown.
 */
#include "automation/com_indicator.h"

namespace vyk::automation {

QString ComIndicator::countCall() {
  ComCallCount += 1;
  // After 9999 the count goes back to 0, so its text has at most four digits.
  if (ComCallCount > 9999) ComCallCount = 0;
  return QString::number(ComCallCount);
}

QString ComIndicator::takePeriod(double nowMs) {
  // The cast truncates: 12900 ms gives "12s".
  const QString text = QStringLiteral("%1s").arg(static_cast<qint64>((nowMs - ComPeriodStart) / 1000.0));
  ComPeriodStart = nowMs;
  return text;
}

void ComIndicator::restart(double nowMs) {
  ComPeriodStart = nowMs;
  ComCallCount = 0;
}

UsersLook UsersLookFor(qint32 count, qint32 delta) {
  if (count == 0) return UsersLook::NoClient;
  // Only a step from none to one is the first client. A count of 1 reached by a client leaving
  // changes only the label.
  if (count == 1 && delta == 1) return UsersLook::FirstClient;
  return UsersLook::LabelOnly;
}

}  // namespace vyk::automation
