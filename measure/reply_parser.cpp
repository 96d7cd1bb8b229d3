#include "measure/reply_parser.h"

namespace vyk {

std::optional<ReplyBlock> ReplyParser::next() {
  for (;;) {
    const qsizetype start = buffer_.indexOf('!');
    if (start < 0) return std::nullopt;  // keep it: a "!" may still come
    if (start > 0) {
      discarded_ += start;
      buffer_.remove(0, start);
    }
    if (buffer_.size() < kReplyBlockLength) return std::nullopt;
    // The end block's trailing characters are not part of the protocol;
    // any other block holds no further "!".
    if (buffer_.at(1) != kEndBlockCode) {
      const qsizetype inner = buffer_.indexOf('!', 1);
      if (inner > 0 && inner < kReplyBlockLength) {
        lastDiscarded_ = buffer_.left(inner);
        discarded_ += inner;
        ++damaged_;
        buffer_.remove(0, inner);
        continue;
      }
    }
    ReplyBlock block{buffer_.left(kReplyBlockLength)};
    buffer_.remove(0, kReplyBlockLength);
    return block;
  }
}

}  // namespace vyk
