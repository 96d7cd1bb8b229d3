#pragma once
// The identity of the ClarityII type library that Vyk_ClarityIIEmulator
// serves: the outside party's names, identifiers and version (registered
// exactly as they are), its four enumerations, and the member table of the
// interface _CloudSensorII (29 read-only members).

#include "automation/member_table.h"
#include "automation/type_library.h"

#include <span>

namespace vyk::clarity {

inline constexpr const char* kLibraryName = "ClarityII";
inline constexpr const char* kLibraryGuid = "{2725B2A9-54C9-4030-941A-8F92C14FED2A}";
inline constexpr int kVersionMajor = 53;
inline constexpr int kVersionMinor = 0;
inline constexpr const char* kInterfaceName = "_CloudSensorII";
inline constexpr const char* kInterfaceGuid = "{546C2DC0-5CFF-4A9F-9464-7FA9370032CD}";
inline constexpr const char* kClassName = "CloudSensorII";
inline constexpr const char* kClassGuid = "{5DD1B716-70D2-4343-9800-81B7F09780B9}";
inline constexpr const char* kProgId = "ClarityII.CloudSensorII";
inline constexpr const char* kThreadingModel = "Apartment";
// The library's title: the caption of its one message box.
inline constexpr const char* kTitle = "Vyk_ClarityIIEmulator";

// CloudCond, DayCond, RainCond, WindCond, in this order. The outside library
// gives its enumerations no identifiers: guid is nullptr.
std::span<const automation::typelib::Enumeration> enumerations();

// _CloudSensorII in interface order.
const automation::MemberTable& cloudSensorTable();

}  // namespace vyk::clarity
