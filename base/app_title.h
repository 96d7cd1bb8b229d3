#pragma once
#include <QString>

namespace vyk {

// "Vyk_Nimbrel (v1.05.007)": minor with two digits, revision with three.
QString buildAppTitle(int major, int minor, int revision);

// The title of this build.
QString appTitle();

}  // namespace vyk

namespace vyk {

// The About box's version line: "Version 9.04.000" (minor with two digits,
// revision with three, the major number as it is).
QString aboutVersionText(int major, int minor, int revision);

}  // namespace vyk
