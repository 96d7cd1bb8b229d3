#include "station/station_settings.h"

#include "base/helpers.h"
#include "base/number_separators.h"
#include "measure/sample_stats.h"
#include "settings/settings_model.h"

namespace vyk {
namespace {

QString at(const char* name, int i, const char* property) {
  return QStringLiteral("%1(%2).%3").arg(QLatin1String(name)).arg(i).arg(QLatin1String(property));
}

bool ticked(const SettingsModel& m, const QString& target) { return CheckValueToBool(m.whole(target)); }

LevelBoxes levelBoxes(const SettingsModel& m, const char* name) {
  LevelBoxes r{};
  for (int i = 0; i < 3; ++i) r[i] = ticked(m, at(name, i, "Value"));
  return r;
}

AlarmBoxes alarmBoxes(const SettingsModel& m, const char* name) {
  AlarmBoxes r;
  for (int i = 0; i < 3; ++i) {
    r[i].ticked = ticked(m, at(name, i, "Value"));
    r[i].tag = m.text(at(name, i, "Tag"));
  }
  return r;
}

LevelCaptions captions(const SettingsModel& m, const char* name) {
  return LevelCaptions{m.text(at(name, 0, "Caption")), m.text(at(name, 1, "Caption")), m.text(at(name, 2, "Caption"))};
}

std::array<double, 3> limits3(const SettingsModel& m, const char* name) {
  return {m.number(at(name, 0, "Value")), m.number(at(name, 1, "Value")), m.number(at(name, 2, "Value"))};
}

std::array<double, 2> limits2(const SettingsModel& m, const char* name) {
  return {m.number(at(name, 0, "Value")), m.number(at(name, 1, "Value"))};
}

double field(const SettingsModel& m, const char* name) {
  return m.number(QLatin1String(name) + QStringLiteral(".Value"));
}

}  // namespace

StationSettingsSource::StationSettingsSource(const SettingsModel& model)
    : model_(model), onChange_(QObject::connect(&model, &SettingsModel::changed, [this] { stale_ = true; })) {}

StationSettingsSource::~StationSettingsSource() { QObject::disconnect(onChange_); }

const StationSettings& StationSettingsSource::settings(const StationRuntimeInputs& runtime) {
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
  s.MasterRole = m.flag(QStringLiteral("NBRole(0).Value"));
  s.RemoteRole = m.flag(QStringLiteral("NBRole(1).Value"));
  UnknownSettings& u = s.unknown;
  u.UnknowCloudGT = field(m, "UnknowCloudGT");
  u.UnknowRainLT = field(m, "UnknowRainLT");
  u.UnknownDayGT = field(m, "UnknownDayGT");
  u.UnknownNoReading = field(m, "UnknownNoReading");
  u.UnknownRS232NoError = field(m, "UnknownRS232NoError");
  u.DisableUnknownRain = ticked(m, QStringLiteral("DisableUnknownRain.Value"));
  u.DisableUnknownDay = ticked(m, QStringLiteral("DisableUnknownDay.Value"));
  s.WindLimit2 = m.number(QStringLiteral("WindLimit(2).Value"));
  s.StatsUniverse = clampStatsUniverse(m.whole(QStringLiteral("StatsUniverse")));
  s.SkyQualityErrorValue = m.whole(QStringLiteral("SkyQualityErrorValue"));

  // The decision.
  SafetyInputs& in = s.decision;
  in.CheckCloud = levelBoxes(m, "CheckCloud");
  in.CheckRain = levelBoxes(m, "CheckRain");
  in.CheckWind = levelBoxes(m, "CheckWind");
  in.CheckDay = levelBoxes(m, "CheckDay");
  in.CheckHumidity = levelBoxes(m, "CheckHumidity");
  in.CheckPressure = levelBoxes(m, "CheckPressure");
  in.UnKnownUnsafe = ticked(m, QStringLiteral("UnKnownUnsafe.Value"));
  in.SafeDelayVal = field(m, "SafeDelayVal");
  in.CloudAlarmDelay = static_cast<long>(roundHalfEven(field(m, "CloudAlarmDelay")));
  in.AlarmCloud = alarmBoxes(m, "AlarmCloud");
  in.AlarmRain = alarmBoxes(m, "AlarmRain");
  in.AlarmWind = alarmBoxes(m, "AlarmWind");
  in.AlarmDay = alarmBoxes(m, "AlarmDay");
  in.SuspendSoundAlarm = ticked(m, QStringLiteral("SuspendSoundAlarm.Value"));
  in.masterRole = s.MasterRole;
  in.relayEnabled = m.flag(QStringLiteral("SWRole(0).Value"));
  in.AlarmWindowON = runtime.AlarmWindowON;
  s.scripts.fileUnsafe = m.text(QStringLiteral("ScriptFileUNSAFE.Text"));
  s.scripts.folderUnsafe = m.text(QStringLiteral("ScriptPathUNSAFE.Caption"));
  s.scripts.fileSafe = m.text(QStringLiteral("ScriptFileSAFE.Text"));
  s.scripts.folderSafe = m.text(QStringLiteral("ScriptPathSAFE.Caption"));
  s.AlarmComSound = m.text(QStringLiteral("AlarmCom.Tag"));

  // The heater.
  s.heater.HeatTemp = {m.number(QStringLiteral("HeatTemp(0).Value")), m.number(QStringLiteral("HeatTemp(1).Value"))};
  s.heater.HeatDelta = {m.number(QStringLiteral("HeatDelta(0).Value")), m.number(QStringLiteral("HeatDelta(1).Value"))};
  s.heater.HeatImpTemp = field(m, "HeatImpTemp");
  s.heater.HeatImpDuration = field(m, "HeatImpDuration");
  s.heater.HeatImpCycle = field(m, "HeatImpCycle");
  s.heater.HeatMinValue = field(m, "HeatMinValue");
  s.Fahrenheit = runtime.UnitTempStr == QLatin1String("F");

  // The conversions and condition updates.
  MeasureSettings& ms = s.measure;
  if (m.flag(QStringLiteral("UnitsTemp(1).Value")))
    ms.UnitTempStr = QStringLiteral("F");
  else if (m.flag(QStringLiteral("UnitsTemp(0).Value")))
    ms.UnitTempStr = QStringLiteral("C");
  else
    ms.UnitTempStr = runtime.UnitTempStr == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("C");
  ms.decimal = runtime.decimal;
  ms.StatsSigma = m.number(QStringLiteral("StatsSigma"));
  ms.SqmGain = m.number(QStringLiteral("SqmGain"));
  ms.DarkReference = field(m, "DarkReference");
  ms.AmbTempOffset = field(m, "AmbTempOffset");
  ms.IRTempOffset = field(m, "IRTempOffset");
  ms.AASL = field(m, "AASL");
  ms.CloudTempFactor = m.flag(QStringLiteral("CloudTempFactor"));
  ms.CloudTempK = {field(m, "CloudTempK1"), field(m, "CloudTempK2"), field(m, "CloudTempK3"), field(m, "CloudTempK4"),
                   field(m, "CloudTempK5"), field(m, "CloudTempK6"), field(m, "CloudTempK7")};
  // CloudLimit(2) has no setting of its own: it is the cloud Unknown
  // threshold, which the panel mirrors into that field.
  ms.CloudLimit = {m.number(QStringLiteral("CloudLimit(0).Value")), m.number(QStringLiteral("CloudLimit(1).Value")),
                   u.UnknowCloudGT};
  ms.RainLimit = limits3(m, "RainLimit");
  ms.DayLimit = limits3(m, "DayLimit");
  ms.WindLimit = limits3(m, "WindLimit");
  ms.HumidityLimit = limits2(m, "HumidityLimit");
  ms.PressureLimit = limits2(m, "PressureLimit");
  ms.ColorCloud = captions(m, "ColorCloud");
  ms.ColorRain = captions(m, "ColorRain");
  ms.ColorDay = captions(m, "ColorDay");
  ms.ColorWind = captions(m, "ColorWind");
  ms.ColorHumidity = captions(m, "ColorHumidity");
  ms.ColorPressure = captions(m, "ColorPressure");
  return s;
}

namespace {
const char* levelLabelsOf(SafetyMagnitude magnitude) {
  switch (magnitude) {
    case SafetyMagnitude::Cloud: return "ColorCloud";
    case SafetyMagnitude::Rain: return "ColorRain";
    case SafetyMagnitude::Wind: return "ColorWind";
    case SafetyMagnitude::Day: return "ColorDay";
    case SafetyMagnitude::Humidity: return "ColorHumidity";
    case SafetyMagnitude::Pressure: return "ColorPressure";
  }
  return "ColorCloud";
}
}  // namespace

LevelLook levelLook(const SettingsModel& m, SafetyMagnitude magnitude) {
  const char* labels = levelLabelsOf(magnitude);
  LevelLook look;
  look.names = captions(m, labels);
  for (int i = 0; i < 3; ++i) look.colours[static_cast<size_t>(i)] = m.whole(at(labels, i, "BackColor"));
  return look;
}

qint32 unknownLevelColour(const SettingsModel& m) { return m.whole(QStringLiteral("LblUnknowColor(0).BackColor")); }

}  // namespace vyk
