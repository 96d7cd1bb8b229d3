#pragma once
// The alarms' sound device on the program's shared media player, under the
// one alias "VykNimbrelPlayer" that the sound chooser's previews use too. The
// main window hands the process's one player to its station core, and the
// sound chooser plays through it too.

#include "measure/alarm_logic.h"
#include "measure/background_sound_device.h"
#include "platform/media_player.h"

namespace vyk {

class MediaPlayerSoundDevice : public AlarmSoundDevice {
 public:
  explicit MediaPlayerSoundDevice(platform::MediaPlayer& player = platform::MediaPlayer::shared())
      : player_(player) {}

  QString open(const QString& path) override { return player_.open(path); }
  QString play(bool repeat) override { return player_.play(QString::fromLatin1(platform::kPlayerAlias), repeat); }
  // Results of stop and close are of no interest: harmless when nothing is open.
  void stop() override { player_.stop(); }
  void close() override { player_.close(); }
  bool isPlaying() override { return player_.statusMode() == QLatin1String("playing"); }

 private:
  platform::MediaPlayer& player_;
};

// The one alarm player of the process: the shared media player, driven from
// a worker thread so that no sound start holds the window thread. The media
// player is made first, so it outlives the worker that uses it.
inline BackgroundSoundDevice& sharedAlarmPlayer() {
  static MediaPlayerSoundDevice player(platform::MediaPlayer::shared());
  static BackgroundSoundDevice device(player);
  return device;
}

}  // namespace vyk
