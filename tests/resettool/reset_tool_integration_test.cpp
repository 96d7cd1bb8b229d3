// The built Vyk_ResetParameters: one instance per session. And what "ALL
// parameters" leaves for the main program: a first start.

#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTest>
#include <csignal>
#include <memory>

#include "platform/settings_tree.h"
#include "platform/single_instance.h"
#include "resettool/reset_form.h"
#include "resettool/reset_table.h"
#include "settings/settings_sections.h"
#include "tests/support/main_window.h"
#include "tests/resettool/reset_form_test_support.h"
#include "tests/support/test_env.h"
#include "tests/support/loaded_window.h"

namespace vyk::reset {
namespace {

QString program() { return vyk::test::binDir() + QStringLiteral("/Vyk_ResetParameters"); }

TEST(ResetTool, SecondStartEndsAtOnceWithoutTouchingTheSettings) {
  platform::SettingsTree tree(QString::fromLatin1(kSettingsApplication));
  // A value the second instance must leave alone; it is read back from disk after that instance
  // ends.
  ASSERT_TRUE(tree.setValue(QStringLiteral("Limit"), QStringLiteral("Clear"), QStringLiteral("-7")));

  QProcess first;
  first.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  first.start(program(), {});
  ASSERT_TRUE(first.waitForStarted(10000));
  // Waits until the first instance holds its single-instance lock, so the second start cannot
  // become the running instance itself.
  ASSERT_TRUE(QTest::qWaitFor([] { return platform::singleInstanceRuns(QString::fromLatin1(kToolName)); }, 10000));

  QProcess second;
  second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  second.start(program(), {});
  // The second instance must end on its own, normally and with exit code 0, while the first keeps
  // running.
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);
  // Rereads the file so the check sees what is on disk now, not the values this tree held before
  // the starts.
  tree.reload();
  EXPECT_EQ(tree.value(QStringLiteral("Limit"), QStringLiteral("Clear")), QStringLiteral("-7"));

  // The first instance is still running, so it is ended here.
  first.terminate();
  ASSERT_TRUE(first.waitForFinished(10000));
}

std::unique_ptr<VykNimbrelForm> loadMainWindow() { return vyk::test::loadedWindow(); }

TEST(ResetTool, AllParametersLeavesAFirstStartOfTheMainProgram) {
  {
    // An installed unit: the main program writes its whole settings tree.
    auto main = loadMainWindow();
    // Marks the unit as installed, so that saving on close writes "Initiliazed" as 1, which the
    // assertion below checks.
    main->core().settingsSource().setDeviceInitialized(1);
    // Closing the window writes the whole settings tree; leaving the scope then destroys the
    // window.
    ASSERT_TRUE(main->Form_QueryUnload());
  }
  platform::SettingsTree tree(QString::fromLatin1(kSettingsApplication));
  ASSERT_EQ(tree.value(QStringLiteral("Electrical"), QStringLiteral("Initiliazed")), QStringLiteral("1"));
  // A section of an older version: "ALL parameters" removes the whole file, this section included.
  ASSERT_TRUE(tree.setValue(QStringLiteral("ACPPlugin"), QStringLiteral("Left over"), QStringLiteral("1")));

  ResetForm form;
  form.show();
  // Index 1 is "ALL parameters"; its message box is read and closed with OK.
  const test::ShownMessage seen = test::pressAndAnswer(form, 1);
  EXPECT_EQ(seen.text, QStringLiteral("ALL parameters of Vyk_Nimbrel have been resetted"));
  EXPECT_FALSE(QFile::exists(tree.filePath()));

  auto again = loadMainWindow();
  // With no settings file left, a fresh load reads the device as not initialized, which is a first
  // start.
  EXPECT_EQ(again->core().station().deviceInitialized(), 0);
}

}  // namespace
}  // namespace vyk::reset
