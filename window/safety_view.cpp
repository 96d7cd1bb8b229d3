/*
 * Shows what the SafetyAlarms module announces and passes the user's actions on the "Setup" /
 * "Alarm" page back to it. The constructor connects the module's changed and decisionShown
 * signals, the cloud delay field and each alarm box's click and mouse release. connectSettings is
 * called later, once the model exists, and only then does the suspension handler act. Everything
 * shown off the page goes through the Host functions. The two bell pictures are drawn once per
 * view and shared by every box that has a sound.
 */
#include "window/safety_view.h"

#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPointer>

#include "base/colours.h"
#include "base/helpers.h"
#include "base/setting_parsers.h"
#include "controls/panel_controls.h"
#include "controls/vyk_get_number.h"
#include "measure/alarm_logic.h"
#include "measure/heater_control.h"
#include "settings/role_layout.h"
#include "settings/settings_model.h"
#include "station/safety_alarms.h"
#include "window/panels.h"

namespace vyk {

namespace {

// A bell, drawn once for the alarm box pictures; the "off" picture is struck
// through.
QPixmap bellPicture(bool struck) {
  // A transparent 16 by 16 picture: the chord spans 0 to 180 degrees (Qt counts in sixteenths), so
  // it is the upper half of a 10 by 14 ellipse. A rim rectangle and a clapper circle sit below it,
  // and the struck picture adds a red diagonal.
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

SafetyView::SafetyView(SetupAlarmPanel& setupAlarm, SafetyAlarms& alarms, Host host, QObject* parent)
    : QObject(parent),
      setupAlarm_(setupAlarm),
      alarms_(alarms),
      host_(std::move(host)),
      alarmOnIcon_(bellPicture(false)),
      alarmOffIcon_(bellPicture(true)) {
  connectControls();
}

SafetyView::~SafetyView() = default;

void SafetyView::connectControls() {
  connect(&alarms_, &SafetyAlarms::changed, this, &SafetyView::showAlarmPlayer);
  connect(&alarms_, &SafetyAlarms::decisionShown, this, &SafetyView::showEvaluation);
  connect(setupAlarm_.CloudAlarmDelay, &VykGetNumber::valueEntered, this, &SafetyView::ShowCloudAlarmDelayNotice);

  // The six triples' boxes and the communication box get the same two handlers; a null slot is
  // skipped.
  std::vector<TaggedCheckBox*> boxes;
  for (AlarmTriple* triple : {&setupAlarm_.AlarmCloud, &setupAlarm_.AlarmRain, &setupAlarm_.AlarmWind, &setupAlarm_.AlarmDay,
                              &setupAlarm_.AlarmHumidity, &setupAlarm_.AlarmPressure})
    for (TaggedCheckBox* box : *triple) boxes.push_back(box);
  boxes.push_back(setupAlarm_.AlarmCom);
  for (TaggedCheckBox* box : boxes) {
    if (!box) continue;
    connect(box, &QCheckBox::clicked, this, [this, box] { AlarmBox_Click(box); });
    onMouseRelease(box, [this, box](Qt::MouseButton b) { AlarmBox_MouseUp(box, b); });
  }
}

void SafetyView::connectSettings(SettingsModel& settings) {
  settings_ = &settings;
  // Every change of the setting, by the box, the load or an automation
  // client; the model holds the new value when the handler reads it.
  connect(&settings, &SettingsModel::changed, this, [this](int index) {
    // The model announces every setting by index; only the suspension's index runs the handler.
    if (index == settingIndex(Setting::SuspendSoundAlarm)) SuspendSoundAlarm_Click();
  });
}

// ---- Decision ----------------------------------------------------------------

void SafetyView::showDecision(const std::optional<UnsafeDisplay>& display) {
  // An empty display leaves the shown caption and lamp as they are.
  if (!display) return;
  host_.showDecision(display->caption, static_cast<ColourRef>(display->colour));
}

void SafetyView::showEvaluation(const SafetyEvaluation& shown) {
  // The delay caption changes only when the evaluation carries one, and it is shown before the
  // decision.
  if (shown.SafeDelayMsg) host_.showSafeDelay(*shown.SafeDelayMsg);
  showDecision(shown.display);
}

void SafetyView::ShowCloudAlarmDelayNotice() {
  const qint32 delay = ToLong(setupAlarm_.CloudAlarmDelay->Text(), 0, setupAlarm_.CloudAlarmDelay->separators());
  if (const auto notice = cloudAlarmDelayNotice(delay)) host_.status(*notice, static_cast<qint32>(kColourRed));
}

void SafetyView::showUnsafeLevelFrame(bool visible) {
  host_.showUnsafeLevelBoxes(visible);
  // Only the six triples' boxes follow the frame; AlarmCom stays as it is.
  for (AlarmTriple* triple : {&setupAlarm_.AlarmCloud, &setupAlarm_.AlarmRain, &setupAlarm_.AlarmWind, &setupAlarm_.AlarmDay,
                              &setupAlarm_.AlarmHumidity, &setupAlarm_.AlarmPressure})
    for (TaggedCheckBox* box : *triple)
      if (box) box->setVisible(visible);
}

void SafetyView::applyControlChanges(const QList<ControlChange>& changes) { applyPanelChanges(setupAlarm_, changes); }

void SafetyView::setWindControlsShown(bool wind) {
  for (TaggedCheckBox* box : setupAlarm_.AlarmWind)
    if (box) box->setVisible(wind);
}

// ---- Alarms ------------------------------------------------------------------

// The Stop Alarm button and the problems, as the module has them.
void SafetyView::showAlarmPlayer() { host_.showAlarmPlayer(alarms_.stopButtonVisible(), alarms_.problems()); }

// The code is kept: the same alarm does not sound again while it stays the
// chosen one.
void SafetyView::ButtStopAlarm_Click() { alarms_.AlarmStop(); }

void SafetyView::SuspendSoundAlarm_Click() {
  if (!settings_) return;
  alarms_.suspendSoundAlarm(CheckValueToBool(settings_->whole(Setting::SuspendSoundAlarm)));
}

void SafetyView::SetAlarmIcons(TaggedCheckBox* box, bool on) {
  if (!box) return;
  // The unticked state shows the bell and the ticked state the struck bell; off removes both, and
  // update() repaints the box at once.
  if (on) {
    QIcon icon;
    icon.addPixmap(alarmOnIcon_, QIcon::Normal, QIcon::Off);
    icon.addPixmap(alarmOffIcon_, QIcon::Normal, QIcon::On);  // the pressed (ticked) picture
    box->setIcon(icon);
  } else {
    box->setIcon(QIcon());
  }
  box->update();
}

void SafetyView::showSoundPictures(int magnitude) {
  const std::array<AlarmTriple*, 6> alarmBoxes = {&setupAlarm_.AlarmCloud, &setupAlarm_.AlarmRain,     &setupAlarm_.AlarmWind,
                                                  &setupAlarm_.AlarmDay,   &setupAlarm_.AlarmHumidity, &setupAlarm_.AlarmPressure};
  // magnitude must be 0..5, in the order of this array. A box without a sound keeps whatever icon
  // it has, since nothing clears it here.
  for (TaggedCheckBox* box : *alarmBoxes[static_cast<std::size_t>(magnitude)])
    if (!box->Tag.isEmpty()) SetAlarmIcons(box, true);
}

void SafetyView::AlarmBox_Click(TaggedCheckBox* box) {
  if (!alarmBoxMayStayTicked(box->Tag)) box->setChecked(false);
}

void SafetyView::AlarmBox_MouseUp(TaggedCheckBox* box, Qt::MouseButton button) {
  // The chooser returns only once it has closed, so the box or the view may be gone by then. If
  // the view is gone, nothing more is touched. If the box is gone, the tick rule is skipped.
  if (button == Qt::RightButton) {
    const QPointer<TaggedCheckBox> held(box);
    if (!openSoundChooser(box)) return;  // the window went away meanwhile
    alarms_.soundChooserClosed();
    if (!held) return;
  }
  // The tick rule runs for every button, and again after the chooser, on the sound it left in Tag.
  if (!alarmBoxMayStayTicked(box->Tag)) box->setChecked(false);
}

bool SafetyView::openSoundChooser(TaggedCheckBox* box) {
  const QPointer<SafetyView> self(this);
  // The module is told the alarm window is open for as long as the chooser runs. A test opener,
  // when set, takes the place of the host's chooser.
  alarms_.setAlarmWindowOpen(true);
  if (soundChooserOpener_) {
    soundChooserOpener_(box);
  } else {
    host_.openSoundChooser(box);
  }
  // With the view destroyed meanwhile, its members must not be touched, so the flag stays set.
  if (!self) return false;
  alarms_.setAlarmWindowOpen(false);
  return true;
}

}  // namespace vyk
