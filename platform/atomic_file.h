#pragma once
// File writes that never pass a failure off as success. Every byte is
// written or the call fails: a short write (disk full, file size limit) is
// retried until the system reports its cause, which comes back as text.
//
// writeFileAtomically replaces a file whole: the new content goes to a
// temporary file in the same folder, which takes the old file's name in one
// step (the names are exchanged and the old file removed where the file
// system can exchange names, else it is renamed over the old file). A
// program that polls the file sees either the old or the new content, never a
// part; a failed write leaves the last good file as it was and removes the
// temporary file. Only a regular file (or none) is replaced: a device or pipe
// under the name is an error.
//
// Whether the temporary file is flushed to the disk before the rename depends
// on the file system it is on (flushBeforeRename): a network share reports a
// write the server refused only at the flush, so there it is flushed and a
// refusal fails the write. A local disk file system takes the space at the
// write itself and serves readers from memory, so a flush there would only
// cost a wait for the disk on every write.

#include <QByteArray>
#include <QString>

namespace vyk::platform {

// True when a file on a file system of this type (statfs's f_type) is
// flushed before it is renamed into place: on every file system except the
// local disk and memory ones known here (ext2/3/4, XFS, Btrfs, tmpfs, ramfs).
bool flushBeforeRename(unsigned long fileSystemType);

// Writes `content` to `path` as described. On failure returns false and puts
// a text naming the file and the cause into `error` (when given). A new file
// gets the usual permissions (0666 less the umask); a replaced file keeps its
// own.
bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);

// Puts `content` at offset 0 of the file without shortening it: bytes
// behind them from a longer earlier content stay. The file is replaced whole
// as writeFileAtomically does (the old tail copied behind the content), so a
// reader sees the last complete content or, before the first, no file; a
// failed write never leaves an empty or half-written one.
bool writeAtFileStart(const QString& path, const QByteArray& content, QString* error = nullptr);

// Writes every byte to an open descriptor at its current position. On
// failure returns false and puts the system's cause into `cause`.
bool writeAllToDescriptor(int fd, const QByteArray& content, QString* cause);

// Files that other programs poll for the safety decision must never go on
// showing an old content when the new one cannot be put in place: a full
// disk cannot take the temporary file, and an old SAFE would then stand.
//
// What fills the rest of an old, longer file when a content is written over
// it in place:
enum class InPlaceRest {
  // A fixed-width record: the bytes behind it stay, as they do when the file
  // is replaced through writeAtFileStart (the file is never shortened).
  Keep,
  // A text: blanks, the last two of them a CR LF. White space after a JSON
  // value is allowed, so the file still parses as one object; a reader of
  // lines sees every line as written and, after them, one blank line.
  Blanks,
};

// What became of a file for other programs.
enum class ReaderFileFate {
  Replaced,            // replaced whole, as writeFileAtomically does
  OverwrittenInPlace,  // not replaceable; the new content written over the old file
  Removed,             // not replaceable, and the new content did not fit or could not be written: the file is gone
  NoFile,              // not replaceable, and there was no file to show an old content
  LeftAsIs,            // not replaceable and not removable either (or not a regular file): the old content stays
};

struct ReaderFileWrite {
  ReaderFileFate fate = ReaderFileFate::LeftAsIs;
  QString error;  // unless Replaced: the file, the cause and what became of the file

  bool replaced() const { return fate == ReaderFileFate::Replaced; }
};

// Replaces the file whole (with Keep: behind the content the old file's tail,
// as writeAtFileStart does). When that fails and a regular file stands at the
// name, the content is written over it at offset 0 (flushed as above) when
// it fits in the file's own length (the rest filled as `rest` says); when it
// does not fit, or that write fails, the file is removed. So the file holds
// the new content or is gone, never the old one, unless even removing it
// fails.
ReaderFileWrite writeFileForReaders(const QString& path, const QByteArray& content, InPlaceRest rest);

}  // namespace vyk::platform
