// The network data file of the main window: the MASTER writes its readings,
// thresholds and constants into it at the end of every finished cycle (the
// outputs module, station/station_outputs.h); a REMOTE installation reads it
// once per period in place of the unit through the REMOTE reader
// (station/remote_reader.h), and the window shows what the reader reports.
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
#include "station/remote_reader.h"
#include "base/helpers.h"
#include "base/number_separators.h"
#include "window/vyk_nimbrel_bas.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

namespace {

void logLine(const QString& text) { std::fprintf(stderr, "Vyk_Nimbrel: %s\n", text.toLocal8Bit().constData()); }

}  // namespace

QString VykNimbrelForm::netDataFilePath() const { return remoteReader_->netDataFilePath(); }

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
  void stopCommAlarm() override { f_.alarms().stopCommAlarm(); }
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
