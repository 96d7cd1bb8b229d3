// The test programs' main(): windows on the offscreen platform, sounds on the
// dummy audio driver, and a fresh temporary HOME and XDG folders per test.
// Built twice: with VYK_TEST_WIDGETS for the window tests (a QApplication),
// without it for the unit tests (a QCoreApplication, no widgets linked).

#include <gtest/gtest.h>

#include <cstdlib>
#ifdef VYK_TEST_WIDGETS
#include <QApplication>
using TestApplication = QApplication;
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

#include "tests/support/test_env.h"

namespace {
class FreshEnvironment : public ::testing::EmptyTestEventListener {
  void OnTestStart(const ::testing::TestInfo&) override { vyk::test::setUpTestEnvironment(); }
  void OnTestEnd(const ::testing::TestInfo&) override { vyk::test::tearDownTestEnvironment(); }
};
}  // namespace

int main(int argc, char** argv) {
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::setenv("LC_NUMERIC", "C", 0);
  ::testing::InitGoogleTest(&argc, argv);
  // Listing the cases (CTest's discovery of the integration cases, one
  // program after the other before any test runs) needs no application and
  // no folders: only the names.
  if (GTEST_FLAG_GET(list_tests)) return RUN_ALL_TESTS();
  // Qt's own folders of this process must not reach the real HOME either.
  vyk::test::setUpTestEnvironment();
  TestApplication app(argc, argv);
  ::testing::UnitTest::GetInstance()->listeners().Append(new FreshEnvironment);
  return RUN_ALL_TESTS();
}
