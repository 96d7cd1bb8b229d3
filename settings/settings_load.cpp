#include "settings/settings_load.h"

#include <array>
#include <cstdio>
#include <exception>

#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "settings/settings_tables.h"
#include "settings/threshold_rules.h"

namespace vyk {
namespace {

// Runs a hook when there is one.
template <typename F, typename... A>
void call(const F& hook, A&&... args) {
  if (hook) hook(std::forward<A>(args)...);
}

// An option group after its keys were read: the last option stored as
// selected is the selected one, the others are cleared. Gives its index, or
// -1 when none was stored as selected.
template <std::size_t N>
int settleOptions(SettingsModel& model, const std::array<Setting, N>& options) {
  int selected = -1;
  for (std::size_t i = 0; i < N; ++i)
    if (model.flag(options[i])) selected = static_cast<int>(i);
  for (std::size_t i = 0; i < N; ++i)
    if (static_cast<int>(i) != selected && model.flag(options[i])) model.setValue(options[i], false);
  return selected;
}

}  // namespace

SettingsLoad::SettingsLoad(SettingsModel& model, std::unique_ptr<SettingsStore> store)
    : model_(model), store_(std::move(store)), engine_(*store_, model) {
  // A window puts its centred position here before its position is read;
  // without one, the corner.
  engine_.setParameter(kCentredLeftParameter, 0);
  engine_.setParameter(kCentredTopParameter, 0);
}

SettingsLoad::~SettingsLoad() = default;

void SettingsLoad::setParameter(const QString& name, const SettingDefault& value) { engine_.setParameter(name, value); }

void SettingsLoad::step(const char* what, const std::function<void()>& body) {
  try {
    body();
  } catch (const std::exception& e) {
    noteProblem(QStringLiteral("%1: %2").arg(QLatin1String(what), QString::fromLocal8Bit(e.what())));
    failed_ = true;
  }
}

void SettingsLoad::load(int loadStep) { engine_.load(loadStepSettings(loadStep)); }

void SettingsLoad::noteProblem(const QString& text) { problems_ << text; }

int SettingsLoad::loadTemperatureUnitKeys() {
  load(LoadStep::TemperatureUnit);
  const int selected = settleOptions(model_, kUnitsTemp);
  if (selected >= 0) return selected;
  // Neither stored as selected: ºC, the unit of a first start.
  model_.setValue(Setting::UnitsTemp_0, true);
  noteProblem(QStringLiteral("[Window] UnitsTemp0, UnitsTemp: no temperature unit selected; %1C is used").arg(QChar(0xBA)));
  return 0;
}

int SettingsLoad::loadSpeedUnitKeys() {
  load(LoadStep::SpeedUnit);
  const int selected = settleOptions(model_, kUnitsSpeed);
  if (selected >= 0) return selected;
  model_.setValue(Setting::UnitsSpeed_3, true);
  return 3;
}

// Thresholds, Unknown keys and rule, level names and colours, the sound
// references, the alarm states; an alarm level without a sound cannot stay
// switched on.
void SettingsLoad::loadCondition(int m, const Hooks& hooks) {
  const ConditionMagnitude& mag = conditionMagnitudes()[m];
  step(qPrintable(mag.control), [&] {
    // The magnitude's rows, part by part, each part in row order.
    const QList<SettingKey> rows = magnitudeSettings(m).rows;
    auto loadPart = [&](const std::function<bool(const SettingKey&)>& part) {
      for (const SettingKey& k : rows)
        if (part(k)) engine_.loadRow(k);
    };
    auto inSection = [](const char* section) {
      return [section](const SettingKey& k) { return k.section == QLatin1String(section); };
    };
    auto alarmPart = [](bool sounds) {
      return [sounds](const SettingKey& k) {
        for (const char* s : {kSectionLimit, kSectionWindow, kSectionDescription, kSectionColor})
          if (k.section == QLatin1String(s)) return false;
        return (k.kind == SettingKind::Text) == sounds;
      };
    };
    loadPart(inSection(kSectionLimit));  // "Rain" is written only: RainLimit(2) follows "UnknownRain"
    if (mag.fixedLimit2 >= 0) call(hooks.fixedLimit2, m, mag.fixedLimit2);
    loadPart(inSection(kSectionWindow));
    if (mag.unknownRule != UnknownRule::None) applyUnknownRule(model_, mag.unknownRule);
    loadPart(inSection(kSectionDescription));
    loadPart(inSection(kSectionColor));
    call(hooks.afterLevelNames, m);
    loadPart(alarmPart(true));
    call(hooks.afterSounds, m);
    loadPart(alarmPart(false));
    applyAlarmSoundRule(model_, m);
  });
}

void SettingsLoad::run(const Hooks& hooks) {
  // The values arrive together: what follows a unit or the role waits.
  const SettingsModel::LoadingScope loading(model_);
  step("FreeImageUse", [&] { load(LoadStep::FreeImage); });
  call(hooks.afterFreeImage);
  step("Stats_Universe", [&] { load(LoadStep::StatsUniverse); });
  call(hooks.afterStatsUniverse);
  step("Electrical", [&] { load(LoadStep::Electrical); });
  step("AvgWindCalc", [&] { load(LoadStep::WindAverage); });
  call(hooks.afterWindAverage);
  step("SafeDelayVal", [&] {
    load(LoadStep::SafeDelay);
    load(LoadStep::Offsets);
  });
  call(hooks.afterOffsets);

  // ---- Every remaining setting. The units come before any value they
  // convert; each magnitude's thresholds before its Unknown threshold.
  step("window position", [&] {
    if (hooks.position)
      hooks.position();
    else
      load(LoadStep::Position);
  });
  step("LastUpdateMsg", [&] {
    load(LoadStep::UpdateMessage);
    call(hooks.afterUpdateMessage);
  });
  // Each unit is taken once, for the stored selection, before any value it
  // converts is read. The temperature unit converts the values held so far
  // from the other unit, as a switch does (the values read later replace
  // them); the speed unit converts nothing.
  step("UnitsTemp", [&] {
    int selected = 0;
    const std::function<int()> keys = [this, &selected] { return selected = loadTemperatureUnitKeys(); };
    if (hooks.temperatureUnit)
      hooks.temperatureUnit(keys);
    else
      keys();
    const bool celsius = selected == 0;
    convertTemperatureSettings(model_, celsius ? QStringLiteral("F") : QStringLiteral("C"),
                               celsius ? QStringLiteral("C") : QStringLiteral("F"));
  });
  step("UnitsSpeed", [&] {
    const std::function<int()> keys = [this] { return loadSpeedUnitKeys(); };
    if (hooks.speedUnit)
      hooks.speedUnit(keys);
    else
      keys();  // the stored thresholds are in the stored unit already
  });
  step("Window", [&] {
    for (int s : {LoadStep::TempFactors, LoadStep::RecordFile, LoadStep::Logging, LoadStep::SaveFrequency,
                  LoadStep::Panels, LoadStep::UnknownCounts, LoadStep::Readings})
      load(s);
  });
  for (int m = 0; m < conditionMagnitudes().size(); ++m) loadCondition(m, hooks);
  // The model keeps the unsafe-level rule as the boxes are read.
  step("Switch", [&] { load(LoadStep::UnsafeLevels); });
  step("File", [&] { load(LoadStep::File); });
  step("Communication", [&] {
    load(LoadStep::Period);
    load(LoadStep::Altitude);
    load(LoadStep::Port);
    call(hooks.afterPort);
  });
  step("Heater", [&] { load(LoadStep::Heater); });
  // The graph and image keys of "Window" (the image keys only with the image
  // library), then the temperature graph's axis and the sound chooser's folder.
  step("graphs", [&] {
    load(LoadStep::Graphs);
    if (!model_.flag(Setting::FreeImageAvailable)) call(hooks.imagesOff);
    load(LoadStep::GraphAxis);
    load(LoadStep::MusicFolder);
  });
  step("COMMFile", [&] {
    load(LoadStep::COMMFile);
    call(hooks.afterCommFile);
    applyAlarmSoundRule(model_, Setting::AlarmCom_Tag, Setting::AlarmCom);
  });
  step("SWRole", [&] {
    load(LoadStep::Role);
    call(hooks.afterRole);
  });
  step("scripts", [&] {
    load(LoadStep::Scripts);
    load(LoadStep::AnemometerModel);
    load(LoadStep::AlarmDelay);
    call(hooks.beforeAutoStart);
    load(LoadStep::AutoStart);
  });
  step("SQM", [&] { load(LoadStep::SQM); });
  call(hooks.afterSqm);
  // Any setting the steps above do not name, then the device state last.
  step("other settings", [&] { engine_.loadRemaining(settingTables(), {QStringLiteral("Electrical/Initiliazed")}); });
  step("Initiliazed", [&] { load(LoadStep::DeviceState); });
}

// The end of the load: the engine's problems join the others, and the load
// is complete unless a step failed.
void SettingsLoad::finish() {
  // Lines of the file that were skipped (a value or a file too large among them).
  for (const QString& p : store_->fileProblems()) noteProblem(p);
  for (const auto& p : engine_.problems()) noteProblem(p.toString());
  engine_.clearProblems();
  completed_ = !failed_;
  for (const QString& p : problems_) std::fprintf(stderr, "Vyk_Nimbrel: settings: %s\n", qPrintable(p));
}

}  // namespace vyk
