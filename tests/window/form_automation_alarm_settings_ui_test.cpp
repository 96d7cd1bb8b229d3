// The alarm, sound and unsafe-level members of Nimbrel on a loaded window:
// a level without a sound never stays switched on, the pictures follow the
// sound, box states are 0, 1 (ticked) and 2 (greyed), and an unsafe level 2
// makes level 3 unsafe too.

#include "base/helpers.h"
#include "tests/window/nimbrel_settings_fixture.h"

using namespace vyk;
using namespace vyk::automation;
using namespace vyk::automation::test;

TEST_F(NimbrelSettings, AlarmSoundAndUnsafeLevelMembersFollowTheirRules) {
  const WriteRead cases[] = {
      // No sound: the alarm cannot be switched on.
      {"SoundClear", S(""), "AlarmClear", I(0)},
      {"AlarmClear", I(1), "AlarmClear", I(0)},
      {"SoundClear", S("/sounds/clear.wav|repeat"), "SoundClear", S("/sounds/clear.wav|repeat")},
      {"AlarmClear", I(1), "AlarmClear", I(1)},
      {"AlarmClear", I(2), "AlarmClear", I(2)},
      {"AlarmClear", I(0), "AlarmClear", I(0)},
      // An empty sound switches the alarm off; a new sound does not switch it on.
      {"SoundCloudy", S("/sounds/a.wav"), "AlarmCloudy", I(0)},
      {"AlarmCloudy", I(1), "AlarmCloudy", I(1)},
      {"SoundCloudy", S(""), "AlarmCloudy", I(0)},
      {"SoundCloudy", S("/sounds/b.wav"), "AlarmCloudy", I(0)},
      {"SoundDark", S(" "), "SoundDark", S(" ")},  // a blank is a sound
      {"AlarmDark", I(1), "AlarmDark", I(1)},
      // States other than 0, 1, 2 fail after the flash and change nothing.
      {"SoundWet", S("/sounds/wet.wav"), "SoundWet", S("/sounds/wet.wav")},
      {"AlarmWet", I(1), "AlarmWet", I(1)},
      {"AlarmWet", I(3), "AlarmWet", I(1), kInvalidValue},
      {"AlarmWet", I(70000), "AlarmWet", I(1), kOverflow},
      // Unsafe levels: level 2 forces level 3, level 1 forces nothing.
      {"SafeCloudy", I(0), "SafeCloudy", I(0)},
      {"SafeOvercast", I(0), "SafeOvercast", I(0)},
      {"SafeCloudy", I(1), "SafeOvercast", I(1)},
      {"SafeOvercast", I(0), "SafeOvercast", I(1)},
      {"SafeWet", I(0), "SafeWet", I(0)},
      {"SafeDry", I(1), "SafeWet", I(0)},
      {"SafeWindWindy", I(1), "SafeWindVWindy", I(1)},
      {"SafeRain", I(2), "SafeRain", I(2)},
      {"SafeDark", I(0), "SafeDark", I(0)},
      {"SafeDark", I(-1), "SafeDark", I(0), kInvalidValue},
      {"SafeDark", I(70000), "SafeDark", I(0), kOverflow},
  };
  runTable(cases);
  EXPECT_FALSE(form->safetyView().setupAlarm().AlarmCloud[0]->icon().isNull());  // pictures stay while the sound does
  EXPECT_FALSE(form->safetyView().setupAlarm().AlarmCloud[1]->icon().isNull());
  EXPECT_FALSE(form->safetyView().setupAlarm().AlarmDay[0]->icon().isNull());
  EXPECT_FALSE(checkBoxTicked(form->settingsPanel().unsafe().CheckRain[2]));  // greyed counts as clear
  EXPECT_TRUE(form->settingsPanel().unsafe().CheckRain[2]->checkState() == Qt::PartiallyChecked);
}

TEST_F(NimbrelSettings, AnEmptySoundRemovesTheAlarmPictures) {
  ASSERT_TRUE(put("SoundVLight", S("/sounds/v.wav")).ok());
  EXPECT_FALSE(form->safetyView().setupAlarm().AlarmDay[2]->icon().isNull());
  ASSERT_TRUE(put("SoundVLight", S("")).ok());
  EXPECT_TRUE(form->safetyView().setupAlarm().AlarmDay[2]->icon().isNull());
  ASSERT_TRUE(put("AlarmVLight", I(1)).ok());  // an alarm write without a sound removes them too
  EXPECT_TRUE(form->safetyView().setupAlarm().AlarmDay[2]->icon().isNull());
}
