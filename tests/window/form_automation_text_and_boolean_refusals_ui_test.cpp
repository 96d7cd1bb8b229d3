// Boolean and text members on a loaded window refuse what is no value for
// them, as the numeric ones do: a number that is not finite, or a text that
// names one, fails with Overflow and changes nothing. Booleans also refuse a
// number too large for a Boolean (a NaN or -1e300 written to
// Vyk_DeviceSwitchCtrl used to hand the relay to the client, and a NaN
// written to DescriptionClear made the description "NaN").

#include <limits>
#include <map>
#include <string>

#include "tests/window/nimbrel_settings_fixture.h"

using namespace vyk;
using namespace vyk::automation;
using namespace vyk::automation::test;

namespace {

Variant R(double v) { return Variant::fromR8(v); }

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// No value for any Boolean or text member.
const Variant kNonFinite[] = {R(kNaN),          R(kInf),          R(-kInf),          S("nan"),
                              S(" NaN "),       S("inf"),         S("-inf"),         S("+Inf"),
                              S("Infinity"),    S(" -INFINITY "), S("\tinfinity\t"), Variant::fromDate(kInf)};
// No value for a Boolean: too large for its 16 bits.
const Variant kNoBoolean[] = {R(-1e300), R(1e300), R(40000), I(-40000), S("1e300"), S(" -1E300 ")};

bool takes(ParamType type) { return type == ParamType::Bool || type == ParamType::BStr; }

// A harmless value of a type, for the other arguments of a method.
Variant harmless(ParamType type) {
  switch (type) {
    case ParamType::BStr: return S("x");
    case ParamType::Bool: return B(false);
    case ParamType::R8: return R(1.0);
    default: return I(1);
  }
}

}  // namespace

TEST_F(NimbrelSettings, BooleanAndTextWritesRefuseNumbersThatAreNotFiniteAndKeepTheirValue) {
  int writes = 0;
  int booleans = 0;
  for (const MemberEntry& e : members->table().entries()) {
    if (e.kind != MemberKind::PropertyPut) continue;
    const ParamType type = e.arguments()[0].type;
    if (!takes(type)) continue;
    ++writes;
    std::vector<Variant> bad(std::begin(kNonFinite), std::end(kNonFinite));
    if (type == ParamType::Bool) {
      ++booleans;
      bad.insert(bad.end(), std::begin(kNoBoolean), std::end(kNoBoolean));
    }
    for (const Variant& v : bad) {
      const Variant before = get(e.name);
      const Result<Variant> w = put(e.name, v);
      ASSERT_FALSE(w.ok()) << e.name << " = " << qPrintable(v.debugText()) << " was taken";
      EXPECT_EQ(w.error().code, kOverflow) << e.name << " = " << qPrintable(v.debugText()) << ": "
                                           << qPrintable(w.error().text());
      EXPECT_EQ(get(e.name), before) << e.name << " = " << qPrintable(v.debugText()) << " read "
                                     << qPrintable(get(e.name).debugText());
    }
  }
  EXPECT_GE(booleans, 1) << "Vyk_DeviceSwitchCtrl at least";
  EXPECT_GE(writes, 13) << "the twelve descriptions and Vyk_DeviceSwitchCtrl at least";
}

// The methods that take a Boolean or a text refuse the same values in every
// such argument, before they act: no setting and no decision changes.
TEST_F(NimbrelSettings, BooleanAndTextArgumentsOfMethodsRefuseTheSameValuesAndChangeNothing) {
  auto snapshot = [this] {
    std::map<std::string, QString> values;
    for (const MemberEntry& e : members->table().entries())
      if (e.kind == MemberKind::PropertyGet && members->table().entry(e.dispid, MemberKind::PropertyPut))
        values[e.name] = get(e.name).debugText();
    values["Safe"] = get("Safe").debugText();
    return values;
  };
  const auto before = snapshot();
  int arguments = 0;
  for (const MemberEntry& e : members->table().entries()) {
    if (e.kind != MemberKind::Method) continue;
    const auto declared = e.arguments();
    for (size_t i = 0; i < declared.size(); ++i) {
      if (!takes(declared[i].type)) continue;
      ++arguments;
      std::vector<Variant> bad(std::begin(kNonFinite), std::end(kNonFinite));
      if (declared[i].type == ParamType::Bool) bad.insert(bad.end(), std::begin(kNoBoolean), std::end(kNoBoolean));
      for (const Variant& v : bad) {
        Arguments args;
        for (const MemberArg& a : declared) args.push_back(harmless(a.type));
        args[i] = v;
        const Result<Variant> r = invoke(e.name, invoke_flags::Method, args);
        ASSERT_FALSE(r.ok()) << e.name << " argument " << declared[i].name << " = " << qPrintable(v.debugText());
        EXPECT_EQ(r.error().code, kOverflow) << e.name << " argument " << declared[i].name << " = "
                                             << qPrintable(v.debugText()) << ": " << qPrintable(r.error().text());
      }
    }
  }
  EXPECT_GE(arguments, 6) << "Vyk_LocalControl, SetUnSafe, RecordStart, RecordSetMode, Vyk_AlarmStart, Vyk_DataDisplayed";
  EXPECT_EQ(snapshot(), before);
}

// What a Boolean still takes: True and False in any case, and the numbers
// that fit its 16 bits (not zero is True).
TEST_F(NimbrelSettings, BooleanWritesStillTakeTheirValues) {
  form->outputsView().setupNetwork().NBRole[0]->setChecked(true);
  const WriteRead cases[] = {
      // The write's sense is the reverse of the read's: true hands the relay
      // to the client.
      {"Vyk_DeviceSwitchCtrl", B(true), "Vyk_DeviceSwitchCtrl", B(false)},
      {"Vyk_DeviceSwitchCtrl", I(0), "Vyk_DeviceSwitchCtrl", B(true)},
      {"Vyk_DeviceSwitchCtrl", R(-1), "Vyk_DeviceSwitchCtrl", B(false)},
      {"Vyk_DeviceSwitchCtrl", S(" false "), "Vyk_DeviceSwitchCtrl", B(true)},
      {"Vyk_DeviceSwitchCtrl", I(32767), "Vyk_DeviceSwitchCtrl", B(false)},
      {"Vyk_DeviceSwitchCtrl", R(0.0), "Vyk_DeviceSwitchCtrl", B(true)},
      {"Vyk_DeviceSwitchCtrl", S("TRUE"), "Vyk_DeviceSwitchCtrl", B(false)},
      {"DescriptionClear", S("Nancy"), "DescriptionClear", S("Nancy")},
      {"DescriptionClear", R(-1e300), "DescriptionClear", S("-1E+300")},
  };
  runTable(cases);
}
