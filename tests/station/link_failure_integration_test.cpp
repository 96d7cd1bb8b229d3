// The outputs of a running station core while its link fails, against the
// simulated unit whose port vanishes for a while and comes back: the failed
// cycles below the setting's count keep the last levels with the last
// decision, the count turns the decision UNSAFE on Unknown readings, and the
// unit's return makes it SAFE again after the delay. No Qt Widgets are
// linked.

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>

#include "automation/core_services.h"
#include "automation/nimbrel_object.h"
#include "tests/outputs/output_test_support.h"
#include "tests/support/headless_core.h"
#include "tests/support/line_budget.h"
#include "tests/support/test_env.h"

using namespace vyk;
using vyk::test::lineBudgetMs;
using vyk::test::readBytes;
using vyk::test::tempRoot;
using vyk::test::waitUntil;

namespace {

struct LinkFailure : test::HeadlessCoreTest {
  QString recordDir, dataDir;
  double nowMs = 5'000'000;

  // Recording and the device started by the start option, on COM5 (with its
  // link gone the port falls back to /dev/ttyS4, absent here); Unknown is
  // unsafe, three failed cycles make Unknown, SAFE waits 15 s.
  void startRunning(bool unplugged = false) {
    ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/dev/ttyS4")));
    recordDir = tempRoot() + QStringLiteral("/records");
    dataDir = tempRoot() + QStringLiteral("/data");
    ASSERT_TRUE(QDir().mkpath(recordDir));
    ASSERT_TRUE(QDir().mkpath(dataDir));
    sim::Scenario clear;
    clear.skyTemp = -25;
    clear.ambientTemp = 10;
    clear.rainFrequency = 3400;
    startUnit(clear, 5);
    if (unplugged) unit->vanish();
    storeStartsByItself(4);
    store("Window", "PathName", recordDir);
    store("Window", "FileName", QStringLiteral("night"));
    store("COMMFile", "PathNameCCDAP4", dataDir);
    store("COMMFile", "FileNameCCDAP4", QStringLiteral("Vyk_SLD.dat"));
    loadCore([this](StationCore& c) { c.alarms().setSteadyClock([this] { return nowMs; }); });
    settings.setValue(QStringLiteral("UnKnownUnsafe.Value"), 1);
    settings.setValue(QStringLiteral("UnknownRS232NoError.Value"), 3);
    settings.setValue(QStringLiteral("SafeDelayVal.Value"), 15);
    core->cycle().TimerInitialization_Timer();
    ASSERT_TRUE(core->cycle().TimerCommOn.isActive()) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
  }

  void period() {
    nowMs += 10'000;
    runPeriod();
  }

  // What the latest finish wrote: per output, whether it says SAFE and the
  // cloud, rain and light levels it shows.
  struct Shown {
    QString output;
    bool safe;
    QStringList levels;
  };
  std::vector<Shown> shown() const {
    std::vector<Shown> out;
    QStringList lines = QString::fromLatin1(readBytes(recordDir + QStringLiteral("/night.csv"))).split(QStringLiteral("\r\n"));
    lines.removeAll(QString());
    if (lines.size() >= 2) {
      const QStringList header = lines.first().split(QLatin1Char(','));
      const QStringList line = lines.last().split(QLatin1Char(','));
      auto column = [&](const char* name) {
        const qsizetype i = header.indexOf(QLatin1Char('"') + QLatin1String(name) + QLatin1Char('"'));
        return i >= 0 && i < line.size() ? line[i] : QStringLiteral("<missing>");
      };
      out.push_back({QStringLiteral("record line"), column("Safe Status") == QStringLiteral("\"Safe\""),
                     {column("Cloud Condition"), column("Rain Condition"), column("Brightness Condition")}});
    }
    const QString sld = QString::fromLatin1(readBytes(dataDir + QStringLiteral("/Vyk_SLD.dat")));
    if (sld.size() == 104)
      out.push_back({QStringLiteral("single-line record"), sld.mid(101, 3) == QStringLiteral("0 0"),
                     {sld.mid(93, 1), sld.mid(97, 1), sld.mid(99, 1)}});
    const QJsonObject json = QJsonDocument::fromJson(readBytes(dataDir + QStringLiteral("/vyk_json.dat"))).object();
    if (!json.isEmpty())
      out.push_back({QStringLiteral("status file"), json.value(QStringLiteral("safe")).toInt() == 1,
                     {json.value(QStringLiteral("cloudsSafe")).toString(), json.value(QStringLiteral("rainSafe")).toString(),
                      json.value(QStringLiteral("lightSafe")).toString()}});
    return out;
  }

  // No output shows an Unknown level next to SAFE; true when every output
  // says SAFE (false when every one says UNSAFE).
  bool expectConsistent(const char* when) {
    SCOPED_TRACE(when);
    const auto all = shown();
    EXPECT_EQ(all.size(), 3u) << "every output written";
    for (const Shown& s : all) {
      if (!s.safe) continue;
      for (const QString& level : s.levels)
        EXPECT_TRUE(level != QStringLiteral("0") && !level.contains(QStringLiteral("Unknown")))
            << qPrintable(s.output) << " shows " << qPrintable(s.levels.join(QLatin1Char(' '))) << " next to SAFE";
    }
    for (const Shown& s : all) EXPECT_EQ(s.safe, !core->station().safety.Value_Unsafe) << qPrintable(s.output);
    return !core->station().safety.Value_Unsafe;
  }

  // Periods until every output says SAFE again, eight at the most (the SAFE
  // delay and a few cycles); true when they do.
  bool safeAgainWithin8Periods(const char* when) {
    bool safe = false;
    for (int i = 0; i < 8 && !safe; ++i) {
      period();
      safe = expectConsistent(when);
    }
    return safe;
  }

  // Every output of the latest finish, and what an automation client reads,
  // say UNSAFE on Unknown cloud, rain and light levels and no good data.
  void expectEveryOutputUnknownAndUnsafe() {
    const auto all = shown();
    EXPECT_EQ(all.size(), 3u) << "every output written";
    for (const Shown& s : all) {
      EXPECT_FALSE(s.safe) << qPrintable(s.output);
      EXPECT_TRUE(std::all_of(s.levels.begin(), s.levels.end(), [](const QString& level) {
        return level == QStringLiteral("0") || level.contains(QStringLiteral("Unknown"));
      })) << qPrintable(s.output) << " shows " << qPrintable(s.levels.join(QLatin1Char(' ')));
    }
    // The single-line record's seconds since good data.
    EXPECT_EQ(readBytes(dataDir + QStringLiteral("/Vyk_SLD.dat")).mid(74, 6).trimmed(), "01000");
    automation::CoreServices services(*core);
    const auto members = automation::makeNimbrelDispatcher([&]() -> automation::NimbrelServices* { return &services; });
    auto read = [&](const char* name) {
      const auto id = members->table().dispIdOf(QString::fromLatin1(name));
      EXPECT_TRUE(id.ok()) << name;
      if (!id) return automation::Variant();
      const auto r = members->Invoke(id.value(), automation::invoke_flags::Method, {});
      EXPECT_TRUE(r.ok()) << name;
      return r ? r.value() : automation::Variant();
    };
    EXPECT_EQ(read("Safe"), automation::Variant::fromBool(false)) << "automation";
    for (const char* level : {"Condition_Cloud", "Condition_Rain", "Condition_Brightness"})
      EXPECT_EQ(read(level).i4(), 0) << "automation " << level;
    EXPECT_EQ(read("SecondsSinceGoodData").i4(), 1000) << "automation";
  }
};

TEST_F(LinkFailure, UnknownIsNeverShownNextToSafeWhileThePortIsGone) {
  startRunning();
  for (int i = 0; i < 4; ++i) period();
  ASSERT_TRUE(expectConsistent("clear sky")) << "SAFE before the unit goes";

  unit->vanish();
  period();
  ASSERT_EQ(core->station().cycle.RS232ErrorCount, 1);
  EXPECT_TRUE(expectConsistent("first failed cycle")) << "the last decision stands";
  period();
  ASSERT_EQ(core->station().cycle.RS232ErrorCount, 2);
  EXPECT_TRUE(expectConsistent("second failed cycle"));
  period();
  ASSERT_EQ(core->station().cycle.RS232ErrorCount, 3);
  EXPECT_FALSE(expectConsistent("the setting's count of failed cycles")) << "UNSAFE on Unknown";
  EXPECT_EQ(core->station().conditions.Vyk_CloudCondition, 0);
  period();
  EXPECT_FALSE(expectConsistent("still gone"));

  ASSERT_TRUE(unit->restore()) << unit->error();
  EXPECT_TRUE(safeAgainWithin8Periods("the unit is back")) << "SAFE again after the delay";
  EXPECT_EQ(core->station().cycle.RS232ErrorCount, 0);
}

TEST_F(LinkFailure, AUnitUnpluggedAtStartIsNeverShownSafe) {
  startRunning(true);
  // No decision since Start could stand: the first failed cycle is decided
  // on Unknown readings.
  EXPECT_FALSE(expectConsistent("first cycle"));
  EXPECT_EQ(core->station().cycle.RS232ErrorCount, 1);
  period();
  EXPECT_FALSE(expectConsistent("second cycle"));

  ASSERT_TRUE(unit->restore()) << unit->error();
  EXPECT_TRUE(safeAgainWithin8Periods("the unit is plugged in"));
}

// A line that brings bytes but never a whole answer in time: each cycle
// fails although the port fault clears with every byte, so the failures add
// up to the setting's count within as many periods, while the sky the unit
// no longer reports turns overcast and wet. Whole answers make it SAFE again.
TEST_F(LinkFailure, NoiseHalfAnswersAndLateAnswersTurnEveryOutputUnknownAndUnsafe) {
  constexpr int kReplyTimeoutMs = kQuickReplyTimeoutMs;
  constexpr int kCount = 3;              // UnknownRS232NoError
  struct Case {
    const char* what;
    sim::Noise noise;
  };
  const Case cases[] = {{"random bytes", sim::Noise::RandomBytes},
                        {"half answers", sim::Noise::HalfAnswers},
                        {"late answers", sim::Noise::LateAnswers}};
  startRunning();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    bool safe = false;
    for (int i = 0; i < 8 && !safe; ++i) {
      period();
      safe = expectConsistent("whole answers from a clear sky");
    }
    ASSERT_TRUE(safe);

    sim::Faults noisy;
    noisy.noise = c.noise;
    if (c.noise == sim::Noise::LateAnswers) noisy.delay = std::chrono::milliseconds(kReplyTimeoutMs * 3 / 2);
    unit->setFaults(noisy);
    unit->updateScenario([](sim::Scenario& s) {
      s.skyTemp = 5;
      s.rainFrequency = 2000;
    });
    // Each period: a reply time-out, the port reopened, and bytes on the
    // line again (the probe's noise or late answer) before the next period.
    const int budget = lineBudgetMs(2 * vyk::test::kLongestExchangeCharacters, vyk::test::kLineBaud,
                                    2 * kReplyTimeoutMs + noisy.delay.count());
    for (int p = 1; p <= kCount; ++p) {
      const int errorsBefore = core->station().counters.RS232ErrorTotal;
      nowMs += 10'000;
      core->cycle().TimerCommOn_Timer();
      ASSERT_TRUE(waitUntil(
          [&] { return core->station().counters.RS232ErrorTotal > errorsBefore && !core->station().unit.PortFault; }, budget))
          << "period " << p << ": no failed cycle followed by bytes on the line";
    }
    EXPECT_GE(core->station().cycle.RS232ErrorCount, kCount);
    EXPECT_TRUE(core->station().cycle.SamplesForcedUnknown);
    expectEveryOutputUnknownAndUnsafe();

    unit->clearFaults();
    unit->updateScenario([](sim::Scenario& s) {
      s.skyTemp = -25;
      s.rainFrequency = 3400;
    });
    // The probe in flight is answered whole, or times out and the next one is.
    ASSERT_TRUE(waitIdle(budget));
  }
  bool safe = false;
  for (int i = 0; i < 8 && !safe; ++i) {
    period();
    safe = expectConsistent("whole answers again");
  }
  EXPECT_TRUE(safe) << "SAFE again after the delay";
  EXPECT_EQ(core->station().cycle.RS232ErrorCount, 0);
}

// A unit that falls silent with its port still there: each period's cycle
// fails once, and the probe sent on reopening the port, whose time-out falls
// between two periods, counts no failure of its own and writes no record.
// So the readings turn Unknown at the period of the setting's count, not
// one earlier.
TEST_F(LinkFailure, ASilentUnitCountsOneFailurePerPeriodWhateverItsProbeDoes) {
  startRunning();
  period();
  ASSERT_EQ(core->station().cycle.RS232ErrorCount, 0);
  ASSERT_NE(core->station().conditions.Vyk_CloudCondition, 0);
  auto recordLines = [this] {
    return QString::fromLatin1(readBytes(recordDir + QStringLiteral("/night.csv")))
        .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts)
        .size();
  };
  int timeouts = 0;
  QObject::connect(&core->cycle().TimerRS232Timeout, &QTimer::timeout, [&] { ++timeouts; });
  const qint64 totalBefore = core->station().counters.RS232ErrorTotal;
  const qsizetype linesBefore = recordLines();
  sim::Faults silent;
  silent.silent = true;
  unit->setFaults(silent);
  // A period's cycle: its commands (or, once the link has failed, the
  // probe of the reopened port) and their time-out; then the probe that
  // time-out sent, and its own time-out.
  const int failureBudget = lineBudgetMs(vyk::test::exchangeCharacters(2), vyk::test::kLineBaud, 2 * kQuickReplyTimeoutMs);
  const int probeBudget = lineBudgetMs(vyk::test::exchangeCharacters(1), vyk::test::kLineBaud, kQuickReplyTimeoutMs);
  for (int p = 1; p <= 3; ++p) {
    SCOPED_TRACE(testing::Message() << "silent period " << p);
    nowMs += 10'000;
    core->cycle().TimerCommOn_Timer();
    ASSERT_TRUE(waitUntil([&] { return core->station().cycle.RS232ErrorCount >= p; }, failureBudget))
        << "the period's cycle did not fail";
    const int afterFailure = timeouts;
    ASSERT_TRUE(waitUntil([&] { return timeouts > afterFailure; }, probeBudget)) << "the probe's time-out did not come";
    EXPECT_EQ(core->station().cycle.RS232ErrorCount, p);
    EXPECT_EQ(core->station().counters.RS232ErrorTotal, totalBefore + p);
    EXPECT_EQ(recordLines(), linesBefore + p) << "one record line per period";
    EXPECT_TRUE(core->station().unit.PortFault);
    EXPECT_EQ(core->station().cycle.SamplesForcedUnknown, p == 3);
    EXPECT_EQ(core->station().conditions.Vyk_CloudCondition == 0, p == 3) << "Unknown at the count, not before";
  }
}

}  // namespace
