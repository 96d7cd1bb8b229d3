#pragma once
// The communication indicator that automation calls blink, and what the
// attached clients' count shows, without widgets: the window puts the texts
// into its labels and lamps.

#include <QString>
#include <QtGlobal>

namespace vyk::automation {

struct ComIndicator {
  qint32 ComCallCount = 0;    // calls since the first client attached, 0..9999
  double ComPeriodStart = 0;  // the millisecond clock at the last shown period

  // One call more (after 9999 the count starts again at 0); the count's text.
  QString countCall();
  // The whole seconds since ComPeriodStart followed by "s" ("12s"); the
  // period starts again at now.
  QString takePeriod(double nowMs);
  // The first client attached: the counters start again at now.
  void restart(double nowMs);
};

// What a change of the attached clients' count by delta to count shows: no
// client (the automation frame hidden, Stop and the close button back), the
// first client (the counters blank, Stop hidden, the frame shown, the close
// button greyed), or only the count's label.
enum class UsersLook { LabelOnly, NoClient, FirstClient };
UsersLook UsersLookFor(qint32 count, qint32 delta);

}  // namespace vyk::automation
