#pragma once
// The unit's version reply during the reset sequence: the 15-character
// reply block "!V" + sub-code + value text (such as "!V         5.72"), read
// one received character at a time, whatever else arrives around it.

#include <QByteArray>
#include <QString>

namespace vyk::fwloader {

// "5.71" gives 571: the first character times 100 plus the third and fourth
// characters as a number. 0 when the text does not have that shape.
int versionCode(const QString& versionText);

// Firmware above 5.71 restarts into its boot loader when asked to.
inline bool unitResetsItself(int versionCode) { return versionCode > 571; }

class VersionReader {
 public:
  void feed(char received);
  // A version reply has been read; the first one counts.
  bool received() const { return received_; }
  QString text() const { return text_; }
  int code() const { return code_; }

 private:
  QByteArray pending_;
  bool received_ = false;
  QString text_;
  int code_ = 0;
};

}  // namespace vyk::fwloader
