/*
 * Keeps the ProgID's section in the automation registration settings. registerClass writes the
 * section's five values in one setValues call. unregisterClass scans every section and removes, in
 * one call, each one whose library value names the same file as the given path. Both report a
 * settings failure through finish, which copies the tree's last error.
 */
#include "clarity_adapter/registration.h"

#include "automation/bus_create_object.h"
#include "clarity_adapter/cloud_sensor_library.h"
#include "platform/settings_tree.h"

#include <QFileInfo>

namespace vyk::clarity {

namespace {

platform::SettingsTree registrations() {
  return platform::SettingsTree(QString::fromLatin1(automation::kRegistrationApplication));
}

// One file, however its path is written (links and ".." resolved when it
// exists).
QString sameFileKey(const QString& path) {
  // canonicalFilePath is empty for a file that does not exist, so a deleted library still matches
  // by its absolute path; for existing files, "/opt/x/../lib.so" and "/opt/lib.so" give the same
  // key.
  const QFileInfo info(path);
  const QString canonical = info.canonicalFilePath();
  return canonical.isEmpty() ? info.absoluteFilePath() : canonical;
}

bool finish(bool ok, const platform::SettingsTree& tree, QString* error) {
  // The error is written only on failure, and only when a place for it was given.
  if (!ok && error) *error = tree.lastError();
  return ok;
}

}  // namespace

bool registerClass(const QString& libraryPath, QString* error) {
  platform::SettingsTree tree = registrations();
  const QString section = QString::fromLatin1(kProgId);
  // With the header's numbers, this gives "53.0".
  const QString version = QStringLiteral("%1.%2").arg(kVersionMajor).arg(kVersionMinor);
  const bool ok = tree.setValues({
      {section, QString::fromLatin1(automation::kRegistrationClassId), QString::fromLatin1(kClassGuid)},
      {section, QString::fromLatin1(automation::kRegistrationLibrary), QFileInfo(libraryPath).absoluteFilePath()},
      {section, QStringLiteral("ThreadingModel"), QString::fromLatin1(kThreadingModel)},
      {section, QStringLiteral("TypeLib"), QString::fromLatin1(kLibraryGuid)},
      {section, QStringLiteral("Version"), version},
  });
  return finish(ok, tree, error);
}

bool unregisterClass(const QString& libraryPath, QString* error) {
  platform::SettingsTree tree = registrations();
  const QString mine = sameFileKey(libraryPath);
  QStringList ours;
  for (const QString& section : tree.sections()) {
    const auto library = tree.value(section, QString::fromLatin1(automation::kRegistrationLibrary));
    // Sections without a library value are skipped; any ProgID pointing at this file is removed,
    // not just kProgId.
    if (library && sameFileKey(*library) == mine) ours << section;
  }
  // Nothing to remove counts as success, with nothing written.
  if (ours.isEmpty()) return true;
  return finish(tree.removeSections(ours), tree, error);
}

}  // namespace vyk::clarity
