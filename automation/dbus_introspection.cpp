/*
 * Generates D-Bus introspection XML for automation objects. dbusSignature maps each parameter type
 * to a bus signature. typedInterfaceXml walks a member table and writes a method or property
 * element for each entry, using those signatures. Two fixed texts describe the dispatch and
 * object-safety interfaces, with their names filled in from type library constants.
 * nimbrelObjectInterfacesXml joins all three for the Nimbrel table.
 */
#include "automation/dbus_introspection.h"

#include "automation/type_library.h"

namespace vyk::automation {

QString dbusSignature(ParamType type) {
  switch (type) {
    // A method whose result is None gets no out argument.
    case ParamType::None: return {};
    case ParamType::I2: return QStringLiteral("n");
    case ParamType::I4:
    case ParamType::CloudCond:
    case ParamType::BrightnessCond:
    case ParamType::RainCond:
    case ParamType::WindCond:
    case ParamType::PressureCond:
    case ParamType::SkyCond:
    // Every enumeration travels as a plain int32, the same as I4.
    case ParamType::DayCond: return QStringLiteral("i");
    case ParamType::R8:
    // A DATE travels as its day number in a double, with the same signature as R8.
    case ParamType::Date: return QStringLiteral("d");
    case ParamType::BStr: return QStringLiteral("s");
    case ParamType::Bool: return QStringLiteral("b");
    case ParamType::Variant: return QStringLiteral("(qv)");
    case ParamType::Dispatch: return QStringLiteral("o");
  }
  // Reached only for a value outside the enumeration, and then gives an empty signature.
  return {};
}

namespace {

QString arg(const QString& name, const QString& type, const char* direction) {
  return QStringLiteral("      <arg name=\"%1\" type=\"%2\" direction=\"%3\"/>\n")
      .arg(name, type, QLatin1String(direction));
}

}  // namespace

QString typedInterfaceXml(const MemberTable& table, const QString& interfaceName) {
  QString xml = QStringLiteral("  <interface name=\"%1\">\n").arg(interfaceName);
  for (const MemberEntry* m : table.members()) {
    // Any entry that is not a Method becomes a property element, typed by the entry's result.
    if (m->kind == MemberKind::Method) {
      xml += QStringLiteral("    <method name=\"%1\">\n").arg(m->qName());
      for (const MemberArg& a : m->arguments())
        xml += arg(QLatin1String(a.name), dbusSignature(a.type), "in");
      // The single out argument comes after the in arguments, so a method taking two BSTR and
      // returning I4 reads s, s in and i out.
      if (m->result != ParamType::None) xml += arg(QStringLiteral("result"), dbusSignature(m->result), "out");
      xml += QStringLiteral("    </method>\n");
    } else {
      // A property is readwrite only when the table also has a PropertyPut entry under the same
      // dispid; otherwise it is read-only.
      const bool writable = table.entry(m->dispid, MemberKind::PropertyPut) != nullptr;
      xml += QStringLiteral("    <property name=\"%1\" type=\"%2\" access=\"%3\"/>\n")
                 .arg(m->qName(), dbusSignature(m->result),
                      writable ? QStringLiteral("readwrite") : QStringLiteral("read"));
    }
  }
  xml += QStringLiteral("  </interface>\n");
  return xml;
}

QString dispatchInterfaceXml() {
  // GetIDsOfNames maps names to dispids. Invoke takes a dispid, flags and a(qv) arguments and
  // returns one (qv).
  return QStringLiteral(
             "  <interface name=\"%1\">\n"
             "    <method name=\"GetIDsOfNames\">\n"
             "      <arg name=\"names\" type=\"as\" direction=\"in\"/>\n"
             "      <arg name=\"ids\" type=\"ai\" direction=\"out\"/>\n"
             "    </method>\n"
             "    <method name=\"Invoke\">\n"
             "      <arg name=\"dispid\" type=\"i\" direction=\"in\"/>\n"
             "      <arg name=\"flags\" type=\"u\" direction=\"in\"/>\n"
             "      <arg name=\"args\" type=\"a(qv)\" direction=\"in\"/>\n"
             "      <arg name=\"result\" type=\"(qv)\" direction=\"out\"/>\n"
             "    </method>\n"
             "    <method name=\"Release\"/>\n"
             "  </interface>\n")
      .arg(QLatin1String(typelib::kDispatchBusInterface));
}

QString objectSafetyInterfaceXml() {
  // GetInterfaceSafetyOptions returns two uint32 masks for an interface named by a string.
  // SetInterfaceSafetyOptions takes a mask and the bits within it to enable.
  return QStringLiteral(
             "  <interface name=\"%1\">\n"
             "    <method name=\"GetInterfaceSafetyOptions\">\n"
             "      <arg name=\"iid\" type=\"s\" direction=\"in\"/>\n"
             "      <arg name=\"supported\" type=\"u\" direction=\"out\"/>\n"
             "      <arg name=\"enabled\" type=\"u\" direction=\"out\"/>\n"
             "    </method>\n"
             "    <method name=\"SetInterfaceSafetyOptions\">\n"
             "      <arg name=\"iid\" type=\"s\" direction=\"in\"/>\n"
             "      <arg name=\"mask\" type=\"u\" direction=\"in\"/>\n"
             "      <arg name=\"enabled\" type=\"u\" direction=\"in\"/>\n"
             "    </method>\n"
             "  </interface>\n")
      .arg(QLatin1String(typelib::kObjectSafetyBusInterface));
}

QString nimbrelObjectInterfacesXml() {
  // The typed interface comes first, then Dispatch, then ObjectSafety. Each is a complete
  // interface element, ready to sit inside one node.
  return typedInterfaceXml(MemberTable::nimbrel(), QLatin1String(typelib::kTypedInterface)) +
         dispatchInterfaceXml() + objectSafetyInterfaceXml();
}

}  // namespace vyk::automation
