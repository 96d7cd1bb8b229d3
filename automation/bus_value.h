#pragma once
// Automation values on the session bus. A VARIANT travels as (qv): the
// automation type code and the value (Empty is (0, <int32 0>); an array is
// aa(qv), one inner array per row). Typed members use the plain bus types:
// I4 and the enumerations "i", I2 "n", R8 and DATE (the day number) "d",
// BSTR "s", BOOL "b", dispatch objects "o" (an object path).

#include <QDBusArgument>
#include <QDBusObjectPath>
#include <QDBusVariant>
#include <QList>
#include <QMetaType>
#include <QVariant>

#include "automation/member_table.h"
#include "automation/variant.h"

namespace vyk::automation {

// One (qv) value as it crosses the bus.
struct BusValue {
  quint16 code = 0;
  QDBusVariant value;
};
using BusValueList = QList<BusValue>;
using BusValueRows = QList<BusValueList>;

// Registers the types above with Qt's bus layer (once per process).
void registerBusTypes();

// An automation value as (qv). A dispatch object travels as its path; an
// in-process object without one needs the server to give it a path first
// (`pathOf`), or it travels as "/" (the Nothing object).
using PathOfObject = std::function<QString(const DispatchRef&)>;
BusValue toBusValue(const Variant& v, const PathOfObject& pathOf = {});
// A (qv) as received (its inner value may still be a QDBusArgument).
Result<Variant> fromBusValue(const BusValue& v);
// A (qv) still packed in a QDBusArgument, as a received message holds it.
Result<Variant> fromBusArgument(const QVariant& packed);

// A typed member value: the plain bus value of a declared type (a Variant
// type travels as (qv)). The value must already be of the declared type.
QVariant toTypedBusValue(const Variant& v, ParamType type, const PathOfObject& pathOf = {});
// A received argument of a declared type as an automation value.
Result<Variant> fromTypedBusValue(const QVariant& received, ParamType type);

// The values of a received a(qv) (QDBusArgument or already demarshalled).
Result<Arguments> fromBusArgumentList(const QVariant& packed);

}  // namespace vyk::automation

QDBusArgument& operator<<(QDBusArgument& arg, const vyk::automation::BusValue& v);
const QDBusArgument& operator>>(const QDBusArgument& arg, vyk::automation::BusValue& v);
Q_DECLARE_METATYPE(vyk::automation::BusValue)
