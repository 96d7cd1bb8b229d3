// The simulated sensor unit: cost of building answers, and of a whole read
// cycle's exchange over the pseudo-terminal without line pacing.

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tools/simunit/lib/protocol_unit.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace {

// Twenty-eight commands in a fixed order: four single letters, five rounds of S, T, C and E, then
// four more. Both benchmarks send this list each iteration.
std::vector<std::string> readCycleCommands() {
  std::vector<std::string> cmds = {"v", "h", "t", "p"};
  for (int i = 0; i < 5; ++i) cmds.insert(cmds.end(), {"S", "T", "C", "E"});
  cmds.insert(cmds.end(), {"V", "Q", "D", "F"});
  return cmds;
}

// Times only answer building inside the process, with one unit kept across all iterations;
// DoNotOptimize keeps the unused answers from being dropped.
void BM_ProtocolReadCycleAnswers(benchmark::State& state) {
  vyk::sim::ProtocolUnit unit;
  const auto cmds = readCycleCommands();
  for (auto _ : state) {
    for (const auto& c : cmds) benchmark::DoNotOptimize(unit.answer(c));
  }
}
BENCHMARK(BM_ProtocolReadCycleAnswers);

// A setup failure, either no temporary folder or a unit that will not start, skips the run with
// its reason instead of timing it.
void BM_PtyReadCycle(benchmark::State& state) {
  char dir[] = "/tmp/vyk_simunit_benchXXXXXX";
  if (!::mkdtemp(dir)) {
    state.SkipWithError("cannot make a temporary folder");
    return;
  }
  const std::string link = std::string(dir) + "/COM1";
  vyk::sim::SimulatedUnit unit(link);
  if (!unit.start()) {
    state.SkipWithError(unit.error().c_str());
    return;
  }
  const int fd = ::open(link.c_str(), O_RDWR | O_NOCTTY);
  // Raw mode keeps the terminal driver from echoing or editing the bytes in either direction.
  termios tio{};
  ::tcgetattr(fd, &tio);
  ::cfmakeraw(&tio);
  ::tcsetattr(fd, TCSANOW, &tio);
  const auto cmds = readCycleCommands();
  char buf[512];
  for (auto _ : state) {
    for (const auto& c : cmds) {
      const std::string out = c + "!";
      if (::write(fd, out.data(), out.size()) < 0) break;
      std::string in;
      // Reading stops once the collected answer contains the byte 0x11 and its length is a
      // multiple of 15, or when a read returns nothing or fails; the next command is then sent
      // regardless.
      while (in.find('\x11') == std::string::npos || (in.size() % 15) != 0) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) break;
        in.append(buf, static_cast<std::size_t>(n));
      }
    }
  }
  ::close(fd);
  unit.stop();
  ::rmdir(dir);
}
BENCHMARK(BM_PtyReadCycle)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
