// Late-bound automation calls from a client process while the program reads
// the simulated unit (paced at 9600 baud). The program runs as its own
// process on a bus of our own (dbus-run-session), started by the bus through
// its activation file.
//
// BM_LateBoundReadingCallsDuringACycle: the name is looked up once, then a
// reading member (SkyTemperature) is invoked over the session bus again and
// again, from the start of a read cycle until it has finished and at least
// 1000 times. Counters: call_median_us and call_p99_us (per Invoke, round
// trip), calls, line_ms (line time of the cycle's commands and answers),
// wall_ms (the cycle's wall time, Value_Cycle, with the calls running),
// idle_wall_ms (the cycle before, without calls), ratio (wall_ms / line_ms)
// and idle_ratio.
//
// BM_EveryMemberDuringACycle: every member, in turn, during a cycle; see
// there.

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
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "automation/bus_create_object.h"
#include "automation/bus_service_file.h"
#include "automation/member_table.h"
#include "outputs/data_file_builder.h"
#include "platform/serial_port.h"
#include "platform/settings_tree.h"
#include "tools/simunit/lib/protocol_unit.h"
#include "tests/support/wav_bytes.h"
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

// The program on a bus of its own, reading the simulated unit at 9600 baud,
// with one client object and the window object of MForm.
struct ProgramSession {
  std::unique_ptr<vyk::sim::SimulatedUnit> unit;
  QProcess bus;
  std::optional<QDBusConnection> connection;
  DispatchInterface* nimbrel = nullptr;
  DispatchInterface* form = nullptr;
  qint64 programPid = 0;
  QString json;
  QString data;
  QByteArray last;

  // Empty on success, else why not.
  std::string start() {
    const QString bin = QCoreApplication::applicationDirPath() + QStringLiteral("/../bin");
    const QString program = QFileInfo(bin + QStringLiteral("/Vyk_Nimbrel")).canonicalFilePath();
    QDir().mkpath(vyk::platform::portsFolder());
    unit = std::make_unique<vyk::sim::SimulatedUnit>((vyk::platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
    if (!unit->start()) return unit->error();
    unit->setBaud(kBaud);
    data = QDir::homePath() + QStringLiteral("/data");
    QDir().mkpath(data);
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
    tree.setValues({{QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")},
                    {QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("0")},
                    {QStringLiteral("Communication"), QStringLiteral("Timeout"), QStringLiteral("5")},
                    {QStringLiteral("COMMFile"), QStringLiteral("PathNameCCDAP4"), data}});
    json = data + QLatin1Char('/') + vyk::kJsonStatusFileName;
    writeBusServiceFile(QStringLiteral("Vyk_Nimbrel.Nimbrel"), program);

    bus.start(QStringLiteral("dbus-run-session"), {QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
                                                   QStringLiteral("echo \"$DBUS_SESSION_BUS_ADDRESS\"; exec cat >/dev/null")});
    if (!bus.waitForStarted(10000) || !bus.waitForReadyRead(10000)) return "no session bus";
    const QString address = QString::fromLocal8Bit(bus.readLine()).trimmed();
    connection = QDBusConnection::connectToBus(address, QStringLiteral("bench"));

    const Result<DispatchInterface*> made = CreateObject(QStringLiteral("Vyk_Nimbrel.Nimbrel"), *connection);
    if (!made) return made.error().text().toStdString();
    nimbrel = made.value();
    programPid = connection->interface()->servicePid(QStringLiteral("Vyk_Nimbrel.Nimbrel")).value();
    const Variant formRef = invoke(*nimbrel, QStringLiteral("MForm"));
    form = busObject(*connection, QStringLiteral("Vyk_Nimbrel.Nimbrel"), formRef.dispatch().path,
                     QStringLiteral("Vyk_Nimbrel"));
    invoke(*nimbrel, QStringLiteral("Device_Start"));
    // Two cycles to settle (identification, the anemometer), then one idle.
    for (int i = 0; i < 3; ++i)
      if (!nextCycle()) return "no read cycle";
    return {};
  }

  // Waits for the next finished cycle (its JSON status file changes).
  bool nextCycle() {
    return waitFor([&] { return cycleFinished(); }, 30000);
  }
  bool cycleFinished() {
    const QByteArray now = readFile(json);
    if (now.isEmpty() || now == last) return false;
    last = now;
    return true;
  }

  double cycleWallMs() { return invoke(*form, QStringLiteral("Value_Cycle"), invoke_flags::PropertyGet).r8() * 1000; }

  // Waits for the first command of the next cycle; its index in the unit's log.
  std::optional<std::size_t> nextCycleStart() {
    const std::size_t from = unit->log().size();
    if (!waitFor([&] { return unit->log().size() > from; }, 30000)) return std::nullopt;
    return unit->log().size() - 1;
  }

  // Line time of the commands and answers since `cycleFrom`, in ms.
  double lineMs(std::size_t cycleFrom) {
    vyk::sim::ProtocolUnit protocol(unit->scenario());
    const double perCharUs = 10.0 / kBaud * 1e6;
    const auto log = unit->log();
    double chars = 0;
    for (std::size_t i = cycleFrom; i < log.size(); ++i)
      chars += static_cast<double>(log[i].text.size() + 1 + protocol.answer(log[i].text).bytes.size());
    return chars * perCharUs / 1000.0;
  }

  ~ProgramSession() {
    if (nimbrel) invoke(*nimbrel, QStringLiteral("Device_Stop"));
    if (form) form->Release();
    if (nimbrel) nimbrel->Release();
    if (programPid > 0) {
      ::kill(static_cast<pid_t>(programPid), SIGTERM);
      waitFor([&] { return ::kill(static_cast<pid_t>(programPid), 0) != 0; }, 15000);
    }
    if (connection) QDBusConnection::disconnectFromBus(QStringLiteral("bench"));
    if (bus.state() != QProcess::NotRunning) {
      bus.closeWriteChannel();
      bus.waitForFinished(10000);
    }
  }
};

void BM_LateBoundReadingCallsDuringACycle(benchmark::State& state) {
  ProgramSession session;
  if (const std::string why = session.start(); !why.empty()) return state.SkipWithError(why.c_str());
  DispatchInterface& nimbrel = *session.nimbrel;
  const double idleWallMs = session.cycleWallMs();

  const qint32 id = nimbrel.GetIDsOfNames({QStringLiteral("SkyTemperature")}).value().front();
  std::vector<double> callUs;
  double lineMs = 0, wallMs = 0;
  for (auto _ : state) {
    // The next cycle's first command, then calls until it has finished.
    const std::optional<std::size_t> cycleFrom = session.nextCycleStart();
    if (!cycleFrom) return state.SkipWithError("no cycle start");
    QElapsedTimer t;
    bool finished = false;
    while (!finished || callUs.size() < kCalls) {
      t.start();
      const Result<Variant> r = nimbrel.Invoke(id, invoke_flags::Method, {});
      callUs.push_back(static_cast<double>(t.nsecsElapsed()) / 1000.0);
      if (!r) return state.SkipWithError(qPrintable(r.error().text()));
      if (!finished && (callUs.size() % 50) == 0) finished = session.cycleFinished();
    }
    wallMs = session.cycleWallMs();
    lineMs = session.lineMs(*cycleFrom);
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
}
BENCHMARK(BM_LateBoundReadingCallsDuringACycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

// A short sound of our own for Vyk_AlarmStart.
QString writeSound(const QString& folder) {
  const QString path = folder + QStringLiteral("/bench alarm.wav");
  QFile f(path);
  if (f.open(QIODevice::WriteOnly)) f.write(vyk::test::wavBytes(0.25));
  return path;
}

// The arguments one call of a member gets: a write puts back the value just
// read (the settings stay as they are); a method gets harmless values of its
// declared types, a real sound file for Vyk_AlarmStart.
std::optional<Arguments> argumentsFor(DispatchInterface& nimbrel, const MemberEntry& e, const QString& sound) {
  if (e.kind == MemberKind::PropertyPut) {
    const Result<Variant> now = nimbrel.Invoke(e.dispid, invoke_flags::PropertyGet, {});
    if (!now) return std::nullopt;
    return Arguments{now.value()};
  }
  const QString name = e.qName();
  if (name == QLatin1String("Vyk_AlarmStart")) return Arguments{Variant::fromBStr(sound)};
  if (name == QLatin1String("Vyk_DataDisplayed"))
    return Arguments{Variant::fromBStr(QStringLiteral("value")), Variant::fromBStr(QStringLiteral("cloud"))};
  if (name == QLatin1String("SetUnSafe")) {
    const Result<Variant> safe = nimbrel.Invoke(nimbrel.GetIDsOfNames({QStringLiteral("Safe")}).value().front(),
                                                invoke_flags::Method, {});
    return Arguments{Variant::fromBool(safe && safe.value().boolValue() == 0)};
  }
  Arguments args;
  for (const MemberArg& a : e.arguments()) {
    if (a.optional) break;
    switch (a.type) {
      case ParamType::BStr: args.push_back(Variant::fromBStr(QStringLiteral("bench"))); break;
      case ParamType::Bool: args.push_back(Variant::fromBool(false)); break;
      default: args.push_back(Variant::fromI4(1)); break;
    }
  }
  return args;
}

// A client that calls every member of Nimbrel (every read, every write with
// the value it read, every method but the two that stop the device) again
// and again while a read cycle runs at 9600 baud, and once a caption of
// 8 MiB (refused). Counters: slowest_call_ms (the member is in the label),
// call_median_ms, calls, long_text_ms (the 8 MiB call, round trip with its
// transfer), line_ms, wall_ms (Value_Cycle), idle_wall_ms, ratio
// (wall_ms / line_ms; the aim is at most 1.05) and idle_ratio.
void BM_EveryMemberDuringACycle(benchmark::State& state) {
  ProgramSession session;
  if (const std::string why = session.start(); !why.empty()) return state.SkipWithError(why.c_str());
  DispatchInterface& nimbrel = *session.nimbrel;
  const double idleWallMs = session.cycleWallMs();
  const QString sound = writeSound(session.data);

  std::vector<const MemberEntry*> entries;
  for (const MemberEntry& e : MemberTable::nimbrel().entries()) {
    const QString name = e.qName();
    if (name == QLatin1String("Device_Stop") || name == QLatin1String("Vyk_DeviceStop")) continue;
    entries.push_back(&e);
  }
  const qint32 localControl = nimbrel.GetIDsOfNames({QStringLiteral("Vyk_LocalControl")}).value().front();
  const Arguments longText{Variant::fromBool(false), Variant::fromBStr(QString(8 << 20, QLatin1Char('x')))};

  std::vector<double> callMs;
  double slowestMs = 0, longTextMs = 0, lineMs = 0, wallMs = 0;
  QString slowest;
  for (auto _ : state) {
    const std::optional<std::size_t> cycleFrom = session.nextCycleStart();
    if (!cycleFrom) return state.SkipWithError("no cycle start");
    QElapsedTimer t;
    t.start();
    const Result<Variant> refused = nimbrel.Invoke(localControl, invoke_flags::Method, longText);
    longTextMs = static_cast<double>(t.nsecsElapsed()) / 1e6;
    if (refused) return state.SkipWithError("an 8 MiB caption was taken");
    bool finished = false;
    std::size_t rounds = 0;
    while (!finished || rounds == 0) {
      for (const MemberEntry* e : entries) {
        const std::optional<Arguments> args = argumentsFor(nimbrel, *e, sound);
        if (!args) continue;
        const quint16 flags = e->kind == MemberKind::Method        ? invoke_flags::Method
                              : e->kind == MemberKind::PropertyGet ? invoke_flags::PropertyGet
                                                                   : invoke_flags::PropertyPut;
        t.start();
        nimbrel.Invoke(e->dispid, flags, *args);  // a member may fail (no graph point yet): it still answered
        const double ms = static_cast<double>(t.nsecsElapsed()) / 1e6;
        callMs.push_back(ms);
        if (ms > slowestMs) {
          slowestMs = ms;
          slowest = QStringLiteral("%1 (%2)").arg(e->qName(), kindName(e->kind));
        }
      }
      ++rounds;
      if (!finished) finished = session.cycleFinished();
    }
    wallMs = session.cycleWallMs();
    lineMs = session.lineMs(*cycleFrom);
    state.SetIterationTime(wallMs / 1000.0);
  }
  std::sort(callMs.begin(), callMs.end());
  state.SetLabel(("slowest: " + slowest).toStdString());
  state.counters["calls"] = static_cast<double>(callMs.size());
  state.counters["call_median_ms"] = callMs.empty() ? 0 : callMs[callMs.size() / 2];
  state.counters["slowest_call_ms"] = slowestMs;
  state.counters["long_text_ms"] = longTextMs;
  state.counters["line_ms"] = lineMs;
  state.counters["wall_ms"] = wallMs;
  state.counters["idle_wall_ms"] = idleWallMs;
  state.counters["ratio"] = lineMs > 0 ? wallMs / lineMs : 0;
  state.counters["idle_ratio"] = lineMs > 0 ? idleWallMs / lineMs : 0;
}
BENCHMARK(BM_EveryMemberDuringACycle)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);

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
