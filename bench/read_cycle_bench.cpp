// One full read cycle of the real main window against the simulated unit
// paced at 9600 baud: the cycle's wall time (Value_Cycle, from the first
// command to the finish) next to the line time of all its characters, and
// the host's turnaround per command (last character of an answer received to
// the next command written), taken from the unit's arrival times.
//
// Counters: line_ms (line time of commands and answers), ratio (wall time /
// line time), turn_median_us and turn_max_us.

#include "bench/bench_main.h"
#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/serial_port.h"
#include "settings/settings_store.h"
#include "controls/vyk_get_number.h"
#include "tests/support/main_window.h"
#include "tools/simunit/lib/protocol_unit.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace {

constexpr int kBaud = 9600;

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

void BM_FullReadCycle9600(benchmark::State& state) {
  QDir().mkpath(vyk::platform::portsFolder());
  vyk::sim::SimulatedUnit unit((vyk::platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
  if (!unit.start()) {
    state.SkipWithError(unit.error().c_str());
    return;
  }
  unit.setBaud(kBaud);
  {
    vyk::SettingsStore s;
    s.WriteSetting(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("2"));
    s.WriteSetting(QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("0"));
    s.WriteSetting(QStringLiteral("Communication"), QStringLiteral("Timeout"), QStringLiteral("5"));
  }
  auto form = std::make_unique<vyk::VykNimbrelForm>();
  form->settingsPanel().setupDevice().CheckStartApp->setChecked(true);
  form->Form_Load();
  form->settingsPanel().limits().UnknownRS232NoError->setValue(3);
  auto idle = [&] {
    return !form->core().cycle().TimerGraph.isActive() && !form->core().station().cycle.CycleBusy && form->core().deviceLink().queue().QueueActive == 0;
  };
  if (!waitFor([&] { return form->core().cycle().TimerCommOn.isActive(); }, 5000)) {
    state.SkipWithError("the window did not start");
    return;
  }
  form->core().cycle().TimerCommOn.stop();
  // The version cycle and the one that learns the anemometer.
  for (int i = 0; i < 3; ++i) {
    if (!waitFor(idle, 20000)) {
      state.SkipWithError("a cycle did not end");
      return;
    }
    if (i < 2) form->core().cycle().TimerCommOn_Timer();
  }

  vyk::sim::ProtocolUnit protocol(unit.scenario());
  const double perCharUs = 10.0 / kBaud * 1e6;
  double lineMs = 0, wallMs = 0;
  std::vector<double> turns;
  for (auto _ : state) {
    const std::size_t from = unit.log().size();
    form->core().cycle().TimerCommOn_Timer();
    if (!waitFor(idle, 20000)) {
      state.SkipWithError("a cycle did not end");
      return;
    }
    const double wall = form->core().station().readings.Value_Cycle;
    state.SetIterationTime(wall);
    const auto log = unit.log();
    double chars = 0;
    for (std::size_t i = from; i < log.size(); ++i) {
      const std::size_t answer = protocol.answer(log[i].text).bytes.size();
      chars += static_cast<double>(log[i].text.size() + 1 + answer);
      if (i + 1 < log.size()) {
        const double gapUs =
            std::chrono::duration<double, std::micro>(log[i + 1].at - log[i].at).count();
        turns.push_back(gapUs - static_cast<double>(answer - 1) * perCharUs);
      }
    }
    lineMs = chars * perCharUs / 1000.0;
    wallMs = wall * 1000.0;
  }
  std::sort(turns.begin(), turns.end());
  state.counters["line_ms"] = lineMs;
  state.counters["wall_ms"] = wallMs;
  state.counters["ratio"] = lineMs > 0 ? wallMs / lineMs : 0;
  state.counters["turn_median_us"] = turns.empty() ? 0 : turns[turns.size() / 2];
  state.counters["turn_max_us"] = turns.empty() ? 0 : turns.back();
  form->core().cycle().TimerCommOn.stop();
  form.reset();
}
BENCHMARK(BM_FullReadCycle9600)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) { return vyk::bench::runWindowBenchmarks(argc, argv, "vyk_read_cycle_bench"); }
