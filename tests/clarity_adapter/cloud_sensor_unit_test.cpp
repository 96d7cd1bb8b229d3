// The class CloudSensorII against a fake Nimbrel object: the member table
// with each member's source and conversion, the edge values of the
// conversions, WindUnits, the choice of the class to create, creation that
// fails, the device start and the release of the Nimbrel object.

#include <gtest/gtest.h>

#include "clarity_adapter/cloud_sensor.h"
#include "clarity_adapter/cloud_sensor_library.h"
#include "platform/settings_tree.h"
#include "tests/clarity_adapter/fake_nimbrel.h"

#include <cmath>

using namespace vyk::automation;
using namespace vyk::clarity;
using vyk::test::FakeNimbrel;

namespace {

// Both flags at once, as a caller that does not know whether a member is a method or a property
// sends them. Test 145 checks that the source receives the same flags.
constexpr quint16 kRead = invoke_flags::Method | invoke_flags::PropertyGet;
// A failure answer that the tests expect to come back unchanged, code and description both.
const DispatchError kBroken{0x800A0046u, QStringLiteral("Permission denied")};

// A fake with Device_Start, an adapter object on it, and its creations.
struct Adapter {
  // The create hook returns this fake, so the adapter object talks to it directly.
  FakeNimbrel nimbrel;
  QStringList created;  // ProgIDs asked for
  QStringList reports;  // creation-failure messages
  // What siblingSetting returns. nullopt means the setting is not stored.
  std::optional<QString> sibling;
  bool creationFails = false;
  // Holds one reference. The destructor releases it unless a test has already released it and set
  // this to nullptr.
  CloudSensorII* object = nullptr;

  // Answers Device_Start by default, so the start call made during construction succeeds. Test 340
  // removes or replaces it.
  Adapter() { nimbrel.answer(QStringLiteral("Device_Start"), Variant()); }
  ~Adapter() {
    if (object) object->Release();
  }
  Environment environment() {
    Environment e;
    // Records every ProgID asked for. On success it returns the address of the member fake, whose
    // count starts at 1.
    e.create = [this](const QString& progId) -> Result<DispatchInterface*> {
      created << progId;
      // This code and text reappear in the failure report that test 390 checks.
      if (creationFails) return DispatchError{0x80080005u, QStringLiteral("Server execution failed")};
      return static_cast<DispatchInterface*>(&nimbrel);
    };
    e.siblingSetting = [this] { return sibling; };
    e.reportFailure = [this](const QString& text) { reports << text; };
    return e;
  }
  // The constructor both creates and starts the device. Test 145 sees "device_start" in the fake's
  // calls before any member is invoked.
  CloudSensorII& make() {
    object = new CloudSensorII(environment());
    return *object;
  }
  // Resolves the name first, so an unknown name returns that error and is never invoked. Then it
  // invokes with kRead and no arguments.
  Result<Variant> call(const char* member) {
    const auto ids = object->GetIDsOfNames({QString::fromLatin1(member)});
    if (!ids) return ids.error();
    return object->Invoke(ids->front(), kRead, {});
  }
};

// The value's debug text, or the error text, for failure messages.
QString show(const Result<Variant>& r) { return r ? r->debugText() : r.error().text(); }

}  // namespace

// Each row is checked twice: against the static member table, and by a live call through a fresh
// adapter.
TEST(CloudSensorII, EveryMemberForwardsToItsSourceWithItsConversion) {
  struct Row {
    const char* member;
    qint32 id;
    MemberKind kind;
    ParamType result;
    const char* source;
    Variant answer;    // what the source answers
    Variant expected;  // what the member returns
  };
  const auto r8 = Variant::fromR8;
  const auto i4 = Variant::fromI4;
  const auto i2 = Variant::fromI2;
  const auto yes = Variant::fromBool(true);
  const auto no = Variant::fromBool(false);
  const MemberKind M = MemberKind::Method, G = MemberKind::PropertyGet;
  // Some conversions, traced: DataReady 3 gives true. DayLightV 1234.5 rounds to even, giving
  // 1234. SecondsSinceGoodData 7.5 gives 8. RainV 3401.5 gives 3402. RainF is true at
  // Condition_Rain 2, and WetF is false at 1. RoofCloseRequested inverts Safe. WindUnits "m" gives
  // 2.
  const Row rows[] = {
      {"DataReady", 0x6003001B, M, ParamType::Bool, "DataReady", i4(3), yes},
      {"SkyCondition", 0x6803001A, G, ParamType::CloudCond, "Condition_Cloud", i4(2), i4(2)},
      {"CloudCondition", 0x68030019, G, ParamType::CloudCond, "Condition_Cloud", r8(3.0), i4(3)},
      {"DayCondition", 0x68030018, G, ParamType::DayCond, "Condition_Brightness", i4(1), i4(1)},
      {"DayLightV", 0x68030017, G, ParamType::DayCond, "BrightnessValue", r8(1234.5), i4(1234)},
      {"AmbientT", 0x68030016, G, ParamType::R8, "AmbientTemperature", r8(12.25), r8(12.25)},
      {"DewPointT", 0x68030015, G, ParamType::R8, "DewPointTemp", r8(-3.5), r8(-3.5)},
      {"Fahrenheit", 0x68030014, G, ParamType::Bool, "Vyk_TemperatureUnits", Variant::fromBStr(QStringLiteral("F")), yes},
      {"WindUnits", 0x6003001C, M, ParamType::I4, "Vyk_SpeedUnits", Variant::fromBStr(QStringLiteral("m")), i4(2)},
      {"HumidityPercent", 0x68030013, G, ParamType::R8, "HumidityRelative", r8(61.5), r8(61.5)},
      {"RainCondition", 0x68030012, G, ParamType::RainCond, "Condition_Rain", i4(3), i4(3)},
      {"RelSkyT", 0x68030011, G, ParamType::R8, "SkyTemperature", r8(-21.75), r8(-21.75)},
      {"SensorT", 0x68030010, G, ParamType::R8, "SkySensorTemperature", r8(9.5), r8(9.5)},
      {"Wind", 0x6803000F, G, ParamType::R8, "WindValue", r8(14.0), r8(14.0)},
      {"WindCondition", 0x6803000E, G, ParamType::WindCond, "Condition_Wind", i4(2), i4(2)},
      {"SecondsSinceGoodData", 0x6803000D, G, ParamType::I4, "SecondsSinceGoodData", r8(7.5), i4(8)},
      {"RainF", 0x6803000C, G, ParamType::Bool, "Condition_Rain", i4(2), yes},
      {"WetF", 0x6803000B, G, ParamType::Bool, "Condition_Rain", i4(1), no},
      {"HeaterPercent", 0x6803000A, G, ParamType::R8, "RainHeaterPercent", r8(37.5), r8(37.5)},
      {"CloudyThreshT", 0x68030009, G, ParamType::R8, "ThreshTempClear", r8(-8.0), r8(-8.0)},
      {"VCloudyThreshT", 0x68030008, G, ParamType::R8, "ThreshTempCloudy", r8(-5.0), r8(-5.0)},
      {"WindyThreshSpeed", 0x68030007, G, ParamType::R8, "ThreshWindCalm", r8(10.0), r8(10.0)},
      {"VWindyThreshSpeed", 0x68030006, G, ParamType::R8, "ThreshWindWindy", r8(40.0), r8(40.0)},
      {"DayThreshV", 0x68030005, G, ParamType::R8, "ThreshBrightnessDark", r8(5.0), r8(5.0)},
      {"VDayThreshV", 0x68030004, G, ParamType::R8, "ThreshBrightnessLigth", r8(100.0), r8(100.0)},
      {"RainThreshV", 0x68030003, G, ParamType::I2, "ThreshRainWet", r8(1800.5), i2(1800)},
      {"RainV", 0x68030002, G, ParamType::I2, "RainValue", r8(3401.5), i2(3402)},
      {"WetThreshV", 0x68030001, G, ParamType::I2, "ThreshRainDry", r8(2500.0), i2(2500)},
      {"RoofCloseRequested", 0x68030000, G, ParamType::Bool, "Safe", yes, no},
  };

  // The interface holds exactly these members, in this order.
  const auto entries = cloudSensorTable().entries();
  // The table must match the rows in count and order, so a member added without a row fails here.
  ASSERT_EQ(entries.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const Row& row = rows[i];
    SCOPED_TRACE(row.member);
    EXPECT_STREQ(entries[i].name, row.member);
    EXPECT_EQ(entries[i].dispid, row.id);
    EXPECT_EQ(entries[i].kind, row.kind);
    EXPECT_EQ(entries[i].result, row.result);
    // No member takes arguments.
    EXPECT_EQ(entries[i].argCount, 0);

    // A new adapter per row keeps the fake's call list to this row's traffic.
    Adapter a;
    a.nimbrel.answer(QString::fromLatin1(row.source), row.answer);
    a.make();
    // Lower-cased on purpose: resolving names must ignore letter case.
    const auto ids = a.object->GetIDsOfNames({QString::fromLatin1(row.member).toLower()});
    ASSERT_TRUE(ids.ok());
    EXPECT_EQ(ids->front(), row.id);
    const Result<Variant> got = a.object->Invoke(row.id, kRead, {});
    ASSERT_TRUE(got.ok()) << qPrintable(got.error().text());
    EXPECT_EQ(*got, row.expected) << qPrintable(got->debugText());
    // One call of the source, by name, as a method or read, no arguments.
    EXPECT_EQ(a.nimbrel.calls, QStringList({QStringLiteral("device_start"), QString::fromLatin1(row.source).toLower()}));
    EXPECT_EQ(a.nimbrel.lastFlags, kRead);
    EXPECT_EQ(a.nimbrel.lastArgCount, 0u);
  }
}

TEST(CloudSensorII, ConversionsRoundHalvesToEvenAndFailOnOverflow) {
  struct Case {
    const char* member;
    const char* source;
    Variant answer;
    Result<Variant> expected;
  };
  // Only the codes are compared in failure cases, so the descriptions are free.
  const DispatchError overflow = DispatchError::classic(6);
  const auto yes = Variant::fromBool(true);
  const auto no = Variant::fromBool(false);
  // Half-to-even: 2.5 gives 2, 3.5 gives 4, -2.5 gives -2. 2147483647.5 rounds to 2147483648, past
  // the I4 maximum, so it overflows. RainV 32767.5 rounds to 32768, which overflows I2. -32768.5
  // rounds to even, giving -32768, which fits. DataReady 0.25 is true, so that test is nonzero,
  // not a rounded value. Fahrenheit is true only for exactly "F".
  const Case cases[] = {
      {"DayLightV", "BrightnessValue", Variant::fromR8(2.5), Variant::fromI4(2)},
      {"DayLightV", "BrightnessValue", Variant::fromR8(3.5), Variant::fromI4(4)},
      {"DayLightV", "BrightnessValue", Variant::fromR8(-2.5), Variant::fromI4(-2)},
      {"DayLightV", "BrightnessValue", Variant::fromR8(2147483647.5), overflow},
      {"CloudCondition", "Condition_Cloud", Variant::fromR8(-2147483648.6), overflow},
      {"SecondsSinceGoodData", "SecondsSinceGoodData", Variant::fromR8(4e9), overflow},
      {"RainV", "RainValue", Variant::fromR8(40000.0), overflow},
      {"RainV", "RainValue", Variant::fromR8(32767.4), Variant::fromI2(32767)},
      {"RainV", "RainValue", Variant::fromR8(32767.5), overflow},
      {"RainV", "RainValue", Variant::fromR8(-32768.5), Variant::fromI2(-32768)},
      {"RainV", "RainValue", Variant::fromR8(-32768.6), overflow},
      {"WetThreshV", "ThreshRainDry", Variant::fromR8(0.5), Variant::fromI2(0)},
      {"RainThreshV", "ThreshRainWet", Variant::fromR8(1.5), Variant::fromI2(2)},
      {"RainF", "Condition_Rain", Variant::fromI4(0), no},
      {"RainF", "Condition_Rain", Variant::fromI4(1), no},
      {"RainF", "Condition_Rain", Variant::fromI4(2), yes},
      {"RainF", "Condition_Rain", Variant::fromI4(3), yes},
      {"WetF", "Condition_Rain", Variant::fromI4(0), no},
      {"WetF", "Condition_Rain", Variant::fromI4(1), no},
      {"WetF", "Condition_Rain", Variant::fromI4(2), yes},
      {"WetF", "Condition_Rain", Variant::fromI4(3), yes},
      {"RainF", "Condition_Rain", Variant::fromR8(2.5), yes},  // 2 after rounding
      {"DataReady", "DataReady", Variant::fromBool(false), no},
      {"DataReady", "DataReady", Variant::fromR8(0.25), yes},
      {"Fahrenheit", "Vyk_TemperatureUnits", Variant::fromBStr(QStringLiteral("C")), no},
      {"Fahrenheit", "Vyk_TemperatureUnits", Variant::fromBStr(QStringLiteral("f")), no},
      {"Fahrenheit", "Vyk_TemperatureUnits", Variant::fromBStr(QStringLiteral("F ")), no},
      {"Fahrenheit", "Vyk_TemperatureUnits", Variant::fromBStr(QString()), no},
      {"RoofCloseRequested", "Safe", Variant::fromBool(true), no},
      {"RoofCloseRequested", "Safe", Variant::fromBool(false), yes},
      {"RoofCloseRequested", "Safe", Variant::fromI4(1), no},  // a true that is not -1
      {"AmbientT", "AmbientTemperature", Variant::fromBStr(QStringLiteral("warm")), DispatchError::classic(13)},
  };
  for (const Case& c : cases) {
    Adapter a;
    a.nimbrel.answer(QString::fromLatin1(c.source), c.answer);
    a.make();
    // Goes through name resolution, unlike test 145's direct Invoke by id.
    const Result<Variant> got = a.call(c.member);
    const QString trace = QStringLiteral("%1 on %2").arg(QLatin1String(c.member), c.answer.debugText());
    if (c.expected.ok()) {
      ASSERT_TRUE(got.ok()) << qPrintable(trace) << ": " << qPrintable(show(got));
      EXPECT_EQ(*got, *c.expected) << qPrintable(trace) << ": " << qPrintable(show(got));
    } else {
      ASSERT_FALSE(got.ok()) << qPrintable(trace) << ": " << qPrintable(show(got));
      EXPECT_EQ(got.error().code, c.expected.error().code) << qPrintable(trace) << ": " << qPrintable(show(got));
    }
  }
}

// The mapping is exact and case-sensitive: "K" 0, "M" 1, "m" 2, "k" 3. Anything else, and any
// failure, gives 4, never an error.
TEST(CloudSensorII, WindUnitsNeverFails) {
  struct Case {
    const char* label;
    std::optional<Result<Variant>> speedUnits;  // nullopt: the member is missing
    bool unconnected;
    qint32 expected;
  };
  const auto text = [](const char* t) { return Result<Variant>(Variant::fromBStr(QString::fromLatin1(t))); };
  const Case cases[] = {
      {"K", text("K"), false, 0},
      {"M", text("M"), false, 1},
      {"m", text("m"), false, 2},
      {"k", text("k"), false, 3},
      {"empty", text(""), false, 4},
      {"KM", text("KM"), false, 4},
      {"blank", text(" "), false, 4},
      {"a failed call", Result<Variant>(kBroken), false, 4},
      {"no such member", std::nullopt, false, 4},
      {"an array", Result<Variant>(Variant::fromArray(VariantArray(0, 1, 0, 1))), false, 4},
      {"unconnected", text("K"), true, 4},
  };
  for (const Case& c : cases) {
    Adapter a;
    // With nullopt the fake lacks the member, so resolving it fails with the unknown-name error.
    if (c.speedUnits) a.nimbrel.answer(QStringLiteral("Vyk_SpeedUnits"), *c.speedUnits);
    // Failed creation leaves the object unconnected, and WindUnits must still answer 4.
    a.creationFails = c.unconnected;
    a.make();
    const Result<Variant> got = a.call("WindUnits");
    ASSERT_TRUE(got.ok()) << c.label << ": " << qPrintable(show(got));
    EXPECT_EQ(*got, Variant::fromI4(c.expected)) << c.label;
  }
}

// Only the stored text "1", exactly, picks Vyk_Climadesk.Nimbrel. Absent, empty, padded, "0" and
// "yes" all pick the default class.
TEST(CloudSensorII, OnlyTheExactSiblingSwitchOneCreatesTheSiblingsClass) {
  struct Case {
    std::optional<QString> stored;  // nullopt: not stored
    const char* progId;
  };
  const Case cases[] = {
      {std::nullopt, "Vyk_Nimbrel.Nimbrel"},
      {QStringLiteral("0"), "Vyk_Nimbrel.Nimbrel"},
      {QStringLiteral(" 1"), "Vyk_Nimbrel.Nimbrel"},
      {QStringLiteral("1 "), "Vyk_Nimbrel.Nimbrel"},
      {QStringLiteral("yes"), "Vyk_Nimbrel.Nimbrel"},
      {QStringLiteral(""), "Vyk_Nimbrel.Nimbrel"},
      {QStringLiteral("1"), "Vyk_Climadesk.Nimbrel"},
  };
  for (const Case& c : cases) {
    // Through the settings tree, as the library reads it.
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Climadesk"));
    // The absent case removes the application, so no earlier value carries over.
    ASSERT_TRUE(c.stored ? tree.setValue(QStringLiteral("Setup"), QStringLiteral("Emulator"), *c.stored)
                         : tree.removeApplication());
    Adapter a;
    Environment e = a.environment();
    // Only the sibling hook is replaced by the default. The recording create hook stays, so the
    // test can see which ProgID was asked for.
    e.siblingSetting = defaultEnvironment().siblingSetting;
    // Built directly, not by make(), so the replaced hook is used. a.object is set so the
    // destructor releases it.
    a.object = new CloudSensorII(e);
    // Exactly one creation attempt per construction.
    EXPECT_EQ(a.created, QStringList{QString::fromLatin1(c.progId)}) << qPrintable(c.stored.value_or(QStringLiteral("(absent)")));
  }
}

TEST(CloudSensorII, ConnectedObjectStartsTheDeviceOnceAndReleasesTheNimbrelObjectOnce) {
  struct Case {
    const char* label;
    std::optional<Result<Variant>> deviceStart;  // nullopt: no such member
  };
  const Case cases[] = {
      {"starts", Result<Variant>(Variant())},
      {"start fails", Result<Variant>(kBroken)},
      {"no Device_Start", std::nullopt},
  };
  for (const Case& c : cases) {
    Adapter a;
    // Drops the default answer so each case decides Device_Start alone. Neither a failing nor a
    // missing start stops the object connecting, and neither is reported.
    a.nimbrel.remove(QStringLiteral("Device_Start"));
    if (c.deviceStart) a.nimbrel.answer(QStringLiteral("Device_Start"), *c.deviceStart);
    a.nimbrel.answer(QStringLiteral("SkyTemperature"), Variant::fromR8(-20.0));
    CloudSensorII& o = a.make();
    EXPECT_TRUE(o.connected()) << c.label;
    // Sent once when the member exists. When it is missing, name resolution fails before any
    // Invoke.
    EXPECT_EQ(a.nimbrel.callsOf(QStringLiteral("Device_Start")), c.deviceStart ? 1 : 0) << c.label;
    EXPECT_TRUE(a.reports.isEmpty()) << c.label;
    EXPECT_EQ(a.call("RelSkyT").value(), Variant::fromR8(-20.0)) << c.label;

    // Held twice, released twice: the Nimbrel object goes once, at the end.
    o.AddRef();
    // Release returns the count left: two references go down to one.
    EXPECT_EQ(o.Release(), 1u);
    EXPECT_EQ(a.nimbrel.releases, 0) << c.label;
    EXPECT_EQ(o.Release(), 0u);
    // Cleared so the Adapter destructor does not release an object that is already gone.
    a.object = nullptr;
    EXPECT_EQ(a.nimbrel.releases, 1) << c.label;
    // The fake's count went from 1 to 0 through a single release.
    EXPECT_EQ(a.nimbrel.refs, 0) << c.label;
    EXPECT_EQ(a.nimbrel.callsOf(QStringLiteral("Device_Start")), c.deviceStart ? 1 : 0) << "nothing more is sent";
  }
}

TEST(CloudSensorII, AFailedForwardedCallPassesItsErrorAndTheObjectStaysConnected) {
  Adapter a;
  // The forwarded call fails with kBroken. AmbientTemperature still answers, to show the object
  // keeps working.
  a.nimbrel.answer(QStringLiteral("SkyTemperature"), kBroken);
  a.nimbrel.answer(QStringLiteral("AmbientTemperature"), Variant::fromR8(5.0));
  a.make();
  const Result<Variant> failed = a.call("RelSkyT");
  ASSERT_FALSE(failed.ok());
  EXPECT_EQ(failed.error(), kBroken);
  // A member the chosen class lacks fails with the unknown-name answer.
  const Result<Variant> missing = a.call("Wind");
  ASSERT_FALSE(missing.ok());
  EXPECT_EQ(missing.error().code, errc::UnknownName);
  EXPECT_EQ(a.call("AmbientT").value(), Variant::fromR8(5.0));
  // The failure is forwarded again rather than a cached value or retry: two SkyTemperature calls
  // in total.
  EXPECT_EQ(a.call("RelSkyT").error(), kBroken) << "no retry, no cached value";
  EXPECT_EQ(a.nimbrel.callsOf(QStringLiteral("SkyTemperature")), 2);
}

TEST(CloudSensorII, WhenCreationFailsTheObjectExistsUnconnectedAndEveryMemberButWindUnitsFailsWithObjectNotSet) {
  // Run without a sibling setting and with "1", so the report must name the program that was
  // tried.
  for (const std::optional<QString>& sibling : {std::optional<QString>(), std::optional<QString>(QStringLiteral("1"))}) {
    Adapter a;
    a.sibling = sibling;
    a.creationFails = true;
    CloudSensorII& o = a.make();
    EXPECT_FALSE(o.connected());
    const QString program = sibling ? QStringLiteral("Vyk_Climadesk") : QStringLiteral("Vyk_Nimbrel");
    // Format: "Problem with <program> - cannot start.", a newline, then the creation error's code
    // in hex and its text.
    EXPECT_EQ(a.reports, QStringList{QStringLiteral("Problem with %1 - cannot start.\n0x80080005: Server execution failed")
                                         .arg(program)});
    // Nothing reaches the fake, not even Device_Start.
    EXPECT_TRUE(a.nimbrel.calls.isEmpty()) << "the device is not started";
    for (const MemberEntry& e : cloudSensorTable().entries()) {
      // Invoked by id directly, so each member's failure comes from the unconnected object itself.
      const Result<Variant> got = o.Invoke(e.dispid, kRead, {});
      if (QLatin1String(e.name) == QLatin1String("WindUnits")) {
        EXPECT_EQ(got.value(), Variant::fromI4(4));
        continue;
      }
      ASSERT_FALSE(got.ok()) << e.name;
      EXPECT_EQ(got.error().code, 0x800A005Bu) << e.name;
      EXPECT_EQ(got.error().description, QStringLiteral("Object variable not set")) << e.name;
    }
    // Later member calls never attempt creation again.
    EXPECT_EQ(a.created.size(), 1) << "no later connection";
    o.Release();
    a.object = nullptr;
    // The fake was never acquired, so it is never released.
    EXPECT_EQ(a.nimbrel.releases, 0);
  }
}

TEST(CloudSensorII, TheFailureMessageIsABoxOnlyWhereAPersonCanAnswerIt) {
  struct Case {
    bool widgets;
    bool onThread;
    const char* platform;
    ReportWay way;
  };
  // A message box only when there are widgets, the call is on the thread, and the platform is xcb
  // or wayland. offscreen, minimal, off-thread and no-widget cases all write to standard error.
  const Case cases[] = {
      {true, true, "xcb", ReportWay::MessageBox},
      {true, true, "wayland", ReportWay::MessageBox},
      {true, true, "offscreen", ReportWay::StandardError},
      {true, true, "minimal", ReportWay::StandardError},
      {true, false, "xcb", ReportWay::StandardError},
      {false, false, "", ReportWay::StandardError},
  };
  for (const Case& c : cases)
    EXPECT_EQ(reportWay(c.widgets, c.onThread, QString::fromLatin1(c.platform)), c.way)
        << c.platform << " widgets " << c.widgets << " thread " << c.onThread;
}

TEST(CloudSensorII, TheTypeLibraryCarriesTheClarityIdentityAndItsEnumerations) {
  // These identity values match what the registration test expects under CLSID, TypeLib and
  // Version.
  EXPECT_STREQ(kProgId, "ClarityII.CloudSensorII");
  EXPECT_STREQ(kClassGuid, "{5DD1B716-70D2-4343-9800-81B7F09780B9}");
  EXPECT_STREQ(kInterfaceGuid, "{546C2DC0-5CFF-4A9F-9464-7FA9370032CD}");
  EXPECT_STREQ(kLibraryGuid, "{2725B2A9-54C9-4030-941A-8F92C14FED2A}");
  EXPECT_EQ(kVersionMajor, 53);
  EXPECT_EQ(kVersionMinor, 0);
  QStringList seen;
  // Each enumeration becomes "Name:Const=value,…", so a single comparison checks names, order and
  // values.
  for (const auto& e : enumerations()) {
    QStringList constants;
    for (const auto& c : e.constants) constants << QStringLiteral("%1=%2").arg(QLatin1String(c.name)).arg(c.value);
    seen << QLatin1String(e.name) + QLatin1Char(':') + constants.join(QLatin1Char(','));
  }
  // Four enumerations, each running 0 to 3 with Unknown at 0. Their names are the ParamType
  // results used in the member table.
  EXPECT_EQ(seen, QStringList({
                      QStringLiteral("CloudCond:CloudUnknown=0,CloudClear=1,CloudCloudy=2,CloudVeryCloudy=3"),
                      QStringLiteral("DayCond:DayUnknown=0,DayDark=1,DayLight=2,DayVerylight=3"),
                      QStringLiteral("RainCond:RainUnknown=0,RainDry=1,RainWet=2,RainRain=3"),
                      QStringLiteral("WindCond:WindUnknown=0,WindCalm=1,WindWindy=2,WindVeryWindy=3"),
                  }));
}
