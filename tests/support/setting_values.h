#pragma once
// A value of its own for every stored setting, and the golden list of keys
// (tests/fixtures/settings/setting_keys.tsv): the tests that catch a key
// read into, or written from, another setting's place.
//
// The value of the n-th row differs from its neighbours' and, where the kind
// allows, from every other row's: numbers and colours grow with n, texts
// carry the key. A numeric value keeps to the digits and the sign of the
// entry field that shows it (negative wherever the field allows it), a
// value with a range stays inside it, and the model's own rules keep it.

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <cmath>
#include <optional>

#include "outputs/data_file_columns.h"
#include "settings/settings_engine.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"
#include "settings/threshold_rules.h"

namespace vyk::test {

struct GoldenKey {
  QString section;
  QString key;
  QString target;
  QStringList members;
};

// The golden list, in row order; empty when the file cannot be read.
inline QList<GoldenKey> goldenSettingKeys() {
  QList<GoldenKey> keys;
  QFile file(QStringLiteral(VYK_TEST_FIXTURES_DIR "/settings/setting_keys.tsv"));
  if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return keys;
  for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
    if (line.isEmpty() || line.startsWith(QLatin1Char('#'))) continue;
    const QStringList f = line.split(QLatin1Char('\t'));
    if (f.size() != 4) continue;
    keys << GoldenKey{f[0], f[1], f[2], f[3].isEmpty() ? QStringList() : f[3].split(QLatin1Char(','))};
  }
  return keys;
}

// The setting of a line of the golden list: found by its key, or by its place
// for a setting that no key stores.
inline int settingOfGoldenKey(const SettingsModel& model, const GoldenKey& g) {
  return g.key.isEmpty() ? model.indexOf(g.target) : model.indexOfKey(g.section, g.key);
}

// The distinct value of row `n` (its index in the model), as the model holds
// it; `shift` gives a second set, different from the first.
inline QVariant distinctRawSettingValue(const SettingsModel& model, int n, int shift) {
  const SettingKey& k = model.key(n);
  const int i = n + shift;
  if (k.range) {
    const auto [low, high] = *k.range;
    const int span = static_cast<int>(high - low) + 1;
    int v = static_cast<int>(low) + i % span;
    if (QVariant(v).toDouble() == model.defaultValue(n).toDouble()) v = static_cast<int>(low) + (i + 1) % span;
    return isWholeSettingKind(k.kind) ? QVariant(v) : QVariant(double(v));
  }
  switch (k.kind) {
    case SettingKind::CheckState:
      return QVariant(i % 2);
    case SettingKind::Option:
      return QVariant(i % 2 == 0);
    case SettingKind::StrictBoolean:
      return QVariant(true);
    case SettingKind::Colour:
      return QVariant(0x100000 + i * 0x0101);
    case SettingKind::Text:
      return QVariant(QStringLiteral("%1%2").arg(k.key).arg(i));
    case SettingKind::FixedText25:
      return QVariant(fitDataFileColumnName(QStringLiteral("%1%2").arg(k.key).arg(i)));
    default:
      break;
  }
  const bool whole = isWholeSettingKind(k.kind);
  double v;
  if (const std::optional<SettingDigits> d = model.digits(n)) {
    const int room = static_cast<int>(std::pow(10.0, std::min(d->beforePoint, 3)));
    v = (11 + i) % room;
    if (v == 0) v = 1;
    if (!whole && d->afterPoint > 0) v += 0.5;
    if (d->allowNegative) v = -v;
  } else {
    v = (whole ? 1000 : 100.25) + i;
  }
  return whole ? QVariant(static_cast<int>(v)) : QVariant(v);
}

// The distinct value, kept by the model's own rules: a setting the model
// holds within limits gets a value inside them (a step from the limit that
// grows with n), and the level-3 unsafe box of a magnitude whose level-2 box
// is ticked is ticked too (grey otherwise, unlike both neighbours).
inline QVariant distinctSettingValue(const SettingsModel& model, int n, int shift = 0) {
  const QVariant raw = distinctRawSettingValue(model, n, shift);
  const SettingKey& k = model.key(n);
  if (const std::optional<ClampedSetting> c = clampedSettingOf(settingAt(n))) {
    double v = raw.toDouble();
    const double kept = clampSetting(*c, v);
    if (kept != v) v = kept < v ? kept - 1 - (n + shift) % 5 : kept + 1 + (n + shift) % 5;
    return isWholeSettingKind(k.kind) ? QVariant(static_cast<int>(v)) : QVariant(v);
  }
  static const QRegularExpression level3(QStringLiteral("^(Check[A-Za-z]+)\\(2\\)\\.Value$"));
  const QRegularExpressionMatch m = level3.match(k.target);
  if (m.hasMatch() && n > 0 && model.key(n - 1).target == m.captured(1) + QStringLiteral("(1).Value"))
    return QVariant(distinctSettingValue(model, n - 1, shift).toInt() == 1 ? 1 : 2);
  return raw;
}

// The text a value is stored as (decimal point, no grouping).
inline QString storedSettingText(const SettingKey& k, const QVariant& v) {
  switch (k.kind) {
    case SettingKind::Option:
    case SettingKind::StrictBoolean:
      return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case SettingKind::Text:
    case SettingKind::FixedText25:
      return v.toString();
    default:
      break;
  }
  if (isWholeSettingKind(k.kind)) return QString::number(v.toInt());
  return QString::number(v.toDouble(), 'g', 15);
}

}  // namespace vyk::test
