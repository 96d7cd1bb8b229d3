/*
 * Checks the automation Variant: conversions between its types (halves rounded to even, range
 * overflow, text parsing, Booleans as -1 and 0) and the stricter argument conversion that refuses
 * numbers that are not finite. It also covers the numeric type codes, arrays with their bounds and
 * copies, day numbers for dates and the hex text of dispatch errors. Each expected result is an
 * Outcome, either a Variant or a failure code, and expectOutcome compares it with what a
 * conversion returned.
 */
#include <gtest/gtest.h>

#include "automation/variant.h"

#include <cmath>
#include <limits>

using namespace vyk::automation;

namespace {

// An expected outcome: a value, or the failure code.
struct Outcome {
  // Set when success is expected; code is read only when this is empty.
  std::optional<Variant> value;
  quint32 code = 0;
};
Outcome val(Variant v) { return {std::move(v), 0}; }
Outcome fails(quint32 code) { return {std::nullopt, code}; }

// A success is compared by value. A failure must carry the wanted code and a non-empty
// description.
void expectOutcome(const Result<Variant>& got, const Outcome& want) {
  if (want.value) {
    // ASSERT returns from the helper on failure, so got.value() below is read only for a result
    // that succeeded.
    ASSERT_TRUE(got.ok()) << got.error().text().toStdString();
    EXPECT_EQ(got.value(), *want.value) << got.value().debugText().toStdString() << " wanted "
                                        << want.value->debugText().toStdString();
  } else {
    // The message is built only when the assertion fails, that is when got.ok() is true, so
    // reading got.value() there is valid.
    ASSERT_FALSE(got.ok()) << got.value().debugText().toStdString();
    EXPECT_EQ(got.error().code, want.code) << got.error().text().toStdString();
    EXPECT_FALSE(got.error().description.isEmpty());
  }
}

// what is the label SCOPED_TRACE puts on a failing case; from is converted to the type to.
struct ConversionCase {
  const char* what;
  Variant from;
  VarType to;
  Outcome want;
};

}  // namespace

// 2147483647.5 goes to its even neighbour 2147483648, one past the I4 maximum, so it overflows.
// 32767.5 rounds to 32768 and overflows I2 the same way. Any value other than a half is rounded to
// the nearer integer, as 2.51 gives 3. NaN and text that is no number fail, with Overflow and
// TypeMismatch respectively.
TEST(Variant, ConversionsFollowTheAutomationRules) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const ConversionCase cases[] = {
      // halves to the even neighbour, both signs
      {"2.5 to I4", Variant::fromR8(2.5), VarType::I4, val(Variant::fromI4(2))},
      {"3.5 to I4", Variant::fromR8(3.5), VarType::I4, val(Variant::fromI4(4))},
      {"-2.5 to I4", Variant::fromR8(-2.5), VarType::I4, val(Variant::fromI4(-2))},
      {"-3.5 to I4", Variant::fromR8(-3.5), VarType::I4, val(Variant::fromI4(-4))},
      {"2.51 to I4", Variant::fromR8(2.51), VarType::I4, val(Variant::fromI4(3))},
      {"0.5 to I2", Variant::fromR8(0.5), VarType::I2, val(Variant::fromI2(0))},
      {"1.5 to I2", Variant::fromR8(1.5), VarType::I2, val(Variant::fromI2(2))},
      // ranges
      {"I4 max", Variant::fromR8(2147483647.0), VarType::I4, val(Variant::fromI4(2147483647))},
      {"I4 min", Variant::fromR8(-2147483648.0), VarType::I4, val(Variant::fromI4(-2147483647 - 1))},
      {"past I4 max", Variant::fromR8(2147483647.5), VarType::I4, fails(errc::Overflow)},
      {"below I4 min", Variant::fromR8(-2147483649.0), VarType::I4, fails(errc::Overflow)},
      {"NaN to I4", Variant::fromR8(nan), VarType::I4, fails(errc::Overflow)},
      {"32767 to I2", Variant::fromI4(32767), VarType::I2, val(Variant::fromI2(32767))},
      {"-32768 to I2", Variant::fromI4(-32768), VarType::I2, val(Variant::fromI2(-32768))},
      {"32767.5 to I2", Variant::fromR8(32767.5), VarType::I2, fails(errc::Overflow)},
      {"70000 to I2", Variant::fromI4(70000), VarType::I2, fails(errc::Overflow)},
      {"-32769 to I2", Variant::fromI4(-32769), VarType::I2, fails(errc::Overflow)},
      // text
      {"numeric text to I4", Variant::fromBStr(QStringLiteral(" 42 ")), VarType::I4, val(Variant::fromI4(42))},
      {"numeric text to R8", Variant::fromBStr(QStringLiteral("-15.37")), VarType::R8, val(Variant::fromR8(-15.37))},
      {"word to I4", Variant::fromBStr(QStringLiteral("abc")), VarType::I4, fails(errc::TypeMismatch)},
      {"empty text to R8", Variant::fromBStr(QString()), VarType::R8, fails(errc::TypeMismatch)},
      {"word to BOOL", Variant::fromBStr(QStringLiteral("yes")), VarType::Bool, fails(errc::TypeMismatch)},
      {"True to BOOL", Variant::fromBStr(QStringLiteral("true")), VarType::Bool, val(Variant::fromBool(true))},
      {"I4 to text", Variant::fromI4(-7), VarType::BStr, val(Variant::fromBStr(QStringLiteral("-7")))},
      {"R8 to text", Variant::fromR8(2.25), VarType::BStr, val(Variant::fromBStr(QStringLiteral("2.25")))},
      {"BOOL to text", Variant::fromBool(true), VarType::BStr, val(Variant::fromBStr(QStringLiteral("True")))},
      // Booleans are -1 and 0
      {"true to I4", Variant::fromBool(true), VarType::I4, val(Variant::fromI4(-1))},
      {"false to R8", Variant::fromBool(false), VarType::R8, val(Variant::fromR8(0.0))},
      {"2 to BOOL", Variant::fromI4(2), VarType::Bool, val(Variant::fromBool(true))},
      {"0.0 to BOOL", Variant::fromR8(0.0), VarType::Bool, val(Variant::fromBool(false))},
      // a Boolean is held in 16 bits: what they cannot hold overflows
      {"-32768 to BOOL", Variant::fromI4(-32768), VarType::Bool, val(Variant::fromBool(true))},
      {"-1e300 to BOOL", Variant::fromR8(-1e300), VarType::Bool, fails(errc::Overflow)},
      {"40000 to BOOL", Variant::fromI4(40000), VarType::Bool, fails(errc::Overflow)},
      {"NaN to BOOL", Variant::fromR8(nan), VarType::Bool, fails(errc::Overflow)},
      {"1e300 text to BOOL", Variant::fromBStr(QStringLiteral("1e300")), VarType::Bool, fails(errc::Overflow)},
      // Empty reads as zero or the empty text
      {"Empty to I4", Variant(), VarType::I4, val(Variant::fromI4(0))},
      {"Empty to text", Variant(), VarType::BStr, val(Variant::fromBStr(QString()))},
      // dates are day numbers
      {"DATE to R8", Variant::fromDate(45000.25), VarType::R8, val(Variant::fromR8(45000.25))},
      {"R8 to DATE", Variant::fromR8(45000.5), VarType::Date, val(Variant::fromDate(45000.5))},
      // objects and arrays are no numbers
      {"object to I4", Variant::fromDispatch({QStringLiteral("/Nimbrel/1"), nullptr}), VarType::I4,
       fails(errc::TypeMismatch)},
      {"array to text", Variant::fromArray(VariantArray(0, 2, 0, 0)), VarType::BStr, fails(errc::TypeMismatch)},
      {"I4 to array", Variant::fromI4(1), VarType::VariantArray, fails(errc::TypeMismatch)},
  };
  // SCOPED_TRACE tags every failure in this iteration with the case's label.
  for (const ConversionCase& c : cases) {
    SCOPED_TRACE(c.what);
    expectOutcome(c.from.convertedTo(c.to), c.want);
  }
}

// What a client hands in: a number that is not finite, or a text that names
// one, is no value for any type; the value itself still converts as a
// result does.
TEST(Variant, ArgumentsRefuseNumbersThatAreNotFinite) {
  // The names of values that are not finite are matched after blanks are trimmed and without
  // regard to case, with an optional sign ("\t-INFINITY ", "+Inf"). Every target, text included,
  // is refused with Overflow.
  const double inf = std::numeric_limits<double>::infinity();
  const Variant nonFinite[] = {Variant::fromR8(std::numeric_limits<double>::quiet_NaN()), Variant::fromR8(inf),
                               Variant::fromR8(-inf), Variant::fromDate(inf), Variant::fromBStr(QStringLiteral("nan")),
                               Variant::fromBStr(QStringLiteral("-inf")), Variant::fromBStr(QStringLiteral(" NaN ")),
                               Variant::fromBStr(QStringLiteral("Infinity")),
                               Variant::fromBStr(QStringLiteral("\t-INFINITY ")),
                               Variant::fromBStr(QStringLiteral("+Inf"))};
  for (const Variant& v : nonFinite) {
    for (const VarType to : {VarType::R8, VarType::Date, VarType::I4, VarType::I2, VarType::Bool, VarType::BStr}) {
      SCOPED_TRACE(v.debugText().toStdString() + " to " + varTypeName(to).toStdString());
      expectOutcome(v.convertedArgument(to), fails(errc::Overflow));
    }
  }
  // Only argument conversion refuses infinity; the ordinary conversion to R8 still accepts it.
  EXPECT_TRUE(Variant::fromR8(inf).convertedTo(VarType::R8).ok());
  // "Nancy" begins with "Nan" yet stays text, so only whole names are refused. A finite number as
  // large as -1e300 still converts, to the text "-1E+300".
  const ConversionCase finite[] = {
      {"-1e308 to R8", Variant::fromR8(-1e308), VarType::R8, val(Variant::fromR8(-1e308))},
      {"text to R8", Variant::fromBStr(QStringLiteral("2.5")), VarType::R8, val(Variant::fromR8(2.5))},
      {"R8 to DATE", Variant::fromR8(45000.5), VarType::Date, val(Variant::fromDate(45000.5))},
      {"text stays text", Variant::fromBStr(QStringLiteral("Nancy")), VarType::BStr,
       val(Variant::fromBStr(QStringLiteral("Nancy")))},
      {"-1e300 to text", Variant::fromR8(-1e300), VarType::BStr, val(Variant::fromBStr(QStringLiteral("-1E+300")))},
      {"-1 to BOOL", Variant::fromR8(-1), VarType::Bool, val(Variant::fromBool(true))},
      {"numeric text to BOOL", Variant::fromBStr(QStringLiteral(" 0 ")), VarType::Bool, val(Variant::fromBool(false))},
  };
  for (const ConversionCase& c : finite) {
    SCOPED_TRACE(c.what);
    expectOutcome(c.from.convertedArgument(c.to), c.want);
  }
}

// The codes are the automation type numbers: Empty 0, I2 2, I4 3, R8 5, Date 7, BStr 8, Dispatch 9
// and Bool 11. An array is 0x200C, the array flag 0x2000 combined with the variant code 12.
TEST(Variant, TypeCodesAreTheAutomationCodes) {
  const struct {
    Variant v;
    quint16 code;
  } cases[] = {{Variant(), 0},
               {Variant::fromI2(1), 2},
               {Variant::fromI4(1), 3},
               {Variant::fromR8(1), 5},
               {Variant::fromDate(1), 7},
               {Variant::fromBStr(QStringLiteral("x")), 8},
               {Variant::fromDispatch({}), 9},
               {Variant::fromBool(true), 11},
               {Variant::fromArray(VariantArray(0, 0, 0, 0)), 0x200C}};
  for (const auto& c : cases) {
    EXPECT_EQ(static_cast<quint16>(c.v.type()), c.code);
    // varTypeFromCode must invert type() for each code above.
    EXPECT_EQ(varTypeFromCode(c.code), c.v.type());
  }
  EXPECT_EQ(Variant::fromBool(true).boolValue(), -1);
  EXPECT_EQ(Variant::fromBool(false).boolValue(), 0);
  // Code 4 has no VarType here, so the lookup gives no value.
  EXPECT_FALSE(varTypeFromCode(4).has_value());
}

// The bounds 0..2 and 0..3 make 3 rows of 4 cells, so (2,3) is the last valid cell while (3,0) and
// (0,4) are out of range. The copy made before the second set keeps 1.5, and a cell never set
// reads as Empty.
TEST(Variant, ArrayKeepsItsBoundsAndCopiesByValue) {
  VariantArray a(0, 2, 0, 3);
  ASSERT_TRUE(a.set(2, 3, Variant::fromR8(1.5)).ok());
  EXPECT_EQ(a.set(3, 0, Variant()).error().code, errc::SubscriptOutOfRange);
  EXPECT_EQ(a.at(0, 4).error().code, errc::SubscriptOutOfRange);
  const Variant copy = Variant::fromArray(a);
  ASSERT_TRUE(a.set(2, 3, Variant::fromR8(9.0)).ok());
  EXPECT_EQ(copy.array().at(2, 3).value(), Variant::fromR8(1.5));
  EXPECT_EQ(copy.array().rows().size(), 3u);
  EXPECT_EQ(copy.array().rows()[2].size(), 4u);
  EXPECT_TRUE(copy.array().at(1, 1).value().isEmpty());
}

TEST(Variant, DayNumbersRoundTrip) {
  const QDateTime t(QDate(2026, 12, 15), QTime(6, 0));
  const Variant d = Variant::fromDateTime(t);
  EXPECT_EQ(d.type(), VarType::Date);
  // 46371 counts the whole days; .25 is the six hours as a fraction of a day.
  EXPECT_DOUBLE_EQ(d.date(), 46371.25);
  EXPECT_EQ(dateTimeOfDayNumberValue(d.date()), t);
}

// classic(n) gives the code 0x800A0000 + n: 13 gives 0x800A000D, 91 gives 0x800A005B and 380 gives
// 0x800A017C. The text is "0x" with eight hex digits, a colon and the description; the default
// description for 6 is "Overflow".
TEST(DispatchError, TextCarriesTheCodeInHex) {
  EXPECT_EQ(DispatchError::classic(6).text(), QStringLiteral("0x800A0006: Overflow"));
  EXPECT_EQ(DispatchError::classic(13).code, 0x800A000Du);
  EXPECT_EQ(DispatchError::classic(91).code, 0x800A005Bu);
  EXPECT_EQ(DispatchError::classic(380).code, 0x800A017Cu);
  EXPECT_EQ(DispatchError::classic(5, QStringLiteral("bad colour")).text(), QStringLiteral("0x800A0005: bad colour"));
}
