#pragma once
// Builds reply blocks of the sensor unit for tests.

#include <QByteArray>

namespace vyk::test {

// "!", code, sub-code and the value right-aligned in 12 characters.
inline QByteArray replyBlock(char code, char sub, const QByteArray& value) {
  QByteArray b("!");
  b += code;
  b += sub;
  b += value.rightJustified(12, ' ', true);
  return b;
}
inline QByteArray replyBlock(char code, const QByteArray& value) { return replyBlock(code, ' ', value); }
// A serial-number block: the four characters after "K" are the number.
inline QByteArray serialBlock(const QByteArray& four) { return ("!K" + four).leftJustified(15, ' '); }
// The end block of an answer.
inline QByteArray endBlock() {
  QByteArray b("!");
  b += char(17);
  b += QByteArray(13, ' ');
  return b;
}

}  // namespace vyk::test
