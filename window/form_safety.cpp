// The main window's safety decision, alarms, scripts, relay and rain-sensor
// heater. The decision, the heater law and the alarm choice are pure code
// (safety_decision.h, heater_control.h, alarm_logic.h); this file gathers
// their inputs from the controls and carries out what they ask.

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "dialogs/vyk_sound_form.h"
#include "measure/alarm_logic.h"
#include "measure/alarm_sound_device.h"
#include "measure/device_commands.h"
#include "measure/heater_control.h"
#include "measure/safety_decision.h"
#include "window/form_outputs_snapshot.h"
#include "platform/modal_dialog.h"
#include "platform/script_runner.h"
#include "base/helpers.h"
#include "base/setting_parsers.h"
#include "window/vyk_get_number.h"
#include "settings/settings_model.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

struct VykNimbrelForm::SafetyRuntime {
  // The shared player, working off the window thread: a sound start never
  // holds the window (nor an automation client's call).
  BackgroundSoundDevice& device = sharedAlarmPlayer();
  AlarmSounder sounder{device};
  quint64 alarmTicket = 0;  // the player's ticket of the latest alarm start
  const QObject* owner = nullptr;
  QString soundProblem, scriptProblem;  // shown in LblSafetyProblem
};

void VykNimbrelForm::SafetyRuntimeDeleter::operator()(SafetyRuntime* p) const {
  if (!p) return;
  // A sound this window started does not outlive it.
  p->sounder.stop();
  p->device.clearFailureReceiver(p->owner);
  delete p;
}

namespace {

// Release of a mouse button over a widget, handed to a callback; the widget
// still handles the event itself.
class MouseUpFilter : public QObject {
 public:
  MouseUpFilter(QObject* parent, std::function<void(Qt::MouseButton)> onRelease)
      : QObject(parent), onRelease_(std::move(onRelease)) {}

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::MouseButtonRelease)
      onRelease_(static_cast<QMouseEvent*>(event)->button());
    return QObject::eventFilter(watched, event);
  }

 private:
  std::function<void(Qt::MouseButton)> onRelease_;
};


// A bell, drawn once for the alarm box pictures; the "off" picture is struck
// through.
QPixmap bellPicture(bool struck) {
  QPixmap pm(16, 16);
  pm.fill(Qt::transparent);
  QPainter p(&pm);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(90, 60, 0), 1));
  p.setBrush(QColor(240, 190, 40));
  p.drawChord(QRectF(3, 2, 10, 14), 0, 180 * 16);
  p.drawRect(QRectF(3, 8, 10, 4));
  p.drawEllipse(QRectF(6.5, 12, 3, 3));
  if (struck) {
    p.setPen(QPen(QColor(200, 0, 0), 2));
    p.drawLine(QPointF(2, 14), QPointF(14, 2));
  }
  return pm;
}

}  // namespace

// ---- Controls --------------------------------------------------------------

void VykNimbrelForm::buildSafetyControls() {
  safety_.reset(new SafetyRuntime);
  safety_->owner = this;
  safety_->device.setFailureReceiver(this, [this](quint64 ticket, const QString& why) { alarmSoundFailed(ticket, why); });

  AlarmONIcon = bellPicture(false);
  AlarmOFFIcon = bellPicture(true);

  TimerAlarmAjo.stop();
  TimerAlarmAjo.setInterval(0);
  connect(&TimerAlarmAjo, &QTimer::timeout, this, &VykNimbrelForm::TimerAlarmAjo_Timer);
  connect(runFrame->ButtStopAlarm, &QPushButton::clicked, this, &VykNimbrelForm::ButtStopAlarm_Click);
  // Every change of the box, by the user or by code, as the settings load
  // and the automation class write it.
  connect(setupAlarm->SuspendSoundAlarm, &QCheckBox::toggled, this, [this] { SuspendSoundAlarm_Click(); });
  connect(setupAlarm->CloudAlarmDelay, &VykGetNumber::Change, this, &VykNimbrelForm::ShowCloudAlarmDelayNotice);
  connect(setupDevice->HeatMinValue, &VykGetNumber::Change, this, [this] {
    const double v = setupDevice->HeatMinValue->Value();
    if (clampHeatMinValue(v) != v) setupDevice->HeatMinValue->setValue(clampHeatMinValue(v));
  });

  std::vector<TaggedCheckBox*> alarmBoxesAll;
  for (AlarmTriple* triple : {&setupAlarm->AlarmCloud, &setupAlarm->AlarmRain, &setupAlarm->AlarmWind, &setupAlarm->AlarmDay, &setupAlarm->AlarmHumidity, &setupAlarm->AlarmPressure})
    for (TaggedCheckBox* box : *triple) alarmBoxesAll.push_back(box);
  alarmBoxesAll.push_back(setupAlarm->AlarmCom);
  for (TaggedCheckBox* box : alarmBoxesAll) {
    if (!box) continue;
    connect(box, &QCheckBox::clicked, this, [this, box] { AlarmBox_Click(box); });
    box->installEventFilter(new MouseUpFilter(box, [this, box](Qt::MouseButton b) { AlarmBox_MouseUp(box, b); }));
  }
}

double VykNimbrelForm::steadyNow() const { return hooks.SafetyClock ? hooks.SafetyClock() : NowMilliseconds(); }

SafetyTime VykNimbrelForm::safetyNow() const { return {steadyNow(), OutputClockNow(*this)}; }

const SafetyDecision& VykNimbrelForm::safetyDecision() const { return station.safety; }

// ---- Decision ----------------------------------------------------------------

void VykNimbrelForm::ResetSafetyForStart() {
  station.safety.resetForStart(safetyNow());
  runFrame->SafeDelayMsg->clear();
  runFrame->LblStatus->clear();
  station.safety.ShownColour = kColourGrey;
  setBackColourRef(runFrame->LEDUnsafe, kColourGrey);
  station.heater.onStart();
  station.cycle.HeatImpulseRainCondition = 0;
}

void VykNimbrelForm::PublishStopped() {
  // A stopped device judges nothing: UNSAFE with no good data until the first
  // decision after the next Start. The relay keeps what the last decision
  // set, no alarm sounds and no script runs for it: the Stop is the
  // operator's own act. Programs that poll the data files must not keep
  // reading the last SAFE record, so they are written once more now, with
  // the last readings.
  station.stop(safetyNow());
  runFrame->SafeDelayMsg->clear();
  runFrame->LblStatus->clear();
  setBackColourRef(runFrame->LEDUnsafe, static_cast<ColourRef>(station.safety.ShownColour));
  Record_DebugInfo(QStringLiteral("Device stopped, setting UNSAFE"));
  WriteOutputFiles();
}

void VykNimbrelForm::EvaluateSafety() {
  const SafetyOutputs out = station.EvaluateSafety(stationSettings(), safetyNow());
  if (!out.evaluated) {  // a client holds the decision: its Value_Unsafe stands
    DispUnsafeStat();
    return;
  }

  for (const QString& line : out.debugLines) Record_DebugInfo(line);
  if (out.statusNotice) ShowStatus(*out.statusNotice, kColourRed);
  if (out.SafeDelayMsg) runFrame->SafeDelayMsg->setText(*out.SafeDelayMsg);
  DispUnsafeStat();
  if (!out.relayCommand.isEmpty()) deviceLink().QueueCommand(out.relayCommand);
  if (out.sound == SoundAction::Start) {
    AlarmStart(out.soundRef);
  } else if (out.sound == SoundAction::Stop) {
    AlarmStop();
  }
  if (out.runScript) RunSafetyScript(station.safety.Value_Unsafe);
}

void VykNimbrelForm::DispUnsafeStat() {
  const auto display = showDecision(station.safety, station.run.IsRunning);
  if (!display) return;
  runFrame->LblStatus->setText(display->caption);
  setBackColourRef(runFrame->LEDUnsafe, static_cast<ColourRef>(display->colour));
}

qint32 VykNimbrelForm::Vyk_CloudAlarmDelay() const {
  return ToLong(setupAlarm->CloudAlarmDelay->Text(), 0, setupAlarm->CloudAlarmDelay->Separators());
}

void VykNimbrelForm::setVyk_CloudAlarmDelay(qint32 seconds) { setupAlarm->CloudAlarmDelay->setValue(seconds); }

void VykNimbrelForm::ShowCloudAlarmDelayNotice() {
  if (const auto notice = cloudAlarmDelayNotice(Vyk_CloudAlarmDelay())) ShowStatus(*notice, kColourRed);
}

void VykNimbrelForm::SetSwitch(qint32 value) {
  const StationSettings& settings = stationSettings();
  const RelayCommand relay = setSwitch(value, station.run.IsRunning, settings.MasterRole, settings.decision.relayEnabled);
  if (relay.command.isEmpty()) return;
  unit().Value_Switch = static_cast<qint32>(relay.Value_Switch);
  deviceLink().QueueCommand(relay.command);
}

void VykNimbrelForm::HasControl(bool flag, const QString& text) { HasControl(flag, text, 0); }

void VykNimbrelForm::HasControl(bool flag, const QString& text, quint64 holder) {
  unsafe->LblLocalControl->setText(text);
  if (hasControl(station.safety, flag, holder)) {
    runFrame->SafeDelayMsg->clear();
    AlarmStop();
    showUnsafeLevelFrame(false);
  } else {
    showUnsafeLevelFrame(true);
  }
}

void VykNimbrelForm::ClientHolderGone(quint64 holder) {
  const bool showedUnsafe = station.safety.ShownColour == static_cast<long>(kColourRed);
  if (!holderGone(station.safety, holder, safetyNow())) return;
  showUnsafeLevelFrame(true);
  runFrame->SafeDelayMsg->clear();
  Record_ClientDecisionInfo(QStringLiteral("Automation client gone while it held the SAFE/UNSAFE decision (%1): "
                                           "the decision is given back, UNSAFE until the next decision")
                                .arg(unsafe->LblLocalControl->text()));
  DispUnsafeStat();
  if (!station.run.IsRunning) return;
  // What an UNSAFE evaluation does at once: close the relay and, when the
  // display showed something else, run the UNSAFE script.
  const StationSettings& settings = stationSettings();
  const RelayCommand close = unsafeRelayDrive(settings.MasterRole, settings.decision.relayEnabled);
  if (!close.command.isEmpty()) {
    unit().Value_Switch = static_cast<qint32>(close.Value_Switch);
    deviceLink().QueueCommand(close.command);
  }
  if (!showedUnsafe) RunSafetyScript(true);
}

void VykNimbrelForm::SetUnSafe(bool unsafe) {
  setClientDecision(station.safety, unsafe);
  DispUnsafeStat();
}

void VykNimbrelForm::SetSafetyUnknown(SafetyMagnitude magnitude) { setSafetyUnknown(station.safety, magnitude); }

void VykNimbrelForm::showUnsafeLevelFrame(bool visible) {
  for (CheckTriple* triple : {&unsafe->CheckCloud, &unsafe->CheckRain, &unsafe->CheckWind, &unsafe->CheckDay, &unsafe->CheckHumidity, &unsafe->CheckPressure})
    for (QCheckBox* box : *triple)
      if (box) box->setVisible(visible);
  for (AlarmTriple* triple : {&setupAlarm->AlarmCloud, &setupAlarm->AlarmRain, &setupAlarm->AlarmWind, &setupAlarm->AlarmDay, &setupAlarm->AlarmHumidity, &setupAlarm->AlarmPressure})
    for (TaggedCheckBox* box : *triple)
      if (box) box->setVisible(visible);
  unsafe->LblLocalControl->setVisible(!visible);
}

// ---- Alarms ------------------------------------------------------------------

void VykNimbrelForm::mirrorAlarmSounder() {
  const AlarmSounder& sounder = safety_->sounder;
  if (sounder.timerArmed()) {
    TimerAlarmAjo.setInterval(1000);
    if (!TimerAlarmAjo.isActive()) TimerAlarmAjo.start();
  } else {
    TimerAlarmAjo.stop();
    TimerAlarmAjo.setInterval(0);
  }
  runFrame->ButtStopAlarm->setVisible(sounder.stopButtonVisible());
}

void VykNimbrelForm::showSafetyProblem(bool sound, const QString& problem) {
  (sound ? safety_->soundProblem : safety_->scriptProblem) = problem;
  QStringList shown;
  for (const QString* p : {&safety_->soundProblem, &safety_->scriptProblem})
    if (!p->isEmpty()) shown << *p;
  runFrame->LblSafetyProblem->setText(shown.join(QStringLiteral("; ")));
  runFrame->LblSafetyProblem->setVisible(!shown.isEmpty());
}

void VykNimbrelForm::AlarmStart(const QString& soundReference) {
  const quint64 before = safety_->device.lastTicket();
  const QString problem = safety_->sounder.start(soundReference);
  const quint64 ticket = safety_->device.lastTicket();
  safety_->alarmTicket = ticket != before ? ticket : 0;
  mirrorAlarmSounder();
  if (problem.isEmpty()) {
    if (safety_->sounder.timerArmed()) showSafetyProblem(true, QString());
    return;
  }
  reportAlarmSoundProblem(problem);
}

void VykNimbrelForm::alarmSoundFailed(quint64 ticket, const QString& why) {
  // Only the latest alarm start counts: a later start, or a preview of the
  // sound chooser, has replaced an older one.
  if (!safety_ || ticket == 0 || ticket != safety_->alarmTicket || ticket != safety_->device.lastTicket()) return;
  const QString problem = safety_->sounder.failed(why);
  mirrorAlarmSounder();
  reportAlarmSoundProblem(problem);
}

void VykNimbrelForm::reportAlarmSoundProblem(const QString& problem) {
  const QString detail = safety_->sounder.lastError();
  ShowStatus(problem, kColourRed);
  showSafetyProblem(true, problem);
  Record_DebugInfo(problem + QStringLiteral(": ") + detail);
  std::fprintf(stderr, "Vyk_Nimbrel: %s: %s\n", qPrintable(problem), qPrintable(detail));
}

void VykNimbrelForm::AlarmStop() {
  if (!safety_) return;
  safety_->sounder.stop();
  mirrorAlarmSounder();
}

void VykNimbrelForm::StopSafetyAlarm() {
  AlarmStop();
  station.safety.SoundingAlarmCode.clear();
}

void VykNimbrelForm::StartCommAlarm() {
  AlarmStart(setupAlarm->AlarmCom ? setupAlarm->AlarmCom->Tag : QString());
  station.safety.CommAlarmSounding = true;
}

void VykNimbrelForm::StopCommAlarm() {
  AlarmStop();
  station.safety.CommAlarmSounding = false;
}

void VykNimbrelForm::TimerAlarmAjo_Timer() {
  safety_->sounder.tick();
  mirrorAlarmSounder();
}

// The code is kept: the same alarm does not sound again while it stays the
// chosen one.
void VykNimbrelForm::ButtStopAlarm_Click() { AlarmStop(); }

void VykNimbrelForm::SuspendSoundAlarm_Click() {
  if (suspendSoundAlarmClicked(station.safety, CheckBoxTicked(setupAlarm->SuspendSoundAlarm))) AlarmStop();
}

void VykNimbrelForm::SetAlarmIcons(TaggedCheckBox* box, bool on) {
  if (!box) return;
  if (on) {
    QIcon icon;
    icon.addPixmap(AlarmONIcon, QIcon::Normal, QIcon::Off);
    icon.addPixmap(AlarmOFFIcon, QIcon::Normal, QIcon::On);  // the pressed (ticked) picture
    box->setIcon(icon);
  } else {
    box->setIcon(QIcon());
  }
  box->update();
}

void VykNimbrelForm::AlarmBox_Click(TaggedCheckBox* box) {
  if (!alarmBoxMayStayTicked(box->Tag)) box->setChecked(false);
}

void VykNimbrelForm::AlarmBox_MouseUp(TaggedCheckBox* box, Qt::MouseButton button) {
  if (button == Qt::RightButton) {
    const QPointer<TaggedCheckBox> held(box);
    if (!openSoundChooser(box)) return;  // the window went away meanwhile
    soundChooserClosed(station.safety);
    if (!held) return;
  }
  if (!alarmBoxMayStayTicked(box->Tag)) box->setChecked(false);
}

bool VykNimbrelForm::openSoundChooser(TaggedCheckBox* box) {
  const QPointer<VykNimbrelForm> self(this);
  exchange.AlarmWindowON = true;
  if (hooks.SoundChooserOpener) {
    hooks.SoundChooserOpener(box);
  } else {
    // Created afresh at each opening, centred over this window, and closed
    // (which stops its sound) before it goes.
    VykSoundForm::Host host{this, &exchange, [this](TaggedCheckBox* b, bool on) { SetAlarmIcons(b, on); },
                            [this](TaggedCheckBox* b, const QString& reference) { writeSettingOf(b, SettingKind::Text, reference); },
                            [this](const QString& folder) { settingsModel().setValue(QStringLiteral("LastMusicDir"), folder); }};
    QPointer<VykSoundForm> chooser = new VykSoundForm(host, safety_->device);
    const QRect main = frameGeometry();
    chooser->move(main.left() + (main.width() - chooser->width()) / 2,
                  main.top() + (main.height() - chooser->height()) / 2);
    chooser->Def_Label(box);
    platform::execModal(*chooser);
    delete chooser.data();
  }
  if (!self) return false;
  exchange.AlarmWindowON = false;
  return true;
}

// ---- Scripts -----------------------------------------------------------------

void VykNimbrelForm::RunSafetyScript(bool unsafe) {
  const SafetyScriptSettings settings{setupScript->ScriptFileUNSAFE->text(), setupScript->ScriptPathUNSAFE->text(), setupScript->ScriptFileSAFE->text(),
                                      setupScript->ScriptPathSAFE->text()};
  const SafetyScriptChoice choice = safetyScriptPath(unsafe, settings);
  auto report = [this](const QString& problem) {
    ShowStatus(problem, kColourRed);
    showSafetyProblem(false, problem);
    Record_DebugInfo(problem);
    std::fprintf(stderr, "Vyk_Nimbrel: %s\n", qPrintable(problem));
  };
  if (!choice.error.isEmpty()) {
    report(choice.error);
    return;
  }
  if (choice.path.isEmpty()) return;
  // A missing script is told by the read cycle's script check ("f51 ", "f52 ").
  const QString& file = unsafe ? settings.fileUnsafe : settings.fileSafe;
  const QString& folder = unsafe ? settings.folderUnsafe : settings.folderSafe;
  const QString found = platform::ScriptRunner::findInFolder(folder, file);
  if (found.isEmpty()) return;
  const auto result = platform::ScriptRunner::start(JoinPath(folder, found));
  if (!result.started) {
    report(result.error);
    return;
  }
  showSafetyProblem(false, QString());
}

// ---- Rain-sensor heater ------------------------------------------------------

void VykNimbrelForm::ControlRainHeater() {
  const HeaterResult r = station.ControlRainHeater(stationSettings(), steadyNow());
  if (!r.acted) return;

  const auto colour = static_cast<qint32>(r.colour);
  if (!r.messageAfterCommand) ShowHeatingMessage(r.message, colour);
  if (r.dutyCount) deviceLink().QueueCommand(heaterCommandForCount(*r.dutyCount));
  if (r.messageAfterCommand) ShowHeatingMessage(r.message, colour);
}

}  // namespace vyk
