// Ctrl+1 and Ctrl+2 on the "Sensor" page of a running MASTER whose relay
// the decision does not drive reach the simulated unit as "G" and "H".

#include <QTest>
#include <algorithm>

#include "tests/window/link_window_fixture.h"
#include "tests/support/test_env.h"

using namespace vyk;
using vyk::test::LinkWindowTest;

namespace {

struct RelayKeys : LinkWindowTest {
  void startRunning() {
    startUnit();
    storeStartsByItself();
    store("Switch", "SWRole0", QStringLiteral("False"));
    store("Switch", "SWRole1", QStringLiteral("True"));
    loadWindow();
    ASSERT_TRUE(QTest::qWaitFor([this] { return form->core().cycle().TimerCommOn.isActive(); }, 5000)) << "not started";
    holdPeriodTimer();
    ASSERT_TRUE(waitIdle());
    ASSERT_TRUE(form->settingsPanel().unsafe().SWRole[1]->isChecked());
    ASSERT_TRUE(form->outputsView().setupNetwork().NBRole[0]->isChecked());
  }

  // The key as typed: pressed and released where the keys of the window go.
  void typeKey(Qt::Key key, Qt::KeyboardModifiers modifiers) {
    QWidget* focus = QApplication::focusWidget();
    QWidget* target = focus && focus->window() == form.get() ? focus : form.get();
    QTest::keyClick(target, key, modifiers);
  }

  long count(const std::string& command) const {
    const auto all = unit->commands();
    return std::count(all.begin(), all.end(), command);
  }
};

TEST_F(RelayKeys, CtrlOneAndCtrlTwoReachTheUnitAsGAndH) {
  startRunning();
  for (int i = 0; i < form->shellView().SSTab1().count(); ++i)
    if (form->shellView().SSTab1().tabText(i) == QStringLiteral("Sensor")) form->shellView().SSTab1().setCurrentIndex(i);
  ASSERT_EQ(form->shellView().SSTab1().tabText(form->shellView().SSTab1().currentIndex()), QStringLiteral("Sensor"));

  const long g = count("G"), h = count("H");
  typeKey(Qt::Key_1, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return count("G") == g + 1; }, 5000));
  ASSERT_TRUE(waitIdle());
  typeKey(Qt::Key_2, Qt::ControlModifier);
  EXPECT_TRUE(QTest::qWaitFor([&] { return count("H") == h + 1; }, 5000));
  ASSERT_TRUE(waitIdle());

  // With Ctrl+Shift, or on another page, nothing is sent: the next "G"
  // comes with nothing before it.
  const int sensors = form->shellView().SSTab1().currentIndex();
  typeKey(Qt::Key_2, Qt::ControlModifier | Qt::ShiftModifier);
  form->shellView().SSTab1().setCurrentIndex((sensors + 1) % form->shellView().SSTab1().count());
  typeKey(Qt::Key_2, Qt::ControlModifier);
  form->shellView().SSTab1().setCurrentIndex(sensors);
  const std::size_t before = unit->commands().size();
  typeKey(Qt::Key_1, Qt::ControlModifier);
  ASSERT_TRUE(QTest::qWaitFor([&] { return count("G") == g + 2; }, 5000));
  const auto all = unit->commands();
  EXPECT_EQ(std::vector<std::string>(all.begin() + static_cast<std::ptrdiff_t>(before), all.end()),
            std::vector<std::string>{"G"});
  EXPECT_EQ(count("H"), h + 1);
}

}  // namespace
