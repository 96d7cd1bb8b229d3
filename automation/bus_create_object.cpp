/*
 * Creates automation objects by ProgID and gives out proxies for objects served on the bus. A
 * ProgID registered with a library in the settings tree is made in process through the library's
 * DllGetClassObject and class factory. Any other ProgID is split into a bus name, a class path and
 * an interface prefix, and the server's class factory is asked over the bus. BusObject turns each
 * dispatch and object-safety call into a blocking bus call and each error reply into a
 * DispatchError.
 */
#include "automation/bus_create_object.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QFileInfo>
#include <atomic>
#include <dlfcn.h>

#include "automation/bus_value.h"
#include "platform/settings_tree.h"

namespace vyk::automation {
namespace {

DispatchError busFailure(const QDBusMessage& reply) {
  // "0xXXXXXXXX: description" from the server keeps its code.
  const QString text = reply.errorMessage();
  bool ok = false;
  // The code must be exactly eight hex digits between 0x and the colon. For "0x80004005:
  // Unspecified" the colon sits at index 10, the code parses as 0x80004005 and the description is
  // "Unspecified". Any other text gets errc::Fail and names the bus error.
  if (text.startsWith(QStringLiteral("0x")) && text.indexOf(QStringLiteral(": ")) == 10) {
    const quint32 code = text.mid(2, 8).toUInt(&ok, 16);
    if (ok) return DispatchError{code, text.mid(12)};
  }
  return DispatchError{errc::Fail, QStringLiteral("%1: %2").arg(reply.errorName(), text)};
}

class BusObject : public DispatchInterface {
 public:
  BusObject(QDBusConnection bus, QString service, QString path, QString prefix)
      : bus_(std::move(bus)), service_(std::move(service)), path_(std::move(path)), prefix_(std::move(prefix)) {}

  quint32 AddRef() override { return ++refs_; }
  quint32 Release() override {
    const quint32 left = --refs_;
    // Only the last local reference releases the object on the server; the reply is ignored, so
    // the local delete happens even when the server is gone.
    if (left == 0) {
      call(QStringLiteral("Dispatch"), QStringLiteral("Release"), {});
      delete this;
    }
    return left;
  }
  Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) override {
    const QDBusMessage reply = call(QStringLiteral("Dispatch"), QStringLiteral("GetIDsOfNames"), {names});
    if (reply.type() != QDBusMessage::ReplyMessage) return busFailure(reply);
    // The id array arrives still marshalled as a QDBusArgument and is streamed into a QList.
    const QDBusArgument arg = reply.arguments().value(0).value<QDBusArgument>();
    QList<qint32> ids;
    arg >> ids;
    return std::vector<qint32>(ids.begin(), ids.end());
  }
  Result<Variant> Invoke(qint32 dispid, quint16 flags, std::vector<Variant> args) override {
    BusValueList list;
    for (const Variant& v : args) list << toBusValue(v);
    const QDBusMessage reply =
        call(QStringLiteral("Dispatch"), QStringLiteral("Invoke"), {dispid, QVariant::fromValue<quint32>(flags), QVariant::fromValue(list)});
    if (reply.type() != QDBusMessage::ReplyMessage) return busFailure(reply);
    return fromBusArgument(reply.arguments().value(0));
  }
  Result<SafetyOptions> GetInterfaceSafetyOptions(const QString& iid) override {
    const QDBusMessage reply = call(QStringLiteral("ObjectSafety"), QStringLiteral("GetInterfaceSafetyOptions"), {iid});
    if (reply.type() != QDBusMessage::ReplyMessage) return busFailure(reply);
    // The reply carries two unsigned values: the supported options first, the enabled ones second.
    return SafetyOptions{reply.arguments().value(0).toUInt(), reply.arguments().value(1).toUInt()};
  }
  Status SetInterfaceSafetyOptions(const QString& iid, quint32 mask, quint32 enabled) override {
    const QDBusMessage reply = call(QStringLiteral("ObjectSafety"), QStringLiteral("SetInterfaceSafetyOptions"),
                                    {iid, QVariant::fromValue(mask), QVariant::fromValue(enabled)});
    if (reply.type() != QDBusMessage::ReplyMessage) return busFailure(reply);
    return Done{};
  }

 private:
  QDBusMessage call(const QString& iface, const QString& member, const QVariantList& args) {
    QDBusMessage m = QDBusMessage::createMethodCall(service_, path_, prefix_ + QLatin1Char('.') + iface, member);
    // The object lives in the program that made it: when that program has
    // ended, a call (a last Release among them) fails instead of having the
    // bus start a new program that holds no such object.
    m.setAutoStartService(false);
    m.setArguments(args);
    return bus_.call(m);
  }

  QDBusConnection bus_;
  QString service_, path_, prefix_;
  std::atomic<quint32> refs_{1};
};

Result<DispatchInterface*> createInProcess(const QString& progId, const QString& clsid, const QString& library) {
  if (!QFileInfo(library).isAbsolute())
    return DispatchError{errc::Fail, QStringLiteral("%1: the registered library \"%2\" is not an absolute path").arg(progId, library)};
  // RTLD_NOW resolves every symbol at load, so a library with unresolved symbols fails here rather
  // than at a later call; RTLD_LOCAL keeps its symbols out of other libraries' lookups.
  void* handle = ::dlopen(QFile::encodeName(library).constData(), RTLD_NOW | RTLD_LOCAL);
  if (!handle)
    return DispatchError{errc::Fail, QStringLiteral("%1: cannot load %2: %3").arg(progId, library, QString::fromLocal8Bit(::dlerror()))};
  auto get = reinterpret_cast<VykDllGetClassObject>(::dlsym(handle, "DllGetClassObject"));
  if (!get)
    return DispatchError{errc::Fail, QStringLiteral("%1: %2 exports no DllGetClassObject").arg(progId, library)};
  void* raw = nullptr;
  const quint32 hr = get(clsid.toLatin1().constData(), kIidClassFactory, &raw);
  // A nonzero result keeps its own code; success that leaves the pointer null is still a failure
  // and is reported as errc::Fail.
  if (hr != 0 || !raw)
    return DispatchError{hr != 0 ? hr : errc::Fail, QStringLiteral("%1: the library has no class object for %2").arg(progId, clsid)};
  // The library stays loaded: objects made from it may outlive this call.
  auto* factory = static_cast<ClassFactoryInterface*>(raw);
  Result<DispatchInterface*> object = factory->CreateInstance();
  // The factory is released once it has made the object; the object returned carries the caller's
  // reference.
  factory->Release();
  return object;
}

}  // namespace

DispatchInterface* busObject(const QDBusConnection& bus, const QString& service, const QString& path,
                             const QString& interfacePrefix) {
  registerBusTypes();
  return new BusObject(bus, service, path, interfacePrefix);
}

Result<DispatchInterface*> CreateObject(const QString& progId, const QDBusConnection& bus) {
  registerBusTypes();
  const platform::SettingsTree registry(QString::fromLatin1(kRegistrationApplication));
  // The presence of a Library key decides the in-process route; a missing CLSID key then becomes
  // an empty string passed to DllGetClassObject.
  if (const auto library = registry.value(progId, QString::fromLatin1(kRegistrationLibrary)))
    return createInProcess(progId, registry.value(progId, QString::fromLatin1(kRegistrationClassId)).value_or(QString()),
                           *library);
  const int dot = progId.lastIndexOf(QLatin1Char('.'));
  // Rejects a name with no point, one that starts with a point and one that ends with a point, so
  // both halves are non-empty.
  if (dot <= 0 || dot == progId.size() - 1)
    return DispatchError{errc::Fail, QStringLiteral("%1 is no ProgID (program.class)").arg(progId)};
  if (!bus.isConnected())
    return DispatchError{errc::Fail, QStringLiteral("%1: no session bus: %2").arg(progId, bus.lastError().message())};
  const QString prefix = progId.left(dot);
  // For the ProgID Calc.Sheet the call goes to bus name Calc.Sheet, object path /Sheet and
  // interface Calc.ClassFactory, and later calls on the object use the prefix Calc.
  QDBusMessage m = QDBusMessage::createMethodCall(progId, QLatin1Char('/') + progId.mid(dot + 1),
                                                  prefix + QStringLiteral(".ClassFactory"), QStringLiteral("CreateInstance"));
  // The bus may have to start the program first.
  const QDBusMessage reply = bus.call(m, QDBus::Block, 120000);
  if (reply.type() != QDBusMessage::ReplyMessage) {
    const DispatchError e = busFailure(reply);
    return DispatchError{e.code, QStringLiteral("cannot create %1: %2").arg(progId, e.description)};
  }
  const QString path = reply.arguments().value(0).value<QDBusObjectPath>().path();
  return busObject(bus, progId, path, prefix);
}

}  // namespace vyk::automation
