#pragma once
// An automation class served on the session bus. The class object at
// <classPath> (interface <prefix>.ClassFactory) makes objects with
// CreateInstance() -> o; each lives at <classPath>/<n>, n counting up from 1
// and never reused. Every object serves
//   <prefix>.<typed interface>  each method a bus method, each property a bus
//                               property, generated from the member table;
//   <prefix>.Dispatch           GetIDsOfNames(as) -> ai,
//                               Invoke(i dispid, u flags, a(qv) args) -> (qv),
//                               Release();
//   <prefix>.ObjectSafety       GetInterfaceSafetyOptions(s iid) -> (u, u),
//                               SetInterfaceSafetyOptions(s iid, u mask, u enabled).
// A failure answers with the bus error <prefix>.Error and the text
// "0xXXXXXXXX: description".
//
// An object is released by Release() on it, or when the bus connection that
// created it leaves the bus (ended, killed or crashed): its reference goes
// back to the object at once, and with the last reference its memory. Calls
// run on the thread of the connection's owner (the window thread), one at a
// time.
//
// One connection holds at most kMaxObjectsPerConnection objects at a time,
// and all connections together at most kMaxObjectsInAll; a CreateInstance
// beyond either is refused with 0x800A0007 ("Out of memory", the text naming
// the bound) and makes nothing (the numbers go on counting from where they
// were).

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QHash>
#include <QObject>
#include <QString>
#include <functional>
#include <map>

#include "automation/dispatch_interface.h"
#include "automation/member_table.h"

class QDBusServiceWatcher;

namespace vyk::automation {

// Each object costs the server some 55 kB: 64 for one client, 256 (about
// 14 MB) for all of them.
inline constexpr int kMaxObjectsPerConnection = 64;
inline constexpr int kMaxObjectsInAll = 256;

// The unique bus name of the connection whose call a server runs now; empty
// outside such a call. A member of a fixed object, shared by every client,
// tells its callers apart by it.
QString currentBusCaller();

class BusClassServer : public QDBusVirtualObject {
  Q_OBJECT
 public:
  struct ClassInfo {
    QString busName;         // "Vyk_Nimbrel.Nimbrel"
    QString interfacePrefix;  // "Vyk_Nimbrel"
    QString classPath;       // "/Nimbrel"
    QString typedInterface;  // "Vyk_Nimbrel._Nimbrel"
    const MemberTable* table = nullptr;
    // Makes a new object holding one reference for the server.
    std::function<Result<DispatchInterface*>()> create;
    // Told when a connection that called a fixed object, or made objects,
    // has left the bus (its unique name), after its objects are released.
    std::function<void(const QString& connection)> connectionLeft;
  };

  explicit BusClassServer(ClassInfo info, QObject* parent = nullptr);
  ~BusClassServer() override;

  // Registers the class object and then takes the bus name. False with the
  // reason when either fails (the bus name is kept by another program, no
  // session bus).
  bool start(const QDBusConnection& connection, QString* error);
  // Releases every object and gives the name back.
  void stop();

  // A second class of objects that lives as long as the server (the window
  // object): served at `path` below the class path with its own table and
  // typed interface. Release() on it does nothing. The server takes one
  // reference.
  void addFixedObject(const QString& name, DispatchInterface* object, const MemberTable* table,
                      const QString& typedInterface);
  QString fixedObjectPath(const QString& name) const;

  // Live objects made by CreateInstance, in all and by one connection (its
  // unique name).
  int objectCount() const;
  int objectCount(const QString& owner) const;

  // QDBusVirtualObject
  QString introspect(const QString& path) const override;
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;

 private:
  struct Served {
    DispatchInterface* object = nullptr;
    const MemberTable* table = nullptr;
    QString typedInterface;
    QString owner;  // unique name of the creating connection; empty: fixed
  };

  bool handleClassObject(const QDBusMessage& m, const QDBusConnection& c);
  bool handleObject(const QString& path, Served& s, const QDBusMessage& m, const QDBusConnection& c);
  void replyError(const QDBusMessage& m, const QDBusConnection& c, const DispatchError& e) const;
  void releasePath(const QString& path);
  void ownerLeft(const QString& owner);
  QString interfacesXml(const Served& s) const;
  QString pathOfObject(const DispatchRef& ref);

  ClassInfo info_;
  QDBusConnection connection_;
  bool registered_ = false;
  bool nameTaken_ = false;
  std::map<QString, Served> objects_;  // by path
  quint64 nextNumber_ = 1;
  QDBusServiceWatcher* watcher_ = nullptr;
};

}  // namespace vyk::automation
