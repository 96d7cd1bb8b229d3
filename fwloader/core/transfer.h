#pragma once
// The host's side of the boot loader's transfer, without any I/O: fed the
// received characters one at a time, it says what to send back.
//
// The boot loader sends "c" until it gets "d" (the handshake), then asks with
// "0" for the next byte of half A and with "1" for the next byte of half B,
// strictly alternating. After the handshake the first "0" gets the high count
// byte and the first "1" the low one; then A[0], B[0], A[1], B[1] ... follow,
// each in answer to one request. The load is finished when the last byte of
// half B has gone.
//
// A request out of turn, a second "c", and any other character get no
// answer. Requests before the handshake are answered from the image as they
// come; the handshake then starts the image and the turn over with the count
// bytes, so that however many came early, its first "0" gets the high count
// byte.
//
// Until the handshake the unit's firmware may still be talking: a unit that
// does not reset itself answers the last reset command with reply blocks
// ("!" and 14 characters), whose digits are no requests. A "!" before the
// handshake therefore starts a block, which is dropped whole. The boot
// loader never sends one.

#include <QByteArray>

#include "fwloader/core/kep_image.h"

namespace vyk::fwloader {

class TransferMachine {
 public:
  struct Step {
    QByteArray reply;        // bytes to send now; empty for none
    bool handshake = false;  // this "c" started the load
    bool answered = false;   // a request got its byte
    bool progress = false;   // a byte of half B went; its index is progressIndex
    int progressIndex = 0;
    bool finished = false;   // the last byte of half B went; nothing more is answered
  };

  explicit TransferMachine(KepImage image);

  Step feed(char received);

  const KepImage& image() const { return image_; }
  bool finished() const { return finished_; }
  int indexA() const { return indexA_; }
  int indexB() const { return indexB_; }

 private:
  KepImage image_;
  bool loadStarted_ = false;
  bool finished_ = false;
  int indexA_ = 0;   // next byte of half A; -1: the high count byte comes next
  int indexB_ = 0;   // next byte of half B; -1: the low count byte comes next
  int nextHalf_ = 0; // 0: the next request answered is "0", 1: it is "1"
  int blockLeft_ = 0; // characters of the unit's reply block still to drop
};

}  // namespace vyk::fwloader
