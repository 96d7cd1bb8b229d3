// The main window's conversions, derived values and condition displays.

#include "shell/vyk_nimbrel_form.h"

namespace vyk {

qint32 VykNimbrelForm::SecondsSinceGoodData() { return 1000; }  // no good data yet
void VykNimbrelForm::CloudTempSet(bool show) { run.CloudTempFactor = show; }

}  // namespace vyk
