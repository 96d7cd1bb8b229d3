// The safety decision carried out without a window: relay commands to the
// unit's queue, the alarm player, the SAFE / UNSAFE scripts, a client's hold
// and its end, the heater's duty command.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <functional>

#include "base/colours.h"
#include "measure/background_sound_device.h"
#include "settings/settings_model.h"
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_outputs.h"
#include "station/station_screen.h"
#include "station/station_settings.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

using namespace vyk;

namespace {

// A script that leaves its name in the marker file "<name>.ran" beside it.
void writeScript(const QString& folder, const QString& name) {
  QFile f(QDir(folder).filePath(name));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("#!/bin/sh\n{ touch \"$0.tmp\" && mv \"$0.tmp\" \"$0.ran\"; } 2>/dev/null\n");
  f.close();
  f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// What the module is given: the settings, the unit's queue, the record
// file's lines and the files for other programs, and the screen's painter
// (the status line, the heater's line), each noted by the test.
class SafetyAlarmsTest : public ::testing::Test,
                         public CycleSettingsSource,
                         public UnitCommands,
                         public DecisionFiles,
                         public StationPainter {
 protected:
  void SetUp() override {
    folder = QDir(test::tempRoot()).filePath(QStringLiteral("scripts"));
    ASSERT_TRUE(QDir().mkpath(folder));
    writeScript(folder, QStringLiteral("unsafe.sh"));
    writeScript(folder, QStringLiteral("safe.sh"));
    s.MasterRole = true;
    s.decision.masterRole = true;
    s.decision.relayEnabled = true;
    s.decision.CheckRain = {false, false, true};
    s.decision.AlarmRain[2] = {true, QStringLiteral("/sounds/rain.wav|repeat")};

    clock.setSteady([this] { return nowMs; });
    clock.setWall([this] { return QDateTime(QDate(2024, 3, 5), QTime(22, 0)).addMSecs(qint64(nowMs)).toMSecsSinceEpoch(); });
    screen.setPainter(this);
    alarms = std::make_unique<SafetyAlarms>(st, player, clock, *this, *this, *this, screen);

    st.run.IsRunning = true;
    alarms->resetForStart();
    setRain(1);
  }
  void TearDown() override {
    alarms.reset();
    player.waitIdle();
  }

  // The SAFE and UNSAFE scripts set (a test that sets them waits for those it
  // starts, so that none outlives the test's folder).
  void useScripts() { s.scripts = {QStringLiteral("unsafe.sh"), folder, QStringLiteral("safe.sh"), folder}; }
  void setRain(qint32 level) {
    ConditionLevels& c = st.conditions;
    c.Vyk_CloudCondition = c.Vyk_DayCondition = c.Vyk_WindCondition = 1;
    c.Vyk_HumidityCondition = c.Vyk_PressureCondition = 1;
    c.Vyk_RainCondition = level;
  }
  // The player's commands since the last call, once the worker has run them.
  QStringList played() {
    player.waitIdle();
    const QStringList log = recorder.log();
    recorder.clearLog();
    return log;
  }
  bool ran(const char* script) const {
    return test::waitUntil([&] { return QFile::exists(QDir(folder).filePath(QString::fromLatin1(script) + ".ran")); });
  }
  bool hasRun(const char* script) const { return QFile::exists(QDir(folder).filePath(QString::fromLatin1(script) + ".ran")); }

  // CycleSettingsSource: the station's settings are the test's.
  LinkSettings linkSettings() const override { return {}; }
  CycleSettings cycleSettings() const override { return {}; }
  void chooseRole(bool) override {}
  QString takeUpdateReport() override { return {}; }
  void setDeviceInitialized(qint32) override {}
  const StationSettings& stationSettings() const override { return s; }
  void QueueCommand(const QString& c) override { commands << c; }
  void Record_DebugInfo(const QString& t) override { debug << t; }
  void Record_ClientDecisionInfo(const QString& t) override { clientLines << t; }
  void writeReaderFilesNow() override { readerFilesSaidUnsafe << !safeGate(st.safety, st.run.IsRunning).filesSafe; }
  void paintStatus(const QString& t, qint32 colour) override { status << QStringLiteral("%1 %2").arg(colour).arg(t); }
  void paintHeaterLine(const QString& t, qint32) override { heaterLines << t; }

  double nowMs = 7'000'000;
  QString folder;
  Station st;
  StationSettings s;
  SettingsModel model;  // the level colours the screen keeps the bars in
  StationScreen screen{st, model};
  StationClock clock;
  test::RecordingSoundDevice recorder;
  BackgroundSoundDevice player{recorder};
  std::unique_ptr<SafetyAlarms> alarms;
  QStringList commands, debug, clientLines, status, heaterLines;
  // The decision each time the files for other programs were written outside a cycle.
  QList<bool> readerFilesSaidUnsafe;
};

}  // namespace

// UNSAFE: the relay closes, the chosen alarm sounds, the UNSAFE script runs;
// SAFE again: the relay opens, the sound stops, the SAFE script runs.
TEST_F(SafetyAlarmsTest, AnUnsafeDecisionDrivesTheRelayTheAlarmAndTheScript) {
  useScripts();
  setRain(3);
  SafetyEvaluation view = alarms->evaluate();
  ASSERT_TRUE(view.evaluated);
  EXPECT_TRUE(alarms->decision().Value_Unsafe);
  EXPECT_EQ(commands, QStringList{QStringLiteral("H")});
  EXPECT_EQ(st.unit.Value_Switch, 2);
  EXPECT_EQ(played(), (QStringList{QStringLiteral("stop"), QStringLiteral("close"), QStringLiteral("open /sounds/rain.wav"),
                                   QStringLiteral("play repeat")}));
  EXPECT_TRUE(alarms->watcherArmed());
  EXPECT_TRUE(alarms->stopButtonVisible());
  ASSERT_TRUE(view.display.has_value());
  EXPECT_EQ(view.display->caption, QStringLiteral("Unsafe"));
  EXPECT_EQ(view.display->colour, static_cast<long>(kColourRed));
  EXPECT_TRUE(debug.contains(QStringLiteral("Detected unsafe by rain")));
  EXPECT_TRUE(debug.contains(QStringLiteral("Just started, setting UNSAFE")));
  EXPECT_TRUE(ran("unsafe.sh"));
  EXPECT_FALSE(hasRun("safe.sh"));

  // The same UNSAFE again: the relay command is repeated, the sounding alarm
  // is not started anew.
  commands.clear();
  nowMs += 60'000;
  alarms->evaluate();
  EXPECT_EQ(commands, QStringList{QStringLiteral("H")});
  EXPECT_EQ(played(), QStringList{});

  commands.clear();
  setRain(1);
  nowMs += 60'000;
  view = alarms->evaluate();
  EXPECT_FALSE(alarms->decision().Value_Unsafe);
  EXPECT_EQ(commands, QStringList{QStringLiteral("G")});
  EXPECT_EQ(st.unit.Value_Switch, 1);
  EXPECT_EQ(played(), (QStringList{QStringLiteral("stop"), QStringLiteral("close")}));
  EXPECT_FALSE(alarms->watcherArmed());
  EXPECT_EQ(view.display->caption, QStringLiteral("Safe"));
  EXPECT_TRUE(ran("safe.sh"));
  EXPECT_TRUE(status.isEmpty()) << status.join(QLatin1Char('\n')).toStdString();
}

// A client taking the decision stops the alarm and forgets it: after the
// hold is given back, the next unsafe evaluation sounds it again.
TEST_F(SafetyAlarmsTest, AHoldTakenForgetsTheAlarmThatSounds) {
  setRain(3);
  alarms->evaluate();
  ASSERT_FALSE(st.carryOut.alarm.SoundingAlarmCode.isEmpty());
  played();

  EXPECT_TRUE(alarms->HasControl(true, QStringLiteral("dome"), 7));
  EXPECT_TRUE(st.carryOut.alarm.SoundingAlarmCode.isEmpty());
  EXPECT_EQ(played(), (QStringList{QStringLiteral("stop"), QStringLiteral("close")}));

  alarms->HasControl(false, QStringLiteral("dome"), 7);
  nowMs += 60'000;
  alarms->evaluate();
  EXPECT_EQ(played(), (QStringList{QStringLiteral("stop"), QStringLiteral("close"), QStringLiteral("open /sounds/rain.wav"),
                                   QStringLiteral("play repeat")}));
}

// The relay goes out only in the MASTER role with the decision's relay driving
// enabled; the alarm and the script do not depend on it.
TEST_F(SafetyAlarmsTest, TheRelayCommandFollowsRoleAndRelayDriving) {
  struct Row {
    bool master, relayEnabled;
    QStringList commands;
  } rows[] = {
      {true, true, {QStringLiteral("H")}},
      {true, false, {}},
      {false, true, {}},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "master " << r.master << " relay " << r.relayEnabled);
    s.decision.masterRole = r.master;
    s.decision.relayEnabled = r.relayEnabled;
    commands.clear();
    alarms->resetForStart();
    setRain(3);
    alarms->evaluate();
    EXPECT_EQ(commands, r.commands);
    EXPECT_TRUE(alarms->decision().Value_Unsafe);
  }
}

// A client's hold: the decision is the client's, no sound; when the client
// goes while it holds the decision, the decision is UNSAFE at once, the relay
// closes and, since the display showed SAFE, the UNSAFE script runs.
TEST_F(SafetyAlarmsTest, AHoldThatEndsWithItsClientIsUnsafeAndClosesTheRelay) {
  useScripts();
  alarms->evaluate();  // SAFE
  ASSERT_FALSE(alarms->decision().Value_Unsafe);
  ASSERT_TRUE(ran("safe.sh"));
  commands.clear();
  played();

  EXPECT_TRUE(alarms->HasControl(true, QStringLiteral("Climadesk has control"), 7));
  EXPECT_EQ(played(), (QStringList{QStringLiteral("stop"), QStringLiteral("close")}));
  alarms->setClientDecision(false);
  setRain(3);
  const SafetyEvaluation held = alarms->evaluate();
  EXPECT_FALSE(held.evaluated);
  EXPECT_FALSE(alarms->decision().Value_Unsafe) << "the client's decision stands";
  EXPECT_TRUE(commands.isEmpty());
  EXPECT_FALSE(hasRun("unsafe.sh"));

  // Another object going changes nothing.
  EXPECT_FALSE(alarms->clientHolderGone(8));
  EXPECT_FALSE(alarms->decision().Value_Unsafe);
  EXPECT_TRUE(commands.isEmpty());

  EXPECT_TRUE(alarms->clientHolderGone(7));
  EXPECT_TRUE(alarms->decision().Value_Unsafe);
  EXPECT_FALSE(alarms->decision().LocalControl);
  EXPECT_EQ(commands, QStringList{QStringLiteral("H")});
  EXPECT_EQ(st.unit.Value_Switch, 2);
  EXPECT_TRUE(ran("unsafe.sh"));
  ASSERT_EQ(clientLines.size(), 1);
  EXPECT_TRUE(clientLines[0].contains(QStringLiteral("(Climadesk has control)")));
  const auto shown = alarms->showDecision();
  ASSERT_TRUE(shown.has_value());
  EXPECT_EQ(shown->colour, static_cast<long>(kColourRed));

  // The next evaluation decides again, on the levels.
  commands.clear();
  nowMs += 60'000;
  EXPECT_TRUE(alarms->evaluate().evaluated);
  EXPECT_EQ(commands, QStringList{QStringLiteral("H")});
}

// A hold that ends with its client while the device is stopped: UNSAFE, but
// no command for a unit that is not read and no script.
TEST_F(SafetyAlarmsTest, AHoldEndingWhileStoppedSendsNothing) {
  alarms->evaluate();
  commands.clear();
  alarms->HasControl(true, QStringLiteral("client"), 3);
  alarms->setClientDecision(false);
  st.run.IsRunning = false;
  EXPECT_TRUE(alarms->clientHolderGone(3));
  EXPECT_TRUE(alarms->decision().Value_Unsafe);
  EXPECT_TRUE(commands.isEmpty());
}

// The decision turned UNSAFE outside a cycle reaches the files for other
// programs at once, and the end of a client's hold always rewrites them; what
// leaves what they say as it was, or makes it SAFE, waits for the next cycle.
TEST_F(SafetyAlarmsTest, ADecisionTurnedUnsafeOutsideACycleRewritesTheReaderFilesAtOnce) {
  using Step = std::function<void(SafetyAlarms&, Station&)>;
  const Step holdSafe = [](SafetyAlarms& a, Station&) {
    a.HasControl(true, QStringLiteral("dome"), 7);
    a.setClientDecision(false);
  };
  const Step nothing = [](SafetyAlarms&, Station&) {};
  struct Row {
    const char* what;
    bool decideFirst;  // a SAFE decision stands before the client acts
    Step prepare;
    Step act;
    bool rewritten;
  } rows[] = {
      {"the holder of a SAFE goes", true, holdSafe, [](SafetyAlarms& a, Station&) { a.clientHolderGone(7); }, true},
      {"the holder of an UNSAFE goes", true,
       [](SafetyAlarms& a, Station&) {
         a.HasControl(true, QStringLiteral("dome"), 7);
         a.setClientDecision(true);
       },
       [](SafetyAlarms& a, Station&) { a.clientHolderGone(7); }, true},
      {"the holder of a SAFE goes while stopped", true,
       [](SafetyAlarms& a, Station& st) {
         a.HasControl(true, QStringLiteral("dome"), 7);
         st.run.IsRunning = false;
         a.publishStopped();
         a.setClientDecision(false);
       },
       [](SafetyAlarms& a, Station&) { a.clientHolderGone(7); }, true},
      {"an object that does not hold goes", true, holdSafe, [](SafetyAlarms& a, Station&) { a.clientHolderGone(8); },
       false},
      {"a SAFE hold given back before the first decision", false, holdSafe,
       [](SafetyAlarms& a, Station&) { a.HasControl(false, QStringLiteral("dome"), 7); }, true},
      // The client's value stays until the next decision, but with no hold
      // behind it nothing publishes it.
      {"a SAFE hold given back while a decision stands", true, holdSafe,
       [](SafetyAlarms& a, Station&) { a.HasControl(false, QStringLiteral("dome"), 7); }, true},
      {"a client's UNSAFE without a hold", true, nothing, [](SafetyAlarms& a, Station&) { a.setClientDecision(true); },
       true},
      {"a client's SAFE without a hold while a decision stands", true, nothing,
       [](SafetyAlarms& a, Station&) { a.setClientDecision(false); }, false},
      {"a client's SAFE without a hold before the first decision", false, nothing,
       [](SafetyAlarms& a, Station&) { a.setClientDecision(false); }, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    st.run.IsRunning = true;
    st.run.Stopped = false;  // started again, as a Start leaves it
    alarms->HasControl(false, QString(), 0);
    alarms->resetForStart();
    if (r.decideFirst) {
      alarms->evaluate();
      ASSERT_FALSE(alarms->decision().Value_Unsafe);
    }
    r.prepare(*alarms, st);
    readerFilesSaidUnsafe.clear();
    r.act(*alarms, st);
    EXPECT_EQ(readerFilesSaidUnsafe, r.rewritten ? QList<bool>{true} : QList<bool>{});
    if (r.rewritten) {
      EXPECT_FALSE(alarms->gate().busSafe);
    }
  }
}

// A client's UNSAFE, with or without a hold, closes the relay and runs the
// UNSAFE script at once: under a hold no evaluation would drive them, and
// without one the relay would say SAFE until the next cycle. While stopped
// nothing is sent; a client's UNSAFE on an UNSAFE decision changes nothing.
TEST_F(SafetyAlarmsTest, AClientsUnsafeClosesTheRelayAtOnce) {
  const struct {
    const char* what;
    bool hold;
    bool running;
    bool decidedUnsafe;
    bool driven;
  } rows[] = {
      {"holder, running", true, true, false, true},
      {"no hold, running", false, true, false, true},
      {"holder, stopped", true, false, false, false},
      {"no hold, already UNSAFE", false, true, true, false},
  };
  useScripts();
  for (const auto& r : rows) {
    SCOPED_TRACE(r.what);
    st.run.IsRunning = true;
    alarms->HasControl(false, QString(), 0);
    alarms->resetForStart();
    setRain(r.decidedUnsafe ? 3 : 1);
    alarms->evaluate();
    ASSERT_EQ(alarms->decision().Value_Unsafe, r.decidedUnsafe);
    if (r.decidedUnsafe) {
      ASSERT_TRUE(ran("unsafe.sh"));  // the decision's own run, before it is cleared
    }
    if (r.hold) {
      alarms->HasControl(true, QStringLiteral("dome"), 7);
      alarms->setClientDecision(false);
    }
    st.run.IsRunning = r.running;
    commands.clear();
    QFile::remove(QDir(folder).filePath(QStringLiteral("unsafe.sh.ran")));
    alarms->setClientDecision(true);
    EXPECT_TRUE(alarms->decision().Value_Unsafe);
    EXPECT_EQ(commands, r.driven ? QStringList{QStringLiteral("H")} : QStringList{});
    if (r.driven) {
      EXPECT_EQ(st.unit.Value_Switch, 2);
      EXPECT_TRUE(ran("unsafe.sh"));
    }
  }
}

// The relay and the scripts act on a change of what they were last told. A
// client's SAFE without a hold stands on the bus alone and tells them
// nothing: a hold taken over it (which holds UNSAFE, what the files said)
// sends no further "H" and runs no UNSAFE script, and neither does the next
// UNSAFE evaluation, though the display turns from "Safe" to "Unsafe". The
// SAFE that follows tells them, once.
TEST_F(SafetyAlarmsTest, TheRelayAndTheScriptsActOnAChangeOfWhatTheyWereTold) {
  useScripts();
  setRain(3);
  alarms->evaluate();
  ASSERT_TRUE(ran("unsafe.sh"));
  ASSERT_TRUE(QFile::remove(QDir(folder).filePath(QStringLiteral("unsafe.sh.ran"))));
  commands.clear();

  ASSERT_EQ(alarms->setClientDecision(false), ClientDecision::UntilNextDecision);
  ASSERT_TRUE(alarms->gate().busSafe) << "a client's SAFE on the bus alone";
  ASSERT_TRUE(alarms->HasControl(true, QStringLiteral("dome"), 7));
  EXPECT_FALSE(alarms->gate().busSafe) << "the hold holds what the files said";
  EXPECT_TRUE(commands.isEmpty()) << qPrintable(commands.join(QLatin1Char(' ')));

  alarms->HasControl(false, QStringLiteral("dome"), 7);
  EXPECT_TRUE(commands.isEmpty()) << "the hold given back: UNSAFE, as they were told";
  nowMs += 60'000;
  alarms->evaluate();  // rain: UNSAFE, as they were told
  EXPECT_EQ(commands, QStringList{QStringLiteral("H")}) << "an evaluation sends its command every cycle";
  alarms->setClientDecision(false);
  ASSERT_TRUE(alarms->gate().busSafe);
  nowMs += 60'000;
  alarms->evaluate();  // rain again: the display turns from "Safe" to "Unsafe"
  EXPECT_EQ(alarms->showDecision()->caption, QStringLiteral("Unsafe"));

  setRain(1);
  nowMs += 60'000;
  alarms->evaluate();
  ASSERT_FALSE(alarms->decision().Value_Unsafe);
  ASSERT_TRUE(ran("safe.sh"));
  // Any UNSAFE script the hold or the evaluations ran would have started
  // before the SAFE script did.
  EXPECT_FALSE(hasRun("unsafe.sh"));
}

// SetSwitch: the relay by hand only while running in the MASTER role with the
// decision's relay driving disabled.
TEST_F(SafetyAlarmsTest, SetSwitchSendsOnlyWhenTheDecisionDoesNotDriveTheRelay) {
  struct Row {
    bool running, master, relayEnabled;
    qint32 value;
    const char* command;
    qint32 Value_Switch;
  } rows[] = {
      {true, true, false, 2, "H", 2}, {true, true, false, 1, "G", 1}, {true, true, false, 0, "G", 1},
      {true, true, true, 2, "", 0},   {true, false, false, 2, "", 0}, {false, true, false, 2, "", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.running << r.master << r.relayEnabled << " value " << r.value);
    st.run.IsRunning = r.running;
    s.decision.masterRole = r.master;
    s.decision.relayEnabled = r.relayEnabled;
    st.unit.Value_Switch = 0;
    commands.clear();
    alarms->SetSwitch(r.value);
    EXPECT_EQ(commands.join(QString()), QString::fromLatin1(r.command));
    EXPECT_EQ(st.unit.Value_Switch, r.Value_Switch);
  }
}

// A sound that the player cannot open: silence, and the problem is told on
// the status line in red, in the record file and to the window.
TEST_F(SafetyAlarmsTest, ASoundThatCannotPlayIsToldAndLeavesSilence) {
  int changes = 0;
  QObject::connect(alarms.get(), &SafetyAlarms::changed, [&] { ++changes; });
  recorder.setOpenError(QStringLiteral("no such file"));
  setRain(3);
  alarms->evaluate();
  ASSERT_TRUE(test::waitUntil([&] { return !alarms->problems().isEmpty(); }));
  EXPECT_EQ(alarms->problems(), QStringLiteral("Alarm sound cannot be played: rain.wav"));
  EXPECT_FALSE(alarms->watcherArmed());
  EXPECT_FALSE(alarms->stopButtonVisible());
  EXPECT_TRUE(status.contains(QStringLiteral("%1 Alarm sound cannot be played: rain.wav").arg(qint32(kColourRed))));
  EXPECT_TRUE(debug.contains(QStringLiteral("Alarm sound cannot be played: rain.wav: no such file")));
  EXPECT_GE(changes, 2);
}

// The watcher of a playing alarm is the module's own timer: it looks every
// second while a sound plays, stops at the first look that finds the sound
// ended, and at once when the sound is stopped or cannot be played.
TEST_F(SafetyAlarmsTest, TheWatcherRunsWhileAnAlarmPlays) {
  EXPECT_FALSE(alarms->TimerAlarmAjo.isActive());
  setRain(3);
  alarms->evaluate();
  played();
  EXPECT_TRUE(alarms->TimerAlarmAjo.isActive());
  EXPECT_EQ(alarms->TimerAlarmAjo.interval(), 1000);

  recorder.endSound();
  EXPECT_TRUE(test::waitUntil([&] {
    alarms->TimerAlarmAjo_Timer();
    return !alarms->TimerAlarmAjo.isActive();
  }));
  EXPECT_FALSE(alarms->stopButtonVisible());

  alarms->AlarmStart(QStringLiteral("/sounds/other.wav|repeat"));
  played();
  EXPECT_TRUE(alarms->TimerAlarmAjo.isActive());
  alarms->AlarmStop();
  EXPECT_FALSE(alarms->TimerAlarmAjo.isActive());

  recorder.setOpenError(QStringLiteral("no such file"));
  alarms->AlarmStart(QStringLiteral("/sounds/missing.wav|repeat"));
  ASSERT_TRUE(test::waitUntil([&] { return !alarms->problems().isEmpty(); }));
  EXPECT_FALSE(alarms->TimerAlarmAjo.isActive());
}

// While the sound chooser's window is open the decision starts no sound; the
// window's state is the module's.
TEST_F(SafetyAlarmsTest, TheSoundChooserWindowIsTheModulesState) {
  EXPECT_FALSE(alarms->alarmWindowOpen());
  alarms->setAlarmWindowOpen(true);
  EXPECT_TRUE(alarms->alarmWindowOpen());
  s.decision.AlarmWindowON = alarms->alarmWindowOpen();  // as the settings take it
  setRain(3);
  alarms->evaluate();
  EXPECT_EQ(played(), QStringList{});
  EXPECT_EQ(commands, QStringList{QStringLiteral("H")});
  alarms->setAlarmWindowOpen(false);
  alarms->soundChooserClosed();
  s.decision.AlarmWindowON = alarms->alarmWindowOpen();
  nowMs += 10'000;
  alarms->evaluate();
  EXPECT_EQ(played(), (QStringList{QStringLiteral("stop"), QStringLiteral("close"), QStringLiteral("open /sounds/rain.wav"),
                                   QStringLiteral("play repeat")}));
}

// The heater's duty goes to the unit's queue in the MASTER role only.
TEST_F(SafetyAlarmsTest, TheHeaterDutyIsSentInTheMasterRoleOnly) {
  s.heater.HeatMinValue = 10;
  for (bool remote : {false, true}) {
    SCOPED_TRACE(remote ? "REMOTE" : "MASTER");
    s.RemoteRole = remote;
    commands.clear();
    heaterLines.clear();
    alarms->ControlRainHeater();
    // The heater acts, and its message is shown, in the MASTER role only.
    EXPECT_EQ(!heaterLines.isEmpty(), !remote);
    if (remote) {
      EXPECT_TRUE(commands.isEmpty());
    } else {
      ASSERT_EQ(commands.size(), 1);
      EXPECT_TRUE(commands[0].startsWith(QLatin1Char('P'))) << commands[0].toStdString();
      EXPECT_EQ(commands[0].size(), 5);
    }
  }
}

// A Stop: UNSAFE, grey, told in the record file; nothing sent.
TEST_F(SafetyAlarmsTest, AStopPublishesUnsafeAndSendsNothing) {
  alarms->evaluate();
  ASSERT_FALSE(alarms->decision().Value_Unsafe);
  commands.clear();
  alarms->publishStopped();
  EXPECT_TRUE(alarms->decision().Value_Unsafe);
  EXPECT_EQ(st.carryOut.ShownColour, static_cast<long>(kColourGrey));
  EXPECT_TRUE(st.run.Stopped);
  EXPECT_EQ(debug.last(), QStringLiteral("Device stopped, setting UNSAFE"));
  EXPECT_TRUE(commands.isEmpty());
}
