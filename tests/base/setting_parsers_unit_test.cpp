#include <gtest/gtest.h>

#include <QLocale>
#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "base/setting_parsers.h"

// Readable QString values in failure messages.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk {
namespace {

// Shared separator sets: kPoint's decimal is ".", while under kComma the decimal is "," and "."
// groups, as the "1.000.000" case below shows.
const NumberSeparators kPoint = NumberSeparators::point();
const NumberSeparators kComma = NumberSeparators::comma();

// Only the exact texts False, Falso, Falsch, Faux and 0 give false; empty or blank text gives the
// default; anything else, including FALSE, padded False and 00, gives true.
TEST(ToBoolean, Table) {
  struct Case {
    const char* text;
    bool defaultValue;
    bool expected;
  };
  const Case cases[] = {
      {"", true, true},        {"", false, false},      {"   ", true, true},       {"   ", false, false},
      {"False", true, false},  {"Falso", true, false},  {"Falsch", true, false},   {"Faux", true, false},
      {"0", true, false},      {"false", false, true},  {"FALSE", false, true},    {" False", false, true},
      {"False ", false, true}, {"True", false, true},   {"1", false, true},        {"maybe", false, true},
      {"-1", false, true},     {"00", false, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ToBoolean(QString::fromLatin1(c.text), c.defaultValue), c.expected) << '"' << c.text << '"';
  }
}

// Fractions round half to even (2.5 to 2, 3.5 to 4). ToInteger is held to 16 bits and ToLong to
// 32, and out-of-range values, text that is not a number, or grouping not in threes ("1,00") give
// the default 7. Example: 32767.5 rounds to 32768, which fits ToLong but not ToInteger.
TEST(ToIntegerAndToLong, HalfToEvenAndRange) {
  struct Case {
    const char* text;
    qint16 expected16;
    qint32 expected32;
  };
  // Default 7 for both.
  const Case cases[] = {
      {"50.5", 50, 50},       {"51.5", 52, 52},          {"2.5", 2, 2},         {"3.5", 4, 4},
      {"-2.5", -2, -2},       {"-3.5", -4, -4},          {" 42 ", 42, 42},      {"70000", 7, 70000},
      {"32767", 32767, 32767}, {"-32768", -32768, -32768}, {"32767.5", 7, 32768}, {"2147483647", 7, 2147483647},
      {"2147483648", 7, 7},   {"-2147483648", 7, std::numeric_limits<qint32>::min()},
      {"", 7, 7},             {"   ", 7, 7},             {"abc", 7, 7},         {"12abc", 7, 7},
      {"1E3", 1000, 1000},    {"1,000", 1000, 1000},     {"1,00", 7, 7},        {"+8", 8, 8},
  };
  for (const Case& c : cases) {
    const QString text = QString::fromLatin1(c.text);
    EXPECT_EQ(ToInteger(text, 7, kPoint), c.expected16) << c.text;
    EXPECT_EQ(ToLong(text, 7, kPoint), c.expected32) << c.text;
  }
  // The regional decimal separator is the comma's in a "," locale.
  EXPECT_EQ(ToInteger(QStringLiteral("50,5"), 7, kComma), 50);
  EXPECT_EQ(ToInteger(QStringLiteral("51,5"), 7, kComma), 52);
  // Under the comma set, points are grouping separators in threes, so this reads as one million.
  EXPECT_EQ(ToLong(QStringLiteral("1.000.000"), 7, kComma), 1000000);
  EXPECT_EQ(ToLong(QStringLiteral("2.5"), 7, kComma), 7);  // a point is grouping there, badly placed
}

// Either "." or "," is accepted as the decimal. In the mixed "1.2,5" the earlier point is dropped
// and the comma is the decimal, giving 12.5, and a lone comma is always the decimal, so "1,000"
// reads as 1.0. Signs, exponents, tabs and inner blanks give the default.
TEST(ToDouble, SeparatorWalk) {
  struct Case {
    const char* text;
    double expected;
  };
  const double d = -99.0;  // the default
  const Case cases[] = {
      {"19,6", 19.6}, {"19.6", 19.6}, {"1.2,5", 12.5}, {"1,000", 1.0},   {"25,", 25.0}, {"7", 7.0},
      {" 2.5 ", 2.5}, {"-3", d},      {"1E-05", d},    {"1 2", d},       {"abc", d},    {"", d},
      {"   ", d},     {"+3", d},      {"0.25", 0.25},  {",5", 0.5},      {"\t1", d},
  };
  for (const Case& c : cases) {
    EXPECT_DOUBLE_EQ(ToDouble(QString::fromLatin1(c.text), d), c.expected) << '"' << c.text << '"';
  }
  // A negative dark reference reads back as its default.
  EXPECT_DOUBLE_EQ(ToDouble(QStringLiteral("-19.6"), 19.6), 19.6);
}

// Strict reading under the given separators allows a sign, exponent, surrounding blanks and
// grouping, but groups must be three digits (",100" and "1,0000" fail). Hex, overflow such as
// 1e999, and the other set's decimal give nullopt.
TEST(RegionalNumber, Readings) {
  EXPECT_EQ(readRegionalNumber(QStringLiteral("2.5"), kPoint), 2.5);
  EXPECT_EQ(readRegionalNumber(QStringLiteral("2,5"), kComma), 2.5);
  EXPECT_EQ(readRegionalNumber(QStringLiteral(" -1,234.5e2 "), kPoint), -123450.0);
  EXPECT_EQ(readRegionalNumber(QStringLiteral("1E-05"), kPoint), 1e-05);
  EXPECT_EQ(readRegionalNumber(QStringLiteral("2,5E+16"), kComma), 2.5e16);
  EXPECT_EQ(readRegionalNumber(QStringLiteral(".5"), kPoint), 0.5);
  EXPECT_EQ(readRegionalNumber(QStringLiteral("5."), kPoint), 5.0);
  for (const char* bad : {"", " ", ".", "-", "1e", "1e+", "1 2", "2,5", ",100", "1,0000", "0x10", "1e999", "abc"}) {
    EXPECT_FALSE(readRegionalNumber(QString::fromLatin1(bad), kPoint).has_value()) << bad;
  }
  EXPECT_FALSE(readRegionalNumber(QStringLiteral("2.5"), kComma).has_value());
  // Separators taken from real locales.
  EXPECT_EQ(NumberSeparators::of(QLocale(QLocale::German, QLocale::Germany)).decimal, QLatin1Char(','));
  EXPECT_EQ(NumberSeparators::of(QLocale::c()).decimal, QLatin1Char('.'));
}

// The settings file's numbers, whichever locale wrote them: a lone "." or
// "," is the decimal point under every locale; grouping only where it cannot
// be one.
TEST(StoredNumber, ReadsWhatEveryLocaleWrites) {
  const NumberSeparators french = {QLatin1Char(','), QChar(0x202F)};  // a narrow blank groups
  struct Case {
    const char* text;
    std::optional<double> expected;
  };
  // One kind of separator used once is the decimal, so "1,005" is 1.005; used repeatedly, it
  // groups in threes. With both kinds, the last is the decimal and the earlier ones must group, so
  // "1.234,5" is 1234.5 while "1.5,2.5" and "1234.567,8" fail. Every row must read alike under
  // both readers.
  const Case cases[] = {
      {"10.89", 10.89},       {"10,89", 10.89},        {"-5,5", -5.5},          {" +2.5 ", 2.5},
      {"1,005", 1.005},       {"1.005", 1.005},        {"30", 30.0},            {"2,5E+16", 2.5e16},
      {"1.2345E-05", 1.2345e-05}, {",5", 0.5},         {"5.", 5.0},             {"-.25", -0.25},
      {"1.000.000", 1e6},     {"1,000,000", 1e6},      {"1,234.5", 1234.5},     {"1.234,5", 1234.5},
      {"12.345.678,9", 12345678.9},
      {"1,2,3", std::nullopt},    {"1.23.4", std::nullopt},  {"1,23.4", std::nullopt}, {"1.5,2.5", std::nullopt},
      {"1234.567,8", std::nullopt}, {"3,45,0", std::nullopt}, {"", std::nullopt},       {" ", std::nullopt},
      {".", std::nullopt},        {"-", std::nullopt},       {"1e", std::nullopt},       {"1 2", std::nullopt},
      {"abc", std::nullopt},      {"0x10", std::nullopt},    {"1e999", std::nullopt},    {"2.5x", std::nullopt},
  };
  for (const NumberSeparators& reader : {kPoint, kComma}) {
    for (const Case& c : cases) {
      const std::optional<double> got = readStoredNumber(QString::fromLatin1(c.text), reader);
      EXPECT_EQ(got.has_value(), c.expected.has_value()) << c.text << " read under '" << reader.decimal.toLatin1() << "'";
      if (got && c.expected) {
        EXPECT_DOUBLE_EQ(*got, *c.expected) << c.text;
      }
    }
  }
  // The regional group separator groups where "." and "," cannot.
  EXPECT_EQ(readStoredNumber(QString::fromUtf8("1\u202F000,5"), french), 1000.5);
  EXPECT_FALSE(readStoredNumber(QString::fromUtf8("1\u202F000,5"), kPoint).has_value());
  // Every number text either locale writes reads back as its value under both.
  for (double v : {2.5, -3.0, 9.9, 19.6, 0.0001, 1.2345e-05, 2.5e16, 123456789012345.0, 1.0 / 3.0, -1.5e-300, 1.005}) {
    // The expected value is std::stod of the point-set text, so exact equality requires both
    // writers' texts, read under either set, to land on the same double.
    for (const NumberSeparators& writer : {kPoint, kComma})
      for (const NumberSeparators& reader : {kPoint, kComma})
        EXPECT_EQ(readStoredNumber(numberText(v, writer), reader), std::optional<double>(std::stod(numberText(v, kPoint).toStdString())))
            << numberText(v, writer).toStdString();
  }
}

// Whole readings round half to even after the stored reading (12.5 to 12, 13.5 to 14) and give
// nullopt when the result does not fit the width, as 70000 in 16 bits; storedToLong and
// storedToInteger give the default instead. Stored booleans read a number as nonzero-is-true and
// reject words.
TEST(StoredNumber, WholeReadingsRoundAndFit) {
  EXPECT_EQ(readStoredWholeNumber(QStringLiteral("12.5"), WholeWidth::Bits32, kComma), 12);
  EXPECT_EQ(readStoredWholeNumber(QStringLiteral("13,5"), WholeWidth::Bits32, kPoint), 14);
  EXPECT_EQ(readStoredWholeNumber(QStringLiteral("70000"), WholeWidth::Bits16, kPoint), std::nullopt);
  EXPECT_EQ(storedToLong(QStringLiteral("250000.4"), 7, kComma), 250000);
  EXPECT_EQ(storedToLong(QStringLiteral("lots"), 7, kComma), 7);
  EXPECT_EQ(storedToInteger(QStringLiteral("50,5"), 7, kPoint), 50);
  EXPECT_EQ(storedToInteger(QStringLiteral("   "), 7, kPoint), 7);
  EXPECT_EQ(readStoredBoolean(QStringLiteral("0.5"), kComma), true);
  EXPECT_EQ(readStoredBoolean(QStringLiteral("0,0"), kPoint), false);
  EXPECT_EQ(readStoredBoolean(QStringLiteral("yes"), kPoint), std::nullopt);
}

// Accepts True or False in any letter case, or a number under the separators where zero is false
// and any other value true; unlike ToBoolean, other words and empty text give nullopt.
TEST(StrictBoolean, Readings) {
  EXPECT_EQ(readStrictBoolean(QStringLiteral("True"), kPoint), true);
  EXPECT_EQ(readStrictBoolean(QStringLiteral("tRUE"), kPoint), true);
  EXPECT_EQ(readStrictBoolean(QStringLiteral("FALSE"), kPoint), false);
  EXPECT_EQ(readStrictBoolean(QStringLiteral("0"), kPoint), false);
  EXPECT_EQ(readStrictBoolean(QStringLiteral("-1"), kPoint), true);
  EXPECT_EQ(readStrictBoolean(QStringLiteral("0,5"), kComma), true);
  for (const char* bad : {"", "  ", "yes", "Falsch", "1x"}) {
    EXPECT_FALSE(readStrictBoolean(QString::fromLatin1(bad), kPoint).has_value()) << bad;
  }
}

// Up to 15 significant digits, so 0.1 + 0.2 prints as 0.3 and negative zero as 0. Values below
// 0.0001 use exponent form with a signed two-digit exponent. So do 16-digit whole numbers:
// 123456789012345 stays fixed, but 1e15 and 1234567890123456 (rounded to 15 digits) do not.
TEST(NumberText, PointAndCommaLocales) {
  struct Case {
    double value;
    const char* point;
    const char* comma;
  };
  const Case cases[] = {
      {2.5, "2.5", "2,5"},
      {30, "30", "30"},
      {0, "0", "0"},
      {-0.0, "0", "0"},
      {-3, "-3", "-3"},
      {9.9, "9.9", "9,9"},
      {19.6, "19.6", "19,6"},
      {0.1 + 0.2, "0.3", "0,3"},
      {1e-05, "1E-05", "1E-05"},
      {0.0001, "0.0001", "0,0001"},
      {0.00012345, "0.00012345", "0,00012345"},
      {0.000012345, "1.2345E-05", "1,2345E-05"},
      {2.5e16, "2.5E+16", "2,5E+16"},
      {1e15, "1E+15", "1E+15"},
      {123456789012345.0, "123456789012345", "123456789012345"},
      {1234567890123456.0, "1.23456789012346E+15", "1,23456789012346E+15"},
      {3.14159265358979323, "3.14159265358979", "3,14159265358979"},
      {1.0 / 3.0, "0.333333333333333", "0,333333333333333"},
      {-1.5e-300, "-1.5E-300", "-1,5E-300"},
      {536870910, "536870910", "536870910"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(numberText(c.value, kPoint), QString::fromLatin1(c.point)) << c.point;
    EXPECT_EQ(numberText(c.value, kComma), QString::fromLatin1(c.comma)) << c.comma;
  }
}

// With kWindowPositionDigits the limit is seven significant digits: 1234.56789 rounds to 1234.568,
// and 12345678 needs exponent form, 1.234568E+07.
TEST(NumberText, WindowPositionSevenDigits) {
  EXPECT_EQ(numberText(1234.0, kPoint, kWindowPositionDigits), QStringLiteral("1234"));
  EXPECT_EQ(numberText(1234.56789, kPoint, kWindowPositionDigits), QStringLiteral("1234.568"));
  EXPECT_EQ(numberText(-240.0, kComma, kWindowPositionDigits), QStringLiteral("-240"));
  EXPECT_EQ(numberText(12345678.0, kPoint, kWindowPositionDigits), QStringLiteral("1.234568E+07"));
}

// Compared with the original value rather than a re-read text, so the 15-digit rounding must stay
// within a relative error of 1e-14.
TEST(NumberText, ReadsBackUnderTheSameSeparators) {
  for (double v : {2.5, -0.125, 1e-05, 2.5e16, 19.6, 123456.789, 1.0 / 7.0}) {
    for (const NumberSeparators& s : {kPoint, kComma}) {
      const std::optional<double> back = readRegionalNumber(numberText(v, s), s);
      ASSERT_TRUE(back.has_value()) << v;
      EXPECT_NEAR(*back, v, std::fabs(v) * 1e-14) << v;
    }
  }
}

// Rounding is half to even: 10.5 to 10, 11.5 to 12, -2.5 to -2. booleanText writes the capitalised
// words that ToBoolean and readStrictBoolean read back.
TEST(WholeNumberText, RoundsHalfToEven) {
  EXPECT_EQ(wholeNumberText(10.0), QStringLiteral("10"));
  EXPECT_EQ(wholeNumberText(10.5), QStringLiteral("10"));
  EXPECT_EQ(wholeNumberText(11.5), QStringLiteral("12"));
  EXPECT_EQ(wholeNumberText(-2.5), QStringLiteral("-2"));
  EXPECT_EQ(booleanText(true), QStringLiteral("True"));
  EXPECT_EQ(booleanText(false), QStringLiteral("False"));
}

}  // namespace
}  // namespace vyk
