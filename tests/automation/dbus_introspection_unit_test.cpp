/*
 * Parses the Nimbrel object's introspection XML into interface, member and signature maps. The
 * typed interface is checked against the member table and by spot checks, and the Dispatch and
 * ObjectSafety interfaces by their signatures. The type library's enumerations are compared in
 * order with their constants, and every GUID is checked for form and uniqueness. The ProgID and
 * case-sensitive enumeration lookup are checked too.
 */
#include <gtest/gtest.h>

#include "automation/dbus_introspection.h"
#include "automation/type_library.h"

#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <map>

using namespace vyk::automation;

namespace {

// One parsed member: properties fill type and access, methods fill args in document order.
struct Seen {
  QString kind;    // "method" or "property"
  QString access;  // properties
  QStringList args;  // methods: "direction:type"
  QString type;      // properties
};

// Walks start elements only, remembering the current interface and member so that each <arg> lands
// under the member read last. operator[] creates a member on first mention.
std::map<QString, std::map<QString, Seen>> parse(const QString& xml) {
  std::map<QString, std::map<QString, Seen>> out;
  // The wrapping <node> makes sibling <interface> elements one well-formed document.
  QXmlStreamReader r(QStringLiteral("<node>") + xml + QStringLiteral("</node>"));
  QString iface, member;
  while (!r.atEnd()) {
    if (r.readNext() != QXmlStreamReader::StartElement) continue;
    const auto a = r.attributes();
    if (r.name() == QLatin1String("interface")) {
      iface = a.value(QLatin1String("name")).toString();
    } else if (r.name() == QLatin1String("method")) {
      member = a.value(QLatin1String("name")).toString();
      out[iface][member].kind = QStringLiteral("method");
    } else if (r.name() == QLatin1String("property")) {
      member = a.value(QLatin1String("name")).toString();
      Seen& s = out[iface][member];
      s.kind = QStringLiteral("property");
      s.type = a.value(QLatin1String("type")).toString();
      s.access = a.value(QLatin1String("access")).toString();
    } else if (r.name() == QLatin1String("arg")) {
      out[iface][member].args << a.value(QLatin1String("direction")).toString() + QLatin1Char(':') +
                                     a.value(QLatin1String("type")).toString();
    }
  }
  // A malformed document ends the loop with an error. The maps read so far are still returned, and
  // the test fails here.
  EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
  return out;
}

}  // namespace

TEST(DbusIntrospection, TypedInterfaceListsEveryMemberWithItsTypes) {
  const auto all = parse(nimbrelObjectInterfacesXml());
  ASSERT_EQ(all.count(QStringLiteral("Vyk_Nimbrel._Nimbrel")), 1u);
  const auto& typed = all.at(QStringLiteral("Vyk_Nimbrel._Nimbrel"));
  // The size pins the interface at 184 entries, and the loop requires every member-table entry's
  // qName among them.
  EXPECT_EQ(typed.size(), 184u);
  for (const MemberEntry* m : MemberTable::nimbrel().members())
    EXPECT_EQ(typed.count(m->qName()), 1u) << m->name;

  // Methods list return values as out args. One with no args, such as Device_Start, joins to an
  // empty string.
  const struct {
    const char* name;
    const char* kind;
    const char* typeOrArgs;  // property: type; method: args joined by ","
    const char* access;
  } cases[] = {
      {"Vyk_SafeDelayValue", "property", "i", "readwrite"},
      {"Vyk_SafeDelayMsg", "property", "s", "read"},
      {"Vyk_DeviceSwitchCtrl", "property", "b", "readwrite"},
      {"ThreshTempClear", "property", "d", "readwrite"},
      {"Name", "property", "s", "read"},
      {"Version", "property", "s", "read"},
      {"Vyk_UseClimadesk", "method", "out:s", ""},
      {"Vyk_GraphArrayCloud", "method", "out:(qv)", ""},
      {"LastReading", "method", "out:(qv)", ""},
      {"MForm", "method", "out:o", ""},
      {"Condition_Sky", "method", "out:i", ""},
      {"Vyk_AlarmStart", "method", "in:s", ""},
      {"Vyk_LocalControl", "method", "in:b,in:s", ""},
      {"GetGraphCycle", "method", "in:i,out:i", ""},
      {"Vyk_DataDisplayed", "method", "in:s,in:s,out:s", ""},
      {"Device_Start", "method", "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Seen& s = typed.at(QLatin1String(c.name));
    EXPECT_EQ(s.kind, QLatin1String(c.kind));
    // The kind chooses the fields compared; a method's access is never compared.
    if (s.kind == QLatin1String("property")) {
      EXPECT_EQ(s.type, QLatin1String(c.typeOrArgs));
      EXPECT_EQ(s.access, QLatin1String(c.access));
    } else {
      EXPECT_EQ(s.args.join(QLatin1Char(',')), QLatin1String(c.typeOrArgs));
    }
  }
}

TEST(DbusIntrospection, DispatchAndSafetyInterfaces) {
  const auto all = parse(nimbrelObjectInterfacesXml());
  const auto& dispatch = all.at(QStringLiteral("Vyk_Nimbrel.Dispatch"));
  // GetIDsOfNames maps an array of strings to an array of ints. Invoke takes an int, a uint and an
  // array of (qv), and answers one (qv).
  EXPECT_EQ(dispatch.at(QStringLiteral("GetIDsOfNames")).args.join(QLatin1Char(',')), QStringLiteral("in:as,out:ai"));
  EXPECT_EQ(dispatch.at(QStringLiteral("Invoke")).args.join(QLatin1Char(',')),
            QStringLiteral("in:i,in:u,in:a(qv),out:(qv)"));
  EXPECT_EQ(dispatch.count(QStringLiteral("Release")), 1u);
  const auto& safety = all.at(QStringLiteral("Vyk_Nimbrel.ObjectSafety"));
  EXPECT_EQ(safety.at(QStringLiteral("GetInterfaceSafetyOptions")).args.join(QLatin1Char(',')),
            QStringLiteral("in:s,out:u,out:u"));
  EXPECT_EQ(safety.at(QStringLiteral("SetInterfaceSafetyOptions")).args.join(QLatin1Char(',')),
            QStringLiteral("in:s,in:u,in:u"));
}

TEST(TypeLibrary, EnumerationsAndIdentifiers) {
  const struct {
    const char* name;
    std::vector<std::pair<const char*, qint32>> constants;
  } want[] = {
      {"CloudCond", {{"CloudUnknown", 0}, {"CloudClear", 1}, {"CloudCloudy", 2}, {"CloudVeryCloudy", 3}}},
      {"BrightnessCond",
       {{"BrightnessUnknown", 0}, {"BrightnessDark", 1}, {"BrightnessLight", 2}, {"BrightnessVerylight", 3}}},
      {"RainCond", {{"RainUnknown", 0}, {"RainDry", 1}, {"RainWet", 2}, {"RainRain", 3}}},
      {"WindCond", {{"WindUnknown", 0}, {"WindCalm", 1}, {"WindWindy", 2}, {"WindVeryWindy", 3}}},
      {"HumidityCond", {{"HumidityUnknown", 0}, {"HumidityDry", 1}, {"HumidityNormal", 2}, {"HumidityHumid", 3}}},
      {"PressureCond", {{"PressureUnknown", 0}, {"PressureLow", 1}, {"PressureNormal", 2}, {"PressureHigh", 3}}},
      {"SkyCond", {{"skyUnknown", 0}, {"skyClear", 1}, {"skyCloudy", 2}, {"skyVeryCloudy", 3}, {"skyWet", 4}}},
      {"SafeCond", {{"SafeCondUnknown", 0}, {"SafeCondSafe", 1}, {"SafeCondUnsafe", 2}}},
  };
  const auto enums = typelib::enumerations();
  // With equal sizes the index loop never reads past want. Order matters, since entries are
  // compared by position.
  ASSERT_EQ(enums.size(), std::size(want));
  // Library, interface and class GUIDs plus one per enumeration: 3 + 8 = 11 strings to check.
  QStringList guids{QLatin1String(typelib::kLibraryGuid), QLatin1String(typelib::kInterfaceGuid),
                    QLatin1String(typelib::kClassGuid)};
  for (size_t i = 0; i < enums.size(); ++i) {
    SCOPED_TRACE(want[i].name);
    EXPECT_STREQ(enums[i].name, want[i].name);
    ASSERT_EQ(enums[i].constants.size(), want[i].constants.size());
    for (size_t k = 0; k < want[i].constants.size(); ++k) {
      EXPECT_STREQ(enums[i].constants[k].name, want[i].constants[k].first);
      EXPECT_EQ(enums[i].constants[k].value, want[i].constants[k].second);
    }
    guids << QLatin1String(enums[i].guid);
  }
  // Braced uppercase hex in 8-4-4-4-12 groups; lowercase digits would fail.
  const QRegularExpression guidForm(QStringLiteral("^\\{[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\}$"));
  for (const QString& g : guids) EXPECT_TRUE(guidForm.match(g).hasMatch()) << g.toStdString();
  // A set as large as the list means no two GUIDs are equal.
  EXPECT_EQ(QSet<QString>(guids.begin(), guids.end()).size(), guids.size());
  EXPECT_STREQ(typelib::kProgId, "Vyk_Nimbrel.Nimbrel");
  // The lookup returns the element itself: SkyCond is the seventh enumeration, so it is &enums[6].
  EXPECT_EQ(typelib::enumeration("SkyCond"), &enums[6]);
  // Matching is case-sensitive, and an unknown name gives nullptr.
  EXPECT_EQ(typelib::enumeration("skycond"), nullptr);
}
