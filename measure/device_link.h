#pragma once
// The device link of the read cycle: the serial port to the sensor unit,
// the command queue that keeps exactly one command in flight, the receive
// handler that cuts the answers into reply blocks and applies them, the
// identification of the unit, the port test and the sensor activity lamp.
//
// The link keeps its state in plain structs under the names the rest of the
// program uses (state() for what the replies write, queue() for the command
// queue). What the replies write belongs to the caller when it hands the
// link a ReplyState (the read cycle passes its station's); otherwise the link
// keeps its own. What the link asks of its surroundings (settings, status
// line, lamps, the cycle's next step) goes through DeviceLinkHost, which the
// station's read cycle (station/station_cycle.h) implements.
//
// One thread: the receive notification, the cycle's timers and automation
// calls all arrive on the GUI thread. IdentifyDevice() is the only member
// that waits while other events run; it refuses to run inside itself, and a
// close of the program ends its wait (platform/local_wait.h).

#include <QHash>
#include <QObject>
#include <QString>
#include <array>
#include <functional>
#include <memory>
#include <optional>

#include "measure/link_settings.h"
#include "measure/reply_decode.h"
#include "measure/reply_parser.h"
#include "platform/serial_port.h"
#include "base/colours.h"

namespace vyk {

class DeviceLinkHost {
 public:
  virtual ~DeviceLinkHost() = default;
  virtual LinkSettings currentLinkSettings() const = 0;
  // Option RecOption(0): the data is being recorded. Asked at every receive
  // event, so it must be cheap; the full settings are read only for events
  // that bring a whole block.
  virtual bool recordOptionOn() const = 0;
  // The first status line.
  virtual void ShowStatus(const QString& text, qint32 colour) = 0;
  // The activity lamp pair LEDSensor(0), LEDSensor(1).
  virtual void showLEDSensor(qint32 colour0, qint32 colour1) = 0;
  // LblBuffer: characters waiting in the receive buffer. Shown once per
  // receive event, with what the event leaves.
  virtual void showBufferLength(int length) = 0;
  virtual void SOSTraza(const QString& text) = 0;
  virtual void Record_DebugInfo(const QString& text) = 0;
  virtual void MessageBeep(int kind) = 0;
  // A failed port opening: the cloud, rain, wind and light conditions and
  // safety values and the humidity and pressure safety values become 0.
  virtual void setLinkConditionsUnknown() = 0;
  // TimerRS232Timeout: armed with each command sent, stopped by the end of
  // an answer.
  virtual void armReplyTimeout(int milliseconds) = 0;
  virtual void disarmReplyTimeout() = 0;
  // The end of a queue run: FinishReadCycle, then CycleBusy cleared.
  // FinishReadCycle runs inside the link's SendNextCommand, with the queue
  // already reset: a command it queues (the relay's, the heater's) starts a
  // new run and is written at once, re-entering the link
  // (DeviceLink::SendNextCommand says how). It is called at the end of
  // every run, also of a run that only carried such commands.
  virtual void FinishReadCycle() = 0;
  virtual void clearCycleBusy() = 0;
  // The identification expects the humidity sensor anew.
  virtual void clearHumidityDerivedValid() = 0;
  // What a reply block asks of the host: labels, ShowWindControls,
  // ShowSwitchState, the humidity and pressure derivations and conditions,
  // DeviceInitialized. The link handles the lamp, the trace and a rejected
  // block itself, and the heater duty's hook asks nothing.
  virtual void applyReplyEffect(const ReplyEffect& effect) = 0;
};

class DeviceLink : public QObject {
  Q_OBJECT
 public:
  static constexpr int kQueueSlots = 100;  // slots 1..100 of one run

  struct CommandQueueState {
    std::array<QString, kQueueSlots + 1> CommandQueue;  // slot 0 unused; texts without "!"
    qint32 QueueSentIndex = 0;
    qint32 QueueActive = 0;
    qint32 QueueLastIndex = 0;
  };

  // The link uses the given port, or a port of its own when none is given.
  explicit DeviceLink(DeviceLinkHost& host, platform::SerialPort* port = nullptr, QObject* parent = nullptr);
  // The replies write into state, which outlives the link.
  DeviceLink(DeviceLinkHost& host, ReplyState& state, platform::SerialPort* port = nullptr, QObject* parent = nullptr);
  ~DeviceLink() override;

  ReplyState& state() { return state_; }
  const ReplyState& state() const { return state_; }
  CommandQueueState& queue() { return queue_; }
  const CommandQueueState& queue() const { return queue_; }
  platform::SerialPort& port() { return *port_; }
  // RxBuffer: received characters not cut into blocks yet.
  const QByteArray& RxBuffer() const { return parser_.buffer(); }
  qint32 LEDSensor(int i) const { return led_[i == 0 ? 0 : 1]; }

  bool OpenPort();
  void ClosePort();
  bool IdentifyDevice();
  void ResetCommandQueue();
  // Queues the command; on an idle queue it starts a run and writes it at
  // once, also from inside SendNextCommand when the host's end of a run
  // queues it.
  void QueueCommand(const QString& command);
  void SendNextCommand();
  void ButtCOMMTest_Click();
  void BlinkLEDSensor(qint32 colour);
  // The receive handler; connected to the port's receive notification.
  void VykComm_OnComm();
  // Shut-down: receive events off, the command written straight to the open
  // port outside the queue, and drained. False when the port is not open or
  // the write fails.
  bool writeCommandDirect(const QString& command);

  // A command has been written and waits for its answer.
  bool commandWaiting() const;
  // The heater-off command of a stop. While a command waits for its answer
  // (and the link has not failed), it goes next and the rest of the run is
  // dropped; otherwise it is queued as any command. Either way the link
  // remembers it until finishStopCommand.
  void queueStopCommand(const QString& command);
  // The stop command is still in the run, not written yet.
  bool stopCommandWaiting() const;
  // The end of a stop: a stop command that has not been written yet (the
  // queue lost it, or it still waits) is written straight to the port and
  // drained. False when it could not be written.
  bool finishStopCommand();

  bool identifying() const { return identifying_; }

 signals:
  // After every receive event has been handled.
  void replyHandled();

 private:
  bool waitFor(const std::function<bool()>& done, int milliseconds);
  void applyEffects(const ReplyEffects& effects);
  void onPortLost(const QString& reason);
  void flushInput();
  void awaitNextBlock();
  // Keeps the command in flight and puts the command after it as the whole
  // rest of the run, renumbered from slot 1 so that it always fits.
  void replaceRestOfRun(const QString& command);

  DeviceLinkHost& host_;
  platform::SerialPort* port_;
  std::unique_ptr<ReplyState> ownState_;  // none when the caller gave one
  ReplyState& state_;
  CommandQueueState queue_;
  ReplyParser parser_;
  std::array<qint32, 2> led_{kColourGrey, kColourGrey};
  bool identifying_ = false;
  // The command in flight, the characters of its answer cut so far, and the
  // length of the last whole answer to each command.
  QString answerCommand_;
  int answerLength_ = 0;
  QHash<QString, int> lastAnswerLength_;
  // The settings the receive event under way has read, handed to the
  // command it sends next.
  std::optional<LinkSettings> eventSettings_;
  // The stop command until the stop ends, and whether it has been written.
  QString stopCommand_;
  bool stopCommandWritten_ = false;
};

}  // namespace vyk
