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
// Qt Core only. What the reader needs of its surroundings (the settings, the
// clock, the cycle's finish, the lamp and the alarm) comes through
// RemoteReaderHost; what it shows (the status lines, the readings taken, the
// record's heater line and relay state, the constants button) goes through
// the core's StationScreen.

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTimer>
#include <optional>

#include "outputs/net_data_file.h"
#include "outputs/net_data_file_remote.h"
#include "station/station_measure.h"

namespace vyk {

class SettingsModel;
class SafetySteps;
class Station;
class StationScreen;
struct StationSettings;

// What the reader asks of the program around it besides the display and
// the communication alarm's sound: the settings, the clock, the cycle's end,
// the lamp's blink, whether the communication alarm sounds and a client
// holds the decision, and the log. What it reads is asked by plain accessors; what it has
// done, by the system's procedure names.
class RemoteReaderHost {
 public:
  virtual ~RemoteReaderHost() = default;
  // The read cycle's settings, built from settingsModel().
  virtual const StationSettings& stationSettings() = 0;
  virtual SettingsModel& settingsModel() = 0;
  // The wall clock that dates the data.
  virtual QDateTime now() = 0;
  // Whether the communication alarm sounds, and whether an automation
  // client holds the decision.
  virtual bool commAlarmSounding() = 0;
  virtual bool decisionHeldByClient() = 0;
  // Runs the end of the cycle for the readings taken.
  virtual void FinishReadCycle() = 0;
  // The unit's lamp blinks in `colour`.
  virtual void BlinkLEDSensor(qint32 colour) = 0;
  // A line for whoever watches the program's log.
  virtual void Log(const QString& text) = 0;
};

class RemoteReader : public QObject {
  Q_OBJECT

 public:
  static constexpr int kFirstWaitMs = 500;
  static constexpr int kRetryWaitMs = 200;
  static constexpr int kOpenRetries = 15;

  // The host and the screen must outlive the reader.
  // `safety` sounds and stops the communication alarm.
  RemoteReader(Station& station, RemoteReaderHost& host, SafetySteps& safety, StationScreen& screen,
               QObject* parent = nullptr);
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

  Station& station_;
  RemoteReaderHost& host_;
  SafetySteps& safety_;
  StationScreen& screen_;
  QTimer timer_;
  Step step_ = Step::Idle;
  int retries_ = 0;
  std::optional<NetDataRecord> lastRecord_;
  // Reported once per spell in the log: the read error, and old data.
  QString lastReadError_;
  bool oldDataReported_ = false;
};

}  // namespace vyk
