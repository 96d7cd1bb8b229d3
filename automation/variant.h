#pragma once
// The automation value: a type code and a value of that type. The codes are
// the ones clients see (on the bus a value travels as (qv): code and value).
//
// Conversions follow the automation rules the members rely on: a real number
// becomes a whole number by rounding to the nearest, halves to the even
// neighbour (2.5 -> 2, 3.5 -> 4); a value outside the target's range fails
// with Overflow (6); a value that is no number (text that does not read as
// one, an object, an array) fails with Type mismatch (13). Booleans are
// -1 (true) and 0 (false).

#include "automation/dispatch_error.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>
#include <vector>

namespace vyk::automation {

enum class VarType : quint16 {
  Empty = 0,
  I2 = 2,
  I4 = 3,
  R8 = 5,
  Date = 7,
  BStr = 8,
  Dispatch = 9,
  Bool = 11,
  VariantArray = 0x200C,
};

// The type's short name as the golden dump and the client print it:
// "EMPTY", "I2", "I4", "R8", "DATE", "BSTR", "DISPATCH", "BOOL", "VARIANT()".
QString varTypeName(VarType type);
// The code as a VarType; nullopt for a code this layer does not carry.
std::optional<VarType> varTypeFromCode(quint32 code);

class DispatchInterface;
class VariantArray;

// A dispatch object: its object path on the bus, and the object itself
// when it lives in this process (either may be empty; both empty is the
// "Nothing" object).
struct DispatchRef {
  QString path;
  std::shared_ptr<DispatchInterface> object;

  bool isNothing() const { return path.isEmpty() && !object; }
  friend bool operator==(const DispatchRef& a, const DispatchRef& b) {
    return a.path == b.path && a.object == b.object;
  }
};

class Variant {
 public:
  Variant() = default;  // Empty

  static Variant fromI2(qint16 v);
  static Variant fromI4(qint32 v);
  static Variant fromR8(double v);
  static Variant fromDate(double dayNumber);  // days since 30 December 1899
  static Variant fromDateTime(const QDateTime& t);
  static Variant fromBStr(const QString& v);
  static Variant fromBool(bool v);  // stored as -1 / 0
  static Variant fromDispatch(DispatchRef ref);
  static Variant fromArray(VariantArray array);

  VarType type() const { return type_; }
  bool isEmpty() const { return type_ == VarType::Empty; }

  // The stored value, no conversion (the caller checked type()).
  qint16 i2() const { return static_cast<qint16>(int_); }
  qint32 i4() const { return static_cast<qint32>(int_); }
  double r8() const { return real_; }
  double date() const { return real_; }
  const QString& bstr() const { return text_; }
  qint16 boolValue() const { return static_cast<qint16>(int_); }  // -1 or 0
  const DispatchRef& dispatch() const;
  const VariantArray& array() const;

  // Conversions.
  Result<qint16> toI2() const;
  Result<qint32> toI4() const;
  Result<double> toR8() const;
  Result<double> toDate() const;  // day number
  Result<QString> toBStr() const;
  // True or False from "True" / "False" (any case); a number is True when
  // not zero, but a Boolean is held in 16 bits, so a number outside
  // -32768..32767 or not finite fails with Overflow.
  Result<bool> toBool() const;
  Result<DispatchRef> toDispatch() const;

  // This value converted to the given type (Empty: Empty; VariantArray:
  // only an array converts).
  Result<Variant> convertedTo(VarType type) const;
  // A value a client hands in, converted as convertedTo does; a number that
  // is not finite (NaN, an infinity, or a text that reads as one) is no
  // value for any type: numeric (I2, I4, R8, DATE), Boolean or text, and
  // fails with Overflow.
  Result<Variant> convertedArgument(VarType type) const;

  // Exact equality of type and value (no conversion).
  friend bool operator==(const Variant& a, const Variant& b);

  // For test messages and the client: "I4 42", "BSTR \"abc\"", "EMPTY".
  QString debugText() const;

 private:
  VarType type_ = VarType::Empty;
  qint64 int_ = 0;
  double real_ = 0.0;
  QString text_;
  std::shared_ptr<const DispatchRef> dispatch_;
  std::shared_ptr<const VariantArray> array_;
};

// A two-dimensional array of variants with lower bounds (rows, then columns),
// the layout of the graph store copies. Values, not references: a copy handed
// to a client never changes afterwards.
class VariantArray {
 public:
  VariantArray() = default;
  // rows lowRow..highRow, columns lowColumn..highColumn, every cell Empty.
  VariantArray(int lowRow, int highRow, int lowColumn, int highColumn);

  int lowRow() const { return lowRow_; }
  int highRow() const { return lowRow_ + rows_ - 1; }
  int lowColumn() const { return lowColumn_; }
  int highColumn() const { return lowColumn_ + columns_ - 1; }
  int rowCount() const { return rows_; }

  // Cells by their indices; an index out of range fails with Subscript out
  // of range (9).
  Result<Variant> at(int row, int column) const;
  Status set(int row, int column, Variant value);

  // Row by row, each row its cells in column order.
  std::vector<std::vector<Variant>> rows() const;

  friend bool operator==(const VariantArray&, const VariantArray&) = default;

 private:
  int lowRow_ = 0;
  int rows_ = 0;
  int lowColumn_ = 0;
  int columns_ = 0;
  std::vector<Variant> cells_;
};

// A text that names a number that is not finite: "nan", "inf" or
// "infinity", any case, with or without a sign, blanks around allowed.
bool isNonFiniteNumberText(const QString& text);

// Round to the nearest whole number, halves to the even neighbour.
double roundHalfEven(double v);
// Rounded and range-checked whole numbers (Overflow outside the range or
// for a value that is not a number).
Result<qint32> roundToI4(double v);
Result<qint16> roundToI2(double v);

// Automation dates: days since 30 December 1899, time of day as the fraction.
double dayNumberOfDateTime(const QDateTime& t);
QDateTime dateTimeOfDayNumberValue(double dayNumber);

}  // namespace vyk::automation
