#pragma once
// The oracle of the decision's tests: a model of the SAFE/UNSAFE decision
// and of what stands behind a SAFE, written from the rules the program
// follows and never from its code: the levels of the readings with their
// counts of implausible readings and the thresholds in force, the humidity
// and pressure sensors' states, the decision's state machine with its
// delay, a client's hold, a client's SAFE without a hold, the failed cycles
// and the evaluation each cycle makes. The tests tell it what happened
// (a cycle good or failed with the unit's values, a Start, a client's call)
// and ask what may say SAFE now. Qt Core only.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace vyk::test::oracle {

// The thresholds every sequence starts with, in degrees Celsius, km/h, Hz,
// kilohms, percent and hPa. The readings a sequence chooses lie well inside
// the bands they make (and those of the threshold pairs below), so that the
// counts' quantisation and the conversion of a threshold into another unit
// and back never move a reading across one.
struct Limits {
  static constexpr double cloud[2] = {-5, 0};   // clear up to, cloudy up to
  static constexpr double cloudUnknown = 30;    // implausible at or above
  static constexpr double rain[2] = {3200, 2800};
  static constexpr double rainUnknown = 800;    // implausible below (UnknowRainLT)
  static constexpr double light[2] = {2100, 6};  // a resistance: dark is high
  static constexpr double lightUnknown = 5000;
  static constexpr double wind[2] = {5, 10};
  // WindLimit(2): above it a speed is implausible. It is the same number in
  // every speed unit; every calm, windy or very windy reading lies below it
  // in each unit, every implausible one above.
  static constexpr double windCeiling = 100;
  static constexpr double humidity[2] = {50, 80};
  static constexpr double pressure[2] = {980, 1030};
  static constexpr double pressureValid[2] = {800, 1200};  // a pressure from, and below
  static constexpr double impossibleSky = -100;  // below it no sky is real
};

using LimitPair = std::array<double, 2>;
// The threshold pairs a run may switch to (the first of each is the one it
// starts with): each keeps every reading below well inside one band, and
// each moves some reading into another band than the pair before.
inline constexpr std::array<LimitPair, 3> kCloudLimitPairs = {{{-5, 0}, {-30, -10}, {0, 20}}};
inline constexpr std::array<LimitPair, 3> kRainLimitPairs = {{{3200, 2800}, {3600, 3200}, {2000, 1000}}};
inline constexpr std::array<LimitPair, 3> kLightLimitPairs = {{{2100, 6}, {1000, 100}, {4000, 1}}};
inline constexpr std::array<LimitPair, 3> kWindLimitPairs = {{{5, 10}, {1, 4}, {10, 30}}};

enum Magnitude { Cloud, Rain, Wind, Day, Humidity, Pressure, kMagnitudes };
inline const char* const kMagnitudeNames[kMagnitudes] = {"cloud", "rain", "wind", "light", "humidity", "pressure"};

// What the unit measures; chosen from the bands below.
struct Weather {
  double sky = -25, rain = 3400, ldr = 3000, wind = 2, humidity = 30, pressure = 1005;
  // The unit's sensors (the MASTER role): the humidity sensor fitted, its
  // temperature readable (else the unit reports 120 degrees, which no such
  // sensor reads), the pressure sensor fitted (else the unit reads all ones).
  bool humiditySensor = true, humidityTemperature = true, pressureSensor = true;
};

// Candidate values of each reading: each lies in one band.
const double kSkies[] = {-25, -2.5, 12, 45, -150};  // clear, cloudy, overcast, implausible, impossible
const double kRains[] = {3400, 3000, 1500};
const double kLdrs[] = {3000, 200, 2, 20000};       // dark, light, very light, implausible
const double kWinds[] = {2, 7.5, 20};
const double kHumidities[] = {30, 65, 90};
const double kPressures[] = {960, 1005, 1060};
// Readings no band takes: a rain frequency below the rain's Unknown
// threshold, a speed above the ceiling, a relative humidity above 100 %, a
// pressure out of the valid range (above it, and below it).
const double kImplausibleRain = 300;
const double kImplausibleWind = 500;
const double kInvalidHumidity = 105;
const double kInvalidPressures[] = {1250, 700};

// What a sequence sets before its events.
struct DecisionSetup {
  int safeDelay = 0;
  int rs232Unknown = 2;   // UnknownRS232NoError
  int noReading = 2;      // UnknownNoReading
  bool unknownUnsafe = true;
  int cloudAlarmDelay = 0;  // CloudAlarmDelay, seconds
  std::array<std::array<bool, 3>, kMagnitudes> boxes{};  // unsafe-level boxes
  double ambient = 10;
  int period = 10;
  bool fahrenheit = false;
  int speedUnit = 0;  // K, M, m, k
  // The thresholds in force, in degrees Celsius, Hz, kilohms and km/h.
  LimitPair cloudLimit = kCloudLimitPairs[0], rainLimit = kRainLimitPairs[0];
  LimitPair lightLimit = kLightLimitPairs[0], windLimit = kWindLimitPairs[0];
};

inline const char* const kSpeedUnits[] = {"K", "M", "m", "k"};

// Whole numbers of a threshold band: 1 up to the first limit, 2 up to the
// second, 3 above (clouds, wind, humidity, pressure), or 1 from the first
// limit on, 2 from the second, 3 below (rain, light).
inline int bandUpTo(double v, const LimitPair& limits) { return v <= limits[0] ? 1 : v <= limits[1] ? 2 : 3; }
inline int bandFrom(double v, const LimitPair& limits) { return v >= limits[0] ? 1 : v >= limits[1] ? 2 : 3; }
inline LimitPair pairOf(const double (&limits)[2]) { return {limits[0], limits[1]}; }

inline double dewPointC(double humidity, double ambientC) {
  const double g = std::log(humidity / 100) + 17.67 * ambientC / (ambientC + 243.5);
  return 243.5 * g / (17.67 - g);
}

inline double toUnit(double celsius, bool fahrenheit) { return fahrenheit ? celsius * 9 / 5 + 32 : celsius; }
inline double kmhTo(double kmh, int unit) {
  switch (unit) {
    case 1: return kmh / 1.609344;
    case 2: return kmh / 3.6;
    case 3: return kmh / 1.852;
    default: return kmh;
  }
}

// The model the oracle keeps of the decision and of what stands behind a
// SAFE. Levels: 0 Unknown, 1..3.
struct Model {
  explicit Model(const DecisionSetup& s) : setup(s) {}
  const DecisionSetup& setup;

  // The device and the clients.
  bool running = false;
  bool held = false;
  int holder = 0;
  bool standingUnsafe = true;  // the value a hold keeps
  bool clientSafe = false;     // a client's SAFE without a hold, until the next cycle's end

  // The levels and the counts of implausible readings.
  std::array<int, kMagnitudes> level{};
  int cloudCount = 0, rainCount = 0, dayCount = 0, windCount = 0;
  int failures = 0;  // failed cycles since the last one with whole answers

  // The state machine of the decision.
  int state = 0;  // 0 just started, 1 unsafe, 2 safe (waiting or published)
  qint64 lastChangeMs = 0;
  bool machineUnsafe = true;

  // The last evaluation without a hold, and whether anything dropped it since.
  bool evaluated = false;        // one since the Start
  bool lastEvalUnsafe = true;
  bool lastEvalGood = false;
  bool evalDropped = true;
  bool lastCycleGood = false;    // the last cycle's end since the Start was a good cycle's
  std::optional<Weather> goodReadings;  // the readings the files carry, from a good cycle

  bool allowedByHold() const { return held && !standingUnsafe; }
  bool allowedByEvaluation() const {
    return running && !held && evaluated && !evalDropped && lastEvalGood && !lastEvalUnsafe;
  }
  bool allowedByClient() const { return running && !held && clientSafe; }

  // What dropped the last evaluation, and why the last evaluation was of no
  // good cycle: the causes a failure names.
  QString dropReason;
  QString notGoodReason;
  bool clientSafeRefused = false;  // since the last cycle's end
  bool clientSafeAsked = false;    // a client asked for SAFE without a hold since the last evaluation
  QString standingWhy;             // how an UNSAFE standing under the hold came to be
  bool readSinceProgramStart = false;  // a reading cycle has ended since the core was made
  bool holdEndedSinceUnsafe = false;   // a hold ended after the machine's last unsafe evaluation
  QString lastUnsafeWhy;               // what made the machine's last unsafe evaluation
  bool firstReading = false;           // the last evaluation was of the first reading cycle

  void dropEvaluation(const QString& why) {
    evalDropped = true;
    dropReason = why;
    clientSafe = false;
    clientSafeAsked = false;
  }

  void start() {
    running = true;
    state = 0;
    evaluated = false;
    lastCycleGood = false;
    cloudCount = rainCount = dayCount = 0;  // the wind's count is kept
    failures = 0;
    goodReadings.reset();
    // Humidity and pressure are judged afresh: Unknown, their sensors not
    // known, and no ambient temperature yet.
    level[Humidity] = level[Pressure] = 0;
    humidityState = pressureState = -1;
    humidityTempRead = ambientValid = false;
    humidityAwaits = pressureAwaits = false;
    dropEvaluation(QStringLiteral("a Start"));
  }
  void stop() {
    running = false;
    // A stop publishes UNSAFE, also under a hold (a holder may set SAFE
    // again): the fail-safe reading of "a stopped device publishes UNSAFE".
    if (held && !standingUnsafe) {
      standingUnsafe = true;
      standingWhy = QStringLiteral("the holder's SAFE kept through a Stop");
    }
    dropEvaluation(QStringLiteral("a Stop"));
  }

  // The unsafe evaluation U of the levels as they are now. With a cloud
  // alarm delay the cloudy level counts only once it has lasted that long:
  // the model does not follow the delay's clock, and lets a cloudy sky
  // count as safe while the delay is set (it asks less of the program,
  // never more).
  bool unsafeNow() const {
    bool u = false;
    for (int m = 0; m < kMagnitudes; ++m)
      if (level[m] >= 1 && setup.boxes[m][level[m] - 1] && !(m == Cloud && level[m] == 2 && setup.cloudAlarmDelay > 0) &&
          !(m == Wind && !windPresent))  // the wind is judged only with an anemometer
        u = true;
    if (setup.unknownUnsafe && (level[Cloud] == 0 || level[Rain] == 0 || level[Day] == 0)) u = true;
    return u;
  }

  // One evaluation. A cycle without good data counts as an unsafe one for
  // the SAFE delay: the delay starts again from the first good cycle after
  // it. Under a client's hold nothing is published, but the station still
  // judges every cycle it reads, and its machine goes on over them: after
  // the hold ends (given back, or its client gone) SAFE needs SafeDelayVal
  // seconds of the station's own safe evaluations without a break, the
  // cycles read under the hold counted, so a rain cycle under the hold
  // starts the delay again.
  void evaluate(bool unsafe, bool good, const QString& notGood, qint64 nowMs) {
    const bool breaks = unsafe || !good;
    if (breaks) {
      lastUnsafeWhy = notGood.isEmpty() ? QStringLiteral("unsafe readings") : notGood;
      if (held) lastUnsafeWhy += QStringLiteral(", read under a hold");
      holdEndedSinceUnsafe = false;
    }
    advanceMachine(breaks, nowMs);
    if (held) return;
    notGoodReason = notGood;
    clientSafeAsked = false;
    evaluated = true;
    lastEvalUnsafe = machineUnsafe;
    lastEvalGood = good;
    evalDropped = false;
  }

  // The decision's state machine over one evaluation (U = unsafe).
  void advanceMachine(bool unsafe, qint64 nowMs) {
    const qint64 delayMs = qint64(setup.safeDelay) * 1000;
    if (state == 0) {
      lastChangeMs = nowMs - delayMs;  // the first evaluation after a Start: the delay counts as served
      state = unsafe ? 1 : 2;
      machineUnsafe = unsafe;
      return;
    }
    if ((state == 1 && !unsafe) || (state == 2 && unsafe)) lastChangeMs = nowMs;
    const qint64 elapsedS = std::llabs(nowMs - lastChangeMs) / 1000;
    state = unsafe ? 1 : 2;
    machineUnsafe = unsafe || (setup.safeDelay > 0 && setup.safeDelay > elapsedS);
  }

  // The classification of a reading cycle's values, with the thresholds in
  // force at the cycle. `wind` is the speed the station last took from the
  // unit (a reply that was no number leaves the one before), `windPresent`
  // whether the unit last reported its anemometer.
  void classify(const Weather& w, double wind, bool windPresent) {
    // Clouds: an impossible sky is Unknown at once; an implausible one
    // only after UnknownNoReading of them in a row.
    const bool impossible = w.sky < Limits::impossibleSky;
    if (impossible) {
      cloudCount = std::max(cloudCount, setup.noReading - 1);  // counted up to the setting at once
      ++cloudCount;
      level[Cloud] = 0;
      --cloudCount;
    } else {
      level[Cloud] = counted(w.sky >= Limits::cloudUnknown, cloudCount, bandUpTo(w.sky, setup.cloudLimit), level[Cloud]);
    }
    // Rain and light fall with the level. Below the rain's Unknown
    // threshold no band holds: until the count is reached the level stays.
    const bool rainImplausible = w.rain < Limits::rainUnknown;
    level[Rain] = counted(rainImplausible, rainCount, rainImplausible ? -1 : bandFrom(w.rain, setup.rainLimit), level[Rain]);
    level[Day] = counted(w.ldr >= Limits::lightUnknown, dayCount, bandFrom(w.ldr, setup.lightLimit), level[Day]);
    // Without an anemometer the wind is calm and its count stays. Above
    // the ceiling no band holds: until the count is reached the level stays.
    if (!windPresent) {
      level[Wind] = 1;
    } else {
      const bool windImplausible = wind > Limits::windCeiling;
      level[Wind] = counted(windImplausible, windCount, windImplausible ? -1 : bandUpTo(wind, setup.windLimit), level[Wind]);
    }
    this->windPresent = windPresent;
  }

  // A reading's level by its count of implausible readings in a row: Unknown
  // once the count reaches UnknownNoReading (which then counts one less, so
  // that the next implausible reading is Unknown at once), else the band
  // (-1: none holds, the level stays).
  int counted(bool implausible, int& count, int band, int levelBefore) const {
    count = implausible ? count + 1 : 0;
    if (implausible && count >= setup.noReading) {
      --count;
      return 0;
    }
    return band >= 1 ? band : levelBefore;
  }

  // ---- Humidity and pressure -------------------------------------------------------
  // The sensors' states as the station keeps them (-1 not known since the
  // Start, 0 none, 1 reporting), their error counts, and what each reading
  // waits for. A magnitude the unit reports (state 1) whose level is Unknown
  // leaves no good cycle when a box of it is ticked; an invalid reading or a
  // sensor that stopped answering keeps the level it had (the sensor's error
  // count decides when it counts as gone).
  int humidityState = -1, pressureState = -1;
  int rhErrors = 0, atmErrors = 0;
  bool humidityTempRead = false;   // a humidity-sensor temperature read since the Start
  bool ambientValid = false;       // the ambient temperature the cycle starts with
  bool humidityAwaits = false, pressureAwaits = false;
  bool humidityTaken = false;      // the cycle classified a humidity reading with its temperature
  double humidityValue = 50, pressureValue = 1000;  // the readings the station holds
  bool repliesFollowed = false;    // the caller reported the cycle's replies one by one
  bool windPresent = true;

  static int humidityBand(double rh) { return rh <= 100 ? bandUpTo(rh, pairOf(Limits::humidity)) : 0; }
  static int pressureBand(double p) {
    return p >= Limits::pressureValid[0] && p < Limits::pressureValid[1] ? bandUpTo(p, pairOf(Limits::pressure)) : 0;
  }

  // The caller reports the replies of the cycle that begins one by one
  // (replyTaken); without it a reading cycle counts each of them whole.
  void followReplies() {
    repliesFollowed = true;
    humidityTaken = false;
  }

  // A reply of the unit taken whole, in the MASTER role: "h" humidity, "t"
  // the humidity sensor's temperature, "p" pressure. The reply to "h"
  // comes before the cycle's ambient temperature: with the last cycle's it
  // is classified at once, and once more at the cycle's end when it waited
  // for the sensor's temperature and the cycle brought one.
  void replyTaken(char command, const Weather& w) {
    switch (command) {
      case 'h':
        if (!w.humiditySensor) {
          humidityState = 0;
          humidityValue = 50;
        } else if (w.humidity <= 0 || w.humidity > 100) {
          humidityValue = w.humidity;
          if (rhErrors >= 11) {
            humidityState = 0;
            humidityValue = 50;
          }
        } else {
          humidityValue = w.humidity;
          humidityState = 1;
          if (ambientValid) level[Humidity] = humidityBand(w.humidity);
          humidityAwaits = !(ambientValid && humidityTempRead);
          humidityTaken = ambientValid && humidityTempRead && w.humidityTemperature;
        }
        break;
      case 't':
        if (!w.humiditySensor) {
          humidityState = 0;
        } else if (!w.humidityTemperature) {
          humidityTempRead = false;
          if (++rhErrors > 10) humidityState = 0;
        } else {
          humidityState = 1;
          rhErrors = 0;
          humidityTempRead = true;
        }
        break;
      case 'p':
        if (!w.pressureSensor) {
          if (++atmErrors > 10) pressureState = 0;
        } else {
          pressureValue = w.pressure;
          pressureState = 1;
          atmErrors = 0;
          if (ambientValid) level[Pressure] = pressureBand(w.pressure);
          pressureAwaits = !ambientValid;
        }
        break;
      default: break;
    }
  }

  // The end of a cycle's replies. Its conversions (`converted`: a reading
  // cycle, or a failure that made the readings Unknown) classify what waited
  // for the ambient temperature when they have one (a reading cycle always
  // has, from the sensor's body; a cycle made Unknown none), and nothing
  // waits past them. Without its conversions a failed cycle leaves what
  // waits to the next cycle's.
  void sensorsEnded(const Weather& w, bool reading, bool converted) {
    if (!repliesFollowed && reading) {
      humidityTaken = false;
      for (char c : {'h', 't', 'p'}) replyTaken(c, w);
    }
    repliesFollowed = false;
    if (!converted) return;
    if (reading) {
      if (humidityAwaits && humidityTempRead && humidityState == 1) {
        level[Humidity] = humidityBand(humidityValue);
        humidityTaken = humidityValue == w.humidity && w.humidityTemperature;
      }
      if (pressureAwaits && pressureState == 1) level[Pressure] = pressureBand(pressureValue);
    }
    humidityAwaits = pressureAwaits = false;
  }

  // The REMOTE role: the MASTER's record says the humidity and the pressure;
  // a sensor counts as reporting from the first record after the Start with
  // a reading above 0. Stale data (no ambient temperature) change no level.
  void recordTaken(const Weather& w, bool stale) {
    humidityValue = w.humidity;
    pressureValue = w.pressure;
    if (humidityState == -1) humidityState = w.humidity <= 0 ? 0 : 1;
    if (pressureState == -1) pressureState = w.pressure <= 0 ? 0 : 1;
    humidityTaken = !stale && humidityState == 1 && w.humidity <= 100;
    if (stale) return;
    if (humidityState == 1) level[Humidity] = humidityBand(w.humidity);
    if (pressureState == 1) level[Pressure] = pressureBand(w.pressure);
  }

  // Whether a magnitude the unit reports and a ticked box judges has no level.
  bool levelMissing() const {
    auto missing = [&](bool reported, Magnitude m) {
      return reported && (setup.boxes[m][0] || setup.boxes[m][1] || setup.boxes[m][2]) && level[m] == 0;
    };
    return missing(windPresent, Wind) || missing(humidityState == 1, Humidity) || missing(pressureState == 1, Pressure);
  }

  // ---- What happened -------------------------------------------------------------
  // A client's SetUnSafe, against what stood at the call.
  void clientSets(bool unsafe) {
    if (held) {
      standingUnsafe = unsafe;
      standingWhy = QStringLiteral("a client's UNSAFE");
    } else if (unsafe) {
      dropEvaluation(QStringLiteral("a client's UNSAFE"));
    } else if (running && evaluated && lastCycleGood) {
      clientSafe = clientSafeAsked = true;
    } else {
      clientSafeRefused = clientSafeAsked = true;
    }
  }

  // A client takes the decision (or takes it over from another holder);
  // `busUnsafe` is what the bus said at that moment. A hold taken holds
  // what the files said: the station's evaluation; a client's SAFE that
  // stood on the bus alone does not become a held SAFE.
  void holdTaken(int client, bool busUnsafe) {
    if (!held) {
      standingUnsafe = busUnsafe || !allowedByEvaluation();
      standingWhy = busUnsafe           ? QStringLiteral("the UNSAFE that stood when it was taken")
                    : allowedByClient() ? QStringLiteral("taken over a client's SAFE that stood on the bus alone")
                                        : QStringLiteral("the unbacked SAFE that stood when it was taken");
      held = true;
      dropEvaluation(QStringLiteral("a hold taken"));
    }
    holder = client;
  }

  // The hold ends (given back, or its client gone).
  void holdEnded(const QString& how) {
    holdEndedSinceUnsafe = true;
    held = false;
    holder = 0;
    dropEvaluation(how);
  }

  // A failed cycle's end (a reply time-out): it decides only when enough
  // failures in a row make the readings Unknown. (A program may also decide
  // on Unknown readings when a failure comes before any decision since the
  // Start; that decision is never a good cycle's, so the model need not
  // follow it: it only makes the program's UNSAFE come sooner. The readings
  // it makes Unknown are followed.) True when the failure made the readings
  // Unknown.
  bool failedCycleEnded(qint64 nowMs, const Weather& w = {}) {
    clientSafe = clientSafeRefused = false;
    ++failures;
    lastCycleGood = false;
    goodReadings.reset();
    // A failure that makes the readings Unknown (so does the first one
    // before any judgement since the Start) leaves no ambient temperature,
    // and what waited for one is dropped.
    const bool forced = failures >= setup.rs232Unknown || state == 0;
    if (forced) {
      ambientValid = false;
      forceUnknown();
    }
    sensorsEnded(w, false, forced);
    if (failures >= setup.rs232Unknown) {
      // The classification of the error values: each is implausible.
      evaluate(unsafeNow(), false, QStringLiteral("a failed cycle's readings made Unknown"), nowMs);
    }
    return forced;
  }

  // A cycle's end with every answer: the readings are the unit's `w`.
  // Values that are no number leave readings no one can name: the
  // fail-safe reading counts such a cycle unsafe. In the REMOTE role
  // `masterStale` says the MASTER's data were stale: the clouds, rain,
  // light and wind are then Unknown at once.
  //
  // `wind` and `windPresent` say what the station took of the wind (see
  // classify); by default the unit's, its anemometer reported. In the
  // REMOTE role (`remote`) humidity and pressure come from the record.
  void readingCycleEnded(const Weather& w, bool nonNumeric, qint64 nowMs, bool masterStale = false, bool remote = false,
                         std::optional<double> wind = std::nullopt, bool windPresent = true) {
    clientSafe = clientSafeRefused = false;
    failures = 0;
    classify(w, wind.value_or(w.wind), windPresent);
    if (remote) {
      recordTaken(w, masterStale);
    } else {
      sensorsEnded(w, true, true);
      ambientValid = true;  // the sensor's body gives it, whatever the humidity sensor says
    }
    if (masterStale) forceUnknown();
    firstReading = !readSinceProgramStart;
    readSinceProgramStart = true;
    const bool unsafe = nonNumeric || unsafeNow();
    const bool good = !nonNumeric && !masterStale && level[Cloud] != 0 && level[Rain] != 0 && level[Day] != 0 &&
                      !levelMissing();
    const QString notGood = nonNumeric                       ? QStringLiteral("answers with values that are no number")
                            : masterStale                   ? QStringLiteral("the MASTER's data stale")
                            : w.sky < Limits::impossibleSky ? QStringLiteral("an impossible sky")
                            : level[Cloud] == 0 || level[Rain] == 0 || level[Day] == 0
                                ? QStringLiteral("readings Unknown by their count")
                                : QStringLiteral("no level for a magnitude the unit reports and a ticked box judges");
    evaluate(unsafe, good, good ? QString() : notGood, nowMs);
    lastCycleGood = good;
    if (good) goodReadings = w;
    else goodReadings.reset();
  }

  // A REMOTE read that found no record while the last data read are still
  // within COMTimeout: the cycle ends undecided. Nothing new was read, so
  // it is no good cycle: a client's SAFE without a hold is refused after
  // it, and one that stood ends here, as at every cycle's end.
  void undecidedCycleEnded() {
    clientSafe = clientSafeRefused = false;
    lastCycleGood = false;
    goodReadings.reset();
  }

  // ---- What may say SAFE, and why not ----------------------------------------------
  // What a SAFE lacks, in words: the first of the causes that holds.
  // `bus`: the bus, where a client's SAFE without a hold may stand.
  QString unbacked(bool bus) const {
    if (held) return QStringLiteral("under a hold where the oracle has UNSAFE standing (") + standingWhy + QLatin1Char(')');
    if (!running) return QStringLiteral("while the device is stopped");
    if (bus && clientSafeRefused) return QStringLiteral("from a client's SAFE without a hold that had no good cycle behind it");
    if (clientSafeAsked) return QStringLiteral("from a client's SAFE without a hold, carried past a cycle's end that did not evaluate");
    if (!evaluated) return QStringLiteral("before any evaluation since the Start");
    if (evalDropped) return QStringLiteral("after ") + dropReason + QStringLiteral(" with no evaluation since");
    if (!lastEvalGood) return QStringLiteral("from an evaluation of no good cycle: ") + notGoodReason;
    QStringList unsafe;
    for (int i = 0; i < kMagnitudes; ++i)
      if (level[i] >= 1 && setup.boxes[i][level[i] - 1]) unsafe << QLatin1String(kMagnitudeNames[i]);
    if (!unsafe.isEmpty() && firstReading)
      return QStringLiteral("while the first reading cycle since the program started is unsafe (%1)").arg(unsafe.join(QStringLiteral(", ")));
    if (!unsafe.isEmpty()) return QStringLiteral("while the last evaluation's readings are unsafe");
    return QStringLiteral("before the SAFE delay has been served since the last unsafe evaluation (%1%2)")
        .arg(lastUnsafeWhy, holdEndedSinceUnsafe ? QStringLiteral(", a hold having ended since") : QString());
  }
  QString describe() const {
    return QStringLiteral("(running %1, hold %2 standing %3, last evaluation %4%5%6, client's SAFE %7)")
        .arg(running).arg(held).arg(standingUnsafe ? "UNSAFE" : "SAFE")
        .arg(!evaluated ? QStringLiteral("none") : lastEvalUnsafe ? QStringLiteral("UNSAFE") : QStringLiteral("SAFE"))
        .arg(lastEvalGood ? QStringLiteral(" over a good cycle") : QStringLiteral(" over no good cycle"))
        .arg(evalDropped ? QStringLiteral(", dropped since") : QString())
        .arg(clientSafe);
  }

  // A failed cycle that forces every reading Unknown: the counts are set so
  // that each implausible error value is Unknown at once; humidity and
  // pressure keep their levels.
  void forceUnknown() {
    level[Cloud] = level[Rain] = level[Day] = level[Wind] = 0;
    cloudCount = rainCount = dayCount = windCount = setup.rs232Unknown + setup.noReading - 1;
  }
};

// The REMOTE's account of its MASTER's time stamps: the stamp last read,
// how many reads in a row found it unchanged, and the age rules. Times are
// wall-clock milliseconds; ages are reckoned in whole seconds, rounded.
struct MasterStampModel {
  enum Verdict { Fresh, Old, Unsure };  // Unsure: within a second of the limit
  std::optional<qint64> lastMs;
  int staleCount = 0;

  // A record read with this stamp.
  void take(qint64 stampMs) {
    if (!lastMs || *lastMs != stampMs) {
      lastMs = stampMs;
      staleCount = 0;
    } else {
      ++staleCount;
    }
  }
  // A read without current data whose last data are too old: the latest
  // reading is taken as a day old.
  void failed(qint64 nowMs) {
    lastMs = nowMs - 86400000;
    staleCount = 0;
  }
  // Whether the last data are within `limit` seconds of now, either way.
  Verdict age(qint64 nowMs, int limit) const {
    if (!lastMs) return Old;
    const double seconds = std::abs(double(nowMs - *lastMs)) / 1000;
    if (std::abs(seconds - limit) < 1) return Unsure;
    return seconds < limit ? Fresh : Old;
  }
  // Old here means stale: the same stamp read ten more times, and five
  // minutes old.
  Verdict stale(qint64 nowMs) const {
    if (!lastMs || staleCount < 10) return Fresh;
    const double seconds = double(nowMs - *lastMs) / 1000;
    if (std::abs(seconds - 300) < 1) return Unsure;
    return seconds >= 300 ? Old : Fresh;
  }
};

}  // namespace vyk::test::oracle
