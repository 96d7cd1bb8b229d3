#pragma once
// Properties of a client's object, read and written without holding the
// window thread. A client on the bus answers when it gets to it (it may be
// waiting on the call that handed the object over): the answer comes later,
// on the window thread, to a callback.

#include <QObject>
#include <functional>

#include "automation/dispatch_error.h"
#include "automation/member_table.h"
#include "automation/variant.h"

namespace vyk::automation {

using PropertyRead = std::function<void(Result<Variant>)>;
using PropertyWritten = std::function<void(Status)>;

// What an object of a client offers besides the dispatch interface.
class AsyncProperties {
 public:
  virtual ~AsyncProperties() = default;
  // `done` runs once with the value converted to `type`, or the failure;
  // never when `context` is gone by then.
  virtual void readProperty(const QString& name, ParamType type, QObject* context, PropertyRead done) = 0;
  virtual void writeProperty(const QString& name, const Variant& value, QObject* context, PropertyWritten done) = 0;
};

// A property of a dispatch object: without waiting when the object offers
// AsyncProperties, at once through GetIDsOfNames and Invoke when it lives in
// this process. A Nothing object, or an object known by its path alone,
// fails with "Object variable not set" (91).
void readPropertyOf(const DispatchRef& ref, const QString& name, ParamType type, QObject* context, PropertyRead done);
void writePropertyOf(const DispatchRef& ref, const QString& name, const Variant& value, QObject* context,
                     PropertyWritten done);

}  // namespace vyk::automation
