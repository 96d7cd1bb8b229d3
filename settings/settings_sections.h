#pragma once
// The names of the main program's settings file and of its sections. The
// settings tables of the main program and the settings reset tool
// (Vyk_ResetParameters) both take the names from here, so a renamed section
// cannot go astray in one of them. Plain constants: no widgets, no code.

#include <array>

namespace vyk {

// The application whose settings tree holds the main program's settings.
inline constexpr const char* kSettingsApplication = "Vyk_Nimbrel";

inline constexpr const char* kSectionFreeImage = "FreeImage";
inline constexpr const char* kSectionElectrical = "Electrical";
inline constexpr const char* kSectionWindow = "Window";
inline constexpr const char* kSectionLimit = "Limit";
inline constexpr const char* kSectionDescription = "Description";
inline constexpr const char* kSectionColor = "Color";
inline constexpr const char* kSectionAlarmCloud = "AlarmCloud";
inline constexpr const char* kSectionAlarmRain = "AlarmRain";
inline constexpr const char* kSectionAlarmWind = "AlarmWind";
inline constexpr const char* kSectionAlarmDay = "AlarmDay";
inline constexpr const char* kSectionAlarmHumidity = "AlarmHumidity";
inline constexpr const char* kSectionAlarmPressure = "AlarmPressure";
inline constexpr const char* kSectionSwitch = "Switch";
inline constexpr const char* kSectionFile = "File";
inline constexpr const char* kSectionCommunication = "Communication";
inline constexpr const char* kSectionHeater = "Heater";
inline constexpr const char* kSectionCOMMFile = "COMMFile";
inline constexpr const char* kSectionSQM = "SQM";
// No section: a setting the model holds alone, which no key stores.
inline constexpr const char* kSectionNone = "";

// Every section the main program reads and writes.
inline constexpr std::array<const char*, 18> kSettingsSections = {
    kSectionFreeImage,     kSectionElectrical,  kSectionWindow,         kSectionLimit,
    kSectionDescription,   kSectionColor,       kSectionAlarmCloud,     kSectionAlarmRain,
    kSectionAlarmWind,     kSectionAlarmDay,    kSectionAlarmHumidity,  kSectionAlarmPressure,
    kSectionSwitch,        kSectionFile,        kSectionCommunication,  kSectionHeater,
    kSectionCOMMFile,      kSectionSQM,
};

}  // namespace vyk
