// Late-bound automation calls from a client process while the program reads
// the simulated unit (paced at 9600 baud): the name is looked up once, then
// a reading member (SkyTemperature) is invoked over the session bus again and
// again, from the start of a read cycle until it has finished and at least
// 1000 times. The program runs as its own process on a bus of our own
// (dbus-run-session), started by the bus through its activation file.
//
// Counters: call_median_us and call_p99_us (per Invoke, round trip), calls,
// line_ms (line time of the cycle's commands and answers), wall_ms (the
// cycle's wall time, Value_Cycle, with the calls running), idle_wall_ms (the
// cycle before, without calls), ratio (wall_ms / line_ms) and idle_ratio.

#include <benchmark/benchmark.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <string>
#include <vector>

#include "automation/bus_create_object.h"
#include "automation/bus_service_file.h"
#include "automation/member_table.h"
#include "outputs/data_file_builder.h"
#include "platform/serial_port.h"
#include "platform/settings_tree.h"
#include "tools/simunit/lib/protocol_unit.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk::automation;

namespace {

constexpr int kBaud = 9600;
constexpr int kCalls = 1000;

bool waitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > ms) return false;
    QThread::msleep(5);
  }
  return true;
}

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

Variant invoke(DispatchInterface& o, const QString& name, quint16 flags = invoke_flags::Method | invoke_flags::PropertyGet) {
  const auto id = o.GetIDsOfNames({name});
  if (!id) return {};
  const auto r = o.Invoke(id.value().front(), flags, {});
  return r ? r.value() : Variant();
}

void BM_LateBoundReadingCallsDuringACycle(benchmark::State& state) {
  const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
  const QString program = QFileInfo(bin + QStringLiteral("/Vyk_Nimbrel")).canonicalFilePath();
  QDir().mkpath(vyk::platform::portsFolder());
  vyk::sim::SimulatedUnit unit((vyk::platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
  if (!unit.start()) return state.SkipWithError(unit.error().c_str());
  unit.setBaud(kBaud);
  const QString data = QDir::homePath() + QStringLiteral("/data");
  QDir().mkpath(data);
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  tree.setValues({{QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")},
                  {QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("0")},
                  {QStringLiteral("Communication"), QStringLiteral("Timeout"), QStringLiteral("5")},
                  {QStringLiteral("COMMFile"), QStringLiteral("PathNameCCDAP4"), data}});
  const QString json = data + QLatin1Char('/') + vyk::kJsonStatusFileName;
  writeBusServiceFile(QStringLiteral("Vyk_Nimbrel.Nimbrel"), program);

  QProcess bus;
  bus.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                 QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null")});
  if (!bus.waitForStarted(10000) || !bus.waitForReadyRead(10000)) return state.SkipWithError("no session bus");
  const QString address = QString::fromLocal8Bit(bus.readLine()).trimmed();
  QDBusConnection c = QDBusConnection::connectToBus(address, QStringLiteral("bench"));

  qint64 programPid = 0;
  {
    const Result<DispatchInterface*> made = CreateObject(QStringLiteral("Vyk_Nimbrel.Nimbrel"), c);
    if (!made) return state.SkipWithError(qPrintable(made.error().text()));
    DispatchInterface& nimbrel = *made.value();
    programPid = c.interface()->servicePid(QStringLiteral("Vyk_Nimbrel.Nimbrel")).value();
    const Variant formRef = invoke(nimbrel, QStringLiteral("MForm"));
    DispatchInterface* form = busObject(c, QStringLiteral("Vyk_Nimbrel.Nimbrel"), formRef.dispatch().path,
                                        QStringLiteral("Vyk_Nimbrel"));
    invoke(nimbrel, QStringLiteral("Device_Start"));
    // Two cycles to settle (identification, the anemometer), then one idle.
    QByteArray last;
    auto nextCycle = [&] {
      return waitFor([&] {
        const QByteArray now = readFile(json);
        if (now.isEmpty() || now == last) return false;
        last = now;
        return true;
      }, 30000);
    };
    for (int i = 0; i < 3; ++i)
      if (!nextCycle()) return state.SkipWithError("no read cycle");
    const double idleWallMs = invoke(*form, QStringLiteral("Value_Cycle"), invoke_flags::PropertyGet).r8() * 1000;

    const qint32 id = nimbrel.GetIDsOfNames({QStringLiteral("SkyTemperature")}).value().front();
    vyk::sim::ProtocolUnit protocol(unit.scenario());
    const double perCharUs = 10.0 / kBaud * 1e6;
    std::vector<double> callUs;
    double lineMs = 0, wallMs = 0;
    for (auto _ : state) {
      // The next cycle's first command, then calls until it has finished.
      const std::size_t from = unit.log().size();
      if (!waitFor([&] { return unit.log().size() > from; }, 30000)) return state.SkipWithError("no cycle start");
      const std::size_t cycleFrom = unit.log().size() - 1;
      QElapsedTimer t;
      bool finished = false;
      while (!finished || callUs.size() < kCalls) {
        t.start();
        const Result<Variant> r = nimbrel.Invoke(id, invoke_flags::Method, {});
        callUs.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
        if (!r) return state.SkipWithError(qPrintable(r.error().text()));
        if (!finished && (callUs.size() % 50) == 0) {
          const QByteArray now = readFile(json);
          finished = now != last && !now.isEmpty();
          if (finished) last = now;
        }
      }
      wallMs = invoke(*form, QStringLiteral("Value_Cycle"), invoke_flags::PropertyGet).r8() * 1000;
      const auto log = unit.log();
      double chars = 0;
      for (std::size_t i = cycleFrom; i < log.size(); ++i)
        chars += static_cast<double>(log[i].text.size() + 1 + protocol.answer(log[i].text).bytes.size());
      lineMs = chars * perCharUs / 1000.0;
      state.SetIterationTime(wallMs / 1000.0);
    }
    std::vector<double> sorted = callUs;
    std::sort(sorted.begin(), sorted.end());
    state.counters["calls"] = static_cast<double>(sorted.size());
    state.counters["call_median_us"] = sorted[sorted.size() / 2];
    state.counters["call_p99_us"] = sorted[sorted.size() * 99 / 100];
    state.counters["line_ms"] = lineMs;
    state.counters["wall_ms"] = wallMs;
    state.counters["idle_wall_ms"] = idleWallMs;
    state.counters["ratio"] = lineMs > 0 ? wallMs / lineMs : 0;
    state.counters["idle_ratio"] = lineMs > 0 ? idleWallMs / lineMs : 0;
    invoke(nimbrel, QStringLiteral("Device_Stop"));
    form->Release();
    nimbrel.Release();
  }
  if (programPid > 0) {
    ::kill(static_cast<pid_t>(programPid), SIGTERM);
    waitFor([&] { return ::kill(static_cast<pid_t>(programPid), 0) != 0; }, 15000);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
  bus.closeWriteChannel();
  bus.waitForFinished(10000);
}
BENCHMARK(BM_LateBoundReadingCallsDuringACycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  // Folders of our own: no real user's settings, ports or bus are touched.
  char root[] = "/tmp/vyk_automation_benchXXXXXX";
  if (!::mkdtemp(root)) return 1;
  const std::string base(root);
  for (const char* sub : {"/home", "/config", "/cache", "/runtime", "/share"}) ::mkdir((base + sub).c_str(), 0700);
  ::setenv("HOME", (base + "/home").c_str(), 1);
  ::setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
  ::setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
  ::setenv("XDG_RUNTIME_DIR", (base + "/runtime").c_str(), 1);
  ::setenv("XDG_DATA_HOME", (base + "/share").c_str(), 1);
  ::setenv("VYK_PROGRAM_FOLDER", (base + "/home").c_str(), 1);
  ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::unsetenv("DBUS_SESSION_BUS_ADDRESS");
  QCoreApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  QDir(QString::fromStdString(base)).removeRecursively();
  return 0;
}
