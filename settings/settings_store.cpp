/*
 * Turns SettingDefault values into stored text and forwards SettingsStore's reads and writes to
 * the platform settings tree, where every value is text under a section and key.
 */
#include "settings/settings_store.h"

namespace vyk {

QString SettingDefault::text(NumberSeparators separators) const {
  // A parameter matches none of the three kinds and falls through to empty text.
  if (isText()) return std::get<QString>(value_);
  if (isNumber()) return numberText(std::get<double>(value_), separators);
  if (isBoolean()) return booleanText(std::get<bool>(value_));
  return QString();
}

SettingsStore::SettingsStore(NumberSeparators separators, const QString& application)
    : separators_(separators), tree_(application) {}

QString SettingsStore::ReadSetting(const QString& section, const QString& key,
                                   const SettingDefault& defaultValue) const {
  // A stored value, even empty text, wins; only a missing key gives the default.
  if (std::optional<QString> stored = tree_.value(section, key)) return *stored;
  return defaultValue.text(separators_);
}

std::optional<QString> SettingsStore::storedText(const QString& section, const QString& key) const {
  return tree_.value(section, key);
}

bool SettingsStore::WriteSetting(const QString& section, const QString& key, const QString& value) {
  return tree_.setValue(section, key, value);
}

bool SettingsStore::writeBatch(const QList<platform::SettingsTree::Entry>& entries) {
  // An empty batch reports success without touching the tree.
  if (entries.isEmpty()) return true;
  return tree_.setValues(entries);
}

}  // namespace vyk
