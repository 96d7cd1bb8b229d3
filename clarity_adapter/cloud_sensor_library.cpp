/*
 * Holds the constant type-library data: four enumerations whose constants run 0 to 3, and the
 * member list of _CloudSensorII built from two helpers. Every entry takes no parameters and never
 * flashes; the helpers differ only in the member kind. The enumeration span points into static
 * arrays, and the table is made once on first use, so callers may keep references for the
 * program's life.
 */
#include "clarity_adapter/cloud_sensor_library.h"

namespace vyk::clarity {

namespace {

using automation::FlashRule;
using automation::MemberEntry;
using automation::typelib::EnumConstant;
using automation::typelib::Enumeration;
using K = automation::MemberKind;
using P = automation::ParamType;

// Each enumeration starts with its Unknown value at 0 and rises by one.
constexpr EnumConstant kCloudCond[] = {
    {"CloudUnknown", 0}, {"CloudClear", 1}, {"CloudCloudy", 2}, {"CloudVeryCloudy", 3}};
constexpr EnumConstant kDayCond[] = {{"DayUnknown", 0}, {"DayDark", 1}, {"DayLight", 2}, {"DayVerylight", 3}};
constexpr EnumConstant kRainCond[] = {{"RainUnknown", 0}, {"RainDry", 1}, {"RainWet", 2}, {"RainRain", 3}};
constexpr EnumConstant kWindCond[] = {{"WindUnknown", 0}, {"WindCalm", 1}, {"WindWindy", 2}, {"WindVeryWindy", 3}};

// These names are the result types used below, such as P::CloudCond for SkyCondition.
constexpr Enumeration kEnumerations[] = {
    {"CloudCond", nullptr, kCloudCond},
    {"DayCond", nullptr, kDayCond},
    {"RainCond", nullptr, kRainCond},
    {"WindCond", nullptr, kWindCond},
};

// Every member takes no argument; the adapter has no indicator to flash.
constexpr MemberEntry method(const char* name, qint32 id, P result) {
  // DataReady and WindUnits are the only methods; the other 27 entries are property reads.
  return {name, id, K::Method, result, 0, {}, FlashRule::NoFlash};
}
constexpr MemberEntry read(const char* name, qint32 id, P result) {
  return {name, id, K::PropertyGet, result, 0, {}, FlashRule::NoFlash};
}

// The table keeps this order as interface order; CloudSensorII::bindMembers finds entries by name,
// not by position.
constexpr MemberEntry kEntries[] = {
    method("DataReady", 0x6003001B, P::Bool),
    read("SkyCondition", 0x6803001A, P::CloudCond),
    read("CloudCondition", 0x68030019, P::CloudCond),
    read("DayCondition", 0x68030018, P::DayCond),
    read("DayLightV", 0x68030017, P::DayCond),
    read("AmbientT", 0x68030016, P::R8),
    read("DewPointT", 0x68030015, P::R8),
    read("Fahrenheit", 0x68030014, P::Bool),
    method("WindUnits", 0x6003001C, P::I4),
    read("HumidityPercent", 0x68030013, P::R8),
    read("RainCondition", 0x68030012, P::RainCond),
    read("RelSkyT", 0x68030011, P::R8),
    read("SensorT", 0x68030010, P::R8),
    read("Wind", 0x6803000F, P::R8),
    read("WindCondition", 0x6803000E, P::WindCond),
    read("SecondsSinceGoodData", 0x6803000D, P::I4),
    read("RainF", 0x6803000C, P::Bool),
    read("WetF", 0x6803000B, P::Bool),
    read("HeaterPercent", 0x6803000A, P::R8),
    read("CloudyThreshT", 0x68030009, P::R8),
    read("VCloudyThreshT", 0x68030008, P::R8),
    read("WindyThreshSpeed", 0x68030007, P::R8),
    read("VWindyThreshSpeed", 0x68030006, P::R8),
    read("DayThreshV", 0x68030005, P::R8),
    read("VDayThreshV", 0x68030004, P::R8),
    read("RainThreshV", 0x68030003, P::I2),
    read("RainV", 0x68030002, P::I2),
    read("WetThreshV", 0x68030001, P::I2),
    read("RoofCloseRequested", 0x68030000, P::Bool),
};

}  // namespace

std::span<const Enumeration> enumerations() { return kEnumerations; }

const automation::MemberTable& cloudSensorTable() {
  // A function-local static: built from kEntries on the first call, thread-safely under C++ rules,
  // and shared by every later call.
  static const automation::MemberTable table(kEntries);
  return table;
}

}  // namespace vyk::clarity
