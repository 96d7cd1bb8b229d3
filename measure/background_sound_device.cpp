#include "measure/background_sound_device.h"

#include <QMetaObject>
#include <chrono>

namespace vyk {

namespace {
// While a sound plays, how often the worker looks whether it has ended.
constexpr auto kEndCheck = std::chrono::milliseconds(200);
}  // namespace

BackgroundSoundDevice::BackgroundSoundDevice(AlarmSoundDevice& inner) : inner_(inner) {
  worker_ = std::thread([this] { run(); });
}

BackgroundSoundDevice::~BackgroundSoundDevice() {
  {
    const std::lock_guard lock(mutex_);
    ending_ = true;
  }
  wake_.notify_all();
  worker_.join();
}

quint64 BackgroundSoundDevice::post(std::function<void(quint64 ticket)> command, Ticket ticket, std::optional<bool> playing) {
  quint64 t = 0;
  {
    // One critical section: a look at the end of a sound never comes
    // between the caller's view (playing) and the command that goes with it.
    const std::lock_guard lock(mutex_);
    if (ticket == Ticket::New) ++ticket_;
    t = ticket_;
    if (playing) playing_ = *playing;
    queue_.push_back([command = std::move(command), t] { command(t); });
    ++generation_;
  }
  wake_.notify_all();
  return t;
}

QString BackgroundSoundDevice::open(const QString& path) {
  post(
      [this, path](quint64 ticket) {
        const QString why = inner_.open(path);
        openFailed_ = !why.isEmpty();
        if (openFailed_) reportFailure(ticket, why);
      },
      Ticket::New);
  return {};
}

QString BackgroundSoundDevice::play(bool repeat) {
  post(
      [this, repeat](quint64 ticket) {
        // Silence, unless a newer open has come meanwhile.
        auto silent = [this, ticket] {
          const std::lock_guard lock(mutex_);
          if (ticket_ == ticket) playing_ = false;
        };
        if (openFailed_) return silent();
        const QString why = inner_.play(repeat);
        if (!why.isEmpty()) {
          silent();
          inner_.close();
          reportFailure(ticket, why);
        }
      },
      Ticket::Same, true);
  return {};
}

void BackgroundSoundDevice::stop() {
  post([this](quint64) { inner_.stop(); }, Ticket::Same, false);
}

void BackgroundSoundDevice::close() {
  post(
      [this](quint64) {
        inner_.close();
        openFailed_ = false;
      },
      Ticket::Same, false);
}

bool BackgroundSoundDevice::isPlaying() {
  const std::lock_guard lock(mutex_);
  return playing_;
}

quint64 BackgroundSoundDevice::lastTicket() const {
  const std::lock_guard lock(mutex_);
  return ticket_;
}

void BackgroundSoundDevice::setFailureReceiver(QObject* receiver, FailureReport report) {
  const std::lock_guard lock(mutex_);
  receiver_ = receiver;
  report_ = std::move(report);
}

void BackgroundSoundDevice::clearFailureReceiver(const QObject* receiver) {
  const std::lock_guard lock(mutex_);
  if (receiver_ != receiver) return;
  receiver_ = nullptr;
  report_ = nullptr;
}

void BackgroundSoundDevice::reportFailure(quint64 ticket, const QString& why) {
  // Under the lock, so a receiver that clears itself on its way out is
  // either told before or not at all; a queued call to a receiver deleted
  // later is dropped by Qt.
  const std::lock_guard lock(mutex_);
  if (!receiver_ || !report_) return;
  QMetaObject::invokeMethod(
      receiver_, [report = report_, ticket, why] { report(ticket, why); }, Qt::QueuedConnection);
}

void BackgroundSoundDevice::waitIdle() {
  std::unique_lock lock(mutex_);
  idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void BackgroundSoundDevice::run() {
  std::unique_lock lock(mutex_);
  for (;;) {
    if (queue_.empty()) {
      idle_.notify_all();
      if (ending_) return;
      if (playing_) {
        // Look now and then whether the sound has ended, unless a command
        // comes first.
        const quint64 seen = generation_;
        if (wake_.wait_for(lock, kEndCheck, [this] { return !queue_.empty() || ending_; })) continue;
        busy_ = true;
        lock.unlock();
        const bool still = inner_.isPlaying();
        lock.lock();
        busy_ = false;
        if (generation_ == seen && queue_.empty()) playing_ = still;
      } else {
        wake_.wait(lock, [this] { return !queue_.empty() || ending_ || playing_; });
      }
      continue;
    }
    std::function<void()> command = std::move(queue_.front());
    queue_.pop_front();
    busy_ = true;
    lock.unlock();
    command();
    lock.lock();
    busy_ = false;
  }
}

}  // namespace vyk
