// The condition magnitudes: what is theirs besides their rows, and the keys
// their rows give them.

#include <QRegularExpression>

#include "settings/settings_tables.h"

namespace vyk {
namespace {

// The element a target names: "CloudLimit(1).Value" -> 1; -1 for none.
int elementOf(const QString& target) {
  static const QRegularExpression element(QStringLiteral("\\((\\d)\\)"));
  const QRegularExpressionMatch m = element.match(target);
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

}  // namespace

SettingTable magnitudeSettings(int magnitude) {
  SettingTable t{QStringLiteral("magnitude %1").arg(magnitude), {}};
  for (const SettingRow& row : settingRows())
    if (row.key.loadStep == LoadStep::Conditions && row.key.magnitude == magnitude) t.rows << row.key;
  return t;
}

const QList<ConditionMagnitude>& conditionMagnitudes() {
  // CloudLimit(2) and HumidityLimit(2) have no key: the first follows the
  // cloud Unknown threshold (the model holds it alone), the second is always
  // 100. "Rain" is written but never read: RainLimit(2) follows the rain
  // Unknown threshold.
  struct Own {
    const char* control;
    UnknownRule rule;
    double fixedLimit2;
  };
  static const Own own[Magnitude::Count] = {
      {"Cloud", UnknownRule::Cloud, -1}, {"Rain", UnknownRule::Rain, -1},         {"Wind", UnknownRule::None, -1},
      {"Day", UnknownRule::Day, -1},     {"Humidity", UnknownRule::None, 100}, {"Pressure", UnknownRule::None, -1},
  };
  static const QList<ConditionMagnitude> magnitudes = [] {
    QList<ConditionMagnitude> out;
    for (int m = 0; m < Magnitude::Count; ++m) {
      ConditionMagnitude mag;
      mag.control = QString::fromLatin1(own[m].control);
      mag.switchPrefix = mag.control;
      mag.unknownRule = own[m].rule;
      mag.fixedLimit2 = own[m].fixedLimit2;
      for (const SettingKey& k : magnitudeSettings(m).rows) {
        const int i = elementOf(k.target);
        if (k.section == QLatin1String(kSectionLimit)) {
          if (i >= 0 && i < 3) mag.limitKeys[i] = k.key;
        } else if (k.section == QLatin1String(kSectionWindow)) {
          mag.unknownKeys << k.key;
        } else if (k.section == QLatin1String(kSectionDescription)) {
          if (i >= 0 && i < 3) mag.levelKeys[i] = k.key;
        } else if (k.section != QLatin1String(kSectionColor)) {
          mag.alarmSection = k.section;
        }
      }
      out << mag;
    }
    return out;
  }();
  return magnitudes;
}

}  // namespace vyk
