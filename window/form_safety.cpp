// The main window's safety decision, alarms, scripts, relay and rain-sensor
// heater: the safety-and-alarms module (station/safety_alarms.h) carries them
// out; this file forwards the window's commands to it and shows what it
// returns (lamp, captions, Stop Alarm button, problems, heating message).

#include <QBoxLayout>
#include <QEvent>
#include <QPointer>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cstdio>

#include "dialogs/vyk_sound_form.h"
#include "window/dialog_hosts.h"
#include "measure/alarm_logic.h"
#include "measure/alarm_sound_device.h"
#include "measure/heater_control.h"
#include "measure/safety_decision.h"
#include "window/form_outputs_snapshot.h"
#include "platform/modal_dialog.h"
#include "base/helpers.h"
#include "base/setting_parsers.h"
#include "station/safety_alarms.h"
#include "controls/vyk_get_number.h"
#include "settings/settings_model.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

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
  // The module is the station core's; its clocks, settings and record lines
  // are the core's (window/cycle_view.cpp).
  connect(alarms_, &SafetyAlarms::changed, this, &VykNimbrelForm::showAlarmPlayer);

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

SafetyAlarms& VykNimbrelForm::alarms() { return *alarms_; }

const SafetyAlarms& VykNimbrelForm::alarms() const { return *alarms_; }

// ---- Decision ----------------------------------------------------------------

void VykNimbrelForm::showDecision(const std::optional<UnsafeDisplay>& display) {
  if (!display) return;
  runFrame->LblStatus->setText(display->caption);
  setBackColourRef(runFrame->LEDUnsafe, static_cast<ColourRef>(display->colour));
}

void VykNimbrelForm::ResetSafetyForStart() {
  alarms_->resetForStart();
  runFrame->SafeDelayMsg->clear();
  runFrame->LblStatus->clear();
  setBackColourRef(runFrame->LEDUnsafe, kColourGrey);
}

void VykNimbrelForm::PublishStopped() {
  // A stopped device judges nothing: UNSAFE with no good data until the first
  // decision after the next Start. Programs that poll the data files must not
  // keep reading the last SAFE record, so they are written once more now,
  // with the last readings.
  alarms_->publishStopped();
  runFrame->SafeDelayMsg->clear();
  runFrame->LblStatus->clear();
  setBackColourRef(runFrame->LEDUnsafe, static_cast<ColourRef>(station.safety.ShownColour));
  WriteOutputFiles();
}

void VykNimbrelForm::EvaluateSafety() {
  const SafetyView view = alarms_->evaluate();
  if (view.SafeDelayMsg) runFrame->SafeDelayMsg->setText(*view.SafeDelayMsg);
  showDecision(view.display);
}

void VykNimbrelForm::DispUnsafeStat() { showDecision(alarms_->showDecision()); }

qint32 VykNimbrelForm::Vyk_CloudAlarmDelay() const {
  return ToLong(setupAlarm->CloudAlarmDelay->Text(), 0, setupAlarm->CloudAlarmDelay->Separators());
}

void VykNimbrelForm::setVyk_CloudAlarmDelay(qint32 seconds) { setupAlarm->CloudAlarmDelay->setValue(seconds); }

void VykNimbrelForm::ShowCloudAlarmDelayNotice() {
  if (const auto notice = cloudAlarmDelayNotice(Vyk_CloudAlarmDelay())) ShowStatus(*notice, kColourRed);
}

void VykNimbrelForm::SetSwitch(qint32 value) { alarms_->setSwitch(value); }

void VykNimbrelForm::HasControl(bool flag, const QString& text) { HasControl(flag, text, 0); }

void VykNimbrelForm::HasControl(bool flag, const QString& text, quint64 holder) {
  unsafe->LblLocalControl->setText(text);
  if (alarms_->hasControl(flag, text, holder)) {
    runFrame->SafeDelayMsg->clear();
    showUnsafeLevelFrame(false);
  } else {
    showUnsafeLevelFrame(true);
  }
}

void VykNimbrelForm::ClientHolderGone(quint64 holder) {
  if (!alarms_->clientHolderGone(holder)) return;
  showUnsafeLevelFrame(true);
  runFrame->SafeDelayMsg->clear();
  DispUnsafeStat();
}

void VykNimbrelForm::SetUnSafe(bool unsafe) {
  alarms_->setClientDecision(unsafe);
  DispUnsafeStat();
}

void VykNimbrelForm::SetSafetyUnknown(SafetyMagnitude magnitude) { alarms_->setSafetyUnknown(magnitude); }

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

// The watcher, the Stop Alarm button and the problems, as the module has them.
void VykNimbrelForm::showAlarmPlayer() {
  const SafetyAlarms& a = *alarms_;
  if (a.watcherArmed()) {
    TimerAlarmAjo.setInterval(1000);
    if (!TimerAlarmAjo.isActive()) TimerAlarmAjo.start();
  } else {
    TimerAlarmAjo.stop();
    TimerAlarmAjo.setInterval(0);
  }
  runFrame->ButtStopAlarm->setVisible(a.stopButtonVisible());
  const QString problems = a.problems();
  runFrame->LblSafetyProblem->setText(problems);
  runFrame->LblSafetyProblem->setVisible(!problems.isEmpty());
}

void VykNimbrelForm::AlarmStart(const QString& soundReference) { alarms_->alarmStart(soundReference); }

void VykNimbrelForm::AlarmStop() {
  if (alarms_) alarms_->alarmStop();
}

void VykNimbrelForm::StopSafetyAlarm() { alarms_->stopSafetyAlarm(); }

void VykNimbrelForm::StartCommAlarm() { alarms_->startCommAlarm(); }

void VykNimbrelForm::StopCommAlarm() { alarms_->stopCommAlarm(); }

void VykNimbrelForm::TimerAlarmAjo_Timer() { alarms_->watchAlarm(); }

// The code is kept: the same alarm does not sound again while it stays the
// chosen one.
void VykNimbrelForm::ButtStopAlarm_Click() { AlarmStop(); }

void VykNimbrelForm::SuspendSoundAlarm_Click() { alarms_->suspendSoundAlarm(CheckBoxTicked(setupAlarm->SuspendSoundAlarm)); }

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
    alarms_->soundChooserClosed();
    if (!held) return;
  }
  if (!alarmBoxMayStayTicked(box->Tag)) box->setChecked(false);
}

bool VykNimbrelForm::openSoundChooser(TaggedCheckBox* box) {
  const QPointer<VykNimbrelForm> self(this);
  alarms_->setAlarmWindowOpen(true);
  if (hooks.SoundChooserOpener) {
    hooks.SoundChooserOpener(box);
  } else {
    // Created afresh at each opening, centred over this window, and closed
    // (which stops its sound) before it goes.
    QPointer<VykSoundForm> chooser = new VykSoundForm(soundChooserHost(*this), alarms_->player());
    const QRect main = frameGeometry();
    chooser->move(main.left() + (main.width() - chooser->width()) / 2,
                  main.top() + (main.height() - chooser->height()) / 2);
    chooser->Def_Label(box);
    platform::execModal(*chooser);
    delete chooser.data();
  }
  if (!self) return false;
  alarms_->setAlarmWindowOpen(false);
  return true;
}

// ---- Scripts -----------------------------------------------------------------

void VykNimbrelForm::RunSafetyScript(bool unsafe) { alarms_->runSafetyScript(unsafe); }

// ---- Rain-sensor heater ------------------------------------------------------

void VykNimbrelForm::ControlRainHeater() {
  const HeaterResult r = alarms_->controlRainHeater();
  if (r.acted) ShowHeatingMessage(r.message, static_cast<qint32>(r.colour));
}

}  // namespace vyk
