/*
 * Builds the list of rows once, by expanding each VYK_SETTING row of settings/setting_rows.def,
 * and cuts every section and load-step table from that list by filtering on the row's key. A
 * compile-time check ties each Setting handle to its row's place, so the index a handle gives is
 * valid in settingRows() and in the model alike. The tables are rebuilt on every call; only the
 * row list is kept.
 */
#include "settings/settings_tables.h"

namespace vyk {

// Each handle is the place of its row in the file, and there is one for
// every row: a handle is the row's index in settingRows() and in the model.
static_assert([] {
  // Evaluated by the compiler: place counts the rows, any handle out of file order fails the
  // assertion, and the final test makes the number of rows equal kSettingCount.
  int place = 0;
#define VYK_SETTING(section, key, kind, defaultValue, target, handle, ...) \
  if (settingIndex(Setting::handle) != place++) return false;
#include "settings/setting_rows.def"
#undef VYK_SETTING
  return place == kSettingCount;
}());
// One level entry per magnitude, so kLevelSettings indexed by a Magnitude value stays in range.
static_assert(kLevelSettings.size() == Magnitude::Count);

const QList<SettingRow>& settingRows() {
  using enum SettingKind;
  // The core library's view of a row: the key, the member names and the
  // reset group. The control and the snapshot field belong to the window's
  // expansions.
  static const QList<SettingRow> rows = [] {
    QList<SettingRow> out;
// Each member wrapper reduces its descriptor to its name text; the threshold and unsafe-level
// extras are dropped here, and AsAxisLimit yields two names, the property and the method.
#define MEMBERS(...) QStringList{__VA_ARGS__}
#define AsNumber(name) QStringLiteral(name)
#define AsNumberMethod(name) QStringLiteral(name)
#define AsCheck(name) QStringLiteral(name)
#define AsColour(name) QStringLiteral(name)
#define AsCaption(name) QStringLiteral(name)
#define AsFolder(name) QStringLiteral(name)
#define AsPlainFileName(name) QStringLiteral(name)
#define AsThreshold(name, ...) QStringLiteral(name)
#define AsWholeThreshold(name, ...) QStringLiteral(name)
#define AsUnsafeLevel(name, boxes) QStringLiteral(name)
#define AsAlarm(name) QStringLiteral(name)
#define AsSound(name) QStringLiteral(name)
#define AsAxisLimit(property, method) QStringLiteral(property), QStringLiteral(method)
#define AsTempFactorSwitch(name) QStringLiteral(name)
// modifiers is an expression in k, applied to the key that settingKey builds; the reset group
// arrives as a bare token and is turned into its text.
#define VYK_SETTING(section, key, kind, defaultValue, target, handle, modifiers, control, members, resetGroup, snapshot)  \
  out.append(SettingRow{[](const SettingKey& k) { return modifiers; }(settingKey(                                 \
                            QString::fromLatin1(kSection##section), QStringLiteral(key), kind,                     \
                            SettingDefault(defaultValue), QStringLiteral(target))),                                \
                        members, QStringLiteral(#resetGroup)});
#include "settings/setting_rows.def"
#undef VYK_SETTING
#include "settings/setting_row_members_end.h"
    return out;
  }();
  return rows;
}

SettingTable sectionSettings(const QString& section) {
  // Sections are compared as exact text; a section no row names gives an empty table.
  SettingTable t{section, {}};
  for (const SettingRow& row : settingRows())
    if (row.key.section == t.name) t.rows << row.key;
  return t;
}

SettingTable freeImageSettings() { return sectionSettings(QString::fromLatin1(kSectionFreeImage)); }
SettingTable electricalSettings() { return sectionSettings(QString::fromLatin1(kSectionElectrical)); }
SettingTable communicationSettings() { return sectionSettings(QString::fromLatin1(kSectionCommunication)); }
SettingTable heaterSettings() { return sectionSettings(QString::fromLatin1(kSectionHeater)); }
SettingTable commFileSettings() { return sectionSettings(QString::fromLatin1(kSectionCOMMFile)); }
SettingTable sqmSettings() { return sectionSettings(QString::fromLatin1(kSectionSQM)); }
SettingTable fileSettings() { return sectionSettings(QString::fromLatin1(kSectionFile)); }
SettingTable windowSettings() { return sectionSettings(QString::fromLatin1(kSectionWindow)); }
SettingTable limitSettings() { return sectionSettings(QString::fromLatin1(kSectionLimit)); }
SettingTable descriptionSettings() { return sectionSettings(QString::fromLatin1(kSectionDescription)); }
SettingTable colorSettings() { return sectionSettings(QString::fromLatin1(kSectionColor)); }
SettingTable switchSettings() { return sectionSettings(QString::fromLatin1(kSectionSwitch)); }
SettingTable alarmSettings(const ConditionMagnitude& magnitude) {
  return sectionSettings(magnitude.alarmSection);
}

SettingTable loadStepSettings(int step) {
  SettingTable t{QStringLiteral("load step %1").arg(step), {}};
  for (const SettingRow& row : settingRows())
    if (row.key.loadStep == step && isStored(row.key)) t.rows << row.key;
  return t;
}

QStringList windowImageKeys() {
  QStringList keys;
  for (const SettingKey& row : windowSettings().rows)
    if (row.readWhen == kFreeImageAvailableTarget) keys << row.key;
  return keys;
}

QList<SettingTable> settingTables() {
  QList<SettingTable> tables;
  QStringList sections;
  // Sections are listed in the order they first appear, each once; sectionSettings then collects
  // all of a section's rows even when other sections' rows come between them.
  for (const SettingRow& row : settingRows())
    if (isStored(row.key) && !sections.contains(row.key.section)) sections << row.key.section;
  for (const QString& section : sections) tables << sectionSettings(section);
  return tables;
}

}  // namespace vyk
