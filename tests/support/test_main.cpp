// The test programs' main(): windows on the offscreen platform (on the X
// server DISPLAY names, in the child of a case that runs on one: see
// on_x_display.h), sounds on the dummy audio driver, and a fresh temporary
// HOME and XDG folders per test.
// Built three times: with VYK_TEST_WIDGETS for the window tests (a
// QApplication), with VYK_TEST_GUI for core tests that draw pictures (a
// QGuiApplication: text needs its fonts; still no widgets), without either
// for the unit tests (a QCoreApplication, no widgets linked).

#include <gtest/gtest.h>

#include <cstdlib>
#if defined(VYK_TEST_WIDGETS)
#include <QApplication>
using TestApplication = QApplication;
#elif defined(VYK_TEST_GUI)
#include <QGuiApplication>
using TestApplication = QGuiApplication;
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
  ::setenv("QT_QPA_PLATFORM", std::getenv("VYK_TEST_ON_X_DISPLAY") ? "xcb" : "offscreen", 1);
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
