#pragma once
// The simulated sensor unit on a pseudo-terminal. It links the terminal at a
// chosen path (e.g. $XDG_CONFIG_HOME/Vyk/ports/COM1), answers the protocol on
// its own thread from a scenario that may change while it runs, logs every
// command it receives and injects faults on demand.
//
//   vyk::sim::SimulatedUnit unit(linkPath);
//   if (!unit.start()) FAIL() << unit.error();
//   ... open linkPath, write "z!", read the end block ...
//   unit.waitForCommand("P0512", 5s);
//
// All members may be called from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "tools/simunit/lib/boot_loader.h"
#include "tools/simunit/lib/faults.h"
#include "tools/simunit/lib/protocol_unit.h"
#include "tools/simunit/lib/scenario.h"

namespace vyk::sim {

struct CommandRecord {
  std::string text;      // without "!"
  bool known = true;     // part of the command set
  std::string note;      // why it was not taken, or "" when it was
  std::string faults;    // faults applied to its answer, "" for none
  std::chrono::steady_clock::time_point at;
  int baud = 0;          // the line speed the host had set when it arrived
};

class SimulatedUnit {
 public:
  explicit SimulatedUnit(std::string linkPath, Scenario scenario = {});
  ~SimulatedUnit();
  SimulatedUnit(const SimulatedUnit&) = delete;
  SimulatedUnit& operator=(const SimulatedUnit&) = delete;

  // Opens the pseudo-terminal, creates the link and starts answering.
  // False, with error() telling why, when any step fails; nothing is left
  // behind then. An existing link is replaced only when it is dangling.
  bool start();
  // Stops answering, closes the terminal and removes the link (when it still
  // points to this unit's terminal). Also done by the destructor.
  void stop();
  bool running() const;
  std::string error() const;

  const std::string& linkPath() const { return linkPath_; }
  std::string devicePath() const;  // the terminal the link points to, e.g. /dev/pts/7

  Scenario scenario() const;
  void setScenario(Scenario s);
  void updateScenario(const std::function<void(Scenario&)>& change);

  void setFaults(Faults f);
  void clearFaults() { setFaults({}); }
  Faults faults() const;

  // Paces every answer at this line speed (10 bits a character); 0 writes at
  // once.
  void setBaud(int baud);

  // The port vanishes (as an unplugged USB adapter): the terminal is closed
  // and the link removed. restore() brings a fresh terminal behind the same
  // link; false with error() when it cannot.
  void vanish();
  bool restore();

  std::vector<CommandRecord> log() const;
  std::vector<std::string> commands() const;
  void clearLog();
  // Keeps at most about this many records (the oldest half goes when the
  // limit is passed); 0, the default, keeps every record. For long runs.
  void setLogLimit(std::size_t limit);
  // Waits until the log holds `text` at index `from` or later. True when it
  // does; false after the timeout.
  bool waitForCommand(std::string_view text, std::chrono::milliseconds timeout, std::size_t from = 0) const;
  bool waitForCommandCount(std::size_t count, std::chrono::milliseconds timeout) const;

  // A line per command received and per answer, for a log file. Called on the
  // unit's thread; set it before start().
  void setTrace(std::function<void(const std::string&)> sink);

  // The boot loader (see boot_loader.h). Set the options before the reset.
  void setBootLoader(BootLoaderOptions options);
  BootLoaderOptions bootLoader() const;
  BootLoaderReport bootLoaderReport() const;
  // The user presses the unit's reset button: the boot loader starts (when
  // it is on and not running already).
  void pressReset();
  // Waits until the boot loader is in that state; false after the timeout.
  bool waitForBootState(BootLoaderReport::State state, std::chrono::milliseconds timeout) const;

 private:
  bool openTerminal();
  void closeTerminal();
  void serve();
  // True when the command restarted the unit into its boot loader.
  bool handleCommand(std::string command);
  void runBootLoader();
  // The next byte the host sends: 0..255, -1 after the deadline, -2 when
  // stopping.
  int readByte(std::chrono::steady_clock::time_point deadline);
  void setBootState(BootLoaderReport::State state, const std::string& error = {});
  void updateBootReport(const std::function<void(BootLoaderReport&)>& change);
  bool deliver(const std::string& bytes, const Faults& f);
  bool waitUntil(std::chrono::steady_clock::time_point deadline);  // false when stopping
  bool writeAll(const char* data, std::size_t n);
  void fail(std::string message);

  const std::string linkPath_;

  mutable std::mutex mutex_;  // scenario, faults, pacing, error, device path
  ProtocolUnit protocol_;
  Faults faults_;
  std::minstd_rand noiseRandom_;  // the random bytes of Noise::RandomBytes, the same run after run
  int baud_ = 0;
  std::string error_;
  std::string devicePath_;
  BootLoaderOptions boot_;
  BootLoaderReport bootReport_;
  mutable std::condition_variable bootChanged_;
  std::string resetCommands_;  // the last commands, for the reset sequence

  mutable std::mutex logMutex_;
  mutable std::condition_variable logChanged_;
  std::vector<CommandRecord> log_;
  std::size_t logLimit_ = 0;

  mutable std::mutex lifeMutex_;  // start, stop, vanish, restore
  std::function<void(const std::string&)> trace_;
  int master_ = -1;
  int slave_ = -1;      // held open so the terminal stays configured between clients
  int wakeRead_ = -1;
  int wakeWrite_ = -1;
  std::thread thread_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> resetPressed_{false};
};

}  // namespace vyk::sim
