/*
 * Checks the version texts: the minor number is padded to two digits and the revision to three, so
 * 1, 5, 7 gives 1.05.007, while the major number keeps its own width (12.10.005).
 */
#include <gtest/gtest.h>

#include "base/app_title.h"

TEST(AppTitle, PadsMinorAndRevision) {
  EXPECT_EQ(vyk::buildAppTitle(1, 5, 7), QStringLiteral("Vyk_Nimbrel (v1.05.007)"));
  EXPECT_EQ(vyk::buildAppTitle(2, 12, 345), QStringLiteral("Vyk_Nimbrel (v2.12.345)"));
}

TEST(AppTitle, AboutVersionText) {
  struct Case {
    int major, minor, revision;
    const char* text;
  };
  for (const Case& c : {Case{1, 5, 7, "Version 1.05.007"}, Case{9, 4, 0, "Version 9.04.000"},
                        Case{12, 10, 5, "Version 12.10.005"}})
    EXPECT_EQ(vyk::aboutVersionText(c.major, c.minor, c.revision), QString::fromLatin1(c.text)) << c.text;
}
