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

}  // namespace

void RegisterUsers(NimbrelServices& s, qint32 delta) {
  const qint32 users = s.station().addUsers(delta);
  if (WindowAdaptor* w = s.window()) w->showUsers(users, delta);
}

void HasControl(NimbrelServices& s, bool flag, const QString& text, quint64 holder) {
  const bool held = s.alarms().hasControl(flag, text, holder);
  if (WindowAdaptor* w = s.window()) w->showClientHold(held, text);
  recordClientDecision(s, flag ? QStringLiteral("Automation client holds the SAFE/UNSAFE decision: %1").arg(text)
                               : QStringLiteral("Automation client gave the SAFE/UNSAFE decision back: %1").arg(text));
}

void ClientHolderGone(NimbrelServices& s, quint64 holder) {
  if (!s.alarms().clientHolderGone(holder)) return;
  if (WindowAdaptor* w = s.window()) w->showClientHoldEnded();
  DispUnsafeStat(s);
}

void SetUnSafe(NimbrelServices& s, bool unsafe) {
  s.alarms().setClientDecision(unsafe);
  DispUnsafeStat(s);
  recordClientDecision(s, QStringLiteral("Automation client set %1%2")
                              .arg(unsafe ? QStringLiteral("UNSAFE") : QStringLiteral("SAFE"),
                                   s.alarms().decision().LocalControl
                                       ? QString()
                                       : QStringLiteral(" (replaced by the next decision)")));
}

void DispUnsafeStat(NimbrelServices& s) {
  const std::optional<UnsafeDisplay> display = s.alarms().showDecision();
  if (WindowAdaptor* w = s.window()) w->showDecision(display);
}

}  // namespace vyk::automation
