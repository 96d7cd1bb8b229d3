/*
 * Runs the protocol on a pseudo-terminal behind a symlink at linkPath_. openTerminal sets up the
 * terminal, a wake pipe and the link, and start runs serve on its own thread. serve collects bytes
 * up to each "!" and passes the command to handleCommand. handleCommand asks the ProtocolUnit
 * under mutex_, applies faults, logs under logMutex_ and delivers the bytes paced by baud_. stop
 * and pressReset write to the wake pipe so that every poll returns, and each wait loop checks
 * stopping_. A reset starts runBootLoader on the same thread, which records its progress in
 * bootReport_ for waitForBootState.
 */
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

#include "tools/simunit/lib/line_speed.h"

namespace vyk::sim {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {
// Characters before a "!" are kept only up to this many, so input that never contains "!" cannot
// grow the buffer without limit.
constexpr std::size_t kMaxPendingInput = 64;  // commands are at most 5 characters

std::string errnoText() { return std::strerror(errno); }

// Control characters shown readably in the trace.
std::string printable(std::string_view bytes) {
  std::string out;
  for (unsigned char c : bytes) {
    // Byte 17 is checked before the generic case, so the end block reads as "!<XON>" followed by
    // spaces.
    if (c == static_cast<unsigned char>(kEndCode)) {
      out += "<XON>";
    } else if (c < 32 || c > 126) {
      char buf[8];
      // For example, byte 13 is shown as "<0D>".
      std::snprintf(buf, sizeof buf, "<%02X>", c);
      out += buf;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

// Setting fd to -1 makes repeated calls harmless: closeTerminal runs after a failed open and again
// from stop.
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

// thread_ changes only under lifeMutex_, in start and stop.
bool SimulatedUnit::running() const {
  std::lock_guard life(lifeMutex_);
  return thread_.joinable();
}

bool SimulatedUnit::openTerminal() {
  // O_NOCTTY keeps the terminal from becoming this process's controlling terminal.
  master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
  if (master_ < 0) {
    fail("cannot open a pseudo-terminal: " + errnoText());
    return false;
  }
  char name[128] = {};
  // On any failure, closeTerminal closes whatever was opened so far, so a failed start leaves
  // nothing open.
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
    // cfmakeraw clears IXON. IXOFF and IXANY are cleared as well, so the byte 17 that ends every
    // answer is passed through instead of being taken as flow control.
    tio.c_iflag &= ~(IXON | IXOFF | IXANY);
    tio.c_cflag |= CLOCAL | CREAD;
    ::cfsetispeed(&tio, B9600);
    ::cfsetospeed(&tio, B9600);
    ::tcsetattr(slave_, TCSANOW, &tio);
  }
  ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

  int pipeFds[2];
  // stop and pressReset write one byte here to wake any poll on wakeRead_. The pipe is
  // non-blocking so the drain loops end once it is empty.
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
  // symlink_status does not follow the link, so a dangling link still counts as existing here,
  // while fs::exists(link) follows it and reports false.
  if (fs::exists(st)) {
    if (fs::is_symlink(st) && !fs::exists(link, ec)) {
      fs::remove(link, ec);
    } else {
      fail("cannot link the simulated unit at " + linkPath_ + ": the path exists already");
      closeTerminal();
      return false;
    }
  }
  // A failure of create_directories is not checked on its own. The non-throwing create_symlink
  // resets ec, so the check below reflects only the link.
  if (link.has_parent_path()) fs::create_directories(link.parent_path(), ec);
  fs::create_symlink(name, link, ec);
  if (ec) {
    fail("cannot link the simulated unit at " + linkPath_ + ": " + ec.message());
    closeTerminal();
    return false;
  }
  // devicePath_ is set only after every step has succeeded. closeTerminal treats a non-empty value
  // as a sign that the link is this unit's.
  std::lock_guard lock(mutex_);
  devicePath_ = name;
  error_.clear();
  return true;
}

// devicePath_ is taken and cleared under mutex_. The link is removed only while it still points to
// that device, so a link that was replaced in the meantime stays.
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
  // A second start while running reports success without reopening anything.
  if (thread_.joinable()) return true;
  if (!openTerminal()) return false;
  // stopping_ is cleared here so a unit that was stopped earlier can be started again.
  stopping_ = false;
  thread_ = std::thread([this] { serve(); });
  return true;
}

void SimulatedUnit::stop() {
  std::lock_guard life(lifeMutex_);
  if (thread_.joinable()) {
    // stopping_ is set before the wake byte, so the woken thread sees it in its loop test. The
    // write result is ignored because a full pipe still wakes the poll.
    stopping_ = true;
    const char c = 'x';
    [[maybe_unused]] auto r = ::write(wakeWrite_, &c, 1);
    thread_.join();
  }
  closeTerminal();
}

// Neither call touches the scenario, faults or log. The new terminal may have a different device
// path.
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
  // change runs while mutex_ is held, so it must not call members that lock mutex_ again, such as
  // scenario() or faults(), because std::mutex is not recursive.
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
  // A negative speed becomes 0, which means unpaced.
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
  // The predicate scans from `from` to the end on every notification; handleCommand notifies after
  // each record it adds.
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
  // Returns true at the deadline and false once stopping_ is set. Polling wakeRead_ lets a stop
  // end a long wait early.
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
  // A partial write advances the data pointer. On EAGAIN, when no one drains the master, it waits
  // up to 100 ms for room or a wake and then retries. A stop ends the loop with false.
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
  // splitEvery 0 means the whole answer is one piece.
  const std::size_t piece = f.splitEvery > 0 ? f.splitEvery : bytes.size();
  if (baud <= 0) {
    // For example, 30 bytes with splitEvery 10 are written at offsets 0, 10 and 20, with two
    // pauses in between.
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

bool SimulatedUnit::handleCommand(std::string command) {
  const auto arrived = Clock::now();
  // The line speed the host has set, read when the command arrives, is kept in its log record.
  const int baud = lineSpeed(master_);
  Answer answer;
  Faults applied;
  bool reset = false;
  {
    std::lock_guard lock(mutex_);
    // The reset commands: "O!", "O!", "T!" restart a unit that can reset
    // itself into its boot loader; "T" then gets no answer.
    if (boot_.enabled && boot_.resetsOnCommand) {
      // Each command adds one character to the history: its letter when it is one character long,
      // else "-". Only the last three are kept. So "O", "O", "T" in a row gives "OOT", while "O",
      // "V", "O", "T" does not.
      resetCommands_ += command.size() == 1 ? command[0] : '-';
      if (resetCommands_.size() > 3) resetCommands_.erase(0, resetCommands_.size() - 3);
      reset = resetCommands_ == "OOT";
    }
    if (reset) {
      resetCommands_.clear();
      answer.note = "reset into the boot loader";
    } else {
      // A reset command is never passed to the protocol, so it changes nothing in the scenario.
      answer = protocol_.answer(command);
    }
    // A positive count uses the fault set for that many matching commands and then clears it. A
    // count of 0 keeps it until it is replaced.
    if (faults_.any() && faults_.appliesTo(command)) {
      applied = faults_;
      if (faults_.count > 0 && --faults_.count == 0) faults_ = Faults{};
    }
  }
  {
    std::lock_guard lock(logMutex_);
    log_.push_back({command, answer.known, answer.note, describe(applied), arrived, baud});
    // For example, with limit 4 a fifth record drops the oldest 2 and leaves 3.
    if (logLimit_ > 0 && log_.size() > logLimit_) log_.erase(log_.begin(), log_.begin() + log_.size() / 2);
  }
  logChanged_.notify_all();

  // Returning true makes serve start the boot loader. The reset command gets no bytes at all.
  if (reset) {
    if (trace_) trace_("rx \"" + printable(command) + "!\" (reset into the boot loader)");
    return true;
  }
  std::string bytes;
  {
    std::lock_guard lock(mutex_);
    // noiseRandom_ is shared state, so the content faults are applied under mutex_.
    bytes = applyContentFaults(answer.bytes, applied, &noiseRandom_);
  }
  if (trace_) {
    std::string line = "rx \"" + printable(command) + "!\"";
    if (!answer.note.empty()) line += " (" + answer.note + ")";
    if (applied.any()) line += " [" + describe(applied) + "]";
    line += applied.silent ? " -> no answer" : " -> \"" + printable(bytes) + "\"";
    trace_(line);
  }
  if (applied.silent) return false;
  // The delay counts from the command's arrival, so the time spent building and tracing the answer
  // is part of it. A stop during the wait skips the answer.
  if (applied.answerDelay().count() > 0 && !waitUntil(arrived + applied.answerDelay())) return false;
  deliver(bytes, applied);
  return false;
}

void SimulatedUnit::serve() {
  std::string pending;
  char buf[256];
  while (!stopping_) {
    pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    // A timeout of -1 waits for input or a wake. EINTR is retried; any other error ends the
    // thread, which stays joinable until stop.
    if (::poll(p, 2, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    // The wake pipe is drained completely. A press with the boot loader on drops any half-typed
    // command and runs the boot loader on this thread, so no commands are answered until it
    // returns.
    if (p[1].revents & POLLIN) {
      while (::read(wakeRead_, buf, sizeof buf) > 0) {
      }
      if (resetPressed_.exchange(false) && bootLoader().enabled) {
        pending.clear();
        runBootLoader();
      }
      continue;
    }
    if (p[0].revents & POLLIN) {
      const ssize_t n = ::read(master_, buf, sizeof buf);
      // With the master non-blocking, nothing read just means polling again.
      if (n <= 0) continue;
      // Several commands in one read are handled in order, each ending at its "!".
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
          // For example, "\r\nV " followed by "!" gives the command "V".
          if (c > ' ' && c != 127) command += c;
        }
        pending.clear();
        if (handleCommand(std::move(command))) {
          runBootLoader();
          // The rest of this read is dropped as well.
          break;  // what followed the reset commands went to the firmware that is gone
        }
      }
    } else if (p[0].revents & (POLLHUP | POLLERR)) {
      // A hangup or error without data would make poll return at once. The 20 ms wait keeps the
      // loop from spinning.
      waitUntil(Clock::now() + std::chrono::milliseconds(20));
    }
  }
}

void SimulatedUnit::setBootLoader(BootLoaderOptions options) {
  std::lock_guard lock(mutex_);
  boot_ = options;
}

BootLoaderOptions SimulatedUnit::bootLoader() const {
  std::lock_guard lock(mutex_);
  return boot_;
}

BootLoaderReport SimulatedUnit::bootLoaderReport() const {
  std::lock_guard lock(mutex_);
  return bootReport_;
}

void SimulatedUnit::pressReset() {
  std::lock_guard life(lifeMutex_);
  // A negative wakeWrite_ means the terminal is not open, so the press is dropped.
  if (wakeWrite_ < 0) return;
  // The flag is set before the byte, so serve sees it when the wake arrives.
  resetPressed_ = true;
  const char c = 'r';
  [[maybe_unused]] auto r = ::write(wakeWrite_, &c, 1);
}

bool SimulatedUnit::waitForBootState(BootLoaderReport::State state, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(mutex_);
  return bootChanged_.wait_for(lock, timeout, [&] { return bootReport_.state == state; });
}

void SimulatedUnit::updateBootReport(const std::function<void(BootLoaderReport&)>& change) {
  {
    std::lock_guard lock(mutex_);
    change(bootReport_);
  }
  bootChanged_.notify_all();
}

void SimulatedUnit::setBootState(BootLoaderReport::State state, const std::string& error) {
  updateBootReport([&](BootLoaderReport& r) {
    r.state = state;
    if (!error.empty()) r.error = error;
  });
  if (trace_) trace_(std::string("boot loader: ") + stateName(state) + (error.empty() ? "" : ": " + error));
}

// -2 is checked before reading, so a stop wins even over bytes that are waiting.
int SimulatedUnit::readByte(Clock::time_point deadline) {
  for (;;) {
    if (stopping_) return -2;
    unsigned char c;
    const ssize_t n = ::read(master_, &c, 1);
    if (n == 1) return c;
    const auto now = Clock::now();
    if (now >= deadline) return -1;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    pollfd p[2] = {{master_, POLLIN, 0}, {wakeRead_, POLLIN, 0}};
    ::poll(p, 2, static_cast<int>(std::max<long long>(left, 1)));
    if (p[1].revents & POLLIN) {
      char buf[64];
      while (::read(wakeRead_, buf, sizeof buf) > 0) {
      }
      resetPressed_ = false;  // the boot loader runs already
    }
    if (!(p[0].revents & POLLIN) && (p[0].revents & (POLLHUP | POLLERR))) {
      // Nobody has the port open: wait for the host without spinning.
      waitUntil(std::min(deadline, Clock::now() + std::chrono::milliseconds(10)));
    }
  }
}

// Keeps only the reset count from the previous report. It then waits for the boot speed, drains
// stale input and sends the early requests. Next it handshakes with "c" until a "d" comes back,
// then loads: two count bytes, then n pairs of bytes.
void SimulatedUnit::runBootLoader() {
  using State = BootLoaderReport::State;
  const BootLoaderOptions opt = bootLoader();
  updateBootReport([](BootLoaderReport& r) {
    const int resets = r.resets;
    r = BootLoaderReport{};
    r.resets = resets + 1;
  });
  const auto resetAt = Clock::now();
  setBootState(State::WaitingForSpeed);
  auto send = [this](char c) { return writeAll(&c, 1); };
  // A negative firstHandshakeAfter means waiting until the host sets bootBaud. Otherwise the
  // loader waits a fixed time after the reset.
  const bool ownTime = opt.firstHandshakeAfter.count() >= 0;

  // Until the host runs the line at the boot speed, nothing it sends makes
  // sense to the boot loader.
  if (ownTime) {
    if (!waitUntil(resetAt + opt.firstHandshakeAfter)) return;
  } else {
    while (lineSpeed(master_) != opt.bootBaud) {
      if (!waitUntil(Clock::now() + std::chrono::milliseconds(5))) return;
    }
  }
  // A deadline of now returns only bytes already waiting, so this drains input sent before the
  // switch.
  while (readByte(Clock::now()) >= 0) {
  }

  // Early requests are repeated until answered: the host may not be
  // listening yet, and it answers a repeated request only once.
  for (int i = 0; i < opt.requestsBeforeHandshake; ++i) {
    const auto giveUp = Clock::now() + opt.answerWait;
    int b = -1;
    while (b == -1 && Clock::now() < giveUp) {
      // Request i alternates "0" and "1". It is resent every 100 ms until a byte arrives or
      // answerWait passes.
      if (!send(i % 2 == 0 ? '0' : '1')) return;
      b = readByte(std::min(giveUp, Clock::now() + std::chrono::milliseconds(100)));
    }
    if (b == -2) return;
    if (b >= 0) updateBootReport([b](BootLoaderReport& r) { r.answersBeforeHandshake += static_cast<char>(b); });
  }

  setBootState(State::Handshake);
  for (int tries = 0;; ++tries) {
    // A negative handshakeTries means trying without limit.
    if (opt.handshakeTries >= 0 && tries >= opt.handshakeTries) {
      setBootState(State::Failed, "no \"d\" after " + std::to_string(tries) + " handshakes");
      return;
    }
    if (!send('c')) return;
    const auto until = Clock::now() + opt.handshakeEvery;
    int b;
    // A "d" sent at another line speed arrives garbled.
    while ((b = readByte(until)) >= 0 && !(b == 'd' && lineSpeed(master_) == opt.bootBaud)) {
    }
    if (b == -2) return;
    if (b == 'd') break;
  }
  const int baud = lineSpeed(master_);
  updateBootReport([baud](BootLoaderReport& r) {
    r.handshakes = 1;
    r.transferBaud = baud;
  });
  setBootState(State::Loading);
  if (opt.duplicateHandshake && !send('c')) return;

  int requests = 0;
  // One request and its byte; false when the load cannot go on.
  auto ask = [&](char request, unsigned char* out) {
    // After stallAfterRequests requests, the loader stays silent until stopped and never answers
    // again.
    if (opt.stallAfterRequests >= 0 && requests >= opt.stallAfterRequests) {
      setBootState(State::Stalled);
      while (waitUntil(Clock::now() + std::chrono::milliseconds(50))) {
      }
      return false;
    }
    if (!send(request)) return false;
    // At request number duplicateRequestAt the request byte goes out twice, but only one answer is
    // read.
    if (requests == opt.duplicateRequestAt && !send(request)) return false;
    ++requests;
    updateBootReport([requests](BootLoaderReport& r) { r.requests = requests; });
    const int b = readByte(Clock::now() + opt.answerWait);
    // -2 means stopping, which returns without marking the load as failed.
    if (b < 0) {
      if (b == -1)
        setBootState(State::Failed, "no answer to request " + std::to_string(requests) + " (\"" + request + "\")");
      return false;
    }
    *out = static_cast<unsigned char>(b);
    updateBootReport([](BootLoaderReport& r) { ++r.bytesAfterHandshake; });
    return true;
  };

  unsigned char high = 0, low = 0;
  if (!ask('0', &high) || !ask('1', &low)) return;
  updateBootReport([&](BootLoaderReport& r) {
    r.countHigh = high;
    r.countLow = low;
  });
  // For example, count bytes 1 and 4 give n = 260, so 520 more requests follow. The image is all
  // the first bytes followed by all the second bytes.
  const int n = high * 256 + low;
  std::string halfA(static_cast<std::size_t>(n), '\0');
  std::string halfB(static_cast<std::size_t>(n), '\0');
  for (int i = 0; i < n; ++i) {
    unsigned char a = 0, b = 0;
    if (!ask('0', &a) || !ask('1', &b)) return;
    halfA[static_cast<std::size_t>(i)] = static_cast<char>(a);
    halfB[static_cast<std::size_t>(i)] = static_cast<char>(b);
  }
  // Bytes that follow the load (a second "d", say) are counted too.
  int extra;
  // Counting stops after 100 ms without a byte.
  while ((extra = readByte(Clock::now() + std::chrono::milliseconds(100))) >= 0)
    updateBootReport([](BootLoaderReport& r) { ++r.bytesAfterHandshake; });
  updateBootReport([&](BootLoaderReport& r) { r.image = halfA + halfB; });
  setBootState(State::Done);
}

}  // namespace vyk::sim
