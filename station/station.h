#pragma once
// The station: the runtime state of the observing site as the program knows
// it. The readings (the cycle's own and those the unit's replies write), the
// condition levels, the cycle's valid flags, the counters, the cycle and run
// state, the graph stores, and the safety decision and heater state. The
// station core (station/station_core.h) owns one station and runs the read
// cycle on it; the device link writes the replies into unit; automation, the
// outputs and whatever view renders the station read from here.
//
// Qt Core only: nothing here knows a control.

#include <QString>
#include <array>
#include <cstddef>
#include <functional>
#include <limits>

#include "measure/classification.h"
#include "measure/cycle_finish.h"
#include "measure/heater_control.h"
#include "measure/reply_decode.h"
#include "measure/safety_decision.h"
#include "outputs/graph_scale.h"
#include "outputs/graph_store.h"
#include "outputs/net_data_file_remote.h"
#include "station/station_measure.h"
#include "station/station_state.h"

namespace vyk {

// What the read cycle's computation reads of the settings. The station's
// settings (station/station_settings.h) fill it from the settings model in
// one place.
struct StationSettings {
  bool MasterRole = true;           // option NBRole(0)
  UnknownSettings unknown;          // the Unknown rules (counts as the fields hold them)
  double WindLimit2 = 0;            // the top wind threshold, WindLimit(2)
  qint32 StatsUniverse = 1;         // samples per cycle, already brought into range
  double SkyQualityErrorValue = 0;  // the sky-quality error sample
  // The decision's settings: unsafe-level and alarm boxes, delays, role,
  // relay driving, and whether the sound chooser is open. The levels, IsWindPresent and
  // IsRunning are the station's own and are not read from here.
  SafetyInputs decision;
  // The rain-sensor heater's settings, in the display unit.
  HeaterSettings heater;
  bool RemoteRole = false;  // option NBRole(1): no heater control
  bool Fahrenheit = false;  // the display temperature unit is ºF
  // The conversions' and condition updates' settings.
  MeasureSettings measure;
  // ---- Safety and alarms (station/safety_alarms.h) ----
  SafetyScriptSettings scripts;  // the SAFE / UNSAFE scripts' files and folders
  QString AlarmComSound;         // the communication alarm's sound reference (AlarmCom's Tag)
};

// How a read cycle ends.
struct CycleFinish {
  CycleFinishSteps steps;
  bool portFault = false;  // the cycle had no whole answers (lamp red)
};

// What the read cycle shows after a cycle that got no answer.
struct FailedCycle {
  QString status;                // the first status line, in red
  bool readingsUnknown = false;  // every reading was made Unknown now
};

// The heater's status line: the heater's latest message (the MASTER's in
// the REMOTE role) and its text colour, 0x00BBGGRR.
struct HeaterStatusLine {
  QString text;
  qint32 colour = 0;
};

class Station {
 public:
  // The readings of the cycle and what the unit's replies write.
  ReadingValues readings;
  ReplyState unit;
  ConditionLevels conditions;
  ValidFlags valid;
  StationCounters counters;
  CycleState cycle;
  RunState run;
  // The stores, by GraphKind (cloud, rain, wind, day, temp, humidity,
  // pressure). Each store keeps its own first and last index.
  std::array<GraphStore, 7> graphStores;
  // The decision's state (published decision, safety values, state machine,
  // latest change), what carrying it out remembers (the alarm sounding, what
  // the decision display shows) and the rain-sensor heater's state.
  SafetyDecision safety;
  CarryOutMemory carryOut;
  HeaterControl heater;
  // The units the held values are in (the station core keeps them).
  HeldUnits units;

  GraphStore& graphStore(GraphKind kind) { return graphStores[static_cast<std::size_t>(kind)]; }
  const GraphStore& graphStore(GraphKind kind) const { return graphStores[static_cast<std::size_t>(kind)]; }

  // ---- The read cycle -------------------------------------------------------
  // Sizes the sample stores for statsUniverse samples when they differ.
  void ensureSampleStores(qint32 statsUniverse);
  // The next cycle's graph point: due every GraphEveryCycles cycles.
  void advanceGraphPoint();
  // The steps of the end of this cycle. A cycle whose commands all had their
  // whole answer makes the link sound again (the failure count goes to 0).
  CycleFinish finishCycle(const StationSettings& settings);
  // The counters of a cycle with whole answers: one reading more, the unit's
  // checksum errors added to the total, and the data ready.
  void countReading();
  // The reply time-out of a cycle: the link has failed and one more serial
  // time-out is counted. The rest of the failure is failCycle.
  void linkFailed();
  // The end of a cycle that got no answer: one failure more; at the
  // setting's count of failures, or before any decision since Start, every
  // sample takes its error value (a REMOTE's readings their markers), the
  // wind its error speed and every
  // magnitude the Unknown count, so that the cycle's end decides on Unknown.
  FailedCycle failCycle(const StationSettings& settings);

  // 1000 when the device is stopped, the link failed, the sky is impossible,
  // or a cloud, rain or light reading is Unknown by its count; 3 otherwise.
  // A REMOTE whose latest read found no data while the data it read last are
  // still within COMTimeout answers the whole seconds since it read them, by
  // the wall clock at `nowMs` (milliseconds since the epoch): never below 4
  // (3 says the data are current) and never above 1000.
  qint32 SecondsSinceGoodData(const StationSettings& settings, qint64 nowMs) const;
  // The sky is one no infrared thermometer reads: the sky (measured or
  // corrected) or the sensor's body not a number or below kInfraredFloorC.
  // Both roles judge the readings they hold by it.
  bool skyImpossible(const StationSettings& settings) const;

  // ---- Start and Stop -----------------------------------------------------------
  // A Start: nothing an earlier run measured judges this one. The rain,
  // light, humidity and pressure levels are Unknown until this run's
  // readings set them, an earlier run's ambient temperature is no valid
  // ambient for this run's first replies (they wait for the first cycle's
  // own), and no optional sensor counts as seen until this run reads it.
  void startRun();
  // A Stop: from now until the next Start the decision is UNSAFE, no data is
  // ready and the health figure says 1000; the last readings are kept.
  void stop(const SafetyTime& now);

  // ---- Decision and heater ----------------------------------------------------
  // Whether the cycle ending now is good enough to publish a SAFE on: the
  // device runs, the cycle read the unit whole (REMOTE: current MASTER data),
  // nothing was forced Unknown or rejected, the data are good (the health
  // figure says 3), the cloud, rain and light levels are known, and every
  // other magnitude the unit reports whose unsafe boxes judge it has a
  // level: one that could not be set yet counts as Unknown, never as safe.
  // A humidity, pressure or wind sensor seen since the Start and judged by a
  // ticked box must have been read in this very cycle: one that stopped
  // answering, was switched off by its errors, or (REMOTE) has no valid
  // value in this record backs nothing.
  bool cycleGood(const StationSettings& settings, qint64 nowMs) const;
  // The safety decision on this cycle's levels at the steady time now. The
  // relay state a relay command makes is taken at once; SafetyAlarms
  // (station/safety_alarms.h) carries out the rest (relay command, sound,
  // script, texts) and hands the display to the view.
  SafetyOutputs EvaluateSafety(const StationSettings& settings, const SafetyTime& now);
  // The rain-sensor heater's duty for this cycle (MASTER only; nothing acts
  // in the REMOTE role). SafetyAlarms sends the duty command; the station
  // core sets the heater's status line from the message.
  HeaterResult ControlRainHeater(const StationSettings& settings, double nowMs);

  // ---- REMOTE reader (station/remote_reader.*) ---------------------------------
  // What the REMOTE reader writes into the station in place of a unit's
  // answers. A cycle without current data is failCycle, as for a MASTER.
  //
  // This cycle's readings from one MASTER record, in the local units: a
  // reading the record did not know goes in as its marker, with the unknown
  // count in its counter. The REMOTE's link is sound again.
  void takeRemoteReadings(const RemoteReadings& r, qint32 unknownCount);
  // A cycle begins (MASTER: before its commands; REMOTE: before the read of
  // the MASTER's file): its readings are not forced to Unknown (yet), no
  // answer of it has been rejected or was impossible, and none waits for
  // its ambient.
  void beginCycle() {
    cycle.SamplesForcedUnknown = false;
    unit.RepliesRejected = false;
    unit.HumidityImplausible = unit.PressureImplausible = false;
    // Nothing of this cycle has read the optional sensors yet.
    unit.HumidityEvidence.read = unit.PressureEvidence.read = unit.WindEvidence.read = false;
    // Only this cycle's readings wait for its ambient temperature.
    cycle.humidityAwaitsAmbient = cycle.pressureAwaitsAmbient = false;
  }
  // The REMOTE's link has failed: no current data this cycle. The MASTER's
  // data are older than COMTimeout, the REMOTE's grace. In the first such
  // cycle the decision standing was made on them, so none stands, and the
  // failed cycle makes every reading Unknown at once, as before the first
  // decision since Start; from then on the failures count as a MASTER's.
  void remoteLinkFailed();
  // The REMOTE's read found no data while the data read last are within
  // COMTimeout: those data and their levels stand, and the cycle ends as a
  // failed cycle below the failure count does, without a decision. It is no
  // good cycle: no client's SAFE without a hold is taken after it.
  void remoteReadMissed();
  // Current data were read from the MASTER's file at the wall clock's
  // `wallMs`.
  void remoteDataRead(qint64 wallMs) { cycle.remoteDataReadMs = wallMs; }
  // The time stamp of the latest MASTER data (LastReading) and the reads in
  // a row that found it unchanged.
  MasterStamp masterStamp() const { return {run.LastReading, run.StaleCount}; }
  void setMasterStamp(const MasterStamp& stamp);
  // The MASTER's data could not be read or are too old (XFERFileErr).
  void setMasterDataError(bool error) { run.XFERFileErr = error; }

  // ---- Conversions and conditions (station_measure.cpp) ----------------------
  // Each step computes the readings and levels and returns (or adds to the
  // view it is given) what a view shows of them. A level that becomes
  // Unknown drops the safety value it had.
  //
  // The cycle's conversions after the supply voltage, in their order: the
  // infrared sensor's body temperature comes before the ambient temperature
  // is chosen, so a cycle's ambient temperature is that cycle's own.
  MeasureView convertReadings(const StationSettings& settings);
  // The conversions, each also updating its condition (MASTER reads the
  // samples; REMOTE only classifies the readings it was given).
  MeasureView UpdateSupplyVoltage(const StationSettings& settings);
  void UpdateSensorTemp(const StationSettings& settings, MeasureView& view);
  void UpdateAmbientNtc(const StationSettings& settings, MeasureView& view);
  void UpdateSkyTemp(const StationSettings& settings, MeasureView& view);
  void UpdateRainTemp(const StationSettings& settings, MeasureView& view);
  void UpdateLight(const StationSettings& settings, MeasureView& view);
  void UpdateRainFrequency(const StationSettings& settings, MeasureView& view);
  void UpdateWindReadings(const StationSettings& settings, MeasureView& view);
  // The four classifiers the conversions call.
  void UpdateCloudCondition(const StationSettings& settings, MeasureView& view);
  void UpdateRainCondition(const StationSettings& settings, MeasureView& view);
  void UpdateDayCondition(const StationSettings& settings, MeasureView& view);
  void UpdateWindCondition(const StationSettings& settings, MeasureView& view);
  // What humidity, humidity-sensor temperature and pressure replies ask for.
  void CorrectHumidityToAmbient(const StationSettings& settings);
  void ComputeDewPoint(const StationSettings& settings);
  void UpdateHumidityCondition(const StationSettings& settings, MeasureView& view);
  void UpdateAmbientTemperature(const StationSettings& settings, MeasureView& view);
  void ComputeSeaLevelPressure(const StationSettings& settings);
  void UpdatePressureCondition(const StationSettings& settings, MeasureView& view);
  // Once the cycle's end has its ambient temperature: this cycle's humidity
  // and pressure readings that came before any valid ambient are corrected
  // (the humidity once) and classified now, before the decision.
  void takeReadingsAwaitingAmbient(const StationSettings& settings, MeasureView& view);

  // ---- What a window shows of the station --------------------------------------
  const ShownTexts& shown() const { return shown_; }
  // A status line's new text as the screen shows it.
  void keepStatus(const QString& text) { shown_.StatusBar = text; }
  void keepStatus2(const QString& text) { shown_.StatusBar2 = text; }
  // A reading bar of cloud, rain, light or wind after `view` is painted on
  // it, with the level colours and the Unknown colour of that moment.
  void showBar(SafetyMagnitude magnitude, const BarView& view, const std::array<qint32, 3>& levelColours,
               qint32 unknownColour);
  // Every reading bar blank (the readings display cleared).
  void blankBars();
  const BarLook& bar(SafetyMagnitude magnitude) const;

  // ---- Outputs module ---------------------------------------------------------
  // The heater's status line as the window shows it and every output quotes
  // it; set where the message is shown.
  const HeaterStatusLine& heaterStatus() const { return heaterStatus_; }
  void showHeaterStatus(const QString& text, qint32 colour) { heaterStatus_ = {text, colour}; }

  // ---- Commands of the window, the settings and the automation ---------------
  // The values the load starts from before the stored settings are read: no
  // dew point, the humidity and pressure readings at their neutral values
  // with no errors, no stale reads of the MASTER's file.
  void resetForLoad();
  // The role the station runs in: "MASTER" or "REMOTE".
  void setMasterRole(bool master) { run.DeviceMode = master ? QStringLiteral("MASTER") : QStringLiteral("REMOTE"); }
  // The installation state, kept from one run to the next: 0 first use,
  // 1 role chosen, 2 device found, 3 re-initialise. The settings store it
  // (CycleSettingsSource::setDeviceInitialized writes it there) and the
  // station keeps the settings' value, which the core hands it at every
  // change.
  qint32 deviceInitialized() const { return deviceInitialized_; }
  void setDeviceInitialized(qint32 state) { deviceInitialized_ = state; }
  // The display temperature unit changed from `from` to `to` ("C", "F").
  // Every temperature the station holds goes into the new unit at once: the
  // readings (ambient, sky, raw sky, sensor body, rain sensor), the dew point
  // and its distance from the ambient (a difference), and the stored points
  // of the cloud and temperature graphs. So every reader, and every value a
  // reply derives before the next cycle's end, finds them in the unit in
  // force. What stands for no reading and is the same number in every unit
  // keeps its value: the ambient's stand-in, the REMOTE's sky marker and a
  // rain-sensor count.
  void convertTemperatureUnit(const QString& from, const QString& to);
  // The display speed unit changed (codes "K", "M", "m", "k"): the wind and
  // gust readings, the wind averaging window and the stored points of the
  // wind graph are converted. A reading above `windCeiling` (WindLimit(2),
  // the same number in every unit) is the error speed that stands for no
  // reading and keeps its value.
  void convertSpeedUnit(const QString& from, const QString& to,
                        double windCeiling = std::numeric_limits<double>::infinity());
  // The readings taken, as stored or as the user resets them.
  void setReadingCount(qint64 count) { counters.ReadingCount = count; }
  // A graph point every `cycles` cycles.
  void setGraphEveryCycles(qint32 cycles) { cycle.GraphEveryCycles = cycles; }
  // A graph's point of this cycle: when the graph is generated and a point
  // is due, the graph's reading goes into its store (of `points` points) at
  // the cycle's reading time. Humidity and pressure only from a sensor that
  // answered. True when a point was added.
  bool feedGraph(GraphKind kind, bool generate, int points);
  // Empties every graph store; the next point starts the cadence again.
  void restartGraphs();
  // The error counters start again from 0 (the load blanks their labels).
  void resetErrorCounters();
  // Every condition back to its state before the first reading.
  void resetConditions() { conditions = ConditionLevels{}; }
  // Clients attached (+1) or gone (-1); the count never goes below 0, so a
  // stray release neither unlocks the close while a client is attached nor
  // locks it for good. Returns the new count.
  qint32 addUsers(qint32 delta);
  // Whether the unit reports its light as a frequency; the unit's reply
  // tells, until then it is not taken for one.
  void setLightIsFrequency(bool frequency) { unit.LightIsFrequency = frequency; }
  // The close: the device no longer runs.
  void markNotRunning() { run.IsRunning = false; }

 private:
  // REMOTE reader: the readings of a cycle without current data (failCycle).
  void takeRemoteErrorReadings();
  // REMOTE: this cycle took no data from the MASTER's file (the REMOTE's
  // link fault).
  bool remoteCycleUnread() const { return cycle.remoteWithoutData || cycle.remoteReadMissed; }
  void setLevel(qint32& condition, SafetyMagnitude magnitude, long level);

  // Outputs module.
  HeaterStatusLine heaterStatus_;
  ShownTexts shown_;

  qint32 deviceInitialized_ = 0;
};

}  // namespace vyk
