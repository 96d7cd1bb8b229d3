#include "settings/threshold_rules.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/vyk_get_number_logic.h"
#include "measure/conversions.h"
#include "measure/heater_control.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"

namespace vyk {
namespace {

const QString kGreaterOrEqual = QStringLiteral(" value CANNOT be greater or equal than ");
const QString kSmallerOrEqual = QStringLiteral(" value CANNOT be smaller or equal than ");
const QString kSmaller = QStringLiteral(" value CANNOT be smaller than ");
const QString kGreater = QStringLiteral(" value CANNOT be greater than ");

// One rule: broken when the comparison holds; the message names level `first`
// and level `second` with the phrase between.
enum class Broken { LessOrEqual, GreaterOrEqual };

struct Rule {
  int a, b;  // elements compared: values[a] <op> values[b]
  Broken when;
  int first, second;  // levels named by the message
  const QString* phrase;
};

bool broken(const Rule& r, const ThresholdValues& v) {
  return r.when == Broken::LessOrEqual ? v[r.a] <= v[r.b] : v[r.a] >= v[r.b];
}

}  // namespace

std::optional<QString> thresholdRuleMessage(ThresholdArray array, int index, const ThresholdValues& values,
                                            const LevelDescriptions& descriptions, double unknownDayGT,
                                            const NumberSeparators& separators) {
  auto level = [&](int i) { return descriptions[static_cast<std::size_t>(i)].toUpper(); };
  auto message = [&](const Rule& r) { return level(r.first) + *r.phrase + level(r.second) + QStringLiteral(" value"); };
  auto first = [&](std::initializer_list<Rule> rules) -> std::optional<QString> {
    for (const Rule& r : rules)
      if (broken(r, values)) return message(r);
    return std::nullopt;
  };
  using B = Broken;
  switch (array) {
    case ThresholdArray::Cloud:
      if (index == 0) return first({{1, 0, B::LessOrEqual, 0, 1, &kGreaterOrEqual}});
      if (index == 1) return first({{0, 1, B::GreaterOrEqual, 1, 0, &kSmaller}});
      break;
    case ThresholdArray::Rain:
      if (index == 0)
        return first({{1, 0, B::GreaterOrEqual, 0, 1, &kSmallerOrEqual}, {2, 0, B::GreaterOrEqual, 0, 2, &kSmallerOrEqual}});
      if (index == 1)
        return first({{0, 1, B::LessOrEqual, 1, 0, &kGreaterOrEqual}, {2, 1, B::GreaterOrEqual, 1, 2, &kSmallerOrEqual}});
      break;
    case ThresholdArray::Day:
      if (index == 0) {
        if (unknownDayGT <= values[0])
          return level(0) + QStringLiteral(" value CANNOT be greater or equal than 'Unknown Condition' value (ie. ") +
                 numberToText(unknownDayGT, separators) + QStringLiteral(")");
        return first({{1, 0, B::GreaterOrEqual, 0, 1, &kSmallerOrEqual}, {2, 0, B::GreaterOrEqual, 0, 2, &kSmallerOrEqual}});
      }
      if (index == 1)
        return first({{0, 1, B::LessOrEqual, 1, 0, &kGreaterOrEqual}, {2, 1, B::GreaterOrEqual, 1, 2, &kSmallerOrEqual}});
      break;
    case ThresholdArray::Wind:
      if (index == 0)
        return first({{1, 0, B::LessOrEqual, 0, 1, &kGreaterOrEqual}, {2, 0, B::LessOrEqual, 0, 2, &kGreaterOrEqual}});
      if (index == 1)
        return first({{0, 1, B::GreaterOrEqual, 1, 0, &kSmaller}, {2, 1, B::LessOrEqual, 1, 2, &kGreater}});
      break;
  }
  return std::nullopt;
}

UnknownCoupling cloudUnknownCoupling(double cloudLimit1, double unknowCloudGT) {
  UnknownCoupling c;
  if (cloudLimit1 >= unknowCloudGT) c.correctedUnknown = cloudLimit1 + 1;
  c.mirror = c.correctedUnknown.value_or(unknowCloudGT);
  return c;
}

UnknownCoupling rainUnknownCoupling(double rainLimit1, double unknowRainLT) {
  UnknownCoupling c;
  if (rainLimit1 <= unknowRainLT) c.correctedUnknown = rainLimit1 - 1;
  c.mirror = c.correctedUnknown.value_or(unknowRainLT);
  return c;
}

UnknownCoupling dayUnknownCoupling(double dayLimit0, double unknownDayGT) {
  UnknownCoupling c;
  if (dayLimit0 >= unknownDayGT) c.correctedUnknown = dayLimit0 + 1000;
  return c;
}

std::optional<double> ReplyTimeoutFloorForTests;

double clampSetting(ClampedSetting setting, double value) {
  switch (setting) {
    case ClampedSetting::UnknownNoReading:
    case ClampedSetting::UnknownRS232NoError: return std::max(value, 1.0);
    case ClampedSetting::CalcWindAvg: return std::min(std::max(value, 1.0), 30.0);
    case ClampedSetting::PORTTimeout: return std::max(value, ReplyTimeoutFloorForTests.value_or(5.0));
    case ClampedSetting::COMTimeout: return std::max(value, 10.0);
    case ClampedSetting::HeatMinValue: return clampHeatMinValue(value);
    case ClampedSetting::RefreshPeriod: return std::clamp(std::nearbyint(value), 10.0, 60.0);
  }
  return value;
}

std::optional<ClampedSetting> clampedSettingOf(Setting setting) {
  switch (setting) {
    case Setting::UnknownNoReading: return ClampedSetting::UnknownNoReading;
    case Setting::UnknownRS232NoError: return ClampedSetting::UnknownRS232NoError;
    case Setting::CalcWindAvg: return ClampedSetting::CalcWindAvg;
    case Setting::PORTTimeout: return ClampedSetting::PORTTimeout;
    case Setting::COMTimeout: return ClampedSetting::COMTimeout;
    case Setting::HeatMinValue: return ClampedSetting::HeatMinValue;
    case Setting::RefreshPeriod: return ClampedSetting::RefreshPeriod;
    default: return std::nullopt;
  }
}

// ---- On the settings model ------------------------------------------------------

namespace {

// An array's thresholds and its level labels (element 2 has no rule).
struct ArraySettings {
  const std::array<Setting, 3>& limits;
  const std::array<Setting, 3>& names;
};

ArraySettings settingsOf(ThresholdArray array) {
  switch (array) {
    case ThresholdArray::Cloud: return {kCloudLimit, kLevelSettings[Magnitude::Cloud].name};
    case ThresholdArray::Rain: return {kRainLimit, kLevelSettings[Magnitude::Rain].name};
    case ThresholdArray::Day: return {kDayLimit, kLevelSettings[Magnitude::Day].name};
    case ThresholdArray::Wind: return {kWindLimit, kLevelSettings[Magnitude::Wind].name};
  }
  return {kCloudLimit, kLevelSettings[Magnitude::Cloud].name};
}

}  // namespace

std::optional<QString> thresholdRuleMessage(const SettingsModel& model, ThresholdArray array, int index,
                                            const NumberSeparators& separators, std::optional<double> shown) {
  const ArraySettings settings = settingsOf(array);
  ThresholdValues values{};
  LevelDescriptions descriptions;
  for (std::size_t i = 0; i < 3; ++i) {
    values[i] = model.number(settings.limits[i]);
    descriptions[i] = model.text(settings.names[i]);
  }
  if (shown && index >= 0 && index < 3) values[static_cast<std::size_t>(index)] = *shown;
  return thresholdRuleMessage(array, index, values, descriptions, model.number(Setting::UnknownDayGT), separators);
}

// A value the program computes for a field (a coupling's correction, a unit
// switch): held as the field holds it, its decimals cut (a corrected Unknown
// threshold of CloudLimit(1) + 1 with a decimal is a whole number in its
// field); one too large for the field is held as the largest the field holds
// (CloudLimit(1) + 1 of 100.9 is 99 in two digits), never cut to its leading
// digits as a number someone wrote is (10). The model cuts those itself.
namespace {
void writeFitted(SettingsModel& model, Setting setting, double value) {
  if (const std::optional<SettingDigits> digits = model.digits(settingIndex(setting))) {
    const double largest = largestHeld(NumberLimits{digits->beforePoint, digits->afterPoint, digits->allowNegative});
    value = std::clamp(value, -largest, largest);
  }
  model.setValue(setting, model.heldAsShown(setting, value));
}
}  // namespace

double applyUnknownRule(SettingsModel& model, UnknownRule rule) {
  // The rule sees the Unknown threshold as it was written: a number too long
  // for its field is cut after the rule has acted on it, and the rule then
  // acts again on what the cut left.
  switch (rule) {
    case UnknownRule::Cloud: {
      const UnknownCoupling c = cloudUnknownCoupling(model.number(Setting::CloudLimit_1), model.number(Setting::UnknowCloudGT));
      if (c.correctedUnknown) writeFitted(model, Setting::UnknowCloudGT, *c.correctedUnknown);
      // The value held, as far as the setting could take it, and its copy in
      // CloudLimit(2).
      const double held = model.number(Setting::UnknowCloudGT);
      model.setValue(Setting::CloudLimit_2, held);
      return held;
    }
    case UnknownRule::Rain: {
      const UnknownCoupling c = rainUnknownCoupling(model.number(Setting::RainLimit_1), model.number(Setting::UnknowRainLT));
      if (c.correctedUnknown) writeFitted(model, Setting::UnknowRainLT, *c.correctedUnknown);
      const double held = model.number(Setting::UnknowRainLT);
      model.setValue(Setting::RainLimit_2, held);
      return held;
    }
    case UnknownRule::Day: {
      const UnknownCoupling c = dayUnknownCoupling(model.number(Setting::DayLimit_0), model.number(Setting::UnknownDayGT));
      if (c.correctedUnknown) writeFitted(model, Setting::UnknownDayGT, *c.correctedUnknown);
      return model.number(Setting::UnknownDayGT);
    }
    case UnknownRule::None: break;
  }
  return 0;
}

std::optional<UnknownRule> unknownRuleOf(Setting setting) {
  switch (setting) {
    case Setting::UnknowCloudGT: return UnknownRule::Cloud;
    case Setting::UnknowRainLT: return UnknownRule::Rain;
    case Setting::UnknownDayGT: return UnknownRule::Day;
    default: return std::nullopt;
  }
}

// A switch converts each value from where it came from: from the value it
// held before the first of the switches since it was last written otherwise
// (SettingsModel::conversionOrigin), so that a round of switches gives it
// back. The converted value is rounded to the nearest value the field that
// shows it holds (a value a field cannot hold becomes the largest it holds):
// converted and cut at every switch, 5 km/h by mph and m/s back to km/h came
// back 4.96, and less at each round. The axis limits have no field and keep
// every decimal.
namespace {

using Conversion = double (*)(const QString& from, const QString& to, double value);

// The value to convert and its unit.
SettingsModel::ConversionOrigin originOf(const SettingsModel& model, Setting setting, const QString& from) {
  const double now = model.number(setting);
  const std::optional<SettingsModel::ConversionOrigin> origin = model.conversionOrigin(setting);
  if (origin && origin->left == now) return *origin;
  return {from, now, now};
}

void writeConverted(SettingsModel& model, Setting setting, double value) {
  if (const std::optional<SettingDigits> digits = model.digits(settingIndex(setting))) {
    const double scale = std::pow(10.0, digits->afterPoint);
    value = std::round(value * scale) / scale;
  }
  // 140 ºF in two digits is 99.
  writeFitted(model, setting, value);
}

// Converts the settings from `from` to `to`; `rules` runs before what the
// switch left is noted.
template <std::size_t N>
void convertSettings(SettingsModel& model, const std::array<Setting, N>& settings, const QString& from, const QString& to,
                     Conversion conversion, const std::function<void()>& rules = {}) {
  std::array<SettingsModel::ConversionOrigin, N> origins;
  for (std::size_t i = 0; i < N; ++i) {
    origins[i] = originOf(model, settings[i], from);
    writeConverted(model, settings[i], conversion(origins[i].unit, to, origins[i].value));
  }
  if (rules) rules();
  for (std::size_t i = 0; i < N; ++i) {
    origins[i].left = model.number(settings[i]);
    model.setConversionOrigin(settings[i], origins[i]);
  }
}

}  // namespace

void convertTemperatureSettings(SettingsModel& model, const QString& from, const QString& to) {
  // The Unknown threshold keeps its coupling once it is converted.
  convertSettings(model, std::array{Setting::CloudLimit_0, Setting::CloudLimit_1, Setting::CloudLimit_2, Setting::UnknowCloudGT},
                  from, to, ConvertTemperature, [&] { applyUnknownRule(model, UnknownRule::Cloud); });
  convertSettings(model, std::array{Setting::GraphTempMax, Setting::GraphTempMin}, from, to, ConvertTemperature);
}

void convertSpeedSettings(SettingsModel& model, const QString& from, const QString& to) {
  convertSettings(model, std::array{Setting::WindLimit_0, Setting::WindLimit_1}, from, to, ConvertSpeed);
}

}  // namespace vyk
