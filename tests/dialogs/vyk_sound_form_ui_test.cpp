// The sound chooser on its own, with a player that only records the media
// commands: what it opens with, what OK, Clear, Cancel and the close box
// leave in the alarm box and the main window, and what Play and Stop send.

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "dialogs/vyk_sound_form.h"
#include "measure/alarm_logic.h"
#include "window/alarm_sound_device.h"
#include "platform/media_player.h"
#include "station/safety_alarms.h"
#include "window/dialog_hosts.h"
#include "settings/settings_model.h"
#include "tests/support/main_window.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/test_env.h"
#include "tests/support/wav_file.h"

using namespace vyk;

namespace {

// The chooser as the window opens it.
VykSoundForm::Host chooserHost(VykNimbrelForm& main) { return soundChooserHost(main); }

const QStringList kStopPair{QStringLiteral("stop"), QStringLiteral("close")};

struct SoundForm : ::testing::Test {
  void SetUp() override {
    sounds = QDir(test::tempRoot()).filePath(QStringLiteral("alarm sounds"));
    ASSERT_TRUE(QDir().mkpath(sounds + QStringLiteral("/more")));
    for (const char* name : {"bell.wav", "BELL2.WAV", "Siren.Mp3", "a|b.wav", "notes.txt", "more/deep.mid"}) {
      QFile f(QDir(sounds).filePath(QString::fromUtf8(name)));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
      f.write("sound");
    }
    box = main.safetyView().setupAlarm().AlarmRain[1];
  }

  QString sound(const char* name) const { return QDir(sounds).filePath(QString::fromUtf8(name)); }
  QStringList files(const VykSoundForm& d) const {
    QStringList r;
    for (int i = 0; i < d.File1->count(); ++i) r << d.File1->item(i)->text();
    return r;
  }
  static QString selected(const VykSoundForm& d) {
    const auto items = d.File1->selectedItems();
    return items.isEmpty() ? QString() : items.first()->text();
  }

  VykNimbrelForm main;
  test::RecordingSoundDevice player;
  QString sounds;
  TaggedCheckBox* box = nullptr;
};

TEST_F(SoundForm, LoadsWithItsTextsAndHoldsTheAlarmsOff) {
  ASSERT_FALSE(main.core().alarms().alarmWindowOpen());
  {
    VykSoundForm d(chooserHost(main), player);
    EXPECT_TRUE(main.core().alarms().alarmWindowOpen());
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Sound Alarm Selection"));
    EXPECT_EQ(d.File1Pattern(), QStringLiteral("*.wav;*.mp3;*.mid;*.wma"));
    const std::pair<QAbstractButton*, const char*> captions[] = {
        {d.ButtPlay, "Play"},   {d.ButtStop, "Stop"},     {d.ButtOK, "OK"},
        {d.ButtClear, "Clear"}, {d.ButtCancel, "Cancel"}, {d.CheckPlay1, "Play Continuously"}};
    for (const auto& [button, caption] : captions) EXPECT_EQ(button->text(), QString::fromLatin1(caption));
    EXPECT_TRUE(d.ButtOK->isDefault());
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_FALSE(d.windowFlags() & Qt::WindowMaximizeButtonHint);
    d.show();
    d.close();  // the close box
    EXPECT_FALSE(main.core().alarms().alarmWindowOpen());
    EXPECT_EQ(player.log(), kStopPair);
  }
}

// The lists, the path field, "Play Continuously" and the selected entry, from
// the box's reference or, without a folder in it, from LastMusicDir.
TEST_F(SoundForm, OpensAtTheReferencesFolderAndFile) {
  struct Case {
    QString tag, lastMusicDir;
    QString folder, fileName;
    bool repeat;
    QString selected;
  };
  const QString elsewhere = QDir(test::tempRoot()).filePath(QStringLiteral("gone"));
  const Case cases[] = {
      {sound("bell.wav") + QStringLiteral("|repeat"), QString(), sounds, sound("bell.wav"), true, "bell.wav"},
      {sound("bell.wav"), QString(), sounds, sound("bell.wav"), false, "bell.wav"},
      {sound("a|b.wav"), QString(), sounds, sound("a|b.wav"), false, "a|b.wav"},
      {QString(), sounds + QStringLiteral("/more"), sounds + QStringLiteral("/more"), QString(), false, QString()},
      // A name differing in letter case is not the file.
      {sound("bell2.wav"), QString(), sounds, sound("bell2.wav"), false, QString()},
      // A folder that does not exist leaves the lists where they were, and a
      // file of the same name there is not taken for the box's file.
      {elsewhere + QStringLiteral("/bell.wav|repeat"), QString(), sounds, elsewhere + QStringLiteral("/bell.wav"),
       true, QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag.toStdString());
    box->Tag = c.tag;
    main.settingsModel().setValue(QStringLiteral("LastMusicDir"), c.lastMusicDir);
    VykSoundForm d(chooserHost(main), player);
    ASSERT_TRUE(d.setDir1Path(sounds));  // where the lists were
    d.CheckPlay1->setChecked(true);      // unticked again at the opening
    d.Def_Label(box);
    EXPECT_EQ(d.Dir1Path(), c.folder);
    EXPECT_EQ(d.FileName->text(), c.fileName);
    EXPECT_EQ(d.CheckPlay1->isChecked(), c.repeat);
    EXPECT_EQ(selected(d), c.selected);
    EXPECT_EQ(box->Tag, c.tag);  // nothing written before OK
    d.close();
  }
}

TEST_F(SoundForm, ListsSoundFilesInAnyLetterCaseAndMovesBetweenFolders) {
  VykSoundForm d(chooserHost(main), player);
  ASSERT_TRUE(d.setDir1Path(sounds));
  EXPECT_EQ(files(d), (QStringList{"a|b.wav", "bell.wav", "BELL2.WAV", "Siren.Mp3"}));

  // Double-click on a sub-folder, then on a parent.
  const auto into = d.Dir1->findItems(QStringLiteral("more"), Qt::MatchEndsWith);
  ASSERT_EQ(into.size(), 1);
  d.Dir1->setCurrentItem(into.first());
  d.Dir1_DblClick();
  EXPECT_EQ(d.Dir1Path(), sounds + QStringLiteral("/more"));
  EXPECT_EQ(files(d), QStringList{"deep.mid"});
  d.Dir1->setCurrentRow(0);  // the top
  d.Dir1_DblClick();
  EXPECT_EQ(d.Dir1Path(), QStringLiteral("/"));
  EXPECT_EQ(d.Drive1->currentText(), QStringLiteral("/"));

  // A folder that cannot be listed changes nothing.
  EXPECT_FALSE(d.setDir1Path(sounds + QStringLiteral("/missing")));
  EXPECT_EQ(d.Dir1Path(), QStringLiteral("/"));

  // A click on a file puts its full path in the path field.
  ASSERT_TRUE(d.setDir1Path(sounds));
  QTest::mouseClick(d.File1->viewport(), Qt::LeftButton, {},
                    d.File1->visualItemRect(d.File1->findItems(QStringLiteral("Siren.Mp3"), Qt::MatchExactly)[0]).center());
  EXPECT_EQ(d.FileName->text(), sound("Siren.Mp3"));
  d.close();
}

// OK writes the reference and the pictures; Clear then OK empties both.
// LastMusicDir becomes the folder shown either way.
TEST_F(SoundForm, OkWritesTheReferenceAndThePictures) {
  struct Case {
    bool clear, repeat;
    QString tag;
    bool pictures;
  };
  const Case cases[] = {
      {false, true, sound("bell.wav") + QStringLiteral("|repeat"), true},
      {false, false, sound("bell.wav"), true},
      {true, true, QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tag.toStdString());
    box->Tag = sound("Siren.Mp3");
    main.safetyView().SetAlarmIcons(box, true);
    main.settingsModel().setValue(QStringLiteral("LastMusicDir"), QString());
    VykSoundForm d(chooserHost(main), player);
    d.Def_Label(box);
    d.File1->setCurrentItem(d.File1->findItems(QStringLiteral("bell.wav"), Qt::MatchExactly)[0]);
    d.CheckPlay1->setChecked(c.repeat);
    if (c.clear) QTest::mouseClick(d.ButtClear, Qt::LeftButton);
    QTest::mouseClick(d.ButtOK, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(box->Tag, c.tag);
    EXPECT_EQ(!box->icon().isNull(), c.pictures);
    EXPECT_EQ(main.settingsModel().text(QStringLiteral("LastMusicDir")), sounds);
    EXPECT_FALSE(main.core().alarms().alarmWindowOpen());
    EXPECT_FALSE(box->isChecked());  // the chooser never ticks the box
  }
}

// Cancel and the close box write nothing and stop a sound that plays.
TEST_F(SoundForm, CancelAndTheCloseBoxLeaveTheTagAndStopTheSound) {
  for (bool viaCloseBox : {false, true}) {
    SCOPED_TRACE(viaCloseBox ? "close box" : "Cancel");
    box->Tag = sound("Siren.Mp3") + QStringLiteral("|repeat");
    main.safetyView().SetAlarmIcons(box, true);
    main.settingsModel().setValue(QStringLiteral("LastMusicDir"), QStringLiteral("/before"));
    VykSoundForm d(chooserHost(main), player);
    d.Def_Label(box);
    d.File1->setCurrentItem(d.File1->findItems(QStringLiteral("bell.wav"), Qt::MatchExactly)[0]);
    QTest::mouseClick(d.ButtPlay, Qt::LeftButton);
    ASSERT_TRUE(player.isPlaying());
    player.clearLog();
    d.show();
    if (viaCloseBox)
      d.close();
    else
      QTest::mouseClick(d.ButtCancel, Qt::LeftButton);
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(player.log(), kStopPair);
    EXPECT_FALSE(player.isPlaying());
    EXPECT_EQ(box->Tag, sound("Siren.Mp3") + QStringLiteral("|repeat"));
    EXPECT_FALSE(box->icon().isNull());
    EXPECT_EQ(main.settingsModel().text(QStringLiteral("LastMusicDir")), QStringLiteral("/before"));
    EXPECT_FALSE(main.core().alarms().alarmWindowOpen());
  }
}

// Every Play first stops and closes the alias (an alarm sound too), then
// opens the file afresh and plays it from the start; a file that cannot be
// played is silence, with nothing shown.
TEST_F(SoundForm, PlayAndStopSendTheMediaCommands) {
  const QString bell = sound("bell.wav");
  const QString missing = sound("missing.wav");
  struct Case {
    const char* what;
    QString fileName;
    bool repeat;
    QString openError;
    QStringList log;
  };
  const Case cases[] = {
      {"repeating", bell, true, QString(), kStopPair + QStringList{"open " + bell, "play repeat"}},
      {"once", bell, false, QString(), kStopPair + QStringList{"open " + bell, "play"}},
      {"missing file", missing, true, QString(), kStopPair},
      {"nothing chosen", QString(), true, QString(), kStopPair},
      {"no audio output", bell, true, QStringLiteral("Sound output not available: no device"),
       kStopPair + QStringList{"open " + bell}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VykSoundForm d(chooserHost(main), player);
    d.show();
    d.FileName->setText(c.fileName);
    d.CheckPlay1->setChecked(c.repeat);
    player.setOpenError(c.openError);
    for (int round = 0; round < 2; ++round) {  // a second Play starts again
      player.clearLog();
      QTest::mouseClick(d.ButtPlay, Qt::LeftButton);
      EXPECT_EQ(player.log(), c.log);
      EXPECT_EQ(QApplication::activeModalWidget(), &d);  // no message in front
    }
    player.clearLog();
    QTest::mouseClick(d.ButtStop, Qt::LeftButton);
    EXPECT_EQ(player.log(), kStopPair);
    EXPECT_TRUE(d.isVisible());
    d.close();
  }

  // A double-click on a file chooses and plays it.
  player.setOpenError({});
  VykSoundForm d(chooserHost(main), player);
  ASSERT_TRUE(d.setDir1Path(sounds));
  player.clearLog();
  d.File1->setCurrentItem(d.File1->findItems(QStringLiteral("bell.wav"), Qt::MatchExactly)[0]);
  d.File1_DblClick();
  EXPECT_EQ(d.FileName->text(), bell);
  EXPECT_EQ(player.log(), (kStopPair + QStringList{"open " + bell, "play"}));
  d.close();
}

// Escape does nothing; Enter presses OK unless another button has the focus.
TEST_F(SoundForm, EscapeDoesNothingAndEnterPressesOk) {
  box->Tag = sound("bell.wav");
  {
    VykSoundForm d(chooserHost(main), player);
    d.Def_Label(box);
    d.show();
    QApplication::setActiveWindow(&d);
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    d.ButtPlay->setFocus();
    player.clearLog();
    QTest::keyClick(d.ButtPlay, Qt::Key_Return);
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(player.log(), (kStopPair + QStringList{"open " + sound("bell.wav"), "play"}));
    d.File1->setFocus();
    QTest::keyClick(d.File1, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
  }
  EXPECT_EQ(box->Tag, sound("bell.wav"));
}

// On a machine without an audio output the real player refuses to open the
// file; Play and Stop are then silence, with nothing shown and no crash. (No
// other test of this program opens the audio output, which would stay open.)
TEST_F(SoundForm, WithoutAudioOutputPlayIsSilence) {
  const QByteArray driver = qgetenv("SDL_AUDIODRIVER");
  qputenv("SDL_AUDIODRIVER", "vyk-no-such-audio-driver");
  {
    const QString wav = test::writeWav(QStringLiteral("tone.wav"), 1);
    platform::MediaPlayer noAudio;
    MediaPlayerSoundDevice device(noAudio);
    EXPECT_TRUE(noAudio.open(wav).startsWith(QStringLiteral("Sound output not available")));
    VykSoundForm d(chooserHost(main), device);
    d.show();
    d.FileName->setText(wav);
    d.CheckPlay1->setChecked(true);
    for (QPushButton* b : {d.ButtPlay, d.ButtPlay, d.ButtStop, d.ButtPlay}) {
      b->click();
      EXPECT_FALSE(noAudio.isOpen());
      EXPECT_EQ(QApplication::activeModalWidget(), &d);
    }
    d.ButtOK->click();
    EXPECT_FALSE(d.isVisible());
  }
  qputenv("SDL_AUDIODRIVER", driver);
}

}  // namespace
