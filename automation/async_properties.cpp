/*
 * Reads or writes one named property of a dispatch object and hands the outcome to a callback. An
 * object that also implements AsyncProperties gets the request passed on as it is, so its callback
 * may run later. Any other object is looked up with GetIDsOfNames and reached with a blocking
 * Invoke, so the callback has run before the function returns.
 */
#include "automation/async_properties.h"

#include "automation/dispatch_interface.h"

namespace vyk::automation {
namespace {

DispatchError noObject(const QString& name) {
  return DispatchError::classic(91, QStringLiteral("Object variable not set: no object to reach %1 on").arg(name));
}

// The first id stands for the name; an empty id list that comes without a failure still counts as
// an unknown name.
Result<qint32> idOf(DispatchInterface& object, const QString& name) {
  Result<std::vector<qint32>> ids = object.GetIDsOfNames({name});
  if (!ids) return ids.error();
  if (ids.value().empty()) return DispatchError{errc::UnknownName, QStringLiteral("Unknown name: %1").arg(name)};
  return ids.value().front();
}

}  // namespace

void readPropertyOf(const DispatchRef& ref, const QString& name, ParamType type, QObject* context, PropertyRead done) {
  // A null object fails this cast too and is caught by the check below.
  if (auto* async = dynamic_cast<AsyncProperties*>(ref.object.get())) {
    async->readProperty(name, type, context, std::move(done));
    return;
  }
  if (!ref.object) return done(noObject(name));
  const Result<qint32> id = idOf(*ref.object, name);
  if (!id) return done(id.error());
  const Result<Variant> value = ref.object->Invoke(id.value(), invoke_flags::PropertyGet, {});
  if (!value) return done(value.error());
  done(value.value().convertedTo(varTypeOf(type)));
}

void writePropertyOf(const DispatchRef& ref, const QString& name, const Variant& value, QObject* context,
                     PropertyWritten done) {
  if (auto* async = dynamic_cast<AsyncProperties*>(ref.object.get())) {
    async->writeProperty(name, value, context, std::move(done));
    return;
  }
  if (!ref.object) return done(noObject(name));
  const Result<qint32> id = idOf(*ref.object, name);
  if (!id) return done(id.error());
  const Result<Variant> r = ref.object->Invoke(id.value(), invoke_flags::PropertyPut, {value});
  if (!r) return done(r.error());
  done(Done{});
}

}  // namespace vyk::automation
