#pragma once
// The bus interfaces of an automation object, generated from its member
// table: the typed interface (every method a bus method with its arguments
// in order, every property a bus property), the dispatch interface and the
// object-safety interface, as introspection XML.
//
// Types: I4 i, I2 n, R8 d, BSTR s, BOOL b, DATE d (the day number),
// enumerations i, dispatch objects o, VARIANT (qv) (the type code and the
// value; an array value is aa(qv), one inner array per row).

#include "automation/member_table.h"

#include <QString>

namespace vyk::automation {

// The bus signature of a parameter type; empty for None.
QString dbusSignature(ParamType type);

// <interface name="..."> ... </interface> for the typed interface of the
// table. Method results are one out argument named "result"; a by-reference
// argument is an in argument (the member never changes it).
QString typedInterfaceXml(const MemberTable& table, const QString& interfaceName);
// The interfaces Vyk_Nimbrel.Dispatch and Vyk_Nimbrel.ObjectSafety.
QString dispatchInterfaceXml();
QString objectSafetyInterfaceXml();
// All three, for an object of class Nimbrel.
QString nimbrelObjectInterfacesXml();

}  // namespace vyk::automation
