#pragma once
// The dispatch interface of an automation object, as a C++ abstract class:
// what an in-process library hands out through DllGetClassObject, and what
// the runtime's CreateObject returns for a class served on the bus. Objects
// are counted: AddRef/Release, the last Release destroys the object.

#include "automation/dispatch_error.h"
#include "automation/variant.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vyk::automation {

// Interface identifiers as GUID text, braces, upper case.
inline constexpr const char* kIidDispatch = "{00020400-0000-0000-C000-000000000046}";
inline constexpr const char* kIidObjectSafety = "{CB5BDC81-93C1-11CF-8F20-00805F2CD064}";
inline constexpr const char* kIidPersistStorage = "{0000010A-0000-0000-C000-000000000046}";
inline constexpr const char* kIidPersistStream = "{00000109-0000-0000-C000-000000000046}";
inline constexpr const char* kIidPersistPropertyBag = "{37D84F60-42CB-11CE-8135-00AA004BB851}";

// Object-safety options: supported and enabled masks.
struct SafetyOptions {
  quint32 supported = 0;
  quint32 enabled = 0;
  friend bool operator==(const SafetyOptions&, const SafetyOptions&) = default;
};

class DispatchInterface {
 public:
  virtual ~DispatchInterface() = default;

  virtual quint32 AddRef() = 0;
  virtual quint32 Release() = 0;

  // Member name first, then argument names; ids in the same order.
  virtual Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) = 0;
  // flags: 1 method, 2 property read, 4 property write (combinable).
  // args in declaration order.
  virtual Result<Variant> Invoke(qint32 dispid, quint16 flags, std::vector<Variant> args) = 0;

  // Object safety; an object without it answers NoInterface.
  virtual Result<SafetyOptions> GetInterfaceSafetyOptions(const QString& iid) {
    Q_UNUSED(iid);
    return DispatchError{errc::NoInterface, QStringLiteral("No such interface supported")};
  }
  virtual Status SetInterfaceSafetyOptions(const QString& iid, quint32 mask, quint32 enabled) {
    Q_UNUSED(iid);
    Q_UNUSED(mask);
    Q_UNUSED(enabled);
    return DispatchError{errc::NoInterface, QStringLiteral("No such interface supported")};
  }
};

// The class object of an in-process class: makes new objects (counted once
// for the caller).
class ClassFactoryInterface {
 public:
  virtual ~ClassFactoryInterface() = default;
  virtual quint32 AddRef() = 0;
  virtual quint32 Release() = 0;
  virtual Result<DispatchInterface*> CreateInstance() = 0;
  // Keeps the class's library loaded while locks (true) outnumber unlocks
  // (false), as a client that means to create objects later asks.
  virtual Status LockServer(bool lock) {
    Q_UNUSED(lock);
    return Done{};
  }
};

}  // namespace vyk::automation
