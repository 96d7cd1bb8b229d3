// The network data file of the main window: the MASTER writes its readings,
// thresholds and constants into it at the end of every finished cycle; a
// REMOTE installation reads it once per period in place of the unit through
// the REMOTE reader (station/remote_reader.h), and the window shows what the
// reader reports.
//
// The MASTER replaces the file whole (a hidden temporary file beside it,
// renamed over it), so a REMOTE never reads old and new bytes mixed.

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
#include "station/remote_reader.h"
#include "base/helpers.h"
#include "base/number_separators.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_get_number.h"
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

QString VykNimbrelForm::netDataFilePath() const { return remoteReader_->netDataFilePath(); }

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

// What the REMOTE reader asks of the window: the settings, the output clock,
// the cycle's finish, and the status lines, lamps, alarm and controls that
// show its reads.
class FormRemoteHost : public RemoteReaderHost {
 public:
  explicit FormRemoteHost(VykNimbrelForm& form) : f_(form) {}

  const StationSettings& stationSettings() override { return f_.stationSettings(); }
  SettingsModel& settingsModel() override { return f_.settingsModel(); }
  QDateTime now() override { return OutputClockNow(f_); }
  void finishReadCycle() override { f_.FinishReadCycle(); }
  void showStatus(const QString& text, qint32 colour) override { f_.ShowStatus(text, colour); }
  void showStatus2(const QString& text, qint32 colour) override { f_.ShowStatus2(text, colour); }
  void repaintStatus() override {
    if (f_.statusLines->StatusBar) f_.statusLines->StatusBar->repaint();
  }
  void blinkSensor(qint32 colour) override { f_.deviceLink().BlinkLEDSensor(colour); }
  bool commAlarmSounding() override { return f_.safetyDecision().CommAlarmSounding; }
  bool decisionHeldByClient() override { return f_.safetyDecision().LocalControl; }
  void startCommAlarm() override { f_.StartCommAlarm(); }
  void stopCommAlarm() override { f_.StopCommAlarm(); }
  void renderMeasure(const MeasureView& view) override { f_.renderMeasure(view); }
  void showRemoteRecord(const NetDataRecord& record, const RemoteReadings& taken) override {
    f_.ShowWindControls();
    f_.ShowSwitchState(taken.Value_Switch);
    setLabelText(f_.statusLines->LblHeating, record.LblHeating, record.LblHeatingColour);
  }
  void showReloadButton() override {
    if (f_.setupNetwork->ButtReload) f_.setupNetwork->ButtReload->show();
  }
  void log(const QString& text) override { logLine(text); }

 private:
  VykNimbrelForm& f_;
};

void VykNimbrelForm::buildNetDataControls() {
  remoteHost_ = std::make_unique<FormRemoteHost>(*this);
  remoteReader_ = std::make_unique<RemoteReader>(station, *remoteHost_);
  connect(setupNetwork->ButtReload, &QPushButton::clicked, this, [this] { ApplyMasterCloudConstants(); });
}

void VykNimbrelForm::ReadMasterNetData() { remoteReader_->ReadMasterNetData(); }

bool VykNimbrelForm::masterReadPending() const { return remoteReader_ && remoteReader_->pending(); }

bool VykNimbrelForm::CheckReadingAge() { return remoteReader_->CheckReadingAge(); }

bool VykNimbrelForm::IsMasterDataStale() { return remoteReader_->IsMasterDataStale(); }

void VykNimbrelForm::ApplyMasterCloudConstants() { remoteReader_->ApplyMasterCloudConstants(); }

const std::optional<NetDataRecord>& VykNimbrelForm::lastMasterRecord() const { return remoteReader_->lastMasterRecord(); }

}  // namespace vyk
