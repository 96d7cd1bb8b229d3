// The network data file of the main window: the MASTER writes its readings,
// thresholds and constants into it at the end of every finished cycle; a
// REMOTE installation reads it once per period in place of the unit and then
// runs the same end of cycle.
//
// The MASTER replaces the file whole (a hidden temporary file beside it,
// renamed over it), so a REMOTE never reads old and new bytes mixed. The
// REMOTE reads the whole file in one call and takes a short file as a failed
// read. Its waits run on a timer with the cycle kept busy, so the window
// stays responsive and no second cycle starts while a read is pending.
//
// Data older than COMTimeout are not current: such a cycle is a cycle
// without readings, like a cycle of a silent unit for a MASTER, except that
// COMTimeout has been the grace already: the readings turn Unknown and are
// decided on in that very cycle, so "no good data" never stands next to a
// SAFE in the cycle's outputs.

#include <QGridLayout>
#include <QLocale>
#include <cmath>
#include <cstdio>

#include "measure/conversions.h"
#include "measure/cycle_finish.h"
#include "window/form_outputs_snapshot.h"
#include "outputs/net_data_file_io.h"
#include "outputs/output_format.h"
#include "platform/atomic_file.h"
#include "base/helpers.h"
#include "base/number_separators.h"
#include "window/vyk_nimbrel_bas.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

namespace {

constexpr int kFirstWaitMs = 500;
constexpr int kRetryWaitMs = 200;
constexpr int kOpenRetries = 15;

double valueOf(const VykGetNumber* field) { return field ? field->Value() : 0.0; }

ColourRef textColourRef(const QLabel* label) {
  return label ? colorToRef(label->palette().color(QPalette::WindowText)) : 0;
}

// A file name from the settings must be a name, not a path.
bool isPlainName(const QString& name) {
  return !name.trimmed().isEmpty() && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) &&
         name != QLatin1String(".") && name != QLatin1String("..");
}

void logLine(const QString& text) { std::fprintf(stderr, "Vyk_Nimbrel: %s\n", text.toLocal8Bit().constData()); }

}  // namespace

QString VykNimbrelForm::netDataFilePath() const {
  const bool remote = setupNetwork->NBRole[1] && setupNetwork->NBRole[1]->isChecked();
  return JoinPath(remote ? station.run.NetPathRemote : station.run.NetPathMaster, setupNetwork->LblNetFileName ? setupNetwork->LblNetFileName->text() : QString());
}

double VykNimbrelForm::nowDayNumber() const { return dayNumberOf(OutputClockNow(*this)); }

// ---- MASTER ---------------------------------------------------------------

void VykNimbrelForm::WriteNetDataFile() {
  NetDataRecord r;
  const ReplyState& u = unit();
  r.Value_Temp = station.readings.Value_Temp;
  r.Value_Cloud = station.readings.Value_Cloud;
  r.Value_CloudRaw = station.readings.Value_CloudRaw;
  r.UnitTempStr = device.UnitTempStr;
  r.Value_CloudTemp = station.readings.Value_CloudTemp;
  r.Value_Rain = station.readings.Value_Rain;
  r.Value_RainHeat = u.Value_RainHeat;
  r.Value_RainTemp = station.readings.Value_RainTemp;
  r.Value_Day = station.readings.Value_Day;
  r.Value_Switch = u.Value_Switch;
  r.Value_Cycle = station.readings.Value_Cycle;
  const bool humidity = u.HumiditySensorState == 1;
  r.Value_DewPointT = humidity ? station.readings.Value_DewPointT : -1.0;
  r.Value_HumidityRel = humidity ? u.Value_HumidityRel : -1.0;
  r.Value_RelPressure = u.PressureSensorState == 1 ? u.Value_RelPressure : -1.0;
  r.Value_Wind = u.Value_Wind;
  r.Value_WindDir = station.readings.Value_WindDir;
  r.Value_Gust = u.Value_Gust;
  r.LastReading = station.run.LastReading;
  r.LblHeating = statusLines->LblHeating ? statusLines->LblHeating->text() : QString();
  r.LblHeatingColour = textColourRef(statusLines->LblHeating);
  const NumberTriple* limitFields[3] = {&limits->CloudLimit, &limits->RainLimit, &limits->DayLimit};
  const LabelTriple* labels[3] = {&limits->ColorCloud, &limits->ColorRain, &limits->ColorDay};
  for (int m = 0; m < 3; ++m)
    for (int i = 0; i < 3; ++i) {
      const QLabel* label = (*labels[m])[i];
      r.levels[m * 3 + i] = {valueOf((*limitFields[m])[i]), label ? backColourRef(label) : 0, label ? label->text() : QString()};
    }
  r.HeatTemp = {valueOf(setupDevice->HeatTemp[0]), valueOf(setupDevice->HeatTemp[1])};
  r.HeatDelta = {valueOf(setupDevice->HeatDelta[0]), valueOf(setupDevice->HeatDelta[1])};
  r.HeatImpTemp = valueOf(setupDevice->HeatImpTemp);
  r.HeatImpDuration = valueOf(setupDevice->HeatImpDuration);
  r.HeatImpCycle = valueOf(setupDevice->HeatImpCycle);
  r.HeatMinValue = valueOf(setupDevice->HeatMinValue);
  r.CloudTempK1to5 = {valueOf(setupDevice->CloudTempK1), valueOf(setupDevice->CloudTempK2), valueOf(setupDevice->CloudTempK3), valueOf(setupDevice->CloudTempK4),
                      valueOf(setupDevice->CloudTempK5)};
  r.UnknowCloudGT = valueOf(limits->UnknowCloudGT);
  r.UnknowRainLT = valueOf(limits->UnknowRainLT);
  r.UnknownDayGT = valueOf(limits->UnknownDayGT);
  r.CloudTempK6 = valueOf(setupDevice->CloudTempK6);
  r.CloudTempK7 = valueOf(setupDevice->CloudTempK7);
  r.UnitSpeedStr = device.UnitSpeedStr;
  r.IsWindPresent = u.IsWindPresent;
  r.LightIsFrequency = u.LightIsFrequency;

  const QString name = setupNetwork->LblNetFileName ? setupNetwork->LblNetFileName->text() : QString();
  QString error;
  bool written = false;
  if (station.run.NetPathMaster.trimmed().isEmpty())
    error = QStringLiteral("network data file: no folder is set");
  else if (!isPlainName(name))
    error = QStringLiteral("network data file: \"%1\" is not a file name").arg(name);
  else
    written = platform::writeFileAtomically(netDataFilePath(), encodeNetDataFile(r), &error);
  if (!written) {
    logLine(error);
    AddStatusCode(QStringLiteral("w41"));
    if (statusLines->StatusBar) statusLines->StatusBar->repaint();
  }
}

// ---- REMOTE ---------------------------------------------------------------

void VykNimbrelForm::buildNetDataControls() {
  MasterReadTimer.setSingleShot(true);
  connect(&MasterReadTimer, &QTimer::timeout, this, &VykNimbrelForm::masterReadTick);
  connect(setupNetwork->ButtReload, &QPushButton::clicked, this, [this] { ApplyMasterCloudConstants(); });
}

void VykNimbrelForm::ReadMasterNetData() {
  ShowStatus(QStringLiteral("Remote mode - Reading data"), kColourDarkBlue);
  deviceLink().BlinkLEDSensor(kColourGrey);
  deviceLink().BlinkLEDSensor(kColourBlue);
  masterRead_ = {MasterReadStep::Waiting, 0};
  MasterReadTimer.start(kFirstWaitMs);
}

void VykNimbrelForm::masterReadTick() {
  if (masterRead_.step == MasterReadStep::Idle) return;
  if (!station.run.IsRunning) {
    // Stopped while waiting: the cycle ends unread.
    masterRead_ = {};
    station.cycle.CycleBusy = false;
    return;
  }
  const QString folder = setupNetwork->NBRole[1]->isChecked() ? station.run.NetPathRemote : station.run.NetPathMaster;
  const NetFileRead read = readNetDataFile(folder, setupNetwork->LblNetFileName->text());
  if (read.outcome == NetFileRead::OpenFailed && masterRead_.retries < kOpenRetries) {
    ++masterRead_.retries;
    masterRead_.step = MasterReadStep::Retrying;
    MasterReadTimer.start(kRetryWaitMs);
    return;
  }
  if (read.outcome != NetFileRead::Ok) {
    // Logged when it changes, not at every period.
    if (read.error != remoteUi_.lastReadError_) logLine(read.error);
    remoteUi_.lastReadError_ = read.error;
    masterReadFailed();
    return;
  }
  remoteUi_.lastReadError_.clear();
  const std::optional<NetDataRecord>& record = read.record;
  takeMasterRecord(*record);
}

void VykNimbrelForm::takeMasterRecord(const NetDataRecord& rec) {
  LastMasterRecord = rec;
  MasterStamp stamp = masterStamp();
  noteMasterStamp(stamp, rec.LastReading);
  setMasterStamp(stamp);
  const bool fresh = CheckReadingAge();
  applyCommAlarm(fresh);
  if (setupNetwork->ButtReload) setupNetwork->ButtReload->show();
  if (!fresh) {
    // Old data are not current data: the values stay as they are.
    remoteCycleWithoutReadings();
    endMasterRead(false);
    return;
  }
  ReplyState& u = unit();
  RemoteLocal local;
  local.UnitTempStr = device.UnitTempStr;
  local.UnitSpeedStr = device.UnitSpeedStr;
  local.UnknownSqvLimit = device.UnknownSqvLimit;
  local.HumiditySensorState = u.HumiditySensorState;
  local.PressureSensorState = u.PressureSensorState;
  const RemoteReadings r = mapMasterRecord(rec, IsMasterDataStale(), local);
  const auto unknown = static_cast<qint32>(std::nearbyint(limits->UnknownRS232NoError->Value() + limits->UnknownNoReading->Value()));

  station.readings.Value_Temp = r.Value_Temp;
  station.readings.Value_Cloud = r.Value_Cloud;
  station.readings.Value_CloudRaw = r.Value_CloudRaw;
  station.readings.Value_CloudTemp = r.Value_CloudTemp;
  if (r.cloudUnknown) station.cycle.CloudUnknownCount = unknown;
  station.readings.Value_RainTemp = r.Value_RainTemp;
  u.IsWindPresent = r.IsWindPresent;
  ShowWindControls();
  station.readings.Value_Rain = r.Value_Rain;
  if (r.rainUnknown) station.cycle.RainUnknownCount = unknown;
  u.Value_RainHeat = r.Value_RainHeat;
  u.LightIsFrequency = r.LightIsFrequency;
  station.readings.Value_Day = r.Value_Day;
  if (r.dayUnknown) station.cycle.DayUnknownCount = unknown;
  u.Value_Switch = r.Value_Switch;
  station.readings.Value_Cycle = r.Value_Cycle;
  station.readings.Value_DewPointT = r.Value_DewPointT;
  u.Value_HumidityRel = r.Value_HumidityRel;
  u.HumiditySensorState = r.HumiditySensorState;
  u.Value_RelPressure = r.Value_RelPressure;
  u.PressureSensorState = r.PressureSensorState;
  station.valid.AmbientValid = !r.ambientUnknown;
  if (runFrame->BarTemperature[0])
    runFrame->BarTemperature[0]->setText(
        remoteAmbientCaption(r, device.UnitTempText, NumberSeparators::of(QLocale()).decimal));
  ComputeDewPoint();
  UpdateHumidityCondition();
  UpdatePressureCondition();
  u.Value_Wind = r.Value_Wind;
  if (r.windUnknown) station.cycle.WindUnknownCount = unknown;
  station.readings.Value_WindDir = r.Value_WindDir;
  u.Value_Gust = r.Value_Gust;

  station.cycle.RS232ErrorCount = 0;
  station.cycle.SamplesForcedUnknown = false;
  station.cycle.remoteWithoutData = false;
  station.cycle.ReadCyclePending = true;
  ShowSwitchState(u.Value_Switch);
  setLabelText(statusLines->LblHeating, rec.LblHeating, rec.LblHeatingColour);
  FinishReadCycle();
  endMasterRead(true);
}

void VykNimbrelForm::masterReadFailed() {
  applyCommAlarm(false);
  if (!CheckReadingAge()) remoteCycleWithoutReadings();
  // While the last good data are still current nothing else happens: they
  // stand, and the cycle ends without a finish.
  ShowStatus(QStringLiteral("Error accessing MASTER data file"), kColourRed);
  ShowStatus2(QStringLiteral("r31"), kColourRed);
  if (statusLines->StatusBar) statusLines->StatusBar->repaint();
  station.run.XFERFileErr = true;
  endMasterRead(false);
}

void VykNimbrelForm::remoteCycleWithoutReadings() {
  station.cycle.remoteWithoutData = true;
  station.cycle.RS232ErrorCount += 1;
  // The grace for a MASTER that falls silent is COMTimeout, already spent:
  // its data are no good data from this cycle on, so every reading turns
  // Unknown and is decided on at once. Counting further cycles on top would
  // publish "no good data" next to the last decision, which may be SAFE.
  station.cycle.SamplesForcedUnknown = true;
  const auto unknown = static_cast<qint32>(std::nearbyint(limits->UnknownRS232NoError->Value() + limits->UnknownNoReading->Value()));
  station.cycle.CloudUnknownCount = station.cycle.RainUnknownCount = station.cycle.WindUnknownCount = station.cycle.DayUnknownCount = unknown;
  station.advanceGraphPoint();
  station.readings.Value_Temp = kRemoteUnknownAmbient;
  station.readings.Value_Cloud = station.readings.Value_CloudRaw = station.readings.Value_CloudTemp = kRemoteUnknownSky;
  station.readings.Value_RainTemp = kRemoteUnknownAmbient;
  // The rain marker, not 0: a rain frequency of 0 reads as heavy rain, not
  // as an unknown rain level.
  station.readings.Value_Rain = kRemoteUnknownRain;
  unit().Value_RainHeat = 0;
  unit().Value_Wind = kRemoteUnknownWind;
  station.readings.Value_Day = kRemoteUnknownLight;
  station.valid.AmbientValid = false;
  if (runFrame->BarTemperature[0]) runFrame->BarTemperature[0]->setText(QStringLiteral(" "));
  UpdateHumidityCondition();
  UpdatePressureCondition();
  MasterStamp stamp{dayNumberOf(OutputClockNow(*this).addDays(-1)), 0};
  setMasterStamp(stamp);
  station.cycle.ReadCyclePending = true;
  FinishReadCycle();
}

void VykNimbrelForm::endMasterRead(bool current) {
  masterRead_ = {};
  station.cycle.CycleBusy = false;
  if (!current) deviceLink().BlinkLEDSensor(kColourOrange);
}

void VykNimbrelForm::applyCommAlarm(bool fresh) {
  CommAlarmInput in;
  in.fresh = fresh;
  in.AlarmComTicked = setupAlarm->AlarmCom && CheckBoxValue(setupAlarm->AlarmCom) == 1;
  in.SuspendSoundAlarm = setupAlarm->SuspendSoundAlarm && CheckBoxValue(setupAlarm->SuspendSoundAlarm) == 1;
  in.CommAlarmSounding = safetyDecision().CommAlarmSounding;
  in.LocalControl = safetyDecision().LocalControl;
  switch (commAlarmAction(in)) {
    case CommAlarmAction::Start: StartCommAlarm(); break;
    case CommAlarmAction::Stop: StopCommAlarm(); break;
    case CommAlarmAction::None: break;
  }
}

bool VykNimbrelForm::CheckReadingAge() {
  MasterStamp stamp = masterStamp();
  const ReadingAge age = checkReadingAge(stamp, nowDayNumber(), valueOf(setupDevice->COMTimeout));
  setMasterStamp(stamp);
  if (!age.fresh) {
    ShowStatus2(QStringLiteral("w42"), kColourRed);
    ShowStatus(readingAgeText(age.seconds), kColourRed);
    station.run.XFERFileErr = true;
    // Once per spell, for whoever watches the program's log.
    if (!remoteUi_.masterDataOldReported_) logLine(QStringLiteral("w42: MASTER data: ") + readingAgeText(age.seconds));
    remoteUi_.masterDataOldReported_ = true;
    return false;
  }
  station.run.XFERFileErr = false;
  if (remoteUi_.masterDataOldReported_) logLine(QStringLiteral("MASTER data current again"));
  remoteUi_.masterDataOldReported_ = false;
  return true;
}

bool VykNimbrelForm::IsMasterDataStale() { return isMasterDataStale(masterStamp(), nowDayNumber()); }

void VykNimbrelForm::ApplyMasterCloudConstants() {
  if (!LastMasterRecord) return;
  const NetDataRecord& r = *LastMasterRecord;
  // The threshold is a temperature: into the local unit, as every other.
  const double unknownCloud = ConvertTemperature(r.UnitTempStr, device.UnitTempStr, r.UnknowCloudGT);
  const std::pair<VykGetNumber*, double> writes[] = {
      {setupDevice->CloudTempK1, r.CloudTempK1to5[0]}, {setupDevice->CloudTempK2, r.CloudTempK1to5[1]}, {setupDevice->CloudTempK3, r.CloudTempK1to5[2]},
      {setupDevice->CloudTempK4, r.CloudTempK1to5[3]}, {setupDevice->CloudTempK5, r.CloudTempK1to5[4]}, {limits->UnknowCloudGT, unknownCloud},
      {limits->UnknowRainLT, r.UnknowRainLT},     {limits->UnknownDayGT, r.UnknownDayGT},     {setupDevice->CloudTempK6, r.CloudTempK6},
      {setupDevice->CloudTempK7, r.CloudTempK7}};
  for (const auto& [field, value] : writes)
    if (field) field->setValue(value);
}

}  // namespace vyk
