#pragma once
// The window side of the safety decision and the alarms: it shows what the
// safety-and-alarms module announces (the run frame's lamp and caption, the
// remaining delay, the Stop Alarm button, the problems of the sound and the
// script) and hands the user's commands on the alarm boxes, the Stop Alarm
// button and the suspension box to the module. The module runs the cycle's
// steps itself.
//
// The view owns the "Setup" / "Alarm" page. The decision, the remaining
// delay and the alarm player stand on the run frame, and the unsafe-level
// boxes on the "Unsafe" page: the view asks their views to show them.

#include <QList>
#include <QObject>
#include <QPixmap>
#include <QString>
#include <functional>
#include <optional>

#include "base/colours.h"
#include "measure/safety_decision.h"
#include "station/safety_alarms.h"

namespace vyk {

struct ControlChange;
class SettingsModel;
class SetupAlarmPanel;
class TaggedCheckBox;

class SafetyView : public QObject {
  Q_OBJECT
 public:
  // What the view needs of the window around it. Every function must be set.
  struct Host {
    // The first status line, in the colour given.
    std::function<void(const QString& text, qint32 colour)> status;
    // Opens the sound chooser (VykSoundForm) for a box and returns when it
    // has closed.
    std::function<void(TaggedCheckBox* box)> openSoundChooser;
    // The run frame (the cycle view's): the decision's caption and lamp, the
    // remaining delay's caption, and the alarm player (the Stop Alarm
    // button, the problems of the sound and the script).
    std::function<void(const QString& caption, ColourRef colour)> showDecision;
    std::function<void(const QString& text)> showSafeDelay;
    std::function<void(bool stopButtonVisible, const QString& problems)> showAlarmPlayer;
    // The unsafe-level boxes of the "Unsafe" page (the settings pages'
    // view's) shown, or given way to a client's label.
    std::function<void(bool visible)> showUnsafeLevelBoxes;
  };

  SafetyView(SetupAlarmPanel& setupAlarm, SafetyAlarms& alarms, Host host, QObject* parent = nullptr);
  ~SafetyView() override;

  // The "Setup" / "Alarm" page.
  SetupAlarmPanel& setupAlarm() const { return setupAlarm_; }

  // Runs the suspension box's handler on every change of its setting, after
  // the settings have taken the new value (once, when the model exists).
  void connectSettings(SettingsModel& settings);

  // ---- The alarm controls -----------------------------------------------------
  void ButtStopAlarm_Click();
  // Reads the suspension from the settings (SuspendSoundAlarm.Value).
  void SuspendSoundAlarm_Click();
  void ShowCloudAlarmDelayNotice();
  // A click on an alarm box: a box without a sound cannot stay ticked.
  void AlarmBox_Click(TaggedCheckBox* box);
  // Mouse button released over an alarm box; the right button opens the
  // sound chooser for it.
  void AlarmBox_MouseUp(TaggedCheckBox* box, Qt::MouseButton button);
  // The pictures of a box that has a sound (on) or none (off).
  void SetAlarmIcons(TaggedCheckBox* box, bool on);
  // The alarm boxes of a magnitude (Magnitude order) that have a sound show
  // the alarm pictures.
  void showSoundPictures(int magnitude);
  // Puts an opener in place of the real sound chooser (tests); an empty
  // function gives the real one back.
  void setSoundChooserOpener(std::function<void(TaggedCheckBox* box)> opener) { soundChooserOpener_ = std::move(opener); }

  // The decision's lamp and caption, and the unsafe-level and alarm boxes
  // shown (true) or given way to a client's label.
  void showDecision(const std::optional<UnsafeDisplay>& display);
  void showUnsafeLevelFrame(bool visible);
  // The wind alarm boxes shown with an anemometer only.
  void setWindControlsShown(bool wind);
  // The changes of a layout (the role's, the lock of the running device)
  // that name controls of the view's pages.
  void applyControlChanges(const QList<ControlChange>& changes);

 private:
  // What the module announces after an evaluation, a Start or a Stop.
  void showEvaluation(const SafetyEvaluation& shown);
  void connectControls();
  // Shows the alarm player's state (Stop Alarm button) and the problems of
  // the sound and the script.
  void showAlarmPlayer();
  // False when this view was destroyed while the chooser was open.
  bool openSoundChooser(TaggedCheckBox* box);

  SetupAlarmPanel& setupAlarm_;
  SafetyAlarms& alarms_;
  Host host_;
  SettingsModel* settings_ = nullptr;
  std::function<void(TaggedCheckBox* box)> soundChooserOpener_;
  // Pictures of a box that has a sound: the bell, and the bell struck
  // through for the ticked box.
  QPixmap alarmOnIcon_, alarmOffIcon_;
};

}  // namespace vyk
