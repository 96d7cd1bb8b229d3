#pragma once
// The settings of the main program while it runs: one typed value per row of
// settings/setting_rows.def, with the row's default, range and, for a setting
// shown in a numeric entry field, that field's digits and sign.
//
// The model is what the settings engine loads into and saves from, and what
// the station and the outputs read. A change of value, from the load, a
// control or an automation client, is announced once by changed(); a value
// set to what it already is announces nothing. The model keeps its rules
// whoever writes: the Unknown counts, the wind averaging window, the reply
// time-out, the age of the MASTER's data and the heater's lowest duty are
// held within their limits (threshold_rules.h), and an unsafe level 2 makes
// level 3 unsafe (settings_panel_rules.h); a graph switched off clears its image box
// (graph_box_rules.h). A value outside is corrected at once, and every
// receiver connected after the model's construction sees the kept value.
//
// A setting shown in a numeric entry field is held as that field holds it,
// whoever writes it (a load, the field, an automation client, code, with or
// without a window): once every receiver has seen the value as written (so
// that a clamp acts on it first: a reading period of 120 s is 60 s), its
// text is cut to the field's digits, never rounded (cutNumberText): 25 in a
// field of one whole digit is 2, -1234 in one of three is -123, 2.567 with
// two decimals 2.56. A cut value is announced once more, so the rules see
// it too.
//
// Values by kind: Number and TolerantNumber a double; the whole kinds an int;
// Option and StrictBoolean a bool; Text and FixedText25 a QString. A value
// handed in of another type is converted (a number for a whole kind rounded
// half to even); one that does not convert is refused.

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "settings/setting_handles.h"
#include "settings/settings_engine.h"
#include "settings/threshold_rules.h"

// The model's readers and writers by a target's name: the code names a
// setting by its handle (settings/setting_handles.h), so that a misspelled
// setting does not compile; the names are for the tests.
#define VYK_SETTING_BY_NAME [[deprecated("name the setting by its handle, Setting::...")]]

namespace vyk {

// The digits a numeric setting takes: those of the numeric entry field that
// shows it.
struct SettingDigits {
  int beforePoint = 0;
  int afterPoint = 0;
  bool allowNegative = false;
};

class SettingsModel : public QObject, public SettingsTarget {
  Q_OBJECT

 public:
  // Every row, each at its default (a parameter default as empty text or 0).
  explicit SettingsModel(QObject* parent = nullptr);

  // The rows' settings.
  int count() const { return static_cast<int>(settings_.size()); }
  // The setting of a target name ("CloudTempK4.Value"), -1 when none.
  int indexOf(const QString& target) const;
  // The setting of a stored key, -1 when none (a setting no key stores has
  // none).
  int indexOfKey(const QString& section, const QString& key) const;

  const SettingKey& key(int index) const { return settings_[index].key; }
  const SettingKey& key(Setting setting) const { return key(settingIndex(setting)); }
  // The automation members that reach the setting.
  const QStringList& members(int index) const { return settings_[index].members; }
  // The reset tool's button that removes the setting's section.
  const QString& resetGroup(int index) const { return settings_[index].resetGroup; }
  // The digits of the numeric entry field that shows the setting, if one does.
  std::optional<SettingDigits> digits(int index) const { return settings_[index].digits; }
  QVariant defaultValue(int index) const { return settings_[index].defaultValue; }

  // A setting's value, by its handle: the value of its kind, or that value
  // read as a number, a whole number, a flag or a text.
  QVariant value(Setting setting) const { return value(settingIndex(setting)); }
  double number(Setting setting) const { return value(setting).toDouble(); }
  int whole(Setting setting) const { return value(setting).toInt(); }
  bool flag(Setting setting) const { return value(setting).toBool(); }
  QString text(Setting setting) const { return value(setting).toString(); }
  QVariant value(int index) const { return settings_[index].value; }

  // Sets a value, converted to the setting's type; false when it does not
  // convert (the value is kept). Announces a change.
  bool setValue(Setting setting, const QVariant& value) { return setValue(settingIndex(setting), value); }
  bool setValue(int index, const QVariant& value);

  // The same by the target's name ("CloudLimit(0).Value"), for the tests
  // that address the model as the store and the bus do; an unknown name
  // reads as an invalid value and takes nothing.
  VYK_SETTING_BY_NAME QVariant value(const QString& target) const;
  VYK_SETTING_BY_NAME double number(const QString& target) const { return valueByName(target).toDouble(); }
  VYK_SETTING_BY_NAME int whole(const QString& target) const { return valueByName(target).toInt(); }
  VYK_SETTING_BY_NAME bool flag(const QString& target) const { return valueByName(target).toBool(); }
  VYK_SETTING_BY_NAME QString text(const QString& target) const { return valueByName(target).toString(); }
  VYK_SETTING_BY_NAME bool setValue(const QString& target, const QVariant& value);

  // A load parameter of the defaults (as SettingsEngine::setParameter); the
  // settings with that default that are still at their default follow it.
  void setParameter(const QString& name, const SettingDefault& value);

  // The value the numeric entry field of the setting holds when `value` is
  // written into it: whole digits beyond its digits and decimals beyond its
  // decimals are cut (120 in two whole digits is 12). The value itself for a
  // setting that no such field shows.
  double heldAsShown(int index, double value) const;
  double heldAsShown(Setting setting, double value) const { return heldAsShown(settingIndex(setting), value); }

  // The model is being filled as a whole (the settings load, or the values
  // the controls show when they are bound): the values arrive together, each
  // already in the units and the role of the others, so the reactions that
  // follow a change of a unit or of the role wait. Nested scopes count.
  bool loading() const { return loading_ > 0; }
  class LoadingScope {
   public:
    explicit LoadingScope(SettingsModel& model) : model_(model) { ++model_.loading_; }
    ~LoadingScope() { --model_.loading_; }
    LoadingScope(const LoadingScope&) = delete;
    LoadingScope& operator=(const LoadingScope&) = delete;

   private:
    SettingsModel& model_;
  };

  // Where a value converted by unit switches came from: the value the
  // setting held, in the unit it was held in, before the first of the
  // switches that converted it since, and the value the last switch left.
  // The switches (threshold_rules.h) convert from there while nothing else
  // has written the setting, so that a round of switches gives the value
  // back whatever its field's digits.
  struct ConversionOrigin {
    QString unit;
    double value = 0;
    double left = 0;
  };
  std::optional<ConversionOrigin> conversionOrigin(Setting setting) const;
  void setConversionOrigin(Setting setting, const ConversionOrigin& origin);

  // A condition of the rows (kWindowNormalTarget): a truth the model does
  // not keep, asked of its owner when a load or a save needs it.
  void setCondition(const QString& name, std::function<bool()> holds);

  // SettingsTarget: targets are the rows' targets, then the conditions. A
  // value put in by a load is announced even when it is the one held.
  QVariant settingValue(const QString& target) const override;
  bool setSettingValue(const QString& target, const QVariant& value) override;

 signals:
  void changed(int index);

 private:
  struct Entry {
    SettingKey key;
    QStringList members;
    QString resetGroup;
    std::optional<SettingDigits> digits;
    QVariant defaultValue;
    QVariant value;
  };

  QVariant valueByName(const QString& target) const;
  QVariant defaultOf(const SettingKey& key) const;
  void applyRules(int index);
  // A value the setting's numeric entry field cannot show whole is cut to
  // what it shows.
  void cutToDigits(int index);
  std::optional<QVariant> converted(const SettingKey& key, const QVariant& value) const;

  QList<Entry> settings_;
  int loading_ = 0;
  QHash<QString, int> byTarget_;
  QHash<QString, int> byKey_;  // "Section/Key"
  QHash<QString, SettingDefault> parameters_;
  QHash<QString, std::function<bool()>> conditions_;
  QHash<int, ClampedSetting> clamps_;  // the settings held within limits
  QHash<int, int> unsafeBoxes_;        // an unsafe-level box's magnitude
  QHash<int, int> graphOnOffBoxes_;    // a graph's on/off box: the graph
  QHash<int, ConversionOrigin> conversionOrigins_;
};
#undef VYK_SETTING_BY_NAME

// The numeric entry field of the main window that shows a target: its name
// and index ("CloudLimit(1).Value" -> CloudLimit, 1); nothing for a target
// that is no field's value.
struct FieldName {
  QString control;
  int index = -1;
};
std::optional<FieldName> numberFieldOfTarget(const QString& target);

}  // namespace vyk
