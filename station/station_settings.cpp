/*
 * Builds the read cycle's settings from the settings model. stationSettingsFromModel reads the
 * stored values into the decision, heater, script and measure parts, taking each magnitude's level
 * boxes, alarms and captions through the kLevelSettings table. StationSettingsCache keeps one
 * built copy and rebuilds it only after the model's changed signal marks it stale, or when the
 * runtime inputs differ from those of the last build. StationSettingsSource gathers the runtime
 * inputs on each ask and goes through that cache. It builds link and cycle settings afresh and
 * writes the role, the emptied report and the installation state back to the model.
 */
#include "station/station_settings.h"

#include <QLocale>
#include <algorithm>
#include <cmath>

#include "base/helpers.h"
#include "base/number_separators.h"
#include "measure/sample_stats.h"
#include "platform/port_list.h"
#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "settings/settings_tables.h"
#include "station/station_screen.h"

namespace vyk {
namespace {

bool ticked(const SettingsModel& m, Setting setting) { return CheckValueToBool(m.whole(setting)); }

// The magnitude, one of the Magnitude constants, is used as the table's index as it is, so
// kLevelSettings must hold its rows in the order of those constants.
const LevelSettings& levelsOf(int magnitude) { return kLevelSettings[static_cast<std::size_t>(magnitude)]; }

LevelBoxes levelBoxes(const SettingsModel& m, int magnitude) {
  LevelBoxes r{};
  for (int i = 0; i < 3; ++i) r[i] = ticked(m, levelsOf(magnitude).unsafe[static_cast<std::size_t>(i)]);
  return r;
}

AlarmBoxes alarmBoxes(const SettingsModel& m, int magnitude) {
  const LevelSettings& levels = levelsOf(magnitude);
  AlarmBoxes r;
  for (int i = 0; i < 3; ++i) {
    r[i].ticked = ticked(m, levels.alarm[static_cast<std::size_t>(i)]);
    // Each level's alarm tick is paired with the text of that level's sound setting.
    r[i].tag = m.text(levels.sound[static_cast<std::size_t>(i)]);
  }
  return r;
}

LevelCaptions captions(const SettingsModel& m, int magnitude) {
  const std::array<Setting, 3>& names = levelsOf(magnitude).name;
  return LevelCaptions{m.text(names[0]), m.text(names[1]), m.text(names[2])};
}

// N comes from the settings table given, so the result has one number per table entry, in the same
// order.
template <std::size_t N>
std::array<double, N> numbers(const SettingsModel& m, const std::array<Setting, N>& settings) {
  std::array<double, N> out{};
  for (std::size_t i = 0; i < N; ++i) out[i] = m.number(settings[i]);
  return out;
}

}  // namespace

StationSettingsCache::StationSettingsCache(const SettingsModel& model)
    : model_(model), onChange_(QObject::connect(&model, &SettingsModel::changed, [this] { stale_ = true; })) {}

// Disconnected here because the lambda captures this, and the model may still emit changed after
// the cache is gone.
StationSettingsCache::~StationSettingsCache() { QObject::disconnect(onChange_); }

const StationSettings& StationSettingsCache::settings(const StationRuntimeInputs& runtime) {
  // stale_ starts true, so the first call builds (builds_ 1). A second call with equal inputs and
  // no change returns the same object. A call with unit "F" after "C", or any call after a change,
  // builds again (builds_ 2). The reference is to the member rebuilt in place, so a holder sees
  // later builds.
  if (stale_ || !(runtime == runtime_)) {
    settings_ = stationSettingsFromModel(model_, runtime);
    runtime_ = runtime;
    stale_ = false;
    ++builds_;
  }
  return settings_;
}

StationSettings stationSettingsFromModel(const SettingsModel& m, const StationRuntimeInputs& runtime) {
  StationSettings s;
  s.MasterRole = m.flag(Setting::NBRole_0);
  s.RemoteRole = m.flag(Setting::NBRole_1);
  UnknownSettings& u = s.unknown;
  u.UnknowCloudGT = m.number(Setting::UnknowCloudGT);
  u.UnknowRainLT = m.number(Setting::UnknowRainLT);
  u.UnknownDayGT = m.number(Setting::UnknownDayGT);
  u.UnknownNoReading = m.number(Setting::UnknownNoReading);
  u.UnknownRS232NoError = m.number(Setting::UnknownRS232NoError);
  u.DisableUnknownRain = ticked(m, Setting::DisableUnknownRain);
  u.DisableUnknownDay = ticked(m, Setting::DisableUnknownDay);
  s.WindLimit2 = m.number(Setting::WindLimit_2);
  s.StatsUniverse = clampStatsUniverse(m.whole(Setting::StatsUniverse));
  s.SkyQualityErrorValue = m.whole(Setting::SkyQualityErrorValue);

  // The decision.
  SafetyInputs& in = s.decision;
  in.CheckCloud = levelBoxes(m, Magnitude::Cloud);
  in.CheckRain = levelBoxes(m, Magnitude::Rain);
  in.CheckWind = levelBoxes(m, Magnitude::Wind);
  in.CheckDay = levelBoxes(m, Magnitude::Day);
  in.CheckHumidity = levelBoxes(m, Magnitude::Humidity);
  in.CheckPressure = levelBoxes(m, Magnitude::Pressure);
  in.UnKnownUnsafe = ticked(m, Setting::UnKnownUnsafe);
  in.SafeDelayVal = m.number(Setting::SafeDelayVal);
  in.CloudAlarmDelay = static_cast<long>(roundHalfEven(m.number(Setting::CloudAlarmDelay)));
  in.AlarmCloud = alarmBoxes(m, Magnitude::Cloud);
  in.AlarmRain = alarmBoxes(m, Magnitude::Rain);
  in.AlarmWind = alarmBoxes(m, Magnitude::Wind);
  in.AlarmDay = alarmBoxes(m, Magnitude::Day);
  in.SuspendSoundAlarm = ticked(m, Setting::SuspendSoundAlarm);
  // Copied from the role just read, so the decision and the station's settings agree on the role.
  in.masterRole = s.MasterRole;
  in.relayEnabled = m.flag(Setting::SWRole_0);
  in.AlarmWindowON = runtime.AlarmWindowON;
  s.scripts.fileUnsafe = m.text(Setting::ScriptFileUNSAFE_Text);
  s.scripts.folderUnsafe = m.text(Setting::ScriptPathUNSAFE_Caption);
  s.scripts.fileSafe = m.text(Setting::ScriptFileSAFE_Text);
  s.scripts.folderSafe = m.text(Setting::ScriptPathSAFE_Caption);
  s.AlarmComSound = m.text(Setting::AlarmCom_Tag);

  // The heater.
  s.heater.HeatTemp = numbers(m, kHeatTemp);
  s.heater.HeatDelta = numbers(m, kHeatDelta);
  s.heater.HeatImpTemp = m.number(Setting::HeatImpTemp);
  s.heater.HeatImpDuration = m.number(Setting::HeatImpDuration);
  s.heater.HeatImpCycle = m.number(Setting::HeatImpCycle);
  s.heater.HeatMinValue = m.number(Setting::HeatMinValue);
  s.Fahrenheit = runtime.UnitTempStr == QLatin1String("F");

  // The conversions and condition updates.
  MeasureSettings& ms = s.measure;
  // The model's selected unit wins. Only when it gives none does the runtime unit decide: "F"
  // stays "F", and anything else becomes "C".
  ms.UnitTempStr = selectedTemperatureUnit(m).value_or(runtime.UnitTempStr == QLatin1String("F") ? QStringLiteral("F")
                                                                                                   : QStringLiteral("C"));
  ms.decimal = runtime.decimal;
  ms.StatsSigma = m.number(Setting::StatsSigma);
  ms.SqmGain = m.number(Setting::SqmGain);
  ms.DarkReference = m.number(Setting::DarkReference);
  ms.AmbTempOffset = m.number(Setting::AmbTempOffset);
  ms.IRTempOffset = m.number(Setting::IRTempOffset);
  ms.AASL = m.number(Setting::AASL);
  ms.CloudTempFactor = m.flag(Setting::CloudTempFactor);
  ms.CloudTempK = numbers(m, kCloudTempK);
  // CloudLimit(2) has no key of its own: the cycle takes the cloud Unknown
  // threshold, which the Unknown rule mirrors into the model's CloudLimit(2).
  ms.CloudLimit = {m.number(Setting::CloudLimit_0), m.number(Setting::CloudLimit_1), u.UnknowCloudGT};
  ms.RainLimit = numbers(m, kRainLimit);
  ms.DayLimit = numbers(m, kDayLimit);
  ms.WindLimit = numbers(m, kWindLimit);
  ms.HumidityLimit = numbers(m, kHumidityLimit);
  // Only the first two entries of kPressureLimit are read, giving pressure two limits where the
  // other magnitudes take a whole table.
  ms.PressureLimit = {m.number(kPressureLimit[0]), m.number(kPressureLimit[1])};
  ms.ColorCloud = captions(m, Magnitude::Cloud);
  ms.ColorRain = captions(m, Magnitude::Rain);
  ms.ColorDay = captions(m, Magnitude::Day);
  ms.ColorWind = captions(m, Magnitude::Wind);
  ms.ColorHumidity = captions(m, Magnitude::Humidity);
  ms.ColorPressure = captions(m, Magnitude::Pressure);
  return s;
}

namespace {
int magnitudeOf(SafetyMagnitude magnitude) {
  switch (magnitude) {
    case SafetyMagnitude::Cloud: return Magnitude::Cloud;
    case SafetyMagnitude::Rain: return Magnitude::Rain;
    case SafetyMagnitude::Wind: return Magnitude::Wind;
    case SafetyMagnitude::Day: return Magnitude::Day;
    case SafetyMagnitude::Humidity: return Magnitude::Humidity;
    case SafetyMagnitude::Pressure: return Magnitude::Pressure;
  }
  // Reached only for a value outside the listed enumerators, which then reads as Cloud.
  return Magnitude::Cloud;
}
}  // namespace

LevelLook levelLook(const SettingsModel& m, SafetyMagnitude magnitude) {
  const int levels = magnitudeOf(magnitude);
  LevelLook look;
  look.names = captions(m, levels);
  for (int i = 0; i < 3; ++i) look.colours[static_cast<size_t>(i)] = m.whole(levelsOf(levels).colour[static_cast<size_t>(i)]);
  return look;
}

qint32 unknownLevelColour(const SettingsModel& m) { return m.whole(Setting::LblUnknowColor_0_BackColor); }

// ---- The station's settings from the model ----------------------------------

StationSettingsSource::StationSettingsSource(SettingsModel& model, const Station& station,
                                             const StationScreen& screen)
    : model_(model), station_(station), screen_(screen), cache_(model) {}

// Reads the runtime inputs afresh on each call: the model's temperature unit, the default
// QLocale's decimal separator and the station's sound-chooser state. The cache then decides
// whether to rebuild, and because the cache is mutable this method can stay const.
const StationSettings& StationSettingsSource::stationSettings() const {
  StationRuntimeInputs runtime;
  runtime.UnitTempStr = temperatureUnitCode(model_);
  runtime.decimal = NumberSeparators::of(QLocale()).decimal;
  runtime.AlarmWindowON = station_.carryOut.alarm.AlarmWindowON;
  return cache_.settings(runtime);
}

void StationSettingsSource::chooseRole(bool master) {
  // The chosen option is set and the other cleared, so the two role options are never both set
  // after this call.
  model_.setValue(master ? Setting::NBRole_0 : Setting::NBRole_1, true);
  model_.setValue(master ? Setting::NBRole_1 : Setting::NBRole_0, false);
}

QString StationSettingsSource::takeUpdateReport() {
  const QString report = model_.text(Setting::LastUpdateMessage);
  // Cleared after reading, so a second call before a new report is stored returns an empty text.
  model_.setValue(Setting::LastUpdateMessage, QString());
  return report;
}

void StationSettingsSource::setDeviceInitialized(qint32 state) { model_.setValue(Setting::DeviceInitialized, state); }

LinkSettings StationSettingsSource::linkSettings() const {
  const SettingsModel& m = model_;
  LinkSettings s;
  s.MasterRole = m.flag(Setting::NBRole_0);
  // The port's name is the list's entry: the list holds the ports found now.
  s.COMPort = platform::portListEntry(m.whole(Setting::COMPort_ListIndex));
  const QString line = m.text(Setting::RS232Settings);
  // An empty stored line falls back to 9600 baud, no parity, 8 data bits and 1 stop bit.
  s.RS232Settings = line.isEmpty() ? QStringLiteral("9600,n,8,1") : line;
  // A time-out of 0 would end every command before the unit could answer.
  s.PORTTimeout = std::max(1, static_cast<int>(std::lround(m.number(Setting::PORTTimeout))));
  s.IsRunning = station_.run.IsRunning;
  // Option 1 is tested first, so it wins when both are set. Neither option set gives model 0.
  s.SWAnemoModel = m.flag(Setting::SWAnemoModel_1)   ? 1
                   : m.flag(Setting::SWAnemoModel_2) ? 2
                                                     : 0;
  // Rounded and kept at least 1, so the wind average always spans one reading or more.
  s.CalcWindAvg = std::max(1, static_cast<int>(std::lround(m.number(Setting::CalcWindAvg))));
  s.UnitSpeedStr = speedUnitCode(m);
  return s;
}

CycleSettings StationSettingsSource::cycleSettings() const {
  const SettingsModel& m = model_;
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

}  // namespace vyk
