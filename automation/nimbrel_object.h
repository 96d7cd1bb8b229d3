#pragma once
// The class Nimbrel bound to the program's core objects: every member acts
// on the station, the settings model, the safety and alarms module, the
// outputs, the read cycle and the REMOTE reader that NimbrelServices hands
// out, flashes the communication lamp as its table entry says (when there is
// a window) and hands back the result. Setting members write the settings
// model; what a user's edit of the setting runs follows from the model's
// change (the window shows the value in the setting's control and runs its
// handler), and what only a window has goes through its WindowAdaptor. The
// objects keep nothing of their own.
//
// Qt Core and Qt DBus; no widgets.

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "automation/dispatch_interface.h"
#include "automation/member_table.h"
#include "automation/nimbrel_services.h"

namespace vyk::automation {

class BusClassServer;

// The members of Nimbrel bound to the services that `services` returns
// (null: they are gone, and every member that needs them fails with "Object
// variable not set", 91; so does a member about the window when there is
// none). `holder` is the number of the object the members serve (0: none);
// Vyk_LocalControl(True) makes that object the holder of the decision.
std::unique_ptr<MemberDispatcher> makeNimbrelDispatcher(ServicesGetter services, quint64 holder = 0);
// The setting members (thresholds to graphs), bound onto `d`; part of
// makeNimbrelDispatcher.
void bindSettingMembers(MemberDispatcher& d, const ServicesGetter& services);

// The table of the window object that MForm hands out: the program's public
// procedures and variables.
const MemberTable& formMemberTable();
std::unique_ptr<MemberDispatcher> makeFormDispatcher(ServicesGetter services);

// A new Nimbrel object (one reference for the caller): it counts itself with
// RegisterUsers(+1), and its last Release counts -1 and ends the hold on
// the decision when this object holds it.
DispatchInterface* newNimbrelObject(ServicesGetter services);

// The program's server on `connection`: the class object, the objects, the
// window object of MForm, and the bus name Vyk_Nimbrel.Nimbrel; `error` says
// why it does not serve.
BusClassServer* serveNimbrel(const QDBusConnection& connection, ServicesGetter services, QString* error);

// The program's server on the session bus; also writes the activation file
// that lets the bus start `executable` for a client. Problems go to standard
// error; the program runs on without the bus.
BusClassServer* startNimbrelServer(const QString& executable, ServicesGetter services);

inline constexpr const char* kNimbrelBusName = "Vyk_Nimbrel.Nimbrel";
inline constexpr const char* kNimbrelClassPath = "/Nimbrel";
inline constexpr const char* kNimbrelInterface = "Vyk_Nimbrel._Nimbrel";
inline constexpr const char* kFormInterface = "Vyk_Nimbrel._VykNimbrelForm";
inline constexpr const char* kFormObjectName = "MForm";

}  // namespace vyk::automation
