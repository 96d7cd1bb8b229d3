// The sky-correction, Unknown-count, record-file, read-period, alarm-suspend
// and heater members of Nimbrel on a loaded window: write → read through the
// fields, where the change handler acts before the field keeps its digits.

#include "controls/vyk_get_number.h"
#include "tests/window/nimbrel_settings_fixture.h"

using namespace vyk;
using namespace vyk::automation;
using namespace vyk::automation::test;

TEST_F(NimbrelSettings, DeviceSettingMembersWriteThroughTheirFields) {
  const WriteRead cases[] = {
      // Clamping handlers act before the cut.
      {"ReadCycle", I(5), "ReadCycle", I(10)},
      {"ReadCycle", I(120), "ReadCycle", I(60)},
      {"ReadCycle", I(30), "GetGraphCycle", I(30), 0, {Variant()}},
      {"FileSaveFrequency", I(0), "FileSaveFrequency", I(1)},
      {"FileSaveFrequency", I(5000), "FileSaveFrequency", I(500)},
      // A number too long for a field without a clamp keeps its leading
      // digits (the field's rule), sign included.
      {"NoConsecutiveUnknownReads", I(9), "NoConsecutiveUnknownReads", I(9)},
      {"NoConsecutiveUnknownReads", I(25), "NoConsecutiveUnknownReads", I(2)},
      {"NoConsecutiveRS232Errors", I(150), "NoConsecutiveRS232Errors", I(15)},
      {"TempFactorK3", I(150), "TempFactorK3", I(15)},
      {"TempFactorK1", I(1234), "TempFactorK1", I(123)},
      {"TempFactorK1", I(-5), "TempFactorK1", I(-5)},
      {"TempFactorK7", I(42), "TempFactorK7", I(42)},
      {"HeaterTempLow", I(-1234), "HeaterTempLow", I(-123)},
      {"HeaterTempHigh", I(25), "HeaterTempHigh", I(25)},
      {"HeaterDeltaLow", I(9), "HeaterDeltaLow", I(9)},
      {"HeaterDeltaHigh", I(4), "HeaterDeltaHigh", I(4)},
      {"HeaterImpTemp", I(150), "HeaterImpTemp", I(15)},
      {"HeaterImpDuration", I(60), "HeaterImpDuration", I(60)},
      {"HeaterImpCycle", I(6000), "HeaterImpCycle", I(600)},
      // The alarm-suspend box: 0, 1 or 2, nothing else.
      {"AlarmSuspendSound", I(2), "AlarmSuspendSound", I(2)},
      {"AlarmSuspendSound", I(3), "AlarmSuspendSound", I(2), kInvalidValue},
      {"AlarmSuspendSound", I(70000), "AlarmSuspendSound", I(2), kOverflow},
      {"AlarmSuspendSound", I(0), "AlarmSuspendSound", I(0)},
      // The record file: a plain name (empty included) and any folder but none.
      {"FileName", S("night"), "FileName", S("night")},
      {"FileName", S(""), "FileName", S("")},
      {"FileName", S("../night"), "FileName", S(""), kInvalidValue},
      {"FileName", S("sub\\night"), "FileName", S(""), kInvalidValue},
      {"filePath", S("/no/such/records"), "filePath", S("/no/such/records")},
      {"filePath", S(""), "filePath", S("/no/such/records"), kInvalidValue},
      // The correction switch changes no factor.
      {"TempFactorON", B(true), "TempFactorK1", I(-5)},
      {"TempFactorON", B(false), "TempFactorON", B(false)},
      {"TempFactorON", B(true), "TempFactorON", B(true)},
  };
  runTable(cases);
  EXPECT_TRUE(form->settingsModel().flag(QStringLiteral("CloudTempFactor")));
  EXPECT_FALSE(form->settingsPanel().setupDevice().CloudTempK1->isHidden());  // CloudTempSet showed the factors
}

TEST_F(NimbrelSettings, DeviceSettingsAreWrittenWhileTheFieldsAreLocked) {
  form->settingsPanel().setupDevice().RefreshPeriod->setEnabled(false);
  form->settingsPanel().setupDevice().CloudTempK2->setEnabled(false);
  const WriteRead cases[] = {
      {"ReadCycle", I(45), "ReadCycle", I(45)},
      {"TempFactorK2", I(-12), "TempFactorK2", I(-12)},
  };
  runTable(cases);
}
