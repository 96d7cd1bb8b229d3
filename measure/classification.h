#pragma once
// Condition levels of the readings, their Unknown counters, the ambient
// temperature from the best sensor, and what the reading bars show. The
// station passes the state in and keeps the state that comes out; the views
// go to its screen, which has a window paint them. Numbers in the views use
// the decimal separator passed in (`decimal`: the user's regional one).

#include <QString>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>

#include "base/colours.h"

namespace vyk {

// Level 0 is Unknown; 1 to 3 the magnitude's three levels.
inline constexpr long kLevelUnknown = 0;

// The longest level name (a level's description) the colour chooser takes;
// the humidity bar shows the name after its prefix. Every place that shows a
// level name is sized for this many of the widest characters.
inline constexpr int kLevelNameMaxLength = 11;
inline QString humidityBarPrefix() { return QStringLiteral("RH "); }

// The colour a bar takes: Keep leaves it, LevelN is the back colour of level
// label N (element N - 1 of ColorCloud and its sisters), Unknown the back
// colour of LblUnknowColor(0), Grey kColourLightGrey.
enum class BarColour { Keep, Level1, Level2, Level3, Unknown, Grey };
BarColour levelColour(long level);  // 1..3 to Level1..Level3, anything else Unknown

// What one bar array (elements 0, 1, 2) shows after an update.
struct BarView {
  std::array<std::optional<QString>, 3> caption;  // nullopt keeps the caption
  bool element1CopiesElement2 = false;  // after element 2 got its caption
  BarColour colour = BarColour::Keep;   // for all three elements
  bool element2Kept = false;            // element 2 keeps caption and colour
};

// Captions of a level label array: element i describes level i + 1.
using LevelCaptions = std::array<QString, 3>;

// The colour a BarColour stands for, 0x00BBGGRR: the level's colour
// (levelColours[N - 1] for LevelN), the Unknown colour, or kColourLightGrey;
// nothing for Keep.
std::optional<qint32> barColourOf(BarColour colour, const std::array<qint32, 3>& levelColours, qint32 unknownColour);

// Element 2 of a reading bar as shown: the current level's name and colour.
// Blank (no caption, light grey) before the first classification.
struct BarLook {
  QString caption;
  qint32 colour = static_cast<qint32>(kColourLightGrey);

  bool operator==(const BarLook&) const = default;
};
// Element 2 after `view` is painted on the bar, with the level colours and
// the Unknown colour of that moment.
BarLook barElement2After(const BarLook& before, const BarView& view, const std::array<qint32, 3>& levelColours,
                         qint32 unknownColour);

// A magnitude's level and its Unknown counter, kept by the station between cycles.
struct ConditionState {
  long level = kLevelUnknown;
  std::int32_t unknownCount = 0;
};

// The Unknown settings, as their controls hold them.
struct UnknownSettings {
  double UnknowCloudGT = 30;
  double UnknowRainLT = 0;
  double UnknownDayGT = 60000;
  double UnknownNoReading = 3;
  double UnknownRS232NoError = 3;
  bool DisableUnknownRain = false;
  bool DisableUnknownDay = false;
};

struct ConditionResult {
  ConditionState state;
  BarView bar;
};

// Cloud: CloudLimit(0) and (1) rise with the level; readings at or above
// UnknowCloudGT are implausible. `unitTempText` is "ºC" or "ºF".
ConditionResult UpdateCloudCondition(double Value_Cloud, ConditionState state,
                                     const std::array<double, 3>& CloudLimit,
                                     const UnknownSettings& unknown, const LevelCaptions& ColorCloud,
                                     const QString& unitTempText, QChar decimal = QLatin1Char('.'));
// The same, told whether the sky is one that no thermometer reads (not a
// number, or the sky or the sensor's body below the infrared floor): such a
// reading counts as implausible and is Unknown at once, whatever the counter
// held, since no band may take it for a clear sky. The reading above is this
// overload with `impossible` true for a reading that is not a number.
ConditionResult UpdateCloudCondition(double Value_Cloud, bool impossible, ConditionState state,
                                     const std::array<double, 3>& CloudLimit,
                                     const UnknownSettings& unknown, const LevelCaptions& ColorCloud,
                                     const QString& unitTempText, QChar decimal = QLatin1Char('.'));

// A rain plate reads above this only when it no longer sees anything: such a
// reading is implausible.
inline constexpr double kRainPlateCeiling = 8000;

// Rain: RainLimit falls with the level; readings below UnknowRainLT or above
// kRainPlateCeiling are implausible. A reading in no band keeps level,
// caption and colour while it counts: at UnknownNoReading such readings in a
// row the level is Unknown (light likewise), since no reading backs the
// level it keeps.
ConditionResult UpdateRainCondition(double Value_Rain, ConditionState state,
                                    const std::array<double, 3>& RainLimit,
                                    const UnknownSettings& unknown, const LevelCaptions& ColorRain, QChar decimal = QLatin1Char('.'));

// Light: DayLimit falls with the level; readings at or above UnknownDayGT are
// implausible.
ConditionResult UpdateDayCondition(double Value_Day, bool LightIsFrequency, ConditionState state,
                                   const std::array<double, 3>& DayLimit,
                                   const UnknownSettings& unknown, const LevelCaptions& ColorDay, QChar decimal = QLatin1Char('.'));

// Wind: the speed bar shows the band of the average speed, the level and the
// gust label follow the gust (raised to the speed when lower).
struct WindResult {
  ConditionState state;
  double Value_Gust = 0;
  BarView speedBar;                        // BarWindSpeed
  BarColour gustColour = BarColour::Keep;  // BarWindGust's background
  QString gustCaption;                     // BarWindGust's caption
};
WindResult UpdateWindCondition(double Value_Wind, double Value_Gust, ConditionState state,
                               const std::array<double, 3>& WindLimit,
                               const UnknownSettings& unknown, const LevelCaptions& ColorWind, QChar decimal = QLatin1Char('.'));

// Without an anemometer: speed and gust 0, the wind level 1 (calm), blank grey
// speed bars. The averaging window is to be zeroed by the caller. The Unknown
// counter is left as it is.
struct NoWindView {
  double Value_Wind = 0;
  double Value_Gust = 0;
  long level = 1;
  BarView speedBar;
};
NoWindView windNotPresent();

// The record file's condition texts: the level's caption, "Unknown" for any
// level outside 1..3.
QString conditionText(long level, const LevelCaptions& captions);
inline QString CloudConditionText(long level, const LevelCaptions& c) { return conditionText(level, c); }
inline QString RainConditionText(long level, const LevelCaptions& c) { return conditionText(level, c); }
inline QString DayConditionText(long level, const LevelCaptions& c) { return conditionText(level, c); }
inline QString WindConditionText(long level, const LevelCaptions& c) { return conditionText(level, c); }

// ------------------------------------------------- humidity and pressure

struct LevelResult {
  std::optional<long> level;  // nullopt: the level stays as it was
  BarView bar;
};

// Humidity (BarRH). A sensor that is off (state not 1, or the reading
// exactly -1) blanks the bars grey and leaves the level as it was, so a
// level that made the state UNSAFE keeps it so; without an ambient
// temperature neither the level nor the bars change. A reading above 100 %
// is Unknown at once. With an ambient temperature the station then runs
// ComputeDewPoint and its view carries dewPointBars(..., true); without one
// it leaves the dew-point bars alone.
struct HumidityConditionInput {
  bool AmbientValid = false;
  int HumiditySensorState = -1;
  double Value_HumidityRel = -1;
  std::array<double, 2> HumidityLimit{50, 80};
  QChar decimal{u'.'};
};
LevelResult UpdateHumidityCondition(const HumidityConditionInput& in, const LevelCaptions& ColorHumidity);

// Pressure (BarAtmPres), the same rules, except that the sensor off blanks
// elements 0 and 1 only (the level's colour bar stays); valid from 800 up to
// below 1200 hPa.
struct PressureConditionInput {
  bool AmbientValid = false;
  int PressureSensorState = -1;
  double Value_RelPressure = -1;
  std::array<double, 2> PressureLimit{980, 1030};
  QChar decimal{u'.'};
};
LevelResult UpdatePressureCondition(const PressureConditionInput& in, const LevelCaptions& ColorPressure);

// The dew-point bars (element 0 of BarTemperature, BarDewPoint and
// BarDewPointDelta) after a dew-point computation.
struct DewPointBarsView {
  std::optional<QString> temperature;  // BarTemperature(0); nullopt keeps it
  QString dewPoint;
  QString dewPointDelta;
  bool blankGrey = false;  // dew-point bars blank on grey
};
// `withTemperature`: the humidity update also rewrites the ambient bar.
DewPointBarsView dewPointBars(bool HumidityDerivedValid, double Value_Temp, double Value_DewPointT,
                              double Value_DewPointDelta, const QString& unitTempText,
                              bool withTemperature, QChar decimal = QLatin1Char('.'));

// ---------------------------------------------------- ambient temperature

struct AmbientTemperatureInput {
  bool RHTempValid = false;
  double Value_HumSensTemp = 20;  // degrees Celsius
  bool SensorTempValid = false;
  double Value_CloudTemp = 0;  // display unit, AmbTempOffset already taken off
  QString UnitTempStr = QStringLiteral("C");
  QString UnitTempText = QStringLiteral("ºC");
  double AmbTempOffset = 0;
  QChar decimal{u'.'};
};
struct AmbientTemperatureResult {
  double Value_Temp = 20;
  bool AmbientValid = false;  // a source was found
  QString BarTemperature0;    // the value, or "N.A."
};
// The humidity sensor first (between -40 and 70 °C), then the infrared
// sensor's body. Each value has AmbTempOffset taken off exactly once. With no
// source the temperature is 20 and no ambient temperature is valid.
AmbientTemperatureResult UpdateAmbientTemperature(const AmbientTemperatureInput& in);

// ------------------------------------------------------- health figure

struct GoodDataInput {
  std::int32_t RS232ErrorCount = 0;
  bool XFERFileErr = false;
  std::int32_t CloudUnknownCount = 0;
  std::int32_t RainUnknownCount = 0;
  std::int32_t DayUnknownCount = 0;
  double Value_Cloud = 0;
  double Value_Rain = 0;
  double Value_Day = 0;
  // The sky is one no thermometer reads (see UpdateCloudCondition).
  bool CloudImpossible = false;
  UnknownSettings unknown;
  // The rain and light bands; a reading in none counts as the classification
  // counts it. Unset, every reading is in a band.
  static constexpr double kNoLimit = std::numeric_limits<double>::infinity();
  std::array<double, 3> RainLimit{-kNoLimit, -kNoLimit, -kNoLimit};
  std::array<double, 3> DayLimit{-kNoLimit, -kNoLimit, -kNoLimit};
};
// 1000 when the link failed, the sky is impossible, or a cloud, rain or light
// reading is Unknown by its counter (as the classification reports it: an
// implausible reading, a rain above kRainPlateCeiling among them, or one in
// no band, at the count); 3 otherwise.
long SecondsSinceGoodData(const GoodDataInput& in);

}  // namespace vyk
