#pragma once
// Cuts the unit's byte stream into 15-character reply blocks: "!", a code
// character, a sub-code character and a 12-character value text. The end
// block of an answer has the code character 17.
//
// The parser keeps what has not been cut yet (the receive buffer). Each
// block must start with "!": characters before it are dropped. A block that
// holds another "!" after its code character lost characters on the way;
// it is dropped up to that "!", so one damaged block never shifts the blocks
// after it. Input without any "!" stays until clear().

#include <QByteArray>
#include <QByteArrayView>
#include <optional>

namespace vyk {

constexpr int kReplyBlockLength = 15;
constexpr char kEndBlockCode = 17;

struct ReplyBlock {
  QByteArray text;  // all 15 characters

  char code() const { return text.at(1); }
  char subCode() const { return text.at(2); }
  QByteArrayView value() const { return QByteArrayView(text).sliced(3, 12); }
  bool isEnd() const { return code() == kEndBlockCode; }
};

class ReplyParser {
 public:
  void append(QByteArrayView bytes) { buffer_.append(bytes.data(), bytes.size()); }
  // The next complete block, or nothing when none is complete yet. Damaged
  // text met on the way is counted in discarded().
  std::optional<ReplyBlock> next();
  // Whether the buffer holds a "!" at all.
  bool hasStart() const { return buffer_.contains('!'); }
  void clear() { buffer_.clear(); }
  // The receive buffer: characters not cut into blocks yet.
  const QByteArray& buffer() const { return buffer_; }
  int size() const { return static_cast<int>(buffer_.size()); }
  // Characters dropped since construction: noise before "!" and damaged blocks.
  qint64 discarded() const { return discarded_; }
  // Damaged blocks dropped since construction.
  qint64 damagedBlocks() const { return damaged_; }
  // The last damaged block dropped (empty when none).
  const QByteArray& lastDiscarded() const { return lastDiscarded_; }

 private:
  QByteArray buffer_;
  qint64 discarded_ = 0;
  qint64 damaged_ = 0;
  QByteArray lastDiscarded_;
};

}  // namespace vyk
