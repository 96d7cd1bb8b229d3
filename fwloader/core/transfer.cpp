/*
 * A state machine fed by one received character at a time; it answers the handshake and
 * alternating requests from the image halves and records its progress in its index fields.
 */
#include "fwloader/core/transfer.h"

#include <utility>

namespace vyk::fwloader {

namespace {
constexpr int kReplyBlockSize = 15;  // "!", the code and 13 characters of value
}  // namespace

TransferMachine::TransferMachine(KepImage image) : image_(std::move(image)) {}

TransferMachine::Step TransferMachine::feed(char received) {
  Step step;
  // Once the last byte of half B has gone, every character gets an empty step.
  if (finished_) return step;
  const int n = image_.halfLength();
  if (!loadStarted_) {
    // This drops the 14 characters that follow a "!" before the handshake; after the handshake a
    // "!" is treated like any other unanswered character.
    if (blockLeft_ > 0) {
      --blockLeft_;
      return step;
    }
    if (received == '!') {
      blockLeft_ = kReplyBlockSize - 1;
      return step;
    }
  }
  if (received == 'c') {
    // A second "c" falls through with no reply, so the indices are reset only once.
    if (!loadStarted_) {
      loadStarted_ = true;
      indexA_ = -1;
      indexB_ = -1;
      nextHalf_ = 0;
      step.reply = QByteArrayLiteral("d");
      step.handshake = true;
    }
  } else if (received == '0' && nextHalf_ == 0) {
    if (indexA_ == -1) {
      step.reply.append(static_cast<char>(image_.countHigh()));
      indexA_ = 0;
    } else if (indexA_ < n) {
      step.reply.append(image_.halfA.at(indexA_));
      ++indexA_;
    }
    // When half A is exhausted, the reply stays empty and the turn does not pass to "1".
    if (!step.reply.isEmpty()) {
      nextHalf_ = 1;
      step.answered = true;
    }
  } else if (received == '1' && nextHalf_ == 1) {
    if (indexB_ == -1) {
      step.reply.append(static_cast<char>(image_.countLow()));
      indexB_ = 0;
    } else if (indexB_ < n) {
      step.reply.append(image_.halfB.at(indexB_));
      step.progress = true;
      step.progressIndex = indexB_;
      ++indexB_;
    }
    if (!step.reply.isEmpty()) {
      nextHalf_ = 0;
      step.answered = true;
    }
  }
  // Only a load that began with the handshake can finish: the boot loader
  // has had the count bytes then.
  if (loadStarted_ && indexB_ > n - 1) {
    finished_ = true;
    step.finished = true;
  }
  return step;
}

}  // namespace vyk::fwloader
