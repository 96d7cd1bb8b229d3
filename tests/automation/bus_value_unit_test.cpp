// Automation values as they cross the bus: (qv) with the type code, plain
// bus values for typed members, aa(qv) for arrays.

#include <gtest/gtest.h>

#include <QDBusObjectPath>

#include "automation/bus_value.h"

using namespace vyk::automation;

// Each value goes to the bus and back: its type code and the Qt type inside the (qv) are checked
// first, then fromBusValue must rebuild an equal Variant.
TEST(BusValue, EveryTypeKeepsItsCodeAndValueBothWays) {
  registerBusTypes();
  // Two cells get a date and a double, so the array case carries mixed element types through the
  // rows.
  VariantArray cells(0, 1, 0, 1);
  ASSERT_TRUE(cells.set(1, 0, Variant::fromDate(46371.5)).ok());
  ASSERT_TRUE(cells.set(1, 1, Variant::fromR8(-3.25)).ok());
  struct Case {
    Variant value;
    quint16 code;
    QMetaType plain;  // the bus type inside the (qv)
  };
  // The R8 and date cases both travel as a plain double, so only codes 5 and 7 let the date
  // 46371.25 come back as a date. Bool appears for both values, and the string holds a comma and
  // quotes, which must survive unchanged.
  const Case cases[] = {
      {Variant(), 0, QMetaType::fromType<qint32>()},
      {Variant::fromI2(-7), 2, QMetaType::fromType<qint16>()},
      {Variant::fromI4(123456), 3, QMetaType::fromType<qint32>()},
      {Variant::fromR8(0.1), 5, QMetaType::fromType<double>()},
      {Variant::fromDate(46371.25), 7, QMetaType::fromType<double>()},
      {Variant::fromBStr(QStringLiteral("Clear, \"dry\"")), 8, QMetaType::fromType<QString>()},
      {Variant::fromBool(true), 11, QMetaType::fromType<bool>()},
      {Variant::fromBool(false), 11, QMetaType::fromType<bool>()},
      {Variant::fromDispatch(DispatchRef{QStringLiteral("/Nimbrel/MForm"), nullptr}), 9, QMetaType::fromType<QDBusObjectPath>()},
      {Variant::fromArray(cells), 0x200C, QMetaType::fromType<BusValueRows>()},
  };
  for (const Case& c : cases) {
    const BusValue bus = toBusValue(c.value);
    EXPECT_EQ(bus.code, c.code) << qPrintable(c.value.debugText());
    EXPECT_EQ(bus.value.variant().metaType(), c.plain) << qPrintable(c.value.debugText());
    // The return leg fails the test if the code and plain value cannot be read back, before
    // equality is checked.
    const Result<Variant> back = fromBusValue(bus);
    ASSERT_TRUE(back.ok()) << qPrintable(back.error().text());
    EXPECT_EQ(back.value(), c.value) << qPrintable(c.value.debugText());
  }
}

TEST(BusValue, ReceivedValuesConvertToTheDeclaredTypeOrFailWithTheirCode) {
  struct Case {
    QVariant received;
    ParamType declared;
    Variant expected;
    quint32 failure;  // 0: converts
  };
  const Case cases[] = {
      {QVariant(2.5), ParamType::I4, Variant::fromI4(2), 0},  // halves to even
      {QVariant(3.5), ParamType::I4, Variant::fromI4(4), 0},
      {QVariant(qint32(-6)), ParamType::R8, Variant::fromR8(-6), 0},
      {QVariant(true), ParamType::Bool, Variant::fromBool(true), 0},
      {QVariant(QStringLiteral("12")), ParamType::I4, Variant::fromI4(12), 0},
      {QVariant(QStringLiteral("twelve")), ParamType::I4, Variant(), errc::TypeMismatch},
      {QVariant(1e12), ParamType::I4, Variant(), errc::Overflow},
      {QVariant(40000.0), ParamType::I2, Variant(), errc::Overflow},
  };
  for (const Case& c : cases) {
    const Result<Variant> r = fromTypedBusValue(c.received, c.declared);
    // A nonzero failure means the result must be an error with exactly that code, and the value is
    // not inspected.
    if (c.failure) {
      ASSERT_FALSE(r.ok()) << qPrintable(c.received.toString());
      EXPECT_EQ(r.error().code, c.failure) << qPrintable(c.received.toString());
    } else {
      ASSERT_TRUE(r.ok()) << qPrintable(r.error().text());
      EXPECT_EQ(r.value(), c.expected) << qPrintable(c.received.toString());
    }
  }
  // An unknown type code in a (qv) is a type mismatch, not a guess.
  const Result<Variant> odd = fromBusValue(BusValue{17, QDBusVariant(QVariant(1))});
  ASSERT_FALSE(odd.ok());
  EXPECT_EQ(odd.error().code, errc::TypeMismatch);
}
