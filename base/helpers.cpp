/*
 * Implements the path, clock and text helpers that need no widgets; the folder check and the
 * folder creation share one trimming rule, so both treat blank paths and bare names alike.
 */
#include "base/helpers.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

#include "platform/steady_clock.h"

namespace vyk {

QString JoinPath(const QString& folder, const QString& fileName) {
  if (folder.isEmpty()) return fileName;
  if (folder.endsWith(QLatin1Char('/'))) return folder + fileName;
  return folder + QLatin1Char('/') + fileName;
}

namespace {
// The path without its one trailing "/", or nothing when the helpers treat it
// as always present (blank, or a bare name).
bool trimForLookup(QString& path) {
  // False for a blank path, or for one with no "/" once a trailing "/" is dropped: "logs/" becomes
  // "logs", a bare name.
  if (path.trimmed().isEmpty()) return false;
  if (path.endsWith(QLatin1Char('/'))) path.chop(1);
  return path.contains(QLatin1Char('/'));
}
}  // namespace

bool FolderExists(const QString& pathIn) {
  QString path = pathIn;
  if (!trimForLookup(path)) return true;
  return QFileInfo(path).isDir();
}

void CreateFolderPath(const QString& pathIn) {
  QString path = pathIn;
  if (!trimForLookup(path)) return;
  // Stops at any existing entry, a dangling link included, so mkdir never runs over it.
  if (QFileInfo::exists(path) || QFileInfo(path).isSymLink()) return;
  const QString parent = path.left(path.lastIndexOf(QLatin1Char('/')));
  if (!parent.isEmpty()) CreateFolderPath(parent);
  QDir().mkdir(path);
}

bool CheckValueToBool(int value) { return value == 1; }

double NowMilliseconds() { return platform::steadyMilliseconds(); }

double Log10(double x) { return std::log(x) / std::log(10.0); }

QString statusLineText(const QString& text) { return text.left(60); }

QString heatingLineText(const QString& text) { return QLatin1Char(' ') + text; }

}  // namespace vyk
