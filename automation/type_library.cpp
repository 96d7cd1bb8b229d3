/*
 * Holds the type library's eight enumerations as constant tables. Each enumeration pairs its name
 * and fixed identifier with a span over its constants. The lookups only read these tables, so they
 * need no setup before use.
 */
#include "automation/type_library.h"

#include <cstring>

namespace vyk::automation::typelib {

namespace {

constexpr EnumConstant kCloudCond[] = {
    {"CloudUnknown", 0}, {"CloudClear", 1}, {"CloudCloudy", 2}, {"CloudVeryCloudy", 3}};
constexpr EnumConstant kBrightnessCond[] = {
    {"BrightnessUnknown", 0}, {"BrightnessDark", 1}, {"BrightnessLight", 2}, {"BrightnessVerylight", 3}};
constexpr EnumConstant kRainCond[] = {{"RainUnknown", 0}, {"RainDry", 1}, {"RainWet", 2}, {"RainRain", 3}};
constexpr EnumConstant kWindCond[] = {{"WindUnknown", 0}, {"WindCalm", 1}, {"WindWindy", 2}, {"WindVeryWindy", 3}};
constexpr EnumConstant kHumidityCond[] = {
    {"HumidityUnknown", 0}, {"HumidityDry", 1}, {"HumidityNormal", 2}, {"HumidityHumid", 3}};
constexpr EnumConstant kPressureCond[] = {
    {"PressureUnknown", 0}, {"PressureLow", 1}, {"PressureNormal", 2}, {"PressureHigh", 3}};
// SkyCond is the only enumeration with five constants. The others run from 0 to 3, or from 0 to 2
// for SafeCond, and each starts with its Unknown constant at 0.
constexpr EnumConstant kSkyCond[] = {
    {"skyUnknown", 0}, {"skyClear", 1}, {"skyCloudy", 2}, {"skyVeryCloudy", 3}, {"skyWet", 4}};
constexpr EnumConstant kSafeCond[] = {{"SafeCondUnknown", 0}, {"SafeCondSafe", 1}, {"SafeCondUnsafe", 2}};

// Identifiers of our own, fixed once.
constexpr Enumeration kEnumerations[] = {
    {"CloudCond", "{3F7A5EE4-5F0F-4B42-88DA-E637D4F23A0D}", kCloudCond},
    {"BrightnessCond", "{109ED62F-E51A-4350-8556-F9EC78EAF1D3}", kBrightnessCond},
    {"RainCond", "{B8BFC1B0-2DCA-4E4B-A509-C65B99273199}", kRainCond},
    {"WindCond", "{D5A265C8-1F58-4DE3-B582-5705D7D94340}", kWindCond},
    {"HumidityCond", "{48FAC43A-C272-4269-8F6D-30FDD8C93828}", kHumidityCond},
    {"PressureCond", "{7F23CF16-19D5-49D9-ADA4-9496CB2C23A9}", kPressureCond},
    {"SkyCond", "{59CAB914-FEE7-4338-8DCD-D3EBD9307B2B}", kSkyCond},
    {"SafeCond", "{7603F0E5-3E1B-417B-830A-BC382229D14A}", kSafeCond},
};

}  // namespace

std::span<const Enumeration> enumerations() { return kEnumerations; }

const Enumeration* enumeration(const char* name) {
  // A linear search with strcmp, so the match is case-sensitive and name must point at a string;
  // "safecond" gives nullptr.
  for (const Enumeration& e : kEnumerations)
    if (std::strcmp(e.name, name) == 0) return &e;
  return nullptr;
}

}  // namespace vyk::automation::typelib
