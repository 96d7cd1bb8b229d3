#pragma once
// The settings load and save, driven by declarative key tables.
//
// A table row names a section and key of the store, the kind of its value
// (how it is written and read), its default and its target: the place in the
// main window where the value lives while the program runs. The engine reads
// rows into targets and writes targets back, through SettingsTarget, which the
// settings model implements.
//
// Target names follow the window's own names:
//   Variable               a window or module variable: "StatsUniverse",
//                          "SerialNo", "FreeImageAvailable"
//   Control.Property       a control's property: "RefreshPeriod.Value",
//                          "COMPort.ListIndex", "LblNetFileName.Caption",
//                          "AlarmCom.Tag"
//   Control(i).Property    an element of a control array: "HeatTemp(0).Value",
//                          "NBRole(1).Value"
//   Table(i).Field         an entry of a module table: "DataFileColumns(3).Name"
// A check box's state and an option button's selection are its "Value", as
// for the numeric entry field.
//
// Values passed to and from targets, by kind: Number and TolerantNumber a
// double; the whole kinds (NumberReadWhole, WholeNumber, WholeNumber16,
// CheckState, Colour, TolerantLong, TolerantInteger) an int; Option and
// StrictBoolean a bool; Text and FixedText25 a QString. Getters may hand back
// any QVariant that converts (a numeric field's double Value for a whole kind
// is rounded half to even when written).
//
// Numbers are written with the regional decimal separator and read whichever
// locale wrote them (readStoredNumber): a file written under a comma locale
// loads under a point locale with every value kept, and the other way round.
// A stored value that its kind cannot read (not a number, out of range, a
// strict Boolean that is neither) never stops the load: the key takes its
// default and a problem (section, key, text) is recorded for the window to
// report. The tolerant kinds take their default silently, as they always did.

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "settings/settings_store.h"

namespace vyk {

enum class SettingKind {
  Number,           // written as number text; read as a decimal number of any locale
  NumberReadWhole,  // written as number text; read as Number, rounded half to even (32-bit)
  WholeNumber,      // written as whole-number text; read rounded (32-bit)
  WholeNumber16,    // as WholeNumber, 16-bit (list positions, tab indexes)
  CheckState,       // "0", "1" or "2"; read rounded, 16-bit, 0 to 2
  Option,           // "True" / "False"; read with ToBoolean and the default
  Colour,           // 0x00BBGGRR as whole-number decimal text; read rounded (32-bit)
  Text,             // unchanged, never trimmed
  FixedText25,      // text cut or padded with blanks to 25 characters, both ways
  TolerantLong,     // whole-number text; read with ToLong and the default
  TolerantInteger,  // whole-number text; read with ToInteger and the default
  TolerantNumber,   // number text; read with ToDouble and the default
  StrictBoolean,    // never written; "True"/"False" any case, or a number
};

// How a target is turned into stored text.
enum class SettingWriteForm {
  ByKind,          // the kind's own written form
  NumberText,      // number text, at most 15 significant digits
  NumberText7,     // number text, at most 7 significant digits (window position)
  WholeNumberText, // rounded half to even, whole-number text ("0", "1", "2" for states)
  BooleanText,     // "True" / "False"
  Text,            // the text unchanged
};

struct SettingKey {
  enum Flag {
    NeverWritten = 1,  // the save skips it (read only)
    NeverRead = 2,     // the load skips it (written only)
    // The value is the station's own state (set by the device, the read
    // cycle or the initialisation), kept from one run to the next: the
    // model takes it from its place when the settings are saved.
    HeldByStation = 4,
  };

  QString section;
  QString key;
  SettingKind kind = SettingKind::Text;
  SettingDefault defaultValue;
  QString target;
  SettingWriteForm writeForm = SettingWriteForm::ByKind;
  // Boolean targets that must be true for the key to be read / written; when
  // false the stored value stays as it is and the target is not touched.
  QString readWhen;
  QString writeWhen;
  int flags = 0;
  // Whole or numeric values outside [low, high] are brought to the nearest
  // bound when loaded (and reported).
  std::optional<std::pair<double, double>> range;
  // The step of the load that reads the key (the program's LoadStep); 0 for
  // none of its own: read with the settings no step names.
  int loadStep = 0;
  // The measured magnitude whose part of the load reads the key (a
  // Magnitude of settings/settings_tables.h); -1 for none.
  int magnitude = -1;

  // Fluent modifiers for the tables.
  SettingKey writtenAs(SettingWriteForm form) const;
  SettingKey neverWritten() const;
  SettingKey neverRead() const;
  SettingKey heldByStation() const;
  SettingKey onlyWhen(const QString& condition) const;       // read and written only when true
  SettingKey writtenOnlyWhen(const QString& condition) const;  // written only when true
  SettingKey clampedTo(double low, double high) const;
  SettingKey loadedIn(int step) const;
  SettingKey ofMagnitude(int magnitude) const;

  QString name() const { return section + QLatin1Char('/') + key; }
};

inline SettingKey settingKey(const QString& section, const QString& key, SettingKind kind,
                             const SettingDefault& defaultValue, const QString& target) {
  SettingKey k;
  k.section = section;
  k.key = key;
  k.kind = kind;
  k.defaultValue = defaultValue;
  k.target = target;
  return k;
}

// The rows of one section (or group of keys), in load order.
struct SettingTable {
  QString name;
  QList<SettingKey> rows;

  // The row of a key: "Key" when the table has one such key, or
  // "Section/Key". Null when none matches or the name is ambiguous.
  const SettingKey* find(const QString& keyName) const;
};

// What the window offers the engine.
class SettingsTarget {
 public:
  virtual ~SettingsTarget() = default;
  // The live value of a target; an invalid QVariant for an unknown target.
  virtual QVariant settingValue(const QString& target) const = 0;
  // Puts a loaded value into a target; false for an unknown target.
  virtual bool setSettingValue(const QString& target, const QVariant& value) = 0;
};

// A SettingsTarget made of getter/setter pairs registered by name.
class SettingsTargetRegistry : public SettingsTarget {
 public:
  using Getter = std::function<QVariant()>;
  using Setter = std::function<void(const QVariant&)>;

  void bind(const QString& target, Getter get, Setter set);
  // A plain variable: read and written as is.
  template <typename T>
  void bindVariable(const QString& target, T& variable) {
    bind(
        target, [&variable] { return QVariant::fromValue(variable); },
        [&variable](const QVariant& v) { variable = v.value<T>(); });
  }
  bool has(const QString& target) const { return bindings_.contains(target); }
  QStringList targets() const { return bindings_.keys(); }

  QVariant settingValue(const QString& target) const override;
  bool setSettingValue(const QString& target, const QVariant& value) override;

 private:
  struct Binding {
    Getter get;
    Setter set;
  };
  QHash<QString, Binding> bindings_;
};

struct SettingProblem {
  QString section;
  QString key;
  QString text;

  // "[Section] Key: text"
  QString toString() const;
  bool operator==(const SettingProblem&) const = default;
};

// Reads a text by the row's kind, as the load does (`defaultText` is what the
// tolerant kinds fall back to); nothing when the kind cannot read it.
std::optional<QVariant> readSettingText(const SettingKey& row, const QString& text, const QString& defaultText,
                                        NumberSeparators separators);
// True for the kinds whose value is a whole number.
bool isWholeSettingKind(SettingKind kind);

class SettingsEngine {
 public:
  SettingsEngine(SettingsStore& store, SettingsTarget& target);

  // Values of SettingDefault::parameter defaults, e.g. "DocumentsFolder"
  // (empty text when unknown). A parameter never set resolves to empty text.
  void setParameter(const QString& name, const SettingDefault& value);

  // Reads every row of the table, in table order.
  void load(const SettingTable& table);
  // Reads the named rows, in the order given ("Key" or "Section/Key").
  void load(const SettingTable& table, const QStringList& keys);
  // Reads every row of the table except the named ones, in table order.
  void loadExcept(const SettingTable& table, const QStringList& keys);
  void loadRow(const SettingKey& row);
  // Reads, in table order, every row of the tables that no load of this
  // engine has taken yet, except the named ones ("Section/Key"): a setting
  // the load's own order does not name is read all the same.
  void loadRemaining(const QList<SettingTable>& tables, const QStringList& except = {});

  // The value a row reads from the store, by its kind, with the default taken
  // (and a problem recorded) when the stored text cannot be read. Nothing
  // when not even the default can be read (a fault of the table).
  std::optional<QVariant> read(const SettingKey& row);

  // Writes every writable row of the tables from its target, in one batch.
  // False when the store cannot be written (lastError() of the store).
  bool save(const QList<SettingTable>& tables);
  // The (section, key, text) entries a save would write.
  QList<platform::SettingsTree::Entry> savedEntries(const QList<SettingTable>& tables);

  QList<SettingProblem> problems() const { return problems_; }
  void clearProblems() { problems_.clear(); }

 private:
  QString defaultText(const SettingKey& row) const;
  bool conditionHolds(const QString& condition, const SettingKey& row);
  std::optional<QString> writtenText(const SettingKey& row, const QVariant& value) const;
  void problem(const SettingKey& row, const QString& text);

  SettingsStore& store_;
  SettingsTarget& target_;
  QHash<QString, SettingDefault> parameters_;
  QList<SettingProblem> problems_;
  QSet<QString> loaded_;  // "Section/Key" of every row a load has taken
};

}  // namespace vyk
