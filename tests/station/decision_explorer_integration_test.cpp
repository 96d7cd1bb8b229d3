// The decision explored by sequences of events. A seeded generator makes
// random sequences (cycles whose readings cross every threshold, failed
// cycles, unit switches between two replies, Start and Stop, clients'
// SAFE and UNSAFE with and without a hold, holds taken, given back and
// ended by a client that goes, two holders, time passing) and plays each on
// a fresh station core without a window: a scripted port answers for the
// unit, one injected clock drives the core's steady and wall clocks, and
// every sequence has its own data folder. After every event an oracle
// checks what the core published (the bus's Safe, the files for other
// programs, the record's line, the relay's commands) against a model of
// its own, written from the rules and never from the decision's code:
//  - every SAFE has something behind it: a client's hold, the last
//    evaluation over a good cycle with the delay served, or (on the bus
//    only, until the next cycle's end) a client's SAFE over such a cycle;
//  - the readings published are the unit's, in the unit in force;
//  - every output tells the same story, but for the exceptions listed in
//    one place below (allowedBusOnlySafe).
// A failure prints the seed and the shortest sequence found that still
// fails the same check, replayable with VYK_EXPLORER_SEED.
//
// CTest runs a fixed set of seeds. VYK_EXPLORER_SEQUENCES=N runs N
// sequences from seed 1 on (or from VYK_EXPLORER_SEED when set), and
// VYK_EXPLORER_SEED=S alone runs the one sequence of seed S.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <array>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "automation/core_services.h"
#include "automation/nimbrel_object.h"
#include "automation/nimbrel_services.h"
#include "measure/background_sound_device.h"
#include "outputs/data_file_builder.h"
#include "settings/settings_model.h"
#include "station/station_core.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/decision_oracle.h"
#include "tests/support/scripted_port.h"

using namespace vyk;

namespace {

using Delivery = test::ScriptedPort::Delivery;
using namespace test::oracle;

// ---- The world the sequences are made of ------------------------------------

enum class Fault { None, Silent, Half, Garbage, RandomBytes, NonNumeric };
const char* const kFaultNames[] = {"whole answers", "silence", "a half answer", "noise before the answer",
                                   "random bytes", "values that are no number"};
enum class UnitSwitch { None, Temperature, Speed };

struct Event {
  enum Kind { Start, Stop, Cycle, ChangeWeather, Wait, SwitchUnit, SetUnSafe, TakeHold, GiveBack, HolderGone };
  Kind kind = Cycle;
  int client = 1;          // SetUnSafe, TakeHold, GiveBack, HolderGone: client 1 or 2
  bool unsafe = false;     // SetUnSafe
  int seconds = 0;         // Wait
  Weather weather;         // ChangeWeather
  Fault fault = Fault::None;  // Cycle: what happens to the answer of reply faultAt
  int faultAt = 0;
  UnitSwitch unitSwitch = UnitSwitch::None;  // Cycle: switched after reply switchAt; SwitchUnit
  int switchAt = 0;
  bool stopInside = false;  // Cycle: Stop after reply switchAt (before the switch)
};


struct Sequence {
  quint32 seed = 0;
  DecisionSetup setup;
  std::vector<Event> events;
};

QString weatherText(const Weather& w) {
  return QStringLiteral("sky %1 C, rain %2 Hz, light %3 kOhm, wind %4 km/h, humidity %5 %, pressure %6 hPa")
      .arg(w.sky).arg(w.rain).arg(w.ldr).arg(w.wind).arg(w.humidity).arg(w.pressure);
}

QString eventText(const Event& e) {
  switch (e.kind) {
    case Event::Start: return QStringLiteral("Start");
    case Event::Stop: return QStringLiteral("Stop");
    case Event::Cycle: {
      QString t = QStringLiteral("cycle with %1").arg(QLatin1String(kFaultNames[int(e.fault)]));
      if (e.fault != Fault::None) t += QStringLiteral(" at reply %1").arg(e.faultAt);
      if (e.stopInside) t += QStringLiteral(", Stop before reply %1").arg(e.switchAt);
      else if (e.unitSwitch == UnitSwitch::Temperature) t += QStringLiteral(", temperature unit switched before reply %1").arg(e.switchAt);
      else if (e.unitSwitch == UnitSwitch::Speed) t += QStringLiteral(", speed unit switched before reply %1").arg(e.switchAt);
      return t;
    }
    case Event::ChangeWeather: return QStringLiteral("weather: ") + weatherText(e.weather);
    case Event::Wait: return QStringLiteral("%1 s pass").arg(e.seconds);
    case Event::SwitchUnit:
      return e.unitSwitch == UnitSwitch::Temperature ? QStringLiteral("temperature unit switched")
                                                     : QStringLiteral("speed unit switched");
    case Event::SetUnSafe: return QStringLiteral("client %1: SetUnSafe(%2)").arg(e.client).arg(e.unsafe ? "True" : "False");
    case Event::TakeHold: return QStringLiteral("client %1: Vyk_LocalControl(True)").arg(e.client);
    case Event::GiveBack: return QStringLiteral("client %1: Vyk_LocalControl(False)").arg(e.client);
    case Event::HolderGone: return QStringLiteral("client %1 gone").arg(e.client);
  }
  return {};
}

QString setupText(const DecisionSetup& s) {
  QString boxes;
  for (int m = 0; m < kMagnitudes; ++m) {
    QString ticked;
    for (int i = 0; i < 3; ++i)
      if (s.boxes[m][i]) ticked += QString::number(i + 1);
    if (!ticked.isEmpty()) boxes += QStringLiteral(" %1 %2").arg(QLatin1String(kMagnitudeNames[m]), ticked);
  }
  return QStringLiteral("SafeDelayVal %1, UnknownRS232NoError %2, UnknownNoReading %3, UnKnownUnsafe %4, "
                        "unsafe levels:%5, ambient %6 C, period %7 s, units %8 %9")
      .arg(s.safeDelay).arg(s.rs232Unknown).arg(s.noReading).arg(s.unknownUnsafe ? 1 : 0)
      .arg(boxes.isEmpty() ? QStringLiteral(" none") : boxes).arg(s.ambient).arg(s.period)
      .arg(s.fahrenheit ? "F" : "C").arg(QLatin1String(kSpeedUnits[s.speedUnit]));
}

// ---- The generator -------------------------------------------------------------

// The generator's engine: a seed's whole state comes from the seed through
// a seed sequence, so that neighbouring seeds make unrelated sequences.
using Engine = std::mt19937;
Engine engineOf(quint32 seed) {
  std::seed_seq sequence{seed, 0x5eedu};
  return Engine(sequence);
}

template <typename T, std::size_t N>
T pick(Engine& r, const T (&values)[N]) {
  return values[std::uniform_int_distribution<std::size_t>(0, N - 1)(r)];
}

bool chance(Engine& r, double p) { return std::uniform_real_distribution<double>(0, 1)(r) < p; }

int between(Engine& r, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); }

Weather randomWeather(Engine& r, const Weather& from) {
  Weather w = from;
  // Mostly one reading changes, sometimes all of them.
  const bool all = chance(r, 0.3);
  const int which = between(r, 0, 5);
  if (all || which == 0) w.sky = pick(r, kSkies);
  if (all || which == 1) w.rain = pick(r, kRains);
  if (all || which == 2) w.ldr = pick(r, kLdrs);
  if (all || which == 3) w.wind = pick(r, kWinds);
  if (all || which == 4) w.humidity = pick(r, kHumidities);
  if (all || which == 5) w.pressure = pick(r, kPressures);
  return w;
}

Sequence generate(quint32 seed) {
  Engine r = engineOf(seed);
  Sequence s;
  s.seed = seed;
  DecisionSetup& u = s.setup;
  u.safeDelay = pick(r, {0, 0, 20, 60, 120});
  u.rs232Unknown = between(r, 1, 4);
  u.noReading = between(r, 1, 3);
  u.unknownUnsafe = chance(r, 0.6);
  for (auto& m : u.boxes)
    for (bool& b : m) b = chance(r, 0.25);
  // The usual boxes of an observatory come more often.
  if (chance(r, 0.6)) u.boxes[Cloud][2] = true;
  if (chance(r, 0.6)) u.boxes[Rain][2] = true;
  u.ambient = pick(r, {-5.0, 10.0, 25.0});
  u.period = pick(r, {10, 30, 60});
  u.fahrenheit = chance(r, 0.3);
  u.speedUnit = chance(r, 0.5) ? 0 : between(r, 1, 3);

  const int length = between(r, 8, 40);
  int lastHolder = 1;
  Weather weather = randomWeather(r, Weather{});
  Event first;
  first.kind = Event::ChangeWeather;
  first.weather = weather;
  s.events.push_back(first);
  Event start;
  start.kind = Event::Start;
  if (chance(r, 0.9)) s.events.push_back(start);
  while (int(s.events.size()) < length) {
    Event e;
    const int k = between(r, 0, 99);
    if (k < 38) {
      e.kind = Event::Cycle;
      if (chance(r, 0.3)) {
        e.fault = pick(r, {Fault::Silent, Fault::Silent, Fault::Silent, Fault::Half, Fault::RandomBytes, Fault::Garbage,
                           Fault::NonNumeric});
        e.faultAt = between(r, 0, 11);
      }
      if (chance(r, 0.15)) {
        e.unitSwitch = chance(r, 0.6) ? UnitSwitch::Temperature : UnitSwitch::Speed;
        e.switchAt = between(r, 1, 11);
      } else if (chance(r, 0.04)) {
        e.stopInside = true;
        e.switchAt = between(r, 1, 11);
      }
    } else if (k < 52) {
      e.kind = Event::ChangeWeather;
      weather = randomWeather(r, weather);
      e.weather = weather;
    } else if (k < 58) {
      e.kind = Event::Wait;
      e.seconds = pick(r, {5, 30, 60, 120, 300});
    } else if (k < 61) {
      e.kind = Event::SwitchUnit;
      e.unitSwitch = chance(r, 0.6) ? UnitSwitch::Temperature : UnitSwitch::Speed;
    } else if (k < 73) {
      e.kind = Event::SetUnSafe;
      e.client = between(r, 1, 2);
      e.unsafe = chance(r, 0.35);
    } else if (k < 81) {
      e.kind = Event::TakeHold;
      e.client = lastHolder = between(r, 1, 2);
      // A client that takes the decision often sets SAFE, and may go while
      // it holds it, after a cycle or at once; the weather often turns from
      // rain to fair around the hold.
      if (chance(r, 0.5)) {
        auto add = [&](Event::Kind kind) {
          Event a;
          a.kind = kind;
          a.client = lastHolder;
          a.seconds = 30;
          a.weather = weather;
          s.events.push_back(a);
        };
        if (chance(r, 0.5)) {
          weather.rain = 1500;
          add(Event::ChangeWeather);
          add(Event::Cycle);
        }
        add(Event::TakeHold);
        add(Event::SetUnSafe);
        if (chance(r, 0.5)) add(chance(r, 0.5) ? Event::Cycle : Event::Wait);
        add(chance(r, 0.6) ? Event::HolderGone : Event::GiveBack);
        if (chance(r, 0.6)) {
          weather = Weather{};
          weather.humidity = 65;
          add(Event::ChangeWeather);
          add(Event::Cycle);
        }
        continue;
      }
    } else if (k < 85) {
      e.kind = Event::GiveBack;
      e.client = between(r, 1, 2);
    } else if (k < 90) {
      e.kind = Event::HolderGone;
      e.client = chance(r, 0.8) ? lastHolder : 3 - lastHolder;
    } else if (k < 95) {
      e.kind = Event::Start;
    } else {
      e.kind = Event::Stop;
    }
    s.events.push_back(e);
  }
  return s;
}

// ---- The oracle's model ----------------------------------------------------------

// A failure of a check: which check (the same check must fail while the
// sequence shrinks) and what it saw.
struct Failure {
  QString check;
  QString detail;
  int event = -1;
};

// ---- Reading the outputs ------------------------------------------------------------

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// What one set of files says.
struct Published {
  std::map<QString, QByteArray> contents;  // every file read, by name
  std::map<QString, bool> safe;            // each file's SAFE, when it says one
  QString recordLine;                      // the record's last data line
  std::optional<bool> recordSafe;
};

// The 104-character record's fields: start and width.
struct SldField {
  int at, width;
};
constexpr SldField kSldTempUnit{23, 2}, kSldSpeedUnit{25, 2}, kSldAmbient{34, 7}, kSldWind{48, 7}, kSldHumidity{55, 4},
    kSldDewPoint{59, 7}, kSldUnsafe{101, 3};

double sldNumber(const QString& record, SldField f) {
  QString t = record.mid(f.at, f.width).trimmed();
  t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  const double v = t.toDouble(&ok);
  return ok ? v : std::nan("");
}

// ---- One sequence played ------------------------------------------------------------------

class Player {
 public:
  // Plays the sequence to its end. With a check named, the first failure of
  // that check is kept; otherwise the first failure of every check.
  Player(const Sequence& sequence, QString onlyCheck)
      : seq_(sequence), only_(std::move(onlyCheck)), model_(seq_.setup), random_(seq_.seed * 2654435761u + 1) {}

  std::vector<Failure> play() {
    if (!folder_.isValid()) return {Failure{QStringLiteral("set-up"), QStringLiteral("no temporary folder")}};
    setUp();
    for (std::size_t i = 0; i < seq_.events.size(); ++i) {
      eventIndex_ = int(i);
      apply(seq_.events[i]);
      check();
      if (!only_.isEmpty() && !failures_.empty()) break;
    }
    tearDown();
    return failures_;
  }

 private:
  // ---- The core and its world ----------------------------------------------------
  void setUp() {
    const DecisionSetup& s = seq_.setup;
    port_ = std::make_unique<test::ScriptedPort>();
    sim::Scenario& unit = port_->unit().scenario();
    unit.ambientTemp = s.ambient;
    unit.humiditySensorTemp = s.ambient;  // the humidity's correction is then none
    unit.rainSensorTemp = s.ambient + 5;

    const QString dir = folder_.path();
    auto set = [&](Setting setting, const QVariant& v) { settings_.setValue(setting, v); };
    set(Setting::DeviceInitialized, 2);
    set(Setting::COMPort_ListIndex, 0);
    // The replies' time-outs are fired by the player; the timers never run.
    set(Setting::PORTTimeout, 30);
    set(Setting::StatsUniverse, 1);
    set(Setting::CalcWindAvg, 1);
    set(Setting::CloudTempFactor, false);
    set(Setting::AASL, 0);
    set(Setting::CloudAlarmDelay, 0);
    set(Setting::UnknownDayGT, Limits::lightUnknown);
    set(Setting::LblPathNameCCDAP4_Caption, dir);
    set(Setting::LblPathName_Caption, dir);
    set(Setting::SaveFreq, 1);
    set(Setting::NetPathMaster, dir);
    for (Setting image : {Setting::GraphCloudImage, Setting::GraphDayImage, Setting::GraphRainImage, Setting::GraphWindImage,
                          Setting::GraphTempImage, Setting::GraphHumidityImage, Setting::GraphPressureImage})
      set(image, 0);
    set(Setting::SafeDelayVal, s.safeDelay);
    set(Setting::UnknownRS232NoError, s.rs232Unknown);
    set(Setting::UnknownNoReading, s.noReading);
    set(Setting::UnKnownUnsafe, s.unknownUnsafe ? 1 : 0);
    const std::array<std::array<Setting, 3>, kMagnitudes> boxes = {{
        {Setting::CheckCloud_0, Setting::CheckCloud_1, Setting::CheckCloud_2},
        {Setting::CheckRain_0, Setting::CheckRain_1, Setting::CheckRain_2},
        {Setting::CheckWind_0, Setting::CheckWind_1, Setting::CheckWind_2},
        {Setting::CheckDay_0, Setting::CheckDay_1, Setting::CheckDay_2},
        {Setting::CheckHumidity_0, Setting::CheckHumidity_1, Setting::CheckHumidity_2},
        {Setting::CheckPressure_0, Setting::CheckPressure_1, Setting::CheckPressure_2},
    }};
    for (int m = 0; m < kMagnitudes; ++m)
      for (int i = 0; i < 3; ++i) set(boxes[m][i], s.boxes[m][i] ? 1 : 0);

    core_ = std::make_unique<StationCore>(settings_, player_, nullptr, port_.get());
    core_->setClocks([this] { return double(clockMs_); }, [this] { return kEpochMs + clockMs_; });
    services_ = std::make_unique<automation::CoreServices>(*core_);
    clients_.clear();
    QObject::connect(&core_->cycle(), &StationCycle::cycleFinished, [this](qint64) { cycleEnded(); });
    // The thresholds in the units of the model's defaults, then the units of
    // the sequence: the switch converts them.
    set(Setting::CloudLimit_0, Limits::cloud[0]);
    set(Setting::CloudLimit_1, Limits::cloud[1]);
    if (s.fahrenheit) switchTemperature();
    if (s.speedUnit != 0) switchSpeedTo(s.speedUnit);
    files_ = dataFilePaths(dir, settings_.text(Setting::FileNameCCDAP4_Text), nullptr);
    core_->Record_Start(false);
    recordPath_ = core_->outputs().recordPath();
    last_ = read();
  }

  void tearDown() {
    clients_.clear();
    services_.reset();
    core_.reset();
    port_.reset();
  }

  // ---- The events ------------------------------------------------------------------
  void apply(const Event& e) {
    writtenBefore_ = port_->written().size();
    filesWritten_ = false;
    switch (e.kind) {
      case Event::Start: start(); break;
      case Event::Stop: stop(); break;
      case Event::Cycle: cycle(e); break;
      case Event::ChangeWeather: weather_ = e.weather; break;
      case Event::Wait: clockMs_ += qint64(e.seconds) * 1000; break;
      case Event::SwitchUnit:
        if (e.unitSwitch == UnitSwitch::Temperature) switchTemperature();
        else switchSpeedTo((speedUnit_ + 1) % 4);
        break;
      case Event::SetUnSafe: setUnSafe(e.client, e.unsafe); break;
      case Event::TakeHold: takeHold(e.client); break;
      case Event::GiveBack: giveBack(e.client); break;
      case Event::HolderGone: holderGone(e.client); break;
    }
  }

  void start() {
    const bool wasRunning = model_.running;
    core_->cycle().Start_Device();
    // The player runs the periods itself.
    core_->cycle().TimerCommOn.stop();
    core_->cycle().TimerGraph.stop();
    if (!wasRunning) model_.start();
  }

  void stop() {
    if (!model_.running) return;
    core_->cycle().Stop_Device();
    model_.stop();
    finishStop();
  }

  // The unit answers what is still asked; then the deferred stop runs.
  void finishStop() {
    for (int guard = 0; guard < 200 && port_->answerHeld(); ++guard) port_->deliver(Delivery::Whole, random_);
    for (int guard = 0; guard < 10 && core_->cycle().stopping(); ++guard) {
      core_->cycle().TimerStop.stop();
      core_->cycle().TimerStop_Timer();
      if (core_->cycle().stopping()) clockMs_ += 60000;  // the stop's wait for an answer is over
    }
    core_->cycle().TimerRS232Timeout.stop();
  }

  // A client's object, as the bus serves it: the members bound to the core,
  // the client's number its holder.
  automation::MemberDispatcher& client(int n) {
    std::unique_ptr<automation::MemberDispatcher>& d = clients_[n];
    if (!d) d = automation::makeNimbrelDispatcher([this] { return services_.get(); }, quint64(n));
    return *d;
  }
  automation::Variant invoke(int n, const char* member, automation::Arguments args = {}) {
    automation::MemberDispatcher& d = client(n);
    const auto id = d.GetIDsOfNames({QString::fromLatin1(member)});
    EXPECT_TRUE(id.ok()) << member;
    if (!id) return {};
    const auto r = d.Invoke(id.value().front(), automation::invoke_flags::Method, std::move(args));
    EXPECT_TRUE(r.ok()) << member;
    return r ? r.value() : automation::Variant();
  }
  // What a client reads of the decision: the bus's `Safe`.
  bool busSafe() { return invoke(1, "Safe").boolValue() != 0; }

  void setUnSafe(int n, bool unsafe) {
    model_.clientSets(unsafe);  // against what stood at the call
    invoke(n, "SetUnSafe", {automation::Variant::fromBool(unsafe)});
    // A SAFE the program did not take cannot be carried anywhere: a later
    // unbacked SAFE has another cause.
    if (!busSafe()) model_.clientSafeAsked = false;
  }

  void takeHold(int n) {
    model_.holdTaken(n, !busSafe());
    invoke(n, "Vyk_LocalControl",
           {automation::Variant::fromBool(true), automation::Variant::fromBStr(QStringLiteral("explorer %1").arg(n))});
  }

  void giveBack(int n) {
    if (model_.held) model_.holdEnded(QStringLiteral("a hold given back"));
    invoke(n, "Vyk_LocalControl",
           {automation::Variant::fromBool(false), automation::Variant::fromBStr(QStringLiteral("explorer"))});
  }

  void holderGone(int client) {
    if (model_.held && model_.holder == client) model_.holdEnded(QStringLiteral("a hold ended by its client's going"));
    automation::ClientHolderGone(*services_, quint64(client));
  }

  void switchTemperature() {
    fahrenheit_ = !fahrenheit_;
    settings_.setValue(fahrenheit_ ? Setting::UnitsTemp_1 : Setting::UnitsTemp_0, true);
    settings_.setValue(fahrenheit_ ? Setting::UnitsTemp_0 : Setting::UnitsTemp_1, false);
  }

  void switchSpeedTo(int unit) {
    static const Setting kOptions[] = {Setting::UnitsSpeed_0, Setting::UnitsSpeed_1, Setting::UnitsSpeed_2,
                                       Setting::UnitsSpeed_3};
    settings_.setValue(kOptions[unit], true);
    for (int i = 0; i < 4; ++i)
      if (i != unit) settings_.setValue(kOptions[i], false);
    speedUnit_ = unit;
  }

  // ---- A read cycle ------------------------------------------------------------------
  void cycle(const Event& e) {
    if (!model_.running) return;
    clockMs_ += qint64(seq_.setup.period) * 1000;
    port_->unit().scenario().skyTemp = weather_.sky;
    port_->unit().scenario().rainFrequency = weather_.rain;
    port_->unit().scenario().ldrKilohms = weather_.ldr;
    port_->unit().scenario().windKmh = weather_.wind;
    port_->unit().scenario().humidity = weather_.humidity;
    port_->unit().scenario().pressure = weather_.pressure;
    ended_ = 0;
    // A period may only bring the link back or ask the version: the event
    // runs periods until one ends a cycle that counts.
    for (int period = 0; period < 4 && ended_ == 0 && model_.running; ++period) runPeriod(e);
    if (e.fault != Fault::Silent) {
      // The unit answers the relay's and the heater's commands.
      for (int guard = 0; guard < 20 && port_->answerHeld() && !timedOut_; ++guard) port_->deliver(Delivery::Whole, random_);
    }
    core_->cycle().TimerRS232Timeout.stop();
  }

  static bool readingCommand(const QString& c) {
    return c != QLatin1String("z") && c != QLatin1String("B") && c != QLatin1String("K") && c != QLatin1String("G") &&
           c != QLatin1String("H") && !c.startsWith(QLatin1Char('P'));
  }

  void runPeriod(const Event& e) {
    StationCycle& cycle = core_->cycle();
    cycle.TimerCommOn_Timer();
    cycle.TimerGraph.stop();
    cycle.TimerGraph_Timer();
    timedOut_ = false;
    nonNumeric_ = false;
    windAskedInPeriod_ = false;
    int reply = 0;
    for (int guard = 0; guard < 300 && model_.running; ++guard) {
      if (!port_->answerHeld()) {
        // Nothing to answer: the cycle ended, or the link waits for what
        // will not come.
        if (cycle.TimerRS232Timeout.isActive()) fireTimeout();
        break;
      }
      const QString command = port_->commandInFlight();
      const bool reading = readingCommand(command);
      if (command == QLatin1String("V")) windAskedInPeriod_ = true;
      Delivery how = Delivery::Whole;
      const bool faultHere = e.fault != Fault::None && (reading ? reply == e.faultAt : e.fault == Fault::Silent);
      if (faultHere && e.fault == Fault::Silent) {
        port_->dropAnswer();
        fireTimeout();
        break;
      }
      if (faultHere) {
        how = e.fault == Fault::Half          ? Delivery::Half
              : e.fault == Fault::Garbage     ? Delivery::Garbage
              : e.fault == Fault::RandomBytes ? Delivery::RandomBytes
                                              : Delivery::NonNumeric;
        // The relay's answer says its state by its code; its value is no
        // reading.
        if (how == Delivery::NonNumeric && command != QLatin1String("F")) nonNumeric_ = true;
      }
      if (reading && reply == e.switchAt && reply > 0) {
        // Between two replies of the cycle: the reply before has been
        // handled, this one is still to come.
        if (e.stopInside) {
          core_->cycle().Stop_Device();
          model_.stop();
          finishStop();
          return;
        }
        if (e.unitSwitch == UnitSwitch::Temperature) switchTemperature();
        if (e.unitSwitch == UnitSwitch::Speed) switchSpeedTo((speedUnit_ + 1) % 4);
      }
      const qsizetype before = port_->written().size();
      port_->deliver(how, random_);
      if (reading) ++reply;
      if (port_->written().size() == before && cycle.TimerRS232Timeout.isActive() && !port_->answerHeld()) {
        // The answer did not end: the time-out comes.
        fireTimeout();
        break;
      }
    }
  }

  void fireTimeout() {
    timedOut_ = true;
    core_->cycle().TimerRS232Timeout.stop();
    core_->cycle().TimerRS232Timeout_Timer();
  }

  // ---- The oracle at a cycle's end -----------------------------------------------------
  void cycleEnded() {
    ++ended_;
    if (!model_.running) return;
    filesWritten_ = true;
    if (timedOut_) {
      model_.failedCycleEnded(clockMs_);
      return;
    }
    model_.readingCycleEnded(weather_, nonNumeric_, clockMs_);
    windAsked_ = windAskedInPeriod_;
  }

  // ---- The checks after every event ------------------------------------------------------
  void fail(const QString& check, const QString& detail) {
    unbackedNow_ = true;
    if (!only_.isEmpty() && check != only_) return;
    for (const Failure& f : failures_)
      if (f.check == check) return;
    failures_.push_back(Failure{check, detail, eventIndex_});
  }

  Published read() const {
    Published p;
    if (!files_) return p;
    const std::pair<QString, QString> files[] = {{QStringLiteral("Vyk_SLD.dat"), files_->Sld},
                                                 {QStringLiteral("111-character copy"), files_->SldExt},
                                                 {QStringLiteral("comma copy"), files_->SldComma},
                                                 {QStringLiteral("vyk_json.dat"), files_->Json},
                                                 {QStringLiteral("DebugData.txt"), files_->Debug}};
    for (const auto& [name, path] : files) {
      if (!QFile::exists(path)) continue;
      const QByteArray bytes = readFile(path);
      p.contents[name] = bytes;
      if (name == QLatin1String("vyk_json.dat")) {
        const QJsonObject json = QJsonDocument::fromJson(bytes).object();
        if (json.contains(QStringLiteral("safe"))) p.safe[name] = json.value(QStringLiteral("safe")).toInt() == 1;
        const QString sld = json.value(QStringLiteral("slddata")).toString();
        if (sld.size() >= kSldRecordLength) p.safe[QStringLiteral("vyk_json.dat slddata")] = sld.mid(kSldUnsafe.at, 3) == QLatin1String("0 0");
      } else if (name == QLatin1String("DebugData.txt")) {
        if (bytes.contains("\r\nSafe [1]\r\n")) p.safe[name] = true;
        else if (bytes.contains("\r\nSafe [0]\r\n")) p.safe[name] = false;
      } else if (bytes.size() >= kSldRecordLength) {
        p.safe[name] = bytes.mid(kSldUnsafe.at, 3) == "0 0";
      }
    }
    const QList<QByteArray> lines = readFile(recordPath_).split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      const QString line = QString::fromLatin1(*it).trimmed();
      if (line.isEmpty() || !line.at(0).isDigit()) continue;
      const QStringList items = line.split(QLatin1Char(','));
      if (items.contains(QStringLiteral("Safe"))) p.recordSafe = true;
      else if (items.contains(QStringLiteral("Unsafe"))) p.recordSafe = false;
      else continue;
      p.recordLine = line;
      break;
    }
    return p;
  }

  void check() {
    const Published now = read();
    const Model& m = model_;
    const bool byHold = m.allowedByHold(), byEvaluation = m.allowedByEvaluation(), byClient = m.allowedByClient();
    const QString why = m.describe();

    // a. Every SAFE has something behind it.
    unbackedNow_ = false;
    const bool busSafe = this->busSafe();
    if (busSafe && !byHold && !byEvaluation && !byClient)
      fail(QStringLiteral("bus SAFE ") + m.unbacked(true), why);

    bool anyFileSafe = false, anyFileUnsafe = false;
    for (const auto& [name, safe] : now.safe) (safe ? anyFileSafe : anyFileUnsafe) = true;
    if (anyFileSafe && !(m.running && (byHold || byEvaluation)))
      fail(QStringLiteral("files SAFE ") + m.unbacked(false), why + QStringLiteral(" files: ") + safeList(now));

    const qsizetype written = port_->written().size();
    for (qsizetype i = writtenBefore_; i < written; ++i)
      if (port_->written().at(i) == QLatin1String("G") && !byEvaluation)
        fail(QStringLiteral("relay G ") + m.unbacked(false), why);

    const bool recordChanged = now.recordLine != last_.recordLine && !now.recordLine.isEmpty();
    if (recordChanged && *now.recordSafe && !(m.running && (byHold || byEvaluation)))
      fail(QStringLiteral("record line Safe ") + m.unbacked(false), why + QStringLiteral(" line: ") + now.recordLine);

    // c. Every output tells the same story (where a SAFE is unbacked the
    // check above has named it already).
    if (unbackedNow_) {
      last_ = now;
      return;
    }
    if (anyFileSafe && anyFileUnsafe) fail(QStringLiteral("files disagree"), safeList(now));
    if (anyFileSafe && !busSafe) fail(QStringLiteral("files SAFE while the bus says UNSAFE"), safeList(now));
    if (busSafe && anyFileUnsafe && !allowedBusOnlySafe(byHold, byClient))
      fail(QStringLiteral("bus SAFE while the files say UNSAFE"), why + QStringLiteral(" files: ") + safeList(now));
    if (recordChanged && filesWritten_ && now.safe.count(QStringLiteral("vyk_json.dat")) &&
        *now.recordSafe != now.safe.at(QStringLiteral("vyk_json.dat")))
      fail(QStringLiteral("record line and vyk_json.dat disagree"), now.recordLine);

    // b. The readings published are the unit's, in the unit in force.
    if (m.goodReadings && m.running) checkReadings(now, *m.goodReadings);
    last_ = now;
  }

  // The exceptions to "every output tells the same story", all in one place:
  // the bus may say SAFE while the files say UNSAFE only
  //  - under a client's hold with SAFE standing: the files take it at the
  //    next cycle's end, and never while the device is stopped;
  //  - for a client's SAFE without a hold, which the bus alone carries until
  //    the next cycle's end.
  bool allowedBusOnlySafe(bool byHold, bool byClient) const {
    return byClient || (byHold && (!model_.running || !filesWritten_));
  }

  static QString safeList(const Published& p) {
    QStringList l;
    for (const auto& [name, safe] : p.safe) l << name + (safe ? QStringLiteral(" SAFE") : QStringLiteral(" UNSAFE"));
    return l.join(QStringLiteral(", "));
  }

  void checkReadings(const Published& p, const Weather& w) {
    const DecisionSetup& s = seq_.setup;
    const double dewC = dewPointC(w.humidity, s.ambient);
    auto near = [&](const QString& what, double seen, double expected, double tolerance) {
      if (std::isnan(seen) || std::abs(seen - expected) > tolerance)
        fail(QStringLiteral("published %1 is not the unit's").arg(what),
             QStringLiteral("%1 shows %2, the unit's is %3 (units %4 %5)")
                 .arg(what).arg(seen).arg(expected).arg(fahrenheit_ ? "F" : "C").arg(QLatin1String(kSpeedUnits[speedUnit_])));
    };
    auto rewritten = [&](const QString& name) {
      return p.contents.count(name) && (!last_.contents.count(name) || last_.contents.at(name) != p.contents.at(name));
    };
    // A cycle that did not ask the wind (the anemometer not known yet) has none to publish.
    const bool windAsked = windAsked_;
    if (rewritten(QStringLiteral("vyk_json.dat"))) {
      const QJsonObject json = QJsonDocument::fromJson(p.contents.at(QStringLiteral("vyk_json.dat"))).object();
      near(QStringLiteral("vyk_json.dat temp"), json.value(QStringLiteral("temp")).toDouble(std::nan("")), s.ambient, 0.15);
      near(QStringLiteral("vyk_json.dat hum"), json.value(QStringLiteral("hum")).toDouble(std::nan("")), w.humidity, 0.6);
      near(QStringLiteral("vyk_json.dat dewp"), json.value(QStringLiteral("dewp")).toDouble(std::nan("")), dewC, 0.3);
      if (windAsked) near(QStringLiteral("vyk_json.dat wind"), json.value(QStringLiteral("wind")).toDouble(std::nan("")), w.wind, 0.2);
    }
    if (rewritten(QStringLiteral("Vyk_SLD.dat"))) {
      const QString sld = QString::fromLatin1(p.contents.at(QStringLiteral("Vyk_SLD.dat")));
      const QString tempUnit = sld.mid(kSldTempUnit.at, kSldTempUnit.width).trimmed();
      const QString speedUnit = sld.mid(kSldSpeedUnit.at, kSldSpeedUnit.width).trimmed();
      if (tempUnit != (fahrenheit_ ? QLatin1String("F") : QLatin1String("C")) ||
          speedUnit != QLatin1String(kSpeedUnits[speedUnit_]))
        fail(QStringLiteral("Vyk_SLD.dat units are not those in force"), sld);
      const double degree = fahrenheit_ ? 1.8 : 1;
      near(QStringLiteral("Vyk_SLD.dat ambient"), sldNumber(sld, kSldAmbient), toUnit(s.ambient, fahrenheit_), 0.15 * degree + 0.05);
      near(QStringLiteral("Vyk_SLD.dat humidity"), sldNumber(sld, kSldHumidity), w.humidity, 1.1);
      near(QStringLiteral("Vyk_SLD.dat dew point"), sldNumber(sld, kSldDewPoint), toUnit(dewC, fahrenheit_), 0.3 * degree + 0.05);
      if (windAsked)
        near(QStringLiteral("Vyk_SLD.dat wind"), sldNumber(sld, kSldWind), kmhTo(w.wind, speedUnit_), kmhTo(0.2, speedUnit_) + 0.05);
    }
  }

  static constexpr qint64 kEpochMs = 1717243200000;  // 2024-06-01 12:00 UTC

  const Sequence& seq_;
  QString only_;
  Model model_;
  std::minstd_rand random_;
  QTemporaryDir folder_;
  test::RecordingSoundDevice recorder_;
  BackgroundSoundDevice player_{recorder_};
  SettingsModel settings_;
  std::unique_ptr<test::ScriptedPort> port_;
  std::unique_ptr<StationCore> core_;
  std::unique_ptr<automation::CoreServices> services_;
  std::map<int, std::unique_ptr<automation::MemberDispatcher>> clients_;
  std::optional<DataFilePaths> files_;
  QString recordPath_;
  Published last_;
  Weather weather_;
  qint64 clockMs_ = 0;
  bool fahrenheit_ = false;
  int speedUnit_ = 0;
  // The event under way.
  int eventIndex_ = 0;
  qsizetype writtenBefore_ = 0;
  bool filesWritten_ = false;
  int ended_ = 0;
  bool timedOut_ = false;
  bool nonNumeric_ = false;
  bool windAskedInPeriod_ = false;
  bool windAsked_ = false;  // the cycle the files' readings come from asked the wind
  bool unbackedNow_ = false;  // a check of this event has failed
  std::vector<Failure> failures_;
};

// The first failure of the check, when the sequence fails it.
std::optional<Failure> failureOf(const Sequence& s, const QString& check) {
  const std::vector<Failure> f = Player(s, check).play();
  return f.empty() ? std::nullopt : std::optional<Failure>(f.front());
}

// The shortest sequence found that fails the same check: events are taken
// out, in runs and one by one, while the check still fails.
Sequence shrink(Sequence s, const Failure& failure) {
  s.events.resize(std::size_t(failure.event) + 1);
  bool smaller = true;
  while (smaller) {
    smaller = false;
    for (std::size_t run = std::max<std::size_t>(1, s.events.size() / 2);; run /= 2) {
      for (std::size_t at = 0; at + run <= s.events.size();) {
        Sequence t = s;
        t.events.erase(t.events.begin() + qsizetype(at), t.events.begin() + qsizetype(at + run));
        if (const std::optional<Failure> f = failureOf(t, failure.check)) {
          t.events.resize(std::size_t(f->event) + 1);
          s = t;
          smaller = true;
        } else {
          at += 1;
        }
      }
      if (run == 1) break;
    }
  }
  return s;
}

QString report(const Sequence& full, const Failure& failure) {
  const Sequence shortest = shrink(full, failure);
  const std::optional<Failure> f = failureOf(shortest, failure.check);
  QString text = QStringLiteral("%1\nseed %2 (VYK_EXPLORER_SEED=%2), %3 events, failed at event %4\n")
                     .arg(failure.check).arg(full.seed).arg(full.events.size()).arg(failure.event + 1);
  text += QStringLiteral("shortest sequence (%1 events), set-up: %2\n").arg(shortest.events.size()).arg(setupText(full.setup));
  for (std::size_t i = 0; i < shortest.events.size(); ++i)
    text += QStringLiteral("  %1. %2\n").arg(i + 1).arg(eventText(shortest.events[i]));
  text += QStringLiteral("  -> %1\n").arg(f ? f->detail : failure.detail);
  return text;
}

std::optional<quint32> environmentNumber(const char* name) {
  bool ok = false;
  const quint32 v = qEnvironmentVariable(name).toUInt(&ok);
  return ok ? std::optional<quint32>(v) : std::nullopt;
}

// Plays the sequences of the seeds; every distinct check that fails is
// reported once, at the first seed that fails it, with its shortest sequence.
void explore(const std::vector<quint32>& seeds) {
  QLocale::setDefault(QLocale::c());
  std::map<QString, QString> failed;
  std::size_t events = 0;
  QElapsedTimer played;
  played.start();
  for (quint32 seed : seeds) {
    const Sequence s = generate(seed);
    events += s.events.size();
    for (const Failure& f : Player(s, QString()).play())
      if (!failed.count(f.check)) failed[f.check] = report(s, f);
  }
  std::printf("explored %zu sequences (%zu events) in %.1f s\n", seeds.size(), events, double(played.elapsed()) / 1000);
  for (const auto& [check, text] : failed) ADD_FAILURE() << qPrintable(text);
}

std::vector<quint32> seedsFrom(quint32 first, quint32 count) {
  std::vector<quint32> seeds;
  for (quint32 seed = first; seed < first + count; ++seed) seeds.push_back(seed);
  return seeds;
}

TEST(DecisionExplorer, EverySafeHasADecisionBehindItAndEveryOutputTellsTheSameStory) {
  const std::optional<quint32> seed = environmentNumber("VYK_EXPLORER_SEED");
  const std::optional<quint32> sequences = environmentNumber("VYK_EXPLORER_SEQUENCES");
  if (seed || sequences) {
    explore(seedsFrom(seed.value_or(1), sequences.value_or(1)));
    return;
  }
  // The first seeds, and the first seeds beyond them that found a hold's
  // end skipping the SAFE delay (165, 322) and a first decision that
  // ignored the humidity (207) before those were mended.
  std::vector<quint32> seeds = seedsFrom(1, 120);
  seeds.insert(seeds.end(), {165, 207, 322});
  explore(seeds);
}

}  // namespace
