/*
 * Builds the window title and the About box's version line from one version triple, each padding
 * the minor number to two digits and the revision to three with zeros.
 */
#include "base/app_title.h"

namespace vyk {

QString buildAppTitle(int major, int minor, int revision) {
  return QStringLiteral("Vyk_Nimbrel (v%1.%2.%3)")
      .arg(major)
      .arg(minor, 2, 10, QLatin1Char('0'))
      .arg(revision, 3, 10, QLatin1Char('0'));
}

QString appTitle() { return buildAppTitle(VYK_VERSION_MAJOR, VYK_VERSION_MINOR, VYK_VERSION_REVISION); }

}  // namespace vyk

namespace vyk {

QString aboutVersionText(int major, int minor, int revision) {
  return QStringLiteral("Version %1.%2.%3")
      .arg(major)
      .arg(minor, 2, 10, QLatin1Char('0'))
      .arg(revision, 3, 10, QLatin1Char('0'));
}

}  // namespace vyk
