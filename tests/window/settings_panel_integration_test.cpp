// The settings panel of the running window against the simulated sensor
// unit: the unsafe-level implication in the decision, a unit switch while
// running, and the relay mode across a switch to REMOTE and back.

#include <QTest>

#include "controls/vyk_get_number.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/test_env.h"

using namespace vyk;
using vyk::test::LinkWindowTest;
using vyk::test::ModalDriver;

namespace {

// Fixture whose window starts running by itself, after which the test drives each reading period
// by hand.
struct SettingsPanelRun : LinkWindowTest {
  // Stored state 2 and the recording start option: the window starts by
  // itself; the periods are then driven by the test.
  void startRunning(sim::Scenario scenario) {
    // The unit and the stored settings are set up before loadWindow, so the load already finds
    // them.
    startUnit(std::move(scenario));
    storeStartsByItself();
    storeFastLine();
    // The delays are zeroed and every unsafe box except the cloud ones is cleared, so only the
    // cloud level can make the station unsafe.
    loadWindow({}, [](VykNimbrelForm& f) {
      f.settingsPanel().unsafe().SafeDelayVal->setValue(0);
      f.safetyView().setupAlarm().CloudAlarmDelay->setValue(0);
      for (CheckTriple* t : {&f.settingsPanel().unsafe().CheckRain, &f.settingsPanel().unsafe().CheckWind, &f.settingsPanel().unsafe().CheckDay, &f.settingsPanel().unsafe().CheckHumidity, &f.settingsPanel().unsafe().CheckPressure})
        for (QCheckBox* b : *t) b->setChecked(false);
    });
    // Up to 3 s is allowed for the communication timer to become active, which shows that the
    // window started by itself.
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, 3000)) << "not started";
    // From here on, periods run only through runPeriod.
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
  }
  // A clear sky: with these values the first test sees cloud condition 1.
  static sim::Scenario clearSky() {
    sim::Scenario s;
    s.skyTemp = -25;
    s.ambientTemp = 10;
    s.rainFrequency = 3400;
    return s;
  }
};

TEST_F(SettingsPanelRun, OnlyLevelTwoOfCloudTickedMakesAnOvercastSkyUnsafe) {
  startRunning(clearSky());
  form->settingsPanel().unsafe().CheckCloud[2]->setChecked(false);
  form->settingsPanel().unsafe().CheckCloud[1]->setChecked(true);  // ticks level 3 as well
  runPeriod();
  runPeriod();
  ASSERT_EQ(form->core().station().conditions.Vyk_CloudCondition, 1);
  EXPECT_FALSE(form->core().station().safety.Value_Unsafe);
  // A sky of 9 against an ambient of 10 gives condition 3, which is unsafe only through the
  // implied tick.
  unit->updateScenario([](sim::Scenario& s) { s.skyTemp = 9; });
  runPeriod();
  ASSERT_EQ(form->core().station().conditions.Vyk_CloudCondition, 3);
  EXPECT_TRUE(form->settingsPanel().unsafe().CheckCloud[2]->isChecked());
  EXPECT_TRUE(form->core().station().safety.Value_Unsafe);
}

// Switching to Fahrenheit converts the limits in place: UnknowCloudGT at 86 ºF is 30 ºC
// (30*9/5+32).
TEST_F(SettingsPanelRun, SwitchToFahrenheitWhileRunningKeepsTheDecision) {
  startRunning(clearSky());
  runPeriod();
  runPeriod();
  ASSERT_EQ(form->core().station().conditions.Vyk_CloudCondition, 1);
  ASSERT_FALSE(form->core().station().safety.Value_Unsafe);
  const double sky = form->core().station().readings.Value_Cloud;
  form->settingsPanel().setupDevice().UnitsTemp[1]->setChecked(true);  // as an automation client does while the options are locked
  EXPECT_DOUBLE_EQ(form->settingsPanel().limits().CloudLimit[0]->Value(), 23);
  EXPECT_DOUBLE_EQ(form->settingsPanel().limits().CloudLimit[1]->Value(), 32);
  EXPECT_DOUBLE_EQ(form->settingsPanel().limits().UnknowCloudGT->Value(), 86);
  runPeriod();
  // The next reading arrives in Fahrenheit; the 1-degree tolerance allows for drift between
  // periods.
  EXPECT_NEAR(form->core().station().readings.Value_Cloud, sky * 9 / 5 + 32, 1.0);
  EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, 1);
  EXPECT_FALSE(form->core().station().safety.Value_Unsafe);
}

// REMOTE locks the relay mode at its "Disabled" option; back at MASTER, the option is still ticked
// but can be changed again.
TEST_F(SettingsPanelRun, RemoteAndBackLeavesTheRelayModeDisabled) {
  startUnit(clearSky());
  storeQuickLink();
  // Stored state 2 must finish any start-up initialisation before the role switch, hence the wait
  // that follows.
  store("Electrical", "Initiliazed", QStringLiteral("2"));
  loadWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().initializationRunning(); }, 3000));
  ASSERT_TRUE(form->settingsPanel().unsafe().SWRole[0]->isChecked());
  form->outputsView().setupNetwork().NBRole[1]->setChecked(true);
  EXPECT_TRUE(form->settingsPanel().unsafe().SWRole[1]->isChecked());
  EXPECT_FALSE(form->settingsPanel().unsafe().SWRole[1]->isEnabled());
  // Back to MASTER: the initialisation runs once, answered Yes and Initialize.
  ModalDriver driver;
  driver.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("Yes")); });
  driver.then([](QWidget* m) {
    auto* dialog = m->findChild<QPushButton*>(QStringLiteral("ButtOK"));
    ASSERT_NE(dialog, nullptr);
    ModalDriver::click(dialog);
  });
  form->outputsView().setupNetwork().NBRole[0]->setChecked(true);
  // The wait needs both the answered dialogs and the end of the initialisation.
  ASSERT_TRUE(QTest::qWaitFor([&] { return driver.done() && !form->core().cycle().initializationRunning(); }, 6000));
  // Only the question counts as a box text, which shows the initialisation ran once.
  EXPECT_EQ(driver.boxTexts, QStringList{QStringLiteral("Is this the MASTER installation ?")});
  EXPECT_TRUE(form->outputsView().setupNetwork().NBRole[0]->isChecked());
  EXPECT_EQ(form->core().station().run.DeviceMode, QStringLiteral("MASTER"));
  EXPECT_TRUE(form->settingsPanel().unsafe().SWRole[1]->isChecked());
  EXPECT_TRUE(form->settingsPanel().unsafe().SWRole[0]->isEnabled() && form->settingsPanel().unsafe().SWRole[1]->isEnabled());
}

}  // namespace
