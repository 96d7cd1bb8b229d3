/*
 * Holds the value and default of every setting row and is the SettingsTarget that the engine loads
 * into and saves from. Each entry's position in settings_ is its row's position in settingRows();
 * byTarget_ finds it by target name and byKey_ by "Section/Key", but only for rows isStored()
 * accepts. Values are converted to the row's kind on every write. Each change emits changed(),
 * which first runs the model's own rules for that index (bounds, unsafe levels, graph boxes);
 * setValue then cuts a number field's value to the digits it shows.
 */
#include "settings/settings_model.h"

#include <QRegularExpression>
#include <cmath>

#include "base/vyk_get_number_logic.h"
#include "settings/graph_box_rules.h"
#include "settings/number_field_specs.h"
#include "settings/settings_panel_rules.h"
#include "settings/settings_tables.h"
#include "settings/threshold_rules.h"

namespace vyk {

// Accepts "Control.Value" and "Control(i).Value": "HeatTemp(0).Value" gives control "HeatTemp",
// index 0, and "RefreshPeriod.Value" gives index -1. The target counts only when the main window
// has a number field spec for that control and index, so other ".Value" targets get no digits.
std::optional<FieldName> numberFieldOfTarget(const QString& target) {
  static const QRegularExpression pattern(QStringLiteral("^([A-Za-z0-9_]+)(?:\\((\\d+)\\))?\\.Value$"));
  const QRegularExpressionMatch m = pattern.match(target);
  if (!m.hasMatch()) return std::nullopt;
  FieldName name{m.captured(1), m.captured(2).isEmpty() ? -1 : m.captured(2).toInt()};
  if (!FindNumberFieldSpec(QString::fromLatin1(kMainWindow), name.control, name.index)) return std::nullopt;
  return name;
}

SettingsModel::SettingsModel(QObject* parent) : QObject(parent) {
  for (const SettingRow& row : settingRows()) {
    Entry s;
    s.key = row.key;
    s.members = row.members;
    s.resetGroup = row.resetGroup;
    if (const std::optional<FieldName> field = numberFieldOfTarget(row.key.target)) {
      const NumberFieldSpec* spec = FindNumberFieldSpec(QString::fromLatin1(kMainWindow), field->control, field->index);
      // The spec is found again here, and cannot be null, because numberFieldOfTarget only
      // returned a name whose spec it found.
      s.digits = SettingDigits{spec->digitsMostSignificant, spec->digitsDecimal, spec->allowNegative};
    }
    // Parameters are empty at construction, so a parameter default resolves to its kind's value of
    // 0 until setParameter supplies it.
    s.defaultValue = defaultOf(row.key);
    s.value = s.defaultValue;
    byTarget_.insert(row.key.target, static_cast<int>(settings_.size()));
    if (isStored(row.key)) byKey_.insert(row.key.name(), static_cast<int>(settings_.size()));
    settings_.append(s);
  }
  // The rules that hold whoever writes a setting (a load, a control, an
  // automation client, code): the counts, time-outs and the heater's lowest
  // duty within their limits, and an unsafe level 2 making level 3 unsafe.
  // This receiver is connected first: a value is put right before any other
  // receiver hears of the change.
  for (int i = 0; i < count(); ++i)
    if (const std::optional<ClampedSetting> c = clampedSettingOf(settingAt(i))) clamps_.insert(i, *c);
  // Maps each unsafe box to its magnitude and each graph's generate box to its graph, so
  // applyRules can find the rule of an index with one lookup.
  for (int m = 0; m < Magnitude::Count; ++m)
    for (const Setting box : kLevelSettings[static_cast<std::size_t>(m)].unsafe) unsafeBoxes_.insert(settingIndex(box), m);
  for (int g = 0; g < kGraphBoxCount; ++g) graphOnOffBoxes_.insert(settingIndex(kGraphSettings[static_cast<std::size_t>(g)].generate), g);
  connect(this, &SettingsModel::changed, this, [this](int index) { applyRules(index); });
}

// Formats the value with the field's digit limits and the point separator, cuts that text and
// parses it back, giving the number the field would show. Entries without digits return the value
// unchanged.
double SettingsModel::heldAsShown(int index, double value) const {
  if (index < 0 || index >= settings_.size() || !settings_[index].digits) return value;
  const SettingDigits& d = *settings_[index].digits;
  const NumberLimits limits{d.beforePoint, d.afterPoint, d.allowNegative};
  const NumberSeparators point = NumberSeparators::point();
  return ParseNumber(cutNumberText(valueToText(value, limits, QString(), point), limits, point), point);
}

// The setValue here emits changed again and re-enters cutToDigits with the held value, which is
// stable, so the recursion stops after one more pass.
void SettingsModel::cutToDigits(int index) {
  if (!settings_[index].digits) return;
  const double v = settings_[index].value.toDouble();
  const double held = heldAsShown(index, v);
  // (A value that is not a number is held as 0.)
  if (held != v || std::isnan(v)) setValue(index, held);
}

// A clamped value is set through setValue, which re-enters applyRules for the same index with the
// kept value before the unsafe and graph rules below run for the outer call.
void SettingsModel::applyRules(int index) {
  if (const auto clamp = clamps_.constFind(index); clamp != clamps_.constEnd()) {
    const double v = settings_[index].value.toDouble();
    const double kept = clampSetting(*clamp, v);
    if (kept != v) setValue(index, kept);
  }
  if (const auto boxes = unsafeBoxes_.constFind(index); boxes != unsafeBoxes_.constEnd()) applyUnsafeLevelRule(*this, *boxes);
  if (const auto graph = graphOnOffBoxes_.constFind(index); graph != graphOnOffBoxes_.constEnd()) applyGraphOffRule(*this, *graph);
}

int SettingsModel::indexOf(const QString& target) const { return byTarget_.value(target, -1); }

int SettingsModel::indexOfKey(const QString& section, const QString& key) const {
  return byKey_.value(section + QLatin1Char('/') + key, -1);
}

QVariant SettingsModel::valueByName(const QString& target) const {
  const int i = indexOf(target);
  return i < 0 ? QVariant() : settings_[i].value;
}

QVariant SettingsModel::value(const QString& target) const { return valueByName(target); }

// The default text is read with point separators and serves as its own fallback. A parameter whose
// value is itself a parameter, or that is not set yet, leaves the text empty.
QVariant SettingsModel::defaultOf(const SettingKey& key) const {
  QString text;
  if (key.defaultValue.isParameter()) {
    const auto it = parameters_.constFind(key.defaultValue.parameterName());
    if (it != parameters_.constEnd() && !it->isParameter()) text = it->text(NumberSeparators::point());
  } else {
    text = key.defaultValue.text(NumberSeparators::point());
  }
  if (std::optional<QVariant> v = readSettingText(key, text, text, NumberSeparators::point())) return *v;
  // A parameter not known yet: the empty value of the kind.
  return converted(key, QVariant(0)).value_or(QVariant());
}

// Whole kinds are rounded half to even and refused outside 32 bits: 2.5 gives 2, 3.5 gives 4, and
// 3e9 gives nothing. Neither the 16-bit limit nor CheckState's 0 to 2 is checked here.
std::optional<QVariant> SettingsModel::converted(const SettingKey& key, const QVariant& value) const {
  if (!value.isValid()) return std::nullopt;
  bool ok = false;
  switch (key.kind) {
    case SettingKind::Number:
    case SettingKind::TolerantNumber: {
      const double d = value.toDouble(&ok);
      if (!ok) return std::nullopt;
      return QVariant(d);
    }
    case SettingKind::Option:
    case SettingKind::StrictBoolean:
      if (!value.canConvert<bool>()) return std::nullopt;
      return QVariant(value.toBool());
    case SettingKind::Text:
    case SettingKind::FixedText25:
      if (!value.canConvert<QString>()) return std::nullopt;
      return QVariant(value.toString());
    default: {
      const double d = value.toDouble(&ok);
      if (!ok || !std::isfinite(d)) return std::nullopt;
      const double r = roundHalfEven(d);
      if (r < -2147483648.0 || r > 2147483647.0) return std::nullopt;
      return QVariant(static_cast<int>(r));
    }
  }
}

bool SettingsModel::setValue(int index, const QVariant& value) {
  if (index < 0 || index >= settings_.size()) return false;
  Entry& s = settings_[index];
  const std::optional<QVariant> v = converted(s.key, value);
  if (!v) return false;
  // The type is compared too: storing bool true over int 1 still counts as a change and is
  // announced.
  if (s.value == *v && s.value.typeId() == v->typeId()) return true;
  s.value = *v;
  emit changed(index);
  cutToDigits(index);
  return true;
}

bool SettingsModel::setValue(const QString& target, const QVariant& value) { return setValue(indexOf(target), value); }

// Only entries still equal to their old default follow the new parameter value. They are collected
// before parameters_ changes, so the old default is the one compared, and values set otherwise are
// kept.
void SettingsModel::setParameter(const QString& name, const SettingDefault& value) {
  QList<int> following;
  for (int i = 0; i < count(); ++i) {
    const Entry& s = settings_[i];
    if (s.key.defaultValue.isParameter() && s.key.defaultValue.parameterName() == name && s.value == s.defaultValue)
      following << i;
  }
  parameters_.insert(name, value);
  for (int i : following) {
    settings_[i].defaultValue = defaultOf(settings_[i].key);
    setValue(i, settings_[i].defaultValue);
  }
}

std::optional<SettingsModel::ConversionOrigin> SettingsModel::conversionOrigin(Setting setting) const {
  const auto it = conversionOrigins_.constFind(settingIndex(setting));
  if (it == conversionOrigins_.constEnd()) return std::nullopt;
  return *it;
}

void SettingsModel::setConversionOrigin(Setting setting, const ConversionOrigin& origin) {
  conversionOrigins_.insert(settingIndex(setting), origin);
}

void SettingsModel::setCondition(const QString& name, std::function<bool()> holds) {
  conditions_.insert(name, std::move(holds));
}

// Settings take precedence; otherwise the name may be a condition used as readWhen/writeWhen,
// evaluated on each call.
QVariant SettingsModel::settingValue(const QString& target) const {
  const int i = indexOf(target);
  if (i >= 0) return settings_[i].value;
  const auto it = conditions_.constFind(target);
  if (it != conditions_.constEnd() && *it) return QVariant((*it)());
  return QVariant();
}

// Unlike setValue, there is no equality check: the value is always stored and announced.
bool SettingsModel::setSettingValue(const QString& target, const QVariant& value) {
  const int i = indexOf(target);
  if (i < 0) return false;
  Entry& s = settings_[i];
  const std::optional<QVariant> v = converted(s.key, value);
  if (!v) return false;
  // A loaded value is announced even when the model held it already: what
  // shows it may have been changed since by a handler of the load.
  s.value = *v;
  emit changed(i);
  cutToDigits(i);
  return true;
}

}  // namespace vyk
