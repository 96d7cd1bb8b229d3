#pragma once
// The station core: the station and the modules that run it, in one object
// without a window. It builds the station's state, its clock, its screen, its
// settings, the readings, the outputs, the graphs, the safety-and-alarms
// module and the read cycle (which owns the device link and the REMOTE
// reader) and hands each module what it calls; it implements none of their
// steps. It keeps the reactions to a change of the settings, the station's
// steps of the settings load, and the close. What the core and its modules
// show and ask of a window goes through its StationScreen, which keeps what
// the station keeps of it (the status lines, the heater's line, the reading
// bars) and hands the rest to the window's view, painter and operator; with
// none the core runs headless.
//
// The settings model is the caller's and must outlive the core. Qt Core only.

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <utility>

#include "base/close_rules.h"
#include "measure/background_sound_device.h"
#include "measure/device_link.h"
#include "measure/safety_decision.h"
#include "outputs/graph_scale.h"
#include "outputs/icon_files.h"
#include "settings/settings_load.h"
#include "settings/settings_tables.h"
#include "station/remote_reader.h"
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_cycle.h"
#include "station/station_graphs.h"
#include "station/station_outputs.h"
#include "station/station_readings.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

namespace vyk {

class SettingsModel;

class StationCore : public QObject, private UnitCommands {
  Q_OBJECT
 public:
  // `player` plays the alarms; it must outlive the core. The device link
  // talks through `port` when one is given (it must outlive the core), else
  // through a serial port of its own.
  StationCore(SettingsModel& settings, BackgroundSoundDevice& player, QObject* parent = nullptr,
              platform::SerialPort* port = nullptr);
  ~StationCore() override;

  // What the core shows and asks, kept where the station keeps it; the
  // window that renders the core and answers its questions attaches its view
  // and its operator here (none: the core runs headless). Every writer of
  // the status lines, the window's own included, writes here.
  StationScreen& screen() { return screen_; }

  // ---- The modules -------------------------------------------------------------
  Station& station() { return station_; }
  const Station& station() const { return station_; }
  StationCycle& cycle() { return *cycle_; }
  DeviceLink& deviceLink() { return cycle_->link(); }
  SafetyAlarms& alarms() { return *alarms_; }
  const SafetyAlarms& alarms() const { return *alarms_; }
  StationOutputs& outputs() const { return *outputs_; }
  StationGraphs& graphs() const { return *graphs_; }
  StationReadings& readings() { return readings_; }
  RemoteReader& remoteReader() { return cycle_->remoteReader(); }
  // The program's icon file and its companion, deleted at the close.
  IconFiles& iconFiles() { return iconFiles_; }
  SettingsModel& settingsModel() const { return settings_; }

  // The clocks of the whole core (the cycle, the decision, the heater, the
  // outputs and the REMOTE reader).
  StationClock& clock() { return clock_; }
  // Both at once: a steady millisecond clock and the wall clock in
  // milliseconds since the epoch. An empty function gives the system's.
  void setClocks(std::function<double()> steadyMs, std::function<qint64()> wallMs);

  // ---- Settings ----------------------------------------------------------------
  // The read cycle's settings, from the model.
  const StationSettings& stationSettings() const { return settingsSource_.stationSettings(); }
  // The settings as the modules read them; the installation state's writers
  // write it here.
  StationSettingsSource& settingsSource() { return settingsSource_; }
  // Sets the samples per cycle, brought into 1..23 (the command queue holds
  // 100 commands of one run), and sizes the sample stores.
  void setStatsUniverse(qint32 samples);

  // Switches the sky correction on or off in the model; returns its new state.
  bool ToggleCloudTempFactors();

  // ---- The program's start ---------------------------------------------------------
  // The station's own steps of the settings load, each put in its place in
  // `hooks` before what the caller does there: the MASTER role, the start
  // values of the readings (re-initialisation asked for until the stored
  // state is read), the wind averaging window of the stored length, the
  // readings display reset, the conditions Unknown, and the light not taken
  // for a frequency until the unit says so.
  void addLoadSteps(SettingsLoad& load, SettingsLoad::Hooks& hooks);

  // ---- The program's end ------------------------------------------------------------
  // What the caller adds to the close, each in its place; an empty one is
  // skipped.
  struct CloseHooks {
    // A running device has just stopped (a window restores itself).
    std::function<void()> afterDeviceStop;
    // The caller's own timers stop, before anything is saved.
    std::function<void()> stopTimers;
    std::function<void()> saveSettings;
    // The port and the record file are closed (a window removes its icon and
    // releases the image library).
    std::function<void()> released;
  };
  // The close of the program, in its order: a running device stops at once
  // (every timer of the cycle and the alarm watcher disarmed, the heater-off
  // command straight to the port, the alarm sound stopped); attached
  // automation clients refuse the close unless it is the system's order
  // (`systemOrder`: a signal, the end of the session), and a refused close
  // does nothing more; otherwise a device that ran leaves every file for
  // other programs saying UNSAFE, nothing of the core ticks any more, the
  // settings are saved, the icon files go, and the port and the record file
  // close. Returns the steps it took (refuse: the caller says why).
  CloseSteps closeStation(bool systemOrder, const CloseHooks& hooks = {});

 private:
  // UnitCommands: the safety-and-alarms module's commands go to the device
  // link's queue. The link is the read cycle's, which is built after the
  // module (it calls the module's steps): the core, there before both, hands
  // them on. The one construction seam between two modules. At a cycle's
  // end it is called from inside the link's SendNextCommand, which a
  // command queued on an idle link re-enters (StationCycle::FinishReadCycle).
  void QueueCommand(const QString& command) override;

  // The reactions to a change of the settings, whoever changed them (a
  // control, an automation client, the REMOTE's reload of the MASTER's
  // constants); while the model is being loaded they only take note.
  void settingChanged(int index);
  // The record's save-every count follows the model's.
  void saveFrequencyChanged();
  // A unit option changed: the held values are converted from the unit they
  // are held in, once per real change of the unit.
  void unitChanged();
  // A role option changed: the station runs in the role selected; a change
  // to REMOTE hands the relay to the keyboard and the clients ("Disabled"), a
  // change to MASTER asks for a re-initialisation, which runs next (never
  // nested in one under way).
  void roleChanged();
  void applyRole(bool master);
  // An Unknown threshold changed: its coupling (threshold_rules.h).
  void unknownThresholdChanged(UnknownRule rule);

  SettingsModel& settings_;
  Station station_;
  StationClock clock_;
  StationScreen screen_{station_, settings_};
  StationSettingsSource settingsSource_{settings_, station_, screen_};
  StationReadings readings_{station_, settingsSource_, screen_};
  std::unique_ptr<StationOutputs> outputs_;
  std::unique_ptr<StationGraphs> graphs_;
  std::unique_ptr<StationCycle> cycle_;
  std::unique_ptr<SafetyAlarms> alarms_;
  IconFiles iconFiles_;
  bool roleMaster_ = true;  // the role the station was put in last
  bool unknownRuleRunning_ = false;
};

}  // namespace vyk
