// The numeric entry field's rules without a widget: key filter, cut, parse
// and value-to-text. Most tables run twice, once with "." as the decimal and
// "," as the thousands separator, once the other way round; the cases are
// written with "." and "," and translated.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/regional_separators.h"
#include "base/vyk_get_number_logic.h"

using vyk::NumberLimits;
using vyk::NumberSeparators;

namespace {

const NumberSeparators kDot{u'.', u','};
const NumberSeparators kComma{u',', u'.'};

// "." stands for the decimal separator and "," for the thousands separator.
QString loc(const char* text, const NumberSeparators& s) {
  QString out = QString::fromUtf8(text);
  for (QChar& c : out) {
    if (c == u'.') c = s.decimal;
    else if (c == u',') c = s.thousands;
  }
  return out;
}

int keyOf(char c, const NumberSeparators& s) {
  if (c == '.') return s.decimal.unicode();
  if (c == ',') return s.thousands.unicode();
  return static_cast<unsigned char>(c);
}

NumberLimits limits(int before, int after, bool negative = false) { return {before, after, negative}; }

// A field as the pure rules see it: typing goes through the filter, the
// accepted key replaces the selection, then the text is cut and the caret
// clamped, as the widget does.
struct Field {
  QString text;
  int caret = 0;
  int selLength = 0;
};

Field type(Field f, const char* keys, const NumberLimits& lim, const NumberSeparators& s) {
  for (const char* k = keys; *k; ++k) {
    const int key = keyOf(*k, s);
    if (vyk::filterNumberKey(key, f.text, f.caret, f.selLength, lim, s) == 0) continue;
    if (key == vyk::kKeyBackspace) {
      if (f.selLength > 0) f.text.remove(f.caret, f.selLength);
      else if (f.caret > 0) f.text.remove(--f.caret, 1);
    } else {
      f.text.remove(f.caret, f.selLength);
      f.text.insert(f.caret, QChar(key));
      ++f.caret;
    }
    f.selLength = 0;
    f.text = vyk::cutNumberText(f.text, lim, s);
    f.caret = std::min(f.caret, static_cast<int>(f.text.size()));
  }
  return f;
}

class GetNumberRules : public ::testing::TestWithParam<NumberSeparators> {};
INSTANTIATE_TEST_SUITE_P(Separators, GetNumberRules, ::testing::Values(kDot, kComma),
                         [](const auto& info) {
                           return info.param.decimal == u'.' ? std::string("DecimalPoint")
                                                             : std::string("DecimalComma");
                         });

// --- key filter ------------------------------------------------------------

struct KeyCase {
  const char* text;
  int caret;
  int selLength;
  char key;
  NumberLimits lim;
  bool accepted;
};

TEST_P(GetNumberRules, KeyFilter) {
  const NumberSeparators s = GetParam();
  const NumberLimits d = limits(3, 2);
  const NumberLimits neg = limits(3, 2, true);
  const KeyCase cases[] = {
      {"", 0, 0, '1', d, true},
      {"123", 3, 0, '4', d, true},    // one too many passes; the cut drops it
      {"1234", 4, 0, '5', d, false},  // above the limit
      {"123", 0, 0, '9', d, true},
      {"123.5", 0, 0, '9', d, true},  // separator at 4: not above 3 + 1
      {"1234.5", 0, 0, '9', d, false},
      {"1.55", 2, 0, '7', d, true},   // right after the separator
      {"1.55", 4, 0, '7', d, true},   // 4 - 4 is not above 2
      {"123.45", 6, 0, '7', d, true},
      {"123.456", 7, 0, '7', d, false},
      {"1234.56", 0, 2, '7', d, true},  // a selection always takes a digit
      {"", 0, 0, '-', neg, true},
      {"12", 0, 0, '-', neg, true},
      {"12", 1, 0, '-', neg, false},  // only at the start
      {"-12", 0, 0, '-', neg, false},  // only once
      {"", 0, 0, '-', d, false},      // negatives not allowed
      {"12", 2, 0, '.', d, true},
      {"12.5", 4, 0, '.', d, false},  // a second separator
      {"12.5", 0, 4, '.', d, true},   // the whole text selected
      {"12.5", 0, 1, '.', d, false},  // selection of one character
      {"12.5", 2, 2, '.', d, false},  // selection starting at the separator
      {"12", 2, 0, '.', limits(3, 0), false},  // no decimals
      {"12", 2, 0, ',', d, false},  // thousands separator
      {"12", 2, 0, 'a', d, false},
      {"12", 2, 0, ' ', d, false},
      {"12", 2, 0, '\r', d, false},  // Enter
      {"12", 2, 0, '\t', d, false},
      {"12", 2, 0, 22, d, false},  // Ctrl+V
      {"12", 2, 0, 3, d, false},   // Ctrl+C
      {"12", 2, 0, 8, d, true},    // Backspace
      {"", 0, 0, 8, d, true},
  };
  for (const KeyCase& c : cases) {
    const int key = keyOf(c.key, s);
    const int got = vyk::filterNumberKey(key, loc(c.text, s), c.caret, c.selLength, c.lim, s);
    EXPECT_EQ(got, c.accepted ? key : 0)
        << "text '" << c.text << "' caret " << c.caret << " sel " << c.selLength << " key "
        << int(c.key);
  }
}

TEST(GetNumberKeyFilter, OtherSetsSeparatorIsRefused) {
  EXPECT_EQ(vyk::filterNumberKey('.', "2", 1, 0, limits(3, 2), kComma), 0);
  EXPECT_EQ(vyk::filterNumberKey(',', "2", 1, 0, limits(3, 2), kComma), ',');
  EXPECT_EQ(vyk::filterNumberKey(',', "2", 1, 0, limits(3, 2), kDot), 0);
}

// --- typing: filter and cut together -----------------------------------------

struct TypeCase {
  const char* start;
  int caret;
  int selLength;
  const char* keys;
  NumberLimits lim;
  const char* expected;
  int expectedCaret;
};

TEST_P(GetNumberRules, Typing) {
  const NumberSeparators s = GetParam();
  const NumberLimits d = limits(3, 2);
  const TypeCase cases[] = {
      {"", 0, 0, "1234", d, "123", 3},
      {"", 0, 0, "1,2,3,4", d, "123", 3},
      {"123", 0, 0, "9", d, "912", 1},
      {"1.55", 2, 0, "7", d, "1.75", 3},  // three decimals for a moment
      {"1.55", 4, 0, "7", d, "1.55", 4},
      {"", 0, 0, "12.345", d, "12.34", 5},
      {"", 0, 0, "1.2.3", d, "1.23", 4},
      {"", 0, 0, "-12.5", limits(3, 2, true), "-12.5", 5},
      {"", 0, 0, "5-", limits(3, 2, true), "5", 1},
      {"", 0, 0, "-5", d, "5", 1},
      {"", 0, 0, "2.5", limits(2, 0), "25", 2},
      {"12.5", 0, 4, ".7", d, ".7", 2},
      {"12.5", 4, 0, "\b\b9", d, "129", 3},
      {"", 0, 0, "12a b\r", d, "12", 2},
  };
  for (const TypeCase& c : cases) {
    const Field f = type({loc(c.start, s), c.caret, c.selLength}, c.keys, c.lim, s);
    EXPECT_EQ(f.text, loc(c.expected, s)) << "start '" << c.start << "' keys '" << c.keys << "'";
    EXPECT_EQ(f.caret, c.expectedCaret) << "start '" << c.start << "' keys '" << c.keys << "'";
  }
}

// --- the change handler's cut --------------------------------------------------

struct CutCase {
  const char* text;
  NumberLimits lim;
  const char* expected;
};

TEST_P(GetNumberRules, Cut) {
  const NumberSeparators s = GetParam();
  const NumberLimits d = limits(3, 2);
  const CutCase cases[] = {
      {"", d, ""},
      {"123", d, "123"},
      {"1234", d, "123"},
      {"1.555", d, "1.55"},      // never rounded
      {"1234.5", d, "123.5"},    // integer part above 999: first three digits
      {"12.50", d, "12.50"},
      {"-1234", limits(3, 2, true), "-123"},
      {"-1234.5", limits(3, 2, true), "-1234.5"},  // never above the maximum
      {"2.5", limits(2, 0), "2."},                 // the separator stays
      {"99.999", limits(2, 2), "99.99"},
      {"120", limits(2, 2), "12"},                 // typed text keeps the cut rule
  };
  for (const CutCase& c : cases)
    EXPECT_EQ(vyk::cutNumberText(loc(c.text, s), c.lim, s), loc(c.expected, s)) << c.text;
}

// --- ParseNumber -------------------------------------------------------------------

TEST_P(GetNumberRules, ParseNumber) {
  const NumberSeparators s = GetParam();
  const struct {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},       {"abc", 0},      {"-", 0},         {".", 0},
      {"12.5", 12.5}, {"-3.25", -3.25}, {"12.", 12},     {".5", 0.5},
      {"  7", 7},    {"5abc", 5},     {"1,23.5", 123.5}, {"1,2,3", 123},
      {"2.5.7", 2.5}, {"+4", 4},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(vyk::ParseNumber(loc(c.text, s), s), c.value) << c.text;
}

TEST(GetNumberParse, ReadsAnExponent) {
  EXPECT_DOUBLE_EQ(vyk::ParseNumber("1E3", kDot), 1000);
  EXPECT_DOUBLE_EQ(vyk::ParseNumber("1,5E-2", kComma), 0.015);
  EXPECT_DOUBLE_EQ(vyk::ParseNumber("2E", kDot), 2);
}

// Short texts are read from a small buffer; long ones, and numbers out of the
// range of a double, by the string reading. Both give the same values.
TEST_P(GetNumberRules, ParseNumberAtTheEdgesOfTheShortReading) {
  const NumberSeparators s = GetParam();
  const QString spaces(70, u' ');
  const struct {
    QString text;
    double value;
  } cases[] = {
      {spaces + loc("12.5", s), 12.5},
      {QStringLiteral("1") + QString(80, u'0'), 1e80},
      {loc("1.5", s) + QString(80, u'7'), 1.5 + 7.0 / 90},
      {QString(63, u'9'), 999999999999999999999999999999999999999999999999999999999999999.0},
      {QStringLiteral("1e999"), 0},
      {QStringLiteral("1e-999"), 0},
      {loc("+.5", s), 0.5},
      {QStringLiteral("+-1"), 0},
      {QStringLiteral("-0"), 0},
      {QStringLiteral("12") + QChar(0x00B7) + QStringLiteral("5"), 12},  // a middle dot ends the number
      {QChar(0x0663) + QStringLiteral("4"), 0},                          // no digit but 0 to 9
      {QStringLiteral("3") + QChar(0x0663), 3},
      {QStringLiteral("7") + QChar(u'\0') + QStringLiteral("1"), 7},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(vyk::ParseNumber(c.text, s), c.value) << c.text.toStdString();
}

// --- value to text -----------------------------------------------------------------

TEST_P(GetNumberRules, NumberToTextIsFixedPoint) {
  const NumberSeparators s = GetParam();
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0, "0"},
      {-0.0, "0"},
      {2.5, "2.5"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.3"},  // 15 significant digits
      {1.0 / 3, "0.333333333333333"},
      {123456789.123456789, "123456789.123457"},
      {1e15, "1000000000000000"},
      {1.5e-5, "0.000015"},
      {-1e-7, "-0.0000001"},
      {1234567, "1234567"},  // no grouping
  };
  for (const auto& c : cases) EXPECT_EQ(vyk::numberToText(c.value, s), loc(c.text, s)) << c.value;
}

struct ValueCase {
  double value;
  NumberLimits lim;
  const char* text;   // after the cut
  double readBack;
};

TEST_P(GetNumberRules, ValueWrittenThenCut) {
  const NumberSeparators s = GetParam();
  const double inf = std::numeric_limits<double>::infinity();
  const ValueCase cases[] = {
      {2.567, limits(3, 2), "2.56", 2.56},
      {2.5, limits(3, 2), "2.5", 2.5},
      {0, limits(3, 2), "0", 0},
      {999.999, limits(3, 2), "999.99", 999.99},
      // More whole digits than the field holds: cut to its leading digits,
      // never rounded, never the largest value that fits.
      {120, limits(2, 0), "12", 12},
      {120, limits(2, 2), "12", 12},
      {-120, limits(2, 0, true), "-12", -12},
      {25, limits(1, 0), "2", 2},
      {250, limits(2, 0), "25", 25},
      {150, limits(2, 0, true), "15", 15},
      {-1234, limits(3, 0, true), "-123", -123},
      {5000, limits(3, 0), "500", 500},
      {199.96, limits(2, 1), "19.9", 19.9},  // the decimals that follow are kept, cut too
      {99.99999999999999, limits(2, 2), "10", 10},  // written as 100 (15 digits), then cut
      // A negative number with a decimal part keeps its whole part.
      {-123.45, limits(2, 1, true), "-123.4", -123.4},
      // No digits to keep: the largest value that fits, with its sign.
      {1e20, limits(3, 2), "999.99", 999.99},
      {-1e308, limits(2, 1, true), "-99.9", -99.9},
      {inf, limits(3, 2), "999.99", 999.99},
      {999999999999999, limits(3, 0), "999", 999},  // 15 digits: still cut
      // Only typing is refused a minus: a written negative keeps its sign.
      {-5, limits(3, 2), "-5", -5},
      {-5, limits(3, 2, true), "-5", -5},
      {-120, limits(2, 0), "-12", -12},
      // Exponent-sized values are written out in fixed point before the cut.
      {0.00001, limits(3, 5), "0.00001", 0.00001},
      {0.00001, limits(3, 2), "0.00", 0},
      {-1.5e-5, limits(3, 6, true), "-0.000015", -0.000015},
      // No decimals: the separator stays behind.
      {2.5, limits(3, 0), "2.", 2},
      {std::nan(""), limits(3, 2), "0", 0},
  };
  for (const ValueCase& c : cases) {
    const QString written = vyk::valueToText(c.value, c.lim, QString(), s);
    const QString shown = vyk::cutNumberText(written, c.lim, s);
    EXPECT_EQ(shown, loc(c.text, s)) << c.value;
    EXPECT_DOUBLE_EQ(vyk::ParseNumber(shown, s), c.readBack) << c.value;
  }
}

TEST(GetNumberValueToText, CommaLocaleWritesAndReadsBack) {
  const QString text = vyk::cutNumberText(vyk::valueToText(2.5, limits(3, 2), {}, kComma), limits(3, 2), kComma);
  EXPECT_EQ(text, QStringLiteral("2,5"));
  EXPECT_DOUBLE_EQ(vyk::ParseNumber(text, kComma), 2.5);
}

// --- display format -----------------------------------------------------------------

TEST(GetNumberFormat, SimplePatterns) {
  const struct {
    double value;
    const char* pattern;
    const NumberSeparators& s;
    const char* text;
  } cases[] = {
      {2.5, "0.00", kDot, "2.50"},
      {2.5, "0.00", kComma, "2,50"},
      {1234.56, "#,##0.0", kDot, "1,234.6"},
      {1234.56, "#,##0.0", kComma, "1.234,6"},
      {0.5, "#.##", kDot, ".5"},
      {7, "000", kDot, "007"},
      {-0.4, "0", kDot, "0"},
      {-2.26, "0.0", kDot, "-2.3"},
      {5, "0 C", kDot, "5 C"},
      {2.5, "text", kDot, "2.5"},  // no placeholder: default form
  };
  for (const auto& c : cases)
    EXPECT_EQ(vyk::formatByPattern(c.value, QString::fromUtf8(c.pattern), c.s), QString::fromUtf8(c.text))
        << c.value << " " << c.pattern;
}

TEST(GetNumberValueToText, UsesTheDisplayFormatWhenSet) {
  EXPECT_EQ(vyk::valueToText(2.5, limits(3, 2), QStringLiteral("0.00"), kDot), QStringLiteral("2.50"));
  EXPECT_EQ(vyk::valueToText(2.5, limits(3, 2), QStringLiteral("   "), kDot), QStringLiteral("2.5"));
  // Whole, before the cut.
  EXPECT_EQ(vyk::valueToText(1200, limits(3, 2), QStringLiteral("0.00"), kDot), QStringLiteral("1200.00"));
}

// --- regional separators ---------------------------------------------------------------

TEST(RegionalSeparators, OneCharacterOrTheDefault) {
  EXPECT_EQ(vyk::separatorOrDefault(QStringLiteral(","), u'.'), QStringLiteral(","));
  EXPECT_EQ(vyk::separatorOrDefault(QString(), u'.'), QStringLiteral("."));
  EXPECT_EQ(vyk::separatorOrDefault(QStringLiteral("..."), u'.'), QStringLiteral("."));
  EXPECT_EQ(vyk::separatorOrDefault(QStringLiteral("\u00a0\u00a0"), u','), QStringLiteral(","));
  EXPECT_EQ(vyk::GetDecimalSeparator().size(), 1);
  EXPECT_EQ(vyk::GetThousandsSeparator().size(), 1);
}

}  // namespace
