/*
 * Implements CloudSensorII as a forwarder. The constructor binds every member of cloudSensorTable
 * to a handler, picks the ProgID from the sibling setting, creates the Nimbrel object through the
 * Environment and calls its Device_Start once. After that, each Invoke goes through members_ to a
 * handler. The handler looks up a source member of NimbrelObject by name, calls it with no
 * arguments and converts the answer as its kForwards row says; WindUnits has its own handler.
 * Nothing read is kept between calls, and reference counting ends the object, which releases
 * NimbrelObject.
 */
#include "clarity_adapter/cloud_sensor.h"

#include "automation/bus_create_object.h"
#include "clarity_adapter/cloud_sensor_library.h"
#include "platform/settings_tree.h"

#include <cstdio>

namespace vyk::clarity {

using automation::DispatchError;
using automation::Result;
using automation::Variant;
namespace flags = automation::invoke_flags;

namespace {

// How a member turns the value it read into its own.
enum class Conversion {
  Same,       // passed through (the table's result type applies)
  Boolean,    // zero false, anything else true
  Whole32,    // 32-bit integer, halves to even, Overflow outside
  Whole16,    // 16-bit integer, halves to even, Overflow outside
  IsF,        // the text is exactly "F"
  WetOrRain,  // the level as a 32-bit integer is 2 or 3
  Not,        // the Boolean's negation
};

// One row per forwarded member. The member must name an entry of cloudSensorTable, since
// bindMembers takes its dispid and kind from there.
struct Forward {
  const char* member;  // of CloudSensorII
  const char* source;  // of Nimbrel
  Conversion conversion;
};

// 28 rows; with WindUnits bound separately, they cover the table's 29 members. Sources can repeat:
// Condition_Rain at 2 gives RainCondition 2, RainF true and WetF true, each from its own fresh
// read.
constexpr Forward kForwards[] = {
    {"DataReady", "DataReady", Conversion::Boolean},
    {"SkyCondition", "Condition_Cloud", Conversion::Whole32},
    {"CloudCondition", "Condition_Cloud", Conversion::Whole32},
    {"DayCondition", "Condition_Brightness", Conversion::Whole32},
    {"DayLightV", "BrightnessValue", Conversion::Whole32},
    {"AmbientT", "AmbientTemperature", Conversion::Same},
    {"DewPointT", "DewPointTemp", Conversion::Same},
    {"Fahrenheit", "Vyk_TemperatureUnits", Conversion::IsF},
    {"HumidityPercent", "HumidityRelative", Conversion::Same},
    {"RainCondition", "Condition_Rain", Conversion::Whole32},
    {"RelSkyT", "SkyTemperature", Conversion::Same},
    {"SensorT", "SkySensorTemperature", Conversion::Same},
    {"Wind", "WindValue", Conversion::Same},
    {"WindCondition", "Condition_Wind", Conversion::Whole32},
    {"SecondsSinceGoodData", "SecondsSinceGoodData", Conversion::Whole32},
    {"RainF", "Condition_Rain", Conversion::WetOrRain},
    {"WetF", "Condition_Rain", Conversion::WetOrRain},
    {"HeaterPercent", "RainHeaterPercent", Conversion::Same},
    {"CloudyThreshT", "ThreshTempClear", Conversion::Same},
    {"VCloudyThreshT", "ThreshTempCloudy", Conversion::Same},
    {"WindyThreshSpeed", "ThreshWindCalm", Conversion::Same},
    {"VWindyThreshSpeed", "ThreshWindWindy", Conversion::Same},
    {"DayThreshV", "ThreshBrightnessDark", Conversion::Same},
    {"VDayThreshV", "ThreshBrightnessLigth", Conversion::Same},
    {"RainThreshV", "ThreshRainWet", Conversion::Whole16},
    {"RainV", "RainValue", Conversion::Whole16},
    {"WetThreshV", "ThreshRainDry", Conversion::Whole16},
    {"RoofCloseRequested", "Safe", Conversion::Not},
};

// A failed read passes its error through untouched; only a value is handed to make.
template <typename T, typename Make>
Result<Variant> made(const Result<T>& value, Make make) {
  if (!value) return value.error();
  return make(*value);
}

// A conversion fails whenever the Variant conversion fails, and the member then returns that
// error. For example, IsF gives false for "f" because case counts, and Not turns Safe true into
// RoofCloseRequested false.
Result<Variant> convert(const Variant& v, Conversion conversion) {
  switch (conversion) {
    case Conversion::Same: return v;
    case Conversion::Boolean: return made(v.toBool(), Variant::fromBool);
    case Conversion::Whole32: return made(v.toI4(), Variant::fromI4);
    case Conversion::Whole16: return made(v.toI2(), Variant::fromI2);
    case Conversion::IsF:
      return made(v.toBStr(), [](const QString& t) { return Variant::fromBool(t == QLatin1String("F")); });
    case Conversion::WetOrRain:
      return made(v.toI4(), [](qint32 level) { return Variant::fromBool(level == 2 || level == 3); });
    case Conversion::Not: return made(v.toBool(), [](bool b) { return Variant::fromBool(!b); });
  }
  return v;
}

}  // namespace

// Gives the runtime's CreateObject and the sibling switch read from the sibling application's
// settings tree. A failure is written as one flushed line, "title: text", on standard error.
Environment defaultEnvironment() {
  Environment e;
  e.create = [](const QString& progId) { return automation::CreateObject(progId); };
  e.siblingSetting = [] {
    const platform::SettingsTree tree(QString::fromLatin1(kSiblingApplication));
    return tree.value(QString::fromLatin1(kSiblingSection), QString::fromLatin1(kSiblingKey));
  };
  e.reportFailure = [](const QString& text) {
    std::fprintf(stderr, "%s: %s\n", kTitle, text.toLocal8Bit().constData());
    std::fflush(stderr);
  };
  return e;
}

// A missing setting counts as "0"; only the exact text "1" picks the sibling, so " 1" or "true"
// still give kNimbrelProgId.
QString chosenProgId(const std::optional<QString>& siblingSetting) {
  return QString::fromLatin1(siblingSetting.value_or(QStringLiteral("0")) == QLatin1String("1") ? kClimadeskProgId
                                                                                                 : kNimbrelProgId);
}

QString creationFailureText(const QString& progId, const DispatchError& error) {
  // The text before the first dot: "Vyk_Nimbrel.Nimbrel" gives "Vyk_Nimbrel"; a ProgID with no dot
  // is used whole.
  const QString program = progId.section(QLatin1Char('.'), 0, 0);
  return QStringLiteral("Problem with %1 - cannot start.\n%2").arg(program, error.text());
}

// Returns the index of the exact match in kCodes: "K" gives 0, "k" gives 3, and "kn" or empty text
// gives 4.
qint32 windUnitCode(const QString& speedUnits) {
  static const char* const kCodes[] = {"K", "M", "m", "k"};
  for (qint32 i = 0; i < 4; ++i)
    if (speedUnits == QLatin1String(kCodes[i])) return i;
  return 4;
}

ReportWay reportWay(bool widgetsApplication, bool onApplicationThread, const QString& platformName) {
  // The offscreen and minimal platforms show nothing to a person, so they always fall back to
  // standard error.
  const bool seen = platformName != QLatin1String("offscreen") && platformName != QLatin1String("minimal");
  return widgetsApplication && onApplicationThread && seen ? ReportWay::MessageBox : ReportWay::StandardError;
}

CloudSensorII::CloudSensorII(const Environment& environment) : members_(cloudSensorTable()) {
  // Binding comes first, so an unconnected object still answers every member, each with error 91
  // from read.
  bindMembers();
  std::optional<QString> sibling;
  if (environment.siblingSetting) sibling = environment.siblingSetting();
  const QString progId = chosenProgId(sibling);
  // Without a create function, the result is a plain Fail error.
  Result<automation::DispatchInterface*> made =
      environment.create ? environment.create(progId)
                         : Result<automation::DispatchInterface*>(DispatchError{automation::errc::Fail, {}});
  if (!made || !made.value()) {
    // A success that holds a null pointer is reported as Fail with "no object"; the object then
    // stays unconnected.
    const DispatchError error = made ? DispatchError{automation::errc::Fail, QStringLiteral("no object")} : made.error();
    if (environment.reportFailure) environment.reportFailure(creationFailureText(progId, error));
    return;
  }
  // Takes over the one reference that create gave; the destructor releases it.
  NimbrelObject = made.value();
  (void)read("Device_Start", flags::Method);  // a device that does not start is the main program's to report
}

CloudSensorII::~CloudSensorII() {
  if (NimbrelObject) NimbrelObject->Release();
}

quint32 CloudSensorII::AddRef() { return ++refs_; }

quint32 CloudSensorII::Release() {
  // The count is taken before the delete, so the return never touches the freed object.
  const quint32 left = --refs_;
  if (left == 0) delete this;
  return left;
}

Result<std::vector<qint32>> CloudSensorII::GetIDsOfNames(const QStringList& names) {
  return members_.GetIDsOfNames(names);
}

Result<Variant> CloudSensorII::Invoke(qint32 dispid, quint16 flags, std::vector<Variant> args) {
  return members_.Invoke(dispid, flags, std::move(args));
}

Result<Variant> CloudSensorII::read(const char* name, quint16 flags) const {
  // The identifier is looked up on every call, never cached. An empty answer from GetIDsOfNames
  // becomes UnknownName; otherwise the first identifier is invoked with no arguments.
  if (!NimbrelObject) return DispatchError::classic(91);
  const auto ids = NimbrelObject->GetIDsOfNames({QString::fromLatin1(name)});
  if (!ids) return ids.error();
  if (ids->empty()) return DispatchError{automation::errc::UnknownName, QStringLiteral("Unknown name: %1").arg(QLatin1String(name))};
  return NimbrelObject->Invoke(ids->front(), flags, {});
}

void CloudSensorII::bindMembers() {
  using automation::Arguments;
  using automation::MemberEntry;
  for (const Forward& f : kForwards) {
    const MemberEntry* entry = nullptr;
    for (const MemberEntry& e : cloudSensorTable().entries())
      if (qstrcmp(e.name, f.member) == 0) entry = &e;
    // The handler keeps this and a copy of the row. It asks with both the Method and PropertyGet
    // flags, and a failed read returns its error unconverted.
    members_.bind(entry->dispid, entry->kind, [this, f](const MemberEntry&, Arguments&) -> Result<Variant> {
      const Result<Variant> v = read(f.source, flags::Method | flags::PropertyGet);
      if (!v) return v.error();
      return convert(*v, f.conversion);
    });
  }
  // WindUnits never fails: 4 for anything it cannot read. The unit text is
  // read once, so one call gives one consistent answer.
  members_.bind("WindUnits", automation::MemberKind::Method, [this](const MemberEntry&, Arguments&) -> Result<Variant> {
    const Result<Variant> v = read("Vyk_SpeedUnits", flags::Method | flags::PropertyGet);
    if (!v) return Variant::fromI4(4);
    // A value that cannot be read as text also gives 4, like an unknown unit letter.
    const Result<QString> text = v->toBStr();
    return Variant::fromI4(text ? windUnitCode(*text) : 4);
  });
}

}  // namespace vyk::clarity
