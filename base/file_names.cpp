/*
 * Checks a settings file name rule by rule and returns the first problem found as readable text.
 */
#include "base/file_names.h"

namespace vyk {

QString fileNameProblem(const QString& name) {
  if (name.trimmed().isEmpty()) return QStringLiteral("no file name is set");
  if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
    return QStringLiteral("\"%1\" is a path; only a file name is allowed").arg(name);
  if (name == QLatin1String(".") || name == QLatin1String(".."))
    return QStringLiteral("\"%1\" is not a file name").arg(name);
  // Goes through UTF-16 code units and refuses only C0 controls and DEL, so a tab fails while
  // accented letters pass.
  for (QChar c : name) {
    if (c.unicode() < 0x20 || c.unicode() == 0x7F)
      return QStringLiteral("the file name \"%1\" holds a control character").arg(name);
  }
  return {};
}

}  // namespace vyk
