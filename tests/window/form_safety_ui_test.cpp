// The main window's safety decision with its real controls: condition levels
// and boxes in, decision, relay commands, scripts, alarm sounds and heater
// commands out. The relay and heater commands go through the device link to
// the simulated unit on COM1; sounds through the shared media player (dummy
// audio driver); scripts are small executables writing a marker file.

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <chrono>
#include <cmath>
#include <functional>
#include <memory>

#include "tests/support/safety_test_support.h"
#include "dialogs/vyk_sound_form.h"
#include "platform/media_player.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "station/safety_alarms.h"
#include "window/cycle_view.h"
#include "window/form_automation.h"
#include "tests/support/main_window.h"
#include "tests/support/rain_alarm.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tests/support/widget_colours.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;
using namespace std::chrono_literals;

namespace {

using vyk::test::waitUntil;

using vyk::test::markerLines;
using vyk::test::openedSound;
using vyk::test::playing;
using vyk::test::settleSound;
using vyk::test::writeScript;
using vyk::test::writeWav;

// Each test gets a simulated unit serving the port file COM1 under the config home, and a window
// whose link has that port open. Time comes from nowMs_, so tests move the clock without waiting.
// The setup uses the MASTER role, a relay driven by the decision, zero delays, a running state
// after a reset, and every level at 1.
class FormSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    // The ports folder must exist before the simulated unit creates its port file there.
    QDir().mkpath(test::configHome() + QStringLiteral("/Vyk/ports"));
    sim_ = std::make_unique<sim::SimulatedUnit>((test::configHome() + QStringLiteral("/Vyk/ports/COM1")).toStdString());
    ASSERT_TRUE(sim_->start()) << sim_->error();

    form_ = std::make_unique<VykNimbrelForm>();
    // The alarms read time only from nowMs_, so advancing the clock never sleeps.
    f().core().alarms().setSteadyClock([this] { return nowMs_; });
    f().device().RS232Settings = QStringLiteral("9600,n,8,1");
    f().settingsPanel().setupDevice().COMPort->setCurrentIndex(0);
    f().settingsPanel().setupDevice().PORTTimeout->setValue(2);
    f().outputsView().setupNetwork().NBRole[0]->setChecked(true);
    f().settingsPanel().unsafe().SWRole[0]->setChecked(true);
    // Zero safety and cloud-alarm delays make a level change decide and sound in the same
    // evaluation.
    f().settingsPanel().unsafe().SafeDelayVal->setValue(0);
    f().safetyView().setupAlarm().CloudAlarmDelay->setValue(0);
    // If the port fails to open, the port's own error text is printed.
    ASSERT_TRUE(f().core().deviceLink().OpenPort()) << qPrintable(f().core().deviceLink().port().errorString());
    f().core().station().run.IsRunning = true;
    // The reset comes after IsRunning is set, so the next evaluation counts as the first one after
    // Start.
    f().core().alarms().resetForStart();
    setClear();
  }

  void TearDown() override {
    // form_ can be null if SetUp stopped early. The sound and port are shut down before the
    // window, and the window is destroyed before the simulated unit.
    if (form_) {
      f().core().alarms().AlarmStop();
      f().core().deviceLink().ClosePort();
    }
    form_.reset();
    sim_.reset();
  }

  VykNimbrelForm& f() { return *form_; }

  void setClear() {
    auto& c = f().core().station().conditions;
    c.Vyk_CloudCondition = 1;
    c.Vyk_RainCondition = 1;
    c.Vyk_WindCondition = 1;
    c.Vyk_DayCondition = 1;
    c.Vyk_HumidityCondition = 1;
    c.Vyk_PressureCondition = 1;
  }
  // Rain level 3 is the level that the ticked CheckRain[2] box makes unsafe.
  void setRain() { f().core().station().conditions.Vyk_RainCondition = 3; }

  // Evaluates and waits until the link has sent everything it queued.
  void evaluate() {
    f().core().alarms().evaluate();
    settleLink();
  }
  void settleLink() {
    // The wait polls until the link queue is empty; a timeout fails the test.
    ASSERT_TRUE(waitUntil([this] { return f().core().deviceLink().queue().QueueActive == 0; }));
  }
  // This counts the exact command strings the simulated unit has received since SetUp.
  int count(const std::string& command) const {
    int n = 0;
    for (const auto& c : sim_->commands()) n += c == command;
    return n;
  }
  // This collects every received command whose first character matches, for example 'P' for the
  // heater duty.
  std::vector<std::string> commandsLike(char first) const {
    std::vector<std::string> r;
    for (const auto& c : sim_->commands())
      if (!c.empty() && c[0] == first) r.push_back(c);
    return r;
  }

  // Tests advance the clock in milliseconds; for example, 10'000 is 10 s.
  double nowMs_ = 5'000'000;
  std::unique_ptr<sim::SimulatedUnit> sim_;
  std::unique_ptr<VykNimbrelForm> form_;
};

TEST_F(FormSafety, RainMakesUnsafeAtOnceAndDrivesTheRelayEveryCycle) {
  f().settingsPanel().unsafe().CheckRain[2]->setChecked(true);
  evaluate();  // first after Start: clear
  EXPECT_FALSE(f().core().station().safety.Value_Unsafe);
  EXPECT_EQ(f().cycleView().runFrame().LblStatus->text(), QStringLiteral("Safe"));
  // The clear first evaluation sends G once.
  EXPECT_EQ(count("G"), 1);

  setRain();
  nowMs_ += 10'000;
  evaluate();
  EXPECT_TRUE(f().core().station().safety.Value_Unsafe);
  EXPECT_EQ(f().core().station().safety.Vyk_RainSafe, 2);
  EXPECT_EQ(f().cycleView().runFrame().LblStatus->text(), QStringLiteral("Unsafe"));
  EXPECT_EQ(test::backColourOf(f().cycleView().runFrame().LEDUnsafe), quint32(kColourRed));
  // H switches the relay; after it the unit reports a switch value of 2.
  EXPECT_EQ(f().core().station().unit.Value_Switch, 2);
  nowMs_ += 10'000;
  evaluate();
  // Two unsafe evaluations each sent H, so the count is 2.
  EXPECT_EQ(count("H"), 2);  // in every cycle, not only on the change
}

TEST_F(FormSafety, OnlyATickedBoxMakesItsLevelUnsafe) {
  setRain();
  // A greyed box does not count as ticked, so level 3 stays safe until the box is fully checked.
  f().settingsPanel().unsafe().CheckRain[2]->setCheckState(Qt::PartiallyChecked);  // greyed: value 2
  evaluate();
  EXPECT_FALSE(f().core().station().safety.Value_Unsafe);
  f().settingsPanel().unsafe().CheckRain[2]->setCheckState(Qt::Checked);
  evaluate();
  EXPECT_TRUE(f().core().station().safety.Value_Unsafe);
}

TEST_F(FormSafety, RelayDisabledLeavesItToSetSwitch) {
  // SWRole[1] takes the relay away from the decision: no G or H is sent even though the state is
  // UNSAFE.
  f().settingsPanel().unsafe().SWRole[1]->setChecked(true);
  f().settingsPanel().unsafe().CheckRain[2]->setChecked(true);
  setRain();
  evaluate();
  EXPECT_TRUE(f().core().station().safety.Value_Unsafe);
  EXPECT_EQ(count("H") + count("G"), 0);

  // In this role SetSwitch sends the commands: 2 sends H, 0 sends G, and the unit then reports 1.
  f().core().alarms().SetSwitch(2);
  settleLink();
  f().core().alarms().SetSwitch(0);
  settleLink();
  EXPECT_EQ(count("H"), 1);
  EXPECT_EQ(count("G"), 1);
  EXPECT_EQ(f().core().station().unit.Value_Switch, 1);

  // With the decision driving the relay, SetSwitch does nothing.
  f().settingsPanel().unsafe().SWRole[0]->setChecked(true);
  // The role is back on the decision, so this SetSwitch sends no H.
  f().core().alarms().SetSwitch(2);
  settleLink();
  EXPECT_EQ(count("H"), 1);
}

// Blanks in the folder and file names mean the scripts only run if the path is passed whole,
// without shell word splitting.
TEST_F(FormSafety, ScriptsRunOncePerChangeWithoutAShell) {
  const QString folder = test::tempRoot() + QStringLiteral("/scripts with blanks");
  QDir().mkpath(folder);
  const QString marker = test::tempRoot() + QStringLiteral("/marker.txt");
  writeScript(folder, QStringLiteral("on unsafe.sh"), QStringLiteral("UNSAFE"), marker);
  writeScript(folder, QStringLiteral("on safe.sh"), QStringLiteral("SAFE"), marker);
  f().settingsPanel().setupScript().ScriptFileUNSAFE->setText(QStringLiteral("on unsafe.sh"));
  f().settingsModel().setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), folder);
  f().settingsPanel().setupScript().ScriptFileSAFE->setText(QStringLiteral("on safe.sh"));
  f().settingsModel().setValue(QStringLiteral("ScriptPathSAFE.Caption"), folder);
  f().settingsPanel().unsafe().CheckRain[2]->setChecked(true);

  setRain();
  evaluate();  // grey indicator after Start: a change
  // Three unsafe evaluations in a row must give a single UNSAFE run.
  evaluate();
  evaluate();
  // The scripts run as separate processes, so the marker file is polled.
  ASSERT_TRUE(waitUntil([&] { return markerLines(marker).size() >= 1; }));
  setClear();
  // Likewise, two safe evaluations must give a single SAFE run.
  evaluate();
  evaluate();
  ASSERT_TRUE(waitUntil([&] { return markerLines(marker).size() >= 2; }));
  QThread::msleep(200);  // deliberately fixed: room for a wrongly started extra run to show
  EXPECT_EQ(markerLines(marker), (QStringList{QStringLiteral("UNSAFE"), QStringLiteral("SAFE")}));
}

// The file the cycle's script check finds is the one that runs, whatever the
// letter case of the setting and the blanks around it.
TEST_F(FormSafety, TheScriptTheCheckFindsIsTheOneThatRuns) {
  const QString folder = test::tempRoot() + QStringLiteral("/found scripts");
  QDir().mkpath(folder);
  const QString marker = test::tempRoot() + QStringLiteral("/found marker.txt");
  writeScript(folder, QStringLiteral("Park Scope.SH"), QStringLiteral("UNSAFE"), marker);
  writeScript(folder, QStringLiteral("open dome.sh"), QStringLiteral("SAFE"), marker);
  struct Case {
    QString setting;
    bool unsafe;
    QString word;
  };
  // Each case writes its setting with a different letter case and different blanks from the file
  // on disk.
  const Case cases[] = {
      {QStringLiteral("park scope.sh"), true, QStringLiteral("UNSAFE")},
      {QStringLiteral("  OPEN DOME.sh "), false, QStringLiteral("SAFE")},
      {QStringLiteral(" Park Scope.SH"), true, QStringLiteral("UNSAFE")},
  };
  f().settingsModel().setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), folder);
  f().settingsModel().setValue(QStringLiteral("ScriptPathSAFE.Caption"), folder);
  int runs = 0;
  for (const auto& c : cases) {
    // Only one of the two settings is filled in each case, and the other is emptied.
    f().settingsPanel().setupScript().ScriptFileUNSAFE->setText(c.unsafe ? c.setting : QString());
    f().settingsPanel().setupScript().ScriptFileSAFE->setText(c.unsafe ? QString() : c.setting);
    QString codes;
    // The check reports no problem, returning false with no codes, for each spelling.
    EXPECT_FALSE(f().core().alarms().CheckScriptFiles(codes)) << qPrintable(c.setting);
    EXPECT_TRUE(codes.isEmpty()) << qPrintable(codes);
    f().core().alarms().RunSafetyScript(c.unsafe);
    ++runs;
    // runs is the number of marker lines expected so far; the wait ends when the newest line
    // appears.
    ASSERT_TRUE(waitUntil([&] { return markerLines(marker).size() >= runs; })) << qPrintable(c.setting);
    EXPECT_EQ(markerLines(marker).last(), c.word);
    // A script that runs leaves no problem text.
    EXPECT_TRUE(f().cycleView().runFrame().LblSafetyProblem->text().isEmpty()) << qPrintable(f().cycleView().runFrame().LblSafetyProblem->text());
  }
}

TEST_F(FormSafety, ScriptProblemsAreReported) {
  const QString folder = test::tempRoot();
  struct Case {
    QString file;
    bool create, executable;
    QString status;  // start of the first status line; empty: nothing said here
  };
  const Case cases[] = {
      {QStringLiteral("   "), false, false, QString()},                          // not set
      {QStringLiteral("gone.sh"), false, false, QString()},                      // the cycle's f51 tells
      {QStringLiteral("plain.sh"), true, false, QStringLiteral("Script is not executable")},
      {QStringLiteral("../up.sh"), false, false, QStringLiteral("UNSAFE script name is not a plain")},
  };
  for (const auto& c : cases) {
    // The file is created without the execute permission, which QFile does not set when it creates
    // a file.
    if (c.create) {
      QFile file(QDir(folder).filePath(c.file));
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      file.write("#!/bin/sh\n");
    }
    // The status line is cleared first, so its text reflects only this case's run.
    f().cycleView().statusLines().StatusBar->clear();
    f().settingsPanel().setupScript().ScriptFileUNSAFE->setText(c.file);
    f().settingsModel().setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), folder);
    // The argument true runs the UNSAFE script.
    f().core().alarms().RunSafetyScript(true);
    if (c.status.isEmpty()) {
      EXPECT_TRUE(f().cycleView().statusLines().StatusBar->text().trimmed().isEmpty()) << qPrintable(c.file);
    } else {
      // A reported problem starts both the status line and the safety problem label.
      EXPECT_TRUE(f().cycleView().statusLines().StatusBar->text().startsWith(c.status)) << qPrintable(f().cycleView().statusLines().StatusBar->text());
      EXPECT_TRUE(f().cycleView().runFrame().LblSafetyProblem->text().startsWith(c.status));
    }
  }
}

TEST_F(FormSafety, AlarmSoundsWhileUnsafeAndStopsOnSafe) {
  const QString wav = writeWav(QStringLiteral("rain alarm.wav"), 20);
  // The tag is the sound file path followed by "|repeat".
  test::armRainAlarm(f(), wav + QStringLiteral("|repeat"));

  evaluate();
  EXPECT_FALSE(playing());
  setRain();
  evaluate();
  EXPECT_TRUE(playing());
  // The player opened exactly the armed file.
  EXPECT_EQ(openedSound(), wav);
  EXPECT_FALSE(f().cycleView().runFrame().ButtStopAlarm->isHidden());
  // The watcher timer and the "R2" code both follow the sounding rain alarm.
  EXPECT_TRUE(f().core().alarms().TimerAlarmAjo.isActive());
  EXPECT_EQ(f().core().station().carryOut.alarm.SoundingAlarmCode, QStringLiteral("R2"));

  setClear();
  // SAFE stops the sound, hides the button, stops the watcher and clears the code.
  evaluate();
  EXPECT_FALSE(playing());
  EXPECT_TRUE(f().cycleView().runFrame().ButtStopAlarm->isHidden());
  EXPECT_FALSE(f().core().alarms().TimerAlarmAjo.isActive());
  EXPECT_TRUE(f().core().station().carryOut.alarm.SoundingAlarmCode.isEmpty());
}

TEST_F(FormSafety, StopAlarmAndSuspendKeepTheSoundOff) {
  const QString wav = writeWav(QStringLiteral("alarm.wav"), 20);
  test::armRainAlarm(f(), wav + QStringLiteral("|repeat"));
  setRain();
  evaluate();
  ASSERT_TRUE(playing());

  // Stop Alarm: silence while the same alarm stays the chosen one.
  QTest::mouseClick(f().cycleView().runFrame().ButtStopAlarm, Qt::LeftButton);
  EXPECT_FALSE(playing());
  EXPECT_TRUE(f().cycleView().runFrame().ButtStopAlarm->isHidden());
  // Evaluations after Stop Alarm keep silence while the rain alarm stays the chosen one.
  evaluate();
  EXPECT_FALSE(playing());

  // Suspend, then release the suspension: the alarm sounds again at the next
  // evaluation.
  f().safetyView().setupAlarm().SuspendSoundAlarm->setChecked(true);
  evaluate();
  EXPECT_FALSE(playing());
  f().safetyView().setupAlarm().SuspendSoundAlarm->setChecked(false);
  // Releasing the suspension does nothing until this evaluation, which starts the sound again.
  evaluate();
  EXPECT_TRUE(playing());

  // Ticking the box stops the sound at once.
  f().safetyView().setupAlarm().SuspendSoundAlarm->setChecked(true);
  // Ticking the box stops the sound without an evaluation.
  EXPECT_FALSE(playing());
}

// The suspension as the settings hold it, whoever writes it (the load, an
// automation client): only a ticked value (1) suspends, and every change acts
// at once, also between the greyed value (2) and the others, where the box's
// ticked state does not change.
TEST_F(FormSafety, SuspensionWrittenToTheSettingsActsAtOnce) {
  const QString wav = writeWav(QStringLiteral("alarm.wav"), 20);
  test::armRainAlarm(f(), wav + QStringLiteral("|repeat"));
  setRain();
  const QString suspend = QStringLiteral("SuspendSoundAlarm.Value");

  struct Case {
    const char* name;
    std::vector<int> earlier;  // each written, then a cycle evaluated
    int value;
    bool playingAtOnce;
    bool playingAfterNextCycle;
  };
  // Each case starts from 0 with the alarm stopped, writes the earlier values with an evaluation
  // after each, then writes the value and checks at once and after one more cycle. In the third
  // case, 0 plays, 1 silences, then 0 stays silent at once and plays after the next cycle.
  const Case cases[] = {
      {"ticked stops the sound", {0}, 1, false, false},
      {"ticked from greyed stops the sound", {2}, 1, false, false},
      {"unticked lets the alarm sound again", {0, 1}, 0, false, true},
      {"greyed ends the suspension as unticked does", {0, 1}, 2, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // This reset keeps each case independent of the one before.
    f().settingsModel().setValue(suspend, 0);
    f().core().alarms().stopSafetyAlarm();
    for (int v : c.earlier) {
      f().settingsModel().setValue(suspend, v);
      evaluate();
    }
    f().settingsModel().setValue(suspend, c.value);
    EXPECT_EQ(playing(), c.playingAtOnce);
    evaluate();
    EXPECT_EQ(playing(), c.playingAfterNextCycle);
  }
}

TEST_F(FormSafety, AlarmPlayedOnceEndsAndTheWatcherHidesTheButton) {
  // A 0.05 s sound without "|repeat" plays once and then ends by itself.
  const QString wav = writeWav(QStringLiteral("beep.wav"), 0.05);
  f().core().alarms().AlarmStart(wav);
  EXPECT_FALSE(f().cycleView().runFrame().ButtStopAlarm->isHidden());
  ASSERT_TRUE(waitUntil([&] { return !playing(); }));
  // The watcher's ticks, without waiting a second for each; the player sees
  // the end of the sound within its next look (the guard only stops a hang).
  EXPECT_TRUE(waitUntil([&] {
    // The watcher's slot is called directly on each poll.
    f().core().alarms().TimerAlarmAjo_Timer();
    return f().cycleView().runFrame().ButtStopAlarm->isHidden();
  }));
  // Once the button is hidden, the watcher timer has stopped.
  EXPECT_FALSE(f().core().alarms().TimerAlarmAjo.isActive());
}

TEST_F(FormSafety, UnplayableSoundIsReportedOnceAndLeavesSilence) {
  const QString bad = QDir(test::tempRoot()).filePath(QStringLiteral("not a sound.wav"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    // The file is text, not audio.
    file.write("this is no sound");
  }
  const QString good = writeWav(QStringLiteral("ok.wav"), 20);
  f().core().alarms().AlarmStart(good);  // something plays before
  ASSERT_TRUE(playing());

  test::armRainAlarm(f(), bad);
  setRain();
  // The bad sound is only started here; the link is settled after the report has been read.
  f().core().alarms().evaluate();
  settleSound();  // the player finds out off the window thread, then tells the window
  const QString report = QStringLiteral("Alarm sound cannot be played: not a sound.wav");
  EXPECT_EQ(f().cycleView().statusLines().StatusBar->text(), report);
  settleLink();
  EXPECT_FALSE(playing());
  EXPECT_TRUE(f().cycleView().runFrame().ButtStopAlarm->isHidden());
  // The link's replies rewrite the status line; the report stays in view.
  EXPECT_EQ(f().cycleView().runFrame().LblSafetyProblem->text(), report);
  EXPECT_FALSE(f().cycleView().runFrame().LblSafetyProblem->isHidden());

  // Not repeated at every cycle.
  f().cycleView().statusLines().StatusBar->clear();
  // A second evaluation with the same bad sound leaves the status line empty.
  f().core().alarms().evaluate();
  settleSound();
  EXPECT_TRUE(f().cycleView().statusLines().StatusBar->text().isEmpty());
  settleLink();

  // A sound that plays again clears the report.
  f().core().alarms().AlarmStart(good);
  // Starting a good sound hides the safety problem label again.
  EXPECT_TRUE(f().cycleView().runFrame().LblSafetyProblem->isHidden());
}

// Rain keeps the state UNSAFE throughout, so only the cloud alarm's sound depends on the delay.
TEST_F(FormSafety, DelayedCloudAlarmDoesNotSoundUntilTheDelayHasPassed) {
  const QString wav = writeWav(QStringLiteral("cloud.wav"), 20);
  f().settingsPanel().unsafe().CheckRain[2]->setChecked(true);
  f().settingsPanel().unsafe().CheckCloud[1]->setChecked(true);
  f().settingsModel().setValue(QStringLiteral("AlarmCloud(1).Tag"), wav + QStringLiteral("|repeat"));
  f().safetyView().setupAlarm().AlarmCloud[1]->setChecked(true);
  f().settingsModel().setValue(QStringLiteral("CloudAlarmDelay.Value"), 600);
  // number returns a double, hence the qRound.
  EXPECT_EQ(qRound(f().settingsModel().number(QStringLiteral("CloudAlarmDelay.Value"))), 600);

  evaluate();  // clear after Start
  setRain();
  f().core().station().conditions.Vyk_CloudCondition = 2;
  // The cloud level is first seen at +60 s. The three evaluations at +60, +120 and +180 s stay
  // inside the 600 s delay, and each shows the delay on the status line.
  for (int i = 0; i < 3; ++i) {
    nowMs_ += 60'000;
    f().core().alarms().evaluate();
    EXPECT_EQ(f().cycleView().statusLines().StatusBar->text(), QStringLiteral("Cloud Alarm Delay 600s"));
    settleLink();
    EXPECT_TRUE(f().core().station().safety.Value_Unsafe);
    EXPECT_EQ(f().core().station().safety.Vyk_CloudSafe, 1);
    EXPECT_FALSE(playing()) << "evaluation " << i;
  }
  // 180 s plus 481 s gives +661 s, which is 601 s after the first cloudy evaluation and just past
  // the delay.
  nowMs_ += 481'000;  // 601 s after the sky turned cloudy
  evaluate();
  EXPECT_EQ(f().core().station().safety.Vyk_CloudSafe, 2);
  EXPECT_TRUE(playing());
  // The cloud alarm now sounds with code C1.
  EXPECT_EQ(f().core().station().carryOut.alarm.SoundingAlarmCode, QStringLiteral("C1"));
}

TEST_F(FormSafety, AlarmBoxWithoutASoundCannotStayTicked) {
  TaggedCheckBox* box = f().safetyView().setupAlarm().AlarmCloud[0];
  f().show();
  // A box with no sound set is unticked again after the click.
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_FALSE(box->isChecked());

  // Once the box has a sound setting, a click ticks it.
  f().settingsBinding().writeSettingOf(box, SettingKind::Text, QStringLiteral("/sounds/x.wav"));
  QTest::mouseClick(box, Qt::LeftButton);
  EXPECT_TRUE(box->isChecked());
}

TEST_F(FormSafety, SoundChooserOpensOnRightClickAndHoldsTheDecisionOffTheSound) {
  const QString wav = writeWav(QStringLiteral("chosen.wav"), 20);
  const QString earlier = writeWav(QStringLiteral("earlier.wav"), 20);
  f().show();
  // The decision sounded the rain alarm; then the communication alarm sounds.
  TaggedCheckBox* box = f().safetyView().setupAlarm().AlarmRain[2];
  test::armRainAlarm(f(), earlier + QStringLiteral("|repeat"));
  setRain();
  evaluate();
  ASSERT_EQ(f().core().station().carryOut.alarm.SoundingAlarmCode, QStringLiteral("R2"));
  f().settingsModel().setValue(QStringLiteral("AlarmCom.Tag"), earlier + QStringLiteral("|repeat"));
  f().core().alarms().startCommAlarm();
  ASSERT_TRUE(f().core().station().carryOut.alarm.CommAlarmSounding);

  // The opener stands in for the chooser dialog and records whether the alarm window flag is on
  // while it runs.
  int opened = 0;
  bool flagWhileOpen = false;
  f().safetyView().setSoundChooserOpener([&](TaggedCheckBox* b) {
    ++opened;
    flagWhileOpen = f().core().alarms().alarmWindowOpen();
    f().core().alarms().AlarmStop();  // the chooser's preview ends whatever sound played
    f().settingsBinding().writeSettingOf(b, SettingKind::Text, wav + QStringLiteral("|repeat"));
    f().safetyView().SetAlarmIcons(b, true);
    b->setChecked(true);
    f().core().alarms().evaluate();  // a cycle while the chooser is open starts no sound
  });
  // After the right click, the flag is off, nothing plays, and both the sounding code and the
  // communication alarm are cleared.
  QTest::mouseClick(box, Qt::RightButton);
  EXPECT_EQ(opened, 1);
  EXPECT_TRUE(flagWhileOpen);
  EXPECT_FALSE(f().core().alarms().alarmWindowOpen());
  EXPECT_FALSE(playing());
  EXPECT_FALSE(box->icon().isNull());
  EXPECT_TRUE(f().core().station().carryOut.alarm.SoundingAlarmCode.isEmpty());
  EXPECT_FALSE(f().core().station().carryOut.alarm.CommAlarmSounding);
  settleLink();
  // The next evaluation sounds the newly chosen alarm.
  evaluate();
  EXPECT_TRUE(playing());

  // Cancel on a box without a sound leaves it unticked and without pictures.
  f().safetyView().setSoundChooserOpener([](TaggedCheckBox*) {});
  TaggedCheckBox* other = f().safetyView().setupAlarm().AlarmDay[0];
  // The box is ticked without pictures, and the empty opener acts as a cancel.
  other->setChecked(true);
  f().safetyView().SetAlarmIcons(other, false);
  QTest::mouseClick(other, Qt::RightButton);
  // Cancel on a box without a sound leaves it unticked and without an icon.
  EXPECT_FALSE(other->isChecked());
  EXPECT_TRUE(other->icon().isNull());
}

// The real chooser, opened by a right click on the box: `whileOpen` runs on
// it once it is shown; then it is cancelled unless it has closed.
static void rightClickWithChooser(VykNimbrelForm& form, TaggedCheckBox* box,
                                  const std::function<void(VykSoundForm&)>& whileOpen) {
  bool ran = false;
  // The zero-delay timer runs inside the chooser's modal loop once the chooser is shown.
  QTimer::singleShot(0, &form, [&] {
    auto* chooser = form.findChild<VykSoundForm*>();
    if (!chooser) return;
    ran = true;
    EXPECT_EQ(QApplication::activeModalWidget(), chooser);
    whileOpen(*chooser);
    // Cancel is clicked only if whileOpen left the chooser open, so the modal loop always returns.
    if (chooser->isVisible()) chooser->ButtCancel->click();
  });
  QTest::mouseClick(box, Qt::RightButton);
  // ran stays false if no chooser was found, so a click that opened nothing fails here.
  EXPECT_TRUE(ran);
  EXPECT_EQ(form.findChild<VykSoundForm*>(), nullptr);  // made afresh at each opening
}

TEST_F(FormSafety, RightClickOnEveryAlarmBoxOpensTheChooserForIt) {
  const QString wav = writeWav(QStringLiteral("box sound.wav"), 1);
  f().resize(900, 700);
  f().show();
  // The boxes cover every alarm group plus the communication alarm.
  for (TaggedCheckBox* box : {f().safetyView().setupAlarm().AlarmCloud[0], f().safetyView().setupAlarm().AlarmRain[1], f().safetyView().setupAlarm().AlarmWind[2], f().safetyView().setupAlarm().AlarmDay[0],
                              f().safetyView().setupAlarm().AlarmHumidity[1], f().safetyView().setupAlarm().AlarmPressure[2], f().safetyView().setupAlarm().AlarmCom}) {
    SCOPED_TRACE(box->objectName().toStdString());
    // The tag carries "|repeat", but the chooser shows only the file path.
    f().settingsBinding().writeSettingOf(box, SettingKind::Text, wav + QStringLiteral("|repeat"));
    QString shown;
    bool alarmWindowOn = false;
    QPoint offCentre;
    rightClickWithChooser(f(), box, [&](VykSoundForm& chooser) {
      shown = chooser.FileName->text();
      alarmWindowOn = f().core().alarms().alarmWindowOpen();
      // Centring is measured on the frame centres and must be within 4 px on each axis.
      offCentre = chooser.frameGeometry().center() - f().frameGeometry().center();
    });
    EXPECT_EQ(shown, wav);
    EXPECT_TRUE(alarmWindowOn);
    // Centred; the frame is not known before the chooser is shown.
    EXPECT_LE(std::abs(offCentre.x()), 4);
    EXPECT_LE(std::abs(offCentre.y()), 4);
    EXPECT_FALSE(f().core().alarms().alarmWindowOpen());
    EXPECT_EQ(box->Tag, wav + QStringLiteral("|repeat"));  // cancelled
  }
}

// While the chooser is open its previews own the player: the decision
// neither restarts the alarm it stopped nor stops a preview. Once it has
// closed, the applicable alarm sounds again.
TEST_F(FormSafety, APlayingAlarmIsNotRestartedWhileTheChooserIsOpen) {
  const QString alarm = writeWav(QStringLiteral("rain alarm.wav"), 20);
  const QString preview = writeWav(QStringLiteral("preview.wav"), 20);
  f().show();
  test::armRainAlarm(f(), alarm + QStringLiteral("|repeat"));
  setRain();
  evaluate();
  ASSERT_TRUE(playing());
  ASSERT_EQ(openedSound(), alarm);

  rightClickWithChooser(f(), f().safetyView().setupAlarm().AlarmCloud[0], [&](VykSoundForm& chooser) {
    // Inside the chooser the preview owns the player. Evaluations neither replace it nor restart
    // the alarm after Stop, and SAFE does not stop it.
    chooser.FileName->setText(preview);
    chooser.ButtPlay->click();
    EXPECT_TRUE(playing());
    EXPECT_EQ(openedSound(), preview);
    nowMs_ += 10'000;
    evaluate();
    EXPECT_EQ(openedSound(), preview);
    EXPECT_TRUE(playing());
    chooser.ButtStop->click();
    nowMs_ += 10'000;
    evaluate();
    EXPECT_FALSE(playing());
    chooser.ButtPlay->click();
    setClear();  // SAFE does not stop the preview either
    nowMs_ += 10'000;
    evaluate();
    EXPECT_FALSE(f().core().station().safety.Value_Unsafe);
    EXPECT_EQ(openedSound(), preview);
    EXPECT_TRUE(playing());
    setRain();
    nowMs_ += 10'000;
    evaluate();
    EXPECT_EQ(openedSound(), preview);
  });
  EXPECT_FALSE(playing());  // closing stopped the preview
  nowMs_ += 10'000;
  // Once the chooser is closed, the next evaluation sounds the rain alarm again.
  evaluate();
  EXPECT_TRUE(playing());
  EXPECT_EQ(openedSound(), alarm);
}

TEST_F(FormSafety, ClientInControlHoldsTheDecision) {
  const QString wav = writeWav(QStringLiteral("c.wav"), 20);
  test::armRainAlarm(f(), wav + QStringLiteral("|repeat"));
  setRain();
  evaluate();
  ASSERT_TRUE(playing());

  // Taking control stops the sound, hides the level boxes and shows the label with the client's
  // text.
  automation::HasControl(f().automation(), true, QStringLiteral("Client has control"));
  EXPECT_FALSE(playing());
  EXPECT_TRUE(f().settingsPanel().unsafe().CheckRain[0]->isHidden());
  EXPECT_FALSE(f().settingsPanel().unsafe().LblLocalControl->isHidden());
  EXPECT_EQ(f().settingsPanel().unsafe().LblLocalControl->text(), QStringLiteral("Client has control"));
  automation::SetUnSafe(f().automation(), false);  // the client's decision
  // While the client is in control, evaluations send no relay commands.
  const int relayBefore = count("H") + count("G");
  evaluate();
  EXPECT_FALSE(f().core().station().safety.Value_Unsafe);
  EXPECT_EQ(f().cycleView().runFrame().LblStatus->text(), QStringLiteral("Safe"));
  EXPECT_EQ(count("H") + count("G"), relayBefore);
  EXPECT_FALSE(playing());

  // With control back, the boxes return and the next evaluation is the window's own decision
  // again: UNSAFE.
  automation::HasControl(f().automation(), false, QString());
  EXPECT_FALSE(f().settingsPanel().unsafe().CheckRain[0]->isHidden());
  evaluate();
  EXPECT_TRUE(f().core().station().safety.Value_Unsafe);
}

// The heater's duty reaches the unit and its message the heater line (the law
// itself, in ºC and ºF, is the station's: station_safety_unit_test.cpp).
TEST_F(FormSafety, HeaterDutyReachesTheUnitAndItsMessageIsShown) {
  f().settingsPanel().setupDevice().HeatTemp[0]->setValue(0);
  f().settingsPanel().setupDevice().HeatTemp[1]->setValue(20);
  f().settingsPanel().setupDevice().HeatDelta[0]->setValue(5);
  f().settingsPanel().setupDevice().HeatDelta[1]->setValue(5);
  f().settingsPanel().setupDevice().HeatImpTemp->setValue(10);
  f().settingsPanel().setupDevice().HeatImpDuration->setValue(60);
  f().settingsPanel().setupDevice().HeatImpCycle->setValue(600);
  f().settingsPanel().setupDevice().HeatMinValue->setValue(10);
  f().core().station().readings.Value_Temp = 10;
  f().core().station().readings.Value_RainTemp = 10;
  f().core().station().unit.Value_RainHeat = 0.5;
  f().core().station().conditions.Vyk_RainCondition = 1;

  f().core().alarms().ControlRainHeater();
  settleLink();
  // Exactly one heater command, "P0716", reaches the unit, and the heater line shows " Heating
  // UP".
  EXPECT_EQ(commandsLike('P'), std::vector<std::string>{"P0716"});
  EXPECT_EQ(f().cycleView().statusLines().LblHeating->text(), QStringLiteral(" Heating UP"));
}

TEST_F(FormSafety, HeaterIdleSendsTheMinimumDutyAndRemoteSendsNothing) {
  f().settingsPanel().setupDevice().HeatTemp[0]->setValue(0);
  f().settingsPanel().setupDevice().HeatTemp[1]->setValue(20);
  f().settingsPanel().setupDevice().HeatDelta[0]->setValue(6);
  f().settingsPanel().setupDevice().HeatDelta[1]->setValue(4);
  f().settingsPanel().setupDevice().HeatMinValue->setValue(45);
  EXPECT_EQ(f().settingsPanel().setupDevice().HeatMinValue->Value(), 30);  // kept at 30 or below
  f().core().station().readings.Value_Temp = 10;
  f().core().station().readings.Value_RainTemp = 15.1;  // within 0.3 of the target: no step
  f().core().station().unit.Value_RainHeat = 0;
  f().core().alarms().ControlRainHeater();
  settleLink();
  EXPECT_EQ(commandsLike('P'), std::vector<std::string>{"P0307"});  // 30 % of 1023, halves to even
  EXPECT_EQ(f().cycleView().statusLines().LblHeating->text(), QStringLiteral("  "));

  // Role 1 sends no heater command and leaves the heater line as it was. The clock also moves on
  // 10 s, so the role is the only relevant change from the first call.
  f().outputsView().setupNetwork().NBRole[1]->setChecked(true);
  f().cycleView().statusLines().LblHeating->setText(QStringLiteral("untouched"));
  nowMs_ += 10'000;
  f().core().alarms().ControlRainHeater();
  settleLink();
  EXPECT_EQ(commandsLike('P').size(), 1u);
  EXPECT_EQ(f().cycleView().statusLines().LblHeating->text(), QStringLiteral("untouched"));
}

}  // namespace
