// Compiled, not run, by the tests "settings_*compile*" (tests/CMakeLists.txt):
// the program's code reaches a setting of the model by its handle. As it
// stands the file compiles without a warning; with VYK_MISSPELLED it names a
// setting that no row has, with VYK_BY_NAME it names a setting by its target,
// and neither compiles.

#include "settings/settings_model.h"

double cloudyThreshold(const vyk::SettingsModel& model) {
#if defined(VYK_MISSPELLED)
  return model.number(vyk::Setting::CloudLimt_1);
#elif defined(VYK_BY_NAME)
  return model.number(QStringLiteral("CloudLimit(1).Value"));
#else
  return model.number(vyk::Setting::CloudLimit_1);
#endif
}
