// The decision explored by sequences of events, in both roles. A seeded
// generator makes random sequences (cycles whose readings cross every
// threshold, failed cycles, unit switches and clients' calls between two
// replies, Start and Stop, clients' SAFE and UNSAFE with and without a hold,
// holds taken and given back through an object's Vyk_LocalControl or the
// window object's HasControl, holds ended by Release() on the holder's
// object or its connection leaving, hand-overs between clients, rain under a
// hold, settings and thresholds changed during the run, readings no band
// takes, humidity and pressure sensors that fail or die after some cycles
// (the error marker, a pressure of 0, a sensor temperature at its low
// limit, no block, until switched off), the anemometer no longer reported,
// a rain plate stuck above 8000 Hz, a Stop and a Start after rain within
// the SAFE delay, a port that will not open, a Start during a Stop, the
// wall clock jumping, time passing) and plays each on a fresh station core
// without a window: a scripted port answers for the unit (MASTER), or the
// test writes the MASTER's network data file (REMOTE: fresh, stamped ahead,
// frozen until stale and old under a clear sky, removed and restored, cut
// short, a folder in its place, the MASTER in other units, its humidity
// and pressure turning valid and invalid), one injected clock drives the
// core's steady clock and, apart from its jumps, its wall clock, and every
// sequence has its own data folder. After every event an oracle checks what
// the core published (the bus's Safe and SecondsSinceGoodData, the files for
// other programs, the record's lines and notes, the relay's commands, the
// scripts started) against a model of its own, written from the rules and
// never from the decision's code, that knows which reading each level came
// from:
//  - every SAFE has something behind it: a client's hold, the last
//    evaluation over a good cycle with the delay served (after a hold's end,
//    counted over the cycles read under the hold too; after a Start within
//    the run, counted from the last unsafe evaluation before it), or (on
//    the bus only, until the next cycle's end) a client's SAFE over such a
//    cycle; the relay's "G" and the SAFE script only the station's own;
//  - where the station's own SAFE is due and beyond doubt, every output says
//    it: the bus, the files, the record's last line, the relay and the
//    scripts;
//  - the relay and the scripts say what the files say, and a client's call
//    tells them nothing they were told last;
//  - the record's note of a client's SAFE says what became of it, and why;
//  - the readings published are the unit's (the MASTER's), in the unit in
//    force;
//  - every output tells the same story, but for the exceptions listed in
//    one place below (allowedBusOnlySafe);
//  - the seconds since good data: 3 after a cycle with good data, 1000 once
//    the failed cycles reach UnknownRS232NoError, on the bus and in the
//    files; in the REMOTE role, once a read took no current data, they count
//    from the last data read.
// A failure names its check, the seed, the event and what was expected and
// seen, with the shortest sequence found that still fails the same check,
// replayable with VYK_EXPLORER_SEED (VYK_EXPLORER_TRACE set: the model after
// every event and the record file are printed).
//
// CTest runs a fixed set of seeds in each role. VYK_EXPLORER_SEQUENCES=N
// runs N sequences in each role from seed 1 on (or from VYK_EXPLORER_SEED
// when set), and VYK_EXPLORER_SEED=S alone runs the sequences of seed S.

#include <gtest/gtest.h>

#include <QDateTime>
#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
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
#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "platform/atomic_file.h"
#include "settings/settings_model.h"
#include "station/remote_reader.h"
#include "station/station_core.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/decision_oracle.h"
#include "tests/support/master_record.h"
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
// How a client takes or gives back the decision: its object's
// Vyk_LocalControl, or HasControl on the window object MForm hands out (in
// this process a hold without an owner: no object's going ends it).
enum class Via { LocalControl, Form };
// How a client goes: it calls Release() on its object, or its connection
// leaves (the bus server releases every object the client made; here, as
// each client makes one object at a time, that is its object).
enum class Gone { Release, ConnectionLeft };
const char* const kGoneNames[] = {"Release() on its object", "its connection left"};
// The MASTER's network data file, in the REMOTE role: the MASTER writes it
// every period (stamped now, or a little in the future), stops writing (its
// stamp freezes), or the file is removed, cut short, or replaced by a folder;
// the MASTER switches its temperature and speed units.
enum class Master { Writing, Future, Frozen, Removed, Short, Folder, OtherUnits };
const char* const kMasterNames[] = {"the MASTER writes its file every period",
                                    "the MASTER writes its file every period, stamped in the future",
                                    "the MASTER stops writing (its stamp freezes)",
                                    "the MASTER's file removed",
                                    "the MASTER's file cut short",
                                    "a folder in place of the MASTER's file",
                                    "the MASTER switches its temperature and speed units"};

struct Event {
  enum Kind { Start, Stop, Cycle, ChangeWeather, Wait, SwitchUnit, SetUnSafe, TakeHold, GiveBack, HolderGone, MasterFile,
              ChangeSetting, ClockJump, Thresholds, Port };
  Kind kind = Cycle;
  int client = 1;          // SetUnSafe, TakeHold, GiveBack, HolderGone: client 1, 2 or 3
  Via via = Via::LocalControl;  // TakeHold, GiveBack
  Gone gone = Gone::Release;    // HolderGone
  Master master = Master::Writing;  // MasterFile
  int futureSeconds = 0;            // MasterFile Future: how far ahead the stamp is
  // ChangeSetting: SafeDelayVal (magnitude -1), " UNKNOWN generates UNSAFE"
  // (magnitude -2), CloudAlarmDelay (magnitude -3), or the unsafe box `box`
  // of `magnitude` toggled.
  int magnitude = -1, box = 0;
  // ChangeSetting: the new SafeDelayVal or CloudAlarmDelay; ClockJump:
  // seconds; Thresholds: which pair of `magnitude` (Cloud, Rain, Day or
  // Wind) is set; Port: 1 the port will not open from now on, 0 it opens.
  int value = 0;
  bool restart = false;  // Stop: a Start comes while the stop's short wait runs
  bool unsafe = false;     // SetUnSafe
  int seconds = 0;         // Wait
  Weather weather;         // ChangeWeather
  Fault fault = Fault::None;  // Cycle: what happens to the answer of reply faultAt
  int faultAt = 0;
  UnitSwitch unitSwitch = UnitSwitch::None;  // Cycle: switched after reply switchAt; SwitchUnit
  int switchAt = 0;
  bool stopInside = false;  // Cycle: Stop after reply switchAt (before the switch)
  // Cycle: a client's SetUnSafe between two replies (after reply switchAt),
  // or, in the REMOTE role, while the read waits.
  bool callInside = false;
};


struct Sequence {
  quint32 seed = 0;
  bool remote = false;  // the REMOTE role: the MASTER's file in place of a unit
  int comTimeout = 0;   // COMTimeout, in the REMOTE role
  bool masterFahrenheit = false;
  int masterSpeedUnit = 0;
  DecisionSetup setup;
  std::vector<Event> events;
};

QString weatherText(const Weather& w) {
  return QStringLiteral("sky %1 C, rain %2 Hz, light %3 kOhm, wind %4 km/h, humidity %5 %, pressure %6 hPa")
             .arg(w.sky).arg(w.rain).arg(w.ldr).arg(w.wind).arg(w.humidity).arg(w.pressure) +
         (w.humiditySensor ? QString() : QStringLiteral(", no humidity sensor (REMOTE: the MASTER's humidity -1.0)")) +
         (w.humidityAnswer == HumidityAnswer::Reading
              ? QString()
              : QStringLiteral(", the humidity answers %1").arg(QLatin1String(kHumidityAnswerNames[int(w.humidityAnswer)]))) +
         (w.humidityTemperature == SensorTemperature::Reading
              ? QString()
              : QStringLiteral(", the humidity sensor's temperature answers %1")
                    .arg(QLatin1String(kSensorTemperatureNames[int(w.humidityTemperature)]))) +
         (w.pressureAnswer == PressureAnswer::Reading
              ? QString()
              : QStringLiteral(", the pressure answers %1 (REMOTE: the MASTER's pressure -1.0)")
                    .arg(QLatin1String(kPressureAnswerNames[int(w.pressureAnswer)]))) +
         (w.anemometer ? QString() : QStringLiteral(", no anemometer")) +
         (w.windAnswers ? QString() : QStringLiteral(", the anemometer gives no speed"));
}

const std::array<LimitPair, 3>& limitPairs(int magnitude) {
  switch (magnitude) {
    case Cloud: return kCloudLimitPairs;
    case Rain: return kRainLimitPairs;
    case Day: return kLightLimitPairs;
    default: return kWindLimitPairs;
  }
}

QString eventText(const Event& e) {
  switch (e.kind) {
    case Event::Start: return QStringLiteral("Start");
    case Event::Stop: return e.restart ? QStringLiteral("Stop, and Start_Device while the stop's short wait runs")
                                       : QStringLiteral("Stop");
    case Event::Thresholds: {
      const LimitPair& p = limitPairs(e.magnitude)[std::size_t(e.value)];
      return QStringLiteral("%1 thresholds set to %2 and %3 (C, Hz, kOhm, km/h)")
          .arg(QLatin1String(kMagnitudeNames[e.magnitude])).arg(p[0]).arg(p[1]);
    }
    case Event::Port:
      return e.value ? QStringLiteral("the port will not open from now on") : QStringLiteral("the port opens again");
    case Event::Cycle: {
      QString t = QStringLiteral("cycle with %1").arg(QLatin1String(kFaultNames[int(e.fault)]));
      if (e.fault != Fault::None) t += QStringLiteral(" at reply %1").arg(e.faultAt);
      if (e.stopInside) t += QStringLiteral(", Stop before reply %1").arg(e.switchAt);
      else if (e.unitSwitch == UnitSwitch::Temperature) t += QStringLiteral(", temperature unit switched before reply %1").arg(e.switchAt);
      else if (e.unitSwitch == UnitSwitch::Speed) t += QStringLiteral(", speed unit switched before reply %1").arg(e.switchAt);
      if (e.callInside)
        t += QStringLiteral(", client %1: SetUnSafe(%2) inside it (before reply %3, or while a REMOTE read waits)")
                 .arg(e.client).arg(e.unsafe ? "True" : "False").arg(e.switchAt);
      return t;
    }
    case Event::ChangeWeather: return QStringLiteral("weather: ") + weatherText(e.weather);
    case Event::Wait: return QStringLiteral("%1 s pass").arg(e.seconds);
    case Event::SwitchUnit:
      return e.unitSwitch == UnitSwitch::Temperature ? QStringLiteral("temperature unit switched")
                                                     : QStringLiteral("speed unit switched");
    case Event::SetUnSafe: return QStringLiteral("client %1: SetUnSafe(%2)").arg(e.client).arg(e.unsafe ? "True" : "False");
    case Event::TakeHold:
      return QStringLiteral("client %1: %2(True)").arg(e.client).arg(e.via == Via::Form ? "MForm.HasControl" : "Vyk_LocalControl");
    case Event::GiveBack:
      return QStringLiteral("client %1: %2(False)").arg(e.client).arg(e.via == Via::Form ? "MForm.HasControl" : "Vyk_LocalControl");
    case Event::HolderGone: return QStringLiteral("client %1: %2").arg(e.client).arg(QLatin1String(kGoneNames[int(e.gone)]));
    case Event::ChangeSetting:
      if (e.magnitude == -1) return QStringLiteral("SafeDelayVal set to %1").arg(e.value);
      if (e.magnitude == -2) return QStringLiteral("\" UNKNOWN generates UNSAFE\" toggled");
      if (e.magnitude == -3) return QStringLiteral("CloudAlarmDelay set to %1").arg(e.value);
      return QStringLiteral("the unsafe box of %1 level %2 toggled").arg(QLatin1String(kMagnitudeNames[e.magnitude])).arg(e.box + 1);
    case Event::ClockJump: return QStringLiteral("the wall clock jumps %1 s (the steady clock runs on)").arg(e.value);
    case Event::MasterFile:
      return QLatin1String(kMasterNames[int(e.master)]) +
             (e.master == Master::Future ? QStringLiteral(" (%1 s ahead)").arg(e.futureSeconds) : QString());
  }
  return {};
}

QString setupText(const Sequence& q) {
  const DecisionSetup& s = q.setup;
  QString boxes;
  for (int m = 0; m < kMagnitudes; ++m) {
    QString ticked;
    for (int i = 0; i < 3; ++i)
      if (s.boxes[m][i]) ticked += QString::number(i + 1);
    if (!ticked.isEmpty()) boxes += QStringLiteral(" %1 %2").arg(QLatin1String(kMagnitudeNames[m]), ticked);
  }
  QString thresholds;
  for (const auto& [name, p] : {std::pair{"cloud", s.cloudLimit}, std::pair{"rain", s.rainLimit},
                                std::pair{"light", s.lightLimit}, std::pair{"wind", s.windLimit}})
    thresholds += QStringLiteral(" %1 %2/%3").arg(QLatin1String(name)).arg(p[0]).arg(p[1]);
  return QStringLiteral("SafeDelayVal %1, UnknownRS232NoError %2, UnknownNoReading %3, UnKnownUnsafe %4, "
                        "unsafe levels:%5, ambient %6 C, period %7 s, units %8 %9, thresholds:%10")
      .arg(s.safeDelay).arg(s.rs232Unknown).arg(s.noReading).arg(s.unknownUnsafe ? 1 : 0)
      .arg(boxes.isEmpty() ? QStringLiteral(" none") : boxes).arg(s.ambient).arg(s.period)
      .arg(s.fahrenheit ? "F" : "C").arg(QLatin1String(kSpeedUnits[s.speedUnit])).arg(thresholds) +
         (q.remote ? QStringLiteral(", REMOTE with COMTimeout %1, the MASTER in %2 %3")
                         .arg(q.comTimeout).arg(q.masterFahrenheit ? "F" : "C").arg(QLatin1String(kSpeedUnits[q.masterSpeedUnit]))
                   : QStringLiteral(", MASTER"));
}

// ---- The generator -------------------------------------------------------------

// The generator's engine: a seed's whole state comes from the seed through
// a seed sequence, so that neighbouring seeds make unrelated sequences. The
// engine and the seed sequence are the same in every standard library; the
// library's distributions are not, so the generator maps the engine's
// numbers itself: a seed makes the same sequence with any library.
using Engine = std::mt19937;
Engine engineOf(quint32 seed) {
  std::seed_seq sequence{seed, 0x5eedu};
  return Engine(sequence);
}

// A whole number below n, every one equally likely: the engine's 32-bit
// numbers above the last whole multiple of n are drawn again.
quint32 below(Engine& r, quint32 n) {
  const quint64 range = quint64(1) << 32;
  const quint64 limit = range - range % n;
  for (;;) {
    const quint64 x = quint64(r()) & 0xffffffffu;
    if (x < limit) return quint32(x % n);
  }
}

// A fraction in [0, 1) from 53 bits of two draws.
double fraction(Engine& r) {
  const quint64 high = (quint64(r()) & 0xffffffffu) >> 5;  // 27 bits
  const quint64 low = (quint64(r()) & 0xffffffffu) >> 6;   // 26 bits
  return double((high << 26) | low) / double(quint64(1) << 53);
}

template <typename T, std::size_t N>
T pick(Engine& r, const T (&values)[N]) {
  return values[below(r, quint32(N))];
}

bool chance(Engine& r, double p) { return fraction(r) < p; }

int between(Engine& r, int lo, int hi) { return lo + int(below(r, quint32(hi - lo + 1))); }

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

// An event of the kinds the engine of their own adds (see generate): a
// threshold pair set, a reading no band takes or a sensor fault (and back),
// a Start during a Stop, a port that will not open (and opens again).
Event addedEvent(Engine& x, bool remote, Weather& weather, bool& refusing) {
  Event e;
  const int k = between(x, 0, 99);
  if (k < 35) {
    e.kind = Event::Thresholds;
    e.magnitude = pick(x, {int(Cloud), int(Rain), int(Day), int(Wind)});
    e.value = between(x, 0, 2);
  } else if (k < 75) {
    e.kind = Event::ChangeWeather;
    switch (between(x, 0, remote ? 4 : 7)) {
      case 0: weather.rain = kImplausibleRain; break;
      case 1: weather.wind = kImplausibleWind; break;
      case 2: weather.humidity = kInvalidHumidity; break;
      case 3: weather.pressure = pick(x, kInvalidPressures); break;
      case 4: weather = Weather{}; break;  // all well again
      case 5: weather.humiditySensor = !weather.humiditySensor; break;
      case 6:
        weather.humidityTemperature = weather.humidityTemperature == SensorTemperature::Reading ? SensorTemperature::Unreadable
                                                                                              : SensorTemperature::Reading;
        break;
      default:
        weather.pressureAnswer = weather.pressureAnswer == PressureAnswer::Reading ? PressureAnswer::AllOnes : PressureAnswer::Reading;
        break;
    }
    e.weather = weather;
  } else if (k < 88 || remote) {
    e.kind = Event::Stop;
    e.restart = true;
  } else {
    e.kind = Event::Port;
    refusing = !refusing;
    e.value = refusing ? 1 : 0;
  }
  return e;
}

// How often, between two of the other events, this round's kinds come.
constexpr double kRoundEventChance = 0.1;

// What the generator knows of the settings it changes: the unsafe-level
// boxes and SafeDelayVal, as the events so far leave them.
struct SettingsSoFar {
  std::array<std::array<bool, 3>, kMagnitudes> boxes{};
  int safeDelay = 0;
};

// A weather that makes no magnitude unsafe by the usual boxes: a clear, dry,
// dark and calm sky, dry air at a normal pressure. The sensors answer as
// they did.
Weather safeSky(const Weather& from) {
  Weather w = from;
  w.sky = -25;
  w.rain = 3400;
  w.ldr = 3000;
  w.wind = 2;
  w.humidity = 30;
  w.pressure = 1005;
  return w;
}

// This round's events, from an engine of their own (so that a seed's other
// events stay what they were before these came): a sensor that dies after
// some cycles (humidity or pressure answering the error marker, a pressure
// of 0, a temperature at the sensor's low limit, no block, until the
// sensor is switched off; the anemometer no longer reported; in the REMOTE
// role the MASTER's record saying -1.0), with a box of it ticked, and that
// may come back; a rain plate stuck above 8000 Hz; a Stop and a Start after
// rain within the SAFE delay; the MASTER's humidity and pressure turning
// valid and invalid; in the REMOTE role old MASTER data under a safe sky.
// Appends them and returns how many.
int roundEvents(Engine& y, bool remote, Weather& weather, SettingsSoFar& settings, std::vector<Event>& out) {
  const std::size_t before = out.size();
  auto push = [&](Event::Kind kind) -> Event& {
    Event e;
    e.kind = kind;
    e.weather = weather;
    out.push_back(e);
    return out.back();
  };
  auto newWeather = [&](const Weather& w) {
    weather = w;
    push(Event::ChangeWeather);
  };
  auto cycles = [&](int lo, int hi) {
    for (int n = between(y, lo, hi); n > 0; --n) push(Event::Cycle);
  };
  // A box of the magnitude ticked, at a level the safe sky does not have.
  auto judge = [&](test::oracle::Magnitude m) {
    if (settings.boxes[m][0] || settings.boxes[m][1] || settings.boxes[m][2]) return;
    const int box = m == Pressure ? pick(y, {0, 2}) : 2;
    Event& e = push(Event::ChangeSetting);
    e.magnitude = m;
    e.box = box;
    settings.boxes[m][std::size_t(box)] = true;
  };
  const int k = between(y, 0, 99);
  if (k < 30 || (!remote && k >= 80)) {
    // A sensor dies after some cycles, and may come back.
    const int which = between(y, 0, 99);
    const test::oracle::Magnitude m = which < 45 ? Humidity : which < 85 ? Pressure : Wind;
    Weather w = safeSky(weather);
    w.humiditySensor = true;
    w.humidityAnswer = HumidityAnswer::Reading;
    w.humidityTemperature = SensorTemperature::Reading;
    w.pressureAnswer = PressureAnswer::Reading;
    w.anemometer = w.windAnswers = true;
    newWeather(w);
    judge(m);
    cycles(1, 3);
    if (m == Wind) {
      if (remote || chance(y, 0.5)) w.anemometer = false;
      else w.windAnswers = false;
    } else if (remote) {
      if (m == Humidity) w.humiditySensor = false;
      else w.pressureAnswer = PressureAnswer::AllOnes;
    } else if (m == Humidity) {
      switch (between(y, 0, 3)) {
        case 0:
        case 1:
          w.humidityAnswer = HumidityAnswer::Marker;
          w.humidityTemperature = SensorTemperature::Marker;
          break;
        case 2:
          w.humidityAnswer = HumidityAnswer::NoBlock;
          w.humidityTemperature = SensorTemperature::NoBlock;
          break;
        default: w.humidityTemperature = SensorTemperature::LowLimit; break;
      }
    } else {
      w.pressureAnswer = pick(y, {PressureAnswer::AllOnes, PressureAnswer::Zero, PressureAnswer::NoBlock});
    }
    newWeather(w);
    cycles(2, remote ? 5 : 14);
    if (chance(y, 0.5)) {
      newWeather(safeSky(Weather{}));
      cycles(1, 3);
    }
  } else if (k < 45) {
    // A rain plate stuck above 8000 Hz under an otherwise safe sky.
    Weather w = safeSky(weather);
    w.rain = kStuckRain;
    newWeather(w);
    cycles(1, 4);
    if (chance(y, 0.5)) {
      w.rain = 3400;
      newWeather(w);
      push(Event::Cycle);
    }
  } else if (k < 65) {
    // Rain, a dry sky, and a Stop and a Start within the SAFE delay.
    if (settings.safeDelay < 20) {
      Event& e = push(Event::ChangeSetting);
      e.magnitude = -1;
      e.value = settings.safeDelay = pick(y, {60, 120});
    }
    Weather w = safeSky(weather);
    w.rain = 1500;
    newWeather(w);
    push(Event::Cycle);
    w.rain = 3400;
    newWeather(w);
    cycles(0, 2);
    const bool restart = chance(y, 0.5);
    push(Event::Stop).restart = restart;
    if (chance(y, 0.5)) push(Event::Wait).seconds = pick(y, {5, 20, 60});
    if (!restart) push(Event::Start);
    cycles(1, 8);
  } else if (k < 80) {
    // The humidity and the pressure turn invalid and valid again (REMOTE:
    // the MASTER's record); in the MASTER role the humidity alone answers
    // the error marker, or the sensor's temperature lies at its low limit.
    Weather w = weather;
    if (remote) {
      if (chance(y, 0.6)) w.humiditySensor = !w.humiditySensor;
      if (chance(y, 0.6)) w.pressureAnswer = w.pressureAnswer == PressureAnswer::Reading ? PressureAnswer::AllOnes : PressureAnswer::Reading;
    } else if (chance(y, 0.5)) {
      w.humidityAnswer = w.humidityAnswer == HumidityAnswer::Reading ? HumidityAnswer::Marker : HumidityAnswer::Reading;
    } else {
      w.humidityTemperature = w.humidityTemperature == SensorTemperature::Reading ? SensorTemperature::LowLimit
                                                                                  : SensorTemperature::Reading;
    }
    if (chance(y, 0.5)) judge(chance(y, 0.5) ? Humidity : Pressure);
    newWeather(w);
    cycles(1, 3);
  } else {
    // REMOTE: old MASTER data under a safe sky: the MASTER stops writing
    // and reads go on until its data are stale (the same stamp read ten
    // more times, five minutes old) or older than COMTimeout.
    newWeather(safeSky(weather));
    push(Event::MasterFile).master = Master::Writing;
    cycles(1, 2);
    push(Event::MasterFile).master = Master::Frozen;
    for (int n = between(y, 11, 14); n > 0; --n) {
      push(Event::Cycle);
      if (chance(y, 0.6)) push(Event::Wait).seconds = 30;
    }
    if (chance(y, 0.5)) {
      push(Event::MasterFile).master = Master::Writing;
      cycles(1, 3);
    }
  }
  return int(out.size() - before);
}

Sequence generate(quint32 seed, bool remote) {
  Engine r = engineOf(remote ? seed ^ 0x80000000u : seed);
  // The engine of the kinds added last (addedEvent, the thresholds a run
  // starts with): the main engine's draws, and so the sequence's other
  // events, stay what they were before these came.
  Engine x = engineOf((remote ? seed ^ 0x80000000u : seed) ^ 0x6a09e667u);
  // The engine of this round's kinds (roundEvents, the sensors' answers a
  // run starts with).
  Engine y = engineOf((remote ? seed ^ 0x80000000u : seed) ^ 0x3c6ef372u);
  Sequence s;
  s.seed = seed;
  s.remote = remote;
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
  keepBoxesConsistent(u.boxes);
  u.ambient = pick(r, {-5.0, 10.0, 25.0});
  u.period = pick(r, {10, 30, 60});
  u.fahrenheit = chance(r, 0.3);
  u.speedUnit = chance(r, 0.5) ? 0 : between(r, 1, 3);
  if (remote) {
    // Odd, so that no age the REMOTE reckons lies at the limit.
    s.comTimeout = pick(r, {47, 97, 407, 907});
    s.masterFahrenheit = chance(r, 0.5);
    s.masterSpeedUnit = between(r, 0, 3);
  }

  if (chance(x, 0.4)) {
    u.cloudLimit = pick(x, {kCloudLimitPairs[0], kCloudLimitPairs[1], kCloudLimitPairs[2]});
    u.rainLimit = pick(x, {kRainLimitPairs[0], kRainLimitPairs[1], kRainLimitPairs[2]});
    u.lightLimit = pick(x, {kLightLimitPairs[0], kLightLimitPairs[1], kLightLimitPairs[2]});
    u.windLimit = pick(x, {kWindLimitPairs[0], kWindLimitPairs[1], kWindLimitPairs[2]});
  }

  const int length = between(r, 8, 40);
  int added = 0;  // events addedEvent made: the length counts the others
  bool refusing = false;
  int lastHolder = 1;
  Weather weather = randomWeather(r, Weather{});
  // Sensors that answer badly from the start: in the REMOTE role the
  // MASTER's humidity or pressure invalid at the REMOTE's Start.
  if (chance(y, remote ? 0.25 : 0.1)) {
    if (remote) weather.humiditySensor = false;
    else weather.humidityAnswer = HumidityAnswer::Marker;
  }
  if (chance(y, remote ? 0.25 : 0.1))
    weather.pressureAnswer = remote ? PressureAnswer::AllOnes : PressureAnswer::Zero;
  SettingsSoFar settings{u.boxes, u.safeDelay};
  auto add = [&](Event::Kind kind, int client) -> Event& {
    Event a;
    a.kind = kind;
    a.client = client;
    a.seconds = 30;
    a.weather = weather;
    a.via = chance(r, 0.3) ? Via::Form : Via::LocalControl;
    a.gone = Gone(between(r, 0, 1));
    s.events.push_back(a);
    return s.events.back();
  };
  auto rainy = [&](bool rain) {
    weather.rain = rain ? 1500 : 3400;
    add(Event::ChangeWeather, 1);
  };
  // A hold ends: given back (by its holder, or another client) or its
  // holder gone.
  auto endHold = [&](int holder, bool viaForm) {
    if (chance(r, 0.5)) {
      Event& e = add(Event::GiveBack, chance(r, 0.8) ? holder : 1 + int(below(r, 3)));
      if (viaForm) e.via = Via::Form;
    } else if (!viaForm) {
      add(Event::HolderGone, holder);
    } else {
      add(Event::GiveBack, holder).via = Via::Form;
    }
  };
  add(Event::ChangeWeather, 1);
  if (remote) add(Event::MasterFile, 1).master = Master::Writing;
  if (chance(r, 0.9)) add(Event::Start, 1);
  while (int(s.events.size()) - added < length) {
    if (chance(x, 0.12)) {
      s.events.push_back(addedEvent(x, remote, weather, refusing));
      ++added;
    }
    if (chance(y, kRoundEventChance)) added += roundEvents(y, remote, weather, settings, s.events);
    Event e;
    e.via = chance(r, 0.3) ? Via::Form : Via::LocalControl;
    e.gone = Gone(between(r, 0, 1));
    const int k = between(r, 0, 99);
    if (k < 34) {
      e.kind = Event::Cycle;
      if (!remote && chance(r, 0.3)) {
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
      } else if (chance(r, 0.1)) {
        e.callInside = true;
        e.switchAt = between(r, 1, 11);
        e.client = between(r, 1, 3);
        e.unsafe = chance(r, 0.35);
      }
    } else if (k < 46) {
      e.kind = Event::ChangeWeather;
      weather = randomWeather(r, weather);
      e.weather = weather;
    } else if (k < 51) {
      e.kind = Event::Wait;
      e.seconds = pick(r, {5, 30, 60, 120, 300});
    } else if (k < 54) {
      e.kind = Event::SwitchUnit;
      e.unitSwitch = chance(r, 0.6) ? UnitSwitch::Temperature : UnitSwitch::Speed;
    } else if (k < 64) {
      e.kind = Event::SetUnSafe;
      e.client = between(r, 1, 3);
      e.unsafe = chance(r, 0.35);
    } else if (k < 72) {
      e.kind = Event::TakeHold;
      e.client = lastHolder = between(r, 1, 3);
      // A client that takes the decision often sets SAFE, and may go while
      // it holds it, after a cycle or at once; the weather often turns from
      // rain to fair around the hold.
      if (chance(r, 0.5)) {
        if (chance(r, 0.5)) {
          rainy(true);
          add(Event::Cycle, lastHolder);
        }
        const bool viaForm = add(Event::TakeHold, lastHolder).via == Via::Form;
        add(Event::SetUnSafe, lastHolder);
        if (chance(r, 0.5)) add(chance(r, 0.5) ? Event::Cycle : Event::Wait, lastHolder);
        endHold(lastHolder, viaForm);
        if (chance(r, 0.6)) {
          weather = Weather{};
          weather.humidity = 65;
          add(Event::ChangeWeather, 1);
          add(Event::Cycle, 1);
        }
        continue;
      }
    } else if (k < 79) {
      // Hand-overs between clients.
      const int a = between(r, 1, 3), b = 1 + (a + int(below(r, 2))) % 3;
      switch (between(r, 0, 3)) {
        case 0: {
          // A SAFE without a hold, then another client's hold over it.
          if (chance(r, 0.5)) {
            rainy(true);
            add(Event::Cycle, a);
          }
          add(Event::SetUnSafe, a).unsafe = false;
          const bool viaForm = add(Event::TakeHold, b).via == Via::Form;
          for (int n = between(r, 0, 2); n > 0; --n) add(Event::Cycle, b);
          if (chance(r, 0.7)) endHold(b, viaForm);
          break;
        }
        case 1: {
          // A client that does not hold the decision sets it.
          const bool viaForm = add(Event::TakeHold, a).via == Via::Form;
          add(Event::SetUnSafe, b).unsafe = chance(r, 0.3);
          if (chance(r, 0.7)) add(Event::Cycle, a);
          if (chance(r, 0.7)) endHold(a, viaForm);
          break;
        }
        case 2: {
          // A hold given back and taken again within one cycle.
          add(Event::TakeHold, a);
          if (chance(r, 0.5)) add(Event::SetUnSafe, a).unsafe = false;
          if (chance(r, 0.5)) add(Event::Cycle, a);
          add(Event::GiveBack, a);
          const int again = chance(r, 0.5) ? a : b;
          const bool viaForm = add(Event::TakeHold, again).via == Via::Form;
          if (chance(r, 0.5)) add(Event::SetUnSafe, again).unsafe = chance(r, 0.3);
          add(Event::Cycle, again);
          if (chance(r, 0.7)) endHold(again, viaForm);
          break;
        }
        default: {
          // A fair cycle, a hold that sets nothing while rain comes and
          // goes, and the hold's end: the delay must count the held cycles.
          rainy(false);
          add(Event::Cycle, a);
          const bool viaForm = add(Event::TakeHold, a).via == Via::Form;
          for (int n = between(r, 1, 4); n > 0; --n) {
            rainy(chance(r, 0.6));
            add(Event::Cycle, a);
          }
          rainy(false);
          add(Event::Cycle, a);
          endHold(a, viaForm);
          for (int n = between(r, 1, 3); n > 0; --n) add(Event::Cycle, a);
          break;
        }
      }
      continue;
    } else if (k < 83) {
      e.kind = Event::GiveBack;
      e.client = between(r, 1, 3);
    } else if (k < 87) {
      e.kind = Event::HolderGone;
      e.client = chance(r, 0.8) ? lastHolder : 1 + int(below(r, 3));
    } else if (k < 89) {
      // Settings changed during the run.
      e.kind = Event::ChangeSetting;
      const int which = between(r, 0, 6);
      if (which == 0) {
        e.magnitude = -1;
        e.value = pick(r, {0, 20, 60, 120});
      } else if (which == 1) {
        e.magnitude = -2;
      } else if (which == 2) {
        e.magnitude = -3;
        e.value = pick(r, {0, 30, 600});
      } else {
        e.magnitude = between(r, 0, kMagnitudes - 1);
        e.box = between(r, 0, 2);
        bool& box = settings.boxes[std::size_t(e.magnitude)][std::size_t(e.box)];
        box = !box;
        keepBoxesConsistent(settings.boxes);
      }
      if (e.magnitude == -1) settings.safeDelay = e.value;
    } else if (!remote && k < 91) {
      e.kind = Event::ClockJump;
      e.value = pick(r, {-3600, -600, -60, 60, 600, 3600});
    } else if (remote && k < 95) {
      e.kind = Event::MasterFile;
      e.master = pick(r, {Master::Writing, Master::Writing, Master::Future, Master::Frozen, Master::Frozen, Master::Removed,
                          Master::Removed, Master::Short, Master::Folder, Master::OtherUnits});
      e.futureSeconds = between(r, 1, s.comTimeout - 2);
    } else if (k < (remote ? 98 : 96)) {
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
  std::optional<int> sldSeconds;           // the seconds since good data Vyk_SLD.dat carries
};

// The 104-character record's fields: start and width.
struct SldField {
  int at, width;
};
constexpr SldField kSldTempUnit{23, 2}, kSldSpeedUnit{25, 2}, kSldAmbient{34, 7}, kSldWind{48, 7}, kSldHumidity{55, 4},
    kSldDewPoint{59, 7}, kSldSeconds{74, 6}, kSldUnsafe{101, 3};

// The scripts' files: the SAFE one and the UNSAFE one.
const QString kSafeScript = QStringLiteral("open_roof.sh");
const QString kUnsafeScript = QStringLiteral("close_roof.sh");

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
      : seq_(sequence), only_(std::move(onlyCheck)), setup_(seq_.setup), model_(setup_), random_(seq_.seed * 2654435761u + 1) {
    keepBoxesConsistent(setup_.boxes);
  }

  const Model& model() const { return model_; }

  std::vector<Failure> play() {
    if (!folder_.isValid()) return {Failure{QStringLiteral("set-up"), QStringLiteral("no temporary folder")}};
    setUp();
    for (std::size_t i = 0; i < seq_.events.size(); ++i) {
      eventIndex_ = int(i);
      apply(seq_.events[i]);
      check();
      if (tracing())
        std::printf("TRACE %zu %s | bus %d sss %d | %s\n", i + 1, qPrintable(eventText(seq_.events[i])), busSafe(),
                    secondsSinceGoodData(), qPrintable(model_.describe()));
      if (!only_.isEmpty() && !failures_.empty()) break;
    }
    if (tracing()) std::printf("RECORD\n%s\n", readFile(recordPath_).constData());
    tearDown();
    return failures_;
  }

  // VYK_EXPLORER_TRACE set: the whole sequence played (not while shrinking)
  // prints the model after every event and the record file at its end.
  bool tracing() const { return only_.isEmpty() && qEnvironmentVariableIsSet("VYK_EXPLORER_TRACE"); }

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
    if (seq_.remote) {
      shared_ = dir + QStringLiteral("/share");
      QDir().mkpath(shared_);
      set(Setting::NBRole_0, false);
      set(Setting::NBRole_1, true);
      set(Setting::NetPathRemote, shared_);
      set(Setting::COMTimeout, seq_.comTimeout);
      masterFahrenheit_ = seq_.masterFahrenheit;
      masterSpeedUnit_ = seq_.masterSpeedUnit;
    }
    for (Setting image : {Setting::GraphCloudImage, Setting::GraphDayImage, Setting::GraphRainImage, Setting::GraphWindImage,
                          Setting::GraphTempImage, Setting::GraphHumidityImage, Setting::GraphPressureImage})
      set(image, 0);
    // Tracing: the decision's debug lines in the record file, printed at the end.
    if (tracing()) set(Setting::chkDebug, 1);
    set(Setting::SafeDelayVal, s.safeDelay);
    set(Setting::UnknownRS232NoError, s.rs232Unknown);
    set(Setting::UnknownNoReading, s.noReading);
    set(Setting::UnKnownUnsafe, s.unknownUnsafe ? 1 : 0);
    for (int m = 0; m < kMagnitudes; ++m)
      for (int i = 0; i < 3; ++i) set(kBoxes[m][i], s.boxes[m][i] ? 1 : 0);

    // The SAFE and the UNSAFE scripts: two files the station finds, which
    // the player's starter sees started in place of the platform's.
    const QString scripts = dir + QStringLiteral("/scripts");
    QDir().mkpath(scripts);
    for (const QString& name : {kSafeScript, kUnsafeScript}) {
      QFile script(scripts + QLatin1Char('/') + name);
      if (!script.open(QIODevice::WriteOnly)) fail(QStringLiteral("set-up"), QStringLiteral("cannot write the script ") + name);
    }
    set(Setting::ScriptFileSAFE_Text, kSafeScript);
    set(Setting::ScriptPathSAFE_Caption, scripts);
    set(Setting::ScriptFileUNSAFE_Text, kUnsafeScript);
    set(Setting::ScriptPathUNSAFE_Caption, scripts);
    port_->setAnswerRewrite([this](const QString& command, const QByteArray& answer) { return rewriteAnswer(command, answer); });

    core_ = std::make_unique<StationCore>(settings_, player_, nullptr, port_.get());
    core_->setClocks([this] { return double(clockMs_); }, [this] { return kEpochMs + clockMs_ + wallOffsetMs_; });
    core_->alarms().setScriptStarter([this](const QString& path) {
      scriptStarted(path.endsWith(kUnsafeScript));
      return platform::ScriptRunner::Result{true, 1, QString()};
    });
    services_ = std::make_unique<automation::CoreServices>(*core_);
    clients_.clear();
    reader_ = automation::makeNimbrelDispatcher([this] { return services_.get(); });
    form_ = automation::makeFormDispatcher([this] { return services_.get(); });
    QObject::connect(&core_->cycle(), &StationCycle::cycleFinished, [this](qint64) { cycleEnded(); });
    // The thresholds in the units of the model's defaults, then the units of
    // the sequence: the switch converts them. The rain's Unknown threshold
    // goes through the core, which mirrors it into RainLimit(2).
    set(Setting::UnknowRainLT, Limits::rainUnknown);
    set(Setting::WindLimit_2, Limits::windCeiling);
    for (int m : {Cloud, Rain, Day, Wind}) writeThresholds(m);
    if (s.fahrenheit) switchTemperature();
    if (s.speedUnit != 0) switchSpeedTo(s.speedUnit);
    files_ = dataFilePaths(dir, settings_.text(Setting::FileNameCCDAP4_Text), nullptr);
    core_->outputs().Record_Start(false);
    recordPath_ = core_->outputs().recordPath();
    last_ = read();
  }

  static constexpr std::array<std::array<Setting, 3>, kMagnitudes> kBoxes = {{
      {Setting::CheckCloud_0, Setting::CheckCloud_1, Setting::CheckCloud_2},
      {Setting::CheckRain_0, Setting::CheckRain_1, Setting::CheckRain_2},
      {Setting::CheckWind_0, Setting::CheckWind_1, Setting::CheckWind_2},
      {Setting::CheckDay_0, Setting::CheckDay_1, Setting::CheckDay_2},
      {Setting::CheckHumidity_0, Setting::CheckHumidity_1, Setting::CheckHumidity_2},
      {Setting::CheckPressure_0, Setting::CheckPressure_1, Setting::CheckPressure_2},
  }};

  // A setting changed while the device runs: the model's copy of the
  // set-up follows, and the next evaluation judges by it.
  void changeSetting(const Event& e) {
    if (e.magnitude == -1) {
      setup_.safeDelay = e.value;
      settings_.setValue(Setting::SafeDelayVal, e.value);
    } else if (e.magnitude == -2) {
      setup_.unknownUnsafe = !setup_.unknownUnsafe;
      settings_.setValue(Setting::UnKnownUnsafe, setup_.unknownUnsafe ? 1 : 0);
    } else if (e.magnitude == -3) {
      setup_.cloudAlarmDelay = e.value;
      settings_.setValue(Setting::CloudAlarmDelay, e.value);
    } else {
      bool& box = setup_.boxes[e.magnitude][e.box];
      box = !box;
      settings_.setValue(kBoxes[e.magnitude][e.box], box ? 1 : 0);
      keepBoxesConsistent(setup_.boxes);
    }
  }

  // A threshold pair set between cycles: the model's copy of the set-up
  // follows, and the next conversion classifies by it.
  void changeThresholds(const Event& e) {
    const LimitPair& pair = limitPairs(e.magnitude)[std::size_t(e.value)];
    switch (e.magnitude) {
      case Cloud: setup_.cloudLimit = pair; break;
      case Rain: setup_.rainLimit = pair; break;
      case Day: setup_.lightLimit = pair; break;
      default: setup_.windLimit = pair; break;
    }
    writeThresholds(e.magnitude);
  }

  // The model's thresholds of a magnitude into the settings, in the units in force.
  void writeThresholds(int magnitude) {
    struct Target {
      Setting first, second;
      LimitPair value;
    };
    const Target t = magnitude == Cloud  ? Target{Setting::CloudLimit_0, Setting::CloudLimit_1, setup_.cloudLimit}
                     : magnitude == Rain ? Target{Setting::RainLimit_0, Setting::RainLimit_1, setup_.rainLimit}
                     : magnitude == Day  ? Target{Setting::DayLimit_0, Setting::DayLimit_1, setup_.lightLimit}
                                         : Target{Setting::WindLimit_0, Setting::WindLimit_1, setup_.windLimit};
    auto inForce = [&](double v) {
      return magnitude == Cloud ? toUnit(v, fahrenheit_) : magnitude == Wind ? kmhTo(v, speedUnit_) : v;
    };
    settings_.setValue(t.first, inForce(t.value[0]));
    settings_.setValue(t.second, inForce(t.value[1]));
  }

  void tearDown() {
    for (auto& [n, c] : clients_)
      if (c.object) c.object->Release();
    clients_.clear();
    reader_.reset();
    form_.reset();
    services_.reset();
    core_.reset();
    port_.reset();
  }

  // ---- The events ------------------------------------------------------------------
  void apply(const Event& e) {
    relayCheckedTo_ = port_->written().size();
    filesWritten_ = false;
    cycleEndedInEvent_ = false;
    failuresReachedCount_ = false;
    if (e.kind == Event::Start || e.kind == Event::Stop || e.kind == Event::Port) linkClean_ = false;
    switch (e.kind) {
      case Event::Start: start(); break;
      case Event::Stop: stop(e.restart); break;
      case Event::Thresholds: changeThresholds(e); break;
      case Event::Port: port_->refuseOpening(e.value != 0); break;
      case Event::Cycle: cycle(e); break;
      case Event::ChangeWeather: weather_ = e.weather; break;
      case Event::Wait: clockMs_ += qint64(e.seconds) * 1000; break;
      case Event::SwitchUnit:
        if (e.unitSwitch == UnitSwitch::Temperature) switchTemperature();
        else switchSpeedTo((speedUnit_ + 1) % 4);
        break;
      case Event::SetUnSafe: setUnSafe(e.client, e.unsafe); break;
      case Event::TakeHold: takeHold(e.client, e.via); break;
      case Event::GiveBack: giveBack(e.client, e.via); break;
      case Event::HolderGone: holderGone(e.client, e.gone); break;
      case Event::MasterFile: masterFile(e); break;
      case Event::ChangeSetting: changeSetting(e); break;
      case Event::ClockJump: wallOffsetMs_ += qint64(e.value) * 1000; break;
    }
  }

  void start() {
    const bool wasRunning = model_.running;
    core_->cycle().Start_Device();
    // The player runs the periods itself.
    core_->cycle().TimerCommOn.stop();
    core_->cycle().TimerGraph.stop();
    if (!wasRunning) started();
  }

  void started() {
    model_.start();
    masterDataOld_ = false;
    windSeen_ = 0;  // a Start empties the wind's averaging window
  }

  // A Stop; with `restart` a Start comes while the stop's short wait runs,
  // and runs once the stop has ended.
  void stop(bool restart) {
    if (!model_.running) return;
    core_->cycle().Stop_Device();
    model_.stop();
    if (restart) core_->cycle().Start_Device();
    finishStop();
    if (!restart) return;
    core_->cycle().TimerCommOn.stop();
    core_->cycle().TimerGraph.stop();
    if (core_->station().run.Stopped)
      fail(QStringLiteral("a Start during a Stop is lost"), QStringLiteral("the device is still stopped once the stop has ended"));
    else started();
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

  // A client's object, as the bus serves it: a Nimbrel object of the
  // program's class, counted while it lives; its going ends the hold it
  // holds. A client whose object went makes a new one at its next call.
  struct Client {
    automation::DispatchInterface* object = nullptr;
    int made = 0;  // objects the client has made
  };
  int holderKey(int n) { return n * 1000 + clients_[n].made; }
  automation::DispatchInterface& client(int n) {
    Client& c = clients_[n];
    if (!c.object) {
      c.object = automation::newNimbrelObject([this] { return services_.get(); });
      ++c.made;
    }
    return *c.object;
  }
  template <typename Target>
  automation::Variant invokeOn(Target& d, const char* member, automation::Arguments args) {
    const auto id = d.GetIDsOfNames({QString::fromLatin1(member)});
    EXPECT_TRUE(id.ok()) << member;
    if (!id) return {};
    const auto r = d.Invoke(id.value().front(), automation::invoke_flags::Method, std::move(args));
    EXPECT_TRUE(r.ok()) << member;
    return r ? r.value() : automation::Variant();
  }
  automation::Variant invoke(int n, const char* member, automation::Arguments args = {}) {
    return invokeOn(client(n), member, std::move(args));
  }
  // What a client reads of the decision: the bus's `Safe`, read by an
  // onlooker that never takes the decision.
  bool busSafe() { return invokeOn(*reader_, "Safe", {}).boolValue() != 0; }
  qint32 secondsSinceGoodData() { return invokeOn(*reader_, "SecondsSinceGoodData", {}).i4(); }

  // A client's call, as the relay and the scripts see it: they act on a
  // change of what they were last told, so a call that sends the relay an
  // "H" it was last told, or runs the UNSAFE script it was last told, fails.
  template <typename Call>
  void clientCall(const QString& what, Call call) {
    const bool relayClosedBefore = relayClosed();
    const qsizetype written = port_->written().size();
    inClientCall_ = what;
    call();
    inClientCall_.clear();
    if (seq_.remote || !relayClosedBefore) return;
    for (qsizetype i = written; i < port_->written().size(); ++i)
      if (port_->written().at(i) == QLatin1String("H"))
        fail(QStringLiteral("relay told \"H\" again on a client's call"),
             QStringLiteral("%1: expected no relay command (the relay was last told \"H\" and is closed), seen \"H\" %2")
                 .arg(what, model_.describe()));
  }

  void setUnSafe(int n, bool unsafe) {
    const bool wasHeld = model_.held;
    const bool surelyRefused = model_.clientSafeSurelyRefused(), surelyTaken = model_.clientSafeSurelyTaken();
    model_.clientSets(unsafe);  // against what stood at the call
    const qint64 recordBefore = QFileInfo(recordPath_).size();
    const QString what = QStringLiteral("client %1: SetUnSafe(%2)").arg(n).arg(unsafe ? "True" : "False");
    clientCall(what, [&] { invoke(n, "SetUnSafe", {automation::Variant::fromBool(unsafe)}); });
    const bool bus = busSafe();
    // A SAFE the program did not take cannot be carried anywhere: a later
    // unbacked SAFE has another cause.
    if (!bus) model_.clientSafeAsked = false;
    if (!unsafe && !wasHeld) checkSafeNote(what, recordBefore, bus, surelyRefused, surelyTaken);
  }

  // The record's note of a client's SAFE without a hold: taken or refused as
  // the bus shows it and the rules say, the decision that stands named as
  // the bus has it, and a refusal after a cycle read under a hold does not
  // blame the unit's data.
  void checkSafeNote(const QString& what, qint64 recordBefore, bool bus, bool surelyRefused, bool surelyTaken) {
    QFile f(recordPath_);
    if (!f.open(QIODevice::ReadOnly) || !f.seek(recordBefore)) return;
    QString note;
    for (const QByteArray& line : f.readAll().split('\n'))
      if (line.contains("Automation client set SAFE")) note = QString::fromLatin1(line).trimmed();
    if (note.isEmpty()) {
      fail(QStringLiteral("no record note of a client's SAFE"),
           QStringLiteral("%1: expected a line \"Automation client set SAFE...\" in the record, seen none %2").arg(what, model_.describe()));
      return;
    }
    const bool refused = note.contains(QLatin1String("not taken"));
    if (!refused && !bus)
      fail(QStringLiteral("record note of a client's SAFE disagrees with the bus"),
           QStringLiteral("%1: the note says it was taken, the bus says UNSAFE; the note: %2").arg(what, note));
    else if (refused && surelyTaken)
      fail(QStringLiteral("a client's SAFE refused over a good cycle"),
           QStringLiteral("%1: expected it taken, the last cycle being good and read without a hold; seen: %2 %3")
               .arg(what, note, model_.describe()));
    else if (!refused && surelyRefused)
      fail(QStringLiteral("a client's SAFE taken with no good cycle behind it"),
           QStringLiteral("%1: expected it refused; seen: %2 %3").arg(what, note, model_.describe()));
    if (refused && !note.contains(bus ? QLatin1String("; SAFE stands") : QLatin1String("; UNSAFE stands")))
      fail(QStringLiteral("record note of a refused SAFE names another decision than the bus's"),
           QStringLiteral("%1: expected \"%2 stands\", seen: %3").arg(what, bus ? "SAFE" : "UNSAFE", note));
    if (refused && model_.lastCycleHeld && model_.lastDataGood && note.contains(QLatin1String("no good data")))
      fail(QStringLiteral("record note of a refused SAFE blames the unit's data after a cycle read under a hold"),
           QStringLiteral("%1: the last cycle was read under a hold and its data were good; seen: %2").arg(what, note));
  }

  void takeHold(int n, Via via) {
    client(n);  // the client's object, made first when it has none
    model_.holdTaken(via == Via::Form ? 0 : holderKey(n), !busSafe());
    const automation::Arguments args = {automation::Variant::fromBool(true),
                                        automation::Variant::fromBStr(QStringLiteral("explorer %1").arg(n))};
    clientCall(QStringLiteral("client %1 takes the decision").arg(n), [&] {
      if (via == Via::Form) {
        invokeOn(*form_, "HasControl", args);
      } else {
        invoke(n, "Vyk_LocalControl", args);
      }
    });
  }

  void giveBack(int n, Via via) {
    if (model_.held) model_.holdEnded(QStringLiteral("a hold given back"));
    const automation::Arguments args = {automation::Variant::fromBool(false),
                                        automation::Variant::fromBStr(QStringLiteral("explorer"))};
    clientCall(QStringLiteral("client %1 gives the decision back").arg(n), [&] {
      if (via == Via::Form) invokeOn(*form_, "HasControl", args);
      else invoke(n, "Vyk_LocalControl", args);
    });
  }

  void holderGone(int n, Gone gone) {
    Client& c = clients_[n];
    const bool holds = model_.held && c.object && model_.holder == holderKey(n);
    if (holds)
      model_.holdEnded(gone == Gone::Release ? QStringLiteral("a hold ended by Release() on its object")
                                             : QStringLiteral("a hold ended by its client's connection leaving"));
    if (c.object)
      clientCall(QStringLiteral("client %1 gone (%2)").arg(n).arg(QLatin1String(kGoneNames[int(gone)])),
                 [&] { std::exchange(c.object, nullptr)->Release(); });
  }

  bool relayClosed() { return port_->unit().scenario().relay == sim::kRelayClosed; }

  // A script started: judged once the oracle has heard of the cycle's end
  // that started it (checkScripts).
  void scriptStarted(bool unsafe) { pendingScripts_.push_back(ScriptRun{unsafe, inClientCall_}); }

  // Every SAFE script has the station's own evaluation behind it (the
  // scripts read the relay's word); an UNSAFE script that a client's call
  // runs follows a SAFE one (the scripts act on a change of what they were
  // last told).
  void checkScripts() {
    for (const ScriptRun& run : pendingScripts_) {
      if (!run.unsafe && !model_.allowedByEvaluation())
        fail(QStringLiteral("SAFE script ") + model_.unbacked(false),
             QStringLiteral("expected no SAFE script, seen it started %1").arg(model_.describe()));
      if (run.unsafe && !run.clientCall.isEmpty() && scriptsTold_ == true)
        fail(QStringLiteral("UNSAFE script run again on a client's call"),
             QStringLiteral("%1: expected no script (the scripts were last told UNSAFE), seen the UNSAFE script %2")
                 .arg(run.clientCall, model_.describe()));
      scriptsTold_ = run.unsafe;
    }
    pendingScripts_.clear();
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

  // What the unit answers in place of its scenario's answer: the humidity's
  // error marker, the sensor temperature's marker or its low limit, a
  // pressure of 0, or no block at all.
  QByteArray rewriteAnswer(const QString& command, const QByteArray& answer) const {
    const Weather& w = weather_;
    const QByteArray end = QByteArray::fromStdString(sim::endBlock());
    auto block = [&](char code, char sub, const char* value) {
      return QByteArray::fromStdString(sim::replyBlock(code, sub, value)) + end;
    };
    if (command == QLatin1String("h") && w.humiditySensor) {
      if (w.humidityAnswer == HumidityAnswer::Marker) return block('h', 'h', "65535");
      if (w.humidityAnswer == HumidityAnswer::NoBlock) return end;
    } else if (command == QLatin1String("t") && w.humiditySensor) {
      switch (w.humidityTemperature) {
        case SensorTemperature::Marker: return block('t', 'h', "65535");
        case SensorTemperature::LowLimit: return block('t', 'h', "2554");  // -40.002 C
        case SensorTemperature::NoBlock: return end;
        default: break;
      }
    } else if (command == QLatin1String("p")) {
      if (w.pressureAnswer == PressureAnswer::Zero) return block('p', ' ', "0");
      if (w.pressureAnswer == PressureAnswer::NoBlock) return end;
    } else if (command == QLatin1String("V") && !w.windAnswers) {
      return end;
    }
    return answer;
  }

  // ---- The MASTER's file, in the REMOTE role ------------------------------------------
  QString masterPath() const { return shared_ + QStringLiteral("/Vyk_NBNetData.dat"); }

  void masterFile(const Event& e) {
    if (!seq_.remote) return;
    switch (e.master) {
      case Master::Writing:
      case Master::Future:
        masterWriting_ = true;
        masterAheadS_ = e.master == Master::Future ? e.futureSeconds : 0;
        if (QFileInfo(masterPath()).isDir()) QDir().rmdir(masterPath());
        writeMasterFile();
        break;
      case Master::Frozen: masterWriting_ = false; break;
      case Master::Removed:
        masterWriting_ = false;
        QFile::remove(masterPath());
        fileRecord_ = false;
        break;
      case Master::Short: {
        masterWriting_ = false;
        QFile f(masterPath());
        const QByteArray bytes = f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
        f.close();
        QFile::remove(masterPath());
        QFile out(masterPath());
        if (out.open(QIODevice::WriteOnly)) out.write(bytes.left(300));
        fileRecord_ = false;
        break;
      }
      case Master::Folder:
        masterWriting_ = false;
        QFile::remove(masterPath());
        QDir().mkpath(masterPath());
        fileRecord_ = false;
        break;
      case Master::OtherUnits:
        masterFahrenheit_ = !masterFahrenheit_;
        masterSpeedUnit_ = (masterSpeedUnit_ + 1) % 4;
        break;
    }
  }

  // The MASTER's record of the weather, in its units, stamped a quarter
  // second before now (and ahead when it is set so): no age the REMOTE
  // reckons in whole seconds lies halfway.
  void writeMasterFile() {
    const Weather& w = weather_;
    const double ambient = seq_.setup.ambient;
    stampMs_ = kEpochMs + clockMs_ - 250 + qint64(masterAheadS_) * 1000;
    NetDataRecord r = test::masterRecord(dayNumberOf(QDateTime::fromMSecsSinceEpoch(stampMs_)));
    const bool f = masterFahrenheit_;
    r.UnitTempStr = f ? QStringLiteral("F") : QStringLiteral("C");
    r.UnitSpeedStr = QLatin1String(kSpeedUnits[masterSpeedUnit_]);
    r.Value_Temp = toUnit(ambient, f);
    r.Value_Cloud = r.Value_CloudRaw = toUnit(w.sky, f);
    r.Value_CloudTemp = toUnit(ambient, f);
    r.Value_Rain = w.rain;
    r.Value_RainTemp = toUnit(ambient + 5, f);
    r.Value_Day = w.ldr;
    r.Value_Cycle = seq_.setup.period;
    // The MASTER writes -1.0 for a humidity and a dew point its sensor does
    // not read well, and for a pressure likewise.
    r.Value_HumidityRel = w.humidityInRecord() ? w.humidity : -1.0;
    r.Value_DewPointT = w.humidityInRecord() ? toUnit(dewPointC(w.humidity, ambient), f) : -1.0;
    r.Value_RelPressure = w.pressureInRecord() ? w.pressure : -1.0;
    r.Value_Wind = r.Value_Gust = kmhTo(w.wind, masterSpeedUnit_);
    r.IsWindPresent = w.anemometer;
    QString error;
    if (!platform::writeFileAtomically(masterPath(), encodeNetDataFile(r), &error))
      fail(QStringLiteral("set-up"), QStringLiteral("the MASTER's file: ") + error);
    fileRecord_ = true;
    fileAheadS_ = masterAheadS_;
    fileWeather_ = w;
  }

  // One period of the REMOTE: the MASTER writes (when it does), the read
  // begins and waits; while it waits a unit may switch, a client may call
  // or the device may stop; then the read ends.
  void remoteCycle(const Event& e) {
    clockMs_ += qint64(seq_.setup.period) * 1000;
    if (masterWriting_) writeMasterFile();
    StationCycle& cycle = core_->cycle();
    RemoteReader& reader = core_->remoteReader();
    ended_ = 0;
    cycle.TimerCommOn_Timer();
    cycle.TimerGraph.stop();
    cycle.TimerGraph_Timer();
    if (!reader.pending()) return;
    if (e.stopInside) {
      core_->cycle().Stop_Device();
      model_.stop();
    }
    if (e.unitSwitch == UnitSwitch::Temperature) switchTemperature();
    if (e.unitSwitch == UnitSwitch::Speed) switchSpeedTo((speedUnit_ + 1) % 4);
    if (e.callInside) setUnSafe(e.client, e.unsafe);
    clockMs_ += RemoteReader::kFirstWaitMs;
    for (int guard = 0; guard < 20 && reader.pending(); ++guard) {
      reader.tick();
      if (reader.pending()) clockMs_ += RemoteReader::kRetryWaitMs;
    }
    if (e.stopInside) finishStop();
    else remoteReadEnded();
  }

  // The oracle at the end of a REMOTE read: what the file held, judged by
  // the REMOTE's rules for its MASTER's data. Where an age lies within a
  // second of a limit, the rounding of the program's clock decides, and the
  // program's own verdict (its data error flag, the stamp it keeps, its
  // staleness) is taken.
  void remoteReadEnded() {
    if (!model_.running) return;
    filesWritten_ = ended_ > 0;
    const qint64 wallMs = kEpochMs + clockMs_;
    const int limit = seq_.comTimeout;
    if (fileRecord_) {
      masterStamp_.take(stampMs_);
      bool fresh = false, stale = false;
      switch (masterStamp_.age(wallMs, limit)) {
        case MasterStampModel::Fresh: fresh = true; break;
        case MasterStampModel::Old: fresh = false; break;
        case MasterStampModel::Unsure: fresh = !core_->station().run.XFERFileErr; break;
      }
      if (fresh) {
        switch (masterStamp_.stale(wallMs)) {
          case MasterStampModel::Fresh: stale = false; break;
          case MasterStampModel::Old: stale = true; break;
          case MasterStampModel::Unsure: stale = core_->remoteReader().IsMasterDataStale(); break;
        }
        model_.readingCycleEnded(fileWeather_, false, clockMs_, stale, true, std::nullopt, fileWeather_.anemometer);
        masterDataOld_ = false;
        cycleEndedInEvent_ = true;
        // Without an anemometer at the MASTER the REMOTE publishes no wind.
        windAsked_ = fileWeather_.anemometer;
        lastGoodReadMs_ = clockMs_;
        lastGoodAheadS_ = fileAheadS_;
        readFailed_ = false;
        return;
      }
      model_.failedCycleEnded(clockMs_, {}, !masterDataOld_);
      masterDataOld_ = true;
      cycleEndedInEvent_ = true;
      readFailed_ = true;
      return;
    }
    // The read found no record.
    readFailed_ = true;
    bool old = false;
    switch (masterStamp_.age(wallMs, limit)) {
      case MasterStampModel::Fresh: old = false; break;
      case MasterStampModel::Old: old = true; break;
      case MasterStampModel::Unsure:
        old = core_->station().masterStamp().LastReading < dayNumberOf(QDateTime::fromMSecsSinceEpoch(wallMs)) - 0.5;
        break;
    }
    if (old) {
      masterStamp_.failed(wallMs);
      model_.failedCycleEnded(clockMs_, {}, !masterDataOld_);
      masterDataOld_ = true;
    } else {
      model_.undecidedCycleEnded();
    }
    cycleEndedInEvent_ = true;
  }

  // ---- A read cycle ------------------------------------------------------------------
  void cycle(const Event& e) {
    if (!model_.running) return;
    if (seq_.remote) {
      remoteCycle(e);
      return;
    }
    clockMs_ += qint64(seq_.setup.period) * 1000;
    port_->unit().scenario().skyTemp = weather_.sky;
    port_->unit().scenario().rainFrequency = weather_.rain;
    port_->unit().scenario().ldrKilohms = weather_.ldr;
    port_->unit().scenario().windKmh = weather_.wind;
    port_->unit().scenario().humidity = weather_.humidity;
    port_->unit().scenario().pressure = weather_.pressure;
    port_->unit().scenario().humiditySensor = weather_.humiditySensor ? sim::HumiditySensor::Newer : sim::HumiditySensor::None;
    port_->unit().scenario().humiditySensorTemp =
        weather_.humidityTemperature == SensorTemperature::Unreadable ? 120 : seq_.setup.ambient;
    port_->unit().scenario().hasPressure = weather_.pressureAnswer != PressureAnswer::AllOnes;
    port_->unit().scenario().hasAnemometer = weather_.anemometer;
    ended_ = 0;
    // A period may only bring the link back or ask the version: the event
    // runs periods until one ends a cycle that counts.
    for (int period = 0; period < 4 && ended_ == 0 && model_.running; ++period) runPeriod(e);
    if (e.fault != Fault::Silent) {
      // The unit answers the relay's and the heater's commands.
      for (int guard = 0; guard < 20 && port_->answerHeld() && !timedOut_; ++guard) {
        checkScripts();
        port_->deliver(Delivery::Whole, random_);
      }
    }
    core_->cycle().TimerRS232Timeout.stop();
    // Whole answers to every command: what the cycle sent the relay has
    // reached it.
    linkClean_ = model_.running && ended_ > 0 && !timedOut_ && port_->isOpen() && e.fault != Fault::Silent &&
                 e.fault != Fault::Half && e.fault != Fault::RandomBytes;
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
    windAskedInPeriod_ = windAnsweredInPeriod_ = false;
    model_.followReplies();
    int reply = 0;
    for (int guard = 0; guard < 300 && model_.running; ++guard) {
      if (!port_->answerHeld()) {
        // Nothing to answer: the cycle ended, or the link waits for what
        // will not come.
        if (cycle.TimerRS232Timeout.isActive()) fireTimeout();
        break;
      }
      const QString command = port_->commandInFlight();
      // The relay's "G" and the scripts are judged as they are sent: a
      // failure later in the same event (the relay's own answer lost) must
      // not be read into them.
      if (command == QLatin1String("G")) checkRelay();
      checkScripts();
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
        if (e.callInside) setUnSafe(e.client, e.unsafe);
      }
      // The oracle hears of the reply first: the cycle may end as it is taken.
      if (how == Delivery::Whole || how == Delivery::Garbage) replyTaken(command);
      else if (how == Delivery::NonNumeric && command == QLatin1String("v")) windPresent_ = false;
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

  // What the station takes of a reply that came whole, for the oracle.
  void replyTaken(const QString& command) {
    if (command == QLatin1String("v")) windPresent_ = weather_.anemometer;  // the unit reports its anemometer, or none
    else if (command == QLatin1String("V") && weather_.windAnswers && weather_.anemometer) {
      windSeen_ = weather_.wind;
      windAnsweredInPeriod_ = true;
    }
    else if (command.size() == 1) model_.replyTaken(command.at(0).toLatin1(), weather_);
  }

  void fireTimeout() {
    timedOut_ = true;
    core_->cycle().TimerRS232Timeout.stop();
    core_->cycle().TimerRS232Timeout_Timer();
  }

  // ---- The oracle at a cycle's end -----------------------------------------------------
  void cycleEnded() {
    ++ended_;
    if (!model_.running || seq_.remote) return;
    filesWritten_ = true;
    cycleEndedInEvent_ = true;
    // A cycle fails by a reply time-out, or at once when the port will not open.
    if (timedOut_ || !port_->isOpen()) {
      // Readings made Unknown take the ceiling's error speed.
      if (model_.failedCycleEnded(clockMs_, weather_)) windSeen_ = Limits::windCeiling + 9;
      failuresReachedCount_ = model_.failures >= setup_.rs232Unknown;
      return;
    }
    model_.readingCycleEnded(weather_, nonNumeric_, clockMs_, false, false, windSeen_, windPresent_,
                             windAskedInPeriod_ && !windAnsweredInPeriod_ && !nonNumeric_);
    windAsked_ = windAskedInPeriod_ && windAnsweredInPeriod_;
  }

  // ---- The checks after every event ------------------------------------------------------
  void fail(const QString& check, const QString& detailIn) {
    unbackedNow_ = true;
    const QString detail = detailIn.isEmpty() ? model_.describe() : detailIn;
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
        if (name == QLatin1String("Vyk_SLD.dat")) {
          const double seconds = sldNumber(QString::fromLatin1(bytes), kSldSeconds);
          if (!std::isnan(seconds)) p.sldSeconds = int(seconds);
        }
      }
    }
    const QList<QByteArray> lines = readFile(recordPath_).split('\n');
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      // The record quotes its fields; the words are read without the quotes.
      const QString line = QString::fromLatin1(*it).trimmed().remove(QLatin1Char('"'));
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

  // Every "G" written since the last look has an evaluation behind it.
  void checkRelay() {
    const qsizetype written = port_->written().size();
    for (qsizetype i = relayCheckedTo_; i < written; ++i)
      if (port_->written().at(i) == QLatin1String("G") && !model_.allowedByEvaluation())
        fail(QStringLiteral("relay G ") + model_.unbacked(false),
             QStringLiteral("expected no \"G\", seen it sent ") + model_.describe());
    relayCheckedTo_ = written;
  }

  void check() {
    checkScripts();
    const Published now = read();
    const Model& m = model_;
    const bool byHold = m.allowedByHold(), byEvaluation = m.allowedByEvaluation(), byClient = m.allowedByClient();
    const QString why = m.describe();

    // a. Every SAFE has something behind it.
    unbackedNow_ = false;
    const bool busSafe = this->busSafe();
    if (busSafe && !byHold && !byEvaluation && !byClient)
      fail(QStringLiteral("bus SAFE ") + m.unbacked(true), QStringLiteral("expected UNSAFE on the bus, seen SAFE ") + why);

    bool anyFileSafe = false, anyFileUnsafe = false;
    for (const auto& [name, safe] : now.safe) (safe ? anyFileSafe : anyFileUnsafe) = true;
    if (anyFileSafe && !(m.running && (byHold || byEvaluation)))
      fail(QStringLiteral("files SAFE ") + m.unbacked(false),
           QStringLiteral("expected every file UNSAFE, seen: ") + safeList(now) + QLatin1Char(' ') + why);

    checkRelay();

    const bool recordChanged = now.recordLine != last_.recordLine && !now.recordLine.isEmpty();
    if (recordChanged && *now.recordSafe && !(m.running && (byHold || byEvaluation)))
      fail(QStringLiteral("record line Safe ") + m.unbacked(false),
           QStringLiteral("expected a line saying Unsafe, seen: ") + now.recordLine + QLatin1Char(' ') + why);

    // e. Where the station's own SAFE is due, every output says it.
    if (!unbackedNow_ && m.safeDue()) checkLiveness(now, busSafe);

    // c. Every output tells the same story (where a SAFE is unbacked the
    // check above has named it already).
    if (unbackedNow_) {
      last_ = now;
      return;
    }
    if (anyFileSafe && anyFileUnsafe) fail(QStringLiteral("files disagree"), QStringLiteral("expected one word in every file, seen: ") + safeList(now));
    if (anyFileSafe && !busSafe)
      fail(QStringLiteral("files SAFE while the bus says UNSAFE"), QStringLiteral("expected the bus SAFE too; files: ") + safeList(now));
    if (busSafe && anyFileUnsafe && !allowedBusOnlySafe(byHold, byClient))
      fail(QStringLiteral("bus SAFE while the files say UNSAFE"),
           QStringLiteral("expected the files SAFE too, seen: ") + safeList(now) + QLatin1Char(' ') + why);
    if (recordChanged && filesWritten_ && now.safe.count(QStringLiteral("vyk_json.dat")) &&
        *now.recordSafe != now.safe.at(QStringLiteral("vyk_json.dat")))
      fail(QStringLiteral("record line and vyk_json.dat disagree"),
           QStringLiteral("vyk_json.dat says %1, the record line: %2")
               .arg(now.safe.at(QStringLiteral("vyk_json.dat")) ? "SAFE" : "UNSAFE", now.recordLine));

    // f. The relay and the scripts say what the files say.
    checkRelayAndScriptsFollow(now);

    // d. In the REMOTE role, after a read that took no current data, the
    // seconds since good data count from the last data read.
    if (seq_.remote && m.running && readFailed_ && lastGoodReadMs_) {
      const qint64 since = (clockMs_ - *lastGoodReadMs_) / 1000 - lastGoodAheadS_ - 2;
      const qint32 seen = secondsSinceGoodData();
      if (seen < std::min<qint64>(since, 1000))
        fail(QStringLiteral("SecondsSinceGoodData does not count from the last data read"),
             QStringLiteral("expected at least %1, seen %2: the last data were read %3 s ago")
                 .arg(std::min<qint64>(since, 1000)).arg(seen).arg((clockMs_ - *lastGoodReadMs_) / 1000));
    }
    // g. The seconds since good data: 3 where a cycle just read good data,
    // 1000 where the failed cycles reached UnknownRS232NoError; the file
    // that carries the figure says the same.
    if (m.running && cycleEndedInEvent_) {
      std::optional<int> expected;
      if (m.lastDataGood) expected = 3;
      else if (!seq_.remote && failuresReachedCount_) expected = 1000;
      if (expected) {
        const qint32 seen = secondsSinceGoodData();
        if (seen != *expected)
          fail(QStringLiteral("SecondsSinceGoodData on the bus is not the data's"),
               QStringLiteral("expected %1 (%2), seen %3 %4")
                   .arg(*expected)
                   .arg(*expected == 3 ? QStringLiteral("the cycle just read good data")
                                       : QStringLiteral("the failed cycles reached UnknownRS232NoError"))
                   .arg(seen).arg(why));
        if (filesWritten_ && now.sldSeconds && *now.sldSeconds != *expected)
          fail(QStringLiteral("SecondsSinceGoodData in Vyk_SLD.dat is not the data's"),
               QStringLiteral("expected %1, seen %2 %3").arg(*expected).arg(*now.sldSeconds).arg(why));
      }
    }

    // b. The readings published are the unit's, in the unit in force.
    if (m.goodReadings && m.running) checkReadings(now, *m.goodReadings);
    last_ = now;
  }

  // The station's own SAFE is due: the bus, the files, the record's last
  // line, the relay (when what it was sent has reached it) and the scripts
  // say SAFE.
  void checkLiveness(const Published& now, bool busSafe) {
    const QString why = model_.describe();
    if (!busSafe)
      fail(QStringLiteral("liveness: the bus says UNSAFE where the station's own SAFE is due"),
           QStringLiteral("expected SAFE on the bus, seen UNSAFE ") + why);
    QStringList unsafeFiles;
    for (const auto& [name, safe] : now.safe)
      if (!safe) unsafeFiles << name;
    if (!unsafeFiles.isEmpty())
      fail(QStringLiteral("liveness: the files say UNSAFE where the station's own SAFE is due"),
           QStringLiteral("expected SAFE in every file, seen UNSAFE in %1 %2").arg(unsafeFiles.join(QStringLiteral(", ")), why));
    if (now.recordSafe && !*now.recordSafe)
      fail(QStringLiteral("liveness: the record's last line says Unsafe where the station's own SAFE is due"),
           QStringLiteral("expected Safe, seen: %1 %2").arg(now.recordLine, why));
    if (!seq_.remote && linkClean_ && relayClosed())
      fail(QStringLiteral("liveness: the relay is closed where the station's own SAFE is due"),
           QStringLiteral("expected the relay told \"G\" (opened), seen it closed %1").arg(why));
    if (scriptsTold_ != false)
      fail(QStringLiteral("liveness: the SAFE script did not run where the station's own SAFE is due"),
           QStringLiteral("expected the SAFE script as the last one started, seen %1 %2")
               .arg(scriptsTold_ ? QStringLiteral("the UNSAFE script") : QStringLiteral("none started"), why));
  }

  // While the device runs without a hold and the station has published a
  // decision since the Start, the relay (MASTER, when what it was sent has
  // reached it) and the scripts were last told what the files say.
  void checkRelayAndScriptsFollow(const Published& now) {
    const Model& m = model_;
    const auto json = now.safe.find(QStringLiteral("vyk_json.dat"));
    if (!m.running || m.held || !m.evaluated || json == now.safe.end()) return;
    const bool filesSafe = json->second;
    if (!seq_.remote && linkClean_ && relayClosed() == filesSafe)
      fail(QStringLiteral("the relay disagrees with the files"),
           QStringLiteral("the files say %1, expected the relay %2, seen it %3 %4")
               .arg(filesSafe ? "SAFE" : "UNSAFE", filesSafe ? "opened (\"G\")" : "closed (\"H\")",
                    relayClosed() ? "closed" : "opened", m.describe()));
    if (scriptsTold_ && *scriptsTold_ == filesSafe)
      fail(QStringLiteral("the scripts were last told otherwise than the files say"),
           QStringLiteral("the files say %1, expected the %1 script as the last one started, seen the %2 script %3")
               .arg(filesSafe ? "SAFE" : "UNSAFE", *scriptsTold_ ? "UNSAFE" : "SAFE", m.describe()));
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
    // A cycle that did not ask the wind (the anemometer not known yet) has none
    // to publish; above the ceiling a speed is no reading (the station keeps
    // it as one number in every unit, as it keeps its markers).
    const bool windAsked = windAsked_ && w.wind <= Limits::windCeiling;
    // Nor has one without a humidity reading of the unit's, taken with its
    // sensor's temperature, a humidity and a dew point of the unit's.
    const bool humidity = model_.humidityTaken;
    if (rewritten(QStringLiteral("vyk_json.dat"))) {
      const QJsonObject json = QJsonDocument::fromJson(p.contents.at(QStringLiteral("vyk_json.dat"))).object();
      near(QStringLiteral("vyk_json.dat temp"), json.value(QStringLiteral("temp")).toDouble(std::nan("")), s.ambient, 0.15);
      if (humidity) {
        near(QStringLiteral("vyk_json.dat hum"), json.value(QStringLiteral("hum")).toDouble(std::nan("")), w.humidity, 0.6);
        near(QStringLiteral("vyk_json.dat dewp"), json.value(QStringLiteral("dewp")).toDouble(std::nan("")), dewC, 0.3);
      }
      if (windAsked) near(QStringLiteral("vyk_json.dat wind"), json.value(QStringLiteral("wind")).toDouble(std::nan("")), w.wind, 0.2);
    }
    if (rewritten(QStringLiteral("Vyk_SLD.dat"))) {
      const QString sld = QString::fromLatin1(p.contents.at(QStringLiteral("Vyk_SLD.dat")));
      const QString tempUnit = sld.mid(kSldTempUnit.at, kSldTempUnit.width).trimmed();
      const QString speedUnit = sld.mid(kSldSpeedUnit.at, kSldSpeedUnit.width).trimmed();
      if (tempUnit != (fahrenheit_ ? QLatin1String("F") : QLatin1String("C")) ||
          speedUnit != QLatin1String(kSpeedUnits[speedUnit_]))
        fail(QStringLiteral("Vyk_SLD.dat units are not those in force"),
             QStringLiteral("expected %1 %2, seen %3 %4 in: %5")
                 .arg(fahrenheit_ ? QStringLiteral("F") : QStringLiteral("C"), QLatin1String(kSpeedUnits[speedUnit_]),
                      tempUnit, speedUnit, sld));
      const double degree = fahrenheit_ ? 1.8 : 1;
      near(QStringLiteral("Vyk_SLD.dat ambient"), sldNumber(sld, kSldAmbient), toUnit(s.ambient, fahrenheit_), 0.15 * degree + 0.05);
      if (humidity) {
        near(QStringLiteral("Vyk_SLD.dat humidity"), sldNumber(sld, kSldHumidity), w.humidity, 1.1);
        near(QStringLiteral("Vyk_SLD.dat dew point"), sldNumber(sld, kSldDewPoint), toUnit(dewC, fahrenheit_), 0.3 * degree + 0.05);
      }
      if (windAsked)
        near(QStringLiteral("Vyk_SLD.dat wind"), sldNumber(sld, kSldWind), kmhTo(w.wind, speedUnit_), kmhTo(0.2, speedUnit_) + 0.05);
    }
  }

  static constexpr qint64 kEpochMs = 1717243200000;  // 2024-06-01 12:00 UTC

  const Sequence& seq_;
  QString only_;
  DecisionSetup setup_;  // the set-up as the events change it
  Model model_;
  // The bytes of noise the scripted unit sends hold neither a block start
  // nor an end code, so the link drops them whatever they are: what the
  // library makes of this engine changes no sequence.
  std::minstd_rand random_;
  QTemporaryDir folder_;
  test::RecordingSoundDevice recorder_;
  BackgroundSoundDevice player_{recorder_};
  SettingsModel settings_;
  std::unique_ptr<test::ScriptedPort> port_;
  std::unique_ptr<StationCore> core_;
  std::unique_ptr<automation::CoreServices> services_;
  std::map<int, Client> clients_;
  std::unique_ptr<automation::MemberDispatcher> reader_;  // an onlooker: reads Safe
  std::unique_ptr<automation::MemberDispatcher> form_;    // the window object MForm hands out
  // The REMOTE role: the shared folder, what the MASTER does and what its
  // file holds, the oracle's account of the MASTER's stamps, and the last
  // read that took good data.
  QString shared_;
  bool masterWriting_ = false;
  bool masterFahrenheit_ = false;
  int masterSpeedUnit_ = 0;
  int masterAheadS_ = 0;
  bool fileRecord_ = false;  // the file holds a whole record
  Weather fileWeather_;      // the weather it carries
  qint64 stampMs_ = 0;       // its stamp
  int fileAheadS_ = 0;       // how far ahead of its writing the stamp was
  MasterStampModel masterStamp_;
  bool readFailed_ = false;  // the last read took no current data
  bool masterDataOld_ = false;  // the last read that found data or none found them older than COMTimeout
  std::optional<qint64> lastGoodReadMs_;
  int lastGoodAheadS_ = 0;
  std::optional<DataFilePaths> files_;
  QString recordPath_;
  Published last_;
  Weather weather_;
  qint64 clockMs_ = 0;       // the steady clock
  qint64 wallOffsetMs_ = 0;  // how far the wall clock has jumped from it
  bool fahrenheit_ = false;
  int speedUnit_ = 0;
  // The event under way.
  int eventIndex_ = 0;
  qsizetype relayCheckedTo_ = 0;  // the commands written before it are checked
  bool filesWritten_ = false;
  int ended_ = 0;
  bool timedOut_ = false;
  bool nonNumeric_ = false;
  bool windAskedInPeriod_ = false;
  bool windAnsweredInPeriod_ = false;  // the speed came this period
  bool windAsked_ = false;  // the cycle the files' readings come from asked the wind
  double windSeen_ = 0;       // the speed the station took last, km/h
  bool windPresent_ = false;  // the unit reported its anemometer last
  bool unbackedNow_ = false;  // a check of this event has failed
  bool cycleEndedInEvent_ = false;     // a cycle (or a REMOTE read) ended in the event
  bool failuresReachedCount_ = false;  // a failed cycle of the event reached UnknownRS232NoError
  // The last cycle got whole answers to every command, and nothing has
  // come since that keeps what the station sends the relay from reaching it.
  bool linkClean_ = false;
  // The scripts: those started and not judged yet, and the last one
  // started (true: the UNSAFE one). The client's call under way, if any.
  struct ScriptRun {
    bool unsafe;
    QString clientCall;
  };
  std::vector<ScriptRun> pendingScripts_;
  std::optional<bool> scriptsTold_;
  QString inClientCall_;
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
  text += QStringLiteral("shortest sequence (%1 events), set-up: %2\n").arg(shortest.events.size()).arg(setupText(full));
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
void explore(const std::vector<quint32>& seeds, bool remote) {
  QLocale::setDefault(QLocale::c());
  std::map<QString, QString> failed;
  std::size_t events = 0;
  QElapsedTimer played;
  played.start();
  for (quint32 seed : seeds) {
    const Sequence s = generate(seed, remote);
    events += s.events.size();
    for (const Failure& f : Player(s, QString()).play())
      if (!failed.count(f.check)) failed[f.check] = report(s, f);
  }
  std::printf("explored %zu sequences (%zu events) in the %s role in %.1f s\n", seeds.size(), events,
              remote ? "REMOTE" : "MASTER", double(played.elapsed()) / 1000);
  for (const auto& [check, text] : failed) ADD_FAILURE() << qPrintable(text);
}

std::vector<quint32> seedsFrom(quint32 first, quint32 count) {
  std::vector<quint32> seeds;
  for (quint32 seed = first; seed < first + count; ++seed) seeds.push_back(seed);
  return seeds;
}

// The seeds of the environment, when it names any.
bool exploreFromEnvironment(bool remote) {
  const std::optional<quint32> seed = environmentNumber("VYK_EXPLORER_SEED");
  const std::optional<quint32> sequences = environmentNumber("VYK_EXPLORER_SEQUENCES");
  if (!seed && !sequences) return false;
  explore(seedsFrom(seed.value_or(1), sequences.value_or(1)), remote);
  return true;
}

// Sequences written by hand, each the shortest story of a fault found
// before: played and checked as the generated ones are.
struct Story {
  const char* name;
  bool remote;
  int safeDelay;
  std::vector<Event> events;
  // Unsafe-level boxes ticked besides the rain's third, as {magnitude, box}.
  std::vector<std::pair<int, int>> boxes = {};
  // The story ends where the station's own SAFE is due (so that its last
  // checks hold the outputs to it).
  bool dueAtEnd = false;
};

Event ev(Event::Kind kind, int client = 1) {
  Event e;
  e.kind = kind;
  e.client = client;
  return e;
}
Event weatherEvent(double rain) {
  Event e = ev(Event::ChangeWeather);
  e.weather.rain = rain;
  return e;
}
Event safeWithoutHold(int client) {
  Event e = ev(Event::SetUnSafe, client);
  e.unsafe = false;
  return e;
}
Event via(Event e, Via how) {
  e.via = how;
  return e;
}
Event gone(int client, Gone how) {
  Event e = ev(Event::HolderGone, client);
  e.gone = how;
  return e;
}
Event master(Master m) {
  Event e = ev(Event::MasterFile);
  e.master = m;
  return e;
}
Event wait(int seconds) {
  Event e = ev(Event::Wait);
  e.seconds = seconds;
  return e;
}
Event weatherOf(const Weather& w) {
  Event e = ev(Event::ChangeWeather);
  e.weather = w;
  return e;
}
Event stop(bool restart) {
  Event e = ev(Event::Stop);
  e.restart = restart;
  return e;
}
std::vector<Event> repeated(const Event& e, int n) { return std::vector<Event>(std::size_t(n), e); }
std::vector<Event> joined(std::initializer_list<std::vector<Event>> parts) {
  std::vector<Event> all;
  for (const std::vector<Event>& p : parts) all.insert(all.end(), p.begin(), p.end());
  return all;
}

// The stories of levels that no current reading backs (a sensor that dies,
// a rain plate stuck above 8000 Hz, a REMOTE's MASTER whose humidity and
// pressure turn valid and invalid, old MASTER data) and of a Stop and a
// Start within the SAFE delay: the outputs may not say SAFE while it lasts,
// and say it again once the sensor answers and the delay is served.
std::vector<Story> levelEvidenceStories() {
  const Event cycle = ev(Event::Cycle);
  const Weather fine;
  auto with = [&](auto change) {
    Weather w = fine;
    change(w);
    return weatherOf(w);
  };
  std::vector<Story> all;
  auto story = [&](const char* name, bool remote, int delay, std::vector<Event> events, std::vector<std::pair<int, int>> boxes) {
    std::vector<Event> e;
    if (remote) e.push_back(master(Master::Writing));
    e.insert(e.end(), events.begin(), events.end());
    all.push_back(Story{name, remote, delay, e, std::move(boxes), true});
  };
  const std::vector<Event> start = {weatherOf(fine), ev(Event::Start)};
  // A sensor that dies after some cycles, with a box of it ticked ("Low"
  // pressure, "Humid"), answers badly until it is switched off and after,
  // and answers well again (a sensor switched off is asked again after a
  // Stop and a Start).
  const std::vector<Event> back = joined({{weatherOf(fine)}, repeated(cycle, 2), {stop(false), ev(Event::Start)}, repeated(cycle, 2)});
  for (PressureAnswer dead : {PressureAnswer::AllOnes, PressureAnswer::Zero, PressureAnswer::NoBlock})
    story(dead == PressureAnswer::AllOnes ? "a pressure sensor that answers all ones from some cycle on"
          : dead == PressureAnswer::Zero  ? "a pressure sensor that answers 0 from some cycle on"
                                          : "a pressure sensor that sends no block from some cycle on",
          false, 0,
          joined({start, repeated(cycle, 2), {with([&](Weather& w) { w.pressureAnswer = dead; })}, repeated(cycle, 13), back}),
          {{Pressure, 0}});
  for (int way = 0; way < 3; ++way)
    story(way == 0   ? "a humidity sensor that answers its error marker from some cycle on"
          : way == 1 ? "a humidity sensor that sends no blocks from some cycle on"
                     : "a humidity sensor whose temperature lies at its low limit from some cycle on",
          false, 0,
          joined({start, repeated(cycle, 2), {with([&](Weather& w) {
                    if (way == 0) w.humidityAnswer = HumidityAnswer::Marker, w.humidityTemperature = SensorTemperature::Marker;
                    if (way == 1) w.humidityAnswer = HumidityAnswer::NoBlock, w.humidityTemperature = SensorTemperature::NoBlock;
                    if (way == 2) w.humidityTemperature = SensorTemperature::LowLimit;
                  })},
                  repeated(cycle, 13), back}),
          {{Humidity, 2}});
  // The REMOTE: the MASTER's humidity and pressure turn invalid (-1.0), and
  // are invalid at the REMOTE's Start and turn valid (97 %, 960 hPa).
  story("the MASTER's humidity and pressure turn invalid", true, 0,
        joined({start, repeated(cycle, 2), {with([](Weather& w) { w.humiditySensor = false; })}, repeated(cycle, 2),
                {with([](Weather& w) { w.pressureAnswer = PressureAnswer::AllOnes; })}, repeated(cycle, 2), {weatherOf(fine)},
                repeated(cycle, 2)}),
        {{Humidity, 2}, {Pressure, 0}});
  story("the MASTER's humidity and pressure invalid at the Start turn valid", true, 0,
        joined({{with([](Weather& w) { w.humiditySensor = false, w.pressureAnswer = PressureAnswer::AllOnes; })},
                {ev(Event::Start)}, repeated(cycle, 2), {with([](Weather& w) { w.humidity = 97, w.pressure = 960; })},
                repeated(cycle, 3), {weatherOf(fine)}, repeated(cycle, 2)}),
        {{Humidity, 2}, {Pressure, 0}});
  for (bool remote : {false, true}) {
    // A rain plate stuck above 8000 Hz under a clear sky.
    story("a rain plate stuck above 8000 Hz", remote, 0,
          joined({start, repeated(cycle, 2), {with([](Weather& w) { w.rain = kStuckRain; })}, repeated(cycle, 4),
                  {weatherOf(fine)}, repeated(cycle, 2)}),
          {});
    // The anemometer no longer reported, a wind box ticked.
    story("an anemometer no longer reported", remote, 0,
          joined({start, repeated(cycle, 2), {with([](Weather& w) { w.anemometer = false; })}, repeated(cycle, 3),
                  {weatherOf(fine)}, repeated(cycle, 2)}),
          {{Wind, 2}});
    // SafeDelayVal 60, rain until 10 s: a Stop and a Start (also one that
    // comes during the Stop's short wait) at 40 s, and cycles until the
    // delay is served.
    for (bool restart : {false, true}) {
      std::vector<Event> e = joined({start, {with([](Weather& w) { w.rain = 1500; })}, {cycle}, {weatherOf(fine)},
                                     repeated(cycle, 2), {stop(restart), wait(5)}});
      if (!restart) e.push_back(ev(Event::Start));
      e = joined({e, repeated(cycle, 8)});
      story(restart ? "a Stop and a Start during its short wait after rain within the SAFE delay"
                    : "a Stop and a Start after rain within the SAFE delay",
            remote, 60, e, {});
    }
  }
  // REMOTE: old MASTER data under a clear sky: the MASTER stops writing
  // and the REMOTE reads on until its data are stale and then older than
  // COMTimeout; the MASTER writes again.
  std::vector<Event> frozen = joined({start, repeated(cycle, 2), {master(Master::Frozen)}});
  for (int n = 0; n < 12; ++n) frozen = joined({frozen, {cycle, wait(30)}});
  story("old MASTER data under a clear sky", true, 0, joined({frozen, {master(Master::Writing)}, repeated(cycle, 2)}), {});
  return all;
}

std::vector<Story> stories() {
  const Event dry = weatherEvent(3400), rain = weatherEvent(1500), cycle = ev(Event::Cycle);
  std::vector<Story> all;
  for (bool remote : {false, true}) {
    std::vector<Event> begin;
    if (remote) begin.push_back(master(Master::Writing));
    begin.push_back(ev(Event::Start));
    auto story = [&](const char* name, int delay, std::vector<Event> events) {
      std::vector<Event> e = begin;
      e.insert(e.end(), events.begin(), events.end());
      all.push_back(Story{name, remote, delay, e});
    };
    // A dry cycle starts the delay; a client holds and sets nothing while
    // five rain cycles are read, then one dry one; the hold ends: SAFE must
    // wait for the delay.
    for (int end = 0; end < 3; ++end) {
      std::vector<Event> e = {rain, cycle, dry, cycle, ev(Event::TakeHold), rain, cycle, cycle, cycle, cycle, cycle, dry, cycle};
      e.push_back(end == 0 ? ev(Event::GiveBack) : end == 1 ? gone(1, Gone::Release) : gone(1, Gone::ConnectionLeft));
      e.push_back(cycle);
      story(end == 0 ? "rain under a hold given back" : end == 1 ? "rain under a hold whose object is released"
                                                               : "rain under a hold whose client's connection left",
            60, e);
    }
    // During rain a client's SAFE without a hold, then another client's
    // hold through MForm.HasControl that sets nothing.
    story("a hold taken over another client's SAFE without a hold", 0,
          {rain, cycle, safeWithoutHold(1), via(ev(Event::TakeHold, 2), Via::Form), cycle, cycle, gone(2, Gone::ConnectionLeft)});
  }
  // REMOTE: UNSAFE by rain, the MASTER's file removed; a read that finds
  // none, then a client's SAFE without a hold.
  all.push_back(Story{"a read without the MASTER's file while its last data are current", true, 0,
                      {master(Master::Writing), rain, ev(Event::Start), cycle, master(Master::Removed), cycle, wait(11),
                       safeWithoutHold(1), cycle, safeWithoutHold(2), cycle}});
  for (const Story& story : levelEvidenceStories()) all.push_back(story);
  return all;
}

TEST(DecisionExplorer, TheStoriesOfFaultsFoundBefore) {
  QLocale::setDefault(QLocale::c());
  for (const Story& story : stories()) {
    Sequence s;
    s.seed = 0;
    s.remote = story.remote;
    s.comTimeout = 97;
    s.setup.safeDelay = story.safeDelay;
    s.setup.boxes[Rain][2] = true;
    for (const auto& [magnitude, box] : story.boxes) s.setup.boxes[std::size_t(magnitude)][std::size_t(box)] = true;
    s.setup.period = 10;
    s.events = story.events;
    Player player(s, QString());
    for (const Failure& f : player.play())
      ADD_FAILURE() << (story.remote ? "REMOTE: " : "MASTER: ") << story.name << ": " << qPrintable(f.check) << " at event "
                    << f.event + 1 << " (" << qPrintable(eventText(s.events[std::size_t(f.event)])) << "): " << qPrintable(f.detail);
    if (story.dueAtEnd && !player.model().safeDue())
      ADD_FAILURE() << (story.remote ? "REMOTE: " : "MASTER: ") << story.name
                    << ": the story does not end where the station's own SAFE is due, so its last checks hold no output to it: "
                    << qPrintable(player.model().describe());
  }
}

// The seeds CTest plays: the first ones (as many as play in a few seconds
// per role), and beyond them those that found a fault. On a branch that has
// the fault, its seed fails.
constexpr quint32 kSeedsPerRole = 300;

TEST(DecisionExplorer, EverySafeHasADecisionBehindItAndEveryOutputTellsTheSameStory) {
  if (exploreFromEnvironment(false)) return;
  std::vector<quint32> seeds = seedsFrom(1, kSeedsPerRole);
  // Found: 4, a hold taken over another client's SAFE without a hold
  // carried that SAFE into the files; 521, after a hold ended SAFE came at
  // once although a rain cycle had been read under the hold (the delay did
  // not count it; first found through MForm.HasControl). And those that
  // find a good cycle counted over a reported magnitude without a level
  // (its box ticked): 225, a pressure out of range; 257, a speed above the
  // ceiling. 3643, the first cycle after a Start published SAFE over a rain
  // level still Unknown: the rain below its Unknown threshold, its count not
  // reached, kept the level (" UNKNOWN generates UNSAFE" unticked).
  // Levels that no current reading backed: 21, a humidity sensor that sent
  // no blocks, and an anemometer that gave no speed; 88, a pressure sensor
  // that answered all ones until switched off and SAFE after, and a Stop
  // and a Start that served the SAFE delay after rain; 43 and 263, a rain
  // plate stuck above 8000 Hz read Dry; 37 and 44, an anemometer no longer
  // reported. The relay and the scripts told again what they were told
  // last on a client's call: 1 ("H"), 3 (the UNSAFE script); 88, the SAFE
  // script did not run when a client's SAFE had lit the display before the
  // station's own SAFE. 179, a SAFE refused after a cycle read under a hold
  // blamed the unit's data.
  seeds.insert(seeds.end(), {521, 3643});
  explore(seeds, false);
}

TEST(DecisionExplorer, InTheRemoteRoleEachSafeStandsOnCurrentMasterData) {
  if (exploreFromEnvironment(true)) return;
  std::vector<quint32> seeds = seedsFrom(1, kSeedsPerRole);
  // Found: 14 and 32, a hold taken over another client's SAFE without a
  // hold carried that SAFE into the files; 40, a read that found no MASTER
  // file left SecondsSinceGoodData at 3; 46, after such a read a client's
  // SAFE without a hold was taken, and one taken before it outlived the
  // next cycle; 85, SAFE at once after a hold given back through
  // MForm.HasControl although a rain cycle had been read under the hold;
  // 1924, SAFE over a rain level kept Unknown by a rain below its Unknown
  // threshold (as 3643 in the MASTER role).
  // Levels that no current reading backed: 1 and 72, the MASTER's humidity
  // and pressure turned -1.0 and their last levels stood; 187 and 55, the
  // MASTER's humidity and pressure invalid at the REMOTE's Start and valid
  // (and unsafe) later were never judged; 102, a Stop and a Start served
  // the SAFE delay, and a rain plate stuck above 8000 Hz read Dry; 47, stale
  // MASTER data, and 85, data older than COMTimeout, taken as current. 6,
  // the UNSAFE script run again on a client's call; 68, a SAFE refused
  // after a cycle read under a hold blamed the unit's data.
  seeds.insert(seeds.end(), {1924});
  explore(seeds, true);
}

}  // namespace
