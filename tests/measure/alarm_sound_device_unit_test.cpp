/*
 * Drives an AlarmSounder over the real MediaPlayerSoundDevice, with short WAV files written by
 * writeWav. A spec ending in "|repeat" keeps the watcher armed until stop closes the shared media
 * player and hides the Stop Alarm button. A spec without it ends by itself, and tick then disarms
 * the watcher. A missing file returns a short message naming only the file, while lastError keeps
 * the full path.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QThread>

#include "tests/support/wav_file.h"
#include "measure/alarm_sound_device.h"
#include "tests/support/test_env.h"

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
  // At most 500 polls of 20 ms, about 10 s, and the loop ends as soon as a tick finds the sound
  // over, so a sound that never ends cannot hang the test.
  for (int i = 0; i < 500 && sounder.timerArmed(); ++i) {  // bounded poll, as the 1 s watcher
    QThread::msleep(20);
    sounder.tick();
  }
  EXPECT_FALSE(sounder.timerArmed());
  EXPECT_FALSE(sounder.stopButtonVisible());
  sounder.stop();
}

TEST(AlarmSoundOnMediaPlayer, MissingFileIsReported) {
  MediaPlayerSoundDevice device;
  AlarmSounder sounder(device);
  const QString missing = QDir(vyk::test::tempRoot()).filePath(QStringLiteral("gone.wav"));
  EXPECT_EQ(sounder.start(missing + QStringLiteral("|repeat")),
            QStringLiteral("Alarm sound cannot be played: gone.wav"));
  EXPECT_TRUE(sounder.lastError().contains(missing));
  EXPECT_FALSE(sounder.stopButtonVisible());
}
