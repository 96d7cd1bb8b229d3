// The file names a client may write: plain names only.

#include <gtest/gtest.h>

#include "automation/member_values.h"

using namespace vyk::automation;

// A name counts as plain when plainFileNameProblem returns an empty optional. So the empty name
// and a dot inside a name pass, while any slash or backslash, a parent step such as "..", a
// newline or DEL (0x7F) is reported as a problem.
TEST(PlainFileName, RefusesSeparatorsParentsAndControlCharacters) {
  const struct {
    QString name;
    bool plain;
  } cases[] = {
      {QString(), true},
      {QStringLiteral("night 2026-12-15"), true},
      {QStringLiteral("a.b"), true},
      {QStringLiteral("../night"), false},
      {QStringLiteral(".."), false},
      {QStringLiteral("sub/night"), false},
      {QStringLiteral("sub\\night"), false},
      {QStringLiteral("night\n"), false},
      {QStringLiteral("ni") + QChar(0x7F) + QStringLiteral("ght"), false},
  };
  for (const auto& c : cases) EXPECT_EQ(!plainFileNameProblem(c.name).has_value(), c.plain) << qPrintable(c.name);
}
