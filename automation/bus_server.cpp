/*
 * Serves one automation class on a bus connection. The class path carries a class object whose
 * CreateInstance makes a new object for the sender at a numbered path below it; fixed objects
 * added by name also sit below it and are shared by every client. handleMessage answers Introspect
 * itself, checks the signatures of fixed methods, then routes a call to the class object or to
 * handleObject, which serves Dispatch, ObjectSafety, Properties and the typed interface built from
 * a member table. A service watcher releases what a bus name owns when it leaves; per-name and
 * overall bounds limit created objects, and stop undoes start.
 */
#include "automation/bus_server.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <utility>

#include "automation/bus_caller_object.h"
#include "automation/bus_value.h"
#include "automation/dbus_introspection.h"

namespace vyk::automation {
namespace {

const QString kIntrospectable = QStringLiteral("org.freedesktop.DBus.Introspectable");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
const QString kPeer = QStringLiteral("org.freedesktop.DBus.Peer");

DispatchError badArguments(const QString& what) {
  return DispatchError{errc::BadParamCount, QStringLiteral("Invalid number of parameters: %1").arg(what)};
}

// The entry of a member by its exact bus name and kind.
const MemberEntry* entryByName(const MemberTable& table, const QString& name, MemberKind kind) {
  for (const MemberEntry& e : table.entries())
    if (e.kind == kind && QLatin1String(e.name) == name) return &e;
  return nullptr;
}

// The argument signatures of the fixed interfaces' methods, by
// "<interface's last part>.<member>".
QString expectedSignature(const QString& iface, const QString& member) {
  // The fixed signatures are keyed by the interface's last dotted part, so they apply under any
  // interface prefix; an empty signature means the method takes no arguments.
  static const QHash<QString, QString> signatures = {
      {QStringLiteral("ClassFactory.CreateInstance"), QString()},
      {QStringLiteral("Dispatch.GetIDsOfNames"), QStringLiteral("as")},
      {QStringLiteral("Dispatch.Invoke"), QStringLiteral("iua(qv)")},
      {QStringLiteral("Dispatch.Release"), QString()},
      {QStringLiteral("ObjectSafety.GetInterfaceSafetyOptions"), QStringLiteral("s")},
      {QStringLiteral("ObjectSafety.SetInterfaceSafetyOptions"), QStringLiteral("suu")},
      {QStringLiteral("Properties.Get"), QStringLiteral("ss")},
      {QStringLiteral("Properties.Set"), QStringLiteral("ssv")},
      {QStringLiteral("Properties.GetAll"), QStringLiteral("s")},
  };
  // For org.example.Dispatch with member Invoke the key is Dispatch.Invoke and the answer is
  // iua(qv); a pair not in the table gives ? and is not checked.
  return signatures.value(iface.mid(iface.lastIndexOf(QLatin1Char('.')) + 1) + QLatin1Char('.') + member,
                          QStringLiteral("?"));
}

// A call of a fixed method with other arguments is refused before it acts.
bool refuseBadSignature(const QDBusMessage& m, const QDBusConnection& c) {
  const QString expected = expectedSignature(m.interface(), m.member());
  // A method without a fixed signature, marked ?, passes on to the later handlers, which check
  // their own arguments.
  if (expected == QStringLiteral("?") || m.signature() == expected) return false;
  c.send(m.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("%1.%2 takes (%3), not (%4)")
                                                         .arg(m.interface(), m.member(), expected, m.signature())));
  return true;
}

QString standardInterfacesXml() {
  return QStringLiteral(
      "  <interface name=\"org.freedesktop.DBus.Introspectable\">\n"
      "    <method name=\"Introspect\"><arg name=\"xml_data\" type=\"s\" direction=\"out\"/></method>\n"
      "  </interface>\n"
      "  <interface name=\"org.freedesktop.DBus.Properties\">\n"
      "    <method name=\"Get\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"property_name\" type=\"s\" direction=\"in\"/><arg name=\"value\" type=\"v\" direction=\"out\"/></method>\n"
      "    <method name=\"Set\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"property_name\" type=\"s\" direction=\"in\"/><arg name=\"value\" type=\"v\" direction=\"in\"/></method>\n"
      "    <method name=\"GetAll\"><arg name=\"interface_name\" type=\"s\" direction=\"in\"/>"
      "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>\n"
      "  </interface>\n");
}

// Holds the bus name of the sender whose call handleObject is running; it is set only there and is
// restored to its previous value when that call ends, so it is empty while no call runs.
QString& currentCaller() {
  static QString caller;
  return caller;
}

}  // namespace

QString currentBusCaller() { return currentCaller(); }

BusClassServer::BusClassServer(ClassInfo info, QObject* parent)
    : QDBusVirtualObject(parent), info_(std::move(info)), connection_(QString()) {
  registerBusTypes();
}

BusClassServer::~BusClassServer() { stop(); }

bool BusClassServer::start(const QDBusConnection& connection, QString* error) {
  connection_ = connection;
  if (!connection_.isConnected()) {
    if (error) *error = QStringLiteral("no session bus: %1").arg(connection_.lastError().message());
    return false;
  }
  // A single watcher covers every name, starting with none: owners are added as they create
  // objects or call fixed ones, and each one's unregistration leads to ownerLeft.
  watcher_ = new QDBusServiceWatcher(QString(), connection_, QDBusServiceWatcher::WatchForUnregistration, this);
  connect(watcher_, &QDBusServiceWatcher::serviceUnregistered, this, [this](const QString& name) { ownerLeft(name); });
  // SubPath also hands this virtual object every path below the class path, which is how the
  // numbered and fixed objects receive their calls.
  if (!connection_.registerVirtualObject(info_.classPath, this, QDBusConnection::SubPath)) {
    if (error) *error = QStringLiteral("cannot serve the object path %1: %2").arg(info_.classPath, connection_.lastError().message());
    return false;
  }
  // The flags record each step that completed, so stop, which the destructor also runs, undoes
  // only what succeeded, even after start failed partway.
  registered_ = true;
  // The name is taken only if it is free: with no queueing and no replacement, a second server for
  // the same class fails here instead of waiting.
  const auto reply = connection_.interface()->registerService(info_.busName, QDBusConnectionInterface::DontQueueService,
                                                              QDBusConnectionInterface::DontAllowReplacement);
  if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
    if (error)
      *error = QStringLiteral("cannot take the bus name %1: %2")
                   .arg(info_.busName, reply.isValid() ? QStringLiteral("another program owns it") : reply.error().message());
    return false;
  }
  nameTaken_ = true;
  return true;
}

void BusClassServer::stop() {
  if (nameTaken_) connection_.interface()->unregisterService(info_.busName);
  nameTaken_ = false;
  if (registered_) connection_.unregisterObject(info_.classPath, QDBusConnection::UnregisterTree);
  registered_ = false;
  // The releases work on a detached copy, so objects_ is already empty while they run.
  auto objects = std::move(objects_);
  objects_.clear();
  for (auto& [path, s] : objects) s.object->Release();
}

void BusClassServer::addFixedObject(const QString& name, DispatchInterface* object, const MemberTable* table,
                                    const QString& typedInterface) {
  // A fixed object holds one server reference and has no owner, so it counts toward no bound,
  // survives Release calls and owners leaving, and only stop releases it.
  object->AddRef();
  objects_[fixedObjectPath(name)] = Served{object, table, typedInterface, QString()};
}

QString BusClassServer::fixedObjectPath(const QString& name) const { return info_.classPath + QLatin1Char('/') + name; }

int BusClassServer::objectCount() const {
  int n = 0;
  // Counts only created objects, since fixed objects have an empty owner.
  for (const auto& [path, s] : objects_) n += s.owner.isEmpty() ? 0 : 1;
  return n;
}

int BusClassServer::objectCount(const QString& owner) const {
  int n = 0;
  for (const auto& [path, s] : objects_) n += !s.owner.isEmpty() && s.owner == owner ? 1 : 0;
  return n;
}

QString BusClassServer::interfacesXml(const Served& s) const {
  return typedInterfaceXml(*s.table, s.typedInterface) + dispatchInterfaceXml() + objectSafetyInterfaceXml();
}

QString BusClassServer::introspect(const QString& path) const {
  // The class path offers only the factory interface, a served path gets its typed, Dispatch and
  // ObjectSafety interfaces, and any other path gets nothing.
  if (path == info_.classPath)
    return QStringLiteral(
               "  <interface name=\"%1.ClassFactory\">\n"
               "    <method name=\"CreateInstance\"><arg name=\"object\" type=\"o\" direction=\"out\"/></method>\n"
               "  </interface>\n")
        .arg(info_.interfacePrefix);
  const auto it = objects_.find(path);
  return it == objects_.end() ? QString() : interfacesXml(it->second);
}

void BusClassServer::replyError(const QDBusMessage& m, const QDBusConnection& c, const DispatchError& e) const {
  c.send(m.createErrorReply(info_.interfacePrefix + QStringLiteral(".Error"), e.text()));
}

bool BusClassServer::handleMessage(const QDBusMessage& m, const QDBusConnection& c) {
  if (m.type() != QDBusMessage::MethodCallMessage) return false;
  const QString path = m.path();
  // Returning false leaves the message to the bus library's own handling.
  if (m.interface() == kPeer) return false;  // the bus layer answers Ping
  if (m.interface() == kIntrospectable && m.member() == QStringLiteral("Introspect")) {
    QString xml = QStringLiteral(
        "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
        " \"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n");
    xml += standardInterfacesXml() + introspect(path);
    // At the class path the children are listed by their last part, so /Doc/3 under /Doc becomes
    // node 3.
    if (path == info_.classPath) {
      const QString prefix = info_.classPath + QLatin1Char('/');
      for (const auto& [p, s] : objects_) xml += QStringLiteral("  <node name=\"%1\"/>\n").arg(p.mid(prefix.size()));
    }
    xml += QStringLiteral("</node>\n");
    // The reply text is built first but is sent only for the class path or a served object; any
    // other path gets UnknownObject.
    if (path != info_.classPath && !objects_.count(path)) {
      c.send(m.createErrorReply(QDBusError::UnknownObject, QStringLiteral("No object at %1").arg(path)));
      return true;
    }
    c.send(m.createReply(xml));
    return true;
  }
  // Signatures are checked only for Properties and this class's own interfaces, and not for the
  // typed interface, whose member signatures are checked against the member table in handleObject.
  const bool known = m.interface() == kProperties ||
                     m.interface().startsWith(info_.interfacePrefix + QLatin1Char('.'));
  if (known && m.interface() != info_.typedInterface && refuseBadSignature(m, c)) return true;
  if (path == info_.classPath) return handleClassObject(m, c);
  const auto it = objects_.find(path);
  if (it == objects_.end()) {
    c.send(m.createErrorReply(QDBusError::UnknownObject, QStringLiteral("No object at %1 (released?)").arg(path)));
    return true;
  }
  // A caller of a fixed object (shared by every client) is watched too, so
  // that what it holds there can end when it leaves the bus.
  const QString caller = m.service();
  // Only callers of fixed objects are added here, each once; the owner of a created object was
  // added when it created it.
  const bool watchNow = it->second.owner.isEmpty() && !caller.isEmpty() && !watcher_->watchedServices().contains(caller);
  if (watchNow) watcher_->addWatchedService(caller);
  const bool handled = handleObject(path, it->second, m, c);
  // A caller that left before the watch was set is never reported: look.
  if (watchNow && !c.interface()->isServiceRegistered(caller).value()) ownerLeft(caller);
  return handled;
}

bool BusClassServer::handleClassObject(const QDBusMessage& m, const QDBusConnection& c) {
  const QString factory = info_.interfacePrefix + QStringLiteral(".ClassFactory");
  if ((m.interface().isEmpty() || m.interface() == factory) && m.member() == QStringLiteral("CreateInstance") &&
      m.arguments().isEmpty()) {
    const QString owner = m.service();
    // Each object costs the server tens of kilobytes: a client that makes
    // objects without releasing them is stopped before the program's
    // memory is, and so are many clients that each stay below their own
    // bound.
    if (objectCount(owner) >= kMaxObjectsPerConnection) {
      replyError(m, c, DispatchError{errc::OutOfMemory, QStringLiteral("Out of memory: one connection may hold %1 objects at a time; "
                                                                       "release one (Release()) before creating another")
                                                            .arg(kMaxObjectsPerConnection)});
      return true;
    }
    // The per-owner bound is checked first, so a client at its own limit hears about that limit
    // even when the total is also reached.
    if (objectCount() >= kMaxObjectsInAll) {
      replyError(m, c, DispatchError{errc::OutOfMemory, QStringLiteral("Out of memory: all connections together may hold %1 objects "
                                                                       "at a time; release one (Release()) before creating another")
                                                            .arg(kMaxObjectsInAll)});
      return true;
    }
    Result<DispatchInterface*> made = info_.create();
    if (!made) {
      replyError(m, c, made.error());
      return true;
    }
    // The number comes from a counter that grows only here: with class path /Doc and nextNumber_
    // at 7 the object is /Doc/7 and the next one /Doc/8.
    const QString path = info_.classPath + QLatin1Char('/') + QString::number(nextNumber_++);
    objects_[path] = Served{made.value(), info_.table, info_.typedInterface, owner};
    // The object is recorded before the owner is checked, so ownerLeft finds and releases it if
    // the creator has already left; the creator then gets a Disconnected error instead of a path.
    watcher_->addWatchedService(owner);
    // A creator that left before the watch was set is never reported: look.
    if (!owner.isEmpty() && !c.interface()->isServiceRegistered(owner).value()) {
      ownerLeft(owner);
      c.send(m.createErrorReply(QDBusError::Disconnected, QStringLiteral("the caller left the bus")));
      return true;
    }
    c.send(m.createReply(QVariant::fromValue(QDBusObjectPath(path))));
    return true;
  }
  // Anything else on the class path, CreateInstance with arguments included, is an unknown method.
  c.send(m.createErrorReply(QDBusError::UnknownMethod,
                            QStringLiteral("%1 has no method %2.%3").arg(info_.classPath, m.interface(), m.member())));
  return true;
}

QString BusClassServer::pathOfObject(const DispatchRef& ref) {
  // A linear search by object pointer; an object not served here gives an empty path.
  for (const auto& [path, s] : objects_)
    if (s.object == ref.object.get()) return path;
  return QString();
}

bool BusClassServer::handleObject(const QString& path, Served& s, const QDBusMessage& m, const QDBusConnection& c) {
  const QString iface = m.interface();
  const QString member = m.member();
  const QVariantList args = m.arguments();
  // Lets the result conversions find the path at which a returned object is served here; an object
  // not served here maps to an empty path.
  const PathOfObject pathOf = [this](const DispatchRef& ref) { return pathOfObject(ref); };
  DispatchInterface* object = s.object;
  // The object stays alive for the whole call, even when the call releases it.
  object->AddRef();
  struct Unref {
    DispatchInterface* o;
    ~Unref() { o->Release(); }
  } unref{object};
  // The caller, for the members of the shared objects; its leaving the bus
  // is reported (connectionLeft).
  struct Caller {
    QString before;
    // The constructor swaps the sender into the shared caller and keeps the previous value, which
    // the destructor restores, so a call nested inside another leaves the outer caller in place
    // when it returns.
    explicit Caller(const QString& now) : before(std::exchange(currentCaller(), now)) {}
    ~Caller() { currentCaller() = before; }
  } caller{m.service()};

  const QString dispatchIface = info_.interfacePrefix + QStringLiteral(".Dispatch");
  const QString safetyIface = info_.interfacePrefix + QStringLiteral(".ObjectSafety");

  if (iface == dispatchIface) {
    if (member == QStringLiteral("Release") && args.isEmpty()) {
      // Release of a fixed object replies with success but keeps it served; a created object is
      // removed and its server reference dropped, while the guard above keeps it alive until this
      // call ends.
      if (!s.owner.isEmpty()) releasePath(path);
      c.send(m.createReply());
      return true;
    }
    if (member == QStringLiteral("GetIDsOfNames") && args.size() == 1) {
      const Result<std::vector<qint32>> ids = object->GetIDsOfNames(args[0].toStringList());
      if (!ids) return replyError(m, c, ids.error()), true;
      QList<qint32> out(ids.value().begin(), ids.value().end());
      c.send(m.createReply(QVariant::fromValue(out)));
      return true;
    }
    if (member == QStringLiteral("Invoke") && args.size() == 3) {
      // Argument 2 is the a(qv) list; its values are decoded, and every bare object path among
      // them is bound to the sender as a caller object before Invoke.
      Result<Arguments> in = fromBusArgumentList(args[2]);
      if (!in) return replyError(m, c, in.error()), true;
      attachCallerObjects(in.value(), c, m.service());
      const Result<Variant> r = object->Invoke(args[0].toInt(), static_cast<quint16>(args[1].toUInt()), std::move(in).value());
      if (!r) return replyError(m, c, r.error()), true;
      c.send(m.createReply(QVariant::fromValue(toBusValue(r.value(), pathOf))));
      return true;
    }
  } else if (iface == safetyIface) {
    if (member == QStringLiteral("GetInterfaceSafetyOptions") && args.size() == 1) {
      const Result<SafetyOptions> r = object->GetInterfaceSafetyOptions(args[0].toString());
      if (!r) return replyError(m, c, r.error()), true;
      c.send(m.createReply({QVariant::fromValue(r.value().supported), QVariant::fromValue(r.value().enabled)}));
      return true;
    }
    if (member == QStringLiteral("SetInterfaceSafetyOptions") && args.size() == 3) {
      const Status r = object->SetInterfaceSafetyOptions(args[0].toString(), args[1].toUInt(), args[2].toUInt());
      if (!r) return replyError(m, c, r.error()), true;
      c.send(m.createReply());
      return true;
    }
  } else if (iface == kProperties) {
    // Get and Set act only on the typed interface; a Properties call that names another interface
    // falls through to the unknown-method reply.
    if (member == QStringLiteral("Get") && args.size() == 2 && args[0].toString() == s.typedInterface) {
      const MemberEntry* e = entryByName(*s.table, args[1].toString(), MemberKind::PropertyGet);
      if (!e) return replyError(m, c, DispatchError{errc::UnknownName, QStringLiteral("Unknown name: %1").arg(args[1].toString())}), true;
      const Result<Variant> r = object->Invoke(e->dispid, invoke_flags::PropertyGet, {});
      if (!r) return replyError(m, c, r.error()), true;
      c.send(m.createReply(QVariant::fromValue(QDBusVariant(toTypedBusValue(r.value(), e->result, pathOf)))));
      return true;
    }
    if (member == QStringLiteral("Set") && args.size() == 3 && args[0].toString() == s.typedInterface) {
      const MemberEntry* e = entryByName(*s.table, args[1].toString(), MemberKind::PropertyPut);
      if (!e || e->argCount < 1)
        return replyError(m, c, DispatchError{errc::UnknownName, QStringLiteral("No writable property %1").arg(args[1].toString())}), true;
      // The last declared argument of a put entry is the value, so its type decides how the
      // incoming variant is decoded.
      Result<Variant> value = fromTypedBusValue(args[2].value<QDBusVariant>().variant(), e->args[e->argCount - 1].type);
      if (!value) return replyError(m, c, value.error()), true;
      const Result<Variant> r = object->Invoke(e->dispid, invoke_flags::PropertyPut, {value.value()});
      if (!r) return replyError(m, c, r.error()), true;
      c.send(m.createReply());
      return true;
    }
    if (member == QStringLiteral("GetAll") && args.size() == 1) {
      QVariantMap all;
      if (args[0].toString() == s.typedInterface) {
        for (const MemberEntry& e : s.table->entries()) {
          // Only getters that take no arguments are read; a getter that fails is left out of the
          // map, and any other interface name gets an empty map.
          if (e.kind != MemberKind::PropertyGet || e.argCount != 0) continue;
          const Result<Variant> r = object->Invoke(e.dispid, invoke_flags::PropertyGet, {});
          // Each map value travels as a variant already: the typed value itself.
          if (r) all.insert(e.qName(), toTypedBusValue(r.value(), e.result, pathOf));
        }
      }
      c.send(m.createReply(QVariant::fromValue(all)));
      return true;
    }
  } else if (iface.isEmpty() || iface == s.typedInterface) {
    if (const MemberEntry* e = entryByName(*s.table, member, MemberKind::Method)) {
      const auto declared = e->arguments();
      // Trailing optional arguments may be left out: a method declared with an int and then an
      // optional string accepts one or two arguments, and the expected signature is built only
      // from the declared types of the arguments that are present, so with one argument it is the
      // int's signature alone.
      std::size_t required = 0;
      for (const MemberArg& a : declared) required += a.optional ? 0 : 1;
      if (static_cast<std::size_t>(args.size()) < required || static_cast<std::size_t>(args.size()) > declared.size())
        return replyError(m, c, badArguments(QStringLiteral("%1 takes %2").arg(member).arg(declared.size()))), true;
      QString signature;
      for (int i = 0; i < args.size(); ++i) signature += dbusSignature(declared[static_cast<std::size_t>(i)].type);
      if (m.signature() != signature) {
        c.send(m.createErrorReply(QDBusError::InvalidArgs,
                                  QStringLiteral("%1 takes (%2), not (%3)").arg(member, signature, m.signature())));
        return true;
      }
      Arguments in;
      for (int i = 0; i < args.size(); ++i) {
        Result<Variant> v = fromTypedBusValue(args[i], declared[static_cast<std::size_t>(i)].type);
        if (!v) return replyError(m, c, v.error()), true;
        in.push_back(std::move(v).value());
      }
      attachCallerObjects(in, c, m.service());
      const Result<Variant> r = object->Invoke(e->dispid, invoke_flags::Method, std::move(in));
      if (!r) return replyError(m, c, r.error()), true;
      // A method declared with no result replies with no arguments; otherwise the result is sent
      // typed by the entry's declared result.
      if (e->result == ParamType::None) c.send(m.createReply());
      else c.send(m.createReply(toTypedBusValue(r.value(), e->result, pathOf)));
      return true;
    }
  }
  c.send(m.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("%1 has no method %2.%3").arg(path, iface, member)));
  return true;
}

void BusClassServer::releasePath(const QString& path) {
  const auto it = objects_.find(path);
  if (it == objects_.end()) return;
  DispatchInterface* object = it->second.object;
  // The entry is erased before Release, so the map never names an object that Release may have
  // destroyed.
  objects_.erase(it);
  object->Release();
}

void BusClassServer::ownerLeft(const QString& owner) {
  if (owner.isEmpty()) return;
  QStringList gone;
  // The paths are gathered first because releasePath erases from objects_, which would break an
  // iteration still running over it.
  for (const auto& [path, s] : objects_)
    if (s.owner == owner) gone << path;
  for (const QString& path : gone) releasePath(path);
  watcher_->removeWatchedService(owner);
  // connectionLeft runs for every owner that leaves, including callers of fixed objects that
  // created nothing.
  if (info_.connectionLeft) info_.connectionLeft(owner);
}

}  // namespace vyk::automation
