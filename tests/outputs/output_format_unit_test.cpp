/*
 * Tests the text helpers of the outputs, each against a table of values and expected texts.
 * Numbers are written by pattern with halves rounded away from zero, and fixed-width fields hold
 * one character less than their width, clamping overflow to the largest number of the same sign.
 * Other tests cover separator swaps, state and flag codes, the fifteen-digit plain number form,
 * clock texts, and day numbers counted from 1899-12-30 and converted back. The last test checks
 * output file names and paths. Only the locale test changes process state: it sets a German
 * default locale and puts C back before it ends.
 */
#include <gtest/gtest.h>

#include <random>

#include <QLocale>
#include <cmath>
#include <limits>

#include "base/file_names.h"
#include "outputs/output_format.h"

using namespace vyk;

namespace {

// One row of the pattern table; every row uses '.' as decimal separator.
struct PatternCase {
  double value;
  const char* pattern;
  const char* expected;
};

TEST(FormatNumber, PatternTable) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  // Halves go away from zero (2.5 gives 3, -2.5 gives -3); -0.04 rounds to zero and loses its
  // sign; 1.005 gives 1.01 although its double lies just below the half; integer zeros pad but
  // never cut (123456 stays whole); '%' scales by 100; "#.0" drops the leading zero.
  const PatternCase cases[] = {
      {-5.3, "#0.0", "-5.3"},    {0.35, "0.0", "0.4"},       {2.5, "0", "3"},
      {-2.5, "0", "-3"},         {0.04, "#0.0", "0.0"},      {-0.04, "#0.0", "0.0"},
      {3, "00000", "00003"},     {1000, "00000", "01000"},   {123456, "00000", "123456"},
      {0.35, "0%", "35%"},       {0.355, "0%", "36%"},       {1, "0%", "100%"},
      {21.5, "#0.00", "21.50"},  {1.005, "0.00", "1.01"},    {9.96, "#0.0", "10.0"},
      {45356.5869, "000000.00000", "045356.58690"},
      {0.5, "#.0", ".5"},        {1013.25, "#0.000", "1013.250"},
      {nan, "#0.0", "NaN"},      {inf, "0", "Inf"},          {-inf, "0", "-Inf"},
      {1e20, "0", "100000000000000000000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
        << c.value << " with " << c.pattern;
  }
  // The third argument replaces only the decimal separator.
  EXPECT_EQ(formatNumber(-5.3, QStringLiteral("#0.0"), QLatin1Char(',')), QStringLiteral("-5,3"));
}

struct FieldCase {
  double value;
  const char* pattern;
  int width;
  const char* expected;
};

// The expected texts are one character shorter than the width: 7 gives "  -5.3", six characters,
// and 4 gives " 50". A value that does not fit becomes all nines of its sign with the pattern's
// decimals: -1234.56 in "#0.0" and width 7 has six characters, so "-999.9". Widths 0 and 1 give
// the text unpadded.
TEST(FormatField, RightAlignsAndNeverCutsSignOrLeadingDigits) {
  const FieldCase cases[] = {
      {-5.3, "#0.0", 7, "  -5.3"},
      {50, "0", 4, " 50"},
      {-20, "#0.0", 7, " -20.0"},
      {3, "00000", 6, "00003"},
      {-123.45, "#0.0", 7, "-123.5"},     // exactly six characters
      // Too wide: the largest number of its sign that fits with the
      // pattern's decimals; the format is kept, markers included.
      {-1234.56, "#0.0", 7, "-999.9"},
      {123456.7, "#0.0", 7, "9999.9"},
      {99900, "#0.0", 7, "9999.9"},
      {-123456.7, "#0.0", 7, "-999.9"},
      {1234567, "0", 7, "999999"},
      {1234, "0", 4, "999"},
      {123456, "00000", 6, "99999"},
      {99999, "#0.00", 7, "999.99"},
      // Not a number: the largest of its sign (NaN counts as positive).
      {std::numeric_limits<double>::quiet_NaN(), "#0.0", 7, "9999.9"},
      {std::numeric_limits<double>::infinity(), "0", 4, "999"},
      {-std::numeric_limits<double>::infinity(), "#0.0", 7, "-999.9"},
      {7.5, "#0.0", 0, "7.5"},
      {7.5, "#0.0", 1, "7.5"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(FormatField(c.value, QString::fromLatin1(c.pattern), c.width), QString::fromLatin1(c.expected))
        << c.value << " " << c.pattern << " " << c.width;
  }
}

// Text that reads as a number is formatted like the number; other text is cut to width minus one,
// so "abc" in 3 gives "ab".
TEST(FormatField, NumericTextAndLocaleIndependence) {
  EXPECT_EQ(FormatField(QStringLiteral("2"), QStringLiteral("0"), 2), QStringLiteral("2"));
  EXPECT_EQ(FormatField(QStringLiteral("-5.3"), QStringLiteral("#0.0"), 7), QStringLiteral("  -5.3"));
  EXPECT_EQ(FormatField(QStringLiteral("abc"), QStringLiteral("0"), 3), QStringLiteral("ab"));
  // The process locale does not reach the field.
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(FormatField(-5.3, QStringLiteral("#0.0"), 7), QStringLiteral("  -5.3"));
  // Puts the C locale back so later tests are not affected by the German default.
  QLocale::setDefault(QLocale::c());
}

// Unlike FormatField, the result has exactly the width: padding goes on the left, and cutting
// keeps the left end, so "+12345.67" loses its last two digits.
TEST(FitWidth, PadsOrCutsFromTheRight) {
  EXPECT_EQ(FitWidth(QStringLiteral("+21.50"), 7), QStringLiteral(" +21.50"));
  EXPECT_EQ(FitWidth(QStringLiteral("+12345.67"), 7), QStringLiteral("+12345."));
  EXPECT_EQ(FitWidth(QStringLiteral("abcdefg"), 7), QStringLiteral("abcdefg"));
  EXPECT_EQ(FitWidth(QStringLiteral("abc"), 0), QString());
}

// Every dot becomes a comma, in the time as well as in the number. Only rain level 1 gives flag
// "0"; every other level tested gives "2". Any safe state other than 1 or 2 reads "Unknown".
TEST(SmallHelpers, DotToCommaRainFlagSafeState) {
  EXPECT_EQ(DotToComma(QStringLiteral("14:05:09.25 -5.3")), QStringLiteral("14:05:09,25 -5,3"));
  const struct {
    int level;
    const char* flag;
  } flags[] = {{0, "2"}, {1, "0"}, {2, "2"}, {3, "2"}, {4, "2"}};
  for (const auto& f : flags) EXPECT_EQ(RainFlagCode(f.level), QString::fromLatin1(f.flag)) << f.level;
  EXPECT_EQ(SafeStateText(0), QStringLiteral("Unknown"));
  EXPECT_EQ(SafeStateText(1), QStringLiteral("Safe"));
  EXPECT_EQ(SafeStateText(2), QStringLiteral("Unsafe"));
  EXPECT_EQ(SafeStateText(7), QStringLiteral("Unknown"));
}

TEST(PlainNumber, ShortestTextWithLocaleSeparator) {
  EXPECT_EQ(plainNumber(0.1, QLatin1Char('.')), QStringLiteral("0.1"));
  EXPECT_EQ(plainNumber(-21.4375, QLatin1Char(',')), QStringLiteral("-21,4375"));
  EXPECT_EQ(plainNumber(2000, QLatin1Char('.')), QStringLiteral("2000"));
  // Negative zero is written as a plain "0", without the sign.
  EXPECT_EQ(plainNumber(-0.0, QLatin1Char('.')), QStringLiteral("0"));
  // Large values switch to the exponent form with an upper-case E and a signed exponent.
  EXPECT_EQ(plainNumber(1e20, QLatin1Char('.')), QStringLiteral("1E+20"));
}

// The texts in the files keep their form: where 15 digits end, on an exact
// half of the last digit (rounded away from zero), and where the exponent
// form begins.
TEST(PlainNumber, FifteenDigitsRoundedAsAlways) {
  // A value with more than fifteen integer digits switches to the exponent form: 1e15 already has
  // sixteen, and 9999999999999999 rounds up to sixteen. Small exponents keep two digits, as in
  // "1E-05".
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {114.9171142578125, "114.917114257813"},          // an exact half: up
      {-292412377032120.5, "-292412377032121"},         // and away from zero
      {87192795293521.25, "87192795293521.3"},
      {114.91711425781249, "114.917114257812"},         // just below the half
      {0.30000000000000004, "0.3"},
      {999999999999999.0, "999999999999999"},
      {9999999999999999.0, "1E+16"},                    // rounding reaches a digit more
      {1e15, "1E+15"},
      {0.0001, "0.0001"},
      {0.00001, "1E-05"},
      {-1.5e-300, "-1.5E-300"},
      {5e-324, "4.94065645841247E-324"},
      {1.7976931348623157e308, "1.79769313486232E+308"},
  };
  for (const auto& c : cases) EXPECT_EQ(plainNumber(c.value, QLatin1Char('.')), QString::fromLatin1(c.text)) << c.text;
  EXPECT_EQ(plainNumber(114.9171142578125, QLatin1Char(',')), QStringLiteral("114,917114257813"));

  // Readings of every size, as the locale's formatting writes them.
  std::mt19937_64 random(20261216);
  for (int i = 0; i < 200000; ++i) {
    // Integers from -1000000 to 1000000 scaled by 2 to a power from -40 to 39 are exact doubles,
    // spread over about 24 decimal orders of magnitude.
    const double value = std::ldexp(static_cast<double>(static_cast<qint64>(random() % 2000001) - 1000000),
                                    static_cast<int>(random() % 80) - 40);
    QString expected = QString::number(value, 'g', 15);
    expected.replace(QLatin1Char('e'), QLatin1Char('E'));
    // The reference would write a negative zero as "-0", but plainNumber writes "0".
    if (value == 0) expected = QStringLiteral("0");
    // ASSERT stops at the first mismatch, and 17 significant digits show the exact value that
    // failed.
    ASSERT_EQ(plainNumber(value, QLatin1Char('.')), expected) << qPrintable(QString::number(value, 'g', 17));
  }
}

TEST(ClockTexts, OneReadingGivesDateTimeHundredthsAndDayNumber) {
  // The 257 ms give hundredths ".25", so the hundredths are truncated rather than rounded.
  const QDateTime t(QDate(2024, 3, 5), QTime(14, 5, 9, 257));
  EXPECT_EQ(formatDateDashed(t), QStringLiteral("2024-03-05"));
  EXPECT_EQ(formatTime(t, QLatin1Char(':')), QStringLiteral("14:05:09"));
  EXPECT_EQ(formatTimeHundredths(t, QLatin1Char(':'), QLatin1Char('.')), QStringLiteral("14:05:09.25"));
  EXPECT_EQ(formatDateTime(t, QLatin1Char('.'), QLatin1Char(':')), QStringLiteral("2024.03.05 14:05:09"));
  EXPECT_DOUBLE_EQ(dayNumberOf(QDateTime(QDate(1899, 12, 30), QTime(0, 0))), 0.0);
  EXPECT_DOUBLE_EQ(dayNumberOf(QDateTime(QDate(2024, 3, 5), QTime(18, 0))), 45356.75);
  EXPECT_EQ(dateTimeOfDayNumber(45356.75), QDateTime(QDate(2024, 3, 5), QTime(18, 0)));
  // Whole days and the fraction are split on the sign of the number: -1.25 gives the day before
  // the epoch plus a quarter day, 06:00, rather than 18:00 two days back.
  EXPECT_EQ(dateTimeOfDayNumber(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
  // A NaN day number gives an invalid date and time.
  EXPECT_FALSE(dateTimeOfDayNumber(std::numeric_limits<double>::quiet_NaN()).isValid());
}

TEST(LocaleSeparatorsOf, GermanAndEnglish) {
  const LocaleSeparators de = separatorsOf(QLocale(QLocale::German, QLocale::Germany));
  EXPECT_EQ(de.Decimal, QLatin1Char(','));
  EXPECT_EQ(de.Date, QLatin1Char('.'));
  EXPECT_EQ(de.Time, QLatin1Char(':'));
  const LocaleSeparators us = separatorsOf(QLocale(QLocale::English, QLocale::UnitedStates));
  EXPECT_EQ(us.Decimal, QLatin1Char('.'));
  EXPECT_EQ(us.Date, QLatin1Char('/'));
}

// An empty problem text means the name is accepted; blanks, dot names, separators and line breaks
// are refused.
TEST(FileNames, NamesNotPaths) {
  EXPECT_TRUE(fileNameProblem(QStringLiteral("Vyk_SLD.dat")).isEmpty());
  EXPECT_TRUE(fileNameProblem(QStringLiteral("DATA")).isEmpty());
  for (const char* bad : {"", "  ", "../x.dat", "a/b", "a\\b", "..", ".", "x\ny"}) {
    EXPECT_FALSE(fileNameProblem(QString::fromLatin1(bad)).isEmpty()) << bad;
  }
  EXPECT_EQ(joinOutputPath(QStringLiteral("/data"), QStringLiteral("f")), QStringLiteral("/data/f"));
  // A trailing slash on the folder is not doubled.
  EXPECT_EQ(joinOutputPath(QStringLiteral("/data/"), QStringLiteral("f")), QStringLiteral("/data/f"));
  // An empty folder gives an empty path, not a bare file name.
  EXPECT_EQ(joinOutputPath(QString(), QStringLiteral("f")), QString());
}

}  // namespace
