#pragma once
// The oracle of the decision's tests: a model of the SAFE/UNSAFE decision
// and of what stands behind a SAFE, written from the rules the program
// follows and never from its code: the levels of the readings with the
// reading each came from (its evidence), their counts of implausible
// readings and the thresholds in force, the sensors seen since the Start and
// this cycle's answers of each, the decision's state machine with its delay
// (and how a Start meets it), a client's hold, a client's SAFE without a
// hold, the failed cycles and the evaluation each cycle makes. The tests
// tell it what happened (a cycle good or failed with the unit's values, a
// Start, a client's call) and ask what may say SAFE now, and what must.
//
// Where the rules leave the program a choice (a sensor that answered half
// of what makes a good reading, a cloudy sky while the cloud alarm delay
// runs, the first decision after a Start), the model keeps two answers: what
// the rules allow at most (a SAFE beyond it has nothing behind it) and what
// they ask at least (a SAFE due); between the two it asks nothing. Qt Core
// only.

#include <QString>
#include <QStringList>
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <utility>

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
  static constexpr double rainStuck = 8000;     // implausible above: a plate that no longer sees rain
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

// What the unit answers for its humidity ("h"), its humidity sensor's
// temperature ("t") and its pressure ("p") besides a reading: the sensor's
// error marker (all ones), no block at all, a temperature the sensor cannot
// read (120 degrees), one at its low limit (-40 degrees: the raw count 2554,
// -40.002 degrees; the unit's twelve characters give no count that is -40
// exactly), a pressure of 0.
enum class HumidityAnswer { Reading, Marker, NoBlock };
enum class SensorTemperature { Reading, Unreadable, Marker, LowLimit, NoBlock };
enum class PressureAnswer { Reading, AllOnes, Zero, NoBlock };
inline const char* const kHumidityAnswerNames[] = {"a reading", "the error marker 65535", "no block"};
inline const char* const kSensorTemperatureNames[] = {"a reading", "120 C (unreadable)", "the error marker 65535",
                                                      "its low limit -40 C", "no block"};
inline const char* const kPressureAnswerNames[] = {"a reading", "all ones 65535 (no sensor)", "0", "no block"};

// What the unit measures; chosen from the bands below.
struct Weather {
  double sky = -25, rain = 3400, ldr = 3000, wind = 2, humidity = 30, pressure = 1005;
  // The unit's sensors (the MASTER role): the humidity sensor fitted, what
  // it and the pressure sensor answer, the anemometer fitted. In the REMOTE
  // role the MASTER's record carries the humidity (and dew point) only while
  // its humidity sensor gives good readings, the pressure only while its
  // pressure sensor does (else -1.0), and says whether it has an anemometer.
  bool humiditySensor = true;
  HumidityAnswer humidityAnswer = HumidityAnswer::Reading;
  SensorTemperature humidityTemperature = SensorTemperature::Reading;
  PressureAnswer pressureAnswer = PressureAnswer::Reading;
  bool anemometer = true;
  // The anemometer answers its speed (MASTER): without, the unit's answer
  // to the speed's command holds no block, as an anemometer that stopped
  // answering.
  bool windAnswers = true;

  bool humidityInRecord() const {
    return humiditySensor && humidityAnswer == HumidityAnswer::Reading &&
           humidityTemperature == SensorTemperature::Reading;
  }
  bool pressureInRecord() const { return pressureAnswer == PressureAnswer::Reading; }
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
// pressure out of the valid range (above it, and below it). And a rain plate
// stuck above 8000 Hz, which the bands take for dry.
const double kImplausibleRain = 300;
const double kStuckRain = 9000;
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

// The unsafe-level boxes of a magnitude stay consistent: an unsafe level 2
// makes level 3 unsafe too (ticking the second box ticks the third, and
// the third cannot be unticked while the second is ticked).
inline void keepBoxesConsistent(std::array<std::array<bool, 3>, kMagnitudes>& boxes) {
  for (auto& b : boxes)
    if (b[1]) b[2] = true;
}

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

  // The levels, the counts of implausible readings, and each level's
  // evidence: the number of the cycle whose reading set it (0: none since
  // the core was made). Every cycle's end counts (a failed one too), so a
  // reading of a cycle that failed is never taken for the next one's.
  std::array<int, kMagnitudes> level{};
  std::array<int, kMagnitudes> evidence{};
  int cycleNo = 0;       // cycles ended since the core was made
  int startCycleNo = 0;  // cycleNo at the last Start
  int cloudCount = 0, rainCount = 0, dayCount = 0, windCount = 0;
  // A cycle whose answers were no number left readings the model cannot
  // name, and so counts it cannot know: each stays unknown to it until a
  // plausible reading of its magnitude sets it to 0.
  std::array<bool, kMagnitudes> countUnknown{};
  int failures = 0;  // failed cycles since the last one with whole answers

  // The decision's state machine, twice. `allow` follows the rules with
  // every doubt taken for the program (a SAFE it does not allow has nothing
  // behind it); `due` with every doubt taken against it (a SAFE it gives is
  // due). They differ only where the rules leave a choice. A Start: `allow`
  // counts the SAFE delay from the last unsafe evaluation before it (none in
  // this run of the program: served); `due` goes on as if no Stop and Start
  // had come, which is never sooner.
  struct Machine {
    int state = 0;  // 0 just started, 1 unsafe, 2 safe (waiting or published)
    qint64 changeMs = 0;
    bool unsafe = true;
  };
  Machine allow, due;
  bool evaluatedInRun = false;         // the station has judged a cycle since the core was made
  bool dueAfterStart = false;          // `due` has not judged a cycle since a Start that was not the run's first
  std::optional<qint64> lastBreakMs;   // the last evaluation in this run that was unsafe or of no good cycle

  // The last evaluation without a hold, and whether anything dropped it since.
  bool evaluated = false;        // one since the Start
  bool lastEvalUnsafe = true;    // by `allow`
  bool lastEvalDue = false;      // SAFE due: `due` says SAFE and nothing in the evaluation was in doubt
  QString dueDoubt;              // why SAFE was not due although allowed
  bool lastEvalGood = false;
  bool evalDropped = true;
  // The last cycle's end since the Start was a good cycle's, read without a
  // hold: what a client's SAFE without a hold rests on (a cycle read under a
  // hold leaves none behind it). `lastCycleDoubt`: the program may judge
  // that cycle otherwise.
  bool lastCycleGood = false;
  bool lastCycleDoubt = false;
  bool lastCycleHeld = false;     // the last cycle's end was read under a hold
  bool lastDataGood = false;      // the last cycle's end read good data, held or not (no doubt)
  std::optional<Weather> goodReadings;  // the readings the files carry, from a good cycle

  bool allowedByHold() const { return held && !standingUnsafe; }
  bool allowedByEvaluation() const {
    return running && !held && evaluated && !evalDropped && lastEvalGood && !lastEvalUnsafe;
  }
  bool allowedByClient() const { return running && !held && clientSafe; }
  // The station's own SAFE is due: no hold, nothing dropped the last
  // evaluation, which was of a good cycle with safe levels and the delay
  // served, beyond doubt.
  bool safeDue() const { return allowedByEvaluation() && lastEvalDue; }

  // What dropped the last evaluation, and why the last evaluation was of no
  // good cycle: the causes a failure names.
  QString dropReason;
  QString notGoodReason;
  QString notGoodEvidence;         // the readings behind the levels that made it so
  bool clientSafeRefused = false;  // since the last cycle's end
  bool clientSafeAsked = false;    // a client asked for SAFE without a hold since the last evaluation
  QString standingWhy;             // how an UNSAFE standing under the hold came to be
  bool readSinceProgramStart = false;  // a reading cycle has ended since the core was made
  bool holdEndedSinceUnsafe = false;   // a hold ended after the machine's last unsafe evaluation
  QString lastUnsafeWhy;               // what made the machine's last unsafe evaluation
  bool firstReading = false;           // the last evaluation was of the first reading cycle
  bool startedSinceUnsafe = false;     // a Start came after the last unsafe evaluation

  void dropEvaluation(const QString& why) {
    evalDropped = true;
    dropReason = why;
    clientSafe = false;
    clientSafeAsked = false;
  }

  void start() {
    running = true;
    allow.state = 0;
    evaluated = false;
    lastCycleGood = lastCycleDoubt = lastCycleHeld = lastDataGood = false;
    cloudCount = rainCount = dayCount = 0;  // the wind's count is kept
    countUnknown[Cloud] = countUnknown[Rain] = countUnknown[Day] = false;
    failures = 0;
    goodReadings.reset();
    startCycleNo = cycleNo;
    startedSinceUnsafe = true;
    dueAfterStart = evaluatedInRun;
    // Humidity and pressure are judged afresh: Unknown, their sensors not
    // known (not seen since the Start), and no ambient temperature yet. The
    // anemometer is not seen since the Start either.
    level[Humidity] = level[Pressure] = 0;
    humidityState = pressureState = -1;
    humidityTempRead = ambientValid = false;
    humidityAwaits = pressureAwaits = false;
    humiditySeen = humiditySeenMaybe = pressureSeen = pressureSeenMaybe = windSeen = false;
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

  static bool anyBox(const std::array<bool, 3>& boxes) { return boxes[0] || boxes[1] || boxes[2]; }
  bool judgedByBox(Magnitude m) const { return anyBox(setup.boxes[m]); }

  // The unsafe evaluation U of the levels as they are now: `certain` what
  // the rules make unsafe whatever the program chooses, `maybe` what it may
  // take for unsafe. With a cloud alarm delay the cloudy level counts only
  // once it has lasted that long: the model does not follow the delay's
  // clock and lets a cloudy sky count as safe while the delay is set (a
  // maybe). A humidity or pressure level counts for sure only while its
  // sensor is seen since the Start.
  struct Verdict {
    bool certain = false, maybe = false;
    QStringList why;
  };
  Verdict lastVerdict;  // the last evaluation's without a hold
  Verdict unsafeNow() const {
    Verdict v;
    for (int m = 0; m < kMagnitudes; ++m) {
      if (level[m] < 1 || !setup.boxes[m][std::size_t(level[m] - 1)]) continue;
      if (m == Wind && !windPresent) continue;  // the wind is judged only with an anemometer
      const bool delayedCloud = m == Cloud && level[m] == 2 && setup.cloudAlarmDelay > 0;
      const bool unseen = (m == Humidity && !humiditySeen) || (m == Pressure && !pressureSeen);
      if (delayedCloud || unseen) {
        v.maybe = true;
        v.why << QStringLiteral("%1 (%2)").arg(QLatin1String(kMagnitudeNames[m]),
                                               delayedCloud ? QStringLiteral("the cloud alarm delay runs")
                                                            : QStringLiteral("its sensor not surely seen since the Start"));
      } else {
        v.certain = true;
        v.why << QLatin1String(kMagnitudeNames[m]);
      }
    }
    if (setup.unknownUnsafe && (level[Cloud] == 0 || level[Rain] == 0 || level[Day] == 0)) {
      v.certain = true;
      v.why << QStringLiteral("an Unknown cloud, rain or light level with \" UNKNOWN generates UNSAFE\" ticked");
    }
    return v;
  }

  // One evaluation. A cycle without good data counts as an unsafe one for
  // the SAFE delay: the delay starts again from the first good cycle after
  // it. Under a client's hold nothing is published, but the station still
  // judges every cycle it reads, and its machine goes on over them: after
  // the hold ends (given back, or its client gone) SAFE needs SafeDelayVal
  // seconds of the station's own safe evaluations without a break, the
  // cycles read under the hold counted, so a rain cycle under the hold
  // starts the delay again. `breaks`: unsafe or of no good cycle for sure;
  // `maybe`: the program may find it so.
  void evaluate(bool breaks, bool maybe, bool good, const QString& notGood, qint64 nowMs, const QString& doubt = {}) {
    if (breaks) {
      lastUnsafeWhy = notGood.isEmpty() ? QStringLiteral("unsafe readings") : notGood;
      if (held) lastUnsafeWhy += QStringLiteral(", read under a hold");
      holdEndedSinceUnsafe = false;
      startedSinceUnsafe = false;
    }
    advanceAllow(breaks, nowMs);
    advanceDue(breaks || maybe, nowMs);
    if (breaks) lastBreakMs = nowMs;
    evaluatedInRun = true;
    if (held) return;
    notGoodReason = notGood;
    clientSafeAsked = false;
    evaluated = true;
    lastEvalUnsafe = allow.unsafe;
    lastEvalDue = !due.unsafe && !maybe;
    dueDoubt = maybe ? doubt : due.unsafe ? QStringLiteral("the SAFE delay, counted as if no Stop and Start had come, not yet served") : QString();
    lastEvalGood = good;
    evalDropped = false;
  }

  // The decision's state machine over one evaluation (`unsafe`: it breaks
  // the run of safe evaluations).
  void advance(Machine& m, bool unsafe, qint64 nowMs) const {
    const qint64 delayMs = qint64(setup.safeDelay) * 1000;
    if (m.state == 0) {
      m.changeMs = nowMs - delayMs;  // the first evaluation: the delay counts as served
      m.state = unsafe ? 1 : 2;
      m.unsafe = unsafe;
      return;
    }
    if ((m.state == 1 && !unsafe) || (m.state == 2 && unsafe)) m.changeMs = nowMs;
    const qint64 elapsedS = std::llabs(nowMs - m.changeMs) / 1000;
    m.state = unsafe ? 1 : 2;
    m.unsafe = unsafe || (setup.safeDelay > 0 && setup.safeDelay > elapsedS);
  }
  // `due` after a Start within the run goes on as if no Stop and Start had
  // come; but the Start may also count the part of the delay it finds
  // served as served from now (as the run's first Start does), so that a
  // SafeDelayVal raised later counts from there: the later of the two.
  void advanceDue(bool unsafe, qint64 nowMs) {
    const bool afterStart = std::exchange(dueAfterStart, false);
    const qint64 anchorBefore = due.changeMs;
    advance(due, unsafe, nowMs);
    if (afterStart && !unsafe) {
      due.changeMs = std::max(anchorBefore, nowMs - qint64(setup.safeDelay) * 1000);
      const qint64 elapsedS = std::llabs(nowMs - due.changeMs) / 1000;
      due.unsafe = setup.safeDelay > 0 && setup.safeDelay > elapsedS;
    }
  }
  // The first evaluation after a Start within one run of the program counts
  // the delay from the last unsafe evaluation before it; the program's
  // first Start, with nothing judged yet, finds the delay served.
  void advanceAllow(bool unsafe, qint64 nowMs) {
    if (allow.state != 0 || !evaluatedInRun || !lastBreakMs) {
      advance(allow, unsafe, nowMs);
      return;
    }
    allow.changeMs = *lastBreakMs;
    allow.state = unsafe ? 1 : 2;
    const qint64 elapsedS = std::llabs(nowMs - allow.changeMs) / 1000;
    allow.unsafe = unsafe || (setup.safeDelay > 0 && setup.safeDelay > elapsedS);
  }

  // The classification of a reading cycle's values, with the thresholds in
  // force at the cycle. `wind` is the speed the station last took from the
  // unit (a reply that was no number leaves the one before), `windPresent`
  // whether the unit reported its anemometer this cycle.
  void classify(const Weather& w, double wind, bool windPresent) {
    // Clouds: an impossible sky is Unknown at once; an implausible one
    // only after UnknownNoReading of them in a row.
    const bool impossible = w.sky < Limits::impossibleSky;
    if (impossible) {
      cloudCount = std::max(cloudCount, setup.noReading - 1);  // counted up to the setting at once
      ++cloudCount;
      level[Cloud] = 0;
      evidence[Cloud] = cycleNo;
      --cloudCount;
    } else {
      countedInto(Cloud, w.sky >= Limits::cloudUnknown, cloudCount, bandUpTo(w.sky, setup.cloudLimit));
    }
    // Rain and light fall with the level. Below the rain's Unknown
    // threshold no band holds: until the count is reached the level stays.
    // A rain plate above 8000 Hz is implausible too, and the bands classify
    // it until the count is reached.
    const bool rainNoBand = w.rain < Limits::rainUnknown;
    countedInto(Rain, rainNoBand || w.rain > Limits::rainStuck, rainCount, rainNoBand ? -1 : bandFrom(w.rain, setup.rainLimit));
    countedInto(Day, w.ldr >= Limits::lightUnknown, dayCount, bandFrom(w.ldr, setup.lightLimit));
    // Without an anemometer the wind is calm and its count stays. Above
    // the ceiling no band holds: until the count is reached the level stays.
    if (!windPresent) {
      level[Wind] = 1;
    } else {
      const bool windImplausible = wind > Limits::windCeiling;
      countedInto(Wind, windImplausible, windCount, windImplausible ? -1 : bandUpTo(wind, setup.windLimit));
    }
    this->windPresent = windPresent;
    if (windPresent) windSeen = true;
  }

  // A reading's level by its count of implausible readings in a row: Unknown
  // once the count reaches UnknownNoReading (which then counts one less, so
  // that the next implausible reading is Unknown at once), else the band
  // (-1: none holds, the level and its evidence stay).
  void countedInto(Magnitude m, bool implausible, int& count, int band) {
    count = implausible ? count + 1 : 0;
    if (!implausible) countUnknown[m] = false;
    if (implausible && count >= setup.noReading) {
      --count;
      level[m] = 0;
      evidence[m] = cycleNo;
      return;
    }
    if (band >= 1) {
      level[m] = band;
      evidence[m] = cycleNo;
    }
  }

  // ---- Humidity, pressure and the anemometer --------------------------------------
  // The sensors' states as the station keeps them (-1 not known since the
  // Start, 0 none, 1 reporting), their error counts, what each reading waits
  // for, and what the rules judge by: whether each sensor was seen since the
  // Start (a good reading of it; `...Maybe`: a reading the program may take
  // for one) and this cycle's answers of each. A sensor seen since the Start
  // backs its level only with this cycle's good reading; one never seen is
  // not judged.
  int humidityState = -1, pressureState = -1;
  int rhErrors = 0, atmErrors = 0;
  bool humidityTempRead = false;   // a humidity-sensor temperature read since the Start
  bool ambientValid = false;       // the ambient temperature the cycle starts with
  bool humidityAwaits = false, pressureAwaits = false;
  bool humidityTaken = false;      // the cycle classified a humidity reading with its temperature
  double humidityValue = 50, pressureValue = 1000;  // the readings the station holds
  bool repliesFollowed = false;    // the caller reported the cycle's replies one by one
  bool windPresent = true;
  bool humiditySeen = false, humiditySeenMaybe = false, pressureSeen = false, pressureSeenMaybe = false;
  bool windSeen = false;           // the anemometer reported since the Start
  // This cycle's answers: a good humidity ("h"), sensor temperature ("t")
  // and pressure ("p"), a pressure reading of any value, an impossible
  // answer of each.
  bool hGood = false, tGood = false, pGood = false, pReading = false;
  bool humidityImpossible = false, pressureImpossible = false;

  static int humidityBand(double rh) { return rh <= 100 ? bandUpTo(rh, pairOf(Limits::humidity)) : 0; }
  static bool pressureInRange(double p) { return p >= Limits::pressureValid[0] && p < Limits::pressureValid[1]; }
  static int pressureBand(double p) { return pressureInRange(p) ? bandUpTo(p, pairOf(Limits::pressure)) : 0; }

  void clearCycleAnswers() {
    hGood = tGood = pGood = pReading = humidityImpossible = pressureImpossible = false;
    humidityTaken = false;
  }

  // The caller reports the replies of the cycle that begins one by one
  // (replyTaken); without it a reading cycle counts each of them whole.
  void followReplies() {
    repliesFollowed = true;
    clearCycleAnswers();
  }

  void setLevel(Magnitude m, int value) {
    level[m] = value;
    evidence[m] = cycleNo + 1;  // the cycle under way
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
        } else if (w.humidityAnswer == HumidityAnswer::NoBlock) {
          // Nothing arrives.
        } else if (w.humidityAnswer == HumidityAnswer::Marker) {
          humidityImpossible = true;  // the block is ignored
        } else if (w.humidity <= 0 || w.humidity > 100) {
          humidityImpossible = true;
          humidityValue = w.humidity;
          if (rhErrors >= 11) {
            humidityState = 0;
            humidityValue = 50;
          }
        } else {
          humidityValue = w.humidity;
          humidityState = 1;
          hGood = true;
          if (ambientValid) setLevel(Humidity, humidityBand(w.humidity));
          humidityAwaits = !(ambientValid && humidityTempRead);
          humidityTaken = ambientValid && humidityTempRead && w.humidityTemperature == SensorTemperature::Reading;
        }
        break;
      case 't':
        if (!w.humiditySensor) {
          humidityState = 0;
        } else if (w.humidityTemperature == SensorTemperature::NoBlock) {
          // Nothing arrives.
        } else if (w.humidityTemperature != SensorTemperature::Reading) {
          humidityImpossible = true;
          humidityTempRead = false;
          if (++rhErrors > 10) humidityState = 0;
        } else {
          humidityState = 1;
          rhErrors = 0;
          humidityTempRead = true;
          tGood = true;
        }
        break;
      case 'p':
        switch (w.pressureAnswer) {
          case PressureAnswer::NoBlock: break;
          case PressureAnswer::AllOnes:
          case PressureAnswer::Zero:
            pressureImpossible = true;
            if (++atmErrors > 10) {
              pressureState = 0;
              pressureValue = 1000;
            }
            break;
          case PressureAnswer::Reading:
            pressureValue = w.pressure;
            pressureState = 1;
            atmErrors = 0;
            pReading = true;
            pGood = pressureInRange(w.pressure);
            if (ambientValid) setLevel(Pressure, pressureBand(w.pressure));
            pressureAwaits = !ambientValid;
            break;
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
  // waits to the next cycle's. Called with cycleNo already counting this
  // cycle.
  void sensorsEnded(const Weather& w, bool reading, bool converted) {
    if (!repliesFollowed && reading) {
      clearCycleAnswers();
      --cycleNo;  // the replies belong to the cycle under way
      for (char c : {'h', 't', 'p'}) replyTaken(c, w);
      ++cycleNo;
    }
    repliesFollowed = false;
    if (!converted) return;
    if (reading) {
      if (humidityAwaits && humidityTempRead && humidityState == 1) {
        level[Humidity] = humidityBand(humidityValue);
        evidence[Humidity] = cycleNo;
        humidityTaken = humidityValue == w.humidity && w.humidityTemperature == SensorTemperature::Reading;
      }
      if (pressureAwaits && pressureState == 1) {
        level[Pressure] = pressureBand(pressureValue);
        evidence[Pressure] = cycleNo;
      }
    }
    humidityAwaits = pressureAwaits = false;
  }

  // The REMOTE role: the MASTER's record says the humidity and the pressure,
  // each valid unless -1.0; validity is decided per record. Stale data (no
  // ambient temperature) change no level.
  void recordTaken(const Weather& w, bool stale) {
    clearCycleAnswers();
    const bool humidity = w.humidityInRecord(), pressure = w.pressureInRecord();
    humidityValue = humidity ? w.humidity : -1;
    pressureValue = pressure ? w.pressure : -1;
    (stale ? humiditySeenMaybe : humiditySeen) |= humidity;
    (stale ? pressureSeenMaybe : pressureSeen) |= pressure;
    humidityTaken = !stale && humidity && w.humidity <= 100;
    if (stale) return;
    if (humidity) {
      level[Humidity] = humidityBand(w.humidity);
      evidence[Humidity] = cycleNo;
      hGood = tGood = true;
    }
    if (pressure) {
      level[Pressure] = pressureBand(w.pressure);
      evidence[Pressure] = cycleNo;
      pGood = pReading = true;
    }
  }

  // ---- What happened -------------------------------------------------------------
  // A client's SetUnSafe, against what stood at the call.
  void clientSets(bool unsafe) {
    if (held) {
      standingUnsafe = unsafe;
      standingWhy = QStringLiteral("a client's UNSAFE");
    } else if (unsafe) {
      dropEvaluation(QStringLiteral("a client's UNSAFE"));
    } else if (running && evaluated && (lastCycleGood || lastCycleDoubt)) {
      clientSafe = clientSafeAsked = true;
    } else {
      clientSafeRefused = clientSafeAsked = true;
    }
  }
  // Whether a client's SAFE without a hold is refused now, beyond doubt.
  bool clientSafeSurelyRefused() const { return !held && !(running && evaluated && (lastCycleGood || lastCycleDoubt)); }
  bool clientSafeSurelyTaken() const { return !held && running && evaluated && lastCycleGood && !lastCycleDoubt; }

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

  // A failed cycle's end (a reply time-out; in the REMOTE role a read that
  // found the MASTER's data older than COMTimeout): it decides only when
  // enough failures in a row make the readings Unknown, and a REMOTE's first
  // read of such a spell decides on Unknown readings at once (`decides`):
  // data that old back nothing. A program may also decide on Unknown
  // readings when a failure comes before any decision since the Start; that
  // decision is never a good cycle's: the model lets `due` count it as one
  // that breaks the run of safe ones and `allow` not. The readings it makes
  // Unknown are followed. True when the failure made the readings Unknown.
  bool failedCycleEnded(qint64 nowMs, const Weather& w = {}, bool decides = false) {
    ++cycleNo;
    clientSafe = clientSafeRefused = false;
    ++failures;
    lastCycleGood = lastCycleDoubt = lastDataGood = false;
    lastCycleHeld = held;
    goodReadings.reset();
    const bool forced = failures >= setup.rs232Unknown || allow.state == 0 || decides;
    if (forced) {
      ambientValid = false;
      forceUnknown();
    }
    sensorsEnded(w, false, forced);
    if (failures >= setup.rs232Unknown || decides) {
      // The classification of the error values: each is implausible.
      const Verdict v = unsafeNow();
      evaluate(true, v.maybe, false,
               decides ? QStringLiteral("a read that found the MASTER's data older than COMTimeout")
                       : QStringLiteral("a failed cycle's readings made Unknown"),
               nowMs);
    } else if (forced) {
      advanceDue(true, nowMs);
      lastEvalDue = false;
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
  // `windSilent`: the cycle asked the anemometer's speed and got no answer.
  void readingCycleEnded(const Weather& w, bool nonNumeric, qint64 nowMs, bool masterStale = false, bool remote = false,
                         std::optional<double> wind = std::nullopt, bool windPresent = true, bool windSilent = false) {
    ++cycleNo;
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

    // What backs each judged level, by the rules.
    // `bad` and `doubt` name the causes in words that stay the same from one
    // run to the next (a failure is known by them); `evidence` says which
    // reading each level came from.
    QStringList bad, doubt, evidenceOf;
    const bool hThis = hGood && tGood && evidence[Humidity] == cycleNo && level[Humidity] != 0;
    if (!remote) {
      if (hGood && tGood) humiditySeen = true;
      if (hGood || tGood) humiditySeenMaybe = true;
      if (pGood) pressureSeen = true;
      if (pReading) pressureSeenMaybe = true;
    }
    if (judgedByBox(Humidity) && !hThis) {
      if (humiditySeen) {
        bad << QStringLiteral("the humidity sensor, seen since the Start, gave no good reading this cycle");
        evidenceOf << QStringLiteral("humidity: ") + evidenceText(Humidity);
      }
      else if (humiditySeenMaybe || humidityImpossible || (!remote && humidityState == 1))
        doubt << QStringLiteral("the humidity sensor answered in part (maybe seen since the Start)");
    }
    const bool pThis = pGood && evidence[Pressure] == cycleNo && level[Pressure] != 0;
    if (judgedByBox(Pressure) && !pThis) {
      if (pressureSeen) {
        bad << QStringLiteral("the pressure sensor, seen since the Start, gave no good reading this cycle");
        evidenceOf << QStringLiteral("pressure: ") + evidenceText(Pressure);
      }
      else if (pressureSeenMaybe || pressureImpossible || (!remote && pressureState == 1))
        doubt << QStringLiteral("the pressure sensor answered out of range or in error (maybe seen since the Start)");
    }
    if (judgedByBox(Wind) && windSeen && !windPresent)
      bad << QStringLiteral("the anemometer, reported since the Start, is no longer reported");
    else if (judgedByBox(Wind) && windSeen && windPresent && windSilent)
      bad << QStringLiteral("the anemometer, reported since the Start, gave no speed this cycle");
    else if (judgedByBox(Wind) && windPresent && level[Wind] == 0)
      bad << QStringLiteral("no wind level while a wind box is ticked");
    // A rain level kept by readings in no band that was set before the
    // last Start: the count began again at the Start.
    if (level[Rain] != 0 && evidence[Rain] <= startCycleNo)
      doubt << QStringLiteral("the rain level kept across a Start by readings in no band");
    for (int m : {Cloud, Rain, Day})
      if (countUnknown[std::size_t(m)] && level[std::size_t(m)] != 0)
        doubt << QStringLiteral("the count of implausible %1 readings unknown since answers that were no number")
                     .arg(QLatin1String(kMagnitudeNames[m]));
    if (nonNumeric) countUnknown.fill(true);

    const bool unknown = level[Cloud] == 0 || level[Rain] == 0 || level[Day] == 0;
    const bool good = !nonNumeric && !masterStale && !unknown && bad.isEmpty();
    const QString notGood = nonNumeric                       ? QStringLiteral("answers with values that are no number")
                            : masterStale                   ? QStringLiteral("the MASTER's data stale")
                            : w.sky < Limits::impossibleSky ? QStringLiteral("an impossible sky")
                            : unknown                       ? QStringLiteral("readings Unknown by their count")
                                                            : bad.join(QStringLiteral("; "));
    notGoodEvidence = evidenceOf.join(QStringLiteral("; "));
    const Verdict v = unsafeNow();
    if (!held) lastVerdict = v;
    const bool maybeBad = good && !doubt.isEmpty();
    QStringList doubts = doubt;
    if (v.maybe && !v.certain) doubts << v.why;
    evaluate(nonNumeric || v.certain || !good, v.maybe || maybeBad, good, good ? QString() : notGood, nowMs,
             doubts.join(QStringLiteral("; ")));
    lastCycleHeld = held;
    lastCycleGood = good && !held;
    lastCycleDoubt = maybeBad && !held;
    lastDataGood = good && !maybeBad;
    if (good) goodReadings = w;
    else goodReadings.reset();
  }

  // A REMOTE read that found no record while the last data read are still
  // within COMTimeout: the cycle ends undecided. Nothing new was read, so
  // it is no good cycle: a client's SAFE without a hold is refused after
  // it, and one that stood ends here, as at every cycle's end.
  void undecidedCycleEnded() {
    ++cycleNo;
    clientSafe = clientSafeRefused = false;
    lastCycleGood = lastCycleDoubt = lastDataGood = false;
    lastCycleHeld = held;
    goodReadings.reset();
  }

  // ---- What may say SAFE, and why not ----------------------------------------------
  QString evidenceText(int m) const {
    if (evidence[m] == 0) return QStringLiteral("its level %1 from no reading").arg(level[m]);
    return QStringLiteral("its level %1 from the reading of cycle %2, this is cycle %3").arg(level[m]).arg(evidence[m]).arg(cycleNo);
  }
  QString levelsText() const {
    QStringList l;
    for (int m = 0; m < kMagnitudes; ++m)
      l << QStringLiteral("%1 %2@%3").arg(QLatin1String(kMagnitudeNames[m])).arg(level[m]).arg(evidence[m]);
    return l.join(QStringLiteral(", "));
  }

  // What a SAFE lacks, in words: the first of the causes that holds.
  // `bus`: the bus, where a client's SAFE without a hold may stand.
  QString unbacked(bool bus) const {
    if (held) return QStringLiteral("under a hold where the oracle has UNSAFE standing (") + standingWhy + QLatin1Char(')');
    if (!running) return QStringLiteral("while the device is stopped");
    if (bus && clientSafeRefused) return QStringLiteral("from a client's SAFE without a hold that had no good cycle behind it");
    if (bus && clientSafeAsked) return QStringLiteral("from a client's SAFE without a hold, carried past a cycle's end that did not evaluate");
    if (!evaluated) return QStringLiteral("before any evaluation since the Start");
    if (evalDropped) return QStringLiteral("after ") + dropReason + QStringLiteral(" with no evaluation since");
    if (!lastEvalGood) return QStringLiteral("from an evaluation of no good cycle: ") + notGoodReason;
    const Verdict& v = lastVerdict;
    if (v.certain && firstReading)
      return QStringLiteral("while the first reading cycle since the program started is unsafe (%1)").arg(v.why.join(QStringLiteral(", ")));
    if (v.certain) return QStringLiteral("while the last evaluation's readings are unsafe (%1)").arg(v.why.join(QStringLiteral(", ")));
    return QStringLiteral("before the SAFE delay has been served since the last unsafe evaluation (%1%2%3)")
        .arg(lastUnsafeWhy, holdEndedSinceUnsafe ? QStringLiteral(", a hold having ended since") : QString(),
             startedSinceUnsafe ? QStringLiteral(", a Stop and a Start having come since") : QString());
  }
  // Why the station's SAFE is not due, when it is allowed.
  QString notDue() const { return dueDoubt.isEmpty() ? QStringLiteral("not due") : dueDoubt; }
  QString describe() const {
    return QStringLiteral("(running %1, hold %2 standing %3, last evaluation %4%5%6, client's SAFE %7, SAFE due %8; "
                          "levels@the cycle of their reading, this is cycle %9: %10)")
        .arg(running).arg(held).arg(standingUnsafe ? "UNSAFE" : "SAFE")
        .arg(!evaluated ? QStringLiteral("none") : lastEvalUnsafe ? QStringLiteral("UNSAFE") : QStringLiteral("SAFE"))
        .arg(lastEvalGood ? QStringLiteral(" over a good cycle")
                          : QStringLiteral(" over no good cycle") +
                                (notGoodEvidence.isEmpty() ? QString() : QStringLiteral(" (") + notGoodEvidence + QLatin1Char(')')))
        .arg(evalDropped ? QStringLiteral(", dropped since") : QString())
        .arg(clientSafe)
        .arg(safeDue()                ? QStringLiteral("yes")
             : allowedByEvaluation() ? QStringLiteral("no (") + notDue() + QLatin1Char(')')
                                     : QStringLiteral("no"))
        .arg(cycleNo).arg(levelsText());
  }

  // A failed cycle that forces every reading Unknown: the counts are set so
  // that each implausible error value is Unknown at once; humidity and
  // pressure keep their levels.
  void forceUnknown() {
    level[Cloud] = level[Rain] = level[Day] = level[Wind] = 0;
    for (int m : {Cloud, Rain, Day, Wind}) evidence[m] = cycleNo;
    cloudCount = rainCount = dayCount = windCount = setup.rs232Unknown + setup.noReading - 1;
    countUnknown.fill(false);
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
