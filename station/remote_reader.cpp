#include "station/remote_reader.h"

#include <cmath>
#include <utility>

#include "base/colours.h"
#include "base/helpers.h"
#include "measure/conversions.h"
#include "outputs/net_data_file_io.h"
#include "outputs/output_format.h"
#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_log.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

namespace vyk {

namespace {

qint32 unknownCountOf(const StationSettings& s) {
  return static_cast<qint32>(std::nearbyint(s.unknown.UnknownRS232NoError + s.unknown.UnknownNoReading));
}

}  // namespace

RemoteReader::RemoteReader(Station& station, SettingsModel& model, const CycleSettingsSource& settings,
                           const StationClock& clock, SafetySteps& safety, StationScreen& screen, RemoteCycleHost& cycle,
                           QObject* parent)
    : QObject(parent),
      station_(station),
      model_(model),
      settings_(settings),
      clock_(clock),
      safety_(safety),
      screen_(screen),
      cycle_(cycle) {
  timer_.setSingleShot(true);
  connect(&timer_, &QTimer::timeout, this, &RemoteReader::tick);
}

RemoteReader::~RemoteReader() = default;

const StationSettings& RemoteReader::stationSettings() const { return settings_.stationSettings(); }

double RemoteReader::nowDay() { return dayNumberOf(clock_.wallNow()); }

QString RemoteReader::netDataFilePath() {
  const StationSettings& s = stationSettings();
  const SettingsModel& m = model_;
  return JoinPath(m.text(s.RemoteRole ? Setting::NetPathRemote : Setting::NetPathMaster), m.text(Setting::LblNetFileName_Caption));
}

void RemoteReader::ReadMasterNetData() {
  screen_.ShowStatus(QStringLiteral("Remote mode - Reading data"), kColourDarkBlue);
  cycle_.BlinkLEDSensor(kColourGrey);
  cycle_.BlinkLEDSensor(kColourBlue);
  station_.beginCycle();
  step_ = Step::Waiting;
  retries_ = 0;
  timer_.start(kFirstWaitMs);
}

void RemoteReader::cancel() {
  timer_.stop();
  if (step_ == Step::Idle) return;
  step_ = Step::Idle;
  station_.cycle.CycleBusy = false;
}

void RemoteReader::tick() {
  if (step_ == Step::Idle) return;
  if (!station_.run.IsRunning) {
    // Stopped while waiting: the cycle ends unread.
    step_ = Step::Idle;
    station_.cycle.CycleBusy = false;
    return;
  }
  const StationSettings& s = stationSettings();
  const SettingsModel& m = model_;
  const QString folder = m.text(s.RemoteRole ? Setting::NetPathRemote : Setting::NetPathMaster);
  const NetFileRead read = readNetDataFile(folder, m.text(Setting::LblNetFileName_Caption));
  if (read.outcome == NetFileRead::OpenFailed && retries_ < kOpenRetries) {
    ++retries_;
    step_ = Step::Retrying;
    timer_.start(kRetryWaitMs);
    return;
  }
  if (read.outcome != NetFileRead::Ok || !read.record) {
    // Logged when it changes, not at every period.
    if (read.error != lastReadError_) logLine(read.error);
    lastReadError_ = read.error;
    readFailed();
    return;
  }
  lastReadError_.clear();
  takeRecord(*read.record);
}

void RemoteReader::takeRecord(const NetDataRecord& record) {
  lastRecord_ = record;
  MasterStamp stamp = station_.masterStamp();
  noteMasterStamp(stamp, record.LastReading);
  station_.setMasterStamp(stamp);
  const bool fresh = CheckReadingAge();
  applyCommAlarm(fresh);
  screen_.view().showReloadButton();
  if (!fresh) {
    // Old data are not current data: a cycle without data.
    cycleWithoutData();
    end(false);
    return;
  }
  const StationSettings& s = stationSettings();
  const SettingsModel& m = model_;
  RemoteLocal local;
  local.UnitTempStr = s.measure.UnitTempStr;
  // The display speed unit as the unit options give it: the first selected.
  local.UnitSpeedStr = speedUnitCode(m);
  local.UnknownSqvLimit = m.number(Setting::UnknownSqvLimit);
  const RemoteReadings taken = mapMasterRecord(record, IsMasterDataStale(), local);
  station_.takeRemoteReadings(taken, unknownCountOf(s));
  station_.remoteDataRead(clock_.wallNow().toMSecsSinceEpoch());

  MeasureView view;
  view.BarTemperature0 = remoteAmbientCaption(taken, s.measure.unitTempText(), s.measure.decimal);
  station_.ComputeDewPoint(s);
  station_.UpdateHumidityCondition(s, view);
  station_.UpdatePressureCondition(s, view);
  screen_.showMeasure(view);
  // The MASTER's heater message is this station's for the outputs.
  screen_.showHeaterLine(record.LblHeating, record.LblHeatingColour);
  screen_.view().showRemoteRecord(record, taken);
  cycle_.FinishReadCycle();
  end(true);
}

void RemoteReader::readFailed() {
  applyCommAlarm(false);
  if (CheckReadingAge()) {
    // The data read last are still within COMTimeout: they and their levels
    // stand, but this cycle read nothing. It ends through the cycle's end as
    // a failed cycle below the failure count does: undecided, so it is no
    // good cycle, and a client's SAFE without a hold ends with it.
    station_.setMasterDataError(true);
    station_.remoteReadMissed();
    cycle_.FinishReadCycle();
  } else {
    // The last good data are older than COMTimeout: this cycle has none, and
    // the latest reading is taken as a day old.
    station_.setMasterStamp({dayNumberOf(clock_.wallNow().addDays(-1)), 0});
    cycleWithoutData();
  }
  screen_.ShowStatus(QStringLiteral("Error accessing MASTER data file"), kColourRed);
  screen_.ShowStatus2(QStringLiteral("r31"), kColourRed);
  screen_.repaintStatus();
  station_.setMasterDataError(true);
  end(false);
}

void RemoteReader::cycleWithoutData() {
  const StationSettings& s = stationSettings();
  // The REMOTE's failed cycle is the station's failed cycle, counted as a
  // MASTER counts a cycle of its silent unit. Its status text is the
  // MASTER's serial line, not shown here: the reader shows its own.
  station_.remoteLinkFailed();
  const FailedCycle failed = station_.failCycle(s);
  MeasureView view;
  if (failed.readingsUnknown) view.BarTemperature0 = QStringLiteral(" ");
  station_.UpdateHumidityCondition(s, view);
  station_.UpdatePressureCondition(s, view);
  screen_.showMeasure(view);
  cycle_.FinishReadCycle();
}

void RemoteReader::end(bool current) {
  step_ = Step::Idle;
  station_.cycle.CycleBusy = false;
  if (!current) cycle_.BlinkLEDSensor(kColourOrange);
}

void RemoteReader::applyCommAlarm(bool fresh) {
  const SettingsModel& m = model_;
  CommAlarmInput in;
  in.fresh = fresh;
  in.AlarmComTicked = m.whole(Setting::AlarmCom) == 1;
  in.SuspendSoundAlarm = m.whole(Setting::SuspendSoundAlarm) == 1;
  in.CommAlarmSounding = station_.carryOut.alarm.CommAlarmSounding;
  in.LocalControl = station_.safety.LocalControl;
  switch (commAlarmAction(in)) {
    case CommAlarmAction::Start: safety_.startCommAlarm(); break;
    case CommAlarmAction::Stop: safety_.stopCommAlarm(); break;
    case CommAlarmAction::None: break;
  }
}

bool RemoteReader::CheckReadingAge() {
  MasterStamp stamp = station_.masterStamp();
  const ReadingAge age = readingAgeOf(stamp, nowDay(), model_.number(Setting::COMTimeout));
  station_.setMasterStamp(stamp);
  if (!age.fresh) {
    screen_.ShowStatus2(QStringLiteral("w42"), kColourRed);
    screen_.ShowStatus(readingAgeText(age.seconds), kColourRed);
    station_.setMasterDataError(true);
    // Once per spell, for whoever watches the program's log.
    if (!oldDataReported_) logLine(QStringLiteral("w42: MASTER data: ") + readingAgeText(age.seconds));
    oldDataReported_ = true;
    return false;
  }
  station_.setMasterDataError(false);
  if (oldDataReported_) logLine(QStringLiteral("MASTER data current again"));
  oldDataReported_ = false;
  return true;
}

bool RemoteReader::IsMasterDataStale() { return masterStampStale(station_.masterStamp(), nowDay()); }

void RemoteReader::ApplyMasterCloudConstants() {
  if (!lastRecord_) return;
  const NetDataRecord& r = *lastRecord_;
  const StationSettings& s = stationSettings();
  // The threshold is a temperature: into the local unit, as every other.
  const double unknownCloud = ConvertTemperature(r.UnitTempStr, s.measure.UnitTempStr, r.UnknowCloudGT);
  const std::pair<Setting, double> writes[] = {
      {Setting::CloudTempK1, r.CloudTempK1to5[0]}, {Setting::CloudTempK2, r.CloudTempK1to5[1]},
      {Setting::CloudTempK3, r.CloudTempK1to5[2]}, {Setting::CloudTempK4, r.CloudTempK1to5[3]},
      {Setting::CloudTempK5, r.CloudTempK1to5[4]}, {Setting::UnknowCloudGT, unknownCloud},
      {Setting::UnknowRainLT, r.UnknowRainLT},     {Setting::UnknownDayGT, r.UnknownDayGT},
      {Setting::CloudTempK6, r.CloudTempK6},       {Setting::CloudTempK7, r.CloudTempK7}};
  // A value a setting refuses is left out; the others are written.
  SettingsModel& m = model_;
  for (const auto& [setting, value] : writes) m.setValue(setting, value);
}

}  // namespace vyk
