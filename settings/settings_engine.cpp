/*
 * Moves settings between a text store and the program, driven by tables of SettingKey rows that
 * name a section and key, a kind, a default and a target string. The engine reaches the program's
 * values only through settingValue and setSettingValue; SettingsTargetRegistry offers the same two
 * calls over bound getter and setter functions. Loading parses the stored text by kind, falls back
 * to the default, clamps the value to a range and passes it to the target. Saving reads each
 * target, formats the value by the row's write form and writes every entry in one batch. Each
 * mismatch is recorded as a SettingProblem, and the run goes on.
 */
#include "settings/settings_engine.h"

#include <algorithm>
#include <cmath>

#include "outputs/data_file_columns.h"

namespace vyk {
namespace {

// Lists the kinds whose values are whole numbers; read uses it to keep a clamped value an int
// instead of a double.
bool isWholeKind(SettingKind kind) {
  switch (kind) {
    case SettingKind::NumberReadWhole:
    case SettingKind::WholeNumber:
    case SettingKind::WholeNumber16:
    case SettingKind::CheckState:
    case SettingKind::Colour:
    case SettingKind::TolerantLong:
    case SettingKind::TolerantInteger:
      return true;
    default:
      return false;
  }
}

// Describes a kind in problem messages; the empty text after the switch covers a value outside the
// enum.
QString kindDescription(SettingKind kind) {
  switch (kind) {
    case SettingKind::Number:
    case SettingKind::TolerantNumber:
      return QStringLiteral("a number");
    case SettingKind::NumberReadWhole:
    case SettingKind::WholeNumber:
    case SettingKind::TolerantLong:
      return QStringLiteral("a whole number (32-bit)");
    case SettingKind::WholeNumber16:
    case SettingKind::TolerantInteger:
      return QStringLiteral("a whole number (16-bit)");
    case SettingKind::CheckState:
      return QStringLiteral("a check state (0, 1 or 2)");
    case SettingKind::Colour:
      return QStringLiteral("a colour number");
    case SettingKind::Option:
    case SettingKind::StrictBoolean:
      return QStringLiteral("True or False");
    case SettingKind::Text:
    case SettingKind::FixedText25:
      return QStringLiteral("text");
  }
  return QString();
}

// The typed default of the tolerant kinds and options.
double defaultNumber(const SettingDefault& d, const QString& text, NumberSeparators s) {
  if (d.isNumber()) return d.number();
  if (d.isBoolean()) return d.boolean() ? -1.0 : 0.0;
  if (std::optional<double> v = readStoredNumber(text, s)) return *v;
  return ToDouble(text, 0.0);
}

qint32 toLongClamped(double v, double low, double high) {
  // Rounding comes before the clamp and the clamp before the cast, so the cast never sees a value
  // outside the bounds: 1e12 becomes 2147483647 for the 32-bit range.
  return static_cast<qint32>(std::clamp(roundHalfEven(v), low, high));
}

// Reads a text by the row's kind; nothing when the kind cannot read it.
std::optional<QVariant> readAs(const SettingKey& row, const QString& text, const QString& defaultText,
                               NumberSeparators s) {
  switch (row.kind) {
    case SettingKind::Number:
      if (std::optional<double> v = readStoredNumber(text, s)) return QVariant(*v);
      return std::nullopt;
    case SettingKind::NumberReadWhole:
    case SettingKind::WholeNumber:
    case SettingKind::Colour:
      // Colours are read as 32-bit whole numbers as well; text that does not read gives nothing,
      // so read falls back to the default.
      if (std::optional<qint32> v = readStoredWholeNumber(text, WholeWidth::Bits32, s)) return QVariant(int(*v));
      return std::nullopt;
    case SettingKind::WholeNumber16:
      if (std::optional<qint32> v = readStoredWholeNumber(text, WholeWidth::Bits16, s)) return QVariant(int(*v));
      return std::nullopt;
    case SettingKind::CheckState:
      // A check state must read as a 16-bit number from 0 to 2, so "3" gives nothing.
      if (std::optional<qint32> v = readStoredWholeNumber(text, WholeWidth::Bits16, s); v && *v >= 0 && *v <= 2)
        return QVariant(int(*v));
      return std::nullopt;
    case SettingKind::Option: {
      // An option never fails: unreadable text takes the default's boolean, from the typed default
      // if there is one, else from the default text.
      const bool d = row.defaultValue.isBoolean() ? row.defaultValue.boolean() : ToBoolean(defaultText, false);
      return QVariant(ToBoolean(text, d));
    }
    case SettingKind::Text:
      return QVariant(text);
    case SettingKind::FixedText25:
      return QVariant(fitDataFileColumnName(text));
    // The tolerant kinds never fail either: the default is brought into the kind's range and
    // passed to the conversion, which uses it when the text does not read.
    case SettingKind::TolerantLong: {
      const qint32 d = toLongClamped(defaultNumber(row.defaultValue, defaultText, s), -2147483648.0, 2147483647.0);
      return QVariant(int(storedToLong(text, d, s)));
    }
    case SettingKind::TolerantInteger: {
      // The default is clamped to the 16-bit range before the narrowing cast, so a default of
      // 40000 becomes 32767 instead of wrapping.
      const qint16 d = static_cast<qint16>(toLongClamped(defaultNumber(row.defaultValue, defaultText, s), -32768.0, 32767.0));
      return QVariant(int(storedToInteger(text, d, s)));
    }
    case SettingKind::TolerantNumber:
      return QVariant(ToDouble(text, defaultNumber(row.defaultValue, defaultText, s)));
    case SettingKind::StrictBoolean:
      if (std::optional<bool> v = readStoredBoolean(text, s)) return QVariant(*v);
      return std::nullopt;
  }
  return std::nullopt;
}

SettingWriteForm formOf(const SettingKey& row) {
  // An explicit write form on the row wins; otherwise the kind decides, so NumberReadWhole, which
  // is read as a whole number, is still written as number text.
  if (row.writeForm != SettingWriteForm::ByKind) return row.writeForm;
  switch (row.kind) {
    case SettingKind::Number:
    case SettingKind::NumberReadWhole:
    case SettingKind::TolerantNumber:
      return SettingWriteForm::NumberText;
    case SettingKind::WholeNumber:
    case SettingKind::WholeNumber16:
    case SettingKind::CheckState:
    case SettingKind::Colour:
    case SettingKind::TolerantLong:
    case SettingKind::TolerantInteger:
      return SettingWriteForm::WholeNumberText;
    case SettingKind::Option:
    case SettingKind::StrictBoolean:
      return SettingWriteForm::BooleanText;
    case SettingKind::Text:
    case SettingKind::FixedText25:
      return SettingWriteForm::Text;
  }
  return SettingWriteForm::Text;
}

}  // namespace

std::optional<QVariant> readSettingText(const SettingKey& row, const QString& text, const QString& defaultText,
                                        NumberSeparators separators) {
  return readAs(row, text, defaultText, separators);
}

bool isWholeSettingKind(SettingKind kind) { return isWholeKind(kind); }

// --- SettingKey ---------------------------------------------------------------

SettingKey SettingKey::writtenAs(SettingWriteForm form) const {
  // Each builder returns a changed copy and leaves the row itself alone, so calls chain; the flag
  // builders OR their bit in, so they combine.
  SettingKey k = *this;
  k.writeForm = form;
  return k;
}

SettingKey SettingKey::neverWritten() const {
  SettingKey k = *this;
  k.flags |= NeverWritten;
  return k;
}

SettingKey SettingKey::neverRead() const {
  SettingKey k = *this;
  k.flags |= NeverRead;
  return k;
}

SettingKey SettingKey::ofMagnitude(int m) const {
  SettingKey k = *this;
  k.magnitude = m;
  return k;
}

SettingKey SettingKey::heldByStation() const {
  SettingKey k = *this;
  k.flags |= HeldByStation;
  return k;
}

SettingKey SettingKey::onlyWhen(const QString& condition) const {
  SettingKey k = *this;
  // onlyWhen guards both loading and saving, while writtenOnlyWhen below guards only saving.
  k.readWhen = condition;
  k.writeWhen = condition;
  return k;
}

SettingKey SettingKey::writtenOnlyWhen(const QString& condition) const {
  SettingKey k = *this;
  k.writeWhen = condition;
  return k;
}

SettingKey SettingKey::clampedTo(double low, double high) const {
  SettingKey k = *this;
  k.range = std::make_pair(low, high);
  return k;
}

SettingKey SettingKey::loadedIn(int step) const {
  SettingKey k = *this;
  k.loadStep = step;
  return k;
}

const SettingKey* SettingTable::find(const QString& keyName) const {
  // With a slash, "Section/Key" must match both parts, split at the first slash; without one, the
  // key may come from any section.
  const qsizetype slash = keyName.indexOf(QLatin1Char('/'));
  const SettingKey* found = nullptr;
  for (const SettingKey& row : rows) {
    const bool match = slash >= 0 ? (row.section == keyName.left(slash) && row.key == keyName.mid(slash + 1))
                                  : row.key == keyName;
    if (!match) continue;
    // A second match makes the name ambiguous and returns nullptr, just as no match does.
    if (found) return nullptr;  // ambiguous
    found = &row;
  }
  return found;
}

// --- SettingsTargetRegistry ---------------------------------------------------

void SettingsTargetRegistry::bind(const QString& target, Getter get, Setter set) {
  bindings_.insert(target, Binding{std::move(get), std::move(set)});
}

QVariant SettingsTargetRegistry::settingValue(const QString& target) const {
  const auto it = bindings_.constFind(target);
  // An invalid QVariant means no such target or no getter; conditionHolds and savedEntries read it
  // that way.
  if (it == bindings_.constEnd() || !it->get) return QVariant();
  return it->get();
}

bool SettingsTargetRegistry::setSettingValue(const QString& target, const QVariant& value) {
  const auto it = bindings_.constFind(target);
  if (it == bindings_.constEnd() || !it->set) return false;
  it->set(value);
  return true;
}

QString SettingProblem::toString() const {
  return QStringLiteral("[%1] %2: %3").arg(section, key, text);
}

// --- SettingsEngine -----------------------------------------------------------

SettingsEngine::SettingsEngine(SettingsStore& store, SettingsTarget& target) : store_(store), target_(target) {}

void SettingsEngine::setParameter(const QString& name, const SettingDefault& value) {
  parameters_.insert(name, value);
}

void SettingsEngine::problem(const SettingKey& row, const QString& text) {
  problems_.append(SettingProblem{row.section, row.key, text});
}

QString SettingsEngine::defaultText(const SettingKey& row) const {
  if (!row.defaultValue.isParameter()) return row.defaultValue.text(store_.separators());
  const auto it = parameters_.constFind(row.defaultValue.parameterName());
  // A named default that is not set, or that names another parameter, gives empty text, so
  // parameters do not chain.
  if (it == parameters_.constEnd() || it->isParameter()) return QString();
  return it->text(store_.separators());
}

bool SettingsEngine::conditionHolds(const QString& condition, const SettingKey& row) {
  // A condition is itself a target name, and its value converted to bool decides. An unknown
  // condition is reported and counts as false, so the row is skipped.
  const QVariant v = target_.settingValue(condition);
  if (!v.isValid()) {
    problem(row, QStringLiteral("unknown condition %1; the key is left alone").arg(condition));
    return false;
  }
  return v.toBool();
}

std::optional<QVariant> SettingsEngine::read(const SettingKey& row) {
  const QString fallback = defaultText(row);
  const std::optional<QString> stored = store_.storedText(row.section, row.key);
  const NumberSeparators s = store_.separators();

  // With no stored text the default is read. A stored text that does not read is reported and
  // replaced by the default. Only when the default fails too does read return nothing, and then
  // the target keeps its value.
  std::optional<QVariant> value = readAs(row, stored.value_or(fallback), fallback, s);
  if (!value && stored) {
    problem(row, QStringLiteral("\"%1\" is not %2; the default \"%3\" is used")
                     .arg(*stored, kindDescription(row.kind), fallback));
    value = readAs(row, fallback, fallback, s);
  }
  if (!value) {
    problem(row, QStringLiteral("the default \"%1\" is not %2").arg(fallback, kindDescription(row.kind)));
    return std::nullopt;
  }

  // The range applies to a stored value and to the default alike: with a range of 0 to 100, a
  // stored 150 is reported and 100 is used, as an int for whole kinds.
  if (row.range) {
    const auto [low, high] = *row.range;
    const double x = value->toDouble();
    if (x < low || x > high) {
      const double fitted = std::clamp(x, low, high);
      problem(row, QStringLiteral("%1 is outside %2 to %3; %4 is used")
                       .arg(numberText(x, s), numberText(low, s), numberText(high, s), numberText(fitted, s)));
      value = isWholeKind(row.kind) ? QVariant(int(fitted)) : QVariant(fitted);
    }
  }
  return value;
}

void SettingsEngine::loadRow(const SettingKey& row) {
  // The row counts as loaded before any check, so loadRemaining also passes over rows that are
  // never read or whose condition failed.
  loaded_.insert(row.name());
  if (row.flags & SettingKey::NeverRead) return;
  if (!row.readWhen.isEmpty() && !conditionHolds(row.readWhen, row)) return;
  const std::optional<QVariant> value = read(row);
  if (!value) return;
  if (!target_.setSettingValue(row.target, *value)) {
    problem(row, QStringLiteral("unknown target %1; the value is not used").arg(row.target));
  }
}

void SettingsEngine::loadRemaining(const QList<SettingTable>& tables, const QStringList& except) {
  for (const SettingTable& table : tables)
    for (const SettingKey& row : table.rows)
      if (!loaded_.contains(row.name()) && !except.contains(row.name())) loadRow(row);
}

void SettingsEngine::load(const SettingTable& table) {
  for (const SettingKey& row : table.rows) loadRow(row);
}

void SettingsEngine::load(const SettingTable& table, const QStringList& keys) {
  // Rows load in the order of the names, not of the table; a name with no single row is reported
  // under the table's name.
  for (const QString& name : keys) {
    if (const SettingKey* row = table.find(name)) {
      loadRow(*row);
    } else {
      problems_.append(SettingProblem{table.name, name, QStringLiteral("no single such key in the table")});
    }
  }
}

void SettingsEngine::loadExcept(const SettingTable& table, const QStringList& keys) {
  QList<const SettingKey*> skipped;
  for (const QString& name : keys) {
    // A name with no single row is ignored here and no problem is recorded.
    if (const SettingKey* row = table.find(name)) skipped.append(row);
  }
  for (const SettingKey& row : table.rows) {
    if (!skipped.contains(&row)) loadRow(row);
  }
}

std::optional<QString> SettingsEngine::writtenText(const SettingKey& row, const QVariant& value) const {
  // An invalid value, from an unknown target, gives nothing, and so does a value that cannot take
  // the write form.
  if (!value.isValid()) return std::nullopt;
  const NumberSeparators s = store_.separators();
  bool ok = false;
  switch (formOf(row)) {
    case SettingWriteForm::ByKind:
    case SettingWriteForm::Text:
      if (!value.canConvert<QString>()) return std::nullopt;
      return row.kind == SettingKind::FixedText25 ? fitDataFileColumnName(value.toString()) : value.toString();
    case SettingWriteForm::NumberText:
    case SettingWriteForm::NumberText7: {
      const double d = value.toDouble(&ok);
      if (!ok) return std::nullopt;
      return numberText(d, s,
                        formOf(row) == SettingWriteForm::NumberText7 ? kWindowPositionDigits : kNumberTextDigits);
    }
    case SettingWriteForm::WholeNumberText: {
      const double d = value.toDouble(&ok);
      if (!ok) return std::nullopt;
      return wholeNumberText(d);
    }
    case SettingWriteForm::BooleanText:
      if (!value.canConvert<bool>()) return std::nullopt;
      return booleanText(value.toBool());
  }
  return std::nullopt;
}

QList<platform::SettingsTree::Entry> SettingsEngine::savedEntries(const QList<SettingTable>& tables) {
  QList<platform::SettingsTree::Entry> entries;
  for (const SettingTable& table : tables) {
    for (const SettingKey& row : table.rows) {
      // A row skipped here has no entry in the batch, so its stored text is kept.
      if (row.flags & SettingKey::NeverWritten) continue;
      if (!row.writeWhen.isEmpty() && !conditionHolds(row.writeWhen, row)) continue;
      const QVariant value = target_.settingValue(row.target);
      const std::optional<QString> text = writtenText(row, value);
      if (!text) {
        problem(row, value.isValid()
                         ? QStringLiteral("the value of %1 cannot be written as %2; the stored value is kept")
                               .arg(row.target, kindDescription(row.kind))
                         : QStringLiteral("unknown target %1; the stored value is kept").arg(row.target));
        continue;
      }
      // The limit applies to the formatted text; a row over it is reported and skipped, and the
      // other rows are still saved.
      if (text->size() > platform::SettingsTree::kMaxValueChars) {
        // Too long to be read back: the other keys are saved all the same.
        problem(row, QStringLiteral("the value of %1 is %2 characters long, more than the limit of %3; the stored "
                                    "value is kept")
                         .arg(row.target)
                         .arg(text->size())
                         .arg(platform::SettingsTree::kMaxValueChars));
        continue;
      }
      entries.append({row.section, row.key, *text});
    }
  }
  return entries;
}

bool SettingsEngine::save(const QList<SettingTable>& tables) {
  const QList<platform::SettingsTree::Entry> entries = savedEntries(tables);
  // On failure the store's last error becomes a problem with empty section and key, shown as "[] :
  // …", and save returns false.
  if (store_.writeBatch(entries)) return true;
  problems_.append(SettingProblem{QString(), QString(),
                                  QStringLiteral("the settings cannot be saved: %1").arg(store_.lastError())});
  return false;
}

}  // namespace vyk
