#pragma once
// The real main window against the simulated sensor unit: settings written
// before the load, the unit on a pseudo-terminal linked as a COM port, a
// driver that answers the modal boxes and dialogs as they come, and helpers
// that run one reading period at a time.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <deque>
#include <functional>
#include <memory>

#include "platform/serial_port.h"
#include "settings/threshold_rules.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "tests/support/main_window.h"
#include "tests/support/line_budget.h"
#include "tests/support/stored_link_settings.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

namespace vyk::test {

// Answers modal windows in turn: each step gets the next modal window that
// shows up and acts on it. Actions must be queued (the window's own event
// loop has to return), which click() below does.
class ModalDriver {
 public:
  using Step = std::function<void(QWidget* modal)>;

  ModalDriver() {
    timer_.setInterval(10);
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start();
  }
  void then(Step step) { steps_.push_back(std::move(step)); }
  bool done() const { return steps_.empty(); }
  // Texts of the program's message boxes seen, in order.
  QStringList boxTexts;

  static void click(QAbstractButton* button) {
    QMetaObject::invokeMethod(button, "click", Qt::QueuedConnection);
  }
  // The message box's button with this caption.
  static void answer(QWidget* modal, const QString& caption) {
    auto* box = qobject_cast<VykError*>(modal);
    ASSERT_NE(box, nullptr) << "expected a message box, got " << qPrintable(modal->objectName());
    for (QPushButton* b : box->Butt)
      if (!b->isHidden() && b->text() == caption) return click(b);
    ADD_FAILURE() << "no button " << qPrintable(caption);
  }

 private:
  void poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || modal == last_ || steps_.empty()) return;
    last_ = modal;
    if (auto* box = qobject_cast<VykError*>(modal)) boxTexts << box->ERR_Description->text();
    Step step = std::move(steps_.front());
    steps_.pop_front();
    step(modal);
  }

  QTimer timer_;
  std::deque<Step> steps_;
  QPointer<QWidget> last_;
};

struct LinkWindowTest : ::testing::Test, StoredLinkSettings {
  std::unique_ptr<sim::SimulatedUnit> unit;
  std::unique_ptr<VykNimbrelForm> form;

  void startUnit(sim::Scenario scenario = {}, int port = 1) {
    QDir().mkpath(platform::portsFolder());
    unit = std::make_unique<sim::SimulatedUnit>(portLink(port).toStdString(), std::move(scenario));
    ASSERT_TRUE(unit->start()) << unit->error();
  }

  // Builds and loads the window; `beforeInit` runs after the load and before
  // the initialisation step gets its turn.
  void loadWindow(const std::function<void(VykNimbrelForm&)>& beforeLoad = {},
                  const std::function<void(VykNimbrelForm&)>& beforeInit = {}) {
    ReplyTimeoutFloorForTests = 1;  // storeQuickLink's one-second time-out
    form = std::make_unique<VykNimbrelForm>();
    if (beforeLoad) beforeLoad(*form);
    form->Form_Load();
    form->settingsPanel().limits().UnknownRS232NoError->setValue(2);
    form->settingsPanel().limits().UnknownNoReading->setValue(3);
    form->settingsPanel().limits().WindLimit[2]->setValue(150);
    if (beforeInit) beforeInit(*form);
  }

  // The periods are driven by the test, one at a time.
  void holdPeriodTimer() { form->core().cycle().TimerCommOn.stop(); }

  // The unit answers the next `command` after `delay`, then on time again.
  void answerLateOnce(const char* command, std::chrono::milliseconds delay) {
    sim::Faults slow;
    slow.delay = delay;
    slow.onlyFor = command;
    slow.count = 1;
    unit->setFaults(slow);
  }

  bool linkIdle() const {
    return !form->core().cycle().TimerGraph.isActive() && !form->core().station().cycle.CycleBusy &&
           form->core().deviceLink().queue().QueueActive == 0;
  }
  // The guard of one period: a run of the whole queue across the line, and
  // one reply time-out for a cycle that ends by failing.
  static int periodBudgetMs() {
    return lineBudgetMs(exchangeCharacters(DeviceLink::kQueueSlots), kLineBaud, kQuickReplyTimeoutMs);
  }
  // The guard of a few exchanges that are answered.
  static int exchangesBudgetMs(int exchanges) { return lineBudgetMs(exchangeCharacters(exchanges)); }
  // The guard of the initialisation up to the start: the identification's
  // exchanges, and up to four reply time-outs for a unit that stays silent
  // (two tries of each of its two questions).
  static int startBudgetMs() { return lineBudgetMs(exchangeCharacters(10), kLineBaud, 4 * kQuickReplyTimeoutMs); }
  // A stop waits at most a reply time-out for the answer in flight, then
  // writes its heater command.
  static int stopBudgetMs() { return lineBudgetMs(exchangeCharacters(2), kLineBaud, kQuickReplyTimeoutMs); }
  // The wait runs the window's events as they come (see waitUntil): each
  // exchange of the cycle is handled when its characters arrive.
  bool waitIdle(int ms = periodBudgetMs()) {
    return waitUntil([this] { return linkIdle(); }, ms);
  }
  // One reading period: its tick, then the cycle to its end. The commands
  // the unit received in it, without the relay ("H"/"G") and heater ("P…")
  // commands that the finish of the cycle sends; those are kept in
  // finishCommands.
  std::vector<std::string> finishCommands;
  std::vector<std::string> runPeriod(int ms = periodBudgetMs()) {
    const std::size_t before = unit ? unit->commands().size() : 0;
    form->core().cycle().TimerCommOn_Timer();
    EXPECT_TRUE(waitIdle(ms)) << "the cycle did not end";
    finishCommands.clear();
    if (!unit) return {};
    const auto all = unit->commands();
    std::vector<std::string> period(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
    auto isFinishCommand = [](const std::string& c) { return c == "H" || c == "G" || (c.size() == 5 && c[0] == 'P'); };
    while (!period.empty() && isFinishCommand(period.back())) {
      finishCommands.insert(finishCommands.begin(), period.back());
      period.pop_back();
    }
    return period;
  }

  // The commands of a full cycle with this many statistics rounds.
  static std::vector<std::string> fullCycle(int rounds, bool humidity, bool pressure, bool wind) {
    std::vector<std::string> c = {"v"};
    if (humidity) c.insert(c.end(), {"h", "t"});
    if (pressure) c.push_back("p");
    for (int i = 0; i < rounds; ++i) c.insert(c.end(), {"S", "T", "C", "E"});
    if (wind) c.push_back("V");
    c.insert(c.end(), {"Q", "D", "F"});
    return c;
  }

  void TearDown() override {
    if (form) {
      for (QTimer* t : {&form->core().cycle().TimerCommOn, &form->core().cycle().TimerGraph, &form->core().cycle().TimerRS232Timeout, &form->core().cycle().TimerStop,
                        &form->core().cycle().TimerInitialization})
        t->stop();
      form->hide();
      form.reset();
    }
    unit.reset();
  }
};

}  // namespace vyk::test
