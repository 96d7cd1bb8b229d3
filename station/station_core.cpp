#include "station/station_core.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>

#include "base/colours.h"
#include "base/helpers.h"
#include "base/number_separators.h"
#include "measure/classification.h"
#include "measure/sample_stats.h"
#include "platform/script_runner.h"
#include "platform/serial_port.h"
#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "settings/threshold_rules.h"
#include "station/safety_alarms.h"
#include "station/station_log.h"

namespace vyk {

namespace {

// Whether a setting is one of an option group's.
template <std::size_t N>
bool isOneOf(Setting setting, const std::array<Setting, N>& options) {
  return std::ranges::find(options, setting) != options.end();
}

}  // namespace

StationCore::StationCore(SettingsModel& settings, BackgroundSoundDevice& player, QObject* parent,
                         platform::SerialPort* port)
    : QObject(parent), settings_(settings) {
  outputs_ = std::make_unique<StationOutputs>(station_, settings_, settingsSource_, screen_, clock_);
  graphs_ = std::make_unique<StationGraphs>(station_, settings_, *outputs_, screen_);

  alarms_ = std::make_unique<SafetyAlarms>(station_, player, clock_, settingsSource_, static_cast<UnitCommands&>(*this),
                                           *outputs_, screen_);

  cycle_ = std::make_unique<StationCycle>(
      station_, CycleHosts{settingsSource_, settings_, readings_, *graphs_, *outputs_, *alarms_, screen_, clock_}, nullptr, port);


  // The installation state: its writers write the settings, which store it;
  // the station keeps the settings' value (here, and at every change).
  station_.setDeviceInitialized(settings_.whole(Setting::DeviceInitialized));
  // The units and the role the settings hold now are those of the values
  // held; from here on the station follows their changes.
  station_.units.UnitTempStr = selectedTemperatureUnit(settings_).value_or(QStringLiteral("C"));
  station_.units.PrevUnitSpeedStr = selectedSpeedUnit(settings_).value_or(QStringLiteral("K"));
  roleMaster_ = selectedRoleIsMaster(settings_).value_or(true);
  connect(&settings_, &SettingsModel::changed, this, &StationCore::settingChanged);
}

StationCore::~StationCore() {
  screen_.setView(nullptr);
  screen_.setPainter(nullptr);
  screen_.setOperator(nullptr);
  cycle_.reset();
  alarms_.reset();
}

void StationCore::setClocks(std::function<double()> steadyMs, std::function<qint64()> wallMs) {
  clock_.setSteady(std::move(steadyMs));
  clock_.setWall(std::move(wallMs));
}

// ---- Settings ------------------------------------------------------------------

void StationCore::setStatsUniverse(qint32 samples) {
  const qint32 n = clampStatsUniverse(samples);
  settings_.setValue(Setting::StatsUniverse, n);
  station_.ensureSampleStores(n);
}

void StationCore::settingChanged(int index) {
  const Setting setting = settingAt(index);
  if (setting == Setting::DeviceInitialized) station_.setDeviceInitialized(settings_.whole(Setting::DeviceInitialized));
  if (isOneOf(setting, kUnitsTemp) || isOneOf(setting, kUnitsSpeed)) unitChanged();
  if (isOneOf(setting, kNBRole)) roleChanged();
  if (const std::optional<UnknownRule> rule = unknownRuleOf(setting)) unknownThresholdChanged(*rule);
  if (setting == Setting::SaveFreq) saveFrequencyChanged();
  if (setting != Setting::RefreshPeriod) return;
  // The period is 10 to 60 whole seconds; another value is put right in the
  // model, whose change comes back here.
  const double asked = settings_.number(Setting::RefreshPeriod);
  const double seconds = std::clamp(std::nearbyint(asked), 10.0, 60.0);
  if (asked != seconds && settings_.setValue(Setting::RefreshPeriod, seconds)) return;
  cycle_->setCyclePeriodSeconds(static_cast<qint32>(seconds));
  screen_.view().showPeriodChanged();
}

void StationCore::saveFrequencyChanged() {
  // The record takes every n-th reading, n a whole number of at least 1;
  // another value is put right in the model, whose change comes back here.
  const int every = outputs_->setRecordEvery(settings_.number(Setting::SaveFreq));
  if (settings_.number(Setting::SaveFreq) != every) settings_.setValue(Setting::SaveFreq, every);
}

void StationCore::unitChanged() {
  // Each unit converts once per real change: an option group passes through
  // a state with two options (or none) selected on its way to the next one.
  if (const std::optional<QString> unit = selectedTemperatureUnit(settings_); unit && *unit != station_.units.UnitTempStr) {
    const QString from = std::exchange(station_.units.UnitTempStr, *unit);
    if (!settings_.loading()) {
      convertTemperatureSettings(settings_, from, *unit);
      station_.convertTemperatureUnit(from, *unit);
    }
  }
  if (const std::optional<QString> unit = selectedSpeedUnit(settings_); unit && *unit != station_.units.PrevUnitSpeedStr) {
    const QString from = std::exchange(station_.units.PrevUnitSpeedStr, *unit);
    // The settings load's values are in the stored unit already.
    if (!settings_.loading()) {
      convertSpeedSettings(settings_, from, *unit);
      station_.convertSpeedUnit(from, *unit, stationSettings().WindLimit2);
    }
  }
}

void StationCore::roleChanged() {
  const std::optional<bool> master = selectedRoleIsMaster(settings_);
  if (!master || *master == roleMaster_) return;
  if (settings_.loading()) {
    // The load puts the station in its stored role once, when the relay
    // mode has been read too (addLoadSteps).
    roleMaster_ = *master;
    return;
  }
  applyRole(*master);
  if (!*master || station_.deviceInitialized() == 3) return;
  if (cycle_->initializationRunning()) {
    // The initialisation under way answers for this one: never nested.
    logLine(QStringLiteral("role switch during the initialisation; no second one started"));
    return;
  }
  settingsSource_.setDeviceInitialized(3);
  // It runs next, once whoever switched the role has finished with the
  // switch (a window lays itself out for the role first).
  cycle_->TimerInitialization.setInterval(0);
  cycle_->TimerInitialization.start();
}

void StationCore::applyRole(bool master) {
  roleMaster_ = master;
  station_.setMasterRole(master);
  if (master) return;
  settings_.setValue(Setting::SWRole_1, true);
  settings_.setValue(Setting::SWRole_0, false);
}

void StationCore::unknownThresholdChanged(UnknownRule rule) {
  // The load runs the rule itself once the magnitude's thresholds are read;
  // the rule's own correction comes back here and is left to the run under
  // way.
  if (settings_.loading() || unknownRuleRunning_) return;
  unknownRuleRunning_ = true;
  applyUnknownRule(settings_, rule);
  unknownRuleRunning_ = false;
}

bool StationCore::ToggleCloudTempFactors() {
  const bool on = !settings_.flag(Setting::CloudTempFactor);
  settings_.setValue(Setting::CloudTempFactor, on);
  return on;
}

// ---- The program's start ---------------------------------------------------------

namespace {

// The core's step first, then what the caller had there.
void before(std::function<void()>& hook, std::function<void()> first) {
  hook = [first = std::move(first), then = std::move(hook)] {
    first();
    if (then) then();
  };
}

}  // namespace

void StationCore::addLoadSteps(SettingsLoad& load, SettingsLoad::Hooks& hooks) {
  before(hooks.afterFreeImage, [this] { station_.setMasterRole(true); });
  // From here until the stored state is read last, a restored role starts no
  // initialisation.
  before(hooks.afterStatsUniverse, [this] {
    station_.resetForLoad();
    settingsSource_.setDeviceInitialized(3);
  });
  // The wind averaging window of the stored length (the model holds it
  // within 1 to 30 readings).
  before(hooks.afterWindAverage, [this, &load] {
    load.step("wind averaging window", [this] {
      station_.unit.allocateWindAverageBuffer(static_cast<int>(std::lround(settings_.number(Setting::CalcWindAvg))));
    });
  });
  before(hooks.afterOffsets, [this, &load] {
    load.step("ClearReadingsDisplay", [this] { readings_.ClearReadingsDisplay(); });
    station_.resetConditions();
  });
  // The stored role, once the relay mode is read: the station runs in it
  // (a REMOTE role hands the relay to the keyboard and the clients).
  before(hooks.afterRole, [this] { applyRole(selectedRoleIsMaster(settings_).value_or(true)); });
  before(hooks.afterSqm, [this] { station_.setLightIsFrequency(false); });
}

// ---- The program's end ------------------------------------------------------------

CloseSteps StationCore::closeStation(bool systemOrder, const CloseHooks& hooks) {
  auto run = [](const std::function<void()>& hook) {
    if (hook) hook();
  };
  const RunState& r = station_.run;
  const CloseSteps steps = queryUnloadSteps(r.COMNoUsers, systemOrder, r.IsRunning, r.Stopped);
  if (steps.clientsOverruled)
    logLine(QStringLiteral("closing on the system's order with %1 automation client(s) attached").arg(r.COMNoUsers));
  // 1. A running device stops at once, unless clients keep the program open.
  if (steps.stopDevice) {
    alarms_->TimerAlarmAjo.setInterval(0);
    alarms_->TimerAlarmAjo.stop();
    cycle_->stopAtClose(settings_.number(Setting::HeatOffValue));
    alarms_->AlarmStop();
    run(hooks.afterDeviceStop);
  }
  // 2. Attached clients keep the program open: nothing is saved or closed.
  if (steps.refuse) return steps;
  // 3. A device that ran leaves the data files saying UNSAFE for the
  // programs that still poll them. Nothing ticks any more: the
  // initialisation armed at the end of the load would otherwise still ask its
  // question after a close that came first.
  if (steps.publishStopped) {
    station_.markNotRunning();
    alarms_->publishStopped();
  }
  run(hooks.stopTimers);
  cycle_->disarmTimers();
  alarms_->TimerAlarmAjo.stop();
  run(hooks.saveSettings);
  iconFiles_.remove();
  cycle_->link().ClosePort();
  outputs_->Record_Stop();
  run(hooks.released);
  return steps;
}

// ---- The unit's commands ----------------------------------------------------------

void StationCore::QueueCommand(const QString& command) { cycle_->link().QueueCommand(command); }

}  // namespace vyk
