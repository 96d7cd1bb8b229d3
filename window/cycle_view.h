#pragma once
// The main window's view of the station core: it renders what the read
// cycle, the conversions and the REMOTE reader show (reading bars and raw
// readings, the reply labels, lamps, counters, run and initialisation
// state), answers the initialisation's questions, shows the heater's line and
// the record controls the other modules leave, and handles the controls of
// the device link and the read cycle (Start, Stop, the port test, the
// readings counter, the sky correction's dialog, the constants button).

#include <QString>

#include "station/station_view.h"

class QLabel;

namespace vyk {

class VykNimbrelForm;

class CycleView : public StationView {
 public:
  // Connects the controls and becomes the core's view.
  explicit CycleView(VykNimbrelForm& form);
  // The core runs headless again.
  ~CycleView() override;
  CycleView(const CycleView&) = delete;
  CycleView& operator=(const CycleView&) = delete;

  // ---- Handlers ---------------------------------------------------------------
  // The right button on the readings counter offers to reset it.
  void LblPECReading_MouseUp(int button, int shift, float x, float y);
  // A mouse press on a Label8 element (button 1 left, 2 right): the right
  // button on "Factors" (24), while the correction is on, opens the
  // correction dialog VykTempFactorGraph.
  void Label8_MouseDown(int index, int button, int shift, float x, float y);

  // ---- Displays -------------------------------------------------------------------
  // The wind thresholds, boxes, graph and averaging shown only with an
  // anemometer.
  void ShowWindControls();
  // Blank texts on light grey for every reading bar and raw reading label
  // (the reset before a start).
  void ClearMeasureDisplay();

  // ---- StationView ------------------------------------------------------------------
  bool CheckStartApp() const override;
  LocaleSeparators separators() const override;
  void renderMeasure(const MeasureView& view) override;
  void showReplyEffect(const ReplyEffect& effect) override;
  void ShowLEDSensor(qint32 colour0, qint32 colour1) override;
  void ShowBufferLength(int length) override;
  void ShowCounters(CycleCounterLabels which) override;
  void ShowCycleDuration(double seconds) override;
  void SOSTraza(const QString& text) override;
  void MessageBeep(int kind) override;
  void periodChanged() override;
  void ShowStatus(const QString& text, qint32 colour) override;
  void ShowStatus2(const QString& text, qint32 colour) override;
  void repaintStatus() override;
  void ShowHeatingMessage(const QString& text, qint32 colour) override;
  void ShowRunState(CycleRunDisplay state) override;
  void ShowInitState(CycleInitDisplay state) override;
  void HideStopButton() override;
  void UpdateMenus() override;
  void ClearReadingsDisplay() override;
  MasterAnswer AskMasterInstallation(bool firstUse) override;
  void SelectRole(bool master) override;
  void RunFirstRunDialog(platform::SerialPort& port) override;
  void ShowMessage(const QString& text, const QString& title) override;
  void Unload() override;
  void showRemoteRecord(const NetDataRecord& record, const RemoteReadings& taken) override;
  void showReloadButton() override;
  void showRecording(bool on) override;
  void UpdateGraph(GraphKind kind) override;

 private:
  void connectControls();
  QLabel* replyLabel(ReplyLabel label) const;
  void renderRawReadings(const MeasureView& view);
  void renderReadingBars(const MeasureView& view);

  VykNimbrelForm& f_;
};

}  // namespace vyk
