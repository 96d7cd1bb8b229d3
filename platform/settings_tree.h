#pragma once
// The per-user settings tree: one INI file per application,
// $XDG_CONFIG_HOME/Vyk/<application>.ini (default ~/.config/Vyk/), with
// "[Section]" headers and "Key=Value" lines. Every value is text and comes
// back exactly as written (leading and trailing blanks, "=", "[", ";", line
// breaks and other awkward characters are quoted or escaped on write).
//
// Reads work on the file as it was last loaded (construction or reload()).
// Every change is applied under a lock file after re-reading the file, and the
// new text is written to a temporary file in the same folder and renamed into
// place, so two programs writing different sections of one file lose nothing
// and a reader never sees half a file. Lines that cannot be read are skipped
// and reported through problems(); they never stop a load.
//
// Reading and writing take time in proportion to the file's size. A value
// longer than kMaxValueChars is not read (its key reads as missing and the
// problem names it) but is kept in the file as it stands; a file larger than
// kMaxFileBytes is not read at all and no change is written over it, so
// nothing in it is lost. Only a regular file is read, and it is opened
// without waiting: a named pipe, a folder or a device under the file's name
// is reported, the tree stays empty (every key takes its default), and no
// change is written over it.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace vyk::platform {

class SettingsTree {
 public:
  // One (section, key, value) change of a batch.
  struct Entry {
    QString section;
    QString key;
    QString value;
  };

  // The largest value and the largest file that are read.
  static constexpr qsizetype kMaxValueChars = 65536;
  static constexpr qint64 kMaxFileBytes = 32 * 1024 * 1024;

  // Opens the tree of an application; reads its file when it exists.
  explicit SettingsTree(QString application);

  // $XDG_CONFIG_HOME/Vyk (or ~/.config/Vyk) and the application's file in it.
  static QString configFolder();
  QString filePath() const;
  const QString& application() const { return application_; }

  // Re-reads the file (a missing file is an empty tree).
  void reload();

  // The stored text, or nothing when the section or the key does not exist
  // (or its value is too long to be read; keys() still lists such a key).
  std::optional<QString> value(const QString& section, const QString& key) const;
  bool contains(const QString& section, const QString& key) const { return value(section, key).has_value(); }
  QStringList sections() const;
  QStringList keys(const QString& section) const;

  // Changes. Each returns false and sets lastError() when the file cannot be
  // written; the file then stays as it was and the tree in memory holds what
  // the file holds. Removing what is not stored writes nothing and makes no
  // file or folder; a settings folder that cannot be reached is an error for
  // a removal too.
  bool setValue(const QString& section, const QString& key, const QString& value);
  bool setValues(const QList<Entry>& entries);  // one locked write for many keys
  bool removeValue(const QString& section, const QString& key);
  bool removeSection(const QString& section);
  bool removeSections(const QStringList& sections);  // one locked write for many sections
  bool removeApplication();  // deletes the whole file

  QString lastError() const { return lastError_; }
  // Lines of the last read that could not be understood, as
  // "<file>:<line>: <reason>".
  QStringList problems() const { return problems_; }

 private:
  struct Value {
    QString key;
    QString text;
    // A value too long to read: `text` is its stored form, written back
    // unchanged, and the key reads as missing.
    bool refused = false;
  };
  struct Section {
    QString name;
    QList<Value> values;             // in file order
    QHash<QString, qsizetype> index;  // case-folded key -> position in values
  };

  QString application_;
  QList<Section> tree_;
  QHash<QString, qsizetype> sectionIndex_;  // case-folded name -> position in tree_
  // The file could not be read whole (too large, unreadable): changes are
  // refused so that writing never drops what it holds.
  QString unreadable_;
  QStringList problems_;
  QString lastError_;

  friend class SettingsTreeFile;
};

}  // namespace vyk::platform
