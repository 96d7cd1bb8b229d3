/*
 * Exercises the shared MediaPlayer with WAV files written for each test: open, play, stop and
 * close by alias, the status it reports, and the errors for files it cannot play. The player is
 * one instance for the whole process, so the fixture closes it after every test. Otherwise the
 * alias would still be taken, and the next test's open would be refused.
 */
#include <gtest/gtest.h>

#include <QDataStream>
#include <QDir>
#include <QFile>
#include <QThread>
#include <cmath>

#include "tests/support/wav_file.h"
#include "platform/media_player.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"

using vyk::platform::MediaPlayer;

namespace {

using vyk::test::writeWav;

class MediaPlayerTest : public ::testing::Test {
 protected:
  void TearDown() override { player().close(); }
  static MediaPlayer& player() { return MediaPlayer::shared(); }
};

}  // namespace

TEST_F(MediaPlayerTest, PlaysAWavAndReportsPlaying) {
  // The name holds blanks, so the path must reach the player whole.
  const QString wav = writeWav(QStringLiteral("tone with blanks.wav"), 30);
  ASSERT_EQ(player().open(wav), QString());
  QString error;
  EXPECT_EQ(player().statusMode(vyk::platform::kPlayerAlias, &error), QStringLiteral("stopped"));
  EXPECT_TRUE(error.isEmpty());
  ASSERT_EQ(player().play(vyk::platform::kPlayerAlias, true), QString());
  EXPECT_EQ(player().statusMode(), QStringLiteral("playing"));
  EXPECT_EQ(player().stop(), QString());
  EXPECT_EQ(player().statusMode(), QStringLiteral("stopped"));
  EXPECT_EQ(player().close(), QString());
  EXPECT_TRUE(player().statusMode(vyk::platform::kPlayerAlias, &error).isEmpty());
  EXPECT_FALSE(error.isEmpty());  // closed: status fails, the watcher stops
}

TEST_F(MediaPlayerTest, ASoundPlayedOnceEnds) {
  const QString wav = writeWav(QStringLiteral("short.wav"), 0.05);
  ASSERT_EQ(player().open(wav), QString());
  ASSERT_EQ(player().play(), QString());
  QString mode;
  // Polls the status until it leaves playing, then checks that the sound ended as stopped and not
  // in some other mode.
  vyk::test::waitUntil([&] {
    mode = player().statusMode();
    return mode != QLatin1String("playing");
  });
  EXPECT_EQ(mode, QStringLiteral("stopped"));
  EXPECT_TRUE(player().isOpen());  // stays open until stop or close
}

TEST_F(MediaPlayerTest, UnplayableFilesGiveAnErrorNamingTheFile) {
  // Each row gives a file and the reason its error must state: a file that does not exist is not
  // found, while a bad header, plain bytes or an empty file cannot be played.
  struct Row {
    const char* name;
    bool create;
    QByteArray content;
    const char* reason;
  } rows[] = {
      {"missing.wav", false, {}, "not found"},
      {"garbage.wav", true, QByteArray("RIFF\x10\x00\x00\x00WAVEjunkjunkjunkjunk", 24), "cannot be played"},
      {"noise.wav", true, QByteArray(1000, '\x5a'), "cannot be played"},
      {"empty.wav", true, QByteArray(), "cannot be played"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    QString path = QDir(vyk::test::tempRoot()).filePath(QString::fromLatin1(r.name));
    if (r.create) vyk::test::writeFile(path, r.content);
    const QString error = player().open(path);
    EXPECT_TRUE(error.contains(path)) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(r.reason))) << error.toStdString();
    EXPECT_FALSE(player().isOpen());
    // After a failed open nothing is open, so playing fails as well.
    EXPECT_FALSE(player().play().isEmpty());
  }
  const QString folder = vyk::test::tempRoot();
  // A folder path is refused too.
  EXPECT_FALSE(player().open(folder).isEmpty());
}

TEST_F(MediaPlayerTest, OneAliasOneSound) {
  const QString a = writeWav(QStringLiteral("a.wav"), 30);
  const QString b = writeWav(QStringLiteral("b.wav"), 30);
  ASSERT_EQ(player().open(a), QString());
  EXPECT_FALSE(player().open(b).isEmpty());  // the alias is in use
  EXPECT_EQ(player().openedPath(), a);
  // One sound at a time: a second alias is refused while a is open, and stopping an alias that was
  // never opened fails.
  EXPECT_FALSE(player().open(b, QStringLiteral("OtherAlias")).isEmpty());
  EXPECT_FALSE(player().stop(QStringLiteral("OtherAlias")).isEmpty());
  // Stop and close first, as the alarms and the chooser do.
  player().stop();
  player().close();
  EXPECT_EQ(player().open(b), QString());
}
