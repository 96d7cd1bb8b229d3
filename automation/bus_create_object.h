#pragma once
// The automation runtime's CreateObject for clients: a class by its ProgID.
//
// In-process classes are registered in the settings tree of the application
// "Vyk_Automation", one section per ProgID with the keys "CLSID" (the class
// identifier, GUID text) and "Library" (the shared library's absolute path).
// Such a library exports the C entry points below; the class object it hands
// out makes objects that implement DispatchInterface.
//
// A ProgID with no registration is taken as the bus name of a class served
// out of process on the session bus: its class object is at "/<class>" (the
// part after the last point), CreateInstance() there makes the object.

#include <QDBusConnection>
#include <QString>

#include "automation/dispatch_interface.h"

extern "C" {
// 0 for success, else a failure code (0x80004005 and the like).
// DllGetClassObject's `object` receives a ClassFactoryInterface*.
using VykDllGetClassObject = quint32 (*)(const char* clsid, const char* iid, void** object);
using VykDllCanUnloadNow = quint32 (*)();
using VykDllRegisterServer = quint32 (*)();
using VykDllUnregisterServer = quint32 (*)();
}

namespace vyk::automation {

inline constexpr const char* kRegistrationApplication = "Vyk_Automation";
inline constexpr const char* kRegistrationClassId = "CLSID";
inline constexpr const char* kRegistrationLibrary = "Library";
// The interface identifier of the class object a library hands out.
inline constexpr const char* kIidClassFactory = "{00000001-0000-0000-C000-000000000046}";

// An object of the class (one reference for the caller), or why not.
Result<DispatchInterface*> CreateObject(const QString& progId,
                                        const QDBusConnection& bus = QDBusConnection::sessionBus());

// A client-side object for an object path of a class served on the bus
// (one reference for the caller; the last Release releases it on the bus).
DispatchInterface* busObject(const QDBusConnection& bus, const QString& service, const QString& path,
                             const QString& interfacePrefix);

}  // namespace vyk::automation
