/*
 * Implements the station core's view, painter and operator over the run frame, the status lines
 * and the "Device" page. The constructor registers the view as the core screen's painter at once,
 * while connectControls later wires the buttons and registers it as view and operator; the
 * destructor withdraws all three. A MeasureView carries its readings as optional fields, and only
 * the fields present are written, so labels the core leaves out keep their last text and colour.
 * Work that belongs to another page is passed on through the Host's views and callbacks.
 */
#include "window/cycle_view.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <cmath>

#include "base/helpers.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "dialogs/vyk_temp_factor_graph.h"
#include "outputs/output_format.h"
#include "settings/role_layout.h"
#include "platform/modal_dialog.h"
#include "settings/settings_model.h"
#include "station/station_core.h"
#include "window/dialog_hosts.h"
#include "window/graphs_view.h"
#include "window/outputs_view.h"
#include "window/panels.h"
#include "window/safety_view.h"
#include "window/settings_panel_view.h"
#include "window/shell_view.h"
#include "window/vyk_nimbrel_bas.h"

namespace vyk {

namespace {

// The colour a bar takes, from the level labels of its magnitude (the
// station takes it from the same colours in the settings).
std::optional<QColor> colourFor(BarColour c, const LabelTriple& levels, const QLabel* unknownLabel) {
  // barColourOf picks among the back colours of the three level labels and the unknown label
  // according to c; when it gives none, the caller leaves the bar's colour as it is.
  const std::optional<qint32> colour = barColourOf(
      c, {backColourRef(levels[0]), backColourRef(levels[1]), backColourRef(levels[2])}, backColourRef(unknownLabel));
  if (!colour) return std::nullopt;
  return colorFromRef(*colour);
}

// Element 2 is written before element 1 because element 1 may copy element 2's text, and the copy
// must see the fresh caption. With element2Kept only elements 0 and 1 are recoloured (i = 0, 1);
// otherwise all three are.
void paintBar(const LabelTriple& bar, const BarView& view, const LabelTriple& levels, const QLabel* unknownLabel) {
  if (view.caption[2]) bar[2]->setText(*view.caption[2]);
  if (view.caption[1]) bar[1]->setText(*view.caption[1]);
  if (view.element1CopiesElement2) bar[1]->setText(bar[2]->text());
  if (view.caption[0]) bar[0]->setText(*view.caption[0]);
  if (const auto colour = colourFor(view.colour, levels, unknownLabel))
    for (int i = 0; i < (view.element2Kept ? 2 : 3); ++i) setBackColour(bar[i], *colour);
}

// Empty text on light grey is how a bar without a reading looks.
void blankLabel(QLabel* label) {
  label->setText(QString());
  setBackColour(label, colorFromRef(kColourLightGrey));
}

}  // namespace

// Only the painter role is taken here, so status writes reach the window from the start; view and
// operator wait for connectControls.
CycleView::CycleView(Panels panels, StationCore& core, SettingsModel& settings, Host host)
    : p_(panels), core_(core), settings_(settings), host_(std::move(host)) {
  // What the station keeps of its display is painted here from the first
  // line any part of the window writes.
  core_.screen().setPainter(this);
}

// Must run once: a second call connects every handler again, so each click would act twice. The
// handlers are wired and the display blanked before the core can call the view or operator.
void CycleView::connectControls() {
  StationCore& core = core_;
  connectHandlers();
  StationScreen& screen = core.screen();
  screen.setView(this);
  screen.setOperator(this);
}

// Clears every registration so the core no longer calls into a destroyed view.
CycleView::~CycleView() {
  core_.screen().setView(nullptr);
  core_.screen().setPainter(nullptr);
  core_.screen().setOperator(nullptr);
}

void CycleView::connectHandlers() {
  StationCore& core = core_;
  QWidget& window = host_.window;
  RunFrame& run = p_.runFrame;
  // The stopped look: Start usable, Stop hidden until showRunState reports Running.
  run.ButtSTART->setEnabled(true);
  run.ButtStop->hide();
  // The window is the connection's context, so the connection ends when the window is destroyed.
  QObject::connect(run.ButtSTART, &QPushButton::clicked, &window, [&core] { core.cycle().ButtSTART_Click(); });
  QObject::connect(run.ButtStop, &QPushButton::clicked, &window, [&core] { core.cycle().ButtStop_Click(); });
  QObject::connect(run.ButtStopAlarm, &QPushButton::clicked, &window, [this] { host_.safety.ButtStopAlarm_Click(); });
  QObject::connect(p_.devicePage.ButtCOMMTest, &QPushButton::clicked, &window, [&core] { core.deviceLink().ButtCOMMTest_Click(); });
  onMouseButton(p_.devicePage.LblPECReading, true,
                [this](int button, int shift, float x, float y) { LblPECReading_MouseUp(button, shift, x, y); });

  // Mouse presses on "Factors" open the correction dialog.
  SetupDevicePanel& setupDevice = host_.settingsPanel.setupDevice();
  // The "Factors" label may be absent; the press handler is attached only when it exists.
  if (setupDevice.Label8[24])
    onMouseButton(setupDevice.Label8[24], false,
                  [this](int button, int shift, float x, float y) { Label8_MouseDown(24, button, shift, x, y); });
  // The bars start blank, and the stored switch for the sky correction decides whether its factors
  // are shown.
  clearMeasureDisplay();
  host_.CloudTempSet(settings_.flag(Setting::CloudTempFactor));
}

// ---- Handlers ------------------------------------------------------------------

void CycleView::LblPECReading_MouseUp(int button, int, float, float) {
  // Only the right button (2) offers the reset.
  if (button != 2) return;
  if (host_.ShowMessageBox(QStringLiteral("Reset counter ?"), kStyleYesNo, QString()) == kAnswerYes) {
    core_.cycle().resetReadingCount();
    // Only the readings counter label is refreshed; the other counters are unchanged.
    showCounters({.readings = true});
  }
}

void CycleView::Label8_MouseDown(int index, int button, int /*shift*/, float /*x*/, float /*y*/) {
  // Acts only on "Factors" (24), on the right button, and while the correction is switched on.
  if (index != 24 || button != 2 || !settings_.flag(Setting::CloudTempFactor)) return;
  // Created afresh at each opening from the window's factors.
  const QPointer<QWidget> self(&host_.window);
  QPointer<VykTempFactorGraph> dialog = new VykTempFactorGraph(tempFactorGraphHost(host_.settingsPanel));
  const QRect mainRect = host_.window.frameGeometry();
  // Centres the dialog on the window: a window at left 100 and 800 wide with a 400-wide dialog
  // gives x = 100 + 200 = 300.
  dialog->move(mainRect.left() + (mainRect.width() - dialog->width()) / 2,
               mainRect.top() + (mainRect.height() - dialog->height()) / 2);
  platform::execModal(*dialog);
  // When the window is gone its child dialog went with it; a null QPointer makes the delete a
  // no-op.
  if (self) delete dialog.data();  // a closed window has taken it with it
}

// ---- Readings ---------------------------------------------------------------------

bool CycleView::CheckStartApp() const { return host_.settingsPanel.setupDevice().CheckStartApp->isChecked(); }

// The separators come from the window's locale, not from a separate setting.
LocaleSeparators CycleView::regionalSeparators() const { return separatorsOf(host_.window.locale()); }

std::optional<bool> CycleView::imageLibraryInUse() const { return host_.imageLibraryInUse(); }

// Each raw reading label is written only when the view carries its value.
void CycleView::renderRawReadings(const MeasureView& v) {
  DevicePanel& d = p_.devicePage;
  if (v.LblSkySensorTemp) d.LblSkySensorTemp->setText(*v.LblSkySensorTemp);
  if (v.LblSkyIRTemp) d.LblSkyIRTemp->setText(*v.LblSkyIRTemp);
  if (v.LblRainT) d.LblRainT->setText(*v.LblRainT);
  if (v.LblRainF) d.LblRainF->setText(*v.LblRainF);
  if (v.LblVref) d.LblVref->setText(*v.LblVref);
}

// The bars in the order the steps write them. The tray icon follows each
// humidity, pressure and sky bar as it is painted, so it shows the sky's new
// level with the rain and light levels the bars had before this step.
void CycleView::renderReadingBars(const MeasureView& v) {
  RunFrame& run = p_.runFrame;
  const LimitsPanel& limits = host_.settingsPanel.limits();
  // The colour for an unknown level is taken from the first LblUnknowColor label.
  const QLabel* unknown = limits.LblUnknowColor[0];
  if (v.BarTemperature0) run.BarTemperature[0]->setText(*v.BarTemperature0);
  if (v.dewPoint) {
    // A grey blank clears both the dew point and its delta together.
    if (v.dewPoint->blankGrey) {
      blankLabel(run.BarDewPoint[0]);
      blankLabel(run.BarDewPointDelta[0]);
    } else {
      // Runs after the plain temperature above, so a temperature carried with the dew point wins.
      if (v.dewPoint->temperature) run.BarTemperature[0]->setText(*v.dewPoint->temperature);
      run.BarDewPoint[0]->setText(v.dewPoint->dewPoint);
      run.BarDewPointDelta[0]->setText(v.dewPoint->dewPointDelta);
    }
  }
  if (v.BarRH) {
    paintBar(run.BarRH, *v.BarRH, limits.ColorHumidity, unknown);
    host_.shell.UpdateTrayIcon();
  }
  if (v.BarAtmPres) {
    paintBar(run.BarAtmPres, *v.BarAtmPres, limits.ColorPressure, unknown);
    host_.shell.UpdateTrayIcon();
  }
  if (v.BarCloud) {
    paintBar(run.BarCloud, *v.BarCloud, limits.ColorCloud, unknown);
    host_.shell.UpdateTrayIcon();
  }
  if (v.BarDay) paintBar(run.BarDay, *v.BarDay, limits.ColorDay, unknown);
  if (v.BarRain) paintBar(run.BarRain, *v.BarRain, limits.ColorRain, unknown);
  if (v.BarWindSpeed) paintBar(run.BarWindSpeed, *v.BarWindSpeed, limits.ColorWind, unknown);
  if (v.BarWindGust) {
    // The gust is a single label: its colour changes only when one is chosen, but its caption is
    // always written.
    if (const auto colour = colourFor(v.BarWindGust->colour, limits.ColorWind, unknown))
      setBackColour(run.BarWindGust, *colour);
    run.BarWindGust->setText(v.BarWindGust->caption);
  }
}

void CycleView::paintMeasure(const MeasureView& v) {
  renderRawReadings(v);
  // Raw readings first, then the bars.
  renderReadingBars(v);
}

// Bars are blanked to light grey; the raw reading labels below only lose their text and keep their
// colour.
void CycleView::clearMeasureDisplay() {
  RunFrame& run = p_.runFrame;
  for (const LabelTriple* bar : {&run.BarCloud, &run.BarRain, &run.BarDay, &run.BarWindSpeed, &run.BarRH, &run.BarAtmPres, &run.BarDewPointDelta})
    for (QLabel* l : *bar) blankLabel(l);
  for (QLabel* l : {run.BarWindGust, run.BarTemperature[0], run.BarDewPoint[0]}) blankLabel(l);
  DevicePanel& d = p_.devicePage;
  for (QLabel* l : {d.LblSkyIRTemp, d.LblSkySensorTemp, d.LblRainT, d.LblRainF, d.LblVref}) l->setText(QString());
}

// Maps each reply label to its control on the "Device" page; a value outside the cases yields
// nullptr, which showReplyEffect skips.
QLabel* CycleView::replyLabel(ReplyLabel label) const {
  DevicePanel& d = p_.devicePage;
  switch (label) {
    case ReplyLabel::LblWind: return d.LblWind;
    case ReplyLabel::LblRH: return d.LblRH;
    case ReplyLabel::lblRHTemp: return d.lblRHTemp;
    case ReplyLabel::LblAtmPres: return d.LblAtmPres;
    case ReplyLabel::LblPECByte1: return d.LblPECByte1;
    case ReplyLabel::LblPECByte2: return d.LblPECByte2;
    case ReplyLabel::LblPECByte3: return d.LblPECByte3;
    case ReplyLabel::LblPECByte4: return d.LblPECByte4;
    case ReplyLabel::lblSerial: return d.lblSerial;
    case ReplyLabel::lblVersion: return d.lblVersion;
    case ReplyLabel::LblRainH: return d.LblRainH;
    case ReplyLabel::LblLDR: return d.LblLDR;
    case ReplyLabel::LblSQMFreq: return d.LblSQMFreq;
  }
  return nullptr;
}

void CycleView::showReplyEffect(const ReplyEffect& effect) {
  switch (effect.kind) {
    case ReplyEffect::SetLabel:
      // Qt draws a changed label with the rest of the window; an unchanged
      // text is left alone.
      if (QLabel* l = replyLabel(effect.label)) {
        // The reply text is trimmed before the comparison, so padding alone does not count as a
        // change.
        const QString text = effect.text.trimmed();
        if (l->text() != text) l->setText(text);
      }
      break;
    case ReplyEffect::ShowWindControls: ShowWindControls(); break;
    case ReplyEffect::ShowSwitchState: ShowSwitchState(effect.number); break;
    // Other effect kinds show nothing here.
    default: break;
  }
}

// Each view shows or hides its own wind controls; the device page's notice
// stands in for the wind readings without an anemometer.
void CycleView::ShowWindControls() {
  // The anemometer's presence is read from the station's unit each time, so every view follows the
  // current unit.
  const bool wind = core_.station().unit.IsWindPresent;
  host_.settingsPanel.setWindControlsShown(wind);
  host_.safety.setWindControlsShown(wind);
  host_.graphs.setWindControlsShown(wind, host_.imageLibraryInUse());
  // The notice is optional on the page and is shown only without wind.
  if (p_.devicePage.Label17) p_.devicePage.Label17->setVisible(!wind);
}

// ---- Lamps, counters, status ------------------------------------------------------

void CycleView::showLEDSensor(qint32 colour0, qint32 colour1) {
  const qint32 colours[2] = {colour0, colour1};
  for (int i = 0; i < 2; ++i) {
    QLabel* lamp = p_.runFrame.LEDSensor[i];
    const QColor colour = colorFromRef(colours[i]);
    // A lamp that keeps its colour is not touched.
    if (lamp->autoFillBackground() && lamp->palette().color(QPalette::Window) == colour) continue;
    setBackColour(lamp, colour);
  }
}

void CycleView::showBufferLength(int length) {
  // Set only when it changes: an unchanged text is not drawn again.
  const QString text = length == 0 ? QString() : QString::number(length);
  if (p_.runFrame.LblBuffer->text() != text) p_.runFrame.LblBuffer->setText(text);
}

// The flags pick which of the three counter labels are refreshed from the station's counters.
void CycleView::showCounters(CycleCounterLabels which) {
  const StationCounters& n = core_.station().counters;
  const DevicePanel& d = p_.devicePage;
  if (which.readings) d.LblPECReading->setText(QString::number(n.ReadingCount));
  if (which.pecTotal) d.LblPECTot4->setText(QString::number(n.PECErrorTotal));
  if (which.rs232Errors) d.LblRS232Errors->setText(QString::number(n.RS232ErrorTotal));
}

void CycleView::placeComPortWarning() { p_.runFrame.WarningCOMPort->move(86, 0); }

void CycleView::ShowSwitchState(qint32 state) {
  QLabel* label = p_.runFrame.LblSwitch;
  switch (state) {
    case 1: setLabelText(label, QStringLiteral("Opened"), kColourGreen); break;
    case 2: setLabelText(label, QStringLiteral("Closed"), kColourRed); break;
    // State 0 leaves a single space; any value other than 0, 1 or 2 leaves the label as it is.
    case 0: label->setText(QStringLiteral(" ")); break;
    default: break;
  }
}

void CycleView::showCycleDuration(double seconds) {
  const QLocale locale;
  // Above 9 seconds the time is rounded to whole seconds: 12.4 shows "12 s"; 3.14159 shows "3.142
  // s", and exactly 9 shows "9.000 s". The default locale gives the decimal mark.
  p_.devicePage.LblReadCycle->setText(seconds > 9 ? locale.toString(std::nearbyint(seconds), 'f', 0) + QStringLiteral(" s")
                                                   : locale.toString(seconds, 'f', 3) + QStringLiteral(" s"));
}

// The window keeps no trace of the unit's replies.
void CycleView::SOSTraza(const QString&) {}

void CycleView::MessageBeep(int) { QApplication::beep(); }

void CycleView::showPeriodChanged() { host_.graphs.UpdateGraphSpan(); }

void CycleView::paintStatus(const QString& text, qint32 colour) { p_.statusLines.paintStatus(text, colour); }

void CycleView::paintStatus2(const QString& text, qint32 colour) { p_.statusLines.paintStatus2(text, colour); }

void CycleView::repaintStatus() {
  if (p_.statusLines.StatusBar) p_.statusLines.StatusBar->repaint();
}

void CycleView::paintHeaterLine(const QString& text, qint32 colour) { p_.statusLines.paintHeaterLine(text, colour); }

// ---- Start, Stop and the initialisation ---------------------------------------------

void CycleView::showRunState(CycleRunDisplay state) {
  RunFrame& run = p_.runFrame;
  switch (state) {
    case CycleRunDisplay::Running:
      host_.settingsPanel.SetSettingsEnabled(false);
      // The port test would close the running port.
      p_.devicePage.ButtCOMMTest->setEnabled(false);
      run.ButtSTART->hide();
      run.ButtStop->show();
      run.FrameRun->show();
      run.FrameLEDSwitch->show();
      break;
    // Stop is disabled so it cannot be pressed again while the cycle winds down; Stopped enables
    // it again for the next run.
    case CycleRunDisplay::Stopping: run.ButtStop->setEnabled(false); break;
    case CycleRunDisplay::Stopped:
      host_.shell.showProgramTrayIcon();
      run.ButtSTART->show();
      run.ButtStop->hide();
      run.ButtStop->setEnabled(true);
      run.FrameLEDSwitch->hide();
      run.FrameRun->hide();
      host_.settingsPanel.SetSettingsEnabled(true);
      p_.devicePage.ButtCOMMTest->setEnabled(true);
      host_.shell.UpdateMenus();
      break;
  }
}

void CycleView::showInitState(CycleInitDisplay state) {
  // Start, the pages and the record options are usable in every state except Locked and Checking;
  // the port warning shows only while Checking.
  const bool enable = state != CycleInitDisplay::Locked && state != CycleInitDisplay::Checking;
  p_.runFrame.ButtSTART->setEnabled(enable);
  host_.shell.setPagesEnabled(enable);
  host_.outputs.setRecordOptionsEnabled(enable);
  p_.runFrame.WarningCOMPort->setVisible(state == CycleInitDisplay::Checking);
}

void CycleView::hideStopButton() { p_.runFrame.ButtStop->hide(); }

void CycleView::UpdateMenus() { host_.shell.UpdateMenus(); }

// Clears more than clearMeasureDisplay: the version, the PEC bytes and totals, the buffer, the
// error counter and the cycle time. Each label is checked for null before it is cleared.
void CycleView::paintReadingsCleared() {
  clearMeasureDisplay();
  // The unit's own values on its page; the serial number stays.
  const DevicePanel& d = p_.devicePage;
  for (QLabel* l : {d.LblVref, d.lblVersion, d.LblSkyIRTemp, d.LblSkySensorTemp, d.LblRainF, d.LblRainH, d.LblRainT,
                    d.LblAtmPres, d.LblRH, d.lblRHTemp, d.LblLDR, d.LblSQMFreq, p_.runFrame.LblBuffer,
                    d.LblPECByte1, d.LblPECByte2, d.LblPECByte3, d.LblPECByte4, d.LblPECTot4, d.LblRS232Errors,
                    d.LblReadCycle})
    if (l) l->setText(QString());
  ShowSwitchState(0);
  // One repaint of the whole window shows the cleared labels at once.
  host_.window.repaint();
}

MasterAnswer CycleView::askMasterInstallation(bool firstUse) {
  const int answer = host_.ShowMessageBox(QStringLiteral("Is this the MASTER installation ?"),
                                       firstUse ? kStyleYesNoCancel : kStyleYesNo, QStringLiteral("Initializing Device"));
  // Yes and No map directly; any other answer, such as Cancel in the first-use box, becomes
  // Cancel.
  return answer == kAnswerYes ? MasterAnswer::Yes : answer == kAnswerNo ? MasterAnswer::No : MasterAnswer::Cancel;
}

// A MASTER shows the "Device" page.
void CycleView::showRole(bool master) {
  host_.outputs.showRole(master);
  // Only a MASTER switches to the "Device" page; the record controls follow the role either way.
  if (master) host_.shell.showMainPage(QStringLiteral("Device"));
}

void CycleView::runFirstRunDialog(platform::SerialPort& port) { host_.runFirstRunDialog(port); }

void CycleView::ShowMessage(const QString& text, const QString& title) { host_.ShowMessageBox(text, kStyleOk, title); }

void CycleView::closeProgram(int exitStatus) {
  // The status is stored before the close, so it is already set once the window has closed.
  host_.setExitStatus(exitStatus);
  host_.window.close();
}

// ---- REMOTE ------------------------------------------------------------------------------

void CycleView::showRemoteRecord(const NetDataRecord&, const RemoteReadings& taken) {
  ShowWindControls();
  // The switch state follows the value taken from the remote record, with the same 0/1/2 meaning
  // as a local reading.
  ShowSwitchState(taken.Value_Switch);
}

void CycleView::showReloadButton() { host_.outputs.showReloadButton(); }

// ---- What the other modules leave to show ------------------------------------------------

void CycleView::showRecording(bool on) { host_.outputs.showRecording(on); }

void CycleView::showGraph(GraphKind kind) { host_.graphs.showGraph(kind); }

// ---- What the other views and the automation class show here ---------------------

void CycleView::showDecision(const QString& caption, ColourRef colour) {
  p_.runFrame.LblStatus->setText(caption);
  setBackColourRef(p_.runFrame.LEDUnsafe, colour);
}

void CycleView::showSafeDelay(const QString& text) { p_.runFrame.SafeDelayMsg->setText(text); }

void CycleView::showAlarmPlayer(bool stopButtonVisible, const QString& problems) {
  p_.runFrame.ButtStopAlarm->setVisible(stopButtonVisible);
  p_.runFrame.LblSafetyProblem->setText(problems);
  p_.runFrame.LblSafetyProblem->setVisible(!problems.isEmpty());
}

void CycleView::paintComLamp(ColourRef colour, const QString& calls, const std::optional<QString>& period) {
  RunFrame& frame = p_.runFrame;
  frame.COMCalls->setText(calls);
  // The two lamps alternate: with both grey, the first call lights lamp 0; the next sees lamp 0
  // not grey, greys it and lights lamp 1; the call after that lights lamp 0 again.
  const bool firstLit = backColourRef(frame.LEDCOM[0]) == kColourGrey;
  setBackColourRef(frame.LEDCOM[0], firstLit ? colour : kColourGrey);
  setBackColourRef(frame.LEDCOM[1], firstLit ? kColourGrey : colour);
  // The period label keeps its last text when no period is given.
  if (period) frame.COMPeriod->setText(*period);
}

// With no client left the run frame offers the one button that fits the
// device: Stop while it runs, Start while it is stopped (a client may have
// started or stopped it).
void CycleView::showUsers(qint32 count, automation::UsersLook look) {
  RunFrame& frame = p_.runFrame;
  frame.LblUsers->setText(QStringLiteral("Attached Users: %1").arg(count));
  switch (look) {
    case automation::UsersLook::NoClient: {
      frame.FrameCOM->hide();
      // Start or Stop follows whether the cycle is running now, since a client may have changed
      // it.
      const bool started = core_.cycle().runStarted();
      frame.ButtSTART->setVisible(!started);
      frame.ButtStop->setVisible(started);
      break;
    }
    case automation::UsersLook::FirstClient:
      // A single space blanks the calls and period of a new client session, and Stop is hidden
      // while the automation frame shows.
      frame.COMCalls->setText(QStringLiteral(" "));
      frame.COMPeriod->setText(QStringLiteral(" "));
      frame.ButtStop->hide();
      frame.FrameCOM->show();
      break;
    // Only the count changes.
    case automation::UsersLook::LabelOnly:
      break;
  }
}

void CycleView::applyControlChanges(const QList<ControlChange>& changes) {
  // The same list of changes is applied to each of the three panels the view owns.
  for (QWidget* panel : {static_cast<QWidget*>(&p_.runFrame), static_cast<QWidget*>(&p_.statusLines),
                         static_cast<QWidget*>(&p_.devicePage)})
    applyPanelChanges(*panel, changes);
}

}  // namespace vyk
