// A signal is the system's order: SIGTERM closes the program and saves its
// settings even while an automation client is attached (a service manager's
// stop used to be refused like the close button, end in SIGKILL and lose the
// session's settings).

#include <gtest/gtest.h>

#include <csignal>

#include "platform/settings_tree.h"
#include "tests/automation/bus_program_fixture.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

struct SignalWithAClient : BusProgramOnUnit {};

TEST_F(SignalWithAClient, SigtermClosesTheProgramAndSavesTheClientsChange) {
  get(*nimbrel, QStringLiteral("Device_Start"));
  ASSERT_TRUE(QTest::qWaitFor([&] { return running(); }, 60000)) << "the device did not start";
  put(*nimbrel, QStringLiteral("DescriptionClear"), Variant::fromBStr(QStringLiteral("Saved on SIGTERM")));
  ASSERT_EQ(get(*nimbrel, QStringLiteral("Vyk_TotalNoUsers")), Variant::fromI4(1));
  const qint64 pid = bus->ownerPid(client, kNimbrelBus);
  ASSERT_GT(pid, 0);

  ASSERT_EQ(::kill(static_cast<pid_t>(pid), SIGTERM), 0);
  // Bounded: a program that refuses the signal keeps running for good.
  EXPECT_TRUE(QTest::qWaitFor([pid] { return !processAlive(pid); }, 30000))
      << "SIGTERM with a client attached did not close the program";
  const vyk::platform::SettingsTree saved(QStringLiteral("Vyk_Nimbrel"));
  EXPECT_EQ(saved.value(QStringLiteral("Description"), QStringLiteral("Clear")), QStringLiteral("Saved on SIGTERM"));
}

}  // namespace
