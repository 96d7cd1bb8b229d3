#pragma once
// The alarms' player off the window thread. Opening the audio output, loading
// a sound file, starting and stopping it can take seconds on a busy machine
// or a slow disk; here each command is queued for a worker thread of its own
// and runs there in order, so the caller (the safety decision, an automation
// client's Vyk_AlarmStart, the sound chooser) goes on at once.
//
// A command answers at once: open and play say nothing of the file. When the
// worker finds that a file cannot be opened or played, it tells the failure
// receiver on the receiver's own thread, with the ticket of that open, and
// skips the play that followed. isPlaying() counts a sound as playing from
// its play until the worker has seen it end (checked every 200 ms while it
// plays) or it was stopped.

#include <QObject>
#include <QString>

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "measure/alarm_logic.h"

namespace vyk {

// The process's one player is sharedAlarmPlayer() (window/alarm_sound_device.h).
class BackgroundSoundDevice : public AlarmSoundDevice {
 public:
  explicit BackgroundSoundDevice(AlarmSoundDevice& inner);
  ~BackgroundSoundDevice() override;  // runs what is queued, then ends the worker
  BackgroundSoundDevice(const BackgroundSoundDevice&) = delete;
  BackgroundSoundDevice& operator=(const BackgroundSoundDevice&) = delete;

  QString open(const QString& path) override;
  QString play(bool repeat) override;
  void stop() override;
  void close() override;
  bool isPlaying() override;

  // The ticket of the latest open (counts up from 1).
  quint64 lastTicket() const;

  // Who hears of a failed open or play: `report` runs on the receiver's
  // thread, never after the receiver is gone or was cleared.
  using FailureReport = std::function<void(quint64 ticket, const QString& why)>;
  void setFailureReceiver(QObject* receiver, FailureReport report);
  void clearFailureReceiver(const QObject* receiver);

  // Returns once every command queued so far has run.
  void waitIdle();

 private:
  // Queues a command with the ticket of the latest open (a new one for an
  // open) and sets the caller's view of playing with it; returns the ticket.
  enum class Ticket { Same, New };
  quint64 post(std::function<void(quint64 ticket)> command, Ticket ticket, std::optional<bool> playing = std::nullopt);
  void run();
  void reportFailure(quint64 ticket, const QString& why);

  AlarmSoundDevice& inner_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<std::function<void()>> queue_;
  bool busy_ = false;
  bool ending_ = false;
  bool playing_ = false;     // as the caller sees it
  quint64 generation_ = 0;   // counts queued commands, so a late check of a sound's end never undoes a newer command
  quint64 ticket_ = 0;
  bool openFailed_ = false;  // worker only: the latest open failed, its play is skipped
  QObject* receiver_ = nullptr;  // cleared by its owner before it goes
  FailureReport report_;
  std::thread worker_;
};

}  // namespace vyk
