// The loader's small rules: the time-out field, the progress caption, the
// version reply, the window caption and the progress bar's geometry.

#include <gtest/gtest.h>

#include "fwloader/core/loader_fields.h"
#include "fwloader/core/progress_geometry.h"
#include "fwloader/core/version_reply.h"

using namespace vyk::fwloader;

namespace {

// Text that parses to a number between 2000 and 60000 is kept as typed. Anything lower, empty or
// not a number shows 2000, and anything higher shows 60000, so "1e9" becomes 60000. "3000.6" is
// kept as text, but its milliseconds round to 3001.
TEST(TimeoutField, ClampsEveryTextItIsGiven) {
  struct Case {
    const char* typed;
    const char* shown;
    int ms;
  };
  const Case cases[] = {
      {"10000", "10000", 10000},  {"5", "2000", 2000},         // 5 typed over a selected 10000
      {"70000", "60000", 60000},  {"60001", "60000", 60000},   // pasted
      {"60000", "60000", 60000},  {"2000", "2000", 2000},
      {"1999", "2000", 2000},     {"", "2000", 2000},
      {"abc", "2000", 2000},      {"-5", "2000", 2000},
      {"12x", "2000", 2000},      {"nan", "2000", 2000},
      {"1e9", "60000", 60000},    {"3000.6", "3000.6", 3001},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(clampTimeoutText(QString::fromLatin1(c.typed)), QString::fromLatin1(c.shown)) << c.typed;
    EXPECT_EQ(timeoutMilliseconds(QString::fromLatin1(c.typed)), c.ms) << c.typed;
  }
}

// indexB 210 of a halfLength of 500 shows 42%, 499 of 500 shows 100%, and 1 of 200 shows 1%.
// Seconds are the milliseconds over 1000 with three decimals and the locale's decimal mark,
// without grouping, so 1234567 ms in German is "1234,567".
TEST(ProgressText, PercentFourBlanksAndSecondsInTheLocale) {
  const QLocale c = QLocale::c();
  const QLocale german(QLocale::German, QLocale::Germany);
  struct Case {
    int indexB, halfLength;
    double ms;
    QLocale locale;
    const char* text;
  };
  const Case cases[] = {
      {0, 500, 0, c, "0%    0.000s"},
      {210, 500, 12345, c, "42%    12.345s"},
      {210, 500, 12345, german, "42%    12,345s"},
      {499, 500, 61000, c, "100%    61.000s"},  // the last byte of 1000
      {1, 200, 7, c, "1%    0.007s"},           // 0.5 % rounds up
      {4095, 4096, 1234567, german, "100%    1234,567s"},  // no thousands separator
  };
  for (const Case& k : cases)
    EXPECT_EQ(progressText(k.indexB, k.halfLength, k.ms, k.locale), QString::fromLatin1(k.text)) << k.text;
}

// The version code is the digits around the point, with the part after it taken as two digits. So
// 5.71 gives 571 and 5.7 gives 507, surrounding blanks are ignored, and any other text gives 0.
// 572 counts as a self-resetting unit; 571 and 0 do not.
TEST(VersionReply, CodeOfTheVersionText) {
  struct Case {
    const char* text;
    int code;
  };
  const Case cases[] = {{"5.71", 571}, {"5.72", 572}, {"6.00", 600}, {" 5.82 ", 582}, {"5.7", 507},
                        {"x.71", 0},   {"5.x1", 0},   {"5", 0},      {"", 0},         {"?ERR?", 0}};
  for (const Case& c : cases) EXPECT_EQ(versionCode(QString::fromLatin1(c.text)), c.code) << c.text;
  EXPECT_FALSE(unitResetsItself(571));
  EXPECT_TRUE(unitResetsItself(572));
  EXPECT_FALSE(unitResetsItself(0));
}

// The reader sees one character at a time. A new "!V" restarts a block that lost characters, only
// the first complete block is kept, other blocks such as "!K" are skipped, and a block cut short
// is never reported as received.
TEST(VersionReply, FoundOneCharacterAtATimeAmongOtherBytes) {
  // The block end "!\x11" plus 13 blanks, used here as a tail after a block.
  const std::string end = std::string("!\x11") + std::string(13, ' ');
  struct Case {
    const char* what;
    std::string stream;
    bool received;
    int code;
  };
  const Case cases[] = {
      {"plain", "!V         5.72" + end, true, 572},
      {"older", "!V         5.71" + end, true, 571},
      {"noise and another block first", "\x03x" + end + "!V         5.80", true, 580},
      {"a block that lost characters", "!V  5!V         5.73", true, 573},
      {"not a number", "!V        ?ERR?", true, 0},
      {"cut short", "!V         5.7", false, 0},
      {"no version block", "!K0042         " + end, false, 0},
      {"only the first counts", "!V         5.71!V         5.90", true, 571},
  };
  for (const Case& c : cases) {
    VersionReader r;
    for (char ch : c.stream) r.feed(ch);
    EXPECT_EQ(r.received(), c.received) << c.what;
    EXPECT_EQ(r.code(), c.code) << c.what;
  }
}

// The minor number is padded to two digits and the revision to three.
TEST(LoaderTitle, VersionWithTwoAndThreeDigits) {
  EXPECT_EQ(loaderTitle(2, 22, 5), QStringLiteral("Autoreset KEP File Loader (v2.22.005)"));
  EXPECT_EQ(loaderTitle(1, 5, 7), QStringLiteral("Autoreset KEP File Loader (v1.05.007)"));
}

// The fill is width×value/(Max−Min), rounded half to even and kept between 0 and width. For
// example, 1/3 of 200 is 66.7, giving 67; 2.5 gives 2; a negative value gives 0; and Max = Min
// gives no value at all. A 13-high caption sits at 3 in a 20-high bar and at -1 in a 10-high bar.
TEST(ProgressGeometry, FillWidthAndCaptionTop) {
  struct Case {
    int width;
    qint32 value, min, max;
    std::optional<int> fill;
  };
  const Case cases[] = {
      {200, 50, 0, 100, 100},  // half: columns 0..99
      {200, 0, 1, 499, 0},     // none
      {200, 499, 1, 499, 200}, // 499/498 of the width, cut at the edge
      {200, 100, 0, 100, 200},
      {200, 5, 5, 5, std::nullopt},  // Max = Min: no bar, no division
      {200, -10, 0, 100, 0},
      {200, 1, 0, 3, 67},
      {5, 1, 0, 2, 2},         // 2.5: halves to even
      {7, 1, 0, 2, 4},         // 3.5
      {1000, 2000000000, -2000000000, 2000000000, 500},  // no overflow
  };
  for (const Case& c : cases)
    EXPECT_EQ(progressFillWidth(c.width, c.value, c.min, c.max), c.fill)
        << c.width << " " << c.value << " " << c.min << " " << c.max;
  EXPECT_EQ(captionTop(20, 13), 3);
  EXPECT_EQ(captionTop(10, 13), -1);
}

}  // namespace
