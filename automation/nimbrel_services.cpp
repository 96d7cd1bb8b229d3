/*
 * Carries out the members that change who decides SAFE/UNSAFE and the count of attached users.
 * Each one reads or changes the core through the station and the safety and alarms module, then
 * tells the window what to show, but only when window() is not null. A client's decisions and
 * holds are written as notes to the open record file through the station outputs. A hold that is
 * given back or lost ends with DispUnsafeStat, so the display follows the decision the alarms
 * module now gives.
 */
#include "automation/nimbrel_services.h"

#include <QLocale>
#include <algorithm>

#include "outputs/output_snapshot.h"
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_outputs.h"

namespace vyk::automation {

namespace {

// A client's SAFE/UNSAFE override as a line of the open record file,
// whatever the debug option says, so an operator can see who decided.
void recordClientDecision(NimbrelServices& s, const QString& text) {
  s.stationOutputs().writeRecordNote(text, separatorsOf(QLocale()));
}

// Why no decision of the station stands behind a client's SAFE.
QString noDecisionReason(NimbrelServices& s) {
  // The checks run in order and the first that holds names the reason, so a stopped device is
  // reported even when no decision was ever made.
  if (!s.station().run.IsRunning) return QStringLiteral("the device is stopped");
  if (!decisionStands(s.alarms().decision(), true)) return QStringLiteral("no decision has been made since the device started");
  // Cycles read under a hold decide nothing of the station's, however well
  // the unit answered.
  if (s.alarms().decision().LastCycleHeld) return QStringLiteral("the last read cycle was read while a client held the decision");
  return QStringLiteral("the last read cycle got no good data from the unit");
}

}  // namespace

void RegisterUsers(NimbrelServices& s, qint32 delta) {
  const qint32 users = s.station().addUsers(delta);
  if (WindowAdaptor* w = s.window()) w->showUsers(users, delta);
}

void HasControl(NimbrelServices& s, bool flag, const QString& text, quint64 holder) {
  // Read before the hold changes, so the comparison below can tell whether giving the hold back
  // took away a SAFE that stood on the bus.
  const bool wasSafe = s.alarms().gate().busSafe;
  const bool held = s.alarms().HasControl(flag, text, holder);
  if (WindowAdaptor* w = s.window()) w->showClientHold(held, text);
  if (flag) {
    recordClientDecision(s, QStringLiteral("Automation client holds the SAFE/UNSAFE decision: %1").arg(text));
    return;
  }
  QString note = QStringLiteral("Automation client gave the SAFE/UNSAFE decision back: %1").arg(text);
  // Reached only when flag is false: wasSafe true and busSafe now false means the SAFE went with
  // the hold, so the display is redrawn before the note is written.
  if (wasSafe && !s.alarms().gate().busSafe) {
    // Its SAFE had only the hold behind it.
    note += QStringLiteral(" (its SAFE does not stand: the hold was all that stood behind it, UNSAFE until the next "
                           "decision)");
    DispUnsafeStat(s);
  }
  recordClientDecision(s, note);
}

void clientHolderGone(NimbrelServices& s, quint64 holder) {
  // Nothing is shown or redrawn when this holder held no decision, for example an object released
  // while another client holds it.
  if (!s.alarms().clientHolderGone(holder)) return;
  if (WindowAdaptor* w = s.window()) w->showClientHoldEnded();
  DispUnsafeStat(s);
}

void SetUnSafe(NimbrelServices& s, bool unsafe) {
  const ClientDecision taken = s.alarms().setClientDecision(unsafe);
  // Shown whatever was taken, even a refused SAFE, so the display matches the gate the alarms
  // module now gives.
  DispUnsafeStat(s);
  const QString what = unsafe ? QStringLiteral("UNSAFE") : QStringLiteral("SAFE");
  switch (taken) {
    case ClientDecision::Held:
      recordClientDecision(s, QStringLiteral("Automation client set %1").arg(what));
      break;
    case ClientDecision::UntilNextDecision:
      recordClientDecision(s, QStringLiteral("Automation client set %1 (replaced by the next decision)").arg(what));
      break;
    case ClientDecision::SafeRefused:
      // The reason is worked out after setClientDecision, from the same state that refused the
      // SAFE.
      recordClientDecision(s, QStringLiteral("Automation client set SAFE: not taken, %1; %2 stands")
                                  .arg(noDecisionReason(s),
                                       s.alarms().gate().busSafe ? QStringLiteral("SAFE") : QStringLiteral("UNSAFE")));
      break;
  }
}

void DispUnsafeStat(NimbrelServices& s) {
  const std::optional<UnsafeDisplay> display = s.alarms().showDecision();
  if (WindowAdaptor* w = s.window()) w->showDecision(display);
}

}  // namespace vyk::automation
