/*
 * Builds and writes the activation file for a bus name. The folder and the path come from the
 * user's writable data location. The text comes from the name and the quoted program path.
 * writeBusServiceFile checks the text first, then makes the folder, then writes the file
 * atomically.
 */
#include "automation/bus_service_file.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "platform/atomic_file.h"

namespace vyk::automation {

QString busServiceFolder() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/dbus-1/services");
}

QString busServiceFilePath(const QString& busName) {
  return busServiceFolder() + QLatin1Char('/') + busName + QStringLiteral(".service");
}

QString busServiceFileText(const QString& busName, const QString& executable) {
  // A relative path or one with a line break gives empty text, and writeBusServiceFile takes empty
  // text as a refusal.
  if (!QFileInfo(executable).isAbsolute() || executable.contains(QLatin1Char('\n')) ||
      executable.contains(QLatin1Char('\r')))
    return {};
  // The bus splits Exec like a shell: inside double quotes a backslash
  // escapes "\", '"', "$" and "`".
  QString quoted;
  for (const QChar c : executable) {
    // Example: for the path /opt/my app/run$1 the result reads Exec="/opt/my app/run\$1", and the
    // blank needs no escape inside the quotes.
    if (c == QLatin1Char('\\') || c == QLatin1Char('"') || c == QLatin1Char('$') || c == QLatin1Char('`'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  return QStringLiteral("[D-BUS Service]\nName=%1\nExec=\"%2\"\n").arg(busName, quoted);
}

bool writeBusServiceFile(const QString& busName, const QString& executable, QString* error) {
  const QString text = busServiceFileText(busName, executable);
  if (text.isEmpty()) {
    if (error) *error = QStringLiteral("cannot start \"%1\" from the bus: not an absolute path on one line").arg(executable);
    return false;
  }
  const QString folder = busServiceFolder();
  // mkpath also succeeds when the folder already exists, so only a failure to make it stops here.
  if (!QDir().mkpath(folder)) {
    if (error) *error = QStringLiteral("cannot make the folder %1").arg(folder);
    return false;
  }
  return platform::writeFileAtomically(busServiceFilePath(busName), text.toUtf8(), error);
}

}  // namespace vyk::automation
