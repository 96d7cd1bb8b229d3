#pragma once
// A window test whose point is the real window: where it stands on a screen
// of a given size, where a click lands, where the focus goes. Its body runs
// again in a child process of the same test program whose windows go to an
// X server of the test's own (Xvfb, x_server.h) instead of the offscreen
// platform the other tests use:
//
//   TEST(Suite, Case) {
//     if (!vyk::test::onXDisplay()) return vyk::test::runOnXDisplay(QSize(1024, 600));
//     ... the body, on the X server
//   }
//
// The parent starts the server, runs the child with --gtest_filter set to
// this one case, passes the child's output on and fails when the child
// fails (or does not end in time). The child gets fresh folders of its own,
// as every test does.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QSize>
#include <QString>
#include <cstdio>

#include "tests/support/x_server.h"

namespace vyk::test {

// Set in the child's environment; the test main then puts its windows on
// the display DISPLAY names.
inline constexpr const char* kOnXDisplayVariable = "VYK_TEST_ON_X_DISPLAY";

// True in the child, where the body runs on the X server.
inline bool onXDisplay() { return qEnvironmentVariableIsSet(kOnXDisplayVariable); }

// Runs the current case in a child on a new X server whose screen is
// `screen` large. A case that outlasts `timeoutMs` is ended and fails.
inline void runOnXDisplay(QSize screen, int timeoutMs = 240000) {
  XServer x(30000, screen);
  ASSERT_TRUE(x.ok()) << "no X server: " << qPrintable(x.error());
  const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
  const QString filter = QStringLiteral("--gtest_filter=%1.%2")
                             .arg(QString::fromLatin1(info->test_suite_name()), QString::fromLatin1(info->name()));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QString::fromLatin1(kOnXDisplayVariable), QStringLiteral("1"));
  env.insert(QStringLiteral("DISPLAY"), x.display());
  env.remove(QStringLiteral("XAUTHORITY"));
  env.remove(QStringLiteral("WAYLAND_DISPLAY"));
  QProcess child;
  child.setProcessEnvironment(env);
  child.setProcessChannelMode(QProcess::MergedChannels);
  child.start(QCoreApplication::applicationFilePath(), {filter});
  ASSERT_TRUE(child.waitForStarted(30000)) << qPrintable(child.errorString());
  const bool ended = child.waitForFinished(timeoutMs);
  if (!ended) {
    child.kill();
    child.waitForFinished(10000);
  }
  const QByteArray output = child.readAll();
  std::fwrite(output.constData(), 1, static_cast<std::size_t>(output.size()), stdout);
  std::fflush(stdout);
  ASSERT_TRUE(ended) << "the case on the X server did not end within " << timeoutMs << " ms";
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit) << "the case on the X server crashed";
  EXPECT_EQ(child.exitCode(), 0) << "the case failed on the X server (its output is above)";
  EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << "the case did not run on the X server";
}

}  // namespace vyk::test
