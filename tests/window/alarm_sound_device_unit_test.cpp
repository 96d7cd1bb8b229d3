/*
 * These tests drive AlarmSounder on the media-player device. start takes a file path, optionally
 * suffixed with "|repeat", and returns an empty string on success or a message for the user. tick
 * is called as the watcher timer would call it, and stop closes the shared player.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QThread>

#include "tests/support/wav_file.h"
#include "window/alarm_sound_device.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

using namespace vyk;

namespace {

using vyk::test::writeWav;

}  // namespace

TEST(AlarmSoundOnMediaPlayer, RepeatPlaysAndStopSilences) {
  MediaPlayerSoundDevice device;
  AlarmSounder sounder(device);
  const QString wav = writeWav(QStringLiteral("alarm.wav"), 0.05);
  EXPECT_EQ(sounder.start(wav + QStringLiteral("|repeat")), QString());
  EXPECT_TRUE(sounder.stopButtonVisible());
  sounder.tick();
  EXPECT_TRUE(sounder.timerArmed());
  sounder.stop();
  EXPECT_FALSE(platform::MediaPlayer::shared().isOpen());
  EXPECT_FALSE(sounder.stopButtonVisible());
}

TEST(AlarmSoundOnMediaPlayer, OnceEndsAndTheWatcherDisarms) {
  MediaPlayerSoundDevice device;
  AlarmSounder sounder(device);
  EXPECT_EQ(sounder.start(writeWav(QStringLiteral("once.wav"), 0.05)), QString());
  // Ticks as the 1 s watcher does, until the sound has ended.
  vyk::test::waitUntil([&] {
    // The condition ticks only while the watcher is armed and holds once a single play has ended
    // and disarmed it.
    if (sounder.timerArmed()) sounder.tick();
    return !sounder.timerArmed();
  });
  EXPECT_FALSE(sounder.timerArmed());
  EXPECT_FALSE(sounder.stopButtonVisible());
  sounder.stop();
}

TEST(AlarmSoundOnMediaPlayer, MissingFileIsReported) {
  MediaPlayerSoundDevice device;
  AlarmSounder sounder(device);
  const QString missing = QDir(vyk::test::tempRoot()).filePath(QStringLiteral("gone.wav"));
  // The message names only the file, while lastError holds the full path.
  EXPECT_EQ(sounder.start(missing + QStringLiteral("|repeat")),
            QStringLiteral("Alarm sound cannot be played: gone.wav"));
  EXPECT_TRUE(sounder.lastError().contains(missing));
  EXPECT_FALSE(sounder.stopButtonVisible());
}
