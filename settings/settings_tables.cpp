#include "settings/settings_tables.h"

namespace vyk {

QList<SettingTable> settingTables() {
  QList<SettingTable> tables = {freeImageSettings(), electricalSettings(), fileSettings(),     communicationSettings(),
                                heaterSettings(),    commFileSettings(),   sqmSettings()};
  tables << windowSettings();
  tables << limitSettings();
  tables << descriptionSettings();
  tables << colorSettings();
  for (const ConditionMagnitude& m : conditionMagnitudes()) tables << alarmSettings(m);
  tables << switchSettings();
  return tables;
}

void bindDataFileColumns(SettingsTargetRegistry& registry, DataFileColumnTable& table) {
  for (int i = 1; i <= kDataFileColumnCount; ++i) {
    DataFileColumn* column = &table[i];
    const QString prefix = QStringLiteral("DataFileColumns(%1).").arg(i);
    registry.bind(
        prefix + QStringLiteral("Name"), [column] { return QVariant(column->Name); },
        [column](const QVariant& v) { column->Name = fitDataFileColumnName(v.toString()); });
    registry.bind(
        prefix + QStringLiteral("Code"), [column] { return QVariant(int(column->Code)); },
        [column](const QVariant& v) { column->Code = v.toInt(); });
    registry.bind(
        prefix + QStringLiteral("Enabled"), [column] { return QVariant(column->Enabled); },
        [column](const QVariant& v) { column->Enabled = v.toBool(); });
  }
}

}  // namespace vyk
