#include "station/station_core.h"

#include <QDateTime>
#include <QLocale>
#include <algorithm>
#include <cmath>
#include <cstdio>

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
  outputs_ = std::make_unique<StationOutputs>(station_, settings_);
  graphs_ = std::make_unique<StationGraphs>(station_, settings_, *outputs_);
  station_.setWallClock([this] { return outputs_->now().toMSecsSinceEpoch(); });

  SafetyAlarmsHost host;
  host.now = [this] { return safetyNow(); };
  host.settings = [this]() -> const StationSettings& { return stationSettings(); };
  host.sendCommand = [this](const QString& command) { cycle_->link().QueueCommand(command); };
  host.debugLine = [this](const QString& text) { Record_DebugInfo(text); };
  host.clientDecisionLine = [this](const QString& text) { Record_ClientDecisionInfo(text); };
  host.status = [this](const QString& text, qint32 colour) { screen_.ShowStatus(text, colour); };
  host.writeReaderFiles = [this] { WriteReaderFilesNow(); };
  alarms_ = std::make_unique<SafetyAlarms>(station_, player, std::move(host));

  cycle_ = std::make_unique<StationCycle>(station_, CycleHosts{*this, *this, *this, *this, *alarms_, screen_}, nullptr, port);
  // The cycle's one clock reading is the outputs' clock.
  cycle_->setWallClock([this] { return outputs_->now().toMSecsSinceEpoch(); });

  remoteReader_ = std::make_unique<RemoteReader>(station_, static_cast<RemoteReaderHost&>(*this), *alarms_, screen_);

  // The installation state: the settings hand the stored one to the station
  // (at construction and at every load); the station's changes go back to
  // the settings, which store them.
  station_.setDeviceInitialized(settings_.whole(Setting::DeviceInitialized));
  station_.setDeviceInitializedKeeper([this](qint32 state) { settings_.setValue(Setting::DeviceInitialized, state); });
  // The units and the role the settings hold now are those of the values
  // held; from here on the station follows their changes.
  station_.units.UnitTempStr = selectedTemperatureUnit(settings_).value_or(QStringLiteral("C"));
  station_.units.PrevUnitSpeedStr = selectedSpeedUnit(settings_).value_or(QStringLiteral("K"));
  roleMaster_ = selectedRoleIsMaster(settings_).value_or(true);
  connect(&settings_, &SettingsModel::changed, this, &StationCore::settingChanged);
}

StationCore::~StationCore() {
  screen_.setView(nullptr);
  screen_.setOperator(nullptr);
  remoteReader_.reset();
  cycle_.reset();
  alarms_.reset();
}

SafetyTime StationCore::safetyNow() const {
  return {steadyClock_ ? steadyClock_() : NowMilliseconds(), outputs_->now()};
}

void StationCore::setClocks(std::function<double()> steadyMs, std::function<qint64()> wallMs) {
  steadyClock_ = steadyMs;
  cycle_->setSteadyClock(std::move(steadyMs));
  outputs_->setClock(std::move(wallMs));
}

// ---- Settings ------------------------------------------------------------------

QString StationCore::portName() const {
  return platform::portListEntry(settings_.whole(Setting::COMPort_ListIndex));
}

QString StationCore::speedUnit() const { return speedUnitCode(settings_); }

const StationSettings& StationCore::stationSettings() const {
  StationRuntimeInputs runtime;
  runtime.UnitTempStr = temperatureUnitCode(settings_);
  runtime.decimal = NumberSeparators::of(QLocale()).decimal;
  runtime.AlarmWindowON = alarms_ && alarms_->alarmWindowOpen();
  if (!settingsSource_) settingsSource_ = std::make_unique<StationSettingsSource>(settings_);
  return settingsSource_->settings(runtime);
}

LinkSettings StationCore::linkSettings() const {
  const SettingsModel& m = settings_;
  LinkSettings s;
  s.MasterRole = m.flag(Setting::NBRole_0);
  // The port's name is the list's entry: the list holds the ports found now.
  s.COMPort = portName();
  const QString line = m.text(Setting::RS232Settings);
  s.RS232Settings = line.isEmpty() ? QStringLiteral("9600,n,8,1") : line;
  // A time-out of 0 would end every command before the unit could answer.
  s.PORTTimeout = std::max(1, static_cast<int>(std::lround(m.number(Setting::PORTTimeout))));
  s.IsRunning = station_.run.IsRunning;
  s.Recording = outputs_->recordingOn();
  s.SWAnemoModel = m.flag(Setting::SWAnemoModel_1)   ? 1
                   : m.flag(Setting::SWAnemoModel_2) ? 2
                                                     : 0;
  s.CalcWindAvg = std::max(1, static_cast<int>(std::lround(m.number(Setting::CalcWindAvg))));
  s.UnitSpeedStr = speedUnit();
  return s;
}

CycleSettings StationCore::cycleSettings() const {
  const SettingsModel& m = settings_;
  CycleSettings c;
  c.MasterRole = m.flag(Setting::NBRole_0);
  c.StatsUniverse = m.whole(Setting::StatsUniverse);
  c.HeatOffValue = m.number(Setting::HeatOffValue);
  c.CalcWindAvg = static_cast<qint32>(std::lround(m.number(Setting::CalcWindAvg)));
  // Whether the program starts the device at logon is the system's, not a stored setting.
  c.CheckStartApp = screen_.operatorPort().CheckStartApp();
  // Checked or greyed.
  c.CheckStartRecording = m.whole(Setting::CheckStartRecording) != 0;
  return c;
}

OutputRuntimeInputs StationCore::outputRuntimeInputs() const {
  OutputRuntimeInputs out;
  out.UnitTempStr = stationSettings().measure.UnitTempStr;
  out.UnitSpeedStr = speedUnit();
  out.Separators = screen_.operatorPort().RegionalSeparators();
  out.COMPortText = portName();
  return out;
}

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
  screen_.view().ShowPeriodChanged();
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
    std::fprintf(stderr, "Vyk_Nimbrel: role switch during the initialisation; no second one started\n");
    return;
  }
  station_.setDeviceInitialized(3);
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

// ---- Conversions and conditions --------------------------------------------------

void StationCore::runStep(void (Station::*step)(const StationSettings&, MeasureView&)) {
  MeasureView v;
  (station_.*step)(stationSettings(), v);
  screen_.RenderMeasure(v);
}

void StationCore::ConvertReadings() { screen_.RenderMeasure(station_.convertReadings(stationSettings())); }
void StationCore::UpdateSupplyVoltage() { screen_.RenderMeasure(station_.UpdateSupplyVoltage(stationSettings())); }
void StationCore::UpdateAmbientNtc() { runStep(&Station::UpdateAmbientNtc); }
void StationCore::UpdateSkyTemp() { runStep(&Station::UpdateSkyTemp); }
void StationCore::UpdateSensorTemp() { runStep(&Station::UpdateSensorTemp); }
void StationCore::UpdateRainTemp() { runStep(&Station::UpdateRainTemp); }
void StationCore::UpdateLight() { runStep(&Station::UpdateLight); }
void StationCore::UpdateRainFrequency() { runStep(&Station::UpdateRainFrequency); }
void StationCore::UpdateWindReadings() { runStep(&Station::UpdateWindReadings); }
void StationCore::UpdateCloudCondition() { runStep(&Station::UpdateCloudCondition); }
void StationCore::UpdateRainCondition() { runStep(&Station::UpdateRainCondition); }
void StationCore::UpdateDayCondition() { runStep(&Station::UpdateDayCondition); }
void StationCore::UpdateWindCondition() { runStep(&Station::UpdateWindCondition); }
void StationCore::CorrectHumidityToAmbient() { station_.CorrectHumidityToAmbient(stationSettings()); }
void StationCore::ComputeDewPoint() { station_.ComputeDewPoint(stationSettings()); }
void StationCore::UpdateHumidityCondition() { runStep(&Station::UpdateHumidityCondition); }
void StationCore::UpdateAmbientTemperature() { runStep(&Station::UpdateAmbientTemperature); }
void StationCore::ComputeSeaLevelPressure() { station_.ComputeSeaLevelPressure(stationSettings()); }
void StationCore::UpdatePressureCondition() { runStep(&Station::UpdatePressureCondition); }

QString StationCore::CloudConditionText() const {
  return vyk::CloudConditionText(station_.conditions.Vyk_CloudCondition, levelLook(settings_, SafetyMagnitude::Cloud).names);
}
QString StationCore::RainConditionText() const {
  return vyk::RainConditionText(station_.conditions.Vyk_RainCondition, levelLook(settings_, SafetyMagnitude::Rain).names);
}
QString StationCore::DayConditionText() const {
  return vyk::DayConditionText(station_.conditions.Vyk_DayCondition, levelLook(settings_, SafetyMagnitude::Day).names);
}
QString StationCore::WindConditionText() const {
  return vyk::WindConditionText(station_.conditions.Vyk_WindCondition, levelLook(settings_, SafetyMagnitude::Wind).names);
}

qint32 StationCore::SecondsSinceGoodData() const { return station_.SecondsSinceGoodData(stationSettings()); }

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
    station_.setDeviceInitialized(3);
  });
  // The wind averaging window of the stored length (the model holds it
  // within 1 to 30 readings).
  before(hooks.afterWindAverage, [this, &load] {
    load.step("wind averaging window", [this] {
      station_.unit.allocateWindAverageBuffer(static_cast<int>(std::lround(settings_.number(Setting::CalcWindAvg))));
    });
  });
  before(hooks.afterOffsets, [this, &load] {
    load.step("ClearReadingsDisplay", [this] { ClearReadingsDisplay(); });
    station_.resetConditions();
  });
  // The stored role, once the relay mode is read: the station runs in it
  // (a REMOTE role hands the relay to the keyboard and the clients).
  before(hooks.afterRole, [this] { applyRole(selectedRoleIsMaster(settings_).value_or(true)); });
  before(hooks.afterSqm, [this] { station_.setLightIsFrequency(false); });
}

void StationCore::ClearReadingsDisplay() {
  station_.resetErrorCounters();
  station_.setMasterDataError(false);
  screen_.ClearReadingsDisplay();
}

// ---- The program's end ------------------------------------------------------------

CloseSteps StationCore::Unload(bool systemOrder, const CloseHooks& hooks) {
  auto run = [](const std::function<void()>& hook) {
    if (hook) hook();
  };
  const FormRun& r = station_.run;
  const CloseSteps steps = queryUnloadSteps(r.COMNoUsers, systemOrder, r.IsRunning, r.Stopped);
  if (steps.clientsOverruled)
    std::fprintf(stderr, "Vyk_Nimbrel: closing on the system's order with %d automation client(s) attached\n",
                 int(r.COMNoUsers));
  // 1. A running device stops at once, unless clients keep the program open.
  if (steps.stopDevice) {
    alarms_->TimerAlarmAjo.setInterval(0);
    alarms_->TimerAlarmAjo.stop();
    cycle_->stopAtClose(settings_.number(Setting::HeatOffValue));
    alarms_->alarmStop();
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
    PublishStopped();
  }
  run(hooks.stopTimers);
  cycle_->disarmTimers();
  alarms_->TimerAlarmAjo.stop();
  run(hooks.saveSettings);
  iconFiles_.remove();
  cycle_->link().ClosePort();
  Record_Stop();
  run(hooks.released);
  return steps;
}

// ---- The cycle's checks ----------------------------------------------------------

bool StationCore::FileExistsIn(const QString& folder, const QString& fileName) {
  return !platform::ScriptRunner::findInFolder(folder, fileName).isEmpty();
}

bool StationCore::CheckScriptFiles(QString& status) const {
  bool missing = false;
  const QString unsafeName = settings_.text(Setting::ScriptFileUNSAFE_Text).trimmed();
  if (!unsafeName.isEmpty() && !FileExistsIn(settings_.text(Setting::ScriptPathUNSAFE_Caption), unsafeName)) {
    status += QStringLiteral("f51 ");
    missing = true;
  }
  const QString safeName = settings_.text(Setting::ScriptFileSAFE_Text).trimmed();
  if (!safeName.isEmpty() && !FileExistsIn(settings_.text(Setting::ScriptPathSAFE_Caption), safeName)) {
    status += QStringLiteral("f52 ");
    missing = true;
  }
  return missing;
}

bool StationCore::CheckStartFolders(QString& codes) {
  const SettingsModel& m = settings_;
  bool problem = false;
  auto checkFolder = [&](const QString& caption, const QString& folder, const char* made, const char* notMade) {
    screen_.ShowStatus(caption + folder, kColourGreen);
    screen_.view().RepaintStatus();
    if (FolderExists(folder)) return;
    CreateFolderPath(folder);
    codes += QString::fromLatin1(FolderExists(folder) ? made : notMade);
    problem = true;
  };
  bool images = false;
  for (const Setting image : {Setting::GraphCloudImage, Setting::GraphRainImage, Setting::GraphWindImage, Setting::GraphDayImage,
                              Setting::GraphTempImage})
    images = images || m.whole(image) != 0;
  if (images)
    checkFolder(QStringLiteral("Checking Image File Path : "), m.text(Setting::GraphImagePath_Caption), "i21 ", "i22 ");
  checkFolder(QStringLiteral("Checking Data File Path : "), m.text(Setting::LblPathName_Caption), "d11", "d12");
  return problem;
}

// ---- The cycle's steps ------------------------------------------------------------

void StationCore::ApplyReplyEffect(const ReplyEffect& effect) {
  switch (effect.kind) {
    case ReplyEffect::CorrectHumidityToAmbient: CorrectHumidityToAmbient(); break;
    case ReplyEffect::ComputeDewPoint: ComputeDewPoint(); break;
    case ReplyEffect::UpdateHumidityCondition: UpdateHumidityCondition(); break;
    case ReplyEffect::UpdatePressureCondition: UpdatePressureCondition(); break;
    case ReplyEffect::UpdateAmbientTemperature: UpdateAmbientTemperature(); break;
    case ReplyEffect::ComputeSeaLevelPressure: ComputeSeaLevelPressure(); break;
    default: screen_.view().ShowReplyEffect(effect); break;
  }
}

// ---- Safety and alarms ---------------------------------------------------------

void StationCore::ControlRainHeater() {
  const HeaterResult r = alarms_->controlRainHeater();
  if (r.acted) screen_.ShowHeatingMessage(r.message, static_cast<qint32>(r.colour));
}

void StationCore::PublishStopped() {
  // Programs that poll the data files must not keep reading the last SAFE
  // record: they are written once more, saying stopped.
  alarms_->publishStopped();
  WriteReaderFilesNow();
}

void StationCore::WriteReaderFilesNow() {
  // Never a cycle's published result: the decision has changed since.
  outputs_->writeDataFiles(resultAt(outputs_->now()));
}

void StationCore::UpdateGraph(GraphKind kind) {
  // The core draws what is due and writes the image files; a window only
  // shows the pictures.
  graphs_->UpdateGraph(kind);
  screen_.view().UpdateGraph(kind);
}

// ---- Outputs ------------------------------------------------------------------------

OutputSnapshot StationCore::resultAt(const QDateTime& now) const {
  return outputs_->resultAt(now, stationSettings(), outputRuntimeInputs());
}

OutputSnapshot StationCore::cycleResult() const {
  if (const OutputSnapshot* published = outputs_->published()) return *published;
  return resultAt(outputs_->now());
}

void StationCore::WriteRecordLine() {
  if (outputs_->recordingOn()) outputs_->writeRecordLine(cycleResult());
}

void StationCore::WriteNetDataFile() { outputs_->writeNetDataFile(cycleResult()); }

void StationCore::WriteOutputFiles() { outputs_->writeDataFiles(cycleResult()); }

void StationCore::DeleteSldDataFile() { outputs_->deleteDataFilesOfLastRun(); }

void StationCore::Record_Start(bool append) {
  if (!outputs_->recordingOn() && (!outputs_->recordNameSet() || !outputs_->startRecording(append))) {
    outputs_->recordingOff();
    outputs_->closeRecordFile();
  }
  screen_.view().ShowRecording(outputs_->recordingOn());
}

void StationCore::Record_Stop() {
  outputs_->stopRecording();
  screen_.view().ShowRecording(false);
}

void StationCore::Record_DebugInfo(const QString& text) {
  outputs_->writeRecordDebugInfo(text, screen_.operatorPort().RegionalSeparators());
}

void StationCore::Record_ClientDecisionInfo(const QString& text) {
  outputs_->writeRecordNote(text, screen_.operatorPort().RegionalSeparators());
}

// ---- The read cycle's hosts ----------------------------------------------------

bool StationCore::RecordOptionOn() const { return outputs_->recordingOn(); }


void StationCore::PublishResult(qint64 stampMs) { outputs_->publish(resultAt(QDateTime::fromMSecsSinceEpoch(stampMs))); }
void StationCore::EndResult() { outputs_->endCycle(); }

void StationCore::ReadMasterNetData() { remoteReader_->ReadMasterNetData(); }
bool StationCore::CancelMasterRead() {
  const bool pending = remoteReader_->pending();
  remoteReader_->cancel();
  return pending;
}
void StationCore::SetRole(bool master) {
  settings_.setValue(master ? Setting::NBRole_0 : Setting::NBRole_1, true);
  settings_.setValue(master ? Setting::NBRole_1 : Setting::NBRole_0, false);
}
QString StationCore::TakeUpdateReport() {
  const QString report = settings_.text(Setting::LastUpdateMessage);
  settings_.setValue(Setting::LastUpdateMessage, QString());
  return report;
}

// ---- What the REMOTE reader asks ------------------------------------------------------

QDateTime StationCore::now() { return outputs_->now(); }

bool StationCore::commAlarmSounding() { return station_.carryOut.alarm.CommAlarmSounding; }

bool StationCore::decisionHeldByClient() { return station_.safety.LocalControl; }

void StationCore::FinishReadCycle() { cycle_->FinishReadCycle(); }

void StationCore::BlinkLEDSensor(qint32 colour) { cycle_->link().BlinkLEDSensor(colour); }

void StationCore::Log(const QString& text) {
  std::fprintf(stderr, "Vyk_Nimbrel: %s\n", text.toLocal8Bit().constData());
}

}  // namespace vyk
