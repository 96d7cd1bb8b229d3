#pragma once
// The class Nimbrel bound to the main window: every member reaches the one
// window, flashes the communication indicator as its table entry says, acts
// on the window's variables, controls and procedures, and hands back the
// result. Writes through controls run the control's change or click handler,
// as a user's entry does; the checks made when a user leaves a field do not
// run. The objects keep nothing of their own.

#include <QDBusConnection>
#include <QString>
#include <functional>
#include <memory>

#include "automation/dispatch_interface.h"
#include "automation/member_table.h"

namespace vyk {
class VykNimbrelForm;
}

namespace vyk::automation {

class BusClassServer;

using FormGetter = std::function<VykNimbrelForm*()>;

// The members of Nimbrel bound to the window that `form` returns (null: the
// window is gone, and members that need it fail with "Object variable not
// set", 91). Members not built yet answer "not available". `holder` is the
// number of the object the members serve (0: none); Vyk_LocalControl(True)
// makes that object the holder of the decision.
std::unique_ptr<MemberDispatcher> makeNimbrelDispatcher(FormGetter form, quint64 holder = 0);
// The setting members (thresholds to graphs), bound onto `d`; part of
// makeNimbrelDispatcher.
void bindSettingMembers(MemberDispatcher& d, const FormGetter& form);

// The table of the window object that MForm hands out: the window's public
// procedures and variables.
const MemberTable& formMemberTable();
std::unique_ptr<MemberDispatcher> makeFormDispatcher(FormGetter form);

// A new Nimbrel object (one reference for the caller): it counts itself with
// the window's RegisterUsers(+1), and its last Release counts -1 and ends
// the hold on the decision when this object holds it.
DispatchInterface* newNimbrelObject(FormGetter form);

// The program's server on the session bus: the class object, the objects,
// the window object of MForm, and the bus name Vyk_Nimbrel.Nimbrel. Also
// writes the activation file so that the bus can start the program. Problems
// go to standard error; the program runs on without the bus.
BusClassServer* startNimbrelServer(const QString& executable);
// The same server on `connection` for the window that `form` returns,
// without the activation file; `error` says why it does not serve.
BusClassServer* serveNimbrel(const QDBusConnection& connection, FormGetter form, QString* error);

inline constexpr const char* kNimbrelBusName = "Vyk_Nimbrel.Nimbrel";
inline constexpr const char* kNimbrelClassPath = "/Nimbrel";
inline constexpr const char* kNimbrelInterface = "Vyk_Nimbrel._Nimbrel";
inline constexpr const char* kFormInterface = "Vyk_Nimbrel._VykNimbrelForm";
inline constexpr const char* kFormObjectName = "MForm";

}  // namespace vyk::automation
