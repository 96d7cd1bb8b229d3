/*
 * Loads one application's INI file into a list of sections, each with a case-folded index, and
 * writes changes back. SettingsTreeFile, a friend of SettingsTree, holds the text rules (quoting,
 * parsing, serialising) and the upkeep of both indexes; the readers of SettingsTree look names up
 * through those indexes. Every change goes through lockedChange: take the lock file, reload from
 * disk, apply the change in memory, then serialise and write atomically, reloading after a failed
 * write so memory matches the file. reload() sets unreadable_ for a file it refuses, and that
 * blocks every later change except deleting the file.
 */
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
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/atomic_file.h"

namespace vyk::platform {

// Reading and writing the INI text. Values that would not survive a plain
// "Key=Value" line (blanks at either end, a leading quote, control characters,
// a backslash) are written in double quotes with C-style escapes.
class SettingsTreeFile {
 public:
  // An empty value is written bare as "Key=" and reads back empty. Blanks at either end would be
  // lost to the trimming in parse(), and a leading quote would make unquote() take the text as
  // quoted, so each of these forces quotes.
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
          // Only characters below 0x20 and 0x7f reach here, so two hex digits always suffice:
          // character 1 becomes "\x01".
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
  static bool unquote(QStringView raw, QString* out, QString* why) {
    // Text without a leading quote is taken as it stands, escapes and all, matching quote(), which
    // leaves such text unquoted.
    if (!raw.startsWith(QLatin1Char('"'))) {
      *out = raw.toString();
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
      // A backslash as the last character ends the loop with i at the end, which is reported below
      // as a missing closing quote.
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
          // Needs two hex digits and at least one character after them, the closing quote at the
          // least. For "\x01" the code is 1 and i moves onto the last digit; the loop's ++i then
          // reaches the quote.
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
    // The loop ran off the end without meeting the closing quote.
    if (i >= raw.size()) {
      *why = QStringLiteral("missing closing quote");
      return false;
    }
    // Blanks after the closing quote are allowed; anything else is refused.
    if (!raw.mid(i + 1).trimmed().isEmpty()) {
      *why = QStringLiteral("text after the closing quote");
      return false;
    }
    *out = v;
    return true;
  }

  // Section and key names match without regard to case through this folded form, in both indexes.
  static QString fold(const QString& name) { return name.toCaseFolded(); }

  static QString lengthProblem(qsizetype chars) {
    return QStringLiteral("the value is %1 characters long, more than the limit of %2")
        .arg(chars)
        .arg(SettingsTree::kMaxValueChars);
  }

  // Leaves application_ and lastError_ as they are.
  static void clear(SettingsTree& t) {
    t.tree_.clear();
    t.sectionIndex_.clear();
    t.problems_.clear();
    t.unreadable_.clear();
  }

  static const QString& unreadable(const SettingsTree& t) { return t.unreadable_; }

  // One pass over the text: every line is looked at once, and every key is
  // found through the section's index, so the time grows with the size.
  static void parse(SettingsTree& t, const QString& path, const QByteArray& data) {
    clear(t);
    // No section is current until the first good header, so keys before it are reported and
    // dropped.
    qsizetype current = -1;
    qsizetype pos = 0;
    QString text;  // one line at a time: no copy of the whole file in memory
    for (int n = 1; pos < data.size(); ++n) {
      qsizetype end = data.indexOf('\n', pos);
      if (end < 0) end = data.size();
      // Each line is decoded from UTF-8 on its own; a final line with no newline ends the loop,
      // and a trailing newline adds no empty line, since pos then equals the size.
      text = QString::fromUtf8(QByteArrayView(data).sliced(pos, end - pos));
      QStringView line = text;
      pos = end + 1;
      if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
      const QStringView trimmed = line.trimmed();
      auto problem = [&](const QString& why) { t.problems_ << QStringLiteral("%1:%2: %3").arg(path).arg(n).arg(why); };
      if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char(';')) || trimmed.startsWith(QLatin1Char('#')))
        continue;
      if (trimmed.startsWith(QLatin1Char('['))) {
        // "[]" is too short and is refused. Setting current to -1 makes the keys that follow a bad
        // header count as outside any section instead of landing in the previous one.
        if (!trimmed.endsWith(QLatin1Char(']')) || trimmed.size() < 3) {
          problem(QStringLiteral("section header is not of the form [Name]"));
          current = -1;
          continue;
        }
        // A repeated header joins the section already found, so its keys merge into it.
        current = findOrAdd(t, trimmed.sliced(1, trimmed.size() - 2).trimmed().toString());
        continue;
      }
      const qsizetype eq = line.indexOf(QLatin1Char('='));
      // eq is 0 when the line starts with "="; a key of blanks only is refused too. The form is
      // checked before the section, so a malformed line outside a section reports its form.
      if (eq <= 0 || line.left(eq).trimmed().isEmpty()) {
        problem(QStringLiteral("line is not of the form Key=Value"));
        continue;
      }
      if (current < 0) {
        problem(QStringLiteral("value outside any [Section]"));
        continue;
      }
      SettingsTree::Section& section = t.tree_[current];
      const QString key = line.left(eq).trimmed().toString();
      const QStringView raw = line.sliced(eq + 1).trimmed();
      QString value, why;
      if (!unquote(raw, &value, &why)) {
        problem(why);
        continue;
      }
      if (value.size() > SettingsTree::kMaxValueChars) {
        problem(QStringLiteral("[%1] %2: %3; it is not read, and the key takes its default")
                    .arg(section.name, key, lengthProblem(value.size())));
        // The stored form (still quoted and escaped) is kept with refused set, so serialise()
        // writes it back byte for byte.
        put(section, key, raw.toString(), true);
        continue;
      }
      // A key repeated in one section keeps its first position and spelling; the last value wins.
      put(section, key, value);
    }
  }

  // Sections are separated by one blank line and written in tree order; an empty section is
  // written as its header alone. Refused values are already in stored form and are not quoted
  // again.
  static QByteArray serialise(const SettingsTree& t) {
    QByteArray out;
    bool first = true;
    for (const auto& s : t.tree_) {
      if (!first) out += '\n';
      first = false;
      out += '[';
      out += s.name.toUtf8();
      out += "]\n";
      for (const auto& v : s.values) {
        out += v.key.toUtf8();
        out += '=';
        out += (v.refused ? v.text : quote(v.text)).toUtf8();
        out += '\n';
      }
    }
    return out;
  }

  // The position of a section in the tree, or -1.
  static qsizetype find(const SettingsTree& t, const QString& name) { return t.sectionIndex_.value(fold(name), -1); }

  // A new section keeps the spelling of its first use; later lookups in other cases find it.
  static qsizetype findOrAdd(SettingsTree& t, const QString& name) {
    const qsizetype at = find(t, name);
    if (at >= 0) return at;
    t.tree_.append(SettingsTree::Section{name, {}, {}});
    t.sectionIndex_.insert(fold(name), t.tree_.size() - 1);
    return t.tree_.size() - 1;
  }

  static const SettingsTree::Value* findValue(const SettingsTree::Section& s, const QString& key) {
    const qsizetype at = s.index.value(fold(key), -1);
    return at >= 0 ? &s.values[at] : nullptr;
  }

  // An existing key keeps its position and original spelling; only its text and refused flag
  // change, so storing a new value clears refused.
  static void put(SettingsTree::Section& s, const QString& key, const QString& value, bool refused = false) {
    const QString folded = fold(key);
    const auto it = s.index.constFind(folded);
    if (it != s.index.constEnd()) {
      s.values[*it].text = value;
      s.values[*it].refused = refused;
      return;
    }
    s.values.append(SettingsTree::Value{key, value, refused});
    s.index.insert(folded, s.values.size() - 1);
  }

  // Brings the indexes up to date after values or sections were removed.
  static void reindex(SettingsTree::Section& s) {
    s.index.clear();
    for (qsizetype i = 0; i < s.values.size(); ++i) s.index.insert(fold(s.values[i].key), i);
  }
  static void reindex(SettingsTree& t) {
    t.sectionIndex_.clear();
    for (qsizetype i = 0; i < t.tree_.size(); ++i) t.sectionIndex_.insert(fold(t.tree_[i].name), i);
  }
};

namespace {
// What a file that is not a plain file is, for the message that refuses it.
QString fileKind(mode_t mode) {
  if (S_ISFIFO(mode)) return QStringLiteral("a named pipe");
  if (S_ISDIR(mode)) return QStringLiteral("a folder");
  if (S_ISCHR(mode) || S_ISBLK(mode)) return QStringLiteral("a device");
  if (S_ISSOCK(mode)) return QStringLiteral("a socket");
  return QStringLiteral("a special file");
}

// Refuses empty names and surrounding blanks (trimmed away on read), control characters such as
// line breaks (they would split the line) and "=" (parse() splits at the first one), as well as
// brackets.
bool validName(const QString& n) {
  if (n.trimmed().isEmpty() || n != n.trimmed()) return false;
  for (QChar c : n)
    if (c.unicode() < 0x20 || c == QLatin1Char('=') || c == QLatin1Char('[') || c == QLatin1Char(']')) return false;
  return true;
}
}  // namespace

// The file is read at once, so a fresh tree reflects the disk.
SettingsTree::SettingsTree(QString application) : application_(std::move(application)) { reload(); }

QString SettingsTree::configFolder() {
  QString base = qEnvironmentVariable("XDG_CONFIG_HOME");
  // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
  if (base.isEmpty() || !QDir::isAbsolutePath(base)) base = QDir::homePath() + QStringLiteral("/.config");
  return QDir::cleanPath(base + QStringLiteral("/Vyk"));
}

QString SettingsTree::filePath() const { return configFolder() + QLatin1Char('/') + application_ + QStringLiteral(".ini"); }

void SettingsTree::reload() {
  const QString path = filePath();
  const QByteArray native = QFile::encodeName(path);
  // A refused file leaves an empty tree, its reason as the only problem, and unreadable_ set,
  // which lockedChange checks before any change.
  auto refuse = [this](const QString& why) {
    SettingsTreeFile::clear(*this);
    unreadable_ = why;
    problems_ = QStringList{why};
  };
  auto cannotRead = [&](int error) {
    refuse(QStringLiteral("%1: cannot be read: %2; no change is written to it")
               .arg(path, QString::fromLocal8Bit(std::strerror(error))));
  };
  // Only a plain file is read. A named pipe would hold the program until
  // another program writes to it, and a device or a folder holds no
  // settings; such a file is reported, and is never written over.
  struct stat info {};
  if (::stat(native.constData(), &info) != 0) {
    // A missing file is an empty tree with no problem; clear() also resets unreadable_.
    if (errno == ENOENT) {
      SettingsTreeFile::clear(*this);
      return;
    }
    cannotRead(errno);
    return;
  }
  const auto notPlain = [&](const struct stat& st) {
    refuse(QStringLiteral("%1: is not a regular file (%2); it is not read, and no change is written to it")
               .arg(path, fileKind(st.st_mode)));
  };
  if (!S_ISREG(info.st_mode)) {
    notPlain(info);
    return;
  }
  // Opened without waiting, and looked at once more: the name may have been
  // given to a pipe since.
  const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    cannotRead(errno);
    return;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    const int error = errno;
    ::close(fd);
    // When fstat fails, info still holds the first stat, which was regular, so the failure is
    // reported as unreadable; otherwise the new kind is reported.
    if (S_ISREG(info.st_mode)) cannotRead(error);
    else notPlain(info);
    return;
  }
  QFile f;
  // On success the QFile owns the descriptor and closes it; only on failure is it closed here.
  if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
    ::close(fd);
    refuse(QStringLiteral("%1: cannot be read: %2; no change is written to it").arg(path, f.errorString()));
    return;
  }
  // The size is checked before reading, so an oversize file is never loaded into memory.
  if (f.size() > kMaxFileBytes) {
    refuse(QStringLiteral("%1: the settings file is %2 bytes, more than the limit of %3; it is not read, and no "
                          "change is written to it")
               .arg(path)
               .arg(f.size())
               .arg(kMaxFileBytes));
    return;
  }
  const QByteArray data = f.readAll();
  if (f.error() != QFileDevice::NoError) {
    refuse(QStringLiteral("%1: cannot be read: %2; no change is written to it").arg(path, f.errorString()));
    return;
  }
  SettingsTreeFile::parse(*this, path, data);
}

std::optional<QString> SettingsTree::value(const QString& section, const QString& key) const {
  const qsizetype at = SettingsTreeFile::find(*this, section);
  if (at < 0) return std::nullopt;
  const Value* v = SettingsTreeFile::findValue(tree_[at], key);
  // A refused value reads as missing, though keys() still lists it.
  if (!v || v->refused) return std::nullopt;
  return v->text;
}

QStringList SettingsTree::sections() const {
  QStringList out;
  for (const auto& s : tree_) out << s.name;
  return out;
}

QStringList SettingsTree::keys(const QString& section) const {
  QStringList out;
  const qsizetype at = SettingsTreeFile::find(*this, section);
  if (at >= 0)
    for (const auto& v : tree_[at].values) out << v.key;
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
  // Waits up to 10 seconds; a lock file older than 30 seconds is taken over as stale.
  if (!lock.tryLock(10000)) {
    lastError = QStringLiteral("%1: the settings file is locked by another program").arg(path);
    return false;
  }
  // Re-reading under the lock keeps what other programs wrote since the last load, so only this
  // change is added to it.
  tree.reload();
  // Deleting is allowed even for an unreadable file, since nothing in it is written over.
  if (!deleteFile && !SettingsTreeFile::unreadable(tree).isEmpty()) {
    lastError = SettingsTreeFile::unreadable(tree);
    return false;
  }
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
  // A change that alters nothing writes nothing and still succeeds.
  if (!change()) {
    lastError.clear();
    return true;
  }
  const QByteArray text = SettingsTreeFile::serialise(tree);
  QString error;
  if (text.size() > SettingsTree::kMaxFileBytes) {
    lastError = QStringLiteral("%1: the settings would be %2 bytes, more than the limit of %3; nothing is written")
                    .arg(path)
                    .arg(text.size())
                    .arg(SettingsTree::kMaxFileBytes);
    // Reloading drops the change from memory, so the tree again holds what the file holds.
    tree.reload();
    return false;
  }
  if (!writeFileAtomically(path, text, &error)) {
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
  // stat follows the whole path; ENOENT means simply missing, while errors such as ENOTDIR or
  // EACCES leave the state unknown.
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
  // Every entry is checked before the lock is taken, so one bad entry means nothing at all is
  // written.
  for (const auto& e : entries) {
    if (!validName(e.section) || !validName(e.key)) {
      lastError_ = QStringLiteral("invalid settings name [%1] %2").arg(e.section, e.key);
      return false;
    }
    if (e.value.size() > kMaxValueChars) {
      lastError_ = QStringLiteral("[%1] %2: %3; nothing is written")
                       .arg(e.section, e.key, SettingsTreeFile::lengthProblem(e.value.size()));
      return false;
    }
  }
  return lockedChange(*this, lastError_, [&] {
    // Entries apply in order, so a later entry for the same key overrides an earlier one within
    // the single write.
    for (const auto& e : entries) SettingsTreeFile::put(tree_[SettingsTreeFile::findOrAdd(*this, e.section)], e.key, e.value);
    return true;
  });
}

bool SettingsTree::removeValue(const QString& section, const QString& key) {
  switch (storedFile(filePath(), lastError_)) {
    case Stored::Unknown: return false;
    // With no file, only the tree in memory is emptied; nothing is made on disk.
    case Stored::No: tree_.clear(); sectionIndex_.clear(); lastError_.clear(); return true;
    case Stored::Yes: break;
  }
  return lockedChange(*this, lastError_, [&] {
    const qsizetype at = SettingsTreeFile::find(*this, section);
    // Returning false when nothing matched skips the write, so the file is left untouched.
    if (at < 0) return false;
    Section& s = tree_[at];
    // Removes every value whose key matches without regard to case; the count tells whether
    // anything went.
    if (s.values.removeIf([&](const Value& v) { return v.key.compare(key, Qt::CaseInsensitive) == 0; }) == 0)
      return false;
    SettingsTreeFile::reindex(s);
    return true;
  });
}

bool SettingsTree::removeSection(const QString& section) { return removeSections({section}); }

bool SettingsTree::removeSections(const QStringList& sections) {
  switch (storedFile(filePath(), lastError_)) {
    case Stored::Unknown: return false;
    case Stored::No: tree_.clear(); sectionIndex_.clear(); lastError_.clear(); return true;
    case Stored::Yes: break;
  }
  return lockedChange(*this, lastError_, [&] {
    const bool removed = tree_.removeIf([&](const Section& s) {
      return std::any_of(sections.begin(), sections.end(),
                         [&](const QString& name) { return s.name.compare(name, Qt::CaseInsensitive) == 0; });
    }) > 0;
    // Section positions shift after removeIf, so the section index is rebuilt.
    SettingsTreeFile::reindex(*this);
    return removed;
  });
}

bool SettingsTree::removeApplication() {
  switch (storedFile(filePath(), lastError_)) {
    case Stored::Unknown: return false;
    case Stored::No: tree_.clear(); sectionIndex_.clear(); lastError_.clear(); return true;
    case Stored::Yes: break;
  }
  // With deleteFile set, lockedChange removes the file and reloads without calling the change.
  return lockedChange(*this, lastError_, [] { return true; }, true);
}

}  // namespace vyk::platform
