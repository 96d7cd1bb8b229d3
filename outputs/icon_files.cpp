/*
 * Keeps the paths of the icon file and its companion in one folder. It replaces the icon's
 * contents as a whole and deletes both files. setFolder must be called first: until then the paths
 * are empty, write refuses and remove does nothing.
 */
#include "outputs/icon_files.h"

#include <QSaveFile>

#include "base/helpers.h"
#include "base/start_files.h"

namespace vyk {

void IconFiles::setFolder(const QString& folder) {
  iconPath_ = JoinPath(folder, QStringLiteral("Vyk_Icn.ico"));
  tempIconPath_ = JoinPath(folder, QStringLiteral("Vyk_Tmp.ico"));
}

bool IconFiles::write(const QByteArray& bytes, QString* error) const {
  auto fail = [&](const QString& why) {
    // The message is prefixed with the icon path when one is set.
    if (error) *error = iconPath_.isEmpty() ? why : iconPath_ + QStringLiteral(": ") + why;
    return false;
  };
  if (iconPath_.isEmpty()) return fail(QStringLiteral("no folder for the icon file"));
  // QSaveFile writes to a temporary file and puts it in place only at commit, so a failed write
  // leaves the old icon untouched.
  QSaveFile file(iconPath_);
  if (!file.open(QIODevice::WriteOnly)) return fail(file.errorString());
  // A short write is treated as failure. cancelWriting discards the temporary file so that it is
  // never committed.
  if (file.write(bytes) != bytes.size()) {
    const QString why = file.errorString();
    file.cancelWriting();
    return fail(why);
  }
  if (!file.commit()) return fail(file.errorString());
  return true;
}

void IconFiles::remove() const {
  // Each path is deleted only if it has been set.
  if (!iconPath_.isEmpty()) VykNimbrelBas::DeleteFileIfPresent(QString(), iconPath_);
  if (!tempIconPath_.isEmpty()) VykNimbrelBas::DeleteFileIfPresent(QString(), tempIconPath_);
}

}  // namespace vyk
