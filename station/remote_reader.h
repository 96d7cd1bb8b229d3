#pragma once
// The REMOTE role's reader: once per period it reads the MASTER's network
// data file in place of a unit, decides whether the data are current and
// takes them into the station, then has the cycle finished.
//
// The waits (half a second before the read, and up to fifteen retries 200 ms
// apart while the file cannot be opened) run on a timer with the cycle kept
// busy, so the program goes on handling events meanwhile.
//
// A read that finds no data (the file missing or no record) while the data
// read last are within COMTimeout keeps those data and their levels, and the
// cycle ends undecided through the cycle's end, as a MASTER's failed cycle
// below the failure count does: it is no good cycle. A cycle without current
// data (no data, and the last older than COMTimeout) is the REMOTE's failed
// cycle: the station's own failed-cycle rules apply, as for a MASTER whose
// unit is silent. The REMOTE's grace for its MASTER is COMTimeout, and it is
// spent by then: the decision standing was made on data that old, so none
// stands, and every reading turns Unknown and is decided on in that very
// cycle.
//
// Qt Core only. The read cycle owns the reader, as it owns the device link,
// and is its host (RemoteCycleHost: the cycle's end, the lamp). The reader
// reads the station, the settings and the clock it is given, sounds the
// communication alarm through the safety-and-alarms module's steps, and shows
// what it shows (the status lines, the readings taken, the heater's line, the
// record's relay state, the constants button) through the station's screen.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "outputs/net_data_file.h"
#include "outputs/net_data_file_remote.h"
#include "station/station_measure.h"

namespace vyk {

class CycleSettingsSource;
class SettingsModel;
class SafetySteps;
class Station;
class StationClock;
class StationScreen;
struct StationSettings;

// What the reader asks of the read cycle that runs it.
class RemoteCycleHost {
 public:
  virtual ~RemoteCycleHost() = default;
  // Runs the end of the cycle for the readings taken.
  virtual void FinishReadCycle() = 0;
  // The unit's lamp blinks in `colour`.
  virtual void BlinkLEDSensor(qint32 colour) = 0;
};

class RemoteReader : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFirstWaitMs = 500;
  static constexpr int kRetryWaitMs = 200;
  static constexpr int kOpenRetries = 15;

  // Each must outlive the reader. `model` holds the folders, the file's name
  // and the communication alarm's boxes, and takes the MASTER's constants;
  // `safety` sounds and stops the communication alarm; `clock` dates the
  // data.
  RemoteReader(Station& station, SettingsModel& model, const CycleSettingsSource& settings, const StationClock& clock,
               SafetySteps& safety, StationScreen& screen, RemoteCycleHost& cycle, QObject* parent = nullptr);
  ~RemoteReader() override;

  // Begins one read of the MASTER's file: shows "Remote mode - Reading data"
  // and blinks the lamp. The read ends by itself once its waits are over: it
  // takes the data and finishes the cycle, or fails the cycle as the data
  // allow, clears CycleBusy, and blinks the lamp orange when it took no
  // current data.
  void ReadMasterNetData();
  // A read is under way.
  bool pending() const { return step_ != Step::Idle; }
  // A Stop: a read still waiting ends unread.
  void cancel();

  // True when the latest MASTER time stamp is at most COMTimeout seconds
  // from now; shows "w42" and the age otherwise. Sets XFERFileErr.
  bool CheckReadingAge();
  // The same time stamp read ten more times and five minutes old.
  bool IsMasterDataStale();

  // The network data file of the current role: its folder and name joined.
  QString netDataFilePath();
  // The last record read; none before the first good read.
  const std::optional<NetDataRecord>& lastMasterRecord() const { return lastRecord_; }

  // "Constants from  Master": the MASTER's correction constants and Unknown
  // thresholds into the local settings, in their order, through the settings
  // model. Nothing before a record was read.
  void ApplyMasterCloudConstants();

  // The one read's end after the waits (the timer's tick; public for tests
  // that step the read without waiting).
  void tick();

 private:
  enum class Step { Idle, Waiting, Retrying };

  void takeRecord(const NetDataRecord& record);
  void readFailed();
  void cycleWithoutData();
  void end(bool current);
  void applyCommAlarm(bool fresh);
  double nowDay();

  const StationSettings& stationSettings() const;

  Station& station_;
  SettingsModel& model_;
  const CycleSettingsSource& settings_;
  const StationClock& clock_;
  SafetySteps& safety_;
  StationScreen& screen_;
  RemoteCycleHost& cycle_;
  QTimer timer_;
  Step step_ = Step::Idle;
  int retries_ = 0;
  std::optional<NetDataRecord> lastRecord_;
  // Reported once per spell in the log: the read error, and old data.
  QString lastReadError_;
  bool oldDataReported_ = false;
};

}  // namespace vyk
