#pragma once
// File writes that never pass a failure off as success. Every byte is
// written or the call fails: a short write (disk full, file size limit) is
// retried until the system reports its cause, which comes back as text.
//
// writeFileAtomically replaces a file whole: the new content goes to a
// temporary file in the same folder, is flushed to the disk and renamed over
// the old file. A program that polls the file sees either the old or the new
// content, never a part; a failed write leaves the last good file as it was
// and removes the temporary file. Only a regular file (or none) is replaced:
// a device or pipe under the name is an error.

#include <QByteArray>
#include <QString>

namespace vyk::platform {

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

}  // namespace vyk::platform
