/*
 * Tests the measurement side's alarm rules as plain functions. It covers sound references with a
 * trailing "|repeat" and their written form, alarm codes, which ticked alarm is chosen and when a
 * sounding one is released, the choice of safety script, and the sound chooser's preset and file
 * filter. AlarmSounder is driven against RecordingSoundDevice, whose log entries ("stop", "close",
 * "open <path>", "play repeat") show the order of device calls. AlarmChoiceInputs are built by
 * tickedAlarms and then changed one field at a time.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "measure/alarm_logic.h"
#include "tests/support/recording_sound_device.h"

using namespace vyk;

// Only an exact, lowercase trailing "|repeat" is split off; everything else, including other bars,
// stays in the path. So "|repeat" alone gives an empty path that repeats.
TEST(SoundReference, PathIsTheTextBeforeTheLastBar) {
  struct Row {
    const char* ref;
    const char* path;
    bool repeat;
  } rows[] = {
      {"", "", false},
      {"/snd/alarm.wav", "/snd/alarm.wav", false},
      {"/snd/alarm.wav|repeat", "/snd/alarm.wav", true},
      // Only a trailing "|repeat" marks a repeating sound: a file name may
      // hold "|" itself.
      {"/snd/alarm.wav|", "/snd/alarm.wav|", false},
      {"/snd/with blanks/a b.wav|anything", "/snd/with blanks/a b.wav|anything", false},
      {"/snd/a|b.wav|repeat", "/snd/a|b.wav", true},
      {"/snd/a|b.wav", "/snd/a|b.wav", false},
      {"/snd/a|repeat.wav", "/snd/a|repeat.wav", false},
      {"/snd/a.wav|repeat|repeat", "/snd/a.wav|repeat", true},
      {"/snd/a.wav|REPEAT", "/snd/a.wav|REPEAT", false},
      {"|repeat", "", true},
  };
  for (const Row& r : rows) {
    const SoundReference s = parseSoundReference(QString::fromUtf8(r.ref));
    EXPECT_EQ(s.path, QString::fromUtf8(r.path)) << r.ref;
    EXPECT_EQ(s.repeat, r.repeat) << r.ref;
  }
  for (const Row& r : rows) {
    // Written back, a reference reads the same.
    const SoundReference s = parseSoundReference(QString::fromUtf8(r.ref));
    // An empty path writes back as empty text even when repeat was set. That is why "|repeat" does
    // not read back the same.
    EXPECT_EQ(soundReferenceText(s.path, s.repeat), s.path.isEmpty() ? QString() : QString::fromUtf8(r.ref)) << r.ref;
  }
  EXPECT_FALSE(alarmBoxMayStayTicked(QString()));
  EXPECT_TRUE(alarmBoxMayStayTicked(QStringLiteral("/a.wav")));
}

// The code is the magnitude's letter followed by the level index.
TEST(AlarmCodes, Letters) {
  EXPECT_EQ(alarmCode(AlarmMagnitude::Cloud, 0), QStringLiteral("C0"));
  EXPECT_EQ(alarmCode(AlarmMagnitude::Rain, 1), QStringLiteral("R1"));
  EXPECT_EQ(alarmCode(AlarmMagnitude::Wind, 2), QStringLiteral("W2"));
  EXPECT_EQ(alarmCode(AlarmMagnitude::Day, 2), QStringLiteral("D2"));
}

namespace {

// An anemometer present, the levels of cloud, rain, wind and light, the cloud
// alarm delay's counters, and every alarm box ticked with the sound that
// `sound` names for its level index.
AlarmChoiceInputs tickedAlarms(long cloud, long rain, long wind, long day, std::array<bool, 3> cloudCounts,
                               QString (*sound)(int)) {
  AlarmChoiceInputs in;
  in.isWindPresent = true;
  in.cloudLevel = cloud;
  in.rainLevel = rain;
  in.windLevel = wind;
  in.dayLevel = day;
  in.cloudCounts = cloudCounts;
  // Every box, for all four magnitudes, is ticked with sound(i) for level index i.
  for (auto* boxes : {&in.alarmCloud, &in.alarmRain, &in.alarmWind, &in.alarmDay})
    for (int i = 0; i < 3; ++i) (*boxes)[static_cast<std::size_t>(i)] = AlarmBox{true, sound(i)};
  return in;
}

}  // namespace

// The order is cloud, rain, wind, then day. Cloud follows the true entry of cloudCounts, C1 here.
// Rain level 3 gives R2, wind level 1 gives W0 and day level 1 gives D0, each only where the box
// is ticked and the check allows it.
TEST(AlarmChoice, OrderAndConditions) {
  AlarmChoiceInputs in =
      tickedAlarms(2, 3, 1, 1, {false, true, false}, [](int i) { return QStringLiteral("s%1").arg(i); });
  in.checkCloud = in.checkRain = in.checkWind = in.checkDay = {true, true, true};

  EXPECT_EQ(chooseAlarm(in)->code, QStringLiteral("C1"));
  in.cloudCounts[1] = false;  // held back by the cloud alarm delay
  EXPECT_EQ(chooseAlarm(in)->code, QStringLiteral("R2"));
  EXPECT_EQ(chooseAlarm(in)->soundRef, QStringLiteral("s2"));
  in.checkRain[2] = false;  // level not unsafe: no alarm for it
  EXPECT_EQ(chooseAlarm(in)->code, QStringLiteral("W0"));
  in.isWindPresent = false;
  EXPECT_EQ(chooseAlarm(in)->code, QStringLiteral("D0"));
  in.alarmDay[0].ticked = false;
  EXPECT_FALSE(chooseAlarm(in).has_value());
}

// With the base inputs, C2, R1, W1 and D0 all hold. An alarm is released when its box is unticked
// or its level or cloud counter moves away. Wind is not released while there is no anemometer, and
// an empty sounding code is never released.
TEST(AlarmRelease, Table) {
  const AlarmChoiceInputs base = tickedAlarms(3, 2, 2, 1, {false, false, true}, [](int) { return QStringLiteral("x"); });

  struct Row {
    const char* name;
    const char* sounding;
    const char* selected;
    void (*change)(AlarmChoiceInputs&);
    bool released;
  } rows[] = {
      {"cloud holds", "C2", "C2", [](AlarmChoiceInputs&) {}, false},
      {"cloud box off", "C2", "C2", [](AlarmChoiceInputs& i) { i.alarmCloud[2].ticked = false; }, true},
      {"cloud level gone", "C2", "C2", [](AlarmChoiceInputs& i) { i.cloudCounts = {false, true, false}; }, true},
      {"rain holds", "R1", "R1", [](AlarmChoiceInputs&) {}, false},
      {"rain level gone", "R1", "R1", [](AlarmChoiceInputs& i) { i.rainLevel = 3; }, true},
      {"rain box off", "R1", "R1", [](AlarmChoiceInputs& i) { i.alarmRain[1].ticked = false; }, true},
      {"wind level gone", "W1", "W1", [](AlarmChoiceInputs& i) { i.windLevel = 1; }, true},
      {"wind, no anemometer", "W1", "W1",
       [](AlarmChoiceInputs& i) {
         i.windLevel = 1;
         i.isWindPresent = false;
       },
       false},
      {"light holds", "D0", "D0", [](AlarmChoiceInputs&) {}, false},
      {"light gone", "D0", "D0", [](AlarmChoiceInputs& i) { i.dayLevel = 2; }, true},
      {"nothing sounding", "", "", [](AlarmChoiceInputs&) {}, false},
  };
  for (const Row& r : rows) {
    AlarmChoiceInputs in = base;
    r.change(in);
    EXPECT_EQ(alarmReleased(in, QString::fromLatin1(r.sounding), QString::fromLatin1(r.selected)), r.released)
        << r.name;
  }
}

using test::RecordingSoundDevice;

TEST(AlarmSounder, StartStopAndWatcher) {
  RecordingSoundDevice dev;
  AlarmSounder sounder(dev);
  EXPECT_TRUE(sounder.start(QStringLiteral("/snd/a b.wav|repeat")).isEmpty());
  // Starting always stops and closes the device first. It then opens the path without "|repeat"
  // and plays with repeat.
  EXPECT_EQ(dev.log(), (QStringList{"stop", "close", "open /snd/a b.wav", "play repeat"}));
  EXPECT_TRUE(sounder.timerArmed());
  EXPECT_TRUE(sounder.stopButtonVisible());
  sounder.tick();
  EXPECT_TRUE(sounder.stopButtonVisible());  // still playing

  dev.endSound();  // a sound played once has ended
  // While a sound plays, each tick keeps the stop button. Once the sound has ended, the next tick
  // disarms the timer and hides the button.
  sounder.tick();
  EXPECT_FALSE(sounder.timerArmed());
  EXPECT_FALSE(sounder.stopButtonVisible());

  dev.clearLog();
  sounder.stop();
  EXPECT_EQ(dev.log(), (QStringList{"stop", "close"}));
}

// A failed open leaves nothing playing, not even the earlier sound. The status names only the
// file, while lastError keeps the device's full message.
TEST(AlarmSounder, UnplayableFileIsReportedAndLeavesSilence) {
  RecordingSoundDevice dev;
  AlarmSounder sounder(dev);
  sounder.start(QStringLiteral("/snd/ok.wav"));
  dev.setOpenError(QStringLiteral("Sound file not found: /snd/gone.wav"));
  const QString status = sounder.start(QStringLiteral("/snd/gone.wav|repeat"));
  EXPECT_EQ(status, QStringLiteral("Alarm sound cannot be played: gone.wav"));
  EXPECT_EQ(sounder.lastError(), dev.openError());
  EXPECT_FALSE(dev.isPlaying());  // the earlier sound was stopped
  EXPECT_FALSE(sounder.timerArmed());
  EXPECT_FALSE(sounder.stopButtonVisible());
}

// An empty reference still stops and closes the device but opens nothing, and it returns no
// status.
TEST(AlarmSounder, EmptyReferenceIsSilenceWithoutError) {
  RecordingSoundDevice dev;
  AlarmSounder sounder(dev);
  EXPECT_TRUE(sounder.start(QString()).isEmpty());
  EXPECT_EQ(dev.log(), (QStringList{"stop", "close"}));
  EXPECT_FALSE(sounder.stopButtonVisible());
}

// The folder and file are joined with one "/" whether or not the folder ends in one. A blank name
// gives neither a path nor an error. Names that hold "..", "/" or "\" are refused, even with
// blanks around them, and the error quotes the name.
TEST(SafetyScript, Choice) {
  SafetyScriptSettings s{QStringLiteral("park.sh"), QStringLiteral("/obs/scripts"), QStringLiteral("open it.sh"),
                         QStringLiteral("/obs/scripts/")};
  EXPECT_EQ(safetyScriptPath(true, s).path, QStringLiteral("/obs/scripts/park.sh"));
  EXPECT_EQ(safetyScriptPath(false, s).path, QStringLiteral("/obs/scripts/open it.sh"));

  s.fileUnsafe = QStringLiteral("   ");
  EXPECT_TRUE(safetyScriptPath(true, s).path.isEmpty());
  EXPECT_TRUE(safetyScriptPath(true, s).error.isEmpty());

  for (const char* bad : {"../evil.sh", "sub/park.sh", "..", "a\\b.sh", " .. "}) {
    s.fileUnsafe = QString::fromLatin1(bad);
    const SafetyScriptChoice c = safetyScriptPath(true, s);
    EXPECT_TRUE(c.path.isEmpty()) << bad;
    EXPECT_TRUE(c.error.contains(QString::fromLatin1(bad))) << bad;
  }
}

// What the sound chooser opens with for a box's reference: the folder of the
// lists (empty: they stay where they are), the path field, "Play
// Continuously" and the file list entry to select.
TEST(SoundChooserPreset, FromTheReferenceOrTheLastFolder) {
  // The folder is the directory of the reference's path ("/" for "/bell.wav"). It falls back to
  // lastMusicDir when the path has no directory or is empty. select is the path's last part, and
  // "|repeat" is handled as in parseSoundReference.
  struct Row {
    const char* tag;
    const char* lastMusicDir;
    const char* folder;
    const char* fileName;
    bool repeat;
    const char* select;
  } rows[] = {
      {"/snd/bell.wav|repeat", "/media/alarms", "/snd", "/snd/bell.wav", true, "bell.wav"},
      {"/snd/bell.wav", "", "/snd", "/snd/bell.wav", false, "bell.wav"},
      {"", "/media/alarms", "/media/alarms", "", false, ""},
      {"", "", "", "", false, ""},
      {"/snd/a|b.wav", "", "/snd", "/snd/a|b.wav", false, "a|b.wav"},
      {"/snd/a|b.wav|repeat", "", "/snd", "/snd/a|b.wav", true, "a|b.wav"},
      {"/snd/x|y/bell.wav|", "", "/snd/x|y", "/snd/x|y/bell.wav|", false, "bell.wav|"},
      {"/bell.wav", "/media", "/", "/bell.wav", false, "bell.wav"},
      {"bell.wav", "/media", "/media", "bell.wav", false, "bell.wav"},
      {"|repeat", "/media", "/media", "", true, ""},
  };
  for (const Row& r : rows) {
    const SoundChooserPreset p = soundChooserPreset(QString::fromUtf8(r.tag), QString::fromUtf8(r.lastMusicDir));
    EXPECT_EQ(p.folder, QString::fromUtf8(r.folder)) << r.tag;
    EXPECT_EQ(p.fileName, QString::fromUtf8(r.fileName)) << r.tag;
    EXPECT_EQ(p.repeat, r.repeat) << r.tag;
    EXPECT_EQ(p.select, QString::fromUtf8(r.select)) << r.tag;
  }
}

// The chooser's file list: the four patterns, extensions in any letter case.
TEST(SoundFilePattern, ExtensionsInAnyCase) {
  // Names without a dot before the extension ("wav", "mp3") or with a trailing ".txt" do not
  // match. "x.ogg" is outside the default four.
  const QStringList names{"bell.wav", "BELL.WAV", "Siren.Mp3", "tune.mid", "old.wma", "a b|c.wav", "x.ogg",
                          "wav",      "a.wav.txt", "notes.txt", "a[1].wav", "mp3"};
  EXPECT_EQ(filesMatchingPattern(names, QString::fromLatin1(kSoundFilePattern)),
            (QStringList{"bell.wav", "BELL.WAV", "Siren.Mp3", "tune.mid", "old.wma", "a b|c.wav", "a[1].wav"}));
  EXPECT_EQ(QString::fromLatin1(kSoundFilePattern), QStringLiteral("*.wav;*.mp3;*.mid;*.wma"));
  // Blanks around entries and empty entries are ignored. Matches keep the order of names, and an
  // empty pattern matches nothing.
  EXPECT_EQ(filesMatchingPattern(names, QStringLiteral(" *.OGG ; ;tune.*")), (QStringList{"tune.mid", "x.ogg"}));
  EXPECT_TRUE(filesMatchingPattern(names, QString()).isEmpty());
}
