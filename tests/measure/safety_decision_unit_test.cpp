#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <vector>

#include "measure/safety_decision.h"

using namespace vyk;

namespace vyk {
void PrintTo(ClientDecision d, std::ostream* os) {
  switch (d) {
    case ClientDecision::Held: *os << "Held"; return;
    case ClientDecision::UntilNextDecision: *os << "UntilNextDecision"; return;
    case ClientDecision::SafeRefused: *os << "SafeRefused"; return;
  }
}
}  // namespace vyk

namespace {

// One running MASTER installation with a fake clock in seconds, the wall
// clock going with it. After each evaluation the harness repaints the
// indicator as the window does.
const QDateTime kWallAtZero(QDate(2024, 3, 5), QTime(0, 0));

struct Harness {
  SafetyDecision state;
  CarryOutMemory carried;
  SafetyInputs in;
  double nowS = 100000;

  SafetyTime now() const { return {nowS * 1000.0, wallAt(nowS)}; }
  static QDateTime wallAt(double s) { return kWallAtZero.addMSecs(static_cast<qint64>(s * 1000.0)); }

  Harness() {
    in.IsRunning = true;
    in.GoodCycle = true;
    in.Vyk_CloudCondition = 1;
    in.Vyk_RainCondition = 1;
    in.Vyk_WindCondition = 1;
    in.Vyk_DayCondition = 1;
    in.Vyk_HumidityCondition = 1;
    in.Vyk_PressureCondition = 1;
    start();
  }
  void start() {
    state.resetForStart(now());
    carried.ShownColour = kColourGrey;
  }
  SafetyOutputs eval(double advanceS = 0) {
    nowS += advanceS;
    return nextDecision(state, carried, in, now());
  }
};

bool hasLine(const SafetyOutputs& out, const QString& line) { return out.debugLines.contains(line); }

AlarmBox box(const char* tag) { return AlarmBox{true, QString::fromLatin1(tag)}; }

}  // namespace

TEST(SafetyDecision, FirstEvaluationAfterStartDecidesAtOnceAndRunsTheScript) {
  struct Row {
    bool rainUnsafe;
    double delay;
    bool wantUnsafe;
    const char* line;
  } rows[] = {
      {false, 0, false, "Just started, setting SAFE"},
      {false, 300, false, "Just started, setting SAFE"},  // the delay counts as served
      {true, 0, true, "Just started, setting UNSAFE"},
      {true, 300, true, "Just started, setting UNSAFE"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.line);
    Harness h;
    h.in.SafeDelayVal = r.delay;
    h.in.CheckRain = {false, false, true};
    h.in.Vyk_RainCondition = r.rainUnsafe ? 3 : 1;
    const SafetyOutputs out = h.eval();
    EXPECT_EQ(h.state.Value_Unsafe, r.wantUnsafe);
    EXPECT_EQ(h.state.SafetyState, r.wantUnsafe ? SafetyPhase::Unsafe : SafetyPhase::Safe);
    EXPECT_TRUE(hasLine(out, QString::fromLatin1(r.line)));
    EXPECT_TRUE(out.SafetyStateChanged);  // the indicator was grey
    EXPECT_TRUE(out.runScript);
    EXPECT_EQ(h.state.SafeDelayWait, 0);

    const SafetyOutputs again = h.eval(60);
    EXPECT_FALSE(again.runScript);
    EXPECT_EQ(h.state.Value_Unsafe, r.wantUnsafe);
  }
}

// A Start within one run of the program does not serve the SAFE delay: it
// counts from the latest unsafe evaluation before the Stop (a cycle without
// good data counting as one). The first evaluation after the Start says SAFE
// at once only when that was the delay ago or more, or when this run of the
// program has judged nothing unsafe; otherwise it says how long SAFE is
// delayed. Evaluations every 5 s from the Start on, the sky dry unless said.
TEST(SafetyDecision, AStartWithinARunDoesNotServeTheSafeDelay) {
  enum Kind { Rain, Dry, NoGoodData, Stop, Start };
  struct Step {
    double atS;
    Kind kind;
  };
  struct Row {
    const char* what;
    double delay;
    std::vector<Step> steps;   // up to the Start
    const char* firstLine;     // the first evaluation after the Start says
    double firstSafeAtS;       // the first SAFE of the evaluations after it
  } rows[] = {
      {"rain until 45 s, Stop and Start at 50 s", 60,
       {{0, Rain}, {15, Rain}, {30, Rain}, {45, Rain}, {50, Stop}, {50, Start}}, "SAFE condition delayed by 50 s", 105},
      {"rain until 45 s, a dry cycle before the Stop", 60,
       {{30, Rain}, {45, Rain}, {48, Dry}, {50, Stop}, {55, Start}}, "SAFE condition delayed by 45 s", 105},
      {"a cycle without good data before the Stop counts as unsafe", 60,
       {{0, Dry}, {20, NoGoodData}, {30, Stop}, {31, Start}}, "SAFE condition delayed by 44 s", 80},
      {"the rain the delay ago before the Start", 60,
       {{0, Rain}, {10, Dry}, {50, Stop}, {60, Start}}, "Just started, setting SAFE", 65},
      {"nothing unsafe in this run of the program", 60,
       {{0, Dry}, {10, Dry}, {20, Stop}, {21, Start}}, "Just started, setting SAFE", 26},
      {"two Starts in a row: the second does not serve the delay either", 60,
       {{40, Rain}, {45, Stop}, {46, Start}, {50, Dry}, {55, Stop}, {56, Start}}, "SAFE condition delayed by 39 s", 100},
      {"no SAFE delay", 0, {{0, Rain}, {45, Rain}, {50, Stop}, {50, Start}}, "Just started, setting SAFE", 55},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Harness h;
    const double t0 = h.nowS;
    h.in.SafeDelayVal = r.delay;
    h.in.CheckRain = {false, false, true};
    double startedAt = 0;
    for (const Step& step : r.steps) {
      h.nowS = t0 + step.atS;
      switch (step.kind) {
        case Rain:
        case Dry:
        case NoGoodData:
          h.in.Vyk_RainCondition = step.kind == Rain ? 3 : 1;
          h.in.GoodCycle = step.kind != NoGoodData;
          h.eval();
          h.in.GoodCycle = true;
          break;
        case Stop:
          h.state.resetForStop(h.now());
          h.carried.ShownColour = kColourGrey;
          break;
        case Start:
          h.start();
          startedAt = step.atS;
          break;
      }
    }
    h.in.Vyk_RainCondition = 1;
    bool first = true;
    for (double at = startedAt + 5; at < r.firstSafeAtS; at += 5) {
      h.nowS = t0 + at;
      const SafetyOutputs out = h.eval();
      if (first) {
        EXPECT_TRUE(hasLine(out, QString::fromLatin1(r.firstLine))) << out.debugLines.join(QLatin1String("; ")).toStdString();
      }
      first = false;
      EXPECT_TRUE(h.state.Value_Unsafe) << "at " << at << " s";
      EXPECT_FALSE(safeGate(h.state, true).busSafe) << "at " << at << " s";
      EXPECT_EQ(out.relayCommand, QStringLiteral("H")) << "at " << at << " s";
      EXPECT_FALSE(out.runScript && !out.scriptUnsafe) << "the SAFE script at " << at << " s";
    }
    h.nowS = t0 + r.firstSafeAtS;
    const SafetyOutputs out = h.eval();
    if (first) {
      EXPECT_TRUE(hasLine(out, QString::fromLatin1(r.firstLine))) << out.debugLines.join(QLatin1String("; ")).toStdString();
    }
    EXPECT_FALSE(h.state.Value_Unsafe) << "at " << r.firstSafeAtS << " s";
    EXPECT_EQ(out.relayCommand, QStringLiteral("G"));
    EXPECT_TRUE(out.runScript);
    EXPECT_FALSE(out.scriptUnsafe);
  }
}

// Nothing is SAFE before the first decision, neither after the program
// starts nor after a Start: a client reading the decision then must not open
// a roof on a sky nobody has judged yet.
TEST(SafetyDecision, UnsafeUntilTheFirstDecisionAfterProgramStartAndAfterStart) {
  EXPECT_TRUE(SafetyDecision{}.Value_Unsafe);
  Harness h;  // a sky that is safe in every magnitude
  EXPECT_TRUE(h.state.Value_Unsafe);
  h.eval();
  ASSERT_FALSE(h.state.Value_Unsafe);
  h.start();
  EXPECT_TRUE(h.state.Value_Unsafe);
  h.eval(60);
  EXPECT_FALSE(h.state.Value_Unsafe) << "the first decision after Start is SAFE at once";
}

// A client that holds the decision keeps its own through a Start.
TEST(SafetyDecision, StartKeepsTheDecisionOfAClientInControl) {
  Harness h;
  applyHold(h.state, true, 0, h.in.IsRunning);
  setClientDecision(h.state, false, h.in.IsRunning);
  h.start();
  EXPECT_FALSE(h.state.Value_Unsafe);
}

TEST(SafetyDecision, WithoutDelayTheDecisionFollowsEachEvaluation) {
  Harness h;
  h.in.CheckRain = {false, true, false};
  h.eval();
  const int rain[] = {2, 1, 2, 2, 1};
  for (int level : rain) {
    h.in.Vyk_RainCondition = level;
    const bool wasUnsafe = h.state.Value_Unsafe;
    const SafetyOutputs out = h.eval(60);
    const bool unsafe = level == 2;
    EXPECT_EQ(h.state.Value_Unsafe, unsafe);
    EXPECT_EQ(h.state.SafeDelayWait, 0);
    ASSERT_TRUE(out.SafeDelayMsg.has_value());
    EXPECT_TRUE(out.SafeDelayMsg->isEmpty());
    EXPECT_EQ(out.runScript, wasUnsafe != unsafe);
    if (wasUnsafe != unsafe) {
      EXPECT_TRUE(hasLine(out, unsafe ? QStringLiteral("Setting UNSAFE") : QStringLiteral("Setting SAFE")));
    }
  }
}

// The time the outputs show as the latest change: Start, then each change
// between safe and unsafe evaluations, whatever is published.
TEST(SafetyDecision, LastSafetyChangeIsTheTimeOfTheLatestChange) {
  Harness h;
  EXPECT_EQ(h.state.LastSafetyChange, Harness::wallAt(100000));
  h.in.SafeDelayVal = 300;
  h.in.CheckRain = {false, false, true};
  struct Step {
    const char* what;
    long rainLevel;
    double changedAtS;
  } steps[] = {
      {"first after Start: SAFE, the delay counted as served", 1, 100010 - 300},
      {"UNSAFE", 3, 100020},
      {"still UNSAFE", 3, 100020},
      {"safe: the wait starts, UNSAFE still published", 1, 100040},
      {"unsafe within the wait", 3, 100050},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    h.in.Vyk_RainCondition = step.rainLevel;
    h.eval(10);
    EXPECT_EQ(h.state.LastSafetyChange, Harness::wallAt(step.changedAtS));
  }
}

TEST(SafetyDecision, SafeOnlyAfterTheDelayOfUnbrokenSafety) {
  Harness h;
  h.in.SafeDelayVal = 300;
  h.in.CheckRain = {false, false, true};
  h.in.Vyk_RainCondition = 3;
  h.eval();
  EXPECT_TRUE(h.state.Value_Unsafe);

  h.in.Vyk_RainCondition = 1;
  const long countdown[] = {300, 240, 180, 120, 60};
  bool first = true;
  for (long wait : countdown) {
    const SafetyOutputs out = h.eval(60);
    EXPECT_TRUE(h.state.Value_Unsafe);
    EXPECT_EQ(h.state.SafetyState, SafetyPhase::Safe);
    EXPECT_EQ(h.state.SafeDelayWait, wait);
    const QString msg = QStringLiteral("SAFE condition delayed by %1 s").arg(wait);
    EXPECT_EQ(out.SafeDelayMsg.value_or(QString()), msg);
    EXPECT_TRUE(hasLine(out, msg));
    EXPECT_EQ(hasLine(out, QStringLiteral("Safety condition changed")), first);
    EXPECT_FALSE(out.runScript);
    first = false;
  }
  const SafetyOutputs safe = h.eval(60);
  EXPECT_FALSE(h.state.Value_Unsafe);
  EXPECT_EQ(h.state.SafeDelayWait, 0);
  EXPECT_TRUE(hasLine(safe, QStringLiteral("Setting SAFE after delay")));
  EXPECT_TRUE(safe.runScript);
  EXPECT_TRUE(safe.SafeDelayMsg.value_or(QStringLiteral("x")).isEmpty());

  // An unsafe evaluation turns UNSAFE at once and restarts the wait.
  h.in.Vyk_RainCondition = 3;
  const SafetyOutputs unsafe = h.eval(60);
  EXPECT_TRUE(h.state.Value_Unsafe);
  EXPECT_TRUE(hasLine(unsafe, QStringLiteral("Setting UNSAFE")));
  EXPECT_TRUE(unsafe.runScript);
  h.in.Vyk_RainCondition = 1;
  h.eval(60);
  EXPECT_EQ(h.state.SafeDelayWait, 300);
  // A brief unsafe spell during the wait starts it again.
  h.eval(120);
  EXPECT_EQ(h.state.SafeDelayWait, 180);
  h.in.Vyk_RainCondition = 3;
  h.eval(60);
  h.in.Vyk_RainCondition = 1;
  h.eval(60);
  EXPECT_EQ(h.state.SafeDelayWait, 300);
}

TEST(SafetyDecision, CloudAlarmDelayHoldsBackTheCloudyLevel) {
  Harness h;
  h.in.CheckCloud = {false, true, false};
  h.in.CloudAlarmDelay = 600;
  h.in.Vyk_CloudCondition = 1;
  h.eval();
  EXPECT_FALSE(h.state.Value_Unsafe);

  h.in.Vyk_CloudCondition = 2;  // clear turning cloudy
  for (int t = 0; t < 10; ++t) {
    const SafetyOutputs out = h.eval(60);
    if (h.nowS - 100060 < 600) {
      EXPECT_FALSE(h.state.Value_Unsafe) << t;
      EXPECT_EQ(h.state.Vyk_CloudSafe, SafeCondSafe);
      EXPECT_TRUE(hasLine(out, QStringLiteral("Clouds detected but delayed as configured")));
      EXPECT_EQ(out.debugLines.count(QStringLiteral("Clouds detected but delayed as configured")), 1);
      EXPECT_EQ(out.statusNotice.value_or(QString()), QStringLiteral("Cloud Alarm Delay 600s"));
    } else {
      EXPECT_TRUE(h.state.Value_Unsafe) << t;
      EXPECT_EQ(h.state.Vyk_CloudSafe, SafeCondUnsafe);
      EXPECT_TRUE(hasLine(out, QStringLiteral("Detected unsafe by clouds")));
      EXPECT_FALSE(out.statusNotice.has_value());
    }
  }

  // Overcast turning cloudy counts at once.
  h.in.Vyk_CloudCondition = 3;
  h.eval(60);
  h.in.Vyk_CloudCondition = 2;
  h.eval(60);
  EXPECT_TRUE(h.state.Value_Unsafe);
  EXPECT_EQ(h.state.Vyk_CloudSafe, SafeCondUnsafe);

  // An Unknown level in between neither restarts nor resets the wait.
  h.in.Vyk_CloudCondition = 1;
  h.eval(60);
  h.in.Vyk_CloudCondition = 2;
  h.eval(60);  // wait starts
  EXPECT_FALSE(h.state.Value_Unsafe);
  h.in.Vyk_CloudCondition = 0;
  h.eval(300);
  h.in.Vyk_CloudCondition = 2;
  h.eval(300);  // 600 s since the wait began
  EXPECT_TRUE(h.state.Value_Unsafe);
}

TEST(SafetyDecision, CloudySkyRightAfterStartCountsAtOnce) {
  Harness h;
  h.in.CheckCloud = {false, true, false};
  h.in.CloudAlarmDelay = 600;
  h.in.Vyk_CloudCondition = 2;
  const SafetyOutputs out = h.eval();
  EXPECT_TRUE(h.state.Value_Unsafe);
  EXPECT_FALSE(hasLine(out, QStringLiteral("Clouds detected but delayed as configured")));
}

TEST(SafetyDecision, UnknownLevels) {
  struct Row {
    const char* name;
    long SafetyInputs::*level;
    long SafetyDecision::*safe;
    bool unknownUnsafe;
    bool wantUnsafe;
    long wantSafe;
    const char* line;  // expected debug line, or nullptr
  } rows[] = {
      {"cloud, ticked", &SafetyInputs::Vyk_CloudCondition, &SafetyDecision::Vyk_CloudSafe, true, true, 0,
       "Detected unsafe by unknown from IR sensor"},
      {"cloud, unticked", &SafetyInputs::Vyk_CloudCondition, &SafetyDecision::Vyk_CloudSafe, false, false, 0, nullptr},
      {"rain, ticked", &SafetyInputs::Vyk_RainCondition, &SafetyDecision::Vyk_RainSafe, true, true, 0,
       "Detected unsafe by unknown from rain sensor"},
      {"rain, unticked", &SafetyInputs::Vyk_RainCondition, &SafetyDecision::Vyk_RainSafe, false, false, 0, nullptr},
      {"light, ticked", &SafetyInputs::Vyk_DayCondition, &SafetyDecision::Vyk_DaySafe, true, true, 0,
       "Detected unsafe by unknown from light sensor"},
      {"light, unticked", &SafetyInputs::Vyk_DayCondition, &SafetyDecision::Vyk_DaySafe, false, false, 0, nullptr},
      {"wind", &SafetyInputs::Vyk_WindCondition, &SafetyDecision::Vyk_WindSafe, true, false, 1, nullptr},
      {"humidity", &SafetyInputs::Vyk_HumidityCondition, &SafetyDecision::Vyk_HumiditySafe, true, false, 1, nullptr},
      {"pressure", &SafetyInputs::Vyk_PressureCondition, &SafetyDecision::Vyk_PressureSafe, true, false, 1, nullptr},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Harness h;
    h.in.IsWindPresent = true;
    // Every level box ticked except level 1's, so only an Unknown level can matter.
    h.in.CheckCloud = h.in.CheckRain = h.in.CheckWind = h.in.CheckDay = {false, true, true};
    h.in.CheckHumidity = h.in.CheckPressure = {false, true, true};
    h.in.UnKnownUnsafe = r.unknownUnsafe;
    h.in.*r.level = 0;
    const SafetyOutputs out = h.eval();
    EXPECT_EQ(h.state.Value_Unsafe, r.wantUnsafe);
    EXPECT_EQ(h.state.*r.safe, r.wantSafe);
    if (r.line) {
      EXPECT_TRUE(hasLine(out, QString::fromLatin1(r.line)));
    }
  }
}

TEST(SafetyDecision, EachMagnitudeMakesUnsafeThroughItsTickedLevel) {
  struct Row {
    LevelBoxes SafetyInputs::*boxes;
    long SafetyInputs::*level;
    long SafetyDecision::*safe;
    const char* line;
  } rows[] = {
      {&SafetyInputs::CheckCloud, &SafetyInputs::Vyk_CloudCondition, &SafetyDecision::Vyk_CloudSafe,
       "Detected unsafe by clouds"},
      {&SafetyInputs::CheckRain, &SafetyInputs::Vyk_RainCondition, &SafetyDecision::Vyk_RainSafe,
       "Detected unsafe by rain"},
      {&SafetyInputs::CheckWind, &SafetyInputs::Vyk_WindCondition, &SafetyDecision::Vyk_WindSafe,
       "Detected unsafe by wind"},
      {&SafetyInputs::CheckDay, &SafetyInputs::Vyk_DayCondition, &SafetyDecision::Vyk_DaySafe,
       "Detected unsafe by light"},
      {&SafetyInputs::CheckHumidity, &SafetyInputs::Vyk_HumidityCondition, &SafetyDecision::Vyk_HumiditySafe,
       "Detected unsafe by Humidity"},
      {&SafetyInputs::CheckPressure, &SafetyInputs::Vyk_PressureCondition, &SafetyDecision::Vyk_PressureSafe,
       "Detected unsafe by Pressure"},
  };
  for (const Row& r : rows) {
    for (int element = 0; element < 3; ++element) {
      for (long level = 1; level <= 3; ++level) {
        SCOPED_TRACE(QStringLiteral("%1 box %2 level %3").arg(QLatin1String(r.line)).arg(element).arg(level).toStdString());
        Harness h;
        h.in.IsWindPresent = true;
        LevelBoxes boxes{};
        boxes[static_cast<std::size_t>(element)] = true;
        h.in.*r.boxes = boxes;
        h.in.*r.level = level;
        const SafetyOutputs out = h.eval();
        const bool unsafe = level == element + 1;
        EXPECT_EQ(h.state.Value_Unsafe, unsafe);
        EXPECT_EQ(h.state.*r.safe, unsafe ? SafeCondUnsafe : SafeCondSafe);
        EXPECT_EQ(hasLine(out, QString::fromLatin1(r.line)), unsafe);
      }
    }
  }
}

TEST(SafetyDecision, WithoutAnemometerWindIsNeitherJudgedNorAlarmed) {
  Harness h;
  h.in.IsWindPresent = true;
  h.in.CheckWind = {false, false, true};
  h.in.AlarmWind[2] = box("/s/wind.wav");
  h.in.Vyk_WindCondition = 3;
  SafetyOutputs out = h.eval();
  EXPECT_EQ(h.state.Vyk_WindSafe, SafeCondUnsafe);
  EXPECT_EQ(out.sound, SoundAction::Start);
  EXPECT_EQ(h.carried.alarm.SoundingAlarmCode, QStringLiteral("W2"));

  h.in.IsWindPresent = false;
  h.in.CheckRain = {false, false, true};
  h.in.Vyk_RainCondition = 3;  // keeps the state UNSAFE
  h.in.Vyk_WindCondition = 1;
  out = h.eval(60);
  EXPECT_EQ(h.state.Vyk_WindSafe, SafeCondUnsafe);  // keeps its earlier value
  EXPECT_EQ(h.carried.alarm.SoundingAlarmCode, QStringLiteral("W2"));  // not released
  EXPECT_EQ(out.sound, SoundAction::None);
  EXPECT_FALSE(hasLine(out, QStringLiteral("Detected unsafe by wind")));

  // A fresh start without anemometer: a wind level never picks a wind alarm.
  Harness g;
  g.in.IsWindPresent = false;
  g.in.CheckWind = {false, false, true};
  g.in.AlarmWind[2] = box("/s/wind.wav");
  g.in.Vyk_WindCondition = 3;
  out = g.eval();
  EXPECT_FALSE(g.state.Value_Unsafe);
  EXPECT_EQ(g.state.Vyk_WindSafe, SafeCondUnknown);
  EXPECT_NE(out.sound, SoundAction::Start);
}

TEST(SafetyDecision, AlarmPriorityAndRelease) {
  Harness h;
  h.in.CheckCloud = {false, false, true};
  h.in.CheckRain = {false, true, false};
  h.in.AlarmCloud[2] = box("/s/cloud.wav|repeat");
  h.in.AlarmRain[1] = box("/s/rain.wav");
  h.in.Vyk_CloudCondition = 3;
  h.in.Vyk_RainCondition = 2;

  SafetyOutputs out = h.eval();
  EXPECT_EQ(out.sound, SoundAction::Start);
  EXPECT_EQ(out.soundRef, QStringLiteral("/s/cloud.wav|repeat"));
  EXPECT_EQ(h.carried.alarm.SoundingAlarmCode, QStringLiteral("C2"));

  out = h.eval(60);  // still the same alarm: no restart
  EXPECT_EQ(out.sound, SoundAction::None);

  h.in.AlarmCloud[2].ticked = false;  // the cloud alarm is switched off
  out = h.eval(60);
  EXPECT_EQ(out.sound, SoundAction::Start);
  EXPECT_EQ(out.soundRef, QStringLiteral("/s/rain.wav"));
  EXPECT_EQ(h.carried.alarm.SoundingAlarmCode, QStringLiteral("R1"));

  // Rain stops while clouds keep it UNSAFE, and no alarm is left: silence.
  h.in.Vyk_RainCondition = 1;
  out = h.eval(60);
  EXPECT_TRUE(h.state.Value_Unsafe);
  EXPECT_EQ(out.sound, SoundAction::Stop);
  EXPECT_TRUE(h.carried.alarm.SoundingAlarmCode.isEmpty());

  // SAFE stops the sound and forgets the alarm.
  h.in.Vyk_CloudCondition = 1;
  out = h.eval(60);
  EXPECT_FALSE(h.state.Value_Unsafe);
  EXPECT_EQ(out.sound, SoundAction::Stop);
}

TEST(SafetyDecision, AlarmNeedsItsUnsafeLevelBoxTicked) {
  Harness h;
  h.in.CheckRain = {false, false, true};
  h.in.CheckDay = {false, false, false};
  h.in.AlarmDay[0] = box("/s/light.wav");
  h.in.Vyk_RainCondition = 3;
  h.in.Vyk_DayCondition = 1;
  const SafetyOutputs out = h.eval();
  EXPECT_TRUE(h.state.Value_Unsafe);
  EXPECT_EQ(out.sound, SoundAction::Stop);
}

TEST(SafetyDecision, DelayedCloudAlarmFollowsTheDelayAndDoesNotRestartEachCycle) {
  Harness h;
  h.in.CloudAlarmDelay = 600;
  h.in.CheckCloud = {false, true, false};
  h.in.CheckRain = {false, false, true};
  h.in.AlarmCloud[1] = box("/s/cloud.wav|repeat");
  h.in.AlarmRain[2] = box("/s/rain.wav|repeat");
  h.in.Vyk_CloudCondition = 1;
  h.in.Vyk_RainCondition = 3;
  SafetyOutputs out = h.eval();
  EXPECT_EQ(h.carried.alarm.SoundingAlarmCode, QStringLiteral("R2"));

  h.in.Vyk_CloudCondition = 2;  // cloudy from clear: delayed
  int starts = 0;
  for (int t = 0; t < 10; ++t) {  // 0 to 540 s of cloud, within the delay
    out = h.eval(60);
    EXPECT_TRUE(h.state.Value_Unsafe);
    if (out.sound == SoundAction::Start) ++starts;
    EXPECT_EQ(h.carried.alarm.SoundingAlarmCode, QStringLiteral("R2"));
  }
  EXPECT_EQ(starts, 0);  // the rain alarm keeps sounding, nothing restarts

  out = h.eval(60);  // 600 s: the cloudy level counts, its alarm comes first
  EXPECT_EQ(out.sound, SoundAction::Start);
  EXPECT_EQ(out.soundRef, QStringLiteral("/s/cloud.wav|repeat"));
  EXPECT_EQ(h.carried.alarm.SoundingAlarmCode, QStringLiteral("C1"));
  out = h.eval(60);
  EXPECT_EQ(out.sound, SoundAction::None);
}

TEST(SafetyDecision, SuspendAndChooserWindow) {
  struct Row {
    const char* name;
    bool suspend;
    bool chooser;
    SoundAction onUnsafe;
    SoundAction onSafe;
  } rows[] = {
      {"normal", false, false, SoundAction::Start, SoundAction::Stop},
      {"suspended", true, false, SoundAction::Stop, SoundAction::Stop},
      {"chooser open", false, true, SoundAction::None, SoundAction::None},
      {"both", true, true, SoundAction::None, SoundAction::None},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    Harness h;
    h.in.CheckRain = {false, false, true};
    h.in.AlarmRain[2] = box("/s/rain.wav");
    h.in.SuspendSoundAlarm = r.suspend;
    h.in.AlarmWindowON = r.chooser;
    h.in.Vyk_RainCondition = 3;
    EXPECT_EQ(h.eval().sound, r.onUnsafe);
    h.in.Vyk_RainCondition = 1;
    EXPECT_EQ(h.eval(60).sound, r.onSafe);
  }
}

TEST(SafetyDecision, UnsuspendingSoundsTheChosenAlarmAgain) {
  Harness h;
  h.in.CheckRain = {false, false, true};
  h.in.AlarmRain[2] = box("/s/rain.wav");
  h.in.Vyk_RainCondition = 3;
  EXPECT_EQ(h.eval().sound, SoundAction::Start);
  // Stop Alarm keeps the code: no restart while the same alarm stays chosen.
  EXPECT_EQ(h.eval(60).sound, SoundAction::None);
  // Ticking suspend stops the sound; nothing starts while it is ticked.
  EXPECT_TRUE(suspendSoundAlarmClicked(h.carried.alarm, true));
  h.in.SuspendSoundAlarm = true;
  EXPECT_NE(h.eval(60).sound, SoundAction::Start);
  // Unticking it empties the code; the next evaluation sounds again.
  EXPECT_FALSE(suspendSoundAlarmClicked(h.carried.alarm, false));
  h.in.SuspendSoundAlarm = false;
  EXPECT_EQ(h.eval(60).sound, SoundAction::Start);
}

TEST(SafetyDecision, CommunicationAlarmIsNotStoppedByTheDecision) {
  Harness h;
  h.carried.alarm.CommAlarmSounding = true;
  h.in.CheckRain = {false, false, true};
  h.in.Vyk_RainCondition = 3;
  EXPECT_EQ(h.eval().sound, SoundAction::None);
  h.in.Vyk_RainCondition = 1;
  EXPECT_EQ(h.eval(60).sound, SoundAction::None);
}

TEST(SafetyDecision, HumidityHasNoAlarm) {
  Harness h;
  h.in.CheckHumidity = {false, false, true};
  h.in.Vyk_HumidityCondition = 3;
  h.in.AlarmRain[2] = box("/s/rain.wav");
  const SafetyOutputs out = h.eval();
  EXPECT_TRUE(h.state.Value_Unsafe);
  EXPECT_TRUE(hasLine(out, QStringLiteral("Detected unsafe by Humidity")));
  EXPECT_NE(out.sound, SoundAction::Start);
}

TEST(SafetyDecision, RelayCommandsByRoleAndRelayMode) {
  struct Row {
    bool running, master, enabled;
    const char* whenUnsafe;
    const char* whenSafe;
  } rows[] = {
      {true, true, true, "H", "G"},
      {true, true, false, "", ""},
      {true, false, true, "", ""},
      {false, true, true, "", ""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.running << r.master << r.enabled);
    Harness h;
    h.in.IsRunning = r.running;
    h.in.masterRole = r.master;
    h.in.relayEnabled = r.enabled;
    h.in.CheckRain = {false, false, true};
    h.in.Vyk_RainCondition = 3;
    SafetyOutputs out;
    for (int i = 0; i < 2; ++i) {  // in every such cycle
      out = h.eval(60);
      EXPECT_EQ(out.relayCommand, QString::fromLatin1(r.whenUnsafe));
    }
    if (*r.whenUnsafe) {
      EXPECT_EQ(out.Value_Switch, 2);
    }
    h.in.Vyk_RainCondition = 1;
    for (int i = 0; i < 2; ++i) {
      out = h.eval(60);
      EXPECT_EQ(out.relayCommand, QString::fromLatin1(r.whenSafe));
    }
    if (*r.whenSafe) {
      EXPECT_EQ(out.Value_Switch, 1);
    }
  }
}

TEST(SafetyDecision, SetSwitchOnlyWhenTheDecisionDoesNotDriveTheRelay) {
  struct Row {
    long value;
    bool running, master, enabled;
    const char* command;
    long valueSwitch;
  } rows[] = {
      {2, true, true, false, "H", 2}, {1, true, true, false, "G", 1}, {0, true, true, false, "G", 1},
      {2, true, true, true, "", 0},   {2, false, true, false, "", 0}, {2, true, false, false, "", 0},
  };
  for (const Row& r : rows) {
    const RelayCommand relay = relayCommandFor(r.value, r.running, r.master, r.enabled);
    EXPECT_EQ(relay.command, QString::fromLatin1(r.command));
    EXPECT_EQ(relay.Value_Switch, r.valueSwitch);
  }
}

// Under a hold nothing of a cycle is published; the cycle is judged for the
// SAFE delay's count only, and the machine goes on from that judgement.
TEST(SafetyDecision, ClientInControlFreezesWhatIsPublished) {
  Harness h;
  h.in.SafeDelayVal = 300;
  h.in.CheckRain = {false, false, true};
  h.in.Vyk_RainCondition = 3;
  h.eval();
  applyHold(h.state, true, 0, h.in.IsRunning);
  h.in.Vyk_RainCondition = 1;
  const SafetyDecision before = h.state;
  const SafetyOutputs out = h.eval(60);
  EXPECT_FALSE(out.evaluated);
  EXPECT_TRUE(out.relayCommand.isEmpty());
  EXPECT_EQ(out.sound, SoundAction::None);
  EXPECT_FALSE(out.runScript);
  EXPECT_TRUE(out.debugLines.isEmpty());
  EXPECT_FALSE(out.SafeDelayMsg.has_value());
  EXPECT_EQ(h.state.Vyk_RainSafe, before.Vyk_RainSafe);
  EXPECT_EQ(h.state.SafeDelayWait, before.SafeDelayWait);
  EXPECT_EQ(h.state.SafetyState, SafetyPhase::Safe) << "the held dry cycle judged safe";
  EXPECT_EQ(h.state.LastSafetyChange, Harness::wallAt(h.nowS)) << "the delay counts from the held dry cycle";
  EXPECT_TRUE(h.state.Value_Unsafe);
  // Released: goes on from the state the held cycle left, its 60 s counted.
  applyHold(h.state, false, 0, h.in.IsRunning);
  EXPECT_TRUE(h.eval(60).evaluated);
  EXPECT_EQ(h.state.SafeDelayWait, 240);
}

// A client's hold belongs to the object that last took it: when that object
// goes, the decision is UNSAFE at once and the next evaluation goes on from
// the state the machine had when the hold began; when another object goes,
// nothing changes.
TEST(SafetyDecision, AHoldEndsWithTheObjectThatLastTookIt) {
  struct Row {
    const char* what;
    std::vector<quint64> takers;  // in order; 0: a caller that is no object
    quint64 gone;
    bool ends;
  } rows[] = {
      {"the holder goes", {7}, 7, true},
      {"another object goes", {7}, 8, false},
      {"the first of two holders goes", {7, 8}, 7, false},
      {"the last of two holders goes", {7, 8}, 8, true},
      {"a caller that is no object took it last", {7, 0}, 7, false},
      {"no object at all", {0}, 0, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Harness h;
    h.in.SafeDelayVal = 300;
    h.in.CheckRain = {false, false, true};
    h.in.CheckCloud = {false, false, true};
    h.eval();
    ASSERT_FALSE(h.state.Value_Unsafe);
    for (quint64 taker : r.takers) applyHold(h.state, true, taker, h.in.IsRunning);
    setClientDecision(h.state, false, h.in.IsRunning);
    // Overcast and raining: only the hold keeps SAFE standing.
    h.in.Vyk_CloudCondition = 3;
    h.in.Vyk_RainCondition = 3;
    EXPECT_FALSE(h.eval(60).evaluated);
    EXPECT_EQ(holderGone(h.state, r.gone), r.ends);
    EXPECT_EQ(h.state.LocalControl, !r.ends);
    EXPECT_EQ(h.state.Value_Unsafe, r.ends);
    if (!r.ends) continue;
    EXPECT_EQ(h.state.SafetyState, SafetyPhase::Unsafe) << "the state the cycle judged under the hold left";
    EXPECT_EQ(h.state.LocalControlHolder, 0u);
    EXPECT_FALSE(holderGone(h.state, r.gone)) << "ended once only";
    SafetyOutputs out = h.eval(60);
    EXPECT_TRUE(out.evaluated);
    EXPECT_TRUE(h.state.Value_Unsafe);
    EXPECT_FALSE(hasLine(out, QStringLiteral("Safety condition changed"))) << "the held cycle made the change";
    EXPECT_FALSE(hasLine(out, QStringLiteral("Just started, setting UNSAFE")));
  }
}

TEST(SafetyDecision, NotRunningDecidesButNeitherSoundsNorRunsScripts) {
  Harness h;
  h.in.IsRunning = false;
  h.in.CheckRain = {false, false, true};
  h.in.AlarmRain[2] = box("/s/rain.wav");
  h.in.Vyk_RainCondition = 3;
  const SafetyOutputs out = h.eval();
  EXPECT_TRUE(h.state.Value_Unsafe);
  EXPECT_FALSE(out.runScript);
  EXPECT_EQ(out.sound, SoundAction::None);
  EXPECT_FALSE(unsafeDisplay(false, true).has_value());
}

TEST(SafetyDecision, DisplayAndNotices) {
  EXPECT_EQ(unsafeDisplay(true, true)->caption, QStringLiteral("Unsafe"));
  EXPECT_EQ(unsafeDisplay(true, true)->colour, 255);
  EXPECT_EQ(unsafeDisplay(true, false)->caption, QStringLiteral("Safe"));
  EXPECT_EQ(unsafeDisplay(true, false)->colour, 65280);
  EXPECT_EQ(cloudAlarmDelayNotice(1).value_or(QString()), QStringLiteral("Cloud Alarm Delay 1s"));
  EXPECT_FALSE(cloudAlarmDelayNotice(0).has_value());
  EXPECT_FALSE(cloudAlarmDelayNotice(-5).has_value());
}

// Where the decision stands when a client calls: the device running or
// stopped, and a decision made since the last Start or not. The sky is wet
// (UNSAFE) in every case, so only a client's value can make SAFE.
enum class Moment { RunningBeforeFirstDecision, RunningDecided, StoppedAfterAStop, StoppedWhileDecided };

const char* momentName(Moment m) {
  switch (m) {
    case Moment::RunningBeforeFirstDecision: return "running, before the first decision since the Start";
    case Moment::RunningDecided: return "running, decided since the Start";
    case Moment::StoppedAfterAStop: return "stopped by a Stop after decisions";
    case Moment::StoppedWhileDecided: break;
  }
  return "no longer running, the last decision not yet reset";
}

// A running installation brought to the moment, with an UNSAFE decision or
// none, UNSAFE published.
void bringTo(Harness& h, Moment m) {
  h.in.CheckRain = {false, false, true};
  h.in.Vyk_RainCondition = 3;
  if (m != Moment::RunningBeforeFirstDecision) h.eval();
  if (m == Moment::StoppedAfterAStop) {
    h.in.IsRunning = false;
    h.state.resetForStop(h.now());
  }
  if (m == Moment::StoppedWhileDecided) h.in.IsRunning = false;
  ASSERT_TRUE(h.state.Value_Unsafe);
}

// SetUnSafe: a holder's value always stands; without a hold UNSAFE is always
// taken, and SAFE only while the device runs and a decision stands behind
// it, which the next decision replaces. Stopped, or before the first
// decision since a Start, no decision would ever replace a SAFE: it is
// refused and UNSAFE stays.
TEST(SafetyDecision, AClientsValueWithoutAHoldCountsOnlyWhileADecisionStandsBehindIt) {
  struct Row {
    Moment moment;
    bool holder;
    bool unsafe;
    bool wantUnsafe;
    ClientDecision want;
  } rows[] = {
      {Moment::RunningBeforeFirstDecision, false, false, true, ClientDecision::SafeRefused},
      {Moment::RunningBeforeFirstDecision, false, true, true, ClientDecision::UntilNextDecision},
      {Moment::RunningBeforeFirstDecision, true, false, false, ClientDecision::Held},
      {Moment::RunningBeforeFirstDecision, true, true, true, ClientDecision::Held},
      {Moment::RunningDecided, false, false, false, ClientDecision::UntilNextDecision},
      {Moment::RunningDecided, false, true, true, ClientDecision::UntilNextDecision},
      {Moment::RunningDecided, true, false, false, ClientDecision::Held},
      {Moment::RunningDecided, true, true, true, ClientDecision::Held},
      {Moment::StoppedAfterAStop, false, false, true, ClientDecision::SafeRefused},
      {Moment::StoppedAfterAStop, false, true, true, ClientDecision::UntilNextDecision},
      {Moment::StoppedAfterAStop, true, false, false, ClientDecision::Held},
      {Moment::StoppedAfterAStop, true, true, true, ClientDecision::Held},
      {Moment::StoppedWhileDecided, false, false, true, ClientDecision::SafeRefused},
      {Moment::StoppedWhileDecided, false, true, true, ClientDecision::UntilNextDecision},
      {Moment::StoppedWhileDecided, true, false, false, ClientDecision::Held},
      {Moment::StoppedWhileDecided, true, true, true, ClientDecision::Held},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << momentName(r.moment) << (r.holder ? ", a client holds" : ", no hold")
                                    << ", SetUnSafe(" << r.unsafe << ")");
    Harness h;
    ASSERT_NO_FATAL_FAILURE(bringTo(h, r.moment));
    if (r.holder) applyHold(h.state, true, 7, h.in.IsRunning);
    EXPECT_EQ(setClientDecision(h.state, r.unsafe, h.in.IsRunning), r.want);
    EXPECT_EQ(h.state.Value_Unsafe, r.wantUnsafe);
    EXPECT_EQ(decisionStands(h.state, h.in.IsRunning), r.moment == Moment::RunningDecided);
  }
}

// A client's SAFE taken while a decision stands lasts until the next
// decision, which replaces it.
TEST(SafetyDecision, TheNextDecisionReplacesAClientsSafeWithoutAHold) {
  Harness h;
  ASSERT_NO_FATAL_FAILURE(bringTo(h, Moment::RunningDecided));
  ASSERT_EQ(setClientDecision(h.state, false, true), ClientDecision::UntilNextDecision);
  ASSERT_FALSE(h.state.Value_Unsafe);
  EXPECT_TRUE(h.eval(60).evaluated);
  EXPECT_TRUE(h.state.Value_Unsafe);
}

// A hold given back: while a decision stands the client's value stays until
// the next decision, but nothing stands behind its SAFE any more, so every
// output says UNSAFE; while stopped or before the first decision since the
// Start (also when the hold spanned the first cycle, which then decided
// nothing) no decision follows, so the decision is UNSAFE at once.
TEST(SafetyDecision, AHoldGivenBackLeavesNoSafeWithoutADecisionBehindIt) {
  struct Row {
    Moment moment;
    bool heldThroughACycle;  // the hold was taken before a cycle ran under it
    bool wantUnsafe;
  } rows[] = {
      {Moment::RunningBeforeFirstDecision, false, true},
      {Moment::RunningBeforeFirstDecision, true, true},
      {Moment::RunningDecided, false, false},
      {Moment::RunningDecided, true, false},
      {Moment::StoppedAfterAStop, false, true},
      {Moment::StoppedWhileDecided, false, true},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << momentName(r.moment) << (r.heldThroughACycle ? ", held through a cycle" : ""));
    Harness h;
    ASSERT_NO_FATAL_FAILURE(bringTo(h, r.moment));
    applyHold(h.state, true, 7, h.in.IsRunning);
    ASSERT_EQ(setClientDecision(h.state, false, h.in.IsRunning), ClientDecision::Held);
    if (r.heldThroughACycle) {
      EXPECT_FALSE(h.eval(60).evaluated);
    }
    EXPECT_FALSE(applyHold(h.state, false, 0, h.in.IsRunning));
    EXPECT_FALSE(h.state.LocalControl);
    EXPECT_EQ(h.state.Value_Unsafe, r.wantUnsafe);
    const SafeGate gate = safeGate(h.state, h.in.IsRunning);
    EXPECT_FALSE(gate.busSafe || gate.filesSafe || gate.relaySafe);
  }
}

// The gate: each output says SAFE only with something behind it. The files,
// the relay and the scripts of a stopped device say UNSAFE whatever a client
// holds; a client's SAFE without a hold is the bus's alone.
TEST(SafeGate, EachOutputSaysSafeOnlyWithSomethingBehindIt) {
  const auto rainNow = [](Harness& h, bool rain) { h.in.Vyk_RainCondition = rain ? 3 : 1; };
  struct Row {
    const char* what;
    std::function<void(Harness&)> bring;
    bool bus, files, relay;
    SafeBacking behind;
  } rows[] = {
      {"the station's SAFE over a good cycle", [](Harness& h) { h.eval(); }, true, true, true, SafeBacking::Evaluation},
      {"the station's SAFE, read while stopped",
       [](Harness& h) {
         h.eval();
         h.in.IsRunning = false;
       },
       false, false, false, SafeBacking::None},
      {"the station's SAFE over a cycle without good data",
       [](Harness& h) {
         h.in.GoodCycle = false;
         h.eval();
       },
       false, false, false, SafeBacking::None},
      {"a holder's SAFE",
       [&](Harness& h) {
         rainNow(h, true);
         h.eval();
         applyHold(h.state, true, 7, true);
         setClientDecision(h.state, false, true);
       },
       true, true, false, SafeBacking::Hold},
      {"a holder's SAFE while stopped",
       [](Harness& h) {
         h.eval();
         h.in.IsRunning = false;
         h.state.resetForStop(h.now());
         applyHold(h.state, true, 7, false);
         setClientDecision(h.state, false, false);
       },
       true, false, false, SafeBacking::Hold},
      {"a holder's UNSAFE over the station's SAFE",
       [](Harness& h) {
         h.eval();
         applyHold(h.state, true, 7, true);
         setClientDecision(h.state, true, true);
       },
       false, false, false, SafeBacking::None},
      {"a client's SAFE over the station's UNSAFE",
       [&](Harness& h) {
         rainNow(h, true);
         h.eval();
         setClientDecision(h.state, false, true);
       },
       true, false, false, SafeBacking::Client},
      {"a client's SAFE over the station's SAFE",
       [](Harness& h) {
         h.eval();
         setClientDecision(h.state, false, true);
       },
       true, true, true, SafeBacking::Client},
      {"a holder's SAFE given back",
       [](Harness& h) {
         h.eval();
         applyHold(h.state, true, 7, true);
         setClientDecision(h.state, false, true);
         applyHold(h.state, false, 7, true);
       },
       false, false, false, SafeBacking::None},
      {"a SAFE nobody stands behind",
       [](Harness& h) {
         h.eval();
         h.state.Backing = SafeBacking::None;
       },
       false, false, false, SafeBacking::None},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Harness h;
    h.in.CheckRain = {false, false, true};
    r.bring(h);
    const SafeGate gate = safeGate(h.state, h.in.IsRunning);
    EXPECT_EQ(gate.busSafe, r.bus);
    EXPECT_EQ(gate.filesSafe, r.files);
    EXPECT_EQ(gate.relaySafe, r.relay);
    EXPECT_EQ(gate.behind, r.behind);
    EXPECT_EQ(decisionDisplayOf(h.state, h.in.IsRunning, h.carried.ShownColour).value_or(UnsafeDisplay{}).caption,
              h.in.IsRunning ? QString::fromLatin1(r.bus ? "Safe" : "Unsafe") : QString());
  }
}

// An evaluation over a cycle without good data judges nothing safe, with a
// line saying why: no SAFE, and the SAFE delay counts only from the first
// good cycle after it, as after an unsafe sky.
TEST(SafetyDecision, ACycleWithoutGoodDataPublishesNoSafeAndRestartsTheDelay) {
  Harness h;
  h.in.SafeDelayVal = 120;
  h.eval();
  ASSERT_FALSE(h.state.Value_Unsafe);
  h.in.GoodCycle = false;
  for (double t : {60, 60, 60}) {
    const SafetyOutputs out = h.eval(t);
    EXPECT_TRUE(h.state.Value_Unsafe);
    EXPECT_EQ(out.relayCommand, QStringLiteral("H"));
    EXPECT_TRUE(hasLine(out, QStringLiteral("SAFE not published: the cycle had no good data")));
  }
  EXPECT_EQ(h.state.SafetyState, SafetyPhase::Unsafe);
  h.in.GoodCycle = true;
  for (double t : {60, 60}) {
    EXPECT_EQ(h.eval(t).relayCommand, QStringLiteral("H"));
    EXPECT_TRUE(h.state.Value_Unsafe) << "within the delay after the first good cycle";
  }
  const SafetyOutputs good = h.eval(60);
  EXPECT_FALSE(h.state.Value_Unsafe);
  EXPECT_EQ(good.relayCommand, QStringLiteral("G"));
  EXPECT_TRUE(good.runScript);
}

// A client's SAFE without a hold stands only on a good latest cycle, on the
// bus alone, until the next cycle's end, whether that cycle decides or fails:
// a failing link never carries it into the files.
TEST(SafetyDecision, AClientsSafeWithoutAHoldNeedsAGoodLastCycleAndEndsWithTheNextCycle) {
  struct Row {
    const char* what;
    bool goodEvaluation;    // the standing UNSAFE was decided over a good cycle
    bool failedSince;       // a cycle has failed since, without a decision
    ClientDecision want;
  } rows[] = {
      {"on a good cycle", true, false, ClientDecision::UntilNextDecision},
      {"after a failed cycle", true, true, ClientDecision::SafeRefused},
      {"on a cycle without good data", false, false, ClientDecision::SafeRefused},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Harness h;
    h.in.CheckCloud = {false, false, true};
    h.in.Vyk_CloudCondition = 3;  // overcast: UNSAFE
    h.in.GoodCycle = r.goodEvaluation;
    h.eval();
    if (r.failedSince) cycleEndedUndecided(h.state);
    EXPECT_EQ(setClientDecision(h.state, false, true), r.want);
    SafeGate gate = safeGate(h.state, true);
    EXPECT_EQ(gate.busSafe, r.want == ClientDecision::UntilNextDecision);
    EXPECT_FALSE(gate.filesSafe);
    EXPECT_FALSE(gate.relaySafe);
    // The next cycle fails: the files it writes and the bus say the
    // standing decision, UNSAFE.
    cycleEndedUndecided(h.state);
    gate = safeGate(h.state, true);
    EXPECT_FALSE(gate.busSafe || gate.filesSafe);
    EXPECT_TRUE(h.state.Value_Unsafe);
  }
}

// However a hold ends, the next evaluations go on from the state the cycles
// judged under the hold left: after rain, SAFE only once the whole delay has
// passed since the first dry evaluation, the one under the hold included.
TEST(SafetyDecision, NoWayAHoldEndsServesTheSafeDelay) {
  for (const bool gone : {false, true}) {
    SCOPED_TRACE(gone ? "the holder goes" : "the hold is given back");
    Harness h;
    h.in.SafeDelayVal = 120;
    h.in.CheckRain = {false, false, true};
    h.in.Vyk_RainCondition = 3;
    h.eval();  // t 0: raining, UNSAFE
    h.nowS += 20;
    applyHold(h.state, true, 7, true);
    setClientDecision(h.state, false, true);
    h.in.Vyk_RainCondition = 1;  // the rain stops at 40 s
    EXPECT_FALSE(h.eval(26).evaluated);
    h.nowS += 14;  // the hold ends at 60 s
    if (gone) {
      EXPECT_TRUE(holderGone(h.state, 7));
    } else {
      applyHold(h.state, false, 7, true);
    }
    EXPECT_FALSE(safeGate(h.state, true).busSafe);
    for (double t : {6, 60, 39}) {  // 66, 126 and 165 s: still within the delay
      const SafetyOutputs out = h.eval(t);
      EXPECT_TRUE(out.evaluated);
      EXPECT_TRUE(h.state.Value_Unsafe) << "at " << h.nowS - 100000 << " s";
      EXPECT_NE(out.relayCommand, QStringLiteral("G"));
    }
    h.eval(1);  // 166 s: 120 s since the first dry evaluation, under the hold at 46 s
    EXPECT_FALSE(h.state.Value_Unsafe);
  }
}

// A hold taken holds what the files said when it was taken: a SAFE that
// stood on the bus alone (another client's SAFE without a hold, over the
// station's UNSAFE) is no held SAFE. A hold taken over a hold keeps the held
// value. The files of the next cycle under the hold say the same.
TEST(SafetyDecision, AHoldTakenHoldsWhatTheFilesSaid) {
  const auto rain = [](Harness& h) {
    h.in.Vyk_RainCondition = 3;
    h.eval();
  };
  struct Row {
    const char* what;
    std::function<void(Harness&)> bring;
    bool heldSafe;
  } rows[] = {
      {"over the station's SAFE", [](Harness& h) { h.eval(); }, true},
      {"over the station's UNSAFE", rain, false},
      {"over another client's SAFE without a hold, during rain",
       [&](Harness& h) {
         rain(h);
         ASSERT_EQ(setClientDecision(h.state, false, true), ClientDecision::UntilNextDecision);
         ASSERT_TRUE(safeGate(h.state, true).busSafe);
       },
       false},
      {"over another client's SAFE without a hold, over the station's SAFE",
       [](Harness& h) {
         h.eval();
         setClientDecision(h.state, false, true);
       },
       true},
      {"over another client's UNSAFE without a hold",
       [](Harness& h) {
         h.eval();
         setClientDecision(h.state, true, true);
       },
       false},
      {"over another holder's SAFE, during rain",
       [&](Harness& h) {
         rain(h);
         applyHold(h.state, true, 8, true);
         setClientDecision(h.state, false, true);
       },
       true},
      {"over another holder's UNSAFE",
       [](Harness& h) {
         h.eval();
         applyHold(h.state, true, 8, true);
         setClientDecision(h.state, true, true);
       },
       false},
      {"before the first decision", [](Harness&) {}, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.what);
    Harness h;
    h.in.CheckRain = {false, false, true};
    ASSERT_NO_FATAL_FAILURE(r.bring(h));
    EXPECT_TRUE(applyHold(h.state, true, 7, true));
    EXPECT_EQ(h.state.Value_Unsafe, !r.heldSafe);
    EXPECT_EQ(safeGate(h.state, true).busSafe, r.heldSafe);
    // A cycle under the hold: the files take the held value.
    h.eval(60);
    const SafeGate gate = safeGate(h.state, true);
    EXPECT_EQ(gate.busSafe, r.heldSafe);
    EXPECT_EQ(gate.filesSafe, r.heldSafe);
    EXPECT_EQ(gate.behind, r.heldSafe ? SafeBacking::Hold : SafeBacking::None);
  }
}

// After a hold ends, given back or with its holder gone, SAFE needs the SAFE
// delay of the station's own safe evaluations without a break, the cycles
// judged under the hold counted: an unsafe one (or one without good data)
// restarts the count, safe ones serve it, and the first cycle under a hold
// since a Start is a first evaluation, its delay counted as served.
TEST(SafetyDecision, AfterAHoldSafeNeedsTheDelayOfUnbrokenSafeEvaluationsTheHeldCyclesCounted) {
  enum Kind { Rain, Dry, NoGoodData, Hold, End, Start };
  struct Step {
    double atS;
    Kind kind;
  };
  struct Row {
    const char* what;
    std::vector<Step> steps;  // up to the hold's end
    double firstSafeAtS;      // the first SAFE when dry cycles follow every 10 s
  } rows[] = {
      {"five rain cycles under the hold after the delay began",
       {{0, Rain}, {10, Dry}, {15, Hold}, {20, Rain}, {30, Rain}, {40, Rain}, {50, Rain}, {60, Rain}, {70, Dry},
        {75, End}},
       130},
      {"dry cycles under the hold serve the delay",
       {{0, Rain}, {5, Hold}, {10, Dry}, {20, Dry}, {30, Dry}, {40, Dry}, {50, Dry}, {55, End}},
       70},
      {"a held cycle without good data breaks the run",
       {{0, Rain}, {10, Dry}, {15, Hold}, {20, Dry}, {30, NoGoodData}, {40, Dry}, {45, End}},
       100},
      {"a Start under the hold, then rain under it",
       {{0, Dry}, {5, Hold}, {6, Start}, {10, Rain}, {20, Dry}, {25, End}},
       80},
      {"a Start under the hold, dry under it: the delay counts from the rain before the Start",
       {{0, Rain}, {5, Hold}, {6, Start}, {10, Dry}, {15, End}},
       60},
      {"a Start under the hold long after the rain: the first evaluation's delay counts as served",
       {{0, Rain}, {5, Hold}, {100, Start}, {110, Dry}, {115, End}},
       120},
  };
  for (const bool gone : {false, true}) {
    for (const Row& r : rows) {
      SCOPED_TRACE(testing::Message() << r.what << (gone ? ", the holder goes" : ", the hold given back"));
      Harness h;
      const double t0 = h.nowS;
      h.in.SafeDelayVal = 60;
      h.in.CheckRain = {false, false, true};
      for (const Step& step : r.steps) {
        h.nowS = t0 + step.atS;
        switch (step.kind) {
          case Rain:
          case Dry:
          case NoGoodData:
            h.in.Vyk_RainCondition = step.kind == Rain ? 3 : 1;
            h.in.GoodCycle = step.kind != NoGoodData;
            h.eval();
            h.in.GoodCycle = true;
            break;
          case Hold:
            applyHold(h.state, true, 7, true);  // the holder never sets SAFE
            break;
          case End:
            if (gone) {
              ASSERT_TRUE(holderGone(h.state, 7));
            } else {
              applyHold(h.state, false, 7, true);
            }
            break;
          case Start:
            h.start();
            break;
        }
      }
      h.in.Vyk_RainCondition = 1;
      double at = std::ceil((h.nowS - t0) / 10.0) * 10.0;
      if (at <= h.nowS - t0) at += 10;
      for (; at < r.firstSafeAtS; at += 10) {
        h.nowS = t0 + at;
        const SafetyOutputs out = h.eval();
        EXPECT_TRUE(out.evaluated);
        EXPECT_TRUE(h.state.Value_Unsafe) << "at " << at << " s";
        EXPECT_FALSE(safeGate(h.state, true).busSafe) << "at " << at << " s";
        EXPECT_NE(out.relayCommand, QStringLiteral("G")) << "at " << at << " s";
        EXPECT_FALSE(hasLine(out, QStringLiteral("Setting SAFE after delay"))) << "at " << at << " s";
      }
      h.nowS = t0 + r.firstSafeAtS;
      const SafetyOutputs out = h.eval();
      EXPECT_FALSE(h.state.Value_Unsafe) << "at " << r.firstSafeAtS << " s";
      EXPECT_EQ(out.relayCommand, QStringLiteral("G"));
      EXPECT_TRUE(hasLine(out, QStringLiteral("Setting SAFE after delay")));
    }
  }
}

// The relay command, the alarms and the script choice read the gate's relay
// reading, the change that runs the script its bus reading: first the
// evaluation turns the indicator (script), then it repeats (no script).
TEST(SafetyDecision, TheRelayAndTheScriptFollowTheGate) {
  struct Row {
    bool master, enabled, rain;
    const char* relay;
    long valueSwitch;
  } rows[] = {
      {true, true, false, "G", 1}, {true, true, true, "H", 2},  {true, false, false, "", 0},
      {true, false, true, "", 0},  {false, true, false, "", 0}, {false, true, true, "", 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "master " << r.master << ", relay driven " << r.enabled << ", rain " << r.rain);
    Harness h;
    h.in.masterRole = r.master;
    h.in.relayEnabled = r.enabled;
    h.in.CheckRain = {false, false, true};
    h.in.Vyk_RainCondition = r.rain ? 3 : 1;
    for (int cycle = 0; cycle < 2; ++cycle) {
      const SafetyOutputs out = h.eval(60);
      const SafeGate gate = safeGate(h.state, true);
      EXPECT_EQ(gate.relaySafe, !r.rain);
      EXPECT_EQ(out.relayCommand, QString::fromLatin1(r.relay));
      EXPECT_EQ(out.Value_Switch, r.valueSwitch);
      EXPECT_EQ(out.runScript, cycle == 0) << "cycle " << cycle;
      EXPECT_EQ(out.scriptUnsafe, r.rain);
    }
  }
}

// Deciding sets the decision and nothing else: no alarm is chosen or
// sounded, the display keeps what it showed. Carrying out then drives the
// relay, the sound, the script and the display from what was decided.
TEST(SafetyDecideThenCarryOut, DecidingLeavesTheAlarmsAndTheDisplayToTheCarryingOut) {
  Harness h;
  h.in.CheckRain = {false, true, false};
  h.in.AlarmRain[1] = box("/s/rain.wav");
  h.in.Vyk_RainCondition = 2;

  const SafetyJudgement judged = decideSafety(h.state, h.in, h.now());
  EXPECT_TRUE(judged.published);
  EXPECT_TRUE(h.state.Value_Unsafe);
  EXPECT_EQ(h.state.Vyk_RainSafe, SafeCondUnsafe);
  EXPECT_TRUE(judged.debugLines.contains(QStringLiteral("Detected unsafe by rain")));
  EXPECT_TRUE(h.carried.alarm.SoundingAlarmCode.isEmpty());
  EXPECT_TRUE(h.carried.alarm.SelectedAlarmCode.isEmpty());
  EXPECT_EQ(h.carried.ShownColour, kColourGrey);

  const SafetyOutputs out = carryOutDecision(h.state, judged, h.in, h.carried);
  EXPECT_TRUE(out.evaluated);
  EXPECT_EQ(out.relayCommand, QStringLiteral("H"));
  EXPECT_EQ(out.sound, SoundAction::Start);
  EXPECT_EQ(out.soundRef, QStringLiteral("/s/rain.wav"));
  EXPECT_EQ(h.carried.alarm.SoundingAlarmCode, QStringLiteral("R1"));
  EXPECT_TRUE(out.runScript);
  EXPECT_TRUE(out.scriptUnsafe);
  EXPECT_EQ(h.carried.ShownColour, kColourRed);
  EXPECT_EQ(out.debugLines, judged.debugLines);
}

// The carrying out takes SAFE only from the gate: a decision that says SAFE
// with nothing behind it closes the relay, runs the UNSAFE script and shows
// UNSAFE.
TEST(SafetyDecideThenCarryOut, CarryingOutReadsTheGateNotTheBareValue) {
  Harness h;
  SafetyDecision bare = h.state;
  bare.Value_Unsafe = false;
  bare.Backing = SafeBacking::None;
  SafetyJudgement judged;
  judged.published = true;
  CarryOutMemory carried;

  const SafetyOutputs out = carryOutDecision(bare, judged, h.in, carried);
  EXPECT_EQ(out.relayCommand, QStringLiteral("H"));
  EXPECT_EQ(out.Value_Switch, 2);
  EXPECT_TRUE(out.runScript);
  EXPECT_TRUE(out.scriptUnsafe);
  EXPECT_EQ(carried.ShownColour, kColourRed);
}
