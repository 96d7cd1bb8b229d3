// Start, Stop and the initialisation of the real main window against the
// simulated unit: the heater-off command at Stop, the first use with its
// question and first-run dialog, the failures that unload the program, the
// identification, and requests that arrive while the initialisation waits.

#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QTest>

#include "dialogs/vyk_initial_form.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/test_env.h"
#include "window/cycle_view.h"
#include "window/form_automation.h"

using namespace vyk;
using vyk::test::LinkWindowTest;
using vyk::test::ModalDriver;
using Commands = std::vector<std::string>;

namespace {

const QString kMasterQuestion = QStringLiteral("Is this the MASTER installation ?");

QString notCommunicating(const char* check) {
  return QStringLiteral("Device is not communicating.\n\r") + QString::fromLatin1(check) +
         QStringLiteral("\n\rProgram will unload now.");
}

struct StartStop : LinkWindowTest {
  void startRunning() {
    startUnit();
    storeQuickLink();
    store("Electrical", "Initiliazed", QStringLiteral("2"));
    loadWindow([](VykNimbrelForm& f) { f.settingsPanel().setupDevice().CheckStartApp->setChecked(true); },
               [](VykNimbrelForm& f) { f.settingsPanel().setupDevice().HeatOffValue->setValue(50); });
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, startBudgetMs()));
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
    runPeriod();
  }
  // Starts a cycle whose "S" the unit leaves unanswered, and waits until the
  // "S" has gone out.
  void cycleWaitingOnASilentS() {
    sim::Faults silent;
    silent.silent = true;
    silent.onlyFor = "S";
    unit->setFaults(silent);
    form->core().cycle().TimerCommOn_Timer();
    ASSERT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "S"; }, exchangesBudgetMs(10)));
  }
  bool stopAndWait() {
    form->core().cycle().ButtStop_Click();
    return QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, stopBudgetMs());
  }
};

TEST_F(StartStop, StopWritesTheHeaterOffCommandAndClosesThePort) {
  startRunning();
  ASSERT_TRUE(stopAndWait());
  EXPECT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "P0512"; }, stopBudgetMs()));
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());
  EXPECT_FALSE(form->core().station().run.IsRunning);
  EXPECT_FALSE(form->core().cycle().TimerCommOn.isActive());
  EXPECT_FALSE(form->cycleView().runFrame().ButtSTART->isHidden());
  EXPECT_TRUE(form->cycleView().runFrame().ButtStop->isHidden());
  EXPECT_TRUE(form->cycleView().runFrame().ButtStop->isEnabled());
}

TEST_F(StartStop, StopDuringACycleSendsTheHeaterCommandNextAndDropsTheRest) {
  startRunning();
  answerLateOnce("S", std::chrono::milliseconds(300));
  form->core().cycle().TimerCommOn_Timer();
  ASSERT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "S"; }, exchangesBudgetMs(10)));
  ASSERT_TRUE(stopAndWait());
  ASSERT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "P0512"; }, stopBudgetMs()));
  const auto all = unit->commands();
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[all.size() - 2], "S") << "the heater command follows the answered command at once";
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());
  EXPECT_FALSE(form->core().station().cycle.CycleBusy);
}

TEST_F(StartStop, StopWithASilentUnitStillWritesTheHeaterCommandBeforeClosing) {
  startRunning();
  ASSERT_NO_FATAL_FAILURE(cycleWaitingOnASilentS());
  ASSERT_TRUE(stopAndWait());
  EXPECT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "P0512"; }, stopBudgetMs()));
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 0) << "no reply time-out while stopping";
}

// A start by an automation client leaves no Stop button, whether or not a
// client is still attached.
TEST_F(StartStop, StartDeviceHidesTheStopButton) {
  startRunning();
  ASSERT_TRUE(stopAndWait());
  ASSERT_EQ(form->core().station().run.COMNoUsers, 0);
  form->core().cycle().Start_Device();
  ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, startBudgetMs()));
  EXPECT_TRUE(form->cycleView().runFrame().ButtStop->isHidden());
  holdPeriodTimer();
  ASSERT_TRUE(waitIdle());
}

TEST_F(StartStop, StartDuringAStopRunsOnceTheStopHasEnded) {
  startRunning();
  form->core().cycle().ButtStop_Click();
  form->core().cycle().Start_Device();  // not running any more: a Start, which waits
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, stopBudgetMs()));
  EXPECT_TRUE(form->core().cycle().TimerCommOn.isActive()) << "started after the stop";
  EXPECT_TRUE(form->cycleView().runFrame().ButtStop->isHidden()) << "a start by Start_Device hides the Stop button";
  holdPeriodTimer();
  ASSERT_TRUE(waitIdle());
  EXPECT_TRUE(form->core().station().run.IsRunning);
  EXPECT_TRUE(form->core().deviceLink().port().isOpen());
}

TEST_F(StartStop, StopWhileTheLastSlotOfAFullRunWaitsSendsTheHeaterCommandAfterIt) {
  startRunning();
  // 23 rounds with every sensor: a run of exactly 100 commands, the last
  // one "F" answered late.
  form->core().setStatsUniverse(23);
  answerLateOnce("F", std::chrono::milliseconds(300));
  form->core().cycle().TimerCommOn_Timer();
  ASSERT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "F"; }, periodBudgetMs()))
      << "the run did not reach its last slot";
  const auto& q = form->core().deviceLink().queue();
  ASSERT_EQ(q.QueueSentIndex, 100);
  ASSERT_TRUE(stopAndWait());
  ASSERT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "P0512"; }, stopBudgetMs()));
  const auto all = unit->commands();
  EXPECT_EQ(all[all.size() - 2], "F");
  EXPECT_LE(q.QueueLastIndex, DeviceLink::kQueueSlots);
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());
}

TEST_F(StartStop, ATimeOutBetweenStopAndItsEndDoesNotLoseTheHeaterCommand) {
  startRunning();
  ASSERT_NO_FATAL_FAILURE(cycleWaitingOnASilentS());
  form->core().cycle().ButtStop_Click();
  // The reply time-out of the unanswered "S" fires before the deferred stop.
  form->core().cycle().TimerRS232Timeout_Timer();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, stopBudgetMs()));
  EXPECT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "P0512"; }, stopBudgetMs()));
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());
  EXPECT_FALSE(form->core().station().run.IsRunning);
}

TEST_F(StartStop, AStopWinsOverACycleStartThatIsStillPending) {
  startRunning();
  form->core().cycle().TimerCommOn_Timer();  // the cycle starts 10 ms later
  form->core().cycle().ButtStop_Click();
  form->core().cycle().TimerGraph_Timer();   // ... and its tick comes before the deferred stop
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, stopBudgetMs()));
  EXPECT_FALSE(form->core().station().run.IsRunning);
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());
  EXPECT_FALSE(form->core().station().cycle.CycleBusy);
  form->core().cycle().Start_Device();
  EXPECT_TRUE(form->core().cycle().TimerCommOn.isActive()) << "a later start runs";
}

TEST_F(StartStop, StartDeviceHidesTheStopButtonWithoutClients) {
  startRunning();
  ASSERT_TRUE(stopAndWait());
  ASSERT_EQ(form->core().station().run.COMNoUsers, 0);
  form->core().cycle().Start_Device();
  ASSERT_TRUE(form->core().cycle().TimerCommOn.isActive());
  EXPECT_TRUE(form->cycleView().runFrame().ButtStop->isHidden());
  EXPECT_TRUE(form->cycleView().runFrame().ButtSTART->isHidden());
}

// When the last client leaves, the run frame offers the one button that fits
// the device as it is then, whether the client found it running or stopped
// and whether it started or stopped it meanwhile.
TEST_F(StartStop, TheLastClientLeavingShowsOnlyTheButtonThatFitsTheDevice) {
  startRunning();
  enum class ClientDoes { Nothing, StopsIt, StartsIt };
  struct Case {
    const char* what;
    bool runningAtAttach;
    ClientDoes does;
    bool runningAfter;
  };
  const Case cases[] = {
      {"attached while running", true, ClientDoes::Nothing, true},
      {"stopped the device", true, ClientDoes::StopsIt, false},
      {"attached while stopped", false, ClientDoes::Nothing, false},
      {"started the device", false, ClientDoes::StartsIt, true},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(form->core().cycle().runStarted(), c.runningAtAttach) << c.what;
    automation::RegisterUsers(form->automation(), +1);
    switch (c.does) {
      case ClientDoes::Nothing: break;
      case ClientDoes::StopsIt:
        form->core().cycle().Stop_Device();
        ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, stopBudgetMs())) << c.what;
        break;
      case ClientDoes::StartsIt:
        form->core().cycle().Start_Device();
        holdPeriodTimer();
        ASSERT_TRUE(waitIdle()) << c.what;
        break;
    }
    EXPECT_TRUE(form->cycleView().runFrame().ButtStop->isHidden()) << c.what << ": no Stop while the client is there";
    automation::RegisterUsers(form->automation(), -1);
    EXPECT_EQ(form->cycleView().runFrame().ButtSTART->isHidden(), c.runningAfter) << c.what;
    EXPECT_EQ(form->cycleView().runFrame().ButtStop->isHidden(), !c.runningAfter) << c.what;
    EXPECT_TRUE(form->cycleView().runFrame().ButtStop->isEnabled()) << c.what;
  }
  // The button shown does what it says.
  form->cycleView().runFrame().ButtStop->click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, stopBudgetMs()));
  EXPECT_FALSE(form->core().station().run.IsRunning);
  EXPECT_FALSE(form->cycleView().runFrame().ButtSTART->isHidden());
  EXPECT_TRUE(form->cycleView().runFrame().ButtStop->isHidden());
}

struct Initialisation : LinkWindowTest {
  ModalDriver driver;
};

TEST_F(Initialisation, FirstUseMasterInitializeStoresTheChoicesAndIdentifiesTheUnit) {
  sim::Scenario s;
  s.firmware = "5.71";
  s.serial = "1234";
  s.hasAnemometer = true;
  startUnit(s, 2);
  storeQuickLink(5);  // the window's own choice; the dialog picks COM2
  const QString shared = vyk::test::tempRoot() + QStringLiteral("/shared");
  QDir().mkpath(shared);
  driver.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("Yes")); });
  driver.then([](QWidget* m) {
    auto* dialog = qobject_cast<VykInitialForm*>(m);
    ASSERT_NE(dialog, nullptr);
    dialog->COMPort->setCurrentIndex(1);
    ModalDriver::click(dialog->ButtPATH);
  });
  driver.then([&](QWidget* m) {
    auto* chooser = qobject_cast<QFileDialog*>(m);
    ASSERT_NE(chooser, nullptr);
    EXPECT_EQ(chooser->windowTitle(), QStringLiteral("Select the shared folder to store the communication file."));
    chooser->setDirectory(shared);
    QMetaObject::invokeMethod(chooser, "done", Qt::QueuedConnection, Q_ARG(int, QDialog::Accepted));
  });
  driver.then([](QWidget* m) {
    auto* dialog = qobject_cast<VykInitialForm*>(m);
    ASSERT_NE(dialog, nullptr);
    ModalDriver::click(dialog->ButtOK);
  });
  loadWindow();
  ASSERT_TRUE(QTest::qWaitFor([this] { return driver.done() && !form->core().cycle().initializationRunning() && form->core().station().deviceInitialized() == 2; }, startBudgetMs()));
  EXPECT_EQ(driver.boxTexts, QStringList{kMasterQuestion});
  EXPECT_TRUE(form->outputsView().setupNetwork().NBRole[0]->isChecked());
  EXPECT_EQ(form->settingsPanel().setupDevice().COMPort->currentText(), QStringLiteral("COM2"));
  for (QLabel* l : {form->outputsView().setupNetwork().LblNetPath, form->outputsView().setupNetwork().LblPathName, form->graphsView().setupGraph().GraphImagePath, form->outputsView().setupNetwork().LblPathNameCCDAP4})
    EXPECT_EQ(l->text(), shared) << qPrintable(l->objectName());
  EXPECT_EQ(form->settingsModel().text(QStringLiteral("NetPathMaster")), shared);
  // Identified: version, serial number, anemometer; the port stays open.
  EXPECT_TRUE(form->core().station().run.IsRunning);
  EXPECT_EQ(form->cycleView().devicePage().lblVersion->text(), QStringLiteral("5.71"));
  EXPECT_EQ(form->cycleView().devicePage().lblSerial->text(), QStringLiteral("1234"));
  EXPECT_TRUE(form->core().station().unit.IsWindPresent);
  EXPECT_FALSE(form->settingsPanel().limits().WindLimit[0]->isHidden());
  EXPECT_TRUE(form->cycleView().devicePage().Label17->isHidden());
  EXPECT_TRUE(form->cycleView().runFrame().WarningCOMPort->isHidden());
  auto* warning = qobject_cast<QLabel*>(form->cycleView().runFrame().WarningCOMPort);
  ASSERT_NE(warning, nullptr);
  EXPECT_EQ(warning->text(), QStringLiteral("Program checking COM port"));
  EXPECT_TRUE(form->cycleView().runFrame().ButtSTART->isEnabled());
  // The serial number asked once more after the identification; its
  // reply, like every serial-number reply, stores state 1.
  EXPECT_TRUE(QTest::qWaitFor([this] { return unit->commands().back() == "K"; }, exchangesBudgetMs(2)));
  ASSERT_TRUE(waitIdle());
  EXPECT_EQ(form->core().station().deviceInitialized(), 1);
  EXPECT_FALSE(form->core().cycle().TimerCommOn.isActive()) << "no start option ticked";

  form->close();
  EXPECT_EQ(stored("Electrical", "Initiliazed"), QStringLiteral("1"));
  EXPECT_EQ(stored("COMMFile", "NetFilePath"), shared);
  EXPECT_EQ(stored("Communication", "Port"), QStringLiteral("1"));
}

TEST_F(Initialisation, FirstUseEndsWithTheProgramUnloadedWhenNotCompleted) {
  struct Case {
    const char* name;
    int portIndex;          // COM5 has no unit and no device
    bool silent;
    const char* question;   // the answer to the MASTER question
    const char* dialogButton;  // "" when no dialog comes
    QStringList texts;
    const char* why;  // what standard error says of the end, the boxes standing on a display nobody may see
  };
  const Case cases[] = {
      {"question cancelled", 0, false, "Cancel", "", {kMasterQuestion},
       "Vyk_Nimbrel: \"Is this the MASTER installation ?\" was answered Cancel: the program ends"},
      {"dialog cancelled", 0, false, "Yes", "ButtCancel", {kMasterQuestion},
       "Vyk_Nimbrel: the first-run setup (\"Select COM  port\") ended without \"Initialize\": the program ends"},
      {"port cannot be opened", 4, false, "Yes", "ButtOK", {kMasterQuestion, notCommunicating("Check COM port number.")},
       "Vyk_Nimbrel: Device is not communicating. Check COM port number. The program ends"},
      {"silent unit", 0, true, "Yes", "ButtOK",
       {kMasterQuestion, notCommunicating("Check device Power and Serial cable.")},
       "Vyk_Nimbrel: Device is not communicating. Check device Power and Serial cable. The program ends"},
  };
  ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/dev/ttyS4")));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    vyk::test::setUpTestEnvironment();
    startUnit();
    if (c.silent) {
      sim::Faults f;
      f.silent = true;
      unit->setFaults(f);
    }
    storeQuickLink(c.portIndex);
    store("Communication", "Port", QString::number(c.portIndex));
    ModalDriver d;
    d.then([&](QWidget* m) { ModalDriver::answer(m, QString::fromLatin1(c.question)); });
    if (*c.dialogButton) {
      d.then([&](QWidget* m) {
        ASSERT_NE(qobject_cast<VykInitialForm*>(m), nullptr);
        ModalDriver::click(m->findChild<QPushButton*>(QString::fromLatin1(c.dialogButton)));
      });
    }
    if (c.texts.size() > 1) d.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("OK")); });
    ::testing::internal::CaptureStderr();
    loadWindow();
    const bool ended = QTest::qWaitFor([&] { return d.done() && !form->core().cycle().initializationRunning(); }, startBudgetMs());
    const std::string said = ::testing::internal::GetCapturedStderr();
    ASSERT_TRUE(ended);
    // The terminal heard that the questions wait on the window, how to set
    // up without them, and why the program ended.
    EXPECT_NE(said.find("Vyk_Nimbrel: the first-run questions wait on"), std::string::npos) << said;
    EXPECT_NE(said.find("--first-run-master COMn"), std::string::npos) << said;
    EXPECT_NE(said.find(c.why), std::string::npos) << said;
    EXPECT_FALSE(form->isVisible()) << "unloaded";
    EXPECT_EQ(d.boxTexts, c.texts);
    EXPECT_FALSE(form->core().cycle().TimerCommOn.isActive());
    EXPECT_FALSE(form->core().deviceLink().port().isOpen());
    EXPECT_EQ(stored("Electrical", "Initiliazed"), QStringLiteral("0")) << "asked again next time";
    form.reset();
    unit.reset();
  }
}

TEST_F(Initialisation, RemoteAnswerCyclesWithoutAPortAndDefersAStartAskedMeanwhile) {
  startUnit();
  storeQuickLink();
  int questions = 0;
  driver.then([&](QWidget* m) {
    ++questions;
    // Arriving while the question waits: a second initialisation is
    // refused, a Start waits for the end of this one.
    form->core().cycle().TimerInitialization_Timer();
    form->core().cycle().Start_Device();
    EXPECT_FALSE(form->core().cycle().TimerCommOn.isActive()) << "Start must not run inside the initialisation";
    ModalDriver::answer(m, QStringLiteral("No"));
  });
  loadWindow();
  ASSERT_TRUE(QTest::qWaitFor([&] { return driver.done() && !form->core().cycle().initializationRunning(); }, startBudgetMs()));
  EXPECT_EQ(questions, 1);
  EXPECT_EQ(driver.boxTexts, QStringList{kMasterQuestion});
  EXPECT_EQ(form->core().station().deviceInitialized(), 1);
  EXPECT_TRUE(form->outputsView().setupNetwork().NBRole[1]->isChecked());
  ASSERT_TRUE(form->core().cycle().TimerCommOn.isActive()) << "the deferred Start ran";
  holdPeriodTimer();
  ASSERT_TRUE(waitIdle());
  runPeriod();
  EXPECT_TRUE(form->core().station().run.IsRunning);
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());
  EXPECT_TRUE(unit->commands().empty()) << "a REMOTE installation never talks to the unit";
  EXPECT_TRUE(form->core().deviceLink().LEDSensor(0) == 33023 || form->core().deviceLink().LEDSensor(1) == 33023)
      << "no MASTER data taken";
  // Stop in the REMOTE role sends no heater command.
  form->core().cycle().ButtStop_Click();
  ASSERT_TRUE(QTest::qWaitFor([this] { return !form->core().cycle().stopping(); }, stopBudgetMs()));
  EXPECT_TRUE(unit->commands().empty());
}

TEST_F(Initialisation, StartOptionAfterTheIdentificationReadsWithoutATimeOut) {
  startUnit();
  storeQuickLink();
  driver.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("Yes")); });
  driver.then([](QWidget* m) { ModalDriver::click(qobject_cast<VykInitialForm*>(m)->ButtOK); });
  loadWindow([](VykNimbrelForm& f) { f.settingsPanel().setupDevice().CheckStartApp->setChecked(true); });
  ASSERT_TRUE(QTest::qWaitFor([&] { return driver.done() && form->core().cycle().TimerCommOn.isActive(); }, startBudgetMs()));
  holdPeriodTimer();
  ASSERT_TRUE(waitIdle());
  // Start closed the identified port; the first cycle opens it afresh
  // instead of writing into a closed port and waiting for a time-out.
  const auto all = unit->commands();
  ASSERT_GE(all.size(), 3u);
  EXPECT_EQ(Commands(all.end() - 3, all.end()), (Commands{"z", "B", "K"}));
  EXPECT_EQ(runPeriod(), fullCycle(5, true, true, true));
  EXPECT_EQ(form->cycleView().devicePage().LblRS232Errors->text(), QStringLiteral("0"));
  EXPECT_EQ(form->core().station().cycle.RS232ErrorCount, 0);
  EXPECT_EQ(form->core().station().deviceInitialized(), 1) << "every serial-number reply stores 1";
}

TEST_F(Initialisation, StoredStateSkipsTheQuestionAndThePort) {
  startUnit();
  storeQuickLink();
  store("Electrical", "Initiliazed", QStringLiteral("1"));
  loadWindow();
  // Deliberately a fixed wait: room for a wrong question or port opening to show.
  QTest::qWait(100);
  EXPECT_TRUE(driver.boxTexts.isEmpty());
  EXPECT_FALSE(form->core().deviceLink().port().isOpen());
  EXPECT_FALSE(form->core().cycle().TimerCommOn.isActive());
  EXPECT_TRUE(unit->commands().empty());
}

}  // namespace
