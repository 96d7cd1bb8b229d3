#pragma once
// The record file on the disk: opened for appending or anew, lines written
// and flushed one by one so that a crash loses none, and in last-reading-only
// mode replaced whole with its header and the latest line. Failures come back
// to the caller as the status codes of the second status line with a text
// that names the file; nothing here shows anything.

#include <QString>

namespace vyk {

struct RecordFileStatus {
  enum class Result {
    Ok,
    NoName,  // the trimmed file name is empty: recording is refused, no error
    Failed,
  };
  Result Outcome = Result::Ok;
  QString StatusCode;  // "d11" folder missing, "d12" folder cannot be made, "d13" file cannot be written
  QString Error;       // what failed, naming the folder or file

  bool ok() const { return Outcome == Result::Ok; }
  static RecordFileStatus success() { return {}; }
  static RecordFileStatus failure(const char* code, const QString& error) {
    return {Result::Failed, QString::fromLatin1(code), error};
  }
};

enum class RecordOpenMode { Append, Replace };

// The record file's path: folder, "/", the name with blanks trimmed, ".csv".
// The name must be a plain name (no "/", "\" or ".."); the folder must be set
// (an empty folder is an error, not the root or the working folder). On
// success `path` holds the path.
RecordFileStatus recordFilePath(const QString& folder, const QString& fileName, QString* path);

// Checks the record folder: present is fine; missing gives "d11", or, when
// `createMissing` is set, the folder is made and only a failure to make it
// gives "d12". Not made by default: a missing folder is often a disk that is
// not mounted, and writing below its mount point would hide the fault.
RecordFileStatus checkRecordFolder(const QString& folder, bool createMissing);

class RecordFile {
 public:
  RecordFile();
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;

  // Checks the folder and the name and opens folder/name.csv for appending or
  // anew (an existing file emptied). Closes a file that was open.
  RecordFileStatus open(const QString& folder, const QString& fileName, RecordOpenMode mode,
                        bool createMissingFolder = false);

  // Appends text (a header, data or debug line) and flushes it to the disk.
  // When the file was closed (last-reading-only mode ended while recording)
  // it is opened again for appending, so no line is lost. "d13" when the text
  // cannot be written.
  RecordFileStatus append(const QString& text);

  // Last-reading-only mode: the file is replaced whole by `text` (the header
  // and the latest line) and left closed. A reader never sees it empty; a
  // failed write keeps the previous content and gives "d13".
  RecordFileStatus replaceWith(const QString& text);

  // Closes the file and ends it: append() no longer reopens it.
  void close();
  bool isOpen() const;
  // The path of the file being recorded ("" before an open and after close).
  QString path() const { return path_; }

 private:
  bool openDescriptor(bool truncate, QString* cause);
  void closeDescriptor();

  int fd_ = -1;
  QString path_;
};

}  // namespace vyk
