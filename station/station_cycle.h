#pragma once
// The station's read cycle: it owns the device link and the REMOTE reader
// and is the host of both, owns the period, cycle start, reply time-out,
// stop and initialisation timers, starts each cycle (MASTER: the unit's
// commands; REMOTE: the MASTER's file), ends it in its order, recovers from a
// silent unit, and runs Start, Stop and the initialisation with their guards
// against re-entry.
//
// The steps that other modules own are reached through each module's
// interface of the concern, which the module implements itself: the
// settings (CycleSettingsSource, station_settings.h), the readings
// (CycleReadingSteps, station_readings.h), the graphs (CycleGraphSteps,
// station_graphs.h), the outputs (CycleOutputs, station_outputs.h) and the
// safety-and-alarms module (SafetySteps, safety_alarms.h). What the cycle
// shows and asks of a window goes through the station's screen
// (station_screen.h).
//
// Qt Core only; one thread (the timers, the serial receive event and the
// user's commands arrive one at a time).

#include <QObject>
#include <QString>
#include <QTimer>
#include <functional>
#include <memory>
#include <optional>

#include "measure/cycle_finish.h"
#include "measure/device_link.h"
#include "measure/safety_decision.h"
#include "outputs/graph_scale.h"
#include "station/remote_reader.h"
#include "station/safety_alarms.h"
#include "station/station_clock.h"
#include "station/station_graphs.h"
#include "station/station_outputs.h"
#include "station/station_readings.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

namespace vyk {

class SettingsModel;
class Station;

// What the cycle is given: the station's modules, each through its interface
// of the concern, which the module implements itself; each must outlive the
// cycle.
struct CycleHosts {
  // The settings as the cycle reads them; they also store the role the
  // initialisation chose and give up the update report.
  CycleSettingsSource& settings;
  // The model the REMOTE reader reads its folders from and writes the
  // MASTER's constants to.
  SettingsModel& model;
  CycleReadingSteps& readings;
  CycleGraphSteps& graphs;
  CycleOutputs& outputs;
  // The safety-and-alarms module's steps.
  SafetySteps& safety;
  // What the cycle shows (the status and heater lines kept in the station)
  // and asks (the initialisation's questions, the message box, the close).
  StationScreen& screen;
  const StationClock& clock;
};

class StationCycle : public QObject, private DeviceLinkHost, private RemoteCycleHost {
  Q_OBJECT
 public:
  // The device link talks through `port` when one is given (it must outlive
  // the cycle), else through a serial port of its own.
  StationCycle(Station& station, CycleHosts hosts, QObject* parent = nullptr, platform::SerialPort* port = nullptr);
  ~StationCycle() override;

  // The stamp of the cycle being finished, or of the last one finished.
  qint64 finishStampMs() const { return finishStampMs_; }

  DeviceLink& link() { return *link_; }
  const DeviceLink& link() const { return *link_; }
  // The REMOTE role's reader of the MASTER's file, which starts each REMOTE
  // cycle and ends it.
  RemoteReader& remoteReader() { return *remoteReader_; }

  // ---- The timers (their ticks below) -----------------------------------------
  QTimer TimerCommOn;          // the reading period
  QTimer TimerGraph;           // 10 ms after the period tick: the cycle starts
  QTimer TimerRS232Timeout;    // no answer in time
  QTimer TimerStop;            // 10 ms after Stop: the stop ends
  QTimer TimerInitialization;  // 10 ms after the load: the initialisation
  // Disarms every timer of the cycle.
  void disarmTimers();

  // ---- Commands -------------------------------------------------------------------
  // The reading period, 10 to 60 seconds; the period timer takes it at the
  // next Start.
  void setCyclePeriodSeconds(qint32 seconds);
  // The readings counter (LblPECReading) back to 0.
  void resetReadingCount();
  // The close of the program with the device running: every timer of the
  // cycle disarmed, and the heater-off command (heatOffPercent of full
  // power) written straight to the open port, outside the queue.
  void stopAtClose(double heatOffPercent);

  // ---- The read cycle ---------------------------------------------------------------
  void TimerCommOn_Timer();
  void TimerGraph_Timer();
  void TimerRS232Timeout_Timer();
  // The end of a cycle, once per cycle, in its order: the clock is read
  // once (finishStampMs), the steps that the way the cycle went calls for
  // run, then cycleFinished says which. On a MASTER it runs inside the
  // device link's SendNextCommand, once the run's replies are in: a relay
  // command the decision queues starts a new run and is written at once,
  // re-entering the link, and the heater's duty queued after it follows it
  // (measure/device_link.h).
  void FinishReadCycle();

  // ---- Start, Stop and the initialisation -------------------------------------------
  void ButtSTART_Click();
  void ButtStop_Click();
  void TimerStop_Timer();
  void Start_Device();
  void Stop_Device();
  void TimerInitialization_Timer();
  bool initializationRunning() const { return initializing_; }
  // The installation set up again by hand (DeviceInitialized 3, then the
  // initialisation at once): refused while the device runs, and while an
  // initialisation waits for the user or the unit (said on the status line).
  enum class Reinitialisation { Done, RefusedRunning, AlreadyUnderWay };
  Reinitialisation reinitialise();
  bool stopping() const { return stopping_; }
  // A Start has run and no stop has ended since (a stop under way still
  // counts): the run frame offers Stop, not Start.
  bool runStarted() const { return runStarted_; }

 signals:
  // A cycle has ended (its steps have run, the outputs included); stampMs is
  // the wall clock in milliseconds since the epoch, read once at its end, and
  // `ran` the steps it ran.
  void cycleFinished(qint64 stampMs, const CycleFinishSteps& ran);

 private:
  enum class DeferredRun { None, Start, StartDevice, Stop };

  // DeviceLinkHost
  LinkSettings currentLinkSettings() const override;
  bool recordOptionOn() const override;
  void ShowStatus(const QString& text, qint32 colour) override;
  void showLEDSensor(qint32 colour0, qint32 colour1) override;
  void showBufferLength(int length) override;
  void SOSTraza(const QString& text) override;
  void Record_DebugInfo(const QString& text) override;
  void MessageBeep(int kind) override;
  void setLinkConditionsUnknown() override;
  void armReplyTimeout(int milliseconds) override;
  void disarmReplyTimeout() override;
  void clearCycleBusy() override;
  void clearHumidityDerivedValid() override;
  void applyReplyEffect(const ReplyEffect& effect) override;
  // (FinishReadCycle is public above.)
  // RemoteCycleHost (and FinishReadCycle)
  void BlinkLEDSensor(qint32 colour) override;

  CycleSettings settings() const;
  const StationSettings& stationSettings() const;
  LinkSettings readLinkSettings() const;
  void startReadCycle(const CycleSettings& settingsNow);
  // A cycle that got no answer: counts the failure, recovers the link when
  // asked to, forces the readings Unknown after enough failures and ends
  // the cycle through FinishReadCycle.
  void failCycle(bool reopenPort);
  void runStart();
  void runDeferred();
  void runInitialization();
  // Selects the role as a user does: the settings take it (the role switch
  // runs), then the operator is told.
  void chooseRole(bool master);
  bool initializeMaster();
  // Ends the program, saying why on standard error (the window's boxes may
  // stand on a display nobody sees).
  // Says why on standard error and unloads the program, which ends with
  // exitStatus.
  void endProgram(const QString& why, int exitStatus = 0);

  Station& station_;
  CycleSettingsSource& source_;
  SettingsModel& model_;
  CycleReadingSteps& readings_;
  CycleGraphSteps& graphs_;
  CycleOutputs& outputs_;
  SafetySteps& safety_;
  StationScreen& screen_;
  // The cycle's stamp (wall clock), its duration and the stop's wait (steady).
  const StationClock& clock_;
  std::unique_ptr<DeviceLink> link_;
  std::unique_ptr<RemoteReader> remoteReader_;
  qint64 finishStampMs_ = 0;
  bool initializing_ = false;
  bool stopping_ = false;
  bool runStarted_ = false;  // from Start's display to the end of the stop
  DeferredRun deferred_ = DeferredRun::None;
  // How long a stop waits for the answer that its heater command follows.
  double stopDeadlineMs_ = 0;
  // The link's settings read when the cycle's commands were queued, until
  // the run of commands ends (or a stop cuts it short).
  std::optional<LinkSettings> cycleLinkSettings_;
  // The probe that a failed cycle sent on reopening the port is out, and no
  // cycle has started since: its time-out counts no failure.
  bool reconnectProbe_ = false;
};

}  // namespace vyk
