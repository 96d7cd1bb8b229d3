#pragma once
// The load of the settings file into the settings model, in the program's
// order: the steps of the rows (LoadStep) one after the other, with the rules
// that act between keys: a unit before the values it converts, each
// magnitude's thresholds before its Unknown threshold and its rule, the
// alarm levels without a sound switched off, the unsafe levels implied, the
// device state last. The window runs its own work (controls, the station's
// start values, showing itself) at the places the hooks name; a load without
// a window leaves the hooks empty and gives the model the same values.
//
// A step that throws is the load failing: it is reported, the load goes on,
// and the settings of a failed load are never saved (they would be half
// loaded). Values that cannot be read take their defaults and are reported.

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

#include "settings/settings_engine.h"
#include "settings/settings_store.h"

namespace vyk {

class SettingsModel;

class SettingsLoad {
 public:
  // The window's own work between the steps; an empty hook does nothing
  // (or, where said, the model's rule runs in its place).
  struct Hooks {
    std::function<void()> afterFreeImage;
    std::function<void()> afterStatsUniverse;
    std::function<void()> afterWindAverage;
    std::function<void()> afterOffsets;
    // The window's position: reads LoadStep::Position itself. Empty: the
    // keys are read as they are.
    std::function<void()> position;
    std::function<void()> afterUpdateMessage;
    // A unit's step: `loadKeys` reads the unit's keys and gives the index of
    // the unit chosen; the hook runs it and shows the unit. Empty: the keys
    // are read. Then the temperature unit converts the model's values from
    // the other unit (as a switch does); the speed unit converts nothing
    // while loading.
    std::function<void(const std::function<int()>& loadKeys)> temperatureUnit;
    std::function<void(const std::function<int()>& loadKeys)> speedUnit;
    // A magnitude's part (m in the order of conditionMagnitudes()): the
    // third threshold that has no key; after the level names and colours;
    // after the sound references. The Unknown rule is the model's.
    std::function<void(int m, double value)> fixedLimit2;
    std::function<void(int m)> afterLevelNames;
    std::function<void(int m)> afterSounds;
    std::function<void()> afterPort;
    // The image keys are left out (the image library is missing).
    std::function<void()> imagesOff;
    std::function<void()> afterCommFile;
    std::function<void()> afterRole;
    std::function<void()> beforeAutoStart;
    std::function<void()> afterSqm;
  };

  // A load into `model` from the program's settings file.
  explicit SettingsLoad(SettingsModel& model, std::unique_ptr<SettingsStore> store = std::make_unique<SettingsStore>());
  ~SettingsLoad();
  SettingsLoad(const SettingsLoad&) = delete;
  SettingsLoad& operator=(const SettingsLoad&) = delete;

  SettingsStore& store() { return *store_; }
  SettingsEngine& engine() { return engine_; }
  // A parameter of the defaults the load reads (kDocumentsFolderParameter,
  // the centred window position).
  void setParameter(const QString& name, const SettingDefault& value);

  // Every step, in order; finish() reports after it.
  void run(const Hooks& hooks = {});

  // One step of the load (see above).
  void step(const char* what, const std::function<void()>& body);
  // Reads the rows of one LoadStep.
  void load(int loadStep);
  // A problem the load reports without failing.
  void noteProblem(const QString& text);

  // The temperature unit's keys: 0 for ºC, 1 for ºF; neither stored as
  // selected is ºC (reported), both is the last.
  int loadTemperatureUnitKeys();
  // The speed unit's keys: the option selected (the last stored as
  // selected; none is the last option).
  int loadSpeedUnitKeys();
  // One magnitude's keys with its rules.
  void loadCondition(int m, const Hooks& hooks);

  // Reports what the load met and settles whether it completed.
  void finish();
  bool completed() const { return completed_; }
  const QStringList& problems() const { return problems_; }

 private:
  SettingsModel& model_;
  std::unique_ptr<SettingsStore> store_;
  SettingsEngine engine_;
  bool failed_ = false;
  bool completed_ = false;
  QStringList problems_;
};

}  // namespace vyk
