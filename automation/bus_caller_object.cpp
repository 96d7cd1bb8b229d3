/*
 * Stands for an object that a bus client passed as an argument, known only by the client's bus
 * name and an object path on it. Blocking dispatch calls on it are refused. A property is reached
 * asynchronously: the object's introspection is read to find the interface that declares the
 * property, then Properties Get or Set is sent on that interface, and each reply goes to a
 * callback under the requester's context. attachCallerObjects puts these objects in place of bare
 * paths among incoming arguments.
 */
#include "automation/bus_caller_object.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>
#include <QPointer>
#include <QXmlStreamReader>
#include <atomic>
#include <map>

#include "automation/async_properties.h"
#include "automation/bus_value.h"

namespace vyk::automation {
namespace {

const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");

class CallerObject : public DispatchInterface, public AsyncProperties {
 public:
  CallerObject(QDBusConnection connection, QString caller, QString path)
      : connection_(std::move(connection)), caller_(std::move(caller)), path_(std::move(path)) {}

  quint32 AddRef() override { return ++refs_; }
  quint32 Release() override {
    const quint32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  // A call that waits for the client could wait for ever on a client that
  // waits for us: only the calls below, which do not wait, reach it.
  Result<std::vector<qint32>> GetIDsOfNames(const QStringList&) override { return waitRefused(); }
  Result<Variant> Invoke(qint32, quint16, std::vector<Variant>) override { return waitRefused(); }

  void readProperty(const QString& name, ParamType type, QObject* context, PropertyRead done) override {
    // A read of a name not yet cached costs two round trips, the introspection and then the Get;
    // each failure reaches done carrying the property name and the object's place.
    withInterfaceOf(name, context, [this, name, type, context, done = std::move(done)](Result<QString> iface) {
      if (!iface) return done(iface.error());
      send(kProperties, QStringLiteral("Get"), {iface.value(), name}, context,
           [name, type, done, where = where()](const QDBusMessage& reply) {
             if (reply.type() != QDBusMessage::ReplyMessage) return done(failure(name, where, reply));
             // The Get reply's first argument is converted to the requested type; a failed
             // conversion keeps its code but gains the property name and where the object lives.
             Result<Variant> value = fromTypedBusValue(reply.arguments().value(0), type);
             if (!value)
               return done(DispatchError{value.error().code, QStringLiteral("%1 of %2: %3").arg(name, where, value.error().description)});
             done(std::move(value));
           });
    });
  }
  void writeProperty(const QString& name, const Variant& value, QObject* context, PropertyWritten done) override {
    // The value becomes a plain QVariant before any bus traffic and is wrapped in QDBusVariant
    // below, since Set takes its value as a variant.
    const QVariant plain = toBusValue(value).value.variant();
    withInterfaceOf(name, context, [this, name, plain, context, done = std::move(done)](Result<QString> iface) {
      if (!iface) return done(iface.error());
      send(kProperties, QStringLiteral("Set"), {iface.value(), name, QVariant::fromValue(QDBusVariant(plain))}, context,
           [name, done, where = where()](const QDBusMessage& reply) {
             if (reply.type() != QDBusMessage::ReplyMessage) return done(failure(name, where, reply));
             done(Done{});
           });
    });
  }

 private:
  static DispatchError waitRefused() {
    return DispatchError{errc::Fail, QStringLiteral("a client's object is reached only without waiting")};
  }
  static DispatchError failure(const QString& name, const QString& where, const QDBusMessage& reply) {
    return DispatchError{errc::Fail, QStringLiteral("%1 of %2: %3: %4").arg(name, where, reply.errorName(), reply.errorMessage())};
  }
  QString where() const { return QStringLiteral("%1 at %2").arg(path_, caller_); }

  void send(const QString& iface, const QString& member, const QVariantList& args, QObject* context,
            std::function<void(const QDBusMessage&)> answered) {
    QDBusMessage m = QDBusMessage::createMethodCall(caller_, path_, iface, member);
    m.setArguments(args);
    // The watcher is a child of context: if context is destroyed first, the watcher goes with it
    // and answered never runs. Otherwise the reply is handed on and the watcher is deleted later.
    auto* watcher = new QDBusPendingCallWatcher(connection_.asyncCall(m), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [watcher, answered = std::move(answered)] {
                       watcher->deleteLater();
                       answered(watcher->reply());
                     });
  }

  // The interface of the object that has a property of that name, found in
  // its introspection once and kept.
  void withInterfaceOf(const QString& name, QObject* context, std::function<void(Result<QString>)> then) {
    // Only successful lookups are stored, so a failed lookup is tried again on the next access,
    // and two overlapping requests for an uncached name each introspect.
    if (const auto it = interfaces_.find(name); it != interfaces_.end()) return then(it->second);
    send(QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"), {}, context,
         [this, name, then = std::move(then), where = where()](const QDBusMessage& reply) {
           if (reply.type() != QDBusMessage::ReplyMessage) return then(failure(name, where, reply));
           const QString iface = interfaceWithProperty(reply.arguments().value(0).toString(), name);
           if (iface.isEmpty())
             return then(DispatchError{errc::UnknownName, QStringLiteral("%1 has no property %2").arg(where, name)});
           interfaces_[name] = iface;
           then(iface);
         });
  }
  // Remembers the name of the latest interface element and returns it at the first property
  // element with the wanted name, so interface a.B holding property Title gives a.B for Title. No
  // match, or a property outside any interface, gives an empty string.
  static QString interfaceWithProperty(const QString& xml, const QString& property) {
    QXmlStreamReader r(xml);
    QString iface;
    while (!r.atEnd()) {
      if (r.readNext() != QXmlStreamReader::StartElement) continue;
      if (r.name() == QLatin1String("interface")) iface = r.attributes().value(QLatin1String("name")).toString();
      else if (r.name() == QLatin1String("property") && r.attributes().value(QLatin1String("name")) == property)
        return iface;
    }
    return {};
  }

  QDBusConnection connection_;
  QString caller_, path_;
  std::map<QString, QString> interfaces_;  // property name -> interface
  // Starts at one, the creator's reference; in callerObject that reference belongs to the
  // shared_ptr, whose deleter gives it back with Release.
  std::atomic<quint32> refs_{1};
};

}  // namespace

std::shared_ptr<DispatchInterface> callerObject(const QDBusConnection& connection, const QString& caller,
                                                const QString& path) {
  return std::shared_ptr<DispatchInterface>(new CallerObject(connection, caller, path),
                                            [](DispatchInterface* o) { o->Release(); });
}

void attachCallerObjects(Arguments& args, const QDBusConnection& connection, const QString& caller) {
  for (Variant& a : args) {
    if (a.type() != VarType::Dispatch) continue;
    const DispatchRef& ref = a.dispatch();
    // Only a dispatch argument that came as a path with no object, from a named caller, is
    // replaced; the path itself is kept.
    if (ref.object || ref.path.isEmpty() || caller.isEmpty()) continue;
    a = Variant::fromDispatch(DispatchRef{ref.path, callerObject(connection, caller, ref.path)});
  }
}

}  // namespace vyk::automation
