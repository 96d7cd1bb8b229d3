/*
 * Checks that buildAppTitle pads the minor version to two digits and the revision to three.
 */
#include <gtest/gtest.h>

#include "shell/app_title.h"

TEST(AppTitle, PadsMinorAndRevision) {
  EXPECT_EQ(vyk::buildAppTitle(1, 5, 7), QStringLiteral("Vyk_Nimbrel (v1.05.007)"));
  EXPECT_EQ(vyk::buildAppTitle(2, 12, 345), QStringLiteral("Vyk_Nimbrel (v2.12.345)"));
}
