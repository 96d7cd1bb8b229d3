#include "tools/simunit/lib/simulated_unit.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>

namespace vyk::sim {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
constexpr std::size_t kMaxPendingInput = 64;  // commands are at most 5 characters

std::string errnoText() { return std::strerror(errno); }

// Control characters shown readably in the trace.
std::string printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    if (c == static_cast<unsigned char>(kEndCode)) {
      out += "<XON>";
    } else if (c < 32 || c > 126) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}
}  // namespace

SimulatedUnit::SimulatedUnit(std::string linkPath, Scenario scenario)
    : linkPath_(std::move(linkPath)), protocol_(std::move(scenario)) {}

SimulatedUnit::~SimulatedUnit() { stop(); }

void SimulatedUnit::fail(std::string message) {
  std::lock_guard lock(mutex_);
  error_ = std::move(message);
}

std::string SimulatedUnit::error() const {
  std::lock_guard lock(mutex_);
  return error_;
}

std::string SimulatedUnit::devicePath() const {
  std::lock_guard lock(mutex_);
  return devicePath_;
}

bool SimulatedUnit::running() const {
  std::lock_guard life(lifeMutex_);
  return thread_.joinable();
}

bool SimulatedUnit::openTerminal() {
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) {
    fail("cannot open a pseudo-terminal: " + errnoText());
    return false;
  }
  char name[128] = {};
  if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 || ::ptsname_r(master_, name, sizeof name) != 0) {
    fail("cannot set up the pseudo-terminal: " + errnoText());
    closeTerminal();
    return false;
  }
  slave_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (slave_ < 0) {
    fail(std::string("cannot open ") + name + ": " + errnoText());
    closeTerminal();
    return false;
  }
  // Raw, 8 bits, no echo, no flow control: byte 17 is data here.
  termios tio{};
  if (::tcgetattr(slave_, &tio) == 0) {
    ::cfmakeraw(&tio);
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(slave_, TCSANOW, &tio);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  int pipeFds[2];
  if (::pipe2(pipeFds, O_NONBLOCK | O_CLOEXEC) != 0) {
    fail("cannot create a pipe: " + errnoText());
    closeTerminal();
    return false;
  }
  wakeRead_ = pipeFds[0];
  wakeWrite_ = pipeFds[1];

  // The link: a dangling one (left by a unit that died) is replaced; anything
  // else at that path is somebody's and stays.
  std::error_code ec;
  const fs::path link(linkPath_);
  const auto st = fs::symlink_status(link, ec);
  if (fs::exists(st)) {
    if (fs::is_symlink(st) && !fs::exists(link, ec)) {
      fs::remove(link, ec);
    } else {
      fail("cannot link the simulated unit at " + linkPath_ + ": the path exists already");
      closeTerminal();
      return false;
    }
  }
  if (link.has_parent_path()) fs::create_directories(link.parent_path(), ec);
  fs::create_symlink(name, link, ec);
  if (ec) {
    fail("cannot link the simulated unit at " + linkPath_ + ": " + ec.message());
    closeTerminal();
    return false;
  }
  std::lock_guard lock(mutex_);
  devicePath_ = name;
  error_.clear();
  return true;
}

void SimulatedUnit::closeTerminal() {
  std::string device;
  {
    std::lock_guard lock(mutex_);
    device = devicePath_;
    devicePath_.clear();
  }
  if (!device.empty()) {
    std::error_code ec;
    const fs::path link(linkPath_);
    if (fs::is_symlink(fs::symlink_status(link, ec)) && fs::read_symlink(link, ec) == fs::path(device)) {
      fs::remove(link, ec);
    }
  }
  closeFd(master_);
  closeFd(slave_);
  closeFd(wakeRead_);
  closeFd(wakeWrite_);
}

bool SimulatedUnit::start() {
  std::lock_guard life(lifeMutex_);
  if (thread_.joinable()) return true;
  if (!openTerminal()) return false;
  stopping_ = false;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void SimulatedUnit::stop() {
  std::lock_guard life(lifeMutex_);
  if (thread_.joinable()) {
    stopping_ = true;
    const char c = 'x';
    [[maybe_unused]] auto r = ::write(wakeWrite_, &c, 1);
    thread_.join();
  }
  closeTerminal();
}

void SimulatedUnit::vanish() { stop(); }

bool SimulatedUnit::restore() { return start(); }

Scenario SimulatedUnit::scenario() const {
  std::lock_guard lock(mutex_);
  return protocol_.scenario();
}

void SimulatedUnit::setScenario(Scenario s) {
  std::lock_guard lock(mutex_);
  protocol_.setScenario(std::move(s));
}

void SimulatedUnit::updateScenario(const std::function<void(Scenario&)>& change) {
  std::lock_guard lock(mutex_);
  change(protocol_.scenario());
}

void SimulatedUnit::setFaults(Faults f) {
  std::lock_guard lock(mutex_);
  faults_ = std::move(f);
}

Faults SimulatedUnit::faults() const {
  std::lock_guard lock(mutex_);
  return faults_;
}

void SimulatedUnit::setBaud(int baud) {
  std::lock_guard lock(mutex_);
  baud_ = std::max(0, baud);
}

void SimulatedUnit::setTrace(std::function<void(const std::string&)> sink) {
  std::lock_guard life(lifeMutex_);
  trace_ = std::move(sink);
}

std::vector<CommandRecord> SimulatedUnit::log() const {
  std::lock_guard lock(logMutex_);
  return log_;
}

std::vector<std::string> SimulatedUnit::commands() const {
  std::lock_guard lock(logMutex_);
  std::vector<std::string> out;
  out.reserve(log_.size());
  for (const auto& r : log_) out.push_back(r.text);
  return out;
}

void SimulatedUnit::clearLog() {
  std::lock_guard lock(logMutex_);
  log_.clear();
}

void SimulatedUnit::setLogLimit(std::size_t limit) {
  std::lock_guard lock(logMutex_);
  logLimit_ = limit;
}

bool SimulatedUnit::waitForCommand(std::string_view text, std::chrono::milliseconds timeout,
                                   std::size_t from) const {
  std::unique_lock lock(logMutex_);
  return logChanged_.wait_for(lock, timeout, [&] {
    for (std::size_t i = from; i < log_.size(); ++i) {
      if (log_[i].text == text) return true;
    }
    return false;
  });
}

bool SimulatedUnit::waitForCommandCount(std::size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(logMutex_);
  return logChanged_.wait_for(lock, timeout, [&] { return log_.size() >= count; });
}

bool SimulatedUnit::waitUntil(Clock::time_point deadline) {
  while (!stopping_) {
    const auto now = Clock::now();
    if (now >= deadline) return true;
    const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - now);
    // poll() counts whole milliseconds; shorter waits sleep.
    if (left < std::chrono::milliseconds(2)) {
      std::this_thread::sleep_for(left);
      continue;
    }
    pollfd p{wakeRead_, POLLIN, 0};
    ::poll(&p, 1, static_cast<int>(left.count() / 1000));
  }
  return false;
}

bool SimulatedUnit::writeAll(const char* data, std::size_t n) {
  while (n > 0 && !stopping_) {
    const ssize_t w = ::write(master_, data, n);
    if (w > 0) {
      data += w;
      n -= static_cast<std::size_t>(w);
      continue;
    }
    if (w < 0 && errno != EAGAIN && errno != EINTR) return false;
    pollfd p[2] = {{master_, POLLOUT, 0}, {wakeRead_, POLLIN, 0}};
    ::poll(p, 2, 100);
  }
  return n == 0;
}

bool SimulatedUnit::deliver(const std::string& bytes, const Faults& f) {
  int baud;
  {
    std::lock_guard lock(mutex_);
    baud = baud_;
  }
  const std::size_t piece = f.splitEvery > 0 ? f.splitEvery : bytes.size();
  if (baud <= 0) {
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
      if (at > 0 && !waitUntil(Clock::now() + f.splitPause)) return false;
      if (!writeAll(bytes.data() + at, std::min(piece, bytes.size() - at))) return false;
    }
    return true;
  }
  // One character every 10 bit times, on a fixed schedule so that the pace
  // does not drift; a split adds its pause on top.
  const auto perChar = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(10.0 / baud));
  auto next = Clock::now();
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i > 0 && i % piece == 0) next += f.splitPause;
    if (!waitUntil(next) || !writeAll(bytes.data() + i, 1)) return false;
    next += perChar;
  }
  return true;
}

void SimulatedUnit::handleCommand(std::string command) {
  const auto arrived = Clock::now();
  Answer answer;
  Faults applied;
  {
    std::lock_guard lock(mutex_);
    answer = protocol_.answer(command);
    if (faults_.any() && faults_.appliesTo(command)) {
      applied = faults_;
      if (faults_.count > 0 && --faults_.count == 0) faults_ = Faults{};
    }
  }
  {
    std::lock_guard lock(logMutex_);
    log_.push_back({command, answer.known, answer.note, describe(applied), arrived});
    if (logLimit_ > 0 && log_.size() > logLimit_) log_.erase(log_.begin(), log_.begin() + log_.size() / 2);
  }
  logChanged_.notify_all();

  std::string bytes = applyContentFaults(answer.bytes, applied);
  if (trace_) {
    std::string line = "rx \"" + printable(command) + "!\"";
    if (!answer.note.empty()) line += " (" + answer.note + ")";
    if (applied.any()) line += " [" + describe(applied) + "]";
    line += applied.silent ? " -> no answer" : " -> \"" + printable(bytes) + "\"";
    trace_(line);
  }
  if (applied.silent) return;
  if (applied.delay.count() > 0 && !waitUntil(arrived + applied.delay)) return;
  deliver(bytes, applied);
}

void SimulatedUnit::serve() {
  std::string pending;
  char buf[256];
  while (!stopping_) {
    pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    if (p[1].revents & POLLIN) {
      while (::read(wakeRead_, buf, sizeof buf) > 0) {
      }
      continue;
    }
    if (p[0].revents & POLLIN) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      if (n <= 0) continue;
      for (ssize_t i = 0; i < n && !stopping_; ++i) {
        if (buf[i] != '!') {
          pending += buf[i];
          if (pending.size() > kMaxPendingInput) pending.erase(0, pending.size() - kMaxPendingInput);
          continue;
        }
        // Line ends and blanks a terminal user types around a command are
        // not part of it.
        std::string command;
        for (char c : pending) {
          if (c > ' ' && c != 127) command += c;
        }
        pending.clear();
        handleCommand(std::move(command));
      }
    } else if (p[0].revents & (POLLHUP | POLLERR)) {
      waitUntil(Clock::now() + std::chrono::milliseconds(20));
    }
  }
}

}  // namespace vyk::sim
