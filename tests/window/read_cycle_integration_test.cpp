// The read cycle of the real main window against the simulated unit: the
// commands of each cycle, the firmware gates, a busy period, the finish's
// order and gates, a silent unit and a vanished port, and their recovery.

#include <QMouseEvent>
#include <QTest>

#include "tests/window/link_window_fixture.h"
#include "tests/support/cycle_end_order.h"
#include "controls/vyk_get_number.h"
#include "tests/support/test_env.h"
#include "window/cycle_view.h"

using namespace vyk;
using vyk::test::LinkWindowTest;
using vyk::test::ModalDriver;
using vyk::test::exchangeCharacters;
using vyk::test::lineBudgetMs;
using Commands = std::vector<std::string>;

namespace {

constexpr qint32 kOrange = 33023;

struct ReadCycle : LinkWindowTest {
  QStringList steps;

  // A few exchanges and the reply time-out that ends them when no answer
  // comes.
  static int replyBudgetMs() {
    return lineBudgetMs(exchangeCharacters(10), vyk::test::kLineBaud, kQuickReplyTimeoutMs);
  }

  // Stored state 2 (device found before) and the recording start option:
  // the window starts by itself; periods are then driven by the test.
  void startRunning(sim::Scenario scenario = {}, int port = 1) {
    startUnit(std::move(scenario), port);
    storeStartsByItself(port - 1);
    loadWindow();
    QObject::connect(&form->core().cycle(), &StationCycle::cycleFinished,
                     [this](qint64, const CycleFinishSteps& ran) { steps << test::stepNames(ran); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, periodBudgetMs())) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
  }
};

TEST_F(ReadCycle, StartsByItselfAsksTheVersionFirstThenTheFullSetInOrder) {
  startRunning();
  // The first cycle opened the port: the probe, then only "B" and "K".
  EXPECT_EQ(unit->commands(), (Commands{"z", "B", "K"}));
  EXPECT_TRUE(form->core().station().run.IsRunning);
  EXPECT_TRUE(steps.isEmpty()) << "no readings from the version cycle";
  EXPECT_EQ(form->cycleView().devicePage().lblVersion->text(), QStringLiteral("5.82"));
  EXPECT_EQ(form->cycleView().devicePage().lblSerial->text(), QStringLiteral("1234"));

  // The anemometer is learnt from this cycle's first answer, after its
  // commands were queued: its speed is asked at the end of the cycle, so that
  // the first decision judges the wind too.
  Commands first = fullCycle(5, true, true, false);
  first.push_back("V");
  EXPECT_EQ(runPeriod(), first);
  steps.clear();
  EXPECT_EQ(runPeriod(), fullCycle(5, true, true, true));
  // The decision drives the relay and the heater gets its power, every cycle.
  ASSERT_EQ(finishCommands.size(), 2u);
  EXPECT_TRUE(finishCommands[0] == "H" || finishCommands[0] == "G");
  EXPECT_EQ(finishCommands[1][0], 'P');
  EXPECT_EQ(steps, (QStringList{"UpdateSupplyVoltage", "conversions", "EvaluateSafety", "ControlRainHeater", "graphs",
                                "counters", "WriteRecordLine", "WriteNetDataFile", "WriteOutputFiles"}));
  EXPECT_EQ(form->cycleView().devicePage().LblPECReading->text(), QStringLiteral("2"));
  EXPECT_TRUE(form->core().station().run.Vyk_DataReady);
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 0);
  EXPECT_EQ(form->core().station().unit.samples.SkyIR.count, 5);
  EXPECT_TRUE(form->cycleView().devicePage().LblReadCycle->text().endsWith(QStringLiteral(" s")));
}

TEST_F(ReadCycle, FirmwareGatesHumidityAndPressure) {
  // Which commands a firmware gets does not depend on the line's speed.
  storeFastLine();
  startRunning();
  struct Case {
    const char* firmware;
    bool humidity, pressure;
  };
  const Case cases[] = {{"5.59", false, false}, {"5.60", true, false}, {"5.81", true, false},
                        {"5.82", true, true},   {"6.00", true, false}, {"6.01", true, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.firmware);
    unit->updateScenario([&](sim::Scenario& s) { s.firmware = c.firmware; });
    // A restart reopens the port, which forgets the version.
    form->core().cycle().ButtStop_Click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, replyBudgetMs()));
    form->core().cycle().ButtSTART_Click();
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
    runPeriod();  // learns the anemometer
    const Commands cycle = runPeriod();
    const bool pressure = c.pressure;
    EXPECT_EQ(cycle, fullCycle(5, c.humidity, pressure, true));
    EXPECT_EQ(form->core().station().unit.HumiditySensorState == 0, !c.humidity);
    EXPECT_EQ(form->core().station().unit.PressureSensorState == 0, !pressure);
  }
}

TEST_F(ReadCycle, StatsUniverseIsKeptWithinWhatOneQueueRunHolds) {
  startRunning();
  runPeriod();
  const std::pair<int, int> cases[] = {{0, 1}, {-4, 1}, {40, 23}, {23, 23}, {7, 7}};
  for (auto [asked, kept] : cases) {
    form->core().setStatsUniverse(asked);
    EXPECT_EQ(form->device().StatsUniverse, kept) << asked;
    EXPECT_EQ(form->core().station().unit.samples.StatsUniverse, kept) << asked;
  }
  // 23 rounds make a run of exactly 100 commands; it ends normally.
  form->core().setStatsUniverse(40);
  const Commands cycle = runPeriod();
  EXPECT_EQ(cycle, fullCycle(23, true, true, true));
  EXPECT_EQ(cycle.size(), 100u);
  EXPECT_FALSE(form->core().station().unit.PortFault);
}

TEST_F(ReadCycle, ABusyPeriodIsSkipped) {
  startRunning();
  runPeriod();
  answerLateOnce("S", std::chrono::milliseconds(400));
  form->core().cycle().TimerCommOn_Timer();
  ASSERT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "S"; }, exchangesBudgetMs(10)));
  ASSERT_TRUE(form->core().station().cycle.CycleBusy);
  const std::size_t before = unit->commands().size();
  form->core().cycle().TimerCommOn_Timer();
  // The cycle start's one-shot of 10 ms.
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().TimerGraph.isActive(); }, lineBudgetMs(0)));
  EXPECT_TRUE(form->core().deviceLink().LEDSensor(0) == kOrange || form->core().deviceLink().LEDSensor(1) == kOrange);
  EXPECT_EQ(unit->commands().size(), before) << "the skipped period sent nothing";
  ASSERT_TRUE(waitIdle());
  // The busy cycle went on to its end, once.
  const auto all = unit->commands();
  EXPECT_EQ(std::count(all.begin(), all.end(), std::string("F")), 2);
}

TEST_F(ReadCycle, ASilentUnitCountsFailuresThenMakesEverythingUnknownAndRecovers) {
  startRunning();
  runPeriod();
  runPeriod();
  const QString pecBefore = form->cycleView().devicePage().LblPECReading->text();
  steps.clear();
  sim::Faults silent;
  silent.silent = true;
  unit->setFaults(silent);
  const std::size_t before = unit->commands().size();
  form->core().cycle().TimerCommOn_Timer();

  // First failure: counted, port reopened and probed; no reading changes,
  // no decision.
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().station().cycle.RS232ErrorCount == 1; }, replyBudgetMs()));
  EXPECT_TRUE(form->core().station().unit.PortFault);
  EXPECT_FALSE(form->core().station().cycle.SamplesForcedUnknown);
  EXPECT_FALSE(steps.contains(QStringLiteral("EvaluateSafety")));
  EXPECT_FALSE(steps.contains(QStringLiteral("conversions")));
  EXPECT_EQ(form->cycleView().statusLines().StatusBar->text(), QStringLiteral("Serial comm. OFF (1) - check Cable and Power"));
  EXPECT_TRUE(QTest::qWaitFor([&] { return unit->commands().size() > before + 1 && unit->commands().back() == "z"; },
                              exchangesBudgetMs(1)))
      << "the reopened port is probed";
  steps.clear();

  // The next period, the second failure, the setting's count: error
  // values, Unknown, decision.
  form->core().cycle().TimerCommOn_Timer();
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().station().cycle.RS232ErrorCount == 2; }, replyBudgetMs()));
  EXPECT_TRUE(form->core().station().cycle.SamplesForcedUnknown);
  const ReplySamples& s = form->core().station().unit.samples;
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(s.SkyIR.values[i], 99900);
    EXPECT_EQ(s.SensorTemp.values[i], 99900);
    EXPECT_EQ(s.Ambient.values[i], 99999);
    EXPECT_EQ(s.RainTemp.values[i], 999);
    EXPECT_EQ(s.RainFreq.values[i], -1);
    EXPECT_EQ(s.Light.values[i], 9999);
    EXPECT_EQ(s.SkyQuality.values[i], form->device().SkyQualityErrorValue);
  }
  EXPECT_EQ(form->core().station().unit.Value_Wind, 159);
  EXPECT_EQ(form->core().station().cycle.CloudUnknownCount, 5);
  EXPECT_EQ(form->core().station().cycle.DayUnknownCount, 5);
  EXPECT_EQ(steps, (QStringList{"conversions", "EvaluateSafety", "graphs", "WriteRecordLine", "WriteNetDataFile",
                                "WriteOutputFiles"}));
  EXPECT_EQ(form->cycleView().devicePage().LblPECReading->text(), pecBefore) << "failed cycles are not readings";
  EXPECT_EQ(form->cycleView().devicePage().LblRS232Errors->text(), QStringLiteral("2"));

  // The unit speaks again: the pending probe's time-out reopens once more,
  // the answer clears the fault, and the cycles resume.
  unit->clearFaults();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().station().unit.PortFault; }, replyBudgetMs()));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(runPeriod(), (Commands{"B", "K"}));
  steps.clear();
  EXPECT_EQ(runPeriod(), fullCycle(5, true, true, true));
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 0);
  EXPECT_FALSE(form->core().station().cycle.SamplesForcedUnknown);
  EXPECT_TRUE(steps.contains(QStringLiteral("counters")));
  EXPECT_EQ(form->cycleView().devicePage().LblPECReading->text(), QString::number(pecBefore.toInt() + 1));
}

TEST_F(ReadCycle, APortThatIsGoneIsAFailedCycleEveryPeriodUntilItComesBack) {
  // COM5: with the link gone the port falls back to /dev/ttyS4, absent here.
  ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/dev/ttyS4")));
  startRunning({}, 5);
  runPeriod();
  runPeriod();
  steps.clear();
  unit->vanish();
  runPeriod();
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 1);
  EXPECT_FALSE(steps.contains(QStringLiteral("EvaluateSafety")));
  EXPECT_FALSE(form->core().station().cycle.CycleBusy) << "a failed opening must not leave the cycle busy";
  runPeriod();
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 2);
  EXPECT_TRUE(form->core().station().cycle.SamplesForcedUnknown);
  EXPECT_TRUE(steps.contains(QStringLiteral("EvaluateSafety")));
  EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, 0);
  runPeriod();
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 3) << "every period tries again and counts";
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());

  ASSERT_TRUE(unit->restore()) << unit->error();
  const Commands probe = runPeriod();
  EXPECT_EQ(probe, (Commands{"z"}));
  EXPECT_FALSE(form->core().station().unit.PortFault);
  EXPECT_EQ(runPeriod(), (Commands{"B", "K"}));
  steps.clear();
  EXPECT_EQ(runPeriod(), fullCycle(5, true, true, true));
  EXPECT_TRUE(steps.contains(QStringLiteral("counters")));
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 0);
}

TEST_F(ReadCycle, ReadingPeriodIsClampedAndRounded) {
  loadWindow();
  const std::pair<double, int> cases[] = {{5, 10}, {75, 60}, {30, 30}, {10, 10}, {60, 60}, {0, 10}};
  for (auto [entered, kept] : cases) {
    form->settingsPanel().setupDevice().RefreshPeriod->setValue(entered);
    EXPECT_EQ(form->core().station().cycle.CyclePeriodMs, kept * 1000) << entered;
    EXPECT_EQ(form->settingsPanel().setupDevice().RefreshPeriod->Value(), kept) << entered;
  }
}

TEST_F(ReadCycle, ScriptFilesMissingAreReported) {
  loadWindow();
  const QString folder = vyk::test::tempRoot() + QStringLiteral("/scripts");
  QDir().mkpath(folder);
  QFile f(folder + QStringLiteral("/Safe.SH"));
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.close();
  struct Case {
    QString unsafeName, safeName, codes;
  };
  const Case cases[] = {{"", "", ""}, {"gone.sh", "", "f51 "}, {"", "safe.sh", ""}, {"gone.sh", "other.sh", "f51 f52 "},
                        {"  ", "safe.sh  ", ""}};
  form->settingsModel().setValue(QStringLiteral("ScriptPathUNSAFE.Caption"), folder);
  form->settingsModel().setValue(QStringLiteral("ScriptPathSAFE.Caption"), folder);
  for (const Case& c : cases) {
    form->settingsPanel().setupScript().ScriptFileUNSAFE->setText(c.unsafeName);
    form->settingsPanel().setupScript().ScriptFileSAFE->setText(c.safeName);
    QString status = QStringLiteral("x");
    EXPECT_EQ(form->core().alarms().CheckScriptFiles(status), !c.codes.isEmpty()) << qPrintable(c.unsafeName + "|" + c.safeName);
    EXPECT_EQ(status, QStringLiteral("x") + c.codes);
  }
}

TEST_F(ReadCycle, RightClickOnTheReadingsCounterAsksBeforeResetting) {
  loadWindow();
  form->core().cycle().TimerInitialization.stop();
  auto release = [this](Qt::MouseButton button) {
    QMouseEvent e(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form->cycleView().devicePage().LblPECReading, &e);
  };
  for (const char* reply : {"No", "Yes"}) {
    form->cycleView().devicePage().LblPECReading->setText(QStringLiteral("41"));
    ModalDriver driver;
    driver.then([&](QWidget* m) { ModalDriver::answer(m, QString::fromLatin1(reply)); });
    release(Qt::RightButton);
    ASSERT_TRUE(driver.done());
    EXPECT_EQ(driver.boxTexts, QStringList{QStringLiteral("Reset counter ?")});
    EXPECT_EQ(form->cycleView().devicePage().LblPECReading->text(), QString::fromLatin1(std::string(reply) == "Yes" ? "0" : "41"));
  }
  release(Qt::LeftButton);  // no question
  EXPECT_EQ(form->cycleView().devicePage().LblPECReading->text(), QStringLiteral("0"));
}

}  // namespace
