#pragma once
// The identity of the type library Vyk_Nimbrel: names, version, the fixed
// identifiers (chosen once, never changed) and the eight enumerations.

#include <QString>
#include <QtGlobal>

#include <span>

namespace vyk::automation::typelib {

inline constexpr const char* kLibraryName = "Vyk_Nimbrel";
inline constexpr int kVersionMajor = 1;
inline constexpr int kVersionMinor = 0;
inline constexpr const char* kDescription = "Vyk Nimbrel";
inline constexpr const char* kInterfaceName = "_Nimbrel";
inline constexpr const char* kClassName = "Nimbrel";
inline constexpr const char* kProgId = "Vyk_Nimbrel.Nimbrel";

// Fixed identifiers of our own.
inline constexpr const char* kLibraryGuid = "{C8A16743-9D62-4C71-8AA5-2CD1585B8F5E}";
inline constexpr const char* kInterfaceGuid = "{9CB6F4E5-C112-49BA-A966-250BBD8D453C}";
inline constexpr const char* kClassGuid = "{700BA406-0ADF-4AB8-9B2C-A91EE5FE1174}";

// Bus names of the class (the contract other programs are written against).
inline constexpr const char* kBusName = "Vyk_Nimbrel.Nimbrel";
inline constexpr const char* kClassObjectPath = "/Nimbrel";
inline constexpr const char* kClassFactoryInterface = "Vyk_Nimbrel.ClassFactory";
inline constexpr const char* kTypedInterface = "Vyk_Nimbrel._Nimbrel";
inline constexpr const char* kDispatchBusInterface = "Vyk_Nimbrel.Dispatch";
inline constexpr const char* kObjectSafetyBusInterface = "Vyk_Nimbrel.ObjectSafety";
inline constexpr const char* kErrorName = "Vyk_Nimbrel.Error";

struct EnumConstant {
  const char* name;
  qint32 value;
};

struct Enumeration {
  const char* name;
  const char* guid;
  std::span<const EnumConstant> constants;
};

// CloudCond, BrightnessCond, RainCond, WindCond, HumidityCond, PressureCond,
// SkyCond, SafeCond, in this order.
std::span<const Enumeration> enumerations();
// The enumeration of that name (exact); nullptr when there is none.
const Enumeration* enumeration(const char* name);

}  // namespace vyk::automation::typelib
