// The readings a station core publishes against the simulated unit when the
// display units change in the middle of a read cycle or between two cycles,
// and the levels the first decision after a Start finds. Every output of a
// cycle (the station's readings that the bus reads, the published result,
// the record, the single-line file and the JSON status file) must carry the
// unit's true values in the unit in force; and the first decision must judge
// every magnitude the unit reports. No Qt Widgets are linked.

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QStringList>
#include <functional>
#include <vector>

#include "measure/conversions.h"
#include "outputs/data_file_columns.h"
#include "settings/setting_handles.h"
#include "settings/settings_panel_rules.h"
#include "tests/support/headless_core.h"

using namespace vyk;
using vyk::test::waitUntil;

namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A number of a file, whatever decimal separator it was written with.
double numberOf(QString text) { return text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

// What the files and the bus carry of one cycle, in the unit in force.
struct Published {
  QString unitTemp;  // "C" or "F"
  double humidity = 0;
  double dewPoint = 0;  // display unit
  double ambient = 0;   // display unit
};

// A station core on the simulated unit that records every reading and
// writes the files for other programs into folders of the test; the test
// drives the periods.
struct MeasureOnUnit : test::HeadlessCoreTest {
  // The humidity and pressure levels each decision found, in turn.
  struct Levels {
    qint32 humidity, pressure;
  };
  std::vector<Levels> decisions;
  QMetaObject::Connection whenSentConnection;

  // `storeMore` stores what the test needs beyond the quick link, the fast
  // line, recording and the folders.
  void startRunning(sim::Scenario scenario, const std::function<void()>& storeMore = {}) {
    startUnit(std::move(scenario));
    ASSERT_NO_FATAL_FAILURE(storeStartsRecording());
    if (storeMore) storeMore();
    loadCore();
    // The levels the decision judged: no step after it changes them.
    QObject::connect(&core->cycle(), &StationCycle::cycleFinished, [this](qint64, const CycleFinishSteps& ran) {
      if (!ran.EvaluateSafety) return;
      const ConditionLevels& c = core->station().conditions;
      decisions.push_back({c.Vyk_HumidityCondition, c.Vyk_PressureCondition});
    });
    core->cycle().TimerInitialization_Timer();
    ASSERT_TRUE(core->cycle().TimerCommOn.isActive()) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle()) << "the version cycle did not end";
    ASSERT_TRUE(core->outputs().recordingOn());
  }

  void TearDown() override {
    QObject::disconnect(whenSentConnection);
    HeadlessCoreTest::TearDown();
  }

  // A period whose cycle ends with a decision.
  void runReading() {
    const std::size_t before = decisions.size();
    runPeriod();
    ASSERT_EQ(decisions.size(), before + 1) << "the cycle ended without a decision";
  }

  // An option of the display units selected as a client or the user selects
  // it: the option set, then the others of its group cleared.
  template <std::size_t N>
  void selectOption(const std::array<Setting, N>& options, std::size_t index) {
    settings.setValue(options[index], true);
    for (std::size_t i = 0; i < N; ++i)
      if (i != index) settings.setValue(options[i], false);
  }
  void selectTemperatureUnit(const QString& unit) { selectOption(kUnitsTemp, unit == QLatin1String("F") ? 1 : 0); }

  // `change` runs once, the moment `command` has been sent in the next
  // cycle and before its answer is handled.
  void whenSent(const QString& command, std::function<void()> change) {
    QObject::disconnect(whenSentConnection);
    DeviceLink& link = core->deviceLink();
    whenSentConnection = QObject::connect(&link, &DeviceLink::replyHandled, [this, &link, command, change] {
      const auto& q = link.queue();
      if (!link.commandWaiting() || q.CommandQueue[q.QueueSentIndex] != command) return;
      QObject::disconnect(whenSentConnection);
      change();
    });
  }

  QString dataPath(const char* name) const { return dataDir + QLatin1Char('/') + QLatin1String(name); }
  QStringList sldFields() const {
    return QString::fromLatin1(readFile(dataPath("Vyk_SLD.dat"))).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  }
  QJsonObject json() const { return QJsonDocument::fromJson(readFile(dataPath("vyk_json.dat"))).object(); }
  // The items of the record's last line.
  QStringList lastRecordItems() const {
    const QStringList lines =
        QString::fromLatin1(readFile(core->outputs().recordPath())).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    QStringList items;
    if (lines.isEmpty()) return items;
    static const QRegularExpression item(QStringLiteral("\"((?:[^\"]|\"\")*)\","));
    for (const QRegularExpressionMatch& m : item.globalMatch(lines.last())) items << m.captured(1);
    return items;
  }

  // What the station holds now, as the bus reads it.
  Published held() const {
    const Station& st = core->station();
    return {temperatureUnitCode(settings), st.unit.Value_HumidityRel, st.readings.Value_DewPointT, st.readings.Value_Temp};
  }

  // Every output of the last cycle carries `p`: the station's readings, the
  // published result, the single-line file, the JSON status file and the
  // record's last line (each to the digits it is written with).
  void expectEveryOutputOfTheCycle(const Published& p) {
    const Station& st = core->station();
    EXPECT_EQ(temperatureUnitCode(settings), p.unitTemp);
    EXPECT_NEAR(st.unit.Value_HumidityRel, p.humidity, 1e-6) << "the bus";
    EXPECT_NEAR(st.readings.Value_DewPointT, p.dewPoint, 1e-6) << "the bus";
    EXPECT_NEAR(st.readings.Value_Temp, p.ambient, 1e-6) << "the bus";
    const OutputSnapshot* result = core->outputs().lastCycleResult();
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->UnitTempStr, p.unitTemp);
    EXPECT_NEAR(result->Value_HumidityRel, p.humidity, 1e-6) << "the published result";
    EXPECT_NEAR(result->Value_DewPointT, p.dewPoint, 1e-6) << "the published result";
    expectFiles(p);
    const QStringList record = lastRecordItems();
    ASSERT_EQ(record.size(), kDataFileColumnCount) << record.join(u'|').toStdString();
    EXPECT_NEAR(numberOf(record[9]), p.ambient, 0.05) << "the record's ambient";
    EXPECT_NEAR(numberOf(record[19]), p.humidity, 0.5) << "the record's humidity";
    EXPECT_NEAR(numberOf(record[20]), p.dewPoint, 0.05) << "the record's dew point";
  }
  // The files for other programs carry `p`.
  void expectFiles(const Published& p) {
    const QStringList sld = sldFields();
    ASSERT_GE(sld.size(), 10) << sld.join(u' ').toStdString();
    EXPECT_EQ(sld[2], p.unitTemp);
    EXPECT_NEAR(numberOf(sld[5]), p.ambient, 0.05) << "the single-line file's ambient";
    EXPECT_NEAR(numberOf(sld[8]), p.humidity, 0.5) << "the single-line file's humidity";
    EXPECT_NEAR(numberOf(sld[9]), p.dewPoint, 0.05) << "the single-line file's dew point";
    const QJsonObject status = json();
    EXPECT_NEAR(status.value(QStringLiteral("hum")).toDouble(), p.humidity, 0.0005) << "the JSON file's humidity";
    EXPECT_NEAR(status.value(QStringLiteral("dewp")).toDouble(), toCelsius(p.dewPoint, p.unitTemp), 0.0005)
        << "the JSON file's dew point (always in degrees Celsius)";
  }
};

// The night of the issue: clear sky, ambient 10 °C, 45 % humidity; dew point
// about -1.4 °C (29.5 °F).
sim::Scenario humidNight() {
  sim::Scenario s;
  s.humidity = 45;
  return s;
}

// A switch of the temperature unit between the cycle's start and its
// humidity reply, or between that reply and the cycle's end, in either
// direction: the cycle publishes the true humidity and dew point in the new
// unit in every output (not 95 % and 48.6 °F, or 5 % and -28 °C, of a
// humidity corrected to the last ambient read in the wrong unit).
TEST_F(MeasureOnUnit, ATemperatureSwitchInsideACyclePublishesTheTrueHumidityAndDewPoint) {
  ASSERT_NO_FATAL_FAILURE(startRunning(humidNight()));
  runReading();
  const Published celsius = held();
  ASSERT_EQ(celsius.unitTemp, QStringLiteral("C"));
  ASSERT_NEAR(celsius.humidity, 45, 0.01);
  ASSERT_NEAR(celsius.dewPoint, -1.4, 0.05);
  ASSERT_NO_FATAL_FAILURE(expectEveryOutputOfTheCycle(celsius));
  auto in = [&](const QString& unit) {
    return Published{unit, celsius.humidity, fromCelsius(celsius.dewPoint, unit), fromCelsius(celsius.ambient, unit)};
  };

  const struct {
    const char* to;
    const char* sentBeforeTheSwitch;  // "h": before the humidity reply; "t": after it
  } cases[] = {{"F", "h"}, {"C", "h"}, {"F", "t"}, {"C", "t"}};
  for (const auto& c : cases) {
    const QString to = QString::fromLatin1(c.to);
    SCOPED_TRACE(QStringLiteral("to %1 when \"%2\" is sent").arg(to, QLatin1String(c.sentBeforeTheSwitch)).toStdString());
    whenSent(QString::fromLatin1(c.sentBeforeTheSwitch), [&] { selectTemperatureUnit(to); });
    runReading();
    ASSERT_EQ(temperatureUnitCode(settings), to) << "the switch did not happen inside the cycle";
    expectEveryOutputOfTheCycle(in(to));
  }
}

// A switch of the speed unit after the cycle has queued its commands and
// before its wind reply: the reply goes into the averaging window in the
// unit the switch has already converted the window to, and the cycle
// publishes the true wind in the new unit.
TEST_F(MeasureOnUnit, ASpeedSwitchBeforeTheWindReplyPublishesTheTrueWind) {
  sim::Scenario windy = humidNight();
  windy.windKmh = 36;  // 10 m/s
  ASSERT_NO_FATAL_FAILURE(startRunning(windy, [] { store("Window", "AvgWindCalc", QStringLiteral("2")); }));
  // The first reading learns the anemometer; two wind replies fill the window.
  for (int reading = 0; reading < 3; ++reading) runReading();
  const Station& st = core->station();
  ASSERT_NEAR(st.unit.Value_Wind, 36, 1e-9);

  const struct {
    std::size_t option;
    const char* code;
    double wind;
  } cases[] = {{2, "m", 10}, {0, "K", 36}, {1, "M", 36 / 1.609344}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    whenSent(QStringLiteral("h"), [&] { selectOption(kUnitsSpeed, c.option); });
    runReading();
    ASSERT_EQ(speedUnitCode(settings), QString::fromLatin1(c.code)) << "the switch did not happen inside the cycle";
    EXPECT_NEAR(st.unit.Value_Wind, c.wind, 1e-9) << "the bus";
    EXPECT_NEAR(st.unit.Value_Gust, c.wind, 1e-9) << "the bus";
    for (std::size_t slot = 1; slot < st.unit.WindAverageBuffer.size(); ++slot)
      EXPECT_NEAR(st.unit.WindAverageBuffer[slot], c.wind, 1e-9) << "averaging window slot " << slot;
    const QStringList sld = sldFields();
    ASSERT_GE(sld.size(), 8);
    EXPECT_EQ(sld[3], QString::fromLatin1(c.code));
    EXPECT_NEAR(numberOf(sld[7]), c.wind, 0.05) << "the single-line file's wind";
  }
}

// A switch between two cycles, and the files rewritten before the next one
// (as a change of the decision outside a cycle rewrites them): the readings
// the station holds went into the new unit with the switch, so the bus and
// every rewritten file pair each value with its own unit.
TEST_F(MeasureOnUnit, ASwitchBetweenCyclesLeavesNoReadingInTheOldUnit) {
  sim::Scenario windy = humidNight();
  windy.windKmh = 36;
  ASSERT_NO_FATAL_FAILURE(startRunning(windy, [] { store("Window", "AvgWindCalc", QStringLiteral("1")); }));
  runReading();
  runReading();
  const Published celsius = held();
  const Station& st = core->station();
  ASSERT_NEAR(st.unit.Value_Wind, 36, 1e-9);

  const struct {
    const char* temperature;
    std::size_t speedOption;
    const char* speed;
    double wind;
  } cases[] = {{"F", 0, "K", 36}, {"F", 1, "M", 36 / 1.609344}, {"C", 3, "k", 36 / 1.852}, {"C", 0, "K", 36}};
  for (const auto& c : cases) {
    const QString unit = QString::fromLatin1(c.temperature);
    SCOPED_TRACE(QStringLiteral("%1 %2").arg(unit, QLatin1String(c.speed)).toStdString());
    selectTemperatureUnit(unit);
    selectOption(kUnitsSpeed, c.speedOption);
    const Published expected{unit, celsius.humidity, fromCelsius(celsius.dewPoint, unit), fromCelsius(celsius.ambient, unit)};
    const Published now = held();
    EXPECT_NEAR(now.dewPoint, expected.dewPoint, 1e-6) << "the bus";
    EXPECT_NEAR(now.ambient, expected.ambient, 1e-6) << "the bus";
    EXPECT_NEAR(st.unit.Value_Wind, c.wind, 1e-9) << "the bus";
    core->outputs().writeReaderFilesNow();
    expectFiles(expected);
    const QStringList sld = sldFields();
    ASSERT_GE(sld.size(), 8);
    EXPECT_EQ(sld[3], QString::fromLatin1(c.speed));
    EXPECT_NEAR(numberOf(sld[7]), c.wind, 0.05) << "the single-line file's wind";
  }
}

// ---- The first decision after a Start --------------------------------------

// The first decision after a Start judges humidity and pressure on this
// cycle's readings: a reading that came before any ambient temperature was
// valid is corrected (once) and classified when the cycle's end has its
// ambient temperature, before the decision.
struct FirstCycleCase {
  const char* what;
  std::function<void(sim::Scenario&)> scenario;
  double ambTempOffset;  // degrees: the ambient is the humidity sensor's temperature less this
  qint32 humidityLevel, pressureLevel;
};

void PrintTo(const FirstCycleCase& c, std::ostream* os) { *os << c.what; }

struct FirstDecision : MeasureOnUnit, ::testing::WithParamInterface<FirstCycleCase> {};

TEST_P(FirstDecision, JudgesEveryMagnitudeTheUnitReportsAndCorrectsTheHumidityOnce) {
  const FirstCycleCase& c = GetParam();
  sim::Scenario scenario;
  c.scenario(scenario);
  ASSERT_NO_FATAL_FAILURE(startRunning(scenario, [&] {
    store("Window", "AmbTempOffset", QString::number(c.ambTempOffset));
  }));
  runReading();
  ASSERT_EQ(decisions.size(), 1u);
  EXPECT_EQ(decisions[0].humidity, c.humidityLevel) << "the humidity level of the first decision";
  EXPECT_EQ(decisions[0].pressure, c.pressureLevel) << "the pressure level of the first decision";
  const Published first = held();
  const double firstPressure = core->station().unit.Value_RelPressure;
  // Every later cycle corrects its humidity to the ambient temperature of the
  // cycle before: the same values, corrected once.
  runReading();
  EXPECT_EQ(decisions[1].humidity, c.humidityLevel);
  EXPECT_EQ(decisions[1].pressure, c.pressureLevel);
  const Published second = held();
  EXPECT_NEAR(first.humidity, second.humidity, 1e-9);
  EXPECT_NEAR(first.dewPoint, second.dewPoint, 1e-9);
  EXPECT_NEAR(firstPressure, core->station().unit.Value_RelPressure, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Start, FirstDecision,
    ::testing::Values(
        FirstCycleCase{"humid", [](sim::Scenario& s) { s.humidity = 95; }, 0, 3, 2},
        // 60 % at the sensor, 4 degrees warmer than the ambient: about 77 %
        // at the ambient temperature (Normal); corrected twice, 95 % (Humid).
        FirstCycleCase{"humidity corrected", [](sim::Scenario& s) { s.humidity = 60; }, 4, 2, 2},
        // No humidity sensor: no ambient temperature before the cycle's end
        // for the pressure either.
        FirstCycleCase{"high pressure without a humidity sensor",
                       [](sim::Scenario& s) {
                         s.humiditySensor = sim::HumiditySensor::None;
                         s.pressure = 1060;
                       },
                       0, 0, 3}),
    [](const ::testing::TestParamInfo<FirstCycleCase>& info) {
      QString name = QString::fromLatin1(info.param.what);
      name.remove(QLatin1Char(' '));
      return name.toStdString();
    });

// Humid air with its level-3 box ticked: the first record line after the
// Start says Unsafe, as every later one does.
TEST_F(MeasureOnUnit, TheFirstRecordLineOfAHumidNightSaysUnsafe) {
  sim::Scenario humid;
  humid.humidity = 95;
  ASSERT_NO_FATAL_FAILURE(startRunning(humid, [&] { store("Switch", "Humidity2", QStringLiteral("1")); }));
  for (int reading = 1; reading <= 2; ++reading) {
    SCOPED_TRACE(testing::Message() << "reading " << reading);
    runReading();
    const QStringList record = lastRecordItems();
    ASSERT_EQ(record.size(), kDataFileColumnCount) << record.join(u'|').toStdString();
    EXPECT_EQ(record[16], QStringLiteral("Unsafe")) << "the record's safe status";
  }
}

// No level of an earlier run survives a Start: a dry run whose unit then
// went silent (every reading Unknown, no ambient temperature) is stopped;
// the night has turned humid when the device starts again, and the first
// decision of the new run sees the humid level, not the dry one.
TEST_F(MeasureOnUnit, NoHumidityLevelOfAnEarlierRunReachesTheFirstDecisionAfterAStart) {
  sim::Scenario dry;
  dry.humidity = 30;
  ASSERT_NO_FATAL_FAILURE(startRunning(dry));
  runReading();
  runReading();
  Station& st = core->station();
  ASSERT_EQ(st.conditions.Vyk_HumidityCondition, 1);

  sim::Faults silent;
  silent.silent = true;
  unit->setFaults(silent);
  core->cycle().TimerCommOn_Timer();
  // The cycle's command waits for its reply time-out, and so does the next
  // period's probe; the second failure makes every reading Unknown.
  ASSERT_TRUE(waitUntil([&] { return st.cycle.RS232ErrorCount >= 1; }, periodBudgetMs())) << "no failed cycle";
  core->cycle().TimerCommOn_Timer();
  ASSERT_TRUE(waitUntil([&] { return st.cycle.SamplesForcedUnknown; }, 2 * periodBudgetMs()))
      << "the silent unit's readings were not made Unknown";
  ASSERT_FALSE(st.valid.AmbientValid);
  core->cycle().ButtStop_Click();
  ASSERT_TRUE(stopEnded(1));

  unit->clearFaults();
  unit->updateScenario([](sim::Scenario& s) { s.humidity = 95; });
  decisions.clear();
  core->cycle().ButtSTART_Click();
  holdPeriodTimer();
  EXPECT_EQ(st.conditions.Vyk_HumidityCondition, kLevelUnknown) << "the earlier run's level survived the Start";
  EXPECT_EQ(st.conditions.Vyk_PressureCondition, kLevelUnknown) << "the earlier run's level survived the Start";
  ASSERT_TRUE(waitIdle());
  // The first period after the Start may ask the unit's version again.
  for (int period = 0; period < 2 && decisions.empty(); ++period) runPeriod();
  ASSERT_FALSE(decisions.empty()) << "no decision after the Start";
  EXPECT_EQ(decisions[0].humidity, 3) << "the first decision after the Start";
}

}  // namespace
