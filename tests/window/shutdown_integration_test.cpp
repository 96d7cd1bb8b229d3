/*
 * Tests that closing the main window shuts the serial link down correctly, using a simulated unit
 * on a port path in the ports folder. If the station is running, the close must send the
 * heater-off command, close the port, stop the communication timer and save the heater-off
 * percentage. If the station is stopped, nothing reaches the unit but the settings file is still
 * written. The unit is started before the window loads, and the port is opened before the close.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include "platform/serial_port.h"
#include "platform/settings_tree.h"
#include "controls/vyk_get_number.h"
#include "tests/support/main_window.h"
#include "tests/support/test_env.h"
#include "tests/support/loaded_window.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace std::chrono_literals;

namespace {
// Builds the COMn path inside the ports folder that the simulated unit serves.
std::string linkFor(int n) {
  return (vyk::platform::portsFolder() + QStringLiteral("/COM%1").arg(n)).toStdString();
}
}  // namespace

// Heater power when stopped, and the four digits that go to the unit.
TEST(Shutdown, ClosingWhileRunningTurnsTheHeaterOffBeforeThePortCloses) {
  struct Case { double percent; const char* command; };
  // The field takes two digits, so 99 % is the most: 1012.77 rounds to 1013.
  const Case cases[] = {{50, "P0512"}, {0, "P0000"}, {99, "P1013"}};
  for (const auto& c : cases) {
    vyk::test::setUpTestEnvironment();
    QDir().mkpath(vyk::platform::portsFolder());
    vyk::sim::SimulatedUnit unit(linkFor(1));
    ASSERT_TRUE(unit.start()) << unit.error();

    auto form = vyk::test::loadedWindow();
    form->settingsPanel().setupDevice().COMPort->setCurrentIndex(0);
    form->settingsPanel().setupDevice().HeatOffValue->setValue(c.percent);
    ASSERT_TRUE(form->core().deviceLink().OpenPort()) << qPrintable(form->core().deviceLink().port().errorString());
    // Marks the station running and starts the timer directly, so the close takes its running path
    // without pressing Start.
    form->core().station().run.IsRunning = true;
    form->core().cycle().TimerCommOn.start(60000);

    ASSERT_TRUE(form->close());
    EXPECT_TRUE(unit.waitForCommand(c.command, 3s)) << c.command;
    EXPECT_FALSE(form->core().deviceLink().port().isOpen());
    EXPECT_FALSE(form->core().cycle().TimerCommOn.isActive());
    vyk::platform::SettingsTree saved(QStringLiteral("Vyk_Nimbrel"));
    EXPECT_EQ(saved.value(QStringLiteral("Heater"), QStringLiteral("OffValue")), QString::number(c.percent));
  }
}

TEST(Shutdown, ClosingWhileStoppedSendsNothingAndStillSaves) {
  QDir().mkpath(vyk::platform::portsFolder());
  vyk::sim::SimulatedUnit unit(linkFor(1));
  ASSERT_TRUE(unit.start()) << unit.error();
  auto form = vyk::test::loadedWindow();
  ASSERT_TRUE(form->close());
  // A false result means no command arrived within 300 ms.
  EXPECT_FALSE(unit.waitForCommandCount(1, 300ms));
  EXPECT_TRUE(QFile::exists(vyk::platform::SettingsTree(QStringLiteral("Vyk_Nimbrel")).filePath()));
}
