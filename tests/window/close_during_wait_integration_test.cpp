// A close request (close button, SIGTERM, end of the session) that arrives
// while the program waits and lets other events run: the identification of
// the unit, the MASTER question, the first-run dialog, its folder chooser,
// the image-library message at start. The window is made and shown by the
// real start routine, so it is deleted on close as in the running program.
// The close ends the wait, the code that waited returns, and only then does
// the window close: once, with its settings saved once.

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTest>
#include <csignal>
#include <unistd.h>

#include "dialogs/vyk_initial_form.h"
#include "settings/settings_store.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/support/main_window.h"
#include "tests/window/link_window_fixture.h"
#include "tests/support/test_env.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;
using vyk::test::ModalDriver;

namespace {

enum class Request { CloseButton, SessionEnd, Sigterm };

const char* nameOf(Request r) {
  switch (r) {
    case Request::CloseButton: return "close button";
    case Request::SessionEnd: return "session end";
    case Request::Sigterm: return "SIGTERM";
  }
  return "?";
}

void store(const char* section, const char* key, const QString& value) {
  SettingsStore s;
  ASSERT_TRUE(s.WriteSetting(QString::fromLatin1(section), QString::fromLatin1(key), value)) << qPrintable(s.lastError());
}

QString stored(const char* section, const char* key) {
  const SettingsStore s;
  return s.storedText(QString::fromLatin1(section), QString::fromLatin1(key)).value_or(QStringLiteral("<none>"));
}

struct CloseDuringWait : ::testing::Test {
  std::unique_ptr<sim::SimulatedUnit> unit;
  QPointer<VykNimbrelForm> form;
  int unloads = 0;
  bool requestGranted = false;
  int boxesLeftOpen = 0;

  static void SetUpTestSuite() { VykNimbrelBas::installCloseOnSignals(); }

  // A fresh installation with a silent unit on COM1 that would keep the
  // identification waiting for two long time-outs.
  void freshInstallation() {
    vyk::test::setUpTestEnvironment();
    QDir().mkpath(platform::portsFolder());
    unit = std::make_unique<sim::SimulatedUnit>((platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
    ASSERT_TRUE(unit->start()) << unit->error();
    sim::Faults silent;
    silent.silent = true;
    unit->setFaults(silent);
    store("Communication", "Port", QStringLiteral("0"));
    store("Communication", "Timeout", QStringLiteral("30"));
    store("FreeImage", "FreeImageUse", QStringLiteral("False"));
    unloads = 0;
    requestGranted = false;
    boxesLeftOpen = 0;
  }

  void deliver(Request r) {
    switch (r) {
      case Request::CloseButton: form->close(); break;
      case Request::SessionEnd: requestGranted = VykNimbrelBas::requestClose(); break;
      case Request::Sigterm: ::kill(::getpid(), SIGTERM); break;
    }
  }

  // The start routine; the window it made is watched from then on.
  void start() {
    static ProgramState program;  // outlives the window, which deletes itself
    ASSERT_TRUE(VykNimbrelBas::Main(program));
    watch();
  }
  void watch() {
    if (form || !VykNimbrelBas::mainForm()) return;
    form = VykNimbrelBas::mainForm();
    QObject::connect(form, &VykNimbrelForm::unloaded, [this] { ++unloads; });
  }

  // Waits for the window to be gone. A modal window still open long after
  // the request waits for a person who is not there: it is closed here so
  // that the test ends, and counted.
  bool waitGone() {
    QTimer rescue;
    rescue.setInterval(200);
    int ticks = 0;
    QObject::connect(&rescue, &QTimer::timeout, [&] {
      if (++ticks < 25) return;
      if (QWidget* modal = QApplication::activeModalWidget()) {
        ++boxesLeftOpen;
        modal->close();
      }
    });
    rescue.start();
    return QTest::qWaitFor([this] { return form.isNull(); }, 20000);
  }

  void expectClosedOnce() {
    EXPECT_EQ(boxesLeftOpen, 0) << "a box or dialog stayed open after the close request";
    EXPECT_EQ(VykNimbrelBas::mainForm(), nullptr);
    EXPECT_EQ(unloads, 1) << "the settings are saved exactly once";
  }

  void TearDown() override {
    if (form) delete form.data();
    unit.reset();
  }
};

}  // namespace

TEST_F(CloseDuringWait, IdentificationOfTheUnitEndsAndTheWindowClosesOnce) {
  for (const Request request : {Request::CloseButton, Request::SessionEnd, Request::Sigterm}) {
    SCOPED_TRACE(nameOf(request));
    freshInstallation();
    ModalDriver driver;
    driver.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("Yes")); });
    driver.then([](QWidget* m) { ModalDriver::click(qobject_cast<VykInitialForm*>(m)->ButtOK); });
    // Runs inside the identification's wait: the probe has gone out and the
    // silent unit does not answer.
    QTimer whileIdentifying;
    whileIdentifying.setInterval(10);
    QObject::connect(&whileIdentifying, &QTimer::timeout, [&] {
      if (!form || !driver.done() || unit->commands().empty()) return;
      whileIdentifying.stop();
      deliver(request);
    });
    whileIdentifying.start();
    start();
    ASSERT_TRUE(waitGone()) << "the window did not close";
    EXPECT_FALSE(whileIdentifying.isActive()) << "the identification was never reached";
    expectClosedOnce();
    if (request == Request::SessionEnd) {
      EXPECT_TRUE(requestGranted) << "a close that will happen does not stop the session's end";
    }
    EXPECT_EQ(stored("Electrical", "Initiliazed"), QStringLiteral("0")) << "not identified: asked again at the next start";
  }
}

TEST_F(CloseDuringWait, BoxesAndDialogsWaitingForAPersonEndAndTheWindowClosesOnce) {
  enum class Where { Question, FirstRunDialog, FolderChooser, ImageLibraryMessage };
  struct Case { const char* name; Where where; Request request; };
  const Case cases[] = {
      {"MASTER question", Where::Question, Request::CloseButton},
      {"first-run dialog", Where::FirstRunDialog, Request::Sigterm},
      {"folder chooser", Where::FolderChooser, Request::SessionEnd},
      {"image library message", Where::ImageLibraryMessage, Request::Sigterm},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    freshInstallation();
    ModalDriver driver;
    auto closeNow = [&](QWidget*) { deliver(c.request); };
    switch (c.where) {
      case Where::Question: driver.then(closeNow); break;
      case Where::FirstRunDialog:
        driver.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("Yes")); });
        driver.then(closeNow);
        break;
      case Where::FolderChooser:
        driver.then([](QWidget* m) { ModalDriver::answer(m, QStringLiteral("Yes")); });
        driver.then([](QWidget* m) { ModalDriver::click(qobject_cast<VykInitialForm*>(m)->ButtPATH); });
        driver.then([&](QWidget* m) {
          ASSERT_NE(qobject_cast<QFileDialog*>(m), nullptr);
          deliver(c.request);
        });
        break;
      case Where::ImageLibraryMessage:
        // The library cannot be loaded: the start routine's message box,
        // during which the initialisation already runs.
        store("FreeImage", "FreeImageUse", QStringLiteral("True"));
        store("Electrical", "Initiliazed", QStringLiteral("1"));
        qputenv("VYK_FREEIMAGE_LIBRARY", QByteArrayLiteral("/nonexistent/libfreeimage.so"));
        driver.then([&](QWidget* m) {
          ASSERT_NE(qobject_cast<QMessageBox*>(m), nullptr);
          watch();
          deliver(c.request);
        });
        break;
    }
    start();
    qunsetenv("VYK_FREEIMAGE_LIBRARY");
    ASSERT_TRUE(waitGone()) << "the window did not close";
    EXPECT_TRUE(driver.done());
    expectClosedOnce();
    const char* state = c.where == Where::ImageLibraryMessage ? "1" : "0";
    EXPECT_EQ(stored("Electrical", "Initiliazed"), QString::fromLatin1(state)) << "unchanged by the close";
  }
}
