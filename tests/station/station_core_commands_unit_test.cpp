// The station's commands that the window's keys reach, and its steps of the
// settings load, on a core without a window: the relay by hand, the
// re-initialisation, the sky correction's switch and the start values. No Qt
// Widgets are linked.

#include <gtest/gtest.h>

#include <QStringList>

#include "measure/background_sound_device.h"
#include "platform/settings_tree.h"
#include "settings/settings_load.h"
#include "settings/settings_model.h"
#include "station/station_core.h"
#include "tests/support/recording_sound_device.h"

using namespace vyk;

namespace {

struct CoreCommands : ::testing::Test {
  test::RecordingSoundDevice recorder;
  BackgroundSoundDevice player{recorder};
  SettingsModel settings;
  std::unique_ptr<StationCore> core = std::make_unique<StationCore>(settings, player);

  // The command queued last, or nothing when the queue holds none.
  QString lastQueued() {
    const DeviceLink::CommandQueueState& q = core->deviceLink().queue();
    return q.QueueActive > 0 && q.QueueLastIndex > 0 ? q.CommandQueue[q.QueueLastIndex] : QString();
  }
};

// The relay by hand is the decision's only while it does not drive the
// relay itself: running, in the MASTER role, with relay driving "Disabled".
// Either way the switch's state waits for the unit's answer.
TEST_F(CoreCommands, TheRelayByHandIsQueuedOnlyWhenTheDecisionDoesNotDriveIt) {
  struct Case {
    const char* what;
    bool running, master, relayDisabled;
    bool queued;
  };
  const Case cases[] = {
      {"running MASTER, driving disabled", true, true, true, true},
      {"stopped", false, true, true, false},
      {"REMOTE", true, false, true, false},
      {"the decision drives the relay", true, true, false, false},
  };
  for (const Case& c : cases) {
    for (const bool safe : {true, false}) {
      SCOPED_TRACE(std::string(c.what) + (safe ? ", G" : ", H"));
      core = std::make_unique<StationCore>(settings, player);
      settings.setValue(QStringLiteral("NBRole(0).Value"), c.master);
      settings.setValue(QStringLiteral("NBRole(1).Value"), !c.master);
      settings.setValue(QStringLiteral("SWRole(0).Value"), !c.relayDisabled);
      settings.setValue(QStringLiteral("SWRole(1).Value"), c.relayDisabled);
      core->station().run.IsRunning = c.running;
      core->station().unit.Value_Switch = 7;

      EXPECT_EQ(core->alarms().queueRelayCommand(safe), c.queued);
      EXPECT_EQ(lastQueued(), c.queued ? QString(safe ? QStringLiteral("G") : QStringLiteral("H")) : QString());
      EXPECT_EQ(core->station().unit.Value_Switch, 7) << "the switch follows the unit's answer, not the key";
    }
  }
}

// What the initialisation asks and shows, as a window would answer it; the
// answer may ask for another re-initialisation while this one waits.
struct AnsweringView : StationPainter, StationOperator {
  std::function<void()> whileAsked;
  QStringList questions, status;
  MasterAnswer askMasterInstallation(bool firstUse) override {
    questions << (firstUse ? QStringLiteral("first use") : QStringLiteral("again"));
    if (whileAsked) whileAsked();
    return MasterAnswer::No;  // a REMOTE installation: nothing more to set up
  }
  void paintStatus(const QString& text, qint32) override { status << text; }
};

TEST_F(CoreCommands, ReinitialiseAsksAgainOnceAndIsRefusedWhileRunning) {
  AnsweringView view;
  core->screen().setPainter(&view);
  core->screen().setOperator(&view);

  // Running: refused, nothing asked, the state kept.
  core->station().run.IsRunning = true;
  core->settingsSource().setDeviceInitialized(2);
  EXPECT_EQ(core->cycle().reinitialise(), StationCycle::Reinitialisation::RefusedRunning);
  EXPECT_TRUE(view.questions.isEmpty());
  EXPECT_EQ(core->station().deviceInitialized(), 2);

  // Stopped: asked again at once; a second request while the question waits
  // is refused on the status line and changes nothing.
  core->station().run.IsRunning = false;
  StationCycle::Reinitialisation nested{};
  qint32 stateDuringQuestion = -1;
  view.whileAsked = [&] {
    stateDuringQuestion = core->station().deviceInitialized();
    nested = core->cycle().reinitialise();
  };
  EXPECT_EQ(core->cycle().reinitialise(), StationCycle::Reinitialisation::Done);
  EXPECT_EQ(view.questions, QStringList{QStringLiteral("again")});
  EXPECT_EQ(stateDuringQuestion, 3);
  EXPECT_EQ(nested, StationCycle::Reinitialisation::AlreadyUnderWay);
  EXPECT_TRUE(view.status.contains(QStringLiteral("Initialisation already under way"))) << view.status.join(u'|').toStdString();
  EXPECT_EQ(core->station().deviceInitialized(), 1) << "the answer's state, untouched by the refused request";
  EXPECT_FALSE(core->cycle().initializationRunning());
  core->screen().setPainter(nullptr);
  core->screen().setOperator(nullptr);
}

// The switch writes the model, and the cycle's conversions take it from there.
TEST_F(CoreCommands, TheSkyCorrectionSwitchWritesTheModelTheCycleReads) {
  for (const bool start : {false, true}) {
    SCOPED_TRACE(start);
    settings.setValue(QStringLiteral("CloudTempFactor"), start);
    EXPECT_EQ(core->ToggleCloudTempFactors(), !start);
    EXPECT_EQ(settings.flag(QStringLiteral("CloudTempFactor")), !start);
    EXPECT_EQ(core->stationSettings().measure.CloudTempFactor, !start);
  }
}

// The load with the station's steps in it and nothing of a window: the start
// values stand where the load puts them, the stored lengths are brought into
// range, and the stored device state, read last, is the station's.
TEST_F(CoreCommands, TheLoadGivesTheStationItsStartValues) {
  const QString application = QStringLiteral("Vyk_Nimbrel");
  struct Case {
    const char* storedWindAverage;
    std::size_t windSlots;  // slot 0 unused
  };
  for (const Case& c : {Case{"45", 31}, Case{"0", 2}, Case{"7", 8}}) {
    SCOPED_TRACE(c.storedWindAverage);
    platform::SettingsTree(application).removeApplication();
    ASSERT_TRUE(platform::SettingsTree(application)
                    .setValues({{"Electrical", "Initiliazed", "2"}, {"Window", "AvgWindCalc", c.storedWindAverage}}));
    SettingsModel model;
    StationCore loaded(model, player);
    Station& st = loaded.station();
    // What a run before the load leaves.
    st.run.DeviceMode = QStringLiteral("REMOTE");
    st.run.XFERFileErr = true;
    st.counters.PECErrorTotal = 4;
    st.counters.RS232ErrorTotal = 5;
    st.conditions.Vyk_CloudCondition = 2;
    st.unit.LightIsFrequency = true;
    st.run.StaleCount = 3;

    SettingsLoad load(model, std::make_unique<SettingsStore>(NumberSeparators::point()));
    SettingsLoad::Hooks hooks;
    qint32 stateWhileLoading = -1;
    hooks.afterRole = [&] { stateWhileLoading = st.deviceInitialized(); };
    loaded.addLoadSteps(load, hooks);
    load.run(hooks);
    load.finish();

    EXPECT_EQ(stateWhileLoading, 3) << "re-initialisation asked for while the role is restored";
    EXPECT_EQ(st.deviceInitialized(), 2) << "the stored state, read last";
    EXPECT_EQ(st.run.DeviceMode, QStringLiteral("MASTER"));
    EXPECT_FALSE(st.run.XFERFileErr);
    EXPECT_EQ(st.counters.PECErrorTotal, 0);
    EXPECT_EQ(st.counters.RS232ErrorTotal, 0);
    EXPECT_EQ(st.conditions.Vyk_CloudCondition, 0);
    EXPECT_FALSE(st.unit.LightIsFrequency);
    EXPECT_EQ(st.run.StaleCount, 0);
    EXPECT_EQ(st.unit.WindAverageBuffer.size(), c.windSlots);
  }
  platform::SettingsTree(application).removeApplication();
}

}  // namespace
