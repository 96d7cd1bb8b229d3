#pragma once
// A station core without a window against the simulated unit: the unit on a
// pseudo-terminal linked as a COM port, the settings model the core reads
// (set by the test, or loaded from the stored settings as the program's
// start loads them), the alarm player on a recording sound device, and the
// waits of a test that runs the read cycle: when the core is idle, and the
// budgets of a period and of a stop from the characters they cross at the
// line's speed. No Qt Widgets.

#include <gtest/gtest.h>

#include <QDir>
#include <functional>
#include <memory>
#include <utility>

#include "measure/background_sound_device.h"
#include "measure/device_link.h"
#include "platform/folders.h"
#include "platform/serial_port.h"
#include "settings/settings_load.h"
#include "settings/settings_model.h"
#include "settings/settings_tables.h"
#include "settings/threshold_rules.h"
#include "station/station_core.h"
#include "tests/support/line_budget.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/stored_link_settings.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace vyk::test {

// No cycle pending, running or with commands in flight.
inline bool coreIdle(StationCore& core) {
  return !core.cycle().TimerGraph.isActive() && !core.station().cycle.CycleBusy &&
         core.deviceLink().queue().QueueActive == 0;
}

// A run of the whole queue across the line.
inline int corePeriodBudgetMs() { return lineBudgetMs(exchangeCharacters(DeviceLink::kQueueSlots)); }

// A stop: the answer in flight, at most one reply time-out, the heater command.
inline int coreStopBudgetMs(int replyTimeoutSeconds) {
  return lineBudgetMs(exchangeCharacters(4), kLineBaud, replyTimeoutSeconds * 1000);
}

struct HeadlessCoreTest : ::testing::Test, StoredLinkSettings {
  std::unique_ptr<sim::SimulatedUnit> unit;
  RecordingSoundDevice recorder;
  BackgroundSoundDevice player{recorder};
  SettingsModel settings;
  std::unique_ptr<StationCore> core;

  void startUnit(sim::Scenario scenario = {}, int port = 1) {
    QDir().mkpath(platform::portsFolder());
    unit = std::make_unique<sim::SimulatedUnit>(portLink(port).toStdString(), std::move(scenario));
    ASSERT_TRUE(unit->start()) << unit->error();
  }

  // The model's port list at COM<port>, and its reply time-out.
  void selectPort(int replyTimeoutSeconds, int port = 1) {
    settings.setValue(QStringLiteral("COMPort.ListIndex"), port - 1);
    settings.setValue(QStringLiteral("PORTTimeout.Value"), replyTimeoutSeconds);
  }

  void makeCore() { core = std::make_unique<StationCore>(settings, player); }

  // The stored settings of a station that starts by itself on the quick link
  // and the fast line, recording into the test's folder "records" (the file
  // "night") and writing the files for other programs ("Vyk_SLD.dat" and its
  // companions) into its folder "data"; both folders are made.
  QString recordDir, dataDir;
  void storeStartsRecording() {
    recordDir = tempRoot() + QStringLiteral("/records");
    dataDir = tempRoot() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(recordDir));
    ASSERT_TRUE(QDir().mkpath(dataDir));
    storeStartsByItself(0);
    storeFastLine();
    store("Window", "PathName", recordDir);
    store("Window", "FileName", QStringLiteral("night"));
    store("COMMFile", "PathNameCCDAP4", dataDir);
    store("COMMFile", "FileNameCCDAP4", QStringLiteral("Vyk_SLD.dat"));
  }

  // The stored settings into the model, in the load's order, with the core's
  // own steps in their places, as the program's start loads them.
  void loadStoredSettings() {
    SettingsLoad load(settings);
    load.setParameter(kDocumentsFolderParameter, platform::documentsFolder());
    SettingsLoad::Hooks hooks;
    core->addLoadSteps(load, hooks);
    load.run(hooks);
    load.finish();
  }

  // The program's start without a window, on the stored settings of the
  // quick link (StoredLinkSettings): the core made, `beforeLoad` run on it
  // (the test's clocks, say), the settings loaded, and the counts of the
  // quick link set: two failed cycles or three readings without data make
  // Unknown; the top wind threshold at 150. The initialisation is the
  // test's to run.
  void loadCore(const std::function<void(StationCore&)>& beforeLoad = {}) {
    ReplyTimeoutFloorForTests = 1;  // the quick link's one-second time-out
    periodReplyTimeoutMs = kQuickReplyTimeoutMs;
    makeCore();
    if (beforeLoad) beforeLoad(*core);
    loadStoredSettings();
    settings.setValue(QStringLiteral("UnknownRS232NoError.Value"), 2);
    settings.setValue(QStringLiteral("UnknownNoReading.Value"), 3);
    settings.setValue(QStringLiteral("WindLimit(2).Value"), 150);
  }

  void TearDown() override {
    core.reset();
    unit.reset();
  }

  // No cycle pending, running or with commands in flight.
  bool idle() const { return coreIdle(*core); }
  // The reply time-out a period's budget allows for a cycle that ends by
  // failing; none while the unit answers every command.
  int periodReplyTimeoutMs = 0;
  // A run of the whole queue across the line, and that time-out.
  int periodBudgetMs() const {
    return lineBudgetMs(exchangeCharacters(DeviceLink::kQueueSlots), kLineBaud, periodReplyTimeoutMs);
  }
  // A stop: the answer in flight, at most one reply time-out, the heater command.
  static int stopBudgetMs(int replyTimeoutSeconds) { return coreStopBudgetMs(replyTimeoutSeconds); }
  bool waitIdle(int guardMs) {
    return waitUntil([this] { return idle(); }, guardMs);
  }
  bool waitIdle() { return waitIdle(periodBudgetMs()); }

  // The periods are driven by the test, one at a time.
  void holdPeriodTimer() { core->cycle().TimerCommOn.stop(); }
  // One reading period: its tick, then the cycle to its end.
  void runPeriod() {
    core->cycle().TimerCommOn_Timer();
    EXPECT_TRUE(waitIdle()) << "the cycle did not end";
  }
  // The version cycle a start runs at once has ended: the unit's firmware is
  // known and nothing is pending.
  bool versionCycleEnded() {
    return waitUntil([this] { return idle() && core->station().unit.FirmwareMajor != 0; }, periodBudgetMs());
  }
  // The period's tick, and the reading it starts to its end as the
  // `reading`th since the start.
  bool readingEnded(qint64 reading) {
    core->cycle().TimerCommOn_Timer();
    return waitUntil([&] { return idle() && core->station().counters.ReadingCount == reading; }, periodBudgetMs());
  }
  bool stopEnded(int replyTimeoutSeconds) {
    return waitUntil([this] { return !core->cycle().stopping(); }, stopBudgetMs(replyTimeoutSeconds));
  }
};

}  // namespace vyk::test
