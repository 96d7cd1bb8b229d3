#include "settings/threshold_rules.h"

#include <algorithm>

#include "base/vyk_get_number_logic.h"
#include "measure/conversions.h"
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
                 NumberToText(unknownDayGT, separators) + QStringLiteral(")");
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
    case ClampedSetting::HeatMinValue: return std::min(value, 30.0);
  }
  return value;
}

std::optional<ClampedSetting> clampedSettingOf(const QString& target) {
  static const std::pair<const char*, ClampedSetting> targets[] = {
      {"UnknownNoReading.Value", ClampedSetting::UnknownNoReading}, {"UnknownRS232NoError.Value", ClampedSetting::UnknownRS232NoError},
      {"CalcWindAvg.Value", ClampedSetting::CalcWindAvg},           {"PORTTimeout.Value", ClampedSetting::PORTTimeout},
      {"COMTimeout.Value", ClampedSetting::COMTimeout},             {"HeatMinValue.Value", ClampedSetting::HeatMinValue}};
  for (const auto& [name, setting] : targets)
    if (target == QLatin1String(name)) return setting;
  return std::nullopt;
}

bool clampedOnLeavingField(ClampedSetting setting) { return setting != ClampedSetting::HeatMinValue; }

// ---- On the settings model ------------------------------------------------------

namespace {

// "CloudLimit(1).Value" and the like.
QString element(const char* control, int index) {
  return QStringLiteral("%1(%2).Value").arg(QLatin1String(control)).arg(index);
}

// The control names of an array: its thresholds and its level labels.
struct ArrayNames {
  const char* limits;
  const char* levels;
};

ArrayNames namesOf(ThresholdArray array) {
  switch (array) {
    case ThresholdArray::Cloud: return {"CloudLimit", "ColorCloud"};
    case ThresholdArray::Rain: return {"RainLimit", "ColorRain"};
    case ThresholdArray::Day: return {"DayLimit", "ColorDay"};
    case ThresholdArray::Wind: return {"WindLimit", "ColorWind"};
  }
  return {"CloudLimit", "ColorCloud"};
}

const QString kUnknownCloud = QStringLiteral("UnknowCloudGT.Value");
const QString kUnknownRain = QStringLiteral("UnknowRainLT.Value");
const QString kUnknownDay = QStringLiteral("UnknownDayGT.Value");

}  // namespace

std::optional<QString> thresholdRuleMessage(const SettingsModel& model, ThresholdArray array, int index,
                                            const NumberSeparators& separators) {
  const ArrayNames names = namesOf(array);
  ThresholdValues values{};
  LevelDescriptions descriptions;
  for (int i = 0; i < 3; ++i) {
    // CloudLimit(2) has no setting: no rule reads it.
    values[static_cast<std::size_t>(i)] = model.number(element(names.limits, i));
    descriptions[static_cast<std::size_t>(i)] =
        model.text(QStringLiteral("%1(%2).Caption").arg(QLatin1String(names.levels)).arg(i));
  }
  return thresholdRuleMessage(array, index, values, descriptions, model.number(kUnknownDay), separators);
}

// A value written where a field shows it: held as the field holds it (a
// corrected Unknown threshold of CloudLimit(1) + 1 with a decimal is a whole
// number in its field).
namespace {
void writeHeld(SettingsModel& model, const QString& target, double value) {
  model.setValue(target, model.heldAsShown(model.indexOf(target), value));
}
}  // namespace

double applyUnknownRule(SettingsModel& model, UnknownRule rule) {
  // The Unknown threshold itself is held as its field holds it.
  for (const QString* target : {&kUnknownCloud, &kUnknownRain, &kUnknownDay})
    if (unknownRuleOf(*target) == rule) writeHeld(model, *target, model.number(*target));
  switch (rule) {
    case UnknownRule::Cloud: {
      const UnknownCoupling c = cloudUnknownCoupling(model.number(element("CloudLimit", 1)), model.number(kUnknownCloud));
      if (c.correctedUnknown) writeHeld(model, kUnknownCloud, *c.correctedUnknown);
      // The value held, as far as the setting could take it, and its copy in
      // CloudLimit(2).
      const double held = model.number(kUnknownCloud);
      model.setValue(QLatin1String(kCloudLimit2Target), held);
      return held;
    }
    case UnknownRule::Rain: {
      const UnknownCoupling c = rainUnknownCoupling(model.number(element("RainLimit", 1)), model.number(kUnknownRain));
      if (c.correctedUnknown) writeHeld(model, kUnknownRain, *c.correctedUnknown);
      const double held = model.number(kUnknownRain);
      model.setValue(element("RainLimit", 2), held);
      return held;
    }
    case UnknownRule::Day: {
      const UnknownCoupling c = dayUnknownCoupling(model.number(element("DayLimit", 0)), model.number(kUnknownDay));
      if (c.correctedUnknown) writeHeld(model, kUnknownDay, *c.correctedUnknown);
      return model.number(kUnknownDay);
    }
    case UnknownRule::None: break;
  }
  return 0;
}

std::optional<UnknownRule> unknownRuleOf(const QString& target) {
  if (target == kUnknownCloud) return UnknownRule::Cloud;
  if (target == kUnknownRain) return UnknownRule::Rain;
  if (target == kUnknownDay) return UnknownRule::Day;
  return std::nullopt;
}

// Each converted value is held as the field that shows it holds it: a value
// a field cannot hold becomes the largest it holds, decimals beyond its
// digits are cut. The axis limits have no field and keep every decimal.
void convertTemperatureSettings(SettingsModel& model, const QString& from, const QString& to) {
  auto convert = [&](const QString& target) { writeHeld(model, target, ConvertTemperature(from, to, model.number(target))); };
  convert(element("CloudLimit", 0));
  convert(element("CloudLimit", 1));
  convert(QLatin1String(kCloudLimit2Target));
  convert(kUnknownCloud);
  applyUnknownRule(model, UnknownRule::Cloud);
  convert(QStringLiteral("GraphTempMax"));
  convert(QStringLiteral("GraphTempMin"));
}

void convertSpeedSettings(SettingsModel& model, const QString& from, const QString& to) {
  for (int i = 0; i < 2; ++i) {
    const QString target = element("WindLimit", i);
    writeHeld(model, target, ConvertSpeed(from, to, model.number(target)));
  }
}

}  // namespace vyk
