#pragma once
// The settings as the code names them: one handle per row of
// settings/setting_rows.def, Setting::CloudLimit_0 for the row whose target
// is "CloudLimit(0).Value" (the file's header gives the rule). A handle's
// value is the row's place in the file, which is the setting's index in the
// settings model, so a handle needs no lookup; and a handle that names no row
// does not compile. Every setting has its row, those no key stores too.
// Targets as text are for the store and the automation bus.
//
// Settings that the code walks by an index (a threshold array, a magnitude's
// three levels, the unit options, the record-file columns, the graphs) come
// as arrays of handles below: an element is a setting that exists, and the
// arrays hold as many elements as there are settings (HumidityLimit(2),
// always 100, is none, so the humidity thresholds are two).

#include <array>

namespace vyk {

enum class Setting : int {
#define VYK_SETTING(section, key, kind, defaultValue, target, handle, ...) handle,
#include "settings/setting_rows.def"
#undef VYK_SETTING
};

// The number of rows.
inline constexpr int kSettingCount = 0
#define VYK_SETTING(...) +1
#include "settings/setting_rows.def"
#undef VYK_SETTING
    ;

// The setting's index in the settings model (its row's place in the file),
// and the setting at an index below kSettingCount.
constexpr int settingIndex(Setting setting) { return static_cast<int>(setting); }
constexpr Setting settingAt(int index) { return static_cast<Setting>(index); }

// ---- Arrays of settings

#define VYK_SETTINGS_2(name, tail) {Setting::name##_0##tail, Setting::name##_1##tail}
#define VYK_SETTINGS_3(name, tail) {Setting::name##_0##tail, Setting::name##_1##tail, Setting::name##_2##tail}

// The thresholds of the magnitudes, element i at CloudLimit(i).
inline constexpr std::array<Setting, 3> kCloudLimit = VYK_SETTINGS_3(CloudLimit, );
inline constexpr std::array<Setting, 3> kRainLimit = VYK_SETTINGS_3(RainLimit, );
inline constexpr std::array<Setting, 3> kWindLimit = VYK_SETTINGS_3(WindLimit, );
inline constexpr std::array<Setting, 3> kDayLimit = VYK_SETTINGS_3(DayLimit, );
inline constexpr std::array<Setting, 2> kHumidityLimit = VYK_SETTINGS_2(HumidityLimit, );
inline constexpr std::array<Setting, 3> kPressureLimit = VYK_SETTINGS_3(PressureLimit, );

// A magnitude's settings per level: element i stands for level i + 1.
struct LevelSettings {
  std::array<Setting, 3> unsafe;  // the unsafe-level boxes, CheckCloud(i)
  std::array<Setting, 3> name;    // the level names, ColorCloud(i).Caption
  std::array<Setting, 3> colour;  // the level colours, ColorCloud(i).BackColor
  std::array<Setting, 3> sound;   // the alarm sound references, AlarmCloud(i).Tag
  std::array<Setting, 3> alarm;   // the alarm states, AlarmCloud(i).Value
};
#define VYK_LEVEL_SETTINGS(magnitude)                                                                             \
  LevelSettings {                                                                                                 \
    VYK_SETTINGS_3(Check##magnitude, ), VYK_SETTINGS_3(Color##magnitude, _Caption),                               \
        VYK_SETTINGS_3(Color##magnitude, _BackColor), VYK_SETTINGS_3(Alarm##magnitude, _Tag),                     \
        VYK_SETTINGS_3(Alarm##magnitude, )                                                                        \
  }
// In the order of the magnitudes (Magnitude, settings/settings_tables.h):
// cloud, rain, wind, light, humidity, pressure.
inline constexpr std::array<LevelSettings, 6> kLevelSettings = {
    VYK_LEVEL_SETTINGS(Cloud), VYK_LEVEL_SETTINGS(Rain),     VYK_LEVEL_SETTINGS(Wind),
    VYK_LEVEL_SETTINGS(Day),   VYK_LEVEL_SETTINGS(Humidity), VYK_LEVEL_SETTINGS(Pressure)};
#undef VYK_LEVEL_SETTINGS

// The unit options: ºC and ºF; km/h, mph, m/s and knots.
inline constexpr std::array<Setting, 2> kUnitsTemp = VYK_SETTINGS_2(UnitsTemp, );
inline constexpr std::array<Setting, 4> kUnitsSpeed = {Setting::UnitsSpeed_0, Setting::UnitsSpeed_1, Setting::UnitsSpeed_2,
                                                       Setting::UnitsSpeed_3};
// The role options: MASTER, REMOTE.
inline constexpr std::array<Setting, 2> kNBRole = VYK_SETTINGS_2(NBRole, );
// The relay mode options: "Enabled", "Disabled".
inline constexpr std::array<Setting, 2> kSWRole = VYK_SETTINGS_2(SWRole, );
// The anemometer model options.
inline constexpr std::array<Setting, 3> kSWAnemoModel = VYK_SETTINGS_3(SWAnemoModel, );
// The image quality options: top, good, normal.
inline constexpr std::array<Setting, 3> kImageQuality = VYK_SETTINGS_3(ImageQuality, );
// The heater's breakpoints and the differences wanted there.
inline constexpr std::array<Setting, 2> kHeatTemp = VYK_SETTINGS_2(HeatTemp, );
inline constexpr std::array<Setting, 2> kHeatDelta = VYK_SETTINGS_2(HeatDelta, );
// The sky correction's factors K1 to K7.
inline constexpr std::array<Setting, 7> kCloudTempK = {Setting::CloudTempK1, Setting::CloudTempK2, Setting::CloudTempK3,
                                                       Setting::CloudTempK4, Setting::CloudTempK5, Setting::CloudTempK6,
                                                       Setting::CloudTempK7};

#undef VYK_SETTINGS_2
#undef VYK_SETTINGS_3

// A record-file column: its name, field code and enabled flag.
struct DataFileColumnSettings {
  Setting name;     // DataFileColumns(i).Name
  Setting code;     // DataFileColumns(i).Code
  Setting enabled;  // DataFileColumns(i).Enabled
};
#define VYK_COLUMN(i) \
  DataFileColumnSettings { Setting::DataFileColumns_##i##_Name, Setting::DataFileColumns_##i##_Code, Setting::DataFileColumns_##i##_Enabled }
// Columns 1 to 24: element i - 1 is column i.
inline constexpr std::array<DataFileColumnSettings, 24> kDataFileColumnSettings = {
    VYK_COLUMN(1),  VYK_COLUMN(2),  VYK_COLUMN(3),  VYK_COLUMN(4),  VYK_COLUMN(5),  VYK_COLUMN(6),
    VYK_COLUMN(7),  VYK_COLUMN(8),  VYK_COLUMN(9),  VYK_COLUMN(10), VYK_COLUMN(11), VYK_COLUMN(12),
    VYK_COLUMN(13), VYK_COLUMN(14), VYK_COLUMN(15), VYK_COLUMN(16), VYK_COLUMN(17), VYK_COLUMN(18),
    VYK_COLUMN(19), VYK_COLUMN(20), VYK_COLUMN(21), VYK_COLUMN(22), VYK_COLUMN(23), VYK_COLUMN(24)};
#undef VYK_COLUMN

// A graph's settings.
struct GraphSettings {
  Setting generate;                // the on/off box, GraphCloudGenerate
  Setting image;                   // the image box, GraphCloudImage
  std::array<Setting, 2> colours;  // GraphColorCloud(0) and (1)
};
#define VYK_GRAPH_SETTINGS(graph)                                                      \
  GraphSettings {                                                                      \
    Setting::Graph##graph##Generate, Setting::Graph##graph##Image, {                   \
      Setting::GraphColor##graph##_0_BackColor, Setting::GraphColor##graph##_1_BackColor \
    }                                                                                  \
  }
// The graphs in the order cloud, rain, wind, light, temperature, humidity,
// pressure (GraphKind, outputs/graph_scale.h). The temperature graph has a
// third colour of its own, Setting::GraphColorTemp_2_BackColor.
inline constexpr std::array<GraphSettings, 7> kGraphSettings = {
    VYK_GRAPH_SETTINGS(Cloud), VYK_GRAPH_SETTINGS(Rain),     VYK_GRAPH_SETTINGS(Wind),    VYK_GRAPH_SETTINGS(Day),
    VYK_GRAPH_SETTINGS(Temp),  VYK_GRAPH_SETTINGS(Humidity), VYK_GRAPH_SETTINGS(Pressure)};
#undef VYK_GRAPH_SETTINGS

}  // namespace vyk
