// What receiving costs the program when the unit answers at the line's real
// pace: the real main window (offscreen) reads the simulated unit, which
// writes its answers one character per 1/960 s (9600 baud, 10 bits a
// character), so most receive events bring one or two characters.
//
// The simulated unit runs as its own program (vyk_simunit) in a child
// process, so this process's CPU clock (CLOCK_PROCESS_CPUTIME_ID) counts the
// program alone: the window, its timers and the serial port, plus the
// benchmark's own waiting, which sleeps in the event loop and checks at the end of each
// handled reply. The window's thread is also given on its own
// (CLOCK_THREAD_CPUTIME_ID).
//
// BM_ReceiveCycle: one read cycle per iteration, started by hand.
//   cpu_ms_per_cycle  process CPU from the period tick to the idle queue
//   user_ms, sys_ms   the same split into user and kernel time
//   core_pct_at_10s   cpu_ms_per_cycle as a share of one core at the 10 s
//                     period, percent (the cycle's own cost; the idle time
//                     between cycles costs nothing when nothing is due)
//   gui_ms_per_cycle  the same on the window's thread only
//   wall_ms           the cycle's wall time
//   events            receive events handled per cycle
//   switches          context switches of the window's thread per cycle
//   sleeps            of which the thread went to sleep itself (a wait in
//                     the event loop, a flush to disk, a wait for a helper
//                     thread); the rest are preemptions by other programs
//   faults            page faults of the window's thread per cycle (memory
//                     taken from the system and touched anew)
// The machine's load inflates the CPU times (every wake-up starts on cold
// caches); the switches, sleeps and faults, and the system calls per cycle
// (perf stat -e raw_syscalls:sys_enter with the perf switch below), change
// far less with it.
// BM_RunningLoad: the program left running with its 10 s period for six
// periods (VYK_BENCH_PERIODS sets their number), so that the average holds
// one graph point with its images at the defaults' rate; its average CPU
// over that time.
//   cpu_percent       process CPU / wall time, percent of one core
//   cpu_ms_per_period the same per 10 s period
//
// Both take the unit's pace as argument: 9600 baud, and 0 for whole answers
// written at once, the reference.
//
// VYK_BENCH_NO_GRAPHS=1 starts the program with every graph unchecked
// ("Generate" off), so that the numbers show the cycle's cost without the
// graphs' drawing.
//
// To profile the cycles alone, start perf disabled with a control fifo and
// name the fifo in VYK_BENCH_PERF_CTL; the benchmark enables perf around
// BM_ReceiveCycle's cycles only (VYK_BENCH_CYCLES sets their number, 10 by
// default):
//   mkfifo /tmp/ctl
//   VYK_BENCH_CYCLES=100 VYK_BENCH_PERF_CTL=/tmp/ctl perf record -D -1
//     --control=fifo:/tmp/ctl -g bench/receive_cost_bench --benchmark_filter=Cycle/9600
// (one command line).
// Under valgrind's callgrind the same switch counts the cycles' instructions
// alone (the machine's load does not change them):
//   VYK_BENCH_CYCLES=30 valgrind --tool=callgrind --collect-atstart=no
//     bench/receive_cost_bench --benchmark_filter=Cycle/9600
//
// The image library is loaded as the program loads it at start, so that the
// cycles that write the graph images write them here too (every 6th cycle
// with the defaults: seven PNG files). VYK_BENCH_NO_IMAGES=1 leaves it
// unloaded, as this benchmark did before: the pictures are drawn and their
// files fail ("i24"), which costs far less than writing them.

#include "bench/bench_main.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#if __has_include(<valgrind/callgrind.h>)
#include <valgrind/callgrind.h>
#else
#define CALLGRIND_TOGGLE_COLLECT
#endif

#include "platform/free_image.h"
#include "platform/serial_port.h"
#include "settings/settings_store.h"
#include "controls/vyk_get_number.h"
#include "tests/support/main_window.h"

namespace {

// Times the window's thread was switched out: all, and those where it went
// to sleep itself.
std::pair<double, double> wakeups() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return {static_cast<double>(u.ru_nvcsw + u.ru_nivcsw), static_cast<double>(u.ru_nvcsw)};
}

// Page faults of the window's thread.
double pageFaults() {
  rusage u{};
  ::getrusage(RUSAGE_THREAD, &u);
  return static_cast<double>(u.ru_minflt + u.ru_majflt);
}

// User and kernel CPU time of the process, milliseconds.
std::pair<double, double> userSysMs() {
  rusage u{};
  ::getrusage(RUSAGE_SELF, &u);
  auto ms = [](const timeval& t) { return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_usec) / 1e3; };
  return {ms(u.ru_utime), ms(u.ru_stime)};
}

// Switches a perf started with --control=fifo:<VYK_BENCH_PERF_CTL> on and off.
void perfControl(const char* command) {
  CALLGRIND_TOGGLE_COLLECT;
  const char* fifo = std::getenv("VYK_BENCH_PERF_CTL");
  if (!fifo || !*fifo) return;
  if (FILE* f = std::fopen(fifo, "w")) {
    std::fputs(command, f);
    std::fputc('\n', f);
    std::fclose(f);
  }
}

double cpuMs(clockid_t clock) {
  timespec ts{};
  ::clock_gettime(clock, &ts);
  return static_cast<double>(ts.tv_sec) * 1e3 + static_cast<double>(ts.tv_nsec) / 1e6;
}

// Runs the event loop until done() holds, checking after every handled reply
// and every 500 ms; false after the time limit.
bool waitFor(vyk::VykNimbrelForm& form, const std::function<bool()>& done, int ms) {
  if (done()) return true;
  QEventLoop loop;
  QTimer poll;
  QElapsedTimer clock;
  clock.start();
  auto check = [&] {
    if (done() || clock.elapsed() > ms) loop.quit();
  };
  QObject::connect(&poll, &QTimer::timeout, &loop, check);
  // Checked directly at the end of each handled reply: a queued check would
  // post an event, and wake the loop, for every reply, which is the
  // benchmark's cost and not the program's.
  QObject::connect(&form.core().deviceLink(), &vyk::DeviceLink::replyHandled, &loop, check);
  poll.start(500);
  loop.exec();
  return done();
}

void pause(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The simulated unit as its own process, linked as COM1.
class UnitProcess {
 public:
  explicit UnitProcess(int baud) {
    link_ = vyk::platform::portsFolder() + QStringLiteral("/COM1");
    QDir().mkpath(vyk::platform::portsFolder());
    process_.setProgram(QStringLiteral(VYK_SIMUNIT_PROGRAM));
    process_.setArguments({QStringLiteral("--link"), link_, QStringLiteral("--baud"), QString::number(baud)});
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start();
    ok_ = process_.waitForStarted(5000) && process_.waitForReadyRead(5000) && QFileInfo(link_).isSymLink();
  }
  ~UnitProcess() {
    process_.terminate();
    if (!process_.waitForFinished(5000)) process_.kill();
  }
  bool ok() const { return ok_; }

 private:
  QString link_;
  QProcess process_;
  bool ok_ = false;
};

struct Running {
  std::unique_ptr<UnitProcess> unit;
  std::unique_ptr<vyk::VykNimbrelForm> form;
  int events = 0;

  bool idle() const {
    return !form->core().cycle().TimerGraph.isActive() && !form->core().station().cycle.CycleBusy && form->core().deviceLink().queue().QueueActive == 0;
  }
};

// The window started against the unit, past the cycles that learn the
// firmware and the anemometer; nullptr with the reason in why.
std::unique_ptr<Running> startRunning(int baud, std::string& why) {
  auto r = std::make_unique<Running>();
  r->unit = std::make_unique<UnitProcess>(baud);
  if (!r->unit->ok()) {
    why = "the simulated unit did not start (" VYK_SIMUNIT_PROGRAM ")";
    return nullptr;
  }
  {
    vyk::SettingsStore s;
    s.WriteSetting(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("2"));
    s.WriteSetting(QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("0"));
    s.WriteSetting(QStringLiteral("Communication"), QStringLiteral("Timeout"), QStringLiteral("5"));
    s.WriteSetting(QStringLiteral("Communication"), QStringLiteral("RefreshPeriod"), QStringLiteral("10"));
    if (const char* noGraphs = std::getenv("VYK_BENCH_NO_GRAPHS"); noGraphs && std::string(noGraphs) == "1")
      for (const char* graph : {"GraphCloud", "GraphDay", "GraphRain", "GraphWind", "GraphTemp", "GraphHumidity", "GraphPressure"})
        s.WriteSetting(QStringLiteral("Window"), QString::fromLatin1(graph), QStringLiteral("0"));
  }
  r->form = std::make_unique<vyk::VykNimbrelForm>();
  auto& form = *r->form;
  form.settingsPanel().setupDevice().CheckStartApp->setChecked(true);
  form.Form_Load();
  form.settingsPanel().limits().UnknownRS232NoError->setValue(3);
  QObject::connect(&form.core().deviceLink(), &vyk::DeviceLink::replyHandled, [raw = r.get()] { ++raw->events; });
  if (!waitFor(form, [&] { return form.core().cycle().TimerCommOn.isActive(); }, 20000)) {
    why = "the window did not start";
    return nullptr;
  }
  form.core().cycle().TimerCommOn.stop();
  for (int i = 0; i < 3; ++i) {
    if (!waitFor(form, [&] { return r->idle(); }, 20000)) {
      why = "a cycle did not end";
      return nullptr;
    }
    if (i < 2) form.core().cycle().TimerCommOn_Timer();
  }
  return r;
}

void BM_ReceiveCycle(benchmark::State& state) {
  std::string why;
  auto r = startRunning(static_cast<int>(state.range(0)), why);
  if (!r) {
    state.SkipWithError(why.c_str());
    return;
  }
  auto& form = *r->form;
  double cpu = 0, gui = 0, wall = 0, woken = 0, slept = 0, user = 0, sys = 0, faults = 0;
  int events = 0, cycles = 0;
  perfControl("enable");
  for (auto _ : state) {
    QElapsedTimer t;
    const double cpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID), gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    const auto [user0, sys0] = userSysMs();
    const int events0 = r->events;
    const auto [woken0, slept0] = wakeups();
    const double faults0 = pageFaults();
    t.start();
    form.core().cycle().TimerCommOn_Timer();
    if (!waitFor(form, [&] { return r->idle(); }, 20000)) {
      perfControl("disable");
      state.SkipWithError("a cycle did not end");
      return;
    }
    const double w = static_cast<double>(t.nsecsElapsed()) / 1e6;
    cpu += cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const auto [user1, sys1] = userSysMs();
    user += user1 - user0;
    sys += sys1 - sys0;
    gui += cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0;
    wall += w;
    events += r->events - events0;
    const auto [woken1, slept1] = wakeups();
    woken += woken1 - woken0;
    slept += slept1 - slept0;
    faults += pageFaults() - faults0;
    ++cycles;
    state.SetIterationTime(w / 1e3);
  }
  perfControl("disable");
  state.counters["cpu_ms_per_cycle"] = cpu / cycles;
  state.counters["user_ms"] = user / cycles;
  state.counters["sys_ms"] = sys / cycles;
  state.counters["core_pct_at_10s"] = 100.0 * cpu / cycles / 10000.0;
  state.counters["gui_ms_per_cycle"] = gui / cycles;
  state.counters["wall_ms"] = wall / cycles;
  state.counters["events"] = static_cast<double>(events) / cycles;
  state.counters["switches"] = woken / cycles;
  state.counters["sleeps"] = slept / cycles;
  state.counters["faults"] = faults / cycles;
}
// Cycles per run: 10, or VYK_BENCH_CYCLES (more for a profile).
int cyclesPerRun() {
  const char* n = std::getenv("VYK_BENCH_CYCLES");
  const int cycles = n ? std::atoi(n) : 0;
  return cycles > 0 ? cycles : 10;
}
BENCHMARK(BM_ReceiveCycle)->Arg(9600)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(cyclesPerRun());

void BM_RunningLoad(benchmark::State& state) {
  std::string why;
  auto r = startRunning(static_cast<int>(state.range(0)), why);
  if (!r) {
    state.SkipWithError(why.c_str());
    return;
  }
  auto& form = *r->form;
  const char* periods = std::getenv("VYK_BENCH_PERIODS");
  const int kPeriods = periods && std::atoi(periods) > 0 ? std::atoi(periods) : 6;
  double percent = 0, perPeriod = 0;
  for (auto _ : state) {
    form.core().cycle().TimerCommOn.start(form.core().station().cycle.CyclePeriodMs);
    QElapsedTimer t;
    const double cpu0 = cpuMs(CLOCK_PROCESS_CPUTIME_ID);
    t.start();
    pause(kPeriods * form.core().station().cycle.CyclePeriodMs);
    const double cpu = cpuMs(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double w = static_cast<double>(t.nsecsElapsed()) / 1e6;
    form.core().cycle().TimerCommOn.stop();
    state.SetIterationTime(w / 1e3);
    percent = 100.0 * cpu / w;
    perPeriod = cpu / kPeriods;
    waitFor(form, [&] { return r->idle(); }, 20000);
  }
  state.counters["cpu_percent"] = percent;
  state.counters["cpu_ms_per_period"] = perPeriod;
}
BENCHMARK(BM_RunningLoad)->Arg(9600)->Arg(0)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  const char* noImages = std::getenv("VYK_BENCH_NO_IMAGES");
  if (noImages && std::string(noImages) == "1")
    std::fprintf(stderr, "VYK_BENCH_NO_IMAGES=1: the image library is not loaded\n");
  else if (!vyk::platform::FreeImageLibrary::initialise())
    std::fprintf(stderr, "FreeImage: %s (the graph images are not written)\n",
                 qPrintable(vyk::platform::FreeImageLibrary::error()));
  const int status = vyk::bench::runWindowBenchmarks(argc, argv, "vyk_receive_cost_bench");
  vyk::platform::FreeImageLibrary::deinitialise();
  return status;
}
