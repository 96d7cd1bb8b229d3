#pragma once
// The main program's settings store: the settings tree of application
// "Vyk_Nimbrel" with the two operations the program uses, ReadSetting and
// WriteSetting, and a batch write for the save at shut-down.
//
// Every value is text. A missing section or key reads as the default in its
// text form: a text unchanged, a number as its number text (regional decimal
// separator), a Boolean as "True" or "False".

#include <QList>
#include <QString>
#include <QStringList>
#include <variant>

#include "platform/settings_tree.h"
#include "settings/settings_sections.h"
#include "base/setting_parsers.h"

namespace vyk {

// The default of a key: a text, a number, a Boolean, or a load parameter (a
// value known only when the load runs, such as the documents folder; the
// engine resolves it, the store alone takes it as empty text).
class SettingDefault {
 public:
  struct Parameter {
    QString name;
  };

  SettingDefault() : value_(QString()) {}
  SettingDefault(const char* text) : value_(QString::fromUtf8(text)) {}
  SettingDefault(const QString& text) : value_(text) {}
  SettingDefault(double number) : value_(number) {}
  SettingDefault(int number) : value_(static_cast<double>(number)) {}
  SettingDefault(bool flag) : value_(flag) {}
  static SettingDefault parameter(const QString& name) {
    SettingDefault d;
    d.value_ = Parameter{name};
    return d;
  }

  bool isText() const { return std::holds_alternative<QString>(value_); }
  bool isNumber() const { return std::holds_alternative<double>(value_); }
  bool isBoolean() const { return std::holds_alternative<bool>(value_); }
  bool isParameter() const { return std::holds_alternative<Parameter>(value_); }
  double number() const { return isNumber() ? std::get<double>(value_) : 0.0; }
  bool boolean() const { return isBoolean() && std::get<bool>(value_); }
  QString parameterName() const { return isParameter() ? std::get<Parameter>(value_).name : QString(); }

  // The default as stored text ("" for a parameter).
  QString text(NumberSeparators separators) const;

 private:
  std::variant<QString, double, bool, Parameter> value_;
};

class SettingsStore {
 public:
  explicit SettingsStore(NumberSeparators separators = NumberSeparators::of(QLocale()),
                         const QString& application = QString::fromLatin1(kSettingsApplication));

  // The stored text, or the default as text when the section or key is missing.
  QString ReadSetting(const QString& section, const QString& key, const SettingDefault& defaultValue) const;
  // The stored text, or nothing when missing.
  std::optional<QString> storedText(const QString& section, const QString& key) const;

  // Stores the text, creating the section; false when the file cannot be
  // written (lastError() says why).
  bool WriteSetting(const QString& section, const QString& key, const QString& value);
  // Many keys in one locked write.
  bool writeBatch(const QList<platform::SettingsTree::Entry>& entries);

  // Re-reads the file.
  void reload() { tree_.reload(); }

  NumberSeparators separators() const { return separators_; }
  QString lastError() const { return tree_.lastError(); }
  // Lines of the file that could not be read (skipped).
  QStringList fileProblems() const { return tree_.problems(); }
  QString filePath() const { return tree_.filePath(); }
  platform::SettingsTree& tree() { return tree_; }
  const platform::SettingsTree& tree() const { return tree_; }

 private:
  NumberSeparators separators_;
  platform::SettingsTree tree_;
};

}  // namespace vyk
