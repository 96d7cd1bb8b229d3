#pragma once
// What the members of class Nimbrel act on: the core objects of the running
// program, and, when there is one, the main window for what is about the
// window itself. Whoever owns the core objects (the main window today)
// implements NimbrelServices; without a window, window() is null and the
// members that can only be answered by a window fail with "Object variable
// not set" (91).
//
// Qt Core only.

#include <QPoint>
#include <QString>
#include <functional>
#include <optional>

#include "automation/object_safety.h"
#include "base/colours.h"
#include "measure/safety_decision.h"
#include "settings/setting_handles.h"

class QObject;

namespace vyk {

class RemoteReader;
class SafetyAlarms;
class SettingsModel;
class Station;
class StationCycle;
class StationOutputs;
struct StationSettings;

namespace automation {

// The main window's side of the members: what only a window has (its place
// and state on the screen, the communication lamp, the users label, the
// message box, the constant editor) and what the window shows after a member
// changed the core (the decision, a client's hold, the alarm pictures). No
// member reads through it what the core holds: every other member answers
// the same with or without a window.
class WindowAdaptor {
 public:
  virtual ~WindowAdaptor() = default;

  // The object that owns what the window starts for a client (the editor
  // and the client's property reads); gone with the window.
  virtual QObject* context() = 0;

  // ---- The window on the screen --------------------------------------------------
  virtual bool isVisible() const = 0;
  // The window's top-left corner, in pixels.
  virtual QPoint position() const = 0;
  virtual void moveTo(QPoint topLeft) = 0;
  virtual void showNormal() = 0;
  virtual void showMinimized() = 0;

  // ---- The run frame --------------------------------------------------------------
  // The communication lamp's flash (and the period since the last one).
  virtual void flashComLamp(ColourRef colour, bool showPeriod) = 0;
  // The attached users' count has changed by delta to count.
  virtual void showUsers(qint32 count, qint32 delta) = 0;
  // The decision as the core gives it to be shown; none while stopped.
  virtual void showDecision(const std::optional<UnsafeDisplay>& display) = 0;
  // A client asked to take (flag) or give back the decision with its
  // label; held says whether a client holds it now.
  virtual void showClientHold(bool held, const QString& text) = 0;
  // The hold of a client that went away has ended.
  virtual void showClientHoldEnded() = 0;
  // The reply of the last message box.
  virtual qint32 messageReply() const = 0;

  // ---- Settings that a window shows beyond the model ----------------------------
  // The alarm pictures of the alarm box whose state the setting `alarm`
  // holds follow whether it has a sound.
  virtual void showAlarmPictures(Setting alarm, bool sound) = 0;
  // The sky correction's factors shown or hidden.
  virtual void showCloudTempFactors(bool on) = 0;

  // ---- The constant editor ---------------------------------------------------------
  // Shows the editor on caption and returns at once; OK hands the entry's
  // text to accepted. False, and nothing shown, while one is open.
  virtual bool modifyFieldWithoutWaiting(const QString& caption, std::function<void(const QString&)> accepted) = 0;
  virtual bool fieldEditorOpen() const = 0;
};

class NimbrelServices {
 public:
  virtual ~NimbrelServices() = default;
  virtual Station& station() = 0;
  virtual SettingsModel& settingsModel() = 0;
  // The read cycle's settings as the model holds them now.
  virtual const StationSettings& stationSettings() = 0;
  virtual SafetyAlarms& alarms() = 0;
  virtual StationOutputs& stationOutputs() = 0;
  virtual StationCycle& cycle() = 0;
  virtual RemoteReader& remoteReader() = 0;
  // The main window; null when the program runs without one.
  virtual WindowAdaptor* window() = 0;
  // The objects' answers to the object-safety interface (safe for
  // scripting, safe for initialising), as the program's start settled them:
  // safe for neither where no start routine said otherwise.
  virtual SafetyFlags objectSafety() { return {false, false}; }
};

// The services of the running program; null when they are gone.
using ServicesGetter = std::function<NimbrelServices*()>;

// The count of attached automation users changes by delta (never below 0);
// the window shows it.
void RegisterUsers(NimbrelServices& services, qint32 delta);
// A client takes (true) or gives back the SAFE/UNSAFE decision; holder is
// the object that calls (0: none), whose going ends the hold. The record
// file says which client did. A hold given back leaves nothing behind the
// client's SAFE: UNSAFE, shown and written to the files for other programs
// at once, until the next decision.
void HasControl(NimbrelServices& services, bool flag, const QString& text, quint64 holder = 0);
// The object holder is gone (released, or its client left the bus). When
// it holds the decision, the hold ends as if it had given it back: the
// record file says so, the decision is UNSAFE at once (display, the files
// for other programs, relay, UNSAFE script as an UNSAFE evaluation runs
// them) and the next evaluation goes on from the state the decision had when
// the hold began.
void clientHolderGone(NimbrelServices& services, quint64 holder);
// A client's own decision (true = UNSAFE), shown at once; it stands while
// a client holds the decision. Without a hold UNSAFE is taken until the next
// decision, SAFE only while the device runs, has decided since its Start and
// its last cycle was good, and then on the bus and the display only until
// the next cycle's end (otherwise the standing decision stays). The record
// file says what was taken.
void SetUnSafe(NimbrelServices& services, bool unsafe);
// The decision shown as it stands.
void DispUnsafeStat(NimbrelServices& services);

}  // namespace automation
}  // namespace vyk
