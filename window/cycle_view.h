#pragma once
// The main window's view of the station core: it paints what the station
// keeps of its display (the status lines, the heater's line, the reading bars
// and raw readings), renders what the read cycle and the REMOTE reader show
// (the reply labels, lamps, counters, run and initialisation state), answers
// the initialisation's questions, shows the record controls the other modules
// leave, and handles the controls of the device link and the read cycle
// (Start, Stop, the port test, the readings counter, the sky correction's
// dialog, the constants button).
//
// The view owns the run frame, the status lines and the "Device" page. The
// status lines show only what the core's screen keeps: every writer of the
// window writes them there (StationCore::screen()), never here. What
// another view or the automation class shows on the run frame it asks of
// this view (the decision, the alarm player, the automation frame); what
// the core shows on another view's page the view asks of that view (the
// wind controls, the record options, the role pair, the reload button, the
// main pages).

#include <QList>
#include <QString>
#include <functional>
#include <optional>

#include "automation/com_indicator.h"
#include "base/colours.h"
#include "station/station_operator.h"
#include "station/station_view.h"

class QLabel;
class QWidget;

namespace vyk {

struct ControlChange;
class DevicePanel;
class GraphsView;
class OutputsView;
class RunFrame;
class SafetyView;
class SettingsModel;
class SettingsPanelView;
class ShellView;
class StationCore;
class StatusLines;

class CycleView : public StationView, public StationPainter, public StationOperator {
 public:
  // The panels the view owns.
  struct Panels {
    RunFrame& runFrame;
    StatusLines& statusLines;
    DevicePanel& devicePage;
  };

  // What the view needs of the window: the other views, each of which shows
  // and hides its own panels, and the window's own calls. Every function
  // must be set.
  struct Host {
    SettingsPanelView& settingsPanel;
    SafetyView& safety;
    OutputsView& outputs;
    GraphsView& graphs;
    ShellView& shell;
    // The window: it parents and centres the correction dialog, gives the
    // locale, is repainted and closed.
    QWidget& window;
    // The program's message box over the window; the answer.
    std::function<int(const QString& text, int style, const QString& title)> ShowMessageBox;
    // Shows or hides the sky correction's factors (and stores the switch).
    std::function<void(bool show)> CloudTempSet;
    // The first-run dialog on the port, run until it closes.
    std::function<void(platform::SerialPort& port)> runFirstRunDialog;
    // The graph image library is in use.
    std::function<bool()> imageLibraryInUse;
    // The status the program ends with once its window has closed.
    std::function<void(int status)> setExitStatus;
  };

  // The view is made with its panels, after the window's other views and
  // before the settings are bound to the controls, and paints what the core's
  // screen keeps from then on; it connects the controls and becomes the
  // core's view and operator once the window's other parts are in place
  // (connectControls).
  CycleView(Panels panels, StationCore& core, SettingsModel& settings, Host host);
  // The core runs headless again.
  ~CycleView() override;
  CycleView(const CycleView&) = delete;
  CycleView& operator=(const CycleView&) = delete;

  // Connects the controls and becomes the core's view and operator (once).
  void connectControls();

  RunFrame& runFrame() const { return p_.runFrame; }
  StatusLines& statusLines() const { return p_.statusLines; }
  DevicePanel& devicePage() const { return p_.devicePage; }

  // ---- Handlers ---------------------------------------------------------------
  // The right button on the readings counter offers to reset it.
  void LblPECReading_MouseUp(int button, int shift, float x, float y);
  // A mouse press on a Label8 element (button 1 left, 2 right): the right
  // button on "Factors" (24), while the correction is on, opens the
  // correction dialog VykTempFactorGraph.
  void Label8_MouseDown(int index, int button, int shift, float x, float y);

  // ---- Displays -------------------------------------------------------------------
  // The wind controls shown only with an anemometer: each view shows or
  // hides its own, this one the device page's notice.
  void ShowWindControls();
  // Blank texts on light grey for every reading bar and raw reading label
  // (the reset before a start).
  void clearMeasureDisplay();
  // The notice of the port check in its place on the run frame (a step of
  // the settings load).
  void placeComPortWarning();
  // The relay state on the run frame: 1 "Opened", 2 "Closed", 0 blank.
  void ShowSwitchState(qint32 state);

  // ---- What the other views and the automation class show here -------------
  // The decision's caption and lamp.
  void showDecision(const QString& caption, ColourRef colour);
  // The remaining SAFE delay's caption.
  void showSafeDelay(const QString& text);
  // The alarm player: the Stop Alarm button, and the problems of the sound
  // and the script (hidden when there are none).
  void showAlarmPlayer(bool stopButtonVisible, const QString& problems);
  // The communication lamp blinks once in `colour` with the calls' count,
  // and the period since the last shown one when there is one.
  void paintComLamp(ColourRef colour, const QString& calls, const std::optional<QString>& period);
  // The attached clients' count, and what the change shows on the run frame
  // (the automation frame, Start and Stop).
  void showUsers(qint32 count, automation::UsersLook look);
  // The run frame's controls a layout change names (the role's layout, the
  // lock of the running device).
  void applyControlChanges(const QList<ControlChange>& changes);

  // ---- StationView ------------------------------------------------------------------
  void showReplyEffect(const ReplyEffect& effect) override;
  void showLEDSensor(qint32 colour0, qint32 colour1) override;
  void showBufferLength(int length) override;
  void showCounters(CycleCounterLabels which) override;
  void showCycleDuration(double seconds) override;
  void SOSTraza(const QString& text) override;
  void MessageBeep(int kind) override;
  void showPeriodChanged() override;
  void showGraph(GraphKind kind) override;
  void showRunState(CycleRunDisplay state) override;
  void showInitState(CycleInitDisplay state) override;
  void hideStopButton() override;
  void UpdateMenus() override;
  void showRemoteRecord(const NetDataRecord& record, const RemoteReadings& taken) override;
  void showReloadButton() override;
  void showRecording(bool on) override;

  // ---- StationPainter ----------------------------------------------------------------
  void paintStatus(const QString& text, qint32 colour) override;
  void paintStatus2(const QString& text, qint32 colour) override;
  void paintHeaterLine(const QString& text, qint32 colour) override;
  void repaintStatus() override;
  void paintMeasure(const MeasureView& view) override;
  void paintReadingsCleared() override;

  // ---- StationOperator ------------------------------------------------------------
  bool CheckStartApp() const override;
  LocaleSeparators regionalSeparators() const override;
  std::optional<bool> imageLibraryInUse() const override;
  MasterAnswer askMasterInstallation(bool firstUse) override;
  void showRole(bool master) override;
  void runFirstRunDialog(platform::SerialPort& port) override;
  void ShowMessage(const QString& text, const QString& title) override;
  void closeProgram(int exitStatus) override;

 private:
  void connectHandlers();
  QLabel* replyLabel(ReplyLabel label) const;
  void renderRawReadings(const MeasureView& view);
  void renderReadingBars(const MeasureView& view);

  Panels p_;
  StationCore& core_;
  SettingsModel& settings_;
  Host host_;
};

}  // namespace vyk
