/*
 * Converts automation values to and from their bus forms: the (qv) form and the plain bus types.
 * On the way out, toBusValue tags each value with its type code and recurses into array rows, and
 * toTypedBusValue drops the tag unless the declared type is Variant. On the way in, values arrive
 * either still packed in a QDBusArgument or already demarshalled. fromBusArgument and
 * fromBusArgumentList check the signature and unpack into BusValue, then fromBusValue maps the
 * inner value through fromPlain or fromRows and converts it to the carried type. registerBusTypes
 * has to run before BusValue is marshalled.
 */
#include "automation/bus_value.h"

#include <QDBusMetaType>

namespace vyk::automation {
namespace {

// A plain received value (not (qv)) as the automation value of its own type.
Result<Variant> fromPlain(const QVariant& v) {
  // Each bus integer maps to an automation type that holds it: int16 becomes I2, while uint16,
  // byte and int32 become I4.
  switch (v.metaType().id()) {
    case QMetaType::Short: return Variant::fromI2(v.value<qint16>());
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::Int: return Variant::fromI4(v.toInt());
    case QMetaType::UInt:
    case QMetaType::LongLong:
    // uint32 and the 64-bit types can exceed I4, so they go through a double and convertedTo(I4);
    // what happens to a value out of range is up to that conversion.
    case QMetaType::ULongLong: return Variant::fromR8(v.toDouble()).convertedTo(VarType::I4);
    case QMetaType::Double: return Variant::fromR8(v.toDouble());
    case QMetaType::Bool: return Variant::fromBool(v.toBool());
    case QMetaType::QString: return Variant::fromBStr(v.toString());
    default: break;
  }
  if (v.metaType() == QMetaType::fromType<QDBusObjectPath>()) {
    const QString path = v.value<QDBusObjectPath>().path();
    // The root path "/" is the Nothing object and becomes an empty path. Any other path is kept,
    // with no in-process object attached.
    return Variant::fromDispatch(DispatchRef{path == QStringLiteral("/") ? QString() : path, nullptr});
  }
  // A variant inside a variant is unwrapped and converted by recursion.
  if (v.metaType() == QMetaType::fromType<QDBusVariant>()) return fromPlain(v.value<QDBusVariant>().variant());
  return DispatchError{errc::TypeMismatch,
                       QStringLiteral("Type mismatch: a bus value of type %1 is no automation value")
                           .arg(QString::fromLatin1(v.metaType().name()))};
}

Result<Variant> fromRows(const BusValueRows& rows) {
  // The column count comes from the first row, and no rows means 0 columns. Any row of another
  // length refuses the whole array.
  const int columns = rows.isEmpty() ? 0 : static_cast<int>(rows.front().size());
  for (const BusValueList& row : rows)
    if (row.size() != columns)
      return DispatchError{errc::TypeMismatch, QStringLiteral("Type mismatch: the rows of an array differ in length")};
  // Bounds are given as 0 and count - 1 for each dimension: 2 rows of 3 cells give 0, 1, 0, 2, and
  // no rows give 0, -1, 0, -1.
  VariantArray array(0, static_cast<int>(rows.size()) - 1, 0, columns - 1);
  for (int r = 0; r < rows.size(); ++r)
    for (int c = 0; c < columns; ++c) {
      // Each cell is a full (qv) value and may itself be an array. The first failing cell or
      // failed store ends the conversion with its error.
      Result<Variant> cell = fromBusValue(rows[r][c]);
      if (!cell) return cell.error();
      if (Status s = array.set(r, c, cell.value()); !s) return s.error();
    }
  return Variant::fromArray(std::move(array));
}

}  // namespace

void registerBusTypes() {
  // The function-local static runs the registration once per process, on the first call, even when
  // several threads call at once.
  static const bool done = [] {
    qDBusRegisterMetaType<BusValue>();
    qDBusRegisterMetaType<BusValueList>();
    qDBusRegisterMetaType<BusValueRows>();
    return true;
  }();
  (void)done;
}

BusValue toBusValue(const Variant& v, const PathOfObject& pathOf) {
  BusValue out;
  // The type code travels with the value so the receiver can tell Empty from I4 and DATE from R8,
  // which share plain bus types.
  out.code = static_cast<quint16>(v.type());
  switch (v.type()) {
    // Empty still needs something inside the variant, so it carries int32 0 and is told apart only
    // by its code.
    case VarType::Empty: out.value = QDBusVariant(QVariant::fromValue<qint32>(0)); break;
    case VarType::I2: out.value = QDBusVariant(QVariant::fromValue<qint16>(v.i2())); break;
    case VarType::I4: out.value = QDBusVariant(QVariant::fromValue<qint32>(v.i4())); break;
    case VarType::R8:
    case VarType::Date: out.value = QDBusVariant(QVariant::fromValue<double>(v.r8())); break;
    case VarType::BStr: out.value = QDBusVariant(QVariant::fromValue(v.bstr())); break;
    case VarType::Bool: out.value = QDBusVariant(QVariant::fromValue<bool>(v.boolValue() != 0)); break;
    case VarType::Dispatch: {
      QString path = v.dispatch().path;
      // An object that has a path keeps it. An in-process object without one gets a path from
      // pathOf, and if that gives none it travels as "/".
      if (path.isEmpty() && v.dispatch().object && pathOf) path = pathOf(v.dispatch());
      out.value = QDBusVariant(QVariant::fromValue(QDBusObjectPath(path.isEmpty() ? QStringLiteral("/") : path)));
      break;
    }
    case VarType::VariantArray: {
      BusValueRows rows;
      for (const auto& row : v.array().rows()) {
        BusValueList cells;
        for (const Variant& cell : row) cells << toBusValue(cell, pathOf);
        rows << cells;
      }
      out.value = QDBusVariant(QVariant::fromValue(rows));
      break;
    }
  }
  return out;
}

Result<Variant> fromBusValue(const BusValue& v) {
  const QVariant inner = v.value.variant();
  // An unknown type code is refused before the value is looked at.
  const std::optional<VarType> type = varTypeFromCode(v.code);
  if (!type)
    return DispatchError{errc::TypeMismatch, QStringLiteral("Type mismatch: type code %1 is not carried").arg(v.code)};
  if (*type == VarType::Empty) return Variant();
  if (*type == VarType::VariantArray) {
    BusValueRows rows;
    // A still-packed value must have exactly the aa(qv) signature before it is streamed into rows.
    // An already demarshalled list is taken as it is.
    if (inner.metaType() == QMetaType::fromType<QDBusArgument>()) {
      const QDBusArgument packed = inner.value<QDBusArgument>();
      if (packed.currentSignature() != QStringLiteral("aa(qv)"))
        return DispatchError{errc::TypeMismatch, QStringLiteral("Type mismatch: an array travels as aa(qv)")};
      packed >> rows;
    } else if (inner.canConvert<BusValueRows>()) {
      rows = inner.value<BusValueRows>();
    } else {
      return DispatchError{errc::TypeMismatch, QStringLiteral("Type mismatch: an array travels as aa(qv)")};
    }
    return fromRows(rows);
  }
  Result<Variant> plain = fromPlain(inner);
  if (!plain) return plain;
  // The plain value is converted to the carried type, so a double sent with the DATE code comes
  // back as a DATE rather than R8.
  return plain.value().convertedTo(*type);
}

Result<Variant> fromBusArgument(const QVariant& packed) {
  // A value already demarshalled to BusValue skips the unpacking.
  if (packed.metaType() == QMetaType::fromType<BusValue>()) return fromBusValue(packed.value<BusValue>());
  if (packed.metaType() != QMetaType::fromType<QDBusArgument>())
    return DispatchError{errc::TypeMismatch, QStringLiteral("Type mismatch: a VARIANT travels as (qv)")};
  const QDBusArgument arg = packed.value<QDBusArgument>();
  if (arg.currentSignature() != QStringLiteral("(qv)"))
    return DispatchError{errc::TypeMismatch, QStringLiteral("Type mismatch: a VARIANT travels as (qv)")};
  BusValue v;
  arg >> v;
  return fromBusValue(v);
}

Result<Arguments> fromBusArgumentList(const QVariant& packed) {
  BusValueList list;
  if (packed.metaType() == QMetaType::fromType<QDBusArgument>()) {
    const QDBusArgument arg = packed.value<QDBusArgument>();
    if (arg.currentSignature() != QStringLiteral("a(qv)"))
      return DispatchError{errc::TypeMismatch, QStringLiteral("Type mismatch: arguments travel as a(qv)")};
    arg >> list;
  } else if (packed.canConvert<BusValueList>()) {
    list = packed.value<BusValueList>();
  } else {
    return DispatchError{errc::TypeMismatch, QStringLiteral("Type mismatch: arguments travel as a(qv)")};
  }
  Arguments out;
  // Arguments keep their order, and the first value that fails ends the whole list with its error.
  for (const BusValue& v : list) {
    Result<Variant> one = fromBusValue(v);
    if (!one) return one.error();
    out.push_back(std::move(one).value());
  }
  return out;
}

QVariant toTypedBusValue(const Variant& v, ParamType type, const PathOfObject& pathOf) {
  if (type == ParamType::Variant) return QVariant::fromValue(toBusValue(v, pathOf));
  // The value is of the declared type already; its (qv) value is the plain one.
  return toBusValue(v, pathOf).value.variant();
}

Result<Variant> fromTypedBusValue(const QVariant& received, ParamType type) {
  if (type == ParamType::Variant) return fromBusArgument(received);
  Result<Variant> plain = fromPlain(received);
  if (!plain) return plain;
  // A typed argument has no type code, so the plain value is converted to the declared parameter's
  // type; an enumeration, for example, arrives as an int32.
  return plain.value().convertedTo(varTypeOf(type));
}

}  // namespace vyk::automation

QDBusArgument& operator<<(QDBusArgument& arg, const vyk::automation::BusValue& v) {
  // The structure brackets make the pair marshal as (qv), code first and then the variant. The
  // reader below takes them back in the same order.
  arg.beginStructure();
  arg << v.code << v.value;
  arg.endStructure();
  return arg;
}

const QDBusArgument& operator>>(const QDBusArgument& arg, vyk::automation::BusValue& v) {
  arg.beginStructure();
  arg >> v.code >> v.value;
  arg.endStructure();
  return arg;
}
