/*
 * Checks ComIndicator's call counter, which shows 0 after 9999, its period text in whole seconds
 * taken from millisecond clock values, and UsersLookFor's choice of look from a client count and
 * its change.
 */
#include <gtest/gtest.h>

#include "automation/com_indicator.h"

using namespace vyk::automation;

TEST(ComIndicator, CallCountWrapsAfter9999) {
  struct Case {
    qint32 before;
    const char* shown;
  };
  // The wrap comes on the call after 9999: a count of 9999 gives "0". countCall both returns the
  // new count as text and stores it.
  const Case cases[] = {{0, "1"}, {41, "42"}, {9998, "9999"}, {9999, "0"}};
  for (const Case& c : cases) {
    ComIndicator com{c.before, 0};
    EXPECT_EQ(com.countCall(), QString::fromLatin1(c.shown)) << c.before;
    EXPECT_EQ(com.ComCallCount, QString::fromLatin1(c.shown).toInt()) << c.before;
  }
}

TEST(ComIndicator, PeriodInWholeSecondsStartsAgain) {
  struct Case {
    double start, now;
    const char* shown;
  };
  // Times are in milliseconds and whole seconds are truncated: 13500 - 1000 = 12500 shows "12s",
  // and 999 ms shows "0s".
  const Case cases[] = {{1000, 13500, "12s"}, {1000, 1999, "0s"}, {0, 60000, "60s"}, {5000, 5000, "0s"}};
  for (const Case& c : cases) {
    ComIndicator com{3, c.start};
    EXPECT_EQ(com.takePeriod(c.now), QString::fromLatin1(c.shown)) << c.start << " " << c.now;
    EXPECT_EQ(com.ComPeriodStart, c.now);
    EXPECT_EQ(com.ComCallCount, 3) << "the period leaves the count alone";
  }
  ComIndicator com{17, 100};
  com.restart(2500);
  EXPECT_EQ(com.ComCallCount, 0);
  EXPECT_EQ(com.ComPeriodStart, 2500);
}

TEST(ComIndicator, WhatAChangeOfTheClientsCountShows) {
  struct Case {
    qint32 count, delta;
    UsersLook look;
  };
  // FirstClient comes only from {1, +1} and NoClient only from {0, -1}. Every other change keeps
  // the label only.
  const Case cases[] = {
      {1, +1, UsersLook::FirstClient}, {2, +1, UsersLook::LabelOnly}, {1, -1, UsersLook::LabelOnly},
      {0, -1, UsersLook::NoClient},    {3, -1, UsersLook::LabelOnly},
  };
  for (const Case& c : cases) EXPECT_EQ(UsersLookFor(c.count, c.delta), c.look) << c.count << " " << c.delta;
}
