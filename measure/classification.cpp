#include "measure/classification.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "measure/conversions.h"
#include "measure/reading_text.h"

namespace vyk {

namespace {

const QString kUnknownText = QStringLiteral("Unknown");
const QString kDisableText = QStringLiteral("Disable");

std::int32_t countUp(std::int32_t n) {
  return n < std::numeric_limits<std::int32_t>::max() ? n + 1 : n;
}

bool counterReached(std::int32_t count, double unknownNoReading) {
  return static_cast<double>(count) >= unknownNoReading;
}

// The counter before a reading that, counted once more, reaches the setting.
std::int32_t unknownCountReachedBy(double unknownNoReading) {
  if (!(unknownNoReading > 1)) return 0;
  if (unknownNoReading >= std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max() - 1;
  return static_cast<std::int32_t>(std::ceil(unknownNoReading)) - 1;
}

// A reading that is not a number is as implausible as one out of range. A
// rain plate reads above 8000 Hz only when it no longer sees anything (a
// plate that is stuck or cut off): that reading is implausible too, counted
// as the Unknown test intends, so a stuck plate turns Unknown at the count
// instead of reading Dry for ever.
bool cloudImplausible(double v, const UnknownSettings& u) { return !std::isfinite(v) || v >= u.UnknowCloudGT; }
bool rainImplausible(double v, const UnknownSettings& u) {
  return !std::isfinite(v) || v < u.UnknowRainLT || v > kRainPlateCeiling;
}
bool dayImplausible(double v, const UnknownSettings& u) { return !std::isfinite(v) || v >= u.UnknownDayGT; }

long rainBand(double v, const std::array<double, 3>& limit) {
  return v >= limit[0] ? 1 : v >= limit[1] ? 2 : v >= limit[2] ? 3 : 0;
}
long dayBand(double v, const std::array<double, 3>& limit) {
  return v >= limit[0] ? 1 : v >= limit[1] ? 2 : v >= limit[2] ? 3 : 0;
}

// Whether a level stands Unknown after this reading was counted: an
// implausible reading at the count (unless its Disable box is ticked), or a
// reading in no band at the count. A reading in no band sets no level; it
// keeps the old one only within the same tolerance an implausible reading
// has, whatever the Disable box says (the box speaks for the implausible
// range alone).
bool unknownAtCount(std::int32_t count, double unknownNoReading, bool implausible, bool noBand, bool disabled) {
  return counterReached(count, unknownNoReading) && ((implausible && !disabled) || noBand);
}

BarColour colourOfLevel(long level) {
  switch (level) {
    case 1: return BarColour::Level1;
    case 2: return BarColour::Level2;
    case 3: return BarColour::Level3;
    default: return BarColour::Unknown;
  }
}

// The frame that cloud, rain and light share.
struct Frame {
  bool implausible = false;  // the counting test, which is also the Unknown test
  bool disabled = false;     // the magnitude's Disable box is ticked
  long band = 0;             // 1..3, or 0 when no band holds
  QString readingText;
};

ConditionResult runFrame(const Frame& f, ConditionState state, double unknownNoReading,
                         const LevelCaptions& captions) {
  ConditionResult r;
  r.state = state;
  // A plausible reading in no band backs no level either: it counts too.
  const bool noBand = !f.implausible && (f.band < 1 || f.band > 3);
  r.state.unknownCount = f.implausible || noBand ? countUp(state.unknownCount) : 0;

  if (f.implausible && f.disabled) {
    r.state.level = 1;
    r.bar.caption[2] = kDisableText;
    r.bar.colour = BarColour::Grey;
  } else if (unknownAtCount(r.state.unknownCount, unknownNoReading, f.implausible, noBand, f.disabled)) {
    r.state.level = kLevelUnknown;
    r.bar.caption[2] = kUnknownText;
    r.bar.colour = BarColour::Unknown;
    r.state.unknownCount -= 1;
  } else if (f.band >= 1 && f.band <= 3) {
    r.state.level = f.band;
    r.bar.caption[2] = captions[static_cast<std::size_t>(f.band - 1)];
    r.bar.colour = colourOfLevel(f.band);
  }
  r.bar.element1CopiesElement2 = true;
  r.bar.caption[0] = f.readingText;
  return r;
}

}  // namespace

BarColour levelColour(long level) { return colourOfLevel(level); }

std::optional<qint32> barColourOf(BarColour colour, const std::array<qint32, 3>& levelColours, qint32 unknownColour) {
  switch (colour) {
    case BarColour::Keep: return std::nullopt;
    case BarColour::Level1: return levelColours[0];
    case BarColour::Level2: return levelColours[1];
    case BarColour::Level3: return levelColours[2];
    case BarColour::Unknown: return unknownColour;
    case BarColour::Grey: return static_cast<qint32>(kColourLightGrey);
  }
  return std::nullopt;
}

BarLook barElement2After(const BarLook& before, const BarView& view, const std::array<qint32, 3>& levelColours,
                         qint32 unknownColour) {
  BarLook after = before;
  if (view.caption[2]) after.caption = *view.caption[2];
  if (!view.element2Kept)
    if (const std::optional<qint32> colour = barColourOf(view.colour, levelColours, unknownColour)) after.colour = *colour;
  return after;
}

ConditionResult UpdateCloudCondition(double Value_Cloud, ConditionState state,
                                     const std::array<double, 3>& CloudLimit,
                                     const UnknownSettings& unknown, const LevelCaptions& ColorCloud,
                                     const QString& unitTempText, QChar decimal) {
  return UpdateCloudCondition(Value_Cloud, !std::isfinite(Value_Cloud), state, CloudLimit, unknown, ColorCloud,
                              unitTempText, decimal);
}

ConditionResult UpdateCloudCondition(double Value_Cloud, bool impossible, ConditionState state,
                                     const std::array<double, 3>& CloudLimit,
                                     const UnknownSettings& unknown, const LevelCaptions& ColorCloud,
                                     const QString& unitTempText, QChar decimal) {
  Frame f;
  f.implausible = impossible || cloudImplausible(Value_Cloud, unknown);
  f.band = Value_Cloud <= CloudLimit[0] ? 1 : Value_Cloud <= CloudLimit[1] ? 2 : 3;
  f.readingText = formatReading(Value_Cloud, 1, 1, decimal) + QLatin1Char(' ') + unitTempText;
  // Counted up to the setting at once, as after a dead link, so that it
  // reports Unknown now and the health figure says so.
  if (impossible) state.unknownCount = std::max(state.unknownCount, unknownCountReachedBy(unknown.UnknownNoReading));
  return runFrame(f, state, unknown.UnknownNoReading, ColorCloud);
}

ConditionResult UpdateRainCondition(double Value_Rain, ConditionState state,
                                    const std::array<double, 3>& RainLimit,
                                    const UnknownSettings& unknown, const LevelCaptions& ColorRain,
                                    QChar decimal) {
  Frame f;
  f.implausible = rainImplausible(Value_Rain, unknown);
  f.disabled = unknown.DisableUnknownRain;
  f.band = rainBand(Value_Rain, RainLimit);
  f.readingText = formatReading(Value_Rain, 0, 1, decimal);
  return runFrame(f, state, unknown.UnknownNoReading, ColorRain);
}

ConditionResult UpdateDayCondition(double Value_Day, bool LightIsFrequency, ConditionState state,
                                   const std::array<double, 3>& DayLimit,
                                   const UnknownSettings& unknown, const LevelCaptions& ColorDay,
                                   QChar decimal) {
  Frame f;
  f.implausible = dayImplausible(Value_Day, unknown);
  f.disabled = unknown.DisableUnknownDay;
  f.band = dayBand(Value_Day, DayLimit);
  f.readingText = formatReading(Value_Day, LightIsFrequency ? 2 : 0, 1, decimal) + QStringLiteral("\n\r(K)");
  return runFrame(f, state, unknown.UnknownNoReading, ColorDay);
}

WindResult UpdateWindCondition(double Value_Wind, double Value_Gust, ConditionState state,
                               const std::array<double, 3>& WindLimit,
                               const UnknownSettings& unknown, const LevelCaptions& ColorWind,
                               QChar decimal) {
  const auto bandOf = [&](double v) -> long {
    if (v <= WindLimit[0]) return 1;
    if (v <= WindLimit[1]) return 2;
    if (v <= WindLimit[2]) return 3;
    return 0;
  };

  WindResult r;
  r.state = state;
  const bool implausible = !std::isfinite(Value_Wind) || Value_Wind > WindLimit[2];
  r.state.unknownCount = implausible ? countUp(state.unknownCount) : 0;

  if (const long band = bandOf(Value_Wind)) {
    r.speedBar.caption[2] = ColorWind[static_cast<std::size_t>(band - 1)];
    r.speedBar.colour = colourOfLevel(band);
  }

  r.Value_Gust = (Value_Gust < Value_Wind || std::isnan(Value_Gust)) ? Value_Wind : Value_Gust;

  if (const long level = bandOf(r.Value_Gust)) {
    r.state.level = level;
    r.gustColour = colourOfLevel(level);
  } else if (counterReached(r.state.unknownCount, unknown.UnknownNoReading)) {
    r.state.level = kLevelUnknown;
    r.gustColour = BarColour::Unknown;
    r.speedBar.caption[2] = kUnknownText;
    r.speedBar.colour = BarColour::Unknown;
    r.state.unknownCount -= 1;
  }

  r.speedBar.element1CopiesElement2 = true;
  r.speedBar.caption[0] = formatReading(Value_Wind, 1, 1, decimal);
  r.gustCaption = formatReading(r.Value_Gust, 1, 1, decimal);
  return r;
}

NoWindView windNotPresent() {
  NoWindView v;
  v.speedBar.caption = {QString(), QString(), QString()};
  v.speedBar.colour = BarColour::Grey;
  return v;
}

QString conditionText(long level, const LevelCaptions& captions) {
  if (level < 1 || level > 3) return kUnknownText;
  return captions[static_cast<std::size_t>(level - 1)];
}

// ------------------------------------------------- humidity and pressure

namespace {

BarView blankBars() {
  BarView b;
  b.caption = {QString(), QString(), QString()};
  b.colour = BarColour::Grey;
  return b;
}

// A missing pressure sensor blanks value and level text; the colour bar
// (element 2) keeps what it showed.
BarView blankPressureBars() {
  BarView b;
  b.caption = {QString(), QString(), std::nullopt};
  b.colour = BarColour::Grey;
  b.element2Kept = true;
  return b;
}

}  // namespace

LevelResult UpdateHumidityCondition(const HumidityConditionInput& in, const LevelCaptions& ColorHumidity) {
  const QString prefix = humidityBarPrefix();
  LevelResult r;
  // A sensor that is not there (or gave no reading) has blank bars, with or
  // without an ambient temperature; its last level stands.
  if (in.HumiditySensorState != 1 || in.Value_HumidityRel == -1) {
    r.bar = blankBars();
    return r;
  }
  if (!in.AmbientValid) return r;  // nothing changes
  const double rh = in.Value_HumidityRel;
  QString caption;
  long level = kLevelUnknown;
  if (rh <= 100) {
    level = rh <= in.HumidityLimit[0] ? 1 : rh <= in.HumidityLimit[1] ? 2 : 3;
    caption = ColorHumidity[static_cast<std::size_t>(level - 1)];
  } else {
    caption = kUnknownText;
  }
  r.level = level;
  r.bar.colour = colourOfLevel(level);
  r.bar.caption[2] = prefix + caption;
  r.bar.caption[1] = caption;
  const QString value = formatReading(rh, 0, 1, in.decimal);
  r.bar.caption[0] = value.isEmpty() ? QString() : value + QLatin1Char('%');
  return r;
}

LevelResult UpdatePressureCondition(const PressureConditionInput& in, const LevelCaptions& ColorPressure) {
  LevelResult r;
  if (in.PressureSensorState != 1 || in.Value_RelPressure == -1) {
    r.bar = blankPressureBars();
    return r;
  }
  if (!in.AmbientValid) return r;  // nothing changes
  const double p = in.Value_RelPressure;
  long level = kLevelUnknown;
  if (p >= 800 && p < 1200) {
    level = p <= in.PressureLimit[0] ? 1 : p <= in.PressureLimit[1] ? 2 : 3;
    r.bar.caption[2] = ColorPressure[static_cast<std::size_t>(level - 1)];
  } else {
    r.bar.caption[2] = kUnknownText;
  }
  r.level = level;
  r.bar.colour = colourOfLevel(level);
  r.bar.element1CopiesElement2 = true;
  const QString value = formatReading(p, 1, 3, in.decimal);
  r.bar.caption[0] = value.isEmpty() ? QString() : value + QStringLiteral(" HPa");
  return r;
}

DewPointBarsView dewPointBars(bool HumidityDerivedValid, double Value_Temp, double Value_DewPointT,
                              double Value_DewPointDelta, const QString& unitTempText,
                              bool withTemperature, QChar decimal) {
  DewPointBarsView v;
  if (!HumidityDerivedValid) {
    v.blankGrey = true;
    return v;
  }
  const auto text = [&](double x) { return formatReading(x, 1, 1, decimal) + QLatin1Char(' ') + unitTempText; };
  if (withTemperature) v.temperature = text(Value_Temp);
  v.dewPoint = text(Value_DewPointT);
  v.dewPointDelta = text(Value_DewPointDelta);
  return v;
}

// ---------------------------------------------------- ambient temperature

AmbientTemperatureResult UpdateAmbientTemperature(const AmbientTemperatureInput& in) {
  AmbientTemperatureResult r;
  const bool fahrenheit = in.UnitTempStr == QLatin1String("F");
  if (in.RHTempValid && in.Value_HumSensTemp > -40 && in.Value_HumSensTemp < 70) {
    const double t = fahrenheit ? in.Value_HumSensTemp * 9.0 / 5.0 + 32.0 : in.Value_HumSensTemp;
    r.Value_Temp = t - in.AmbTempOffset;
    r.AmbientValid = true;
  } else if (in.SensorTempValid && in.Value_CloudTemp < 200 && !infraredImpossible(in.Value_CloudTemp, in.UnitTempStr)) {
    r.Value_Temp = in.Value_CloudTemp;  // the offset is already off this one
    r.AmbientValid = true;
  }
  if (r.AmbientValid) {
    r.BarTemperature0 = formatReading(r.Value_Temp, 1, 1, in.decimal) + QLatin1Char(' ') + in.UnitTempText;
  } else {
    r.Value_Temp = 20;
    r.BarTemperature0 = QStringLiteral("N.A.");
  }
  return r;
}

// ------------------------------------------------------- health figure

long SecondsSinceGoodData(const GoodDataInput& in) {
  const UnknownSettings& u = in.unknown;
  // The Unknown tests of the classification, on the counts as they were
  // reported.
  auto unknown = [&](std::int32_t count, bool implausible, long band, bool disabled) {
    return unknownAtCount(count, u.UnknownNoReading, implausible, !implausible && band == 0, disabled);
  };
  const bool bad =
      static_cast<double>(in.RS232ErrorCount) >= u.UnknownRS232NoError || in.XFERFileErr ||
      in.CloudImpossible || unknown(in.CloudUnknownCount, cloudImplausible(in.Value_Cloud, u), 1, false) ||
      unknown(in.RainUnknownCount, rainImplausible(in.Value_Rain, u), rainBand(in.Value_Rain, in.RainLimit),
              u.DisableUnknownRain) ||
      unknown(in.DayUnknownCount, dayImplausible(in.Value_Day, u), dayBand(in.Value_Day, in.DayLimit),
              u.DisableUnknownDay);
  return bad ? 1000 : 3;
}

}  // namespace vyk
