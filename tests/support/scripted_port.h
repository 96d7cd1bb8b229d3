#pragma once
// A serial port without a line for the station core's device link: each
// command written to it is answered by a sim::ProtocolUnit from the
// scenario it holds, but the answer is held until the test delivers it,
// whole, cut short, with noise in front, with values that are no number,
// as random bytes, or not at all (the test then fires the reply time-out
// itself). Every command written is kept, so a test sees the relay's "G"
// and "H". Nothing here runs an event loop or sleeps: a delivery announces
// the bytes at once, and the link handles them before deliver() returns.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <random>
#include <string>

#include "platform/serial_port.h"
#include "tools/simunit/lib/protocol_unit.h"

namespace vyk::test {

class ScriptedPort : public platform::SerialPort {
 public:
  // How the answer to the command in flight reaches the link.
  enum class Delivery {
    Whole,       // the whole answer
    Half,        // its first half; the rest never comes
    Garbage,     // bytes that hold no block start, then the whole answer
    RandomBytes, // as many random bytes as the answer has, none a block start
    NonNumeric,  // whole, but every value text is no number
  };

  explicit ScriptedPort(sim::Scenario scenario = {}) : unit_(std::move(scenario)) {}

  sim::ProtocolUnit& unit() { return unit_; }
  // From now on the port will not open (as a device that went away), or
  // opens again.
  void refuseOpening(bool refuse) { refuseOpening_ = refuse; }
  // What the unit answers in place of what its scenario makes: given the
  // command and the unit's answer, the bytes the test would have it send
  // (a sensor's error marker, a block left out). None: the unit's own.
  using AnswerRewrite = std::function<QByteArray(const QString& command, const QByteArray& answer)>;
  void setAnswerRewrite(AnswerRewrite rewrite) { rewrite_ = std::move(rewrite); }

  // ---- What the link sees ---------------------------------------------------------
  bool open(int, const QString&) override {
    if (refuseOpening_) return false;
    open_ = true;
    inFlight_.clear();
    received_.clear();
    ++opens_;
    return true;
  }
  bool isOpen() const override { return open_; }
  void close() override {
    open_ = false;
    inFlight_.clear();
    received_.clear();
  }
  bool readAll(QByteArray* out) override {
    if (!open_) return false;
    *out = std::exchange(received_, QByteArray());
    return true;
  }
  bool discardInput() override {
    if (!open_) return false;
    received_.clear();
    return true;
  }
  bool write(const QByteArray& bytes) override {
    if (!open_) return false;
    // One command per write, framed with "!" after it.
    QByteArray command = bytes;
    if (command.endsWith('!')) command.chop(1);
    written_ << QString::fromLatin1(command);
    const sim::Answer answer = unit_.answer(command.toStdString());
    inFlight_ = QByteArray::fromStdString(answer.bytes);
    inFlightCommand_ = QString::fromLatin1(command);
    if (rewrite_) inFlight_ = rewrite_(inFlightCommand_, inFlight_);
    return true;
  }
  bool drain() override { return open_; }
  void setReceiveNotification(bool on) override { notify_ = on; }
  void setReceiveBatch(int) override {}

  // ---- What the test does -----------------------------------------------------------
  // The command whose answer is held, empty when none is.
  const QString& commandInFlight() const { return inFlightCommand_; }
  bool answerHeld() const { return open_ && !inFlightCommand_.isEmpty(); }
  // Delivers the held answer as asked; the link handles it at once.
  void deliver(Delivery how, std::minstd_rand& random) {
    QByteArray bytes = std::exchange(inFlight_, QByteArray());
    inFlightCommand_.clear();
    switch (how) {
      case Delivery::Whole: break;
      case Delivery::Half: bytes = bytes.left(bytes.size() / 2); break;
      case Delivery::Garbage: bytes.prepend(noBlockStart(7, random)); break;
      case Delivery::RandomBytes: bytes = noBlockStart(bytes.size(), random); break;
      case Delivery::NonNumeric:
        bytes = QByteArray::fromStdString(sim::withNonNumericValues(bytes.toStdString()));
        break;
    }
    received_ += bytes;
    if (notify_ && !received_.isEmpty()) emit dataReceived();
  }
  // The held answer never comes.
  void dropAnswer() {
    inFlight_.clear();
    inFlightCommand_.clear();
  }

  // Every command written since the port was made, oldest first.
  const QStringList& written() const { return written_; }
  int opens() const { return opens_; }

 private:
  // Bytes with neither the block start "!" nor the end code.
  static QByteArray noBlockStart(qsizetype n, std::minstd_rand& random) {
    QByteArray out;
    std::uniform_int_distribution<int> byte(0x20, 0x7e);
    while (out.size() < n) {
      const char c = static_cast<char>(byte(random));
      if (c != '!') out += c;
    }
    return out;
  }

  sim::ProtocolUnit unit_;
  AnswerRewrite rewrite_;
  bool open_ = false;
  bool refuseOpening_ = false;
  QByteArray inFlight_;
  QString inFlightCommand_;
  QByteArray received_;
  QStringList written_;
  int opens_ = 0;
};

}  // namespace vyk::test
