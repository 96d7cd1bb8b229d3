#pragma once
// The program's alarm player as tests look at it. The player works off the
// window thread: let what was asked of it run, and its failure reports reach
// the window, before looking.

#include <QCoreApplication>
#include <QEvent>
#include <QString>

#include "window/alarm_sound_device.h"
#include "platform/media_player.h"

namespace vyk::test {

inline void settleSound() {
  sharedAlarmPlayer().waitIdle();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
}

inline bool playing() {
  settleSound();
  return platform::MediaPlayer::shared().statusMode() == QLatin1String("playing");
}

inline QString openedSound() {
  settleSound();
  return platform::MediaPlayer::shared().openedPath();
}

}  // namespace vyk::test
