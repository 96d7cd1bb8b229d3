/*
 * Keeps one XDG autostart entry per name: autostartFolder and autostartEntryPath give the file's
 * place, AddRunAtLogon writes it, RemoveRunAtLogon deletes it and RunAtLogonExists checks it. The
 * command reaches the Exec line through execLineFor, and parseExecLine reads such a value back
 * into arguments the way a launcher does. applyRunAtLogon turns a tick-box change into one add or
 * remove call and reports the box state that results.
 */
#include "base/run_at_logon.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "base/helpers.h"

namespace VykRegisterKeys {

QString autostartFolder() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored just like an unset one, so the folder is always
  // absolute.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  // cleanPath removes the doubled slash of a base that ends in one, e.g. "/home/u/.config/" gives
  // "/home/u/.config/autostart".
  return QDir::cleanPath(base + QStringLiteral("/autostart"));
}

QString autostartEntryPath(const QString& name) {
  return autostartFolder() + QLatin1Char('/') + name + QStringLiteral(".desktop");
}

QString runAtLogonName() { return QStringLiteral("Vyk_Nimbrel"); }

QString runAtLogonCommand(const QString& programFolder, const QString& executablePath) {
  // Only the file name of executablePath is kept, and completeBaseName strips only the last
  // suffix: "/x/run.exe" gives "run" under programFolder, whatever folder the path names.
  const QString name = executablePath.isEmpty() ? runAtLogonName() : QFileInfo(executablePath).completeBaseName();
  return vyk::JoinPath(programFolder, name);
}

RunAtLogonOutcome applyRunAtLogon(bool ticked, const QString& name, const QString& command) {
  if (ticked) {
    if (AddRunAtLogon(name, command)) return {true, {}};
    return {false, QStringLiteral("Could not register the program to start automatically")};
  }
  if (RemoveRunAtLogon(name)) return {false, {}};
  // A failed removal reports the box as still ticked, e.g. unticking with a remove failure gives
  // {true, message}.
  return {true, QStringLiteral("Could not deregister the program to start automatically")};
}

QString execLineFor(const QString& command) {
  // Inside double quotes a launcher takes ", `, $ and \ only after a
  // backslash. The value as a whole then escapes each backslash once more,
  // and a per cent sign is doubled so that it is not a field code.
  QString quoted;
  for (QChar c : command) {
    if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
      quoted += QLatin1Char('\\');
    quoted += c;
  }
  // Worked example: c"d becomes c\"d per character, then "c\"d" once wrapped, and "c\\"d" after
  // the doubling below, which a launcher undoes in the reverse order.
  QString value = QLatin1Char('"') + quoted + QLatin1Char('"');
  value.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
  // Doubling the per cent signs comes after the backslash pass, and neither pass adds the other's
  // character, so the two replacements do not interfere.
  value.replace(QLatin1Char('%'), QStringLiteral("%%"));
  return value;
}

QStringList parseExecLine(const QString& exec) {
  // First the escapes of a string value, then the field codes, then the
  // quoting of the arguments.
  QString value;
  for (int i = 0; i < exec.size(); ++i) {
    const QChar c = exec.at(i);
    if (c != QLatin1Char('\\')) {
      value += c;
      continue;
    }
    // A backslash at the very end, or followed by any letter other than s, n, t, r or a backslash,
    // makes the whole value malformed.
    if (++i >= exec.size()) return {};
    const QChar e = exec.at(i);
    if (e == QLatin1Char('s')) value += QLatin1Char(' ');
    else if (e == QLatin1Char('n')) value += QLatin1Char('\n');
    else if (e == QLatin1Char('t')) value += QLatin1Char('\t');
    else if (e == QLatin1Char('r')) value += QLatin1Char('\r');
    else if (e == QLatin1Char('\\')) value += QLatin1Char('\\');
    else return {};
  }
  QStringList args;
  QString arg;
  bool inArg = false, inQuotes = false;
  for (int i = 0; i < value.size(); ++i) {
    const QChar c = value.at(i);
    // This test comes before the quoting test, so %% gives one literal per cent sign inside quotes
    // as well as outside.
    if (c == QLatin1Char('%')) {
      if (i + 1 < value.size() && value.at(i + 1) == QLatin1Char('%')) {
        arg += c;
        inArg = true;
        ++i;
        continue;
      }
      return {};  // a field code: none is used here
    }
    if (inQuotes) {
      if (c == QLatin1Char('"')) {
        inQuotes = false;
      } else if (c == QLatin1Char('\\')) {
        // Inside quotes a backslash takes whatever character follows literally, not only the four
        // that execLineFor escapes.
        if (++i >= value.size()) return {};
        arg += value.at(i);
      } else {
        arg += c;
      }
      continue;
    }
    if (c == QLatin1Char('"')) {
      // Setting inArg at the opening quote makes "" produce an empty argument instead of nothing.
      inQuotes = inArg = true;
    } else if (c == QLatin1Char(' ')) {
      if (inArg) args << arg;
      arg.clear();
      inArg = false;
    } else {
      arg += c;
      inArg = true;
    }
  }
  if (inQuotes) return {};
  if (inArg) args << arg;
  // An empty exec also yields an empty list, the same as a malformed one.
  return args;
}

bool AddRunAtLogon(const QString& name, const QString& command) {
  // A line break would end the value early and start a line of its own.
  for (QChar c : command)
    if (c.unicode() < 0x20) return false;
  if (!QDir().mkpath(autostartFolder())) return false;
  // QSaveFile writes to a temporary file and replaces the entry only at commit, so a failed write
  // leaves any earlier entry as it was.
  QSaveFile file(autostartEntryPath(name));
  if (!file.open(QIODevice::WriteOnly)) return false;
  const QString text = QStringLiteral("[Desktop Entry]\nType=Application\nName=") + name +
                       QStringLiteral("\nExec=") + execLineFor(command) +
                       QStringLiteral("\nTerminal=false\nX-GNOME-Autostart-enabled=true\n");
  file.write(text.toUtf8());
  // commit also fails when an earlier write failed, so the unchecked write result still reaches
  // the caller.
  return file.commit();
}

bool RemoveRunAtLogon(const QString& name) {
  const QString path = autostartEntryPath(name);
  // QFileInfo::exists follows links, so a dangling link counts as absent there; the isSymLink test
  // still sends it to QFile::remove.
  if (!QFileInfo::exists(path) && !QFileInfo(path).isSymLink()) return true;
  return QFile::remove(path);
}

bool RunAtLogonExists(const QString& name) {
  const QFileInfo info(autostartEntryPath(name));
  // isFile follows links and rules out a folder of that name.
  return info.exists() && info.isFile();
}

}  // namespace VykRegisterKeys
