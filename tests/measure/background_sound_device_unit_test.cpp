// The alarm player off the window thread: a sound start returns at once,
// whatever the audio output or the disk make the player wait for.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QObject>

#include "measure/background_sound_device.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/wait_until.h"

using namespace vyk;
using vyk::test::RecordingSoundDevice;

namespace {

// Queued failure reports reach their receiver through the event loop.
void deliverReports() { QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall); }

}  // namespace

TEST(BackgroundSoundDevice, AStartReturnsWhileTheSoundDeviceIsStillOpening) {
  RecordingSoundDevice inner;
  inner.holdOpens();
  BackgroundSoundDevice player(inner);
  AlarmSounder sounder(player);

  EXPECT_EQ(sounder.start(QStringLiteral("/sounds/bell.wav|repeat")), QString());
  ASSERT_TRUE(inner.waitUntilOpening()) << "the worker never opened the sound";
  // The start is back while the device is still opening: the sound counts as
  // playing, the watcher and the Stop Alarm button are on.
  EXPECT_TRUE(sounder.timerArmed());
  EXPECT_TRUE(sounder.stopButtonVisible());
  EXPECT_TRUE(player.isPlaying());

  inner.releaseOpens();
  player.waitIdle();
  EXPECT_EQ(inner.log(), (QStringList{QStringLiteral("stop"), QStringLiteral("close"),
                                      QStringLiteral("open /sounds/bell.wav"), QStringLiteral("play repeat")}));
  EXPECT_TRUE(player.isPlaying());

  // A sound played once ends by itself; the worker sees it (it looks every
  // 200 ms while a sound plays; the guard only stops a hang).
  inner.endSound();
  EXPECT_TRUE(vyk::test::waitUntil([&] { return !player.isPlaying(); }));
  sounder.tick();
  EXPECT_FALSE(sounder.timerArmed());
  EXPECT_FALSE(sounder.stopButtonVisible());
}

TEST(BackgroundSoundDevice, AFailedOpenIsReportedToTheReceiverAndItsPlaySkipped) {
  RecordingSoundDevice inner;
  inner.setOpenError(QStringLiteral("Sound file not found: /gone.wav"));
  BackgroundSoundDevice player(inner);
  AlarmSounder sounder(player);
  QObject receiver;
  std::vector<std::pair<quint64, QString>> reports;
  player.setFailureReceiver(&receiver, [&](quint64 ticket, const QString& why) { reports.emplace_back(ticket, why); });

  EXPECT_EQ(sounder.start(QStringLiteral("/gone.wav")), QString());
  player.waitIdle();
  deliverReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0].first, player.lastTicket());
  EXPECT_EQ(reports[0].second, QStringLiteral("Sound file not found: /gone.wav"));
  EXPECT_FALSE(inner.log().contains(QStringLiteral("play"))) << qPrintable(inner.log().join(QLatin1Char(',')));
  EXPECT_FALSE(player.isPlaying());
  // The window then tells the sounder, which falls silent with its usual text.
  EXPECT_EQ(sounder.failed(reports[0].second), QStringLiteral("Alarm sound cannot be played: gone.wav"));
  EXPECT_FALSE(sounder.timerArmed());
  EXPECT_EQ(sounder.lastError(), QStringLiteral("Sound file not found: /gone.wav"));

  // A receiver that has gone hears nothing more.
  player.clearFailureReceiver(&receiver);
  sounder.start(QStringLiteral("/gone.wav"));
  player.waitIdle();
  deliverReports();
  EXPECT_EQ(reports.size(), 1u);
}
