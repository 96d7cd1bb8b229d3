/*
 * Converts values between the variant types that clients send and the types that members'
 * arguments take. Numbers round half to even into I2 or I4 and overflow with error 6 outside their
 * range. Text reads as a number in the C locale, and dates are day numbers. The Variant factories
 * set one tag and its payload. convertedTo goes by the target type to the matching to... reader,
 * and convertedArgument adds the refusal of numbers that are not finite. VariantArray keeps a
 * two-dimensional block row by row with any lower bounds.
 */
#include "automation/variant.h"

#include "outputs/output_format.h"

#include <QLocale>

#include <cmath>
#include <limits>

namespace vyk::automation {

namespace {

DispatchError typeMismatch() { return DispatchError::classic(13); }
DispatchError overflow() { return DispatchError::classic(6); }

// The value of a text that names a number that is not finite: "nan", "inf"
// or "infinity" in any case, with or without a sign, blanks around allowed.
std::optional<double> nonFiniteOfText(const QString& text) {
  // The sign is stripped only once, so "--inf" is no match, while " -Infinity " gives negative
  // infinity.
  QString t = text.trimmed().toLower();
  bool negative = false;
  if (t.startsWith(QLatin1Char('+')) || t.startsWith(QLatin1Char('-'))) {
    negative = t.front() == QLatin1Char('-');
    t.remove(0, 1);
  }
  if (t == QLatin1String("nan")) return std::numeric_limits<double>::quiet_NaN();
  if (t == QLatin1String("inf") || t == QLatin1String("infinity"))
    return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
  return std::nullopt;
}

// Text that reads as a number: blanks around it allowed, "." as the decimal
// point; an empty or blank text is no number. The names of the numbers that
// are not finite read as those numbers, so that the caller can refuse them.
std::optional<double> numberOfText(const QString& text) {
  const QString t = text.trimmed();
  if (t.isEmpty()) return std::nullopt;
  // Tried first, so the named values come back as NaN or infinity and convertedArgument can refuse
  // them with its own message.
  if (const auto special = nonFiniteOfText(t)) return special;
  bool ok = false;
  // The C locale fixes "." as the decimal point whatever the system's locale, so "2.5" reads as
  // 2.5 on every machine.
  const double v = QLocale::c().toDouble(t, &ok);
  if (!ok) return std::nullopt;
  return v;
}

}  // namespace

QString varTypeName(VarType type) {
  switch (type) {
    case VarType::Empty: return QStringLiteral("EMPTY");
    case VarType::I2: return QStringLiteral("I2");
    case VarType::I4: return QStringLiteral("I4");
    case VarType::R8: return QStringLiteral("R8");
    case VarType::Date: return QStringLiteral("DATE");
    case VarType::BStr: return QStringLiteral("BSTR");
    case VarType::Dispatch: return QStringLiteral("DISPATCH");
    case VarType::Bool: return QStringLiteral("BOOL");
    case VarType::VariantArray: return QStringLiteral("VARIANT()");
  }
  return QStringLiteral("?");
}

// Maps the numeric type codes a client sends to the supported types; any other code, such as 4,
// gives nullopt so the caller can refuse it.
std::optional<VarType> varTypeFromCode(quint32 code) {
  switch (code) {
    case 0: return VarType::Empty;
    case 2: return VarType::I2;
    case 3: return VarType::I4;
    case 5: return VarType::R8;
    case 7: return VarType::Date;
    case 8: return VarType::BStr;
    case 9: return VarType::Dispatch;
    case 11: return VarType::Bool;
    case 0x200C: return VarType::VariantArray;
    default: return std::nullopt;
  }
}

// Exact halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4. For -2.5, floor is -3 with
// diff 0.5, and -3 is odd, so the result is -2. NaN and infinity pass through, and the callers'
// range checks catch them.
double roundHalfEven(double v) {
  if (!std::isfinite(v)) return v;
  const double down = std::floor(v);
  const double diff = v - down;
  if (diff < 0.5) return down;
  if (diff > 0.5) return down + 1.0;
  return std::fmod(down, 2.0) == 0.0 ? down : down + 1.0;
}

Result<qint32> roundToI4(double v) {
  const double r = roundHalfEven(v);
  // The range is checked after rounding, so 2147483647.4 rounds to 2147483647 and passes, while
  // 2147483647.5 rounds to 2147483648 and overflows.
  if (!std::isfinite(r) || r < -2147483648.0 || r > 2147483647.0) return overflow();
  return static_cast<qint32>(r);
}

Result<qint16> roundToI2(double v) {
  const double r = roundHalfEven(v);
  if (!std::isfinite(r) || r < -32768.0 || r > 32767.0) return overflow();
  return static_cast<qint16>(r);
}

double dayNumberOfDateTime(const QDateTime& t) { return vyk::dayNumberOf(t); }
QDateTime dateTimeOfDayNumberValue(double dayNumber) { return vyk::dateTimeOfDayNumber(dayNumber); }

Variant Variant::fromI2(qint16 v) {
  Variant r;
  r.type_ = VarType::I2;
  r.int_ = v;
  return r;
}

Variant Variant::fromI4(qint32 v) {
  Variant r;
  r.type_ = VarType::I4;
  r.int_ = v;
  return r;
}

Variant Variant::fromR8(double v) {
  Variant r;
  r.type_ = VarType::R8;
  r.real_ = v;
  return r;
}

Variant Variant::fromDate(double dayNumber) {
  Variant r;
  r.type_ = VarType::Date;
  r.real_ = dayNumber;
  return r;
}

Variant Variant::fromDateTime(const QDateTime& t) { return fromDate(dayNumberOfDateTime(t)); }

Variant Variant::fromBStr(const QString& v) {
  Variant r;
  r.type_ = VarType::BStr;
  r.text_ = v;
  return r;
}

Variant Variant::fromBool(bool v) {
  Variant r;
  r.type_ = VarType::Bool;
  // True is held as -1; toBStr and toBool read any non-zero value back as True.
  r.int_ = v ? -1 : 0;
  return r;
}

Variant Variant::fromDispatch(DispatchRef ref) {
  Variant r;
  r.type_ = VarType::Dispatch;
  // Arrays and dispatch references are kept behind a pointer to const, so the payload cannot be
  // changed through the Variant.
  r.dispatch_ = std::make_shared<const DispatchRef>(std::move(ref));
  return r;
}

Variant Variant::fromArray(VariantArray array) {
  Variant r;
  r.type_ = VarType::VariantArray;
  r.array_ = std::make_shared<const VariantArray>(std::move(array));
  return r;
}

const DispatchRef& Variant::dispatch() const {
  // A Variant of another type answers with a default-constructed reference rather than failing.
  static const DispatchRef nothing;
  return dispatch_ ? *dispatch_ : nothing;
}

const VariantArray& Variant::array() const {
  static const VariantArray none;
  return array_ ? *array_ : none;
}

Result<double> Variant::toR8() const {
  switch (type_) {
    case VarType::Empty: return 0.0;
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool: return static_cast<double>(int_);
    case VarType::R8:
    case VarType::Date: return real_;
    case VarType::BStr: {
      const auto v = numberOfText(text_);
      // A text that is no number, an empty one included, is a type mismatch, not the 0 that Empty
      // gives.
      if (!v) return typeMismatch();
      return *v;
    }
    case VarType::Dispatch:
    case VarType::VariantArray: break;
  }
  return typeMismatch();
}

Result<qint32> Variant::toI4() const {
  switch (type_) {
    case VarType::I2:
    case VarType::I4:
    // Whole-number types are taken as they are, without passing through double; every other type
    // goes through toR8 and is rounded.
    case VarType::Bool: return static_cast<qint32>(int_);
    default: break;
  }
  const Result<double> d = toR8();
  if (!d) return d.error();
  return roundToI4(*d);
}

Result<qint16> Variant::toI2() const {
  const Result<double> d = toR8();
  if (!d) return d.error();
  return roundToI2(*d);
}

Result<double> Variant::toDate() const {
  if (type_ == VarType::BStr) {
    // A number in the text is taken as a day number first. Only otherwise is the text read as an
    // ISO 8601 date and time, and a text that is neither is a type mismatch.
    if (const auto v = numberOfText(text_)) return *v;
    const QDateTime t = QDateTime::fromString(text_.trimmed(), Qt::ISODate);
    if (!t.isValid()) return typeMismatch();
    return dayNumberOfDateTime(t);
  }
  return toR8();
}

Result<QString> Variant::toBStr() const {
  switch (type_) {
    case VarType::Empty: return QString();
    case VarType::I2:
    case VarType::I4: return QString::number(int_);
    case VarType::R8: return vyk::plainNumber(real_, QLatin1Char('.'));
    case VarType::Date: {
      const QDateTime t = dateTimeOfDayNumberValue(real_);
      // A day number that gives no valid date and time is an overflow, not a mismatch.
      if (!t.isValid()) return overflow();
      return t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    }
    case VarType::BStr: return text_;
    case VarType::Bool: return int_ ? QStringLiteral("True") : QStringLiteral("False");
    case VarType::Dispatch:
    case VarType::VariantArray: break;
  }
  return typeMismatch();
}

Result<bool> Variant::toBool() const {
  if (type_ == VarType::Bool) return int_ != 0;
  if (type_ == VarType::BStr) {
    const QString t = text_.trimmed();
    // True and False in any case, with blanks around them, are read before the number conversion,
    // which would refuse them as no number.
    if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return true;
    if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return false;
  }
  const Result<double> d = toR8();
  if (!d) return d.error();
  // A Boolean is held as a 16-bit whole number (-1 or 0): a number that such
  // a number cannot hold, or that is no number at all, overflows instead of
  // turning into True.
  if (!std::isfinite(*d) || *d < -32768.0 || *d > 32767.0)
    return DispatchError::classic(
        6, QStringLiteral("Overflow: %1 does not convert to a Boolean").arg(debugText()));
  // Within the range any non-zero value is True, so 0.1 and -5 both give True.
  return *d != 0.0;
}

bool isNonFiniteNumberText(const QString& text) { return nonFiniteOfText(text).has_value(); }

Result<DispatchRef> Variant::toDispatch() const {
  if (type_ == VarType::Dispatch) return dispatch();
  if (type_ == VarType::Empty) return DispatchRef{};
  return typeMismatch();
}

Result<Variant> Variant::convertedArgument(VarType type) const {
  Result<Variant> converted = convertedTo(type);
  // Only this path refuses NaN and infinity; convertedTo on its own lets them through, so an R8
  // NaN converted to R8 stays NaN.
  if (converted && (type == VarType::R8 || type == VarType::Date) && !std::isfinite(converted.value().real_))
    return DispatchError::classic(6, QStringLiteral("Overflow: %1 is not a finite number").arg(debugText()));
  // A number that is not finite is no text either: neither a NaN handed in
  // as a number nor a text that names one ("nan", "-Infinity") becomes a
  // description, a name or a file.
  if (converted && type == VarType::BStr && isNonFiniteNumberText(converted.value().text_))
    return DispatchError::classic(6, QStringLiteral("Overflow: %1 is not a finite number").arg(debugText()));
  return converted;
}

Result<Variant> Variant::convertedTo(VarType type) const {
  switch (type) {
    case VarType::Empty: return Variant();
    case VarType::I2: {
      const auto v = toI2();
      if (!v) return v.error();
      return fromI2(*v);
    }
    case VarType::I4: {
      const auto v = toI4();
      if (!v) return v.error();
      return fromI4(*v);
    }
    case VarType::R8: {
      const auto v = toR8();
      if (!v) return v.error();
      return fromR8(*v);
    }
    case VarType::Date: {
      const auto v = toDate();
      if (!v) return v.error();
      return fromDate(*v);
    }
    case VarType::BStr: {
      const auto v = toBStr();
      if (!v) return v.error();
      return fromBStr(*v);
    }
    case VarType::Bool: {
      const auto v = toBool();
      if (!v) return v.error();
      return fromBool(*v);
    }
    case VarType::Dispatch: {
      const auto v = toDispatch();
      if (!v) return v.error();
      return fromDispatch(*v);
    }
    case VarType::VariantArray:
      // An array converts only to an array, as itself; no single value turns into one.
      if (type_ == VarType::VariantArray) return *this;
      return typeMismatch();
  }
  return typeMismatch();
}

bool operator==(const Variant& a, const Variant& b) {
  if (a.type_ != b.type_) return false;
  switch (a.type_) {
    case VarType::Empty: return true;
    case VarType::I2:
    case VarType::I4:
    case VarType::Bool: return a.int_ == b.int_;
    case VarType::R8:
    // Two NaN values compare equal here, unlike with double ==, so a Variant holding NaN equals
    // itself.
    case VarType::Date: return a.real_ == b.real_ || (std::isnan(a.real_) && std::isnan(b.real_));
    case VarType::BStr: return a.text_ == b.text_;
    case VarType::Dispatch: return a.dispatch() == b.dispatch();
    case VarType::VariantArray: return a.array() == b.array();
  }
  return false;
}

QString Variant::debugText() const {
  switch (type_) {
    case VarType::Empty: return QStringLiteral("EMPTY");
    case VarType::BStr: return QStringLiteral("BSTR \"%1\"").arg(text_);
    case VarType::Dispatch: return QStringLiteral("DISPATCH %1").arg(dispatch().path);
    case VarType::VariantArray:
      return QStringLiteral("VARIANT(%1 To %2, %3 To %4)")
          .arg(array().lowRow())
          .arg(array().highRow())
          .arg(array().lowColumn())
          .arg(array().highColumn());
    case VarType::Date: return QStringLiteral("DATE %1").arg(vyk::plainNumber(real_, QLatin1Char('.')));
    // Only I2, I4, R8 and Bool reach this case, and toBStr returns text for each of them without
    // an error.
    default: return varTypeName(type_) + QLatin1Char(' ') + *toBStr();
  }
}

// A high bound below the low bound gives zero rows or columns rather than a negative size. Rows 1
// To 3 with columns 0 To 1 give 3 × 2 = 6 Empty cells.
VariantArray::VariantArray(int lowRow, int highRow, int lowColumn, int highColumn)
    : lowRow_(lowRow),
      rows_(std::max(0, highRow - lowRow + 1)),
      lowColumn_(lowColumn),
      columns_(std::max(0, highColumn - lowColumn + 1)),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(columns_)) {}

Result<Variant> VariantArray::at(int row, int column) const {
  const int r = row - lowRow_;
  const int c = column - lowColumn_;
  if (r < 0 || r >= rows_ || c < 0 || c >= columns_) return DispatchError::classic(9);
  // Cells are kept row by row: with low row 1, low column 0 and 2 columns, cell (3,1) sits at
  // (3-1)*2+(1-0) = 5.
  return cells_[static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c)];
}

Status VariantArray::set(int row, int column, Variant value) {
  const int r = row - lowRow_;
  const int c = column - lowColumn_;
  if (r < 0 || r >= rows_ || c < 0 || c >= columns_) return DispatchError::classic(9);
  cells_[static_cast<size_t>(r) * static_cast<size_t>(columns_) + static_cast<size_t>(c)] = std::move(value);
  return Done{};
}

std::vector<std::vector<Variant>> VariantArray::rows() const {
  std::vector<std::vector<Variant>> out;
  out.reserve(static_cast<size_t>(rows_));
  for (int r = 0; r < rows_; ++r) {
    const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(r) * columns_;
    // Each row is copied out as its own vector, so callers such as longestText walk rows without
    // knowing the flat layout.
    out.emplace_back(first, first + columns_);
  }
  return out;
}

}  // namespace vyk::automation
