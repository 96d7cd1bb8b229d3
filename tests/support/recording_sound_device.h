#pragma once
// A sound device that plays nothing and logs the commands it is given (as the
// media interface would see them), safe to drive from a worker thread. Its open can be held (as a slow audio output
// or disk would hold it) until the test releases it.

#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>

#include "measure/alarm_logic.h"

namespace vyk::test {

class RecordingSoundDevice : public AlarmSoundDevice {
 public:
  QString open(const QString& path) override {
    std::unique_lock lock(mutex_);
    log_ << QStringLiteral("open ") + path;
    opening_ = true;
    changed_.notify_all();
    changed_.wait(lock, [this] { return !held_; });
    opening_ = false;
    return openError_;
  }
  QString play(bool repeat) override {
    const std::lock_guard lock(mutex_);
    log_ << (repeat ? QStringLiteral("play repeat") : QStringLiteral("play"));
    playing_ = true;
    return {};
  }
  void stop() override {
    const std::lock_guard lock(mutex_);
    log_ << QStringLiteral("stop");
    playing_ = false;
  }
  void close() override {
    const std::lock_guard lock(mutex_);
    log_ << QStringLiteral("close");
    playing_ = false;
  }
  bool isPlaying() override {
    const std::lock_guard lock(mutex_);
    return playing_;
  }

  // The next opens fail with this text (empty: they succeed).
  void setOpenError(const QString& why) {
    const std::lock_guard lock(mutex_);
    openError_ = why;
  }
  // While held, an open waits inside the device.
  void holdOpens() {
    const std::lock_guard lock(mutex_);
    held_ = true;
  }
  void releaseOpens() {
    const std::lock_guard lock(mutex_);
    held_ = false;
    changed_.notify_all();
  }
  // Waits until an open has entered the device (bounded: false after guardMs).
  bool waitUntilOpening(int guardMs = 10000) {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(guardMs), [this] { return opening_; });
  }
  // The sound ends by itself.
  void endSound() {
    const std::lock_guard lock(mutex_);
    playing_ = false;
  }
  QStringList log() const {
    const std::lock_guard lock(mutex_);
    return log_;
  }
  void clearLog() {
    const std::lock_guard lock(mutex_);
    log_.clear();
  }
  QString openError() const {
    const std::lock_guard lock(mutex_);
    return openError_;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  QStringList log_;
  QString openError_;
  bool held_ = false;
  bool opening_ = false;
  bool playing_ = false;
};

}  // namespace vyk::test
