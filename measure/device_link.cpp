#include "measure/device_link.h"

#include <QEventLoop>
#include <QTimer>
#include <QtGlobal>
#include <algorithm>
#include <optional>
#include <utility>

#include "measure/device_commands.h"
#include "platform/local_wait.h"

namespace vyk {

namespace {
const QString kQueueFailure = QStringLiteral("Serial port lost - USB/Serial malfunction?");
}

DeviceLink::DeviceLink(DeviceLinkHost& host, platform::SerialPort* port, QObject* parent)
    : DeviceLink(host, *new ReplyState, port, parent) {
  ownState_.reset(&state_);
}

DeviceLink::DeviceLink(DeviceLinkHost& host, ReplyState& state, platform::SerialPort* port, QObject* parent)
    : QObject(parent), host_(host), port_(port ? port : new platform::SerialPort(this)), state_(state) {
  connect(port_, &platform::SerialPort::dataReceived, this, &DeviceLink::VykComm_OnComm);
  connect(port_, &platform::SerialPort::portLost, this, &DeviceLink::onPortLost);
}

DeviceLink::~DeviceLink() = default;

void DeviceLink::flushInput() {
  port_->setReceiveNotification(false);
  port_->discardInput();
}

bool DeviceLink::OpenPort() {
  state_.FirmwareMajor = state_.FirmwareMinor = state_.FirmwarePatch = 0;
  const LinkSettings ls = host_.currentLinkSettings();
  if (!ls.MasterRole) return true;

  QString why;
  if (!port_->isOpen()) {
    const auto number = platform::portNumberFromEntry(ls.COMPort);
    if (!number)
      why = QStringLiteral("\"%1\" is not a serial port name such as COM1").arg(ls.COMPort);
    else if (!port_->open(*number, ls.RS232Settings))
      why = port_->errorString();
  }
  if (why.isEmpty()) {
    port_->setReceiveNotification(false);
    if (!port_->discardInput()) why = port_->errorString();
  }
  if (!why.isEmpty()) {
    host_.setLinkConditionsUnknown();
    const QString text = QStringLiteral("Serial port ") + ls.COMPort + QStringLiteral(" error: ") + why;
    host_.ShowStatus(text, kColourRed);
    qWarning("%s", qPrintable(text));
    host_.MessageBeep(16);
    return false;
  }
  ResetCommandQueue();
  QueueCommand(DeviceCommand::Probe);
  return true;
}

void DeviceLink::ClosePort() {
  if (host_.currentLinkSettings().MasterRole && port_->isOpen()) port_->close();
}

void DeviceLink::ResetCommandQueue() {
  queue_.QueueSentIndex = 0;
  queue_.QueueActive = 0;
  queue_.QueueLastIndex = 0;
}

void DeviceLink::QueueCommand(const QString& command) {
  auto& q = queue_;
  if (state_.PortFault) {
    port_->setReceiveNotification(false);
    if (!port_->discardInput()) {
      host_.Record_DebugInfo(kQueueFailure);
      return;
    }
    ResetCommandQueue();
  }
  if (q.QueueActive < 1) {
    q.QueueSentIndex = 0;
    q.QueueActive = 1;
    q.QueueLastIndex = 0;
  }
  if (q.QueueLastIndex >= kQueueSlots) {
    // The run is full: the command is dropped and the run ends with its
    // last slot.
    host_.Record_DebugInfo(kQueueFailure);
    return;
  }
  q.QueueLastIndex += 1;
  q.CommandQueue[q.QueueLastIndex] = command;
  if (q.QueueSentIndex < q.QueueActive) SendNextCommand();
}

void DeviceLink::SendNextCommand() {
  // Settings read by the receive event that sends this command serve it too;
  // only this command's, not one sent later from the cycle's end.
  const std::optional<LinkSettings> read = std::exchange(eventSettings_, std::nullopt);
  auto& q = queue_;
  q.QueueSentIndex += 1;
  if (q.QueueSentIndex > q.QueueLastIndex || q.QueueSentIndex > kQueueSlots) {
    // The run is over, and the queue is reset before the host ends its
    // cycle. That end queues commands of its own: the relay's "G" or "H"
    // when the decision drives the relay (the station's safety module,
    // through its sendCommand, calls QueueCommand), then the heater's duty.
    // The first of them starts a new run and is written by a nested
    // SendNextCommand while this call is still on the stack: the relay
    // switches in the cycle that decided, and the heater's command waits
    // behind it. Back here nothing of the queue is touched: CycleBusy is
    // cleared with that command in flight, its answer carries the new run
    // on, and the end of that run calls FinishReadCycle again with no
    // reading cycle left to end.
    ResetCommandQueue();
    flushInput();
    host_.FinishReadCycle();
    host_.clearCycleBusy();
    return;
  }
  // A step that fails does not stop the others: a write to a closed port
  // sends nothing and the reply time-out recovers the link.
  flushInput();
  host_.armReplyTimeout((read ? read->PORTTimeout : host_.currentLinkSettings().PORTTimeout) * 1000);
  parser_.clear();
  const QString& command = q.CommandQueue[q.QueueSentIndex];
  answerCommand_ = command;
  answerLength_ = 0;
  awaitNextBlock();
  port_->setReceiveNotification(true);
  const bool written = port_->write(frameCommand(command));
  if (written && !stopCommand_.isEmpty() && command == stopCommand_) stopCommandWritten_ = true;
  host_.SOSTraza(QStringLiteral("Tx: ") + command + QLatin1Char('!'));
}

bool DeviceLink::commandWaiting() const {
  const auto& q = queue_;
  return q.QueueActive >= 1 && q.QueueSentIndex >= 1 && q.QueueSentIndex <= q.QueueLastIndex;
}

void DeviceLink::replaceRestOfRun(const QString& command) {
  auto& q = queue_;
  q.CommandQueue[1] = q.CommandQueue[q.QueueSentIndex];
  q.QueueSentIndex = 1;
  q.CommandQueue[2] = command;
  q.QueueLastIndex = 2;
}

void DeviceLink::queueStopCommand(const QString& command) {
  stopCommand_ = command;
  stopCommandWritten_ = false;
  if (commandWaiting() && !state_.PortFault)
    replaceRestOfRun(command);
  else
    QueueCommand(command);
}

bool DeviceLink::stopCommandWaiting() const {
  if (stopCommand_.isEmpty() || stopCommandWritten_ || queue_.QueueActive < 1) return false;
  for (int i = queue_.QueueSentIndex + 1; i <= std::min(queue_.QueueLastIndex, kQueueSlots); ++i)
    if (queue_.CommandQueue[i] == stopCommand_) return true;
  return false;
}

bool DeviceLink::finishStopCommand() {
  const QString command = std::exchange(stopCommand_, QString());
  if (command.isEmpty() || stopCommandWritten_) return true;
  // Whatever the queue still holds is not sent any more.
  ResetCommandQueue();
  return writeCommandDirect(command);
}

bool DeviceLink::writeCommandDirect(const QString& command) {
  if (!port_->isOpen()) return false;
  port_->setReceiveNotification(false);
  return port_->write(frameCommand(command)) && port_->drain();
}

void DeviceLink::VykComm_OnComm() {
  // The port gathers what the link still needs (awaitNextBlock) before it
  // announces; an event that still completes no block only buffers and
  // shows the status line. The buffer length is shown once, with what the
  // event leaves; the link's settings (the host's currentLinkSettings) are
  // read only when a block is to be applied, and once per event: the next
  // command, sent from this event, takes its time-out from the same reading.
  state_.PortFault = false;
  QByteArray input;
  port_->readAll(&input);
  parser_.append(input);
  if (!parser_.hasStart()) {
    host_.showBufferLength(parser_.size());
    awaitNextBlock();
    emit replyHandled();
    return;
  }
  std::optional<LinkSettings> settings;
  std::optional<ReplyContext> context;
  bool endOfAnswer = false;
  for (;;) {
    const qint64 damagedBefore = parser_.damagedBlocks();
    const auto block = parser_.next();
    if (parser_.damagedBlocks() != damagedBefore) {
      const QString text = QStringLiteral("Rx damaged block dropped: ") + QString::fromLatin1(parser_.lastDiscarded());
      host_.SOSTraza(text);
      host_.Record_DebugInfo(text);
    }
    if (!block) break;
    answerLength_ += kReplyBlockLength;
    if (block->isEnd()) lastAnswerLength_.insert(answerCommand_, answerLength_);
    if (!context) {
      settings = host_.currentLinkSettings();
      context = ReplyContext{settings->IsRunning, settings->SWAnemoModel, settings->CalcWindAvg, settings->UnitSpeedStr};
    }
    host_.SOSTraza(QStringLiteral("Rx Complete: ") + QString::fromLatin1(block->text));
    ReplyEffects effects;
    if (handleReplyBlock(*block, state_, *context, effects)) endOfAnswer = true;
    applyEffects(effects);
  }
  host_.showBufferLength(parser_.size());
  host_.ShowStatus(host_.recordOptionOn() ? QStringLiteral("Serial comm. ON - DATA is being recorded to file")
                                       : QStringLiteral("Serial comm. ON"),
                   kColourDarkBlue);
  if (endOfAnswer) {
    host_.disarmReplyTimeout();
    eventSettings_ = std::move(settings);
    SendNextCommand();
  }
  awaitNextBlock();
  emit replyHandled();
}

void DeviceLink::awaitNextBlock() {
  // Nothing is done with less than a block, so the port may gather what is
  // still missing before it wakes the link. Every answer ends with an end
  // block, so at least the rest of the block under way is to come, and the
  // end block after it when it is a data block. The unit answers a command
  // as it answered it the last time, so the port gathers the rest of that
  // length at once (a block and the end block for a command not answered
  // yet); a shorter answer is read all the same when the time for the
  // expected one is up.
  const QByteArray& rx = parser_.buffer();
  const int buffered = parser_.hasStart() ? static_cast<int>(rx.size()) : 0;
  int batch = kReplyBlockLength;
  if (buffered > 0) {
    // The block under way starts the buffer (next() left it there).
    batch = kReplyBlockLength - buffered % kReplyBlockLength;
    if (buffered >= 2 && rx.at(1) != kEndBlockCode) batch += kReplyBlockLength;
  }
  const int expected = lastAnswerLength_.value(answerCommand_, 2 * kReplyBlockLength);
  port_->setReceiveBatch(std::max(batch, expected - answerLength_ - buffered));
}

void DeviceLink::applyEffects(const ReplyEffects& effects) {
  for (const ReplyEffect& e : effects) {
    switch (e.kind) {
      case ReplyEffect::BlinkLEDSensor: BlinkLEDSensor(e.number); break;
      case ReplyEffect::Trace: host_.SOSTraza(e.text); break;
      case ReplyEffect::Rejected:
        state_.RepliesRejected = true;
        host_.SOSTraza(QStringLiteral("Rx rejected: ") + e.text);
        host_.Record_DebugInfo(QStringLiteral("Rx rejected: ") + e.text);
        break;
      // The heater is driven from the cycle's end, not from its reply.
      case ReplyEffect::RainHeaterHook: break;
      default: host_.applyReplyEffect(e); break;
    }
  }
}

void DeviceLink::BlinkLEDSensor(qint32 colour) {
  if (led_[0] == kColourGrey) {
    led_[0] = colour;
    led_[1] = kColourGrey;
  } else {
    led_[0] = kColourGrey;
    led_[1] = colour;
  }
  host_.showLEDSensor(led_[0], led_[1]);
}

bool DeviceLink::waitFor(const std::function<bool()>& done, int milliseconds) {
  if (done()) return true;
  // The program is closing: nothing more is awaited.
  if (platform::LocalWait::ending()) return false;
  QEventLoop loop;
  QTimer deadline;
  deadline.setSingleShot(true);
  deadline.setTimerType(Qt::PreciseTimer);
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(this, &DeviceLink::replyHandled, &loop, [&] {
    if (done()) loop.quit();
  });
  // A port that went away will not answer.
  connect(port_, &platform::SerialPort::portLost, &loop, &QEventLoop::quit);
  const platform::LocalWait wait([&loop] { loop.quit(); });
  deadline.start(std::max(0, milliseconds));
  loop.exec();
  return done();
}

bool DeviceLink::IdentifyDevice() {
  if (!host_.currentLinkSettings().MasterRole) return true;
  if (identifying_) {
    // Asked again from an event that arrived while waiting for the unit:
    // the identification under way goes on and answers for both.
    host_.SOSTraza(QStringLiteral("IdentifyDevice: already identifying"));
    return false;
  }
  identifying_ = true;
  const auto timeoutMs = [this] { return host_.currentLinkSettings().PORTTimeout * 1000; };
  auto& s = state_;
  s.FirmwareMajor = s.FirmwareMinor = s.FirmwarePatch = 0;
  for (int attempt = 0; attempt < 2 && s.FirmwareMajor == 0; ++attempt) {
    ResetCommandQueue();
    QueueCommand(DeviceCommand::Probe);
    QueueCommand(DeviceCommand::Version);
    QueueCommand(DeviceCommand::SerialNumber);
    // Wait for the whole exchange, not only the version: the serial number
    // is asked last, and starting the next exchange early would drop it.
    waitFor([this, &s] { return s.FirmwareMajor != 0 && queue_.QueueActive == 0; }, timeoutMs());
  }
  s.HumiditySensorState = -1;
  s.PressureSensorState = -1;
  host_.clearHumidityDerivedValid();
  if (s.FirmwareMajor == 0) {
    s.IsWindPresent = false;
    identifying_ = false;
    return false;
  }
  if (s.FirmwareMajor < 5) {
    host_.applyReplyEffect({ReplyEffect::ShowWindControls, ReplyLabel::LblWind, QString(), 0});
    identifying_ = false;
    return true;
  }
  // A reply seen before this identification does not answer its question.
  s.SensorReplySeen = false;
  for (int attempt = 0; attempt < 2 && !s.SensorReplySeen; ++attempt) {
    ResetCommandQueue();
    s.SensorReplySeen = false;
    QueueCommand(DeviceCommand::Probe);
    QueueCommand(DeviceCommand::Anemometer);
    waitFor([&s] { return s.SensorReplySeen; }, timeoutMs());
  }
  identifying_ = false;
  return true;
}

void DeviceLink::ButtCOMMTest_Click() {
  // The test opens the port now chosen, with the settings now given; it
  // ends with the port closed either way.
  ClosePort();
  if (!OpenPort()) return;
  // The probe has gone out; nothing waits for its answer and no time-out
  // may reopen a port that nobody asked to run.
  ResetCommandQueue();
  host_.disarmReplyTimeout();
  ClosePort();
  parser_.clear();
  host_.ShowStatus(QStringLiteral("Port can be opened, probably OK"), kColourDarkBlue);
}

void DeviceLink::onPortLost(const QString& reason) {
  const QString text =
      QStringLiteral("Serial port ") + host_.currentLinkSettings().COMPort + QStringLiteral(" error: ") + reason;
  host_.ShowStatus(text, kColourRed);
  qWarning("%s", qPrintable(text));
}

}  // namespace vyk
