#pragma once
// An object that a client hands over as an argument: its path on the
// client's own connection. The program reaches it only without waiting
// (AsyncProperties: org.freedesktop.DBus.Properties on the interface that
// the object's introspection shows with the property), since the client may
// still be waiting on the call that handed it over. A pending answer holds
// the reference of whoever asked.

#include <QDBusConnection>
#include <QString>
#include <memory>

#include "automation/dispatch_interface.h"
#include "automation/member_table.h"

namespace vyk::automation {

std::shared_ptr<DispatchInterface> callerObject(const QDBusConnection& connection, const QString& caller,
                                                const QString& path);

// Gives every dispatch argument that arrived as a bare path (not Nothing)
// the caller's object at that path.
void attachCallerObjects(Arguments& args, const QDBusConnection& connection, const QString& caller);

}  // namespace vyk::automation
