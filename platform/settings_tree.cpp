#include "platform/settings_tree.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QStandardPaths>
#include <QTextStream>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>

#include "platform/atomic_file.h"

namespace vyk::platform {

// Reading and writing the INI text. Values that would not survive a plain
// "Key=Value" line (blanks at either end, a leading quote, control characters,
// a backslash) are written in double quotes with C-style escapes.
class SettingsTreeFile {
 public:
  static bool needsQuotes(const QString& v) {
    if (v.isEmpty()) return false;
    if (v.front().isSpace() || v.back().isSpace() || v.front() == QLatin1Char('"')) return true;
    for (QChar c : v) {
      if (c.unicode() < 0x20 || c.unicode() == 0x7f || c == QLatin1Char('\\')) return true;
    }
    return false;
  }

  static QString quote(const QString& v) {
    if (!needsQuotes(v)) return v;
    QString out = QStringLiteral("\"");
    for (QChar c : v) {
      switch (c.unicode()) {
        case '\\': out += QStringLiteral("\\\\"); break;
        case '"': out += QStringLiteral("\\\""); break;
        case '\n': out += QStringLiteral("\\n"); break;
        case '\r': out += QStringLiteral("\\r"); break;
        case '\t': out += QStringLiteral("\\t"); break;
        default:
          if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
          else
            out += c;
      }
    }
    out += QLatin1Char('"');
    return out;
  }

  // Undoes quote(); false for a quoted text that is not well formed.
  static bool unquote(const QString& raw, QString* out, QString* why) {
    if (!raw.startsWith(QLatin1Char('"'))) {
      *out = raw;
      return true;
    }
    QString v;
    int i = 1;
    for (; i < raw.size(); ++i) {
      const QChar c = raw[i];
      if (c == QLatin1Char('"')) break;
      if (c != QLatin1Char('\\')) {
        v += c;
        continue;
      }
      if (++i >= raw.size()) break;
      switch (raw[i].unicode()) {
        case '\\': v += QLatin1Char('\\'); break;
        case '"': v += QLatin1Char('"'); break;
        case 'n': v += QLatin1Char('\n'); break;
        case 'r': v += QLatin1Char('\r'); break;
        case 't': v += QLatin1Char('\t'); break;
        case 'x': {
          bool ok = false;
          const int code = raw.mid(i + 1, 2).toInt(&ok, 16);
          if (!ok || i + 2 >= raw.size()) {
            *why = QStringLiteral("bad \\x escape");
            return false;
          }
          v += QChar(code);
          i += 2;
          break;
        }
        default:
          *why = QStringLiteral("unknown escape \\%1").arg(raw[i]);
          return false;
      }
    }
    if (i >= raw.size()) {
      *why = QStringLiteral("missing closing quote");
      return false;
    }
    if (!raw.mid(i + 1).trimmed().isEmpty()) {
      *why = QStringLiteral("text after the closing quote");
      return false;
    }
    *out = v;
    return true;
  }

  static void parse(SettingsTree& t, const QString& path, const QByteArray& data) {
    t.tree_.clear();
    t.problems_.clear();
    const QStringList lines = QString::fromUtf8(data).split(QLatin1Char('\n'));
    SettingsTree::Section* current = nullptr;
    for (int n = 0; n < lines.size(); ++n) {
      QString line = lines[n];
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      const QString trimmed = line.trimmed();
      auto problem = [&](const QString& why) {
        t.problems_ << QStringLiteral("%1:%2: %3").arg(path).arg(n + 1).arg(why);
      };
      if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        continue;
      if (trimmed.startsWith(QLatin1Char('['))) {
        if (!trimmed.endsWith(QLatin1Char(']')) || trimmed.size() < 3) {
          problem(QStringLiteral("section header is not of the form [Name]"));
          current = nullptr;
          continue;
        }
        const QString name = trimmed.mid(1, trimmed.size() - 2).trimmed();
        current = findOrAdd(t, name);
        continue;
      }
      const int eq = line.indexOf(QLatin1Char('='));
      if (eq <= 0 || line.left(eq).trimmed().isEmpty()) {
        problem(QStringLiteral("line is not of the form Key=Value"));
        continue;
      }
      if (!current) {
        problem(QStringLiteral("value outside any [Section]"));
        continue;
      }
      const QString key = line.left(eq).trimmed();
      QString value, why;
      if (!unquote(line.mid(eq + 1).trimmed(), &value, &why)) {
        problem(why);
        continue;
      }
      put(*current, key, value);
    }
  }

  static QByteArray serialise(const SettingsTree& t) {
    QString out;
    bool first = true;
    for (const auto& s : t.tree_) {
      if (!first) out += QLatin1Char('\n');
      first = false;
      out += QLatin1Char('[') + s.name + QStringLiteral("]\n");
      for (const auto& [k, v] : s.values) out += k + QLatin1Char('=') + quote(v) + QLatin1Char('\n');
    }
    return out.toUtf8();
  }

  static SettingsTree::Section* find(SettingsTree& t, const QString& name) {
    for (auto& s : t.tree_)
      if (s.name.compare(name, Qt::CaseInsensitive) == 0) return &s;
    return nullptr;
  }

  static SettingsTree::Section* findOrAdd(SettingsTree& t, const QString& name) {
    if (auto* s = find(t, name)) return s;
    t.tree_.append(SettingsTree::Section{name, {}});
    return &t.tree_.last();
  }

  static void put(SettingsTree::Section& s, const QString& key, const QString& value) {
    for (auto& kv : s.values) {
      if (kv.first.compare(key, Qt::CaseInsensitive) == 0) {
        kv.second = value;
        return;
      }
    }
    s.values.append({key, value});
  }
};

namespace {
bool validName(const QString& n) {
  if (n.trimmed().isEmpty() || n != n.trimmed()) return false;
  for (QChar c : n)
    if (c.unicode() < 0x20 || c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']')) return false;
  return true;
}
}  // namespace

SettingsTree::SettingsTree(QString application) : application_(std::move(application)) { reload(); }

QString SettingsTree::configFolder() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  return QDir::cleanPath(base + QStringLiteral("/Vyk"));
}

QString SettingsTree::filePath() const { return configFolder() + QLatin1Char('/') + application_ + QStringLiteral(".ini"); }

void SettingsTree::reload() {
  QFile f(filePath());
  if (!f.exists()) {
    tree_.clear();
    problems_.clear();
    return;
  }
  if (!f.open(QIODevice::ReadOnly)) {
    problems_ = QStringList{QStringLiteral("%1: cannot be read: %2").arg(filePath(), f.errorString())};
    return;
  }
  SettingsTreeFile::parse(*this, filePath(), f.readAll());
}

std::optional<QString> SettingsTree::value(const QString& section, const QString& key) const {
  for (const auto& s : tree_) {
    if (s.name.compare(section, Qt::CaseInsensitive) != 0) continue;
    for (const auto& [k, v] : s.values)
      if (k.compare(key, Qt::CaseInsensitive) == 0) return v;
  }
  return std::nullopt;
}

QStringList SettingsTree::sections() const {
  QStringList out;
  for (const auto& s : tree_) out << s.name;
  return out;
}

QStringList SettingsTree::keys(const QString& section) const {
  QStringList out;
  for (const auto& s : tree_)
    if (s.name.compare(section, Qt::CaseInsensitive) == 0)
      for (const auto& kv : s.values) out << kv.first;
  return out;
}

namespace {
// Runs change on a freshly read tree under the application's lock file, then
// writes the result atomically when change reports that it changed anything.
// Used by every change.
template <typename Change>
bool lockedChange(SettingsTree& tree, QString& lastError, Change&& change, bool deleteFile = false) {
  const QString path = tree.filePath();
  const QString folder = QFileInfo(path).absolutePath();
  if (!QDir().mkpath(folder)) {
    lastError = QStringLiteral("%1: the settings folder cannot be created").arg(folder);
    return false;
  }
  QLockFile lock(path + QStringLiteral(".lock"));
  lock.setStaleLockTime(30000);
  if (!lock.tryLock(10000)) {
    lastError = QStringLiteral("%1: the settings file is locked by another program").arg(path);
    return false;
  }
  tree.reload();
  if (deleteFile) {
    QFile file(path);
    if (file.exists() && !file.remove()) {
      lastError = QStringLiteral("%1: cannot be deleted: %2").arg(path, file.errorString());
      return false;
    }
    tree.reload();
    lastError.clear();
    return true;
  }
  if (!change()) {
    lastError.clear();
    return true;
  }
  QString error;
  if (!writeFileAtomically(path, SettingsTreeFile::serialise(tree), &error)) {
    lastError = error;
    tree.reload();
    return false;
  }
  lastError.clear();
  return true;
}

// For a removal: whether the settings file is there to remove from. A file
// that is simply missing holds nothing (and nothing is made); a path that
// cannot be followed (a plain file where a folder should be, no right to
// look) is an error, so that a caller never takes it for "removed".
enum class Stored { Yes, No, Unknown };
Stored storedFile(const QString& path, QString& lastError) {
  struct stat info {};
  if (::stat(QFile::encodeName(path).constData(), &info) == 0) return Stored::Yes;
  if (errno == ENOENT) return Stored::No;
  lastError = QStringLiteral("%1: cannot be reached: %2").arg(path, QString::fromLocal8Bit(std::strerror(errno)));
  return Stored::Unknown;
}
}  // namespace

bool SettingsTree::setValue(const QString& section, const QString& key, const QString& value) {
  return setValues({Entry{section, key, value}});
}

bool SettingsTree::setValues(const QList<Entry>& entries) {
  for (const auto& e : entries) {
    if (!validName(e.section) || !validName(e.key)) {
      lastError_ = QStringLiteral("invalid settings name [%1] %2").arg(e.section, e.key);
      return false;
    }
  }
  return lockedChange(*this, lastError_, [&] {
    for (const auto& e : entries) SettingsTreeFile::put(*SettingsTreeFile::findOrAdd(*this, e.section), e.key, e.value);
    return true;
  });
}

bool SettingsTree::removeValue(const QString& section, const QString& key) {
  switch (storedFile(filePath(), lastError_)) {
    case Stored::Unknown: return false;
    case Stored::No: tree_.clear(); lastError_.clear(); return true;
    case Stored::Yes: break;
  }
  return lockedChange(*this, lastError_, [&] {
    auto* s = SettingsTreeFile::find(*this, section);
    if (!s) return false;
    return s->values.removeIf([&](const auto& kv) { return kv.first.compare(key, Qt::CaseInsensitive) == 0; }) > 0;
  });
}

bool SettingsTree::removeSection(const QString& section) { return removeSections({section}); }

bool SettingsTree::removeSections(const QStringList& sections) {
  switch (storedFile(filePath(), lastError_)) {
    case Stored::Unknown: return false;
    case Stored::No: tree_.clear(); lastError_.clear(); return true;
    case Stored::Yes: break;
  }
  return lockedChange(*this, lastError_, [&] {
    return tree_.removeIf([&](const Section& s) {
      return std::any_of(sections.begin(), sections.end(),
                         [&](const QString& name) { return s.name.compare(name, Qt::CaseInsensitive) == 0; });
    }) > 0;
  });
}

bool SettingsTree::removeApplication() {
  switch (storedFile(filePath(), lastError_)) {
    case Stored::Unknown: return false;
    case Stored::No: tree_.clear(); lastError_.clear(); return true;
    case Stored::Yes: break;
  }
  return lockedChange(*this, lastError_, [] { return true; }, true);
}

}  // namespace vyk::platform
