// The main window's record file and files for other programs.

#include "shell/vyk_nimbrel_form.h"

namespace vyk {

void VykNimbrelForm::Record_DebugInfo(const QString&) {}
void VykNimbrelForm::Record_Start(bool) {}
void VykNimbrelForm::Record_Stop() {}

}  // namespace vyk

namespace vyk {
void VykNimbrelForm::WriteRecordLine() {}
void VykNimbrelForm::WriteOutputFiles() {}
void VykNimbrelForm::buildOutputsControls() {}
}  // namespace vyk
