// The main window while an automation client is attached: a real client on a
// session bus of the test's own creates a Nimbrel object and releases it.
// The window keeps one size throughout, shows the "Automation" group whole
// while the client is there, and its colour bars keep their height.

#include <gtest/gtest.h>

#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusPendingReply>
#include <QGroupBox>
#include <QLabel>
#include <QTest>

#include "automation/bus_server.h"
#include "tests/automation/bus_test_support.h"
#include "tests/support/loaded_window.h"
#include "tests/support/wait_until.h"
#include "window/cycle_view.h"
#include "window/form_automation.h"
#include "tests/support/main_window.h"

using namespace vyk;
using namespace vyk::automation;
using namespace vyk::test;

namespace {

// What the test compares before, during and after the client.
struct Look {
  QSize window;
  QRect bars;                 // the frame of the colour bars, in the window
  std::vector<QRect> each;    // every colour bar, in the window
};

Look lookOf(VykNimbrelForm& form) {
  Look look;
  look.window = form.size();
  const RunFrame& run = form.cycleView().runFrame();
  const QWidget* frame = run.BarCloud[2]->parentWidget();
  look.bars = QRect(frame->mapTo(&form, QPoint(0, 0)), frame->size());
  for (const LabelTriple* bar : {&run.BarCloud, &run.BarRain, &run.BarDay, &run.BarWindSpeed, &run.BarRH, &run.BarAtmPres})
    look.each.push_back(QRect((*bar)[2]->mapTo(&form, QPoint(0, 0)), (*bar)[2]->size()));
  return look;
}

void settle() {
  for (int i = 0; i < 3; ++i) {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
    QCoreApplication::processEvents();
  }
}

// The label shows its text whole: on one line, or on the lines it wraps to.
bool whole(const QLabel* l) {
  const QRect room = l->contentsRect();
  if (l->wordWrap()) return l->heightForWidth(l->width()) <= l->height();
  return l->fontMetrics().horizontalAdvance(l->text()) <= room.width() && l->fontMetrics().height() <= room.height();
}

class WindowWithAClient : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(bus.ok()) << "dbus-run-session did not start";
    form = loadedWindow();
    form->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    QString error;
    server = serveNimbrel(bus.connect(QStringLiteral("program")), [this] { return form.get(); }, &error);
    ASSERT_TRUE(error.isEmpty()) << qPrintable(error);
    client = bus.connect(QStringLiteral("client"));
  }
  void TearDown() override {
    delete server;
    form.reset();
  }

  // Calls without blocking this thread, which serves the program too.
  QDBusMessage callOn(const QString& path, const QString& interface, const QString& member, const QVariantList& args = {}) {
    QDBusMessage m = QDBusMessage::createMethodCall(kNimbrelBus, path, interface, member);
    m.setArguments(args);
    QDBusPendingCall call = client.asyncCall(m);
    EXPECT_TRUE(waitUntil([&] { return call.isFinished(); }, 30000)) << qPrintable(member) << " did not answer";
    return call.reply();
  }

  SessionBus bus;
  std::unique_ptr<VykNimbrelForm> form;
  BusClassServer* server = nullptr;
  QDBusConnection client{QStringLiteral("none")};
};

TEST_F(WindowWithAClient, KeepsOneSizeAndItsBarsAndShowsTheAutomationGroupWhileTheClientIsThere) {
  settle();
  const Look before = lookOf(*form);
  RunFrame& run = form->cycleView().runFrame();
  EXPECT_FALSE(run.FrameCOM->isVisible());
  EXPECT_GE(before.each.front().height(), 28);

  const QDBusMessage made = callOn(QStringLiteral("/Nimbrel"), QStringLiteral("Vyk_Nimbrel.ClassFactory"), QStringLiteral("CreateInstance"));
  ASSERT_EQ(made.type(), QDBusMessage::ReplyMessage) << qPrintable(made.errorMessage());
  const QString object = made.arguments().value(0).value<QDBusObjectPath>().path();
  ASSERT_FALSE(object.isEmpty());
  ASSERT_TRUE(waitUntil([&] { return form->core().station().run.COMNoUsers == 1; }, 30000));
  settle();

  const Look during = lookOf(*form);
  EXPECT_EQ(during.window, before.window);
  EXPECT_EQ(during.bars, before.bars);
  EXPECT_EQ(during.each, before.each);
  // The group in sight, whole, beside the bars, its texts whole.
  ASSERT_TRUE(run.FrameCOM->isVisible());
  const QRect group(run.FrameCOM->mapTo(form.get(), QPoint(0, 0)), run.FrameCOM->size());
  EXPECT_TRUE(form->rect().contains(group));
  EXPECT_FALSE(group.intersects(during.bars));
  EXPECT_EQ(run.FrameCOM->title(), QStringLiteral("Automation"));
  EXPECT_EQ(run.LblUsers->text(), QStringLiteral("Attached Users: 1"));
  // A few calls fill the counters.
  for (int i = 0; i < 3; ++i) {
    // A condition read: it counts a call and measures the period.
    const QDBusMessage r = callOn(object, QStringLiteral("Vyk_Nimbrel._Nimbrel"), QStringLiteral("Condition_Cloud"));
    EXPECT_EQ(r.type(), QDBusMessage::ReplyMessage) << qPrintable(r.errorMessage());
  }
  settle();
  EXPECT_EQ(run.COMCalls->text(), QStringLiteral("3"));
  for (const QLabel* l : {run.LblUsers, run.COMCalls, run.COMPeriod}) {
    EXPECT_TRUE(l->isVisible()) << l->objectName().toStdString();
    EXPECT_TRUE(whole(l)) << l->objectName().toStdString() << " \"" << l->text().toStdString() << "\"";
  }
  EXPECT_EQ(lookOf(*form).window, before.window);

  const QDBusMessage released = callOn(object, QStringLiteral("Vyk_Nimbrel.Dispatch"), QStringLiteral("Release"));
  ASSERT_EQ(released.type(), QDBusMessage::ReplyMessage) << qPrintable(released.errorMessage());
  ASSERT_TRUE(waitUntil([&] { return form->core().station().run.COMNoUsers == 0; }, 30000));
  settle();
  const Look after = lookOf(*form);
  EXPECT_EQ(after.window, before.window);
  EXPECT_EQ(after.bars, before.bars);
  EXPECT_EQ(after.each, before.each);
  EXPECT_FALSE(run.FrameCOM->isVisible());
}

}  // namespace
