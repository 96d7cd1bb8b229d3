#pragma once
// Replacing a file whole: the new content goes to a temporary file in the same
// folder, is flushed to the disk and renamed over the old file. A program that
// polls the file sees either the old or the new content, never a part; a
// failed write leaves the last good file as it was.

#include <QByteArray>
#include <QString>

namespace vyk::platform {

// Writes `content` to `path` as described. Returns true on success; on
// failure returns false and puts a text naming the file and the cause into
// `error` (when given). A new file gets the usual permissions (0666 less the
// umask); a replaced file keeps its own.
bool writeFileAtomically(const QString& path, const QByteArray& content, QString* error = nullptr);

}  // namespace vyk::platform
