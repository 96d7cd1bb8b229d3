// The real program as a new user meets it from a terminal, its window on an
// X server of the test's own that nobody watches: what standard error says
// while the first-run boxes wait there (a unit that does not answer, the
// questions answered and nothing read until Start), the status it ends
// with, and the picture of its window in the format asked for.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QProcess>
#include <csignal>
#include <memory>

#include "platform/serial_port.h"
#include "settings/first_run_settings.h"
#include "tests/support/stored_link_settings.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "tests/support/x_keyboard.h"
#include "tests/support/x_server.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;
using namespace vyk::test;

namespace {

QString program() { return binDir() + QStringLiteral("/Vyk_Nimbrel"); }
QString grabber() { return binDir() + QStringLiteral("/vyk_window_grab"); }

// A start of the program, or a wait for it, is bounded by this guard for a
// busy machine; nothing in these tests waits on a line or a period.
constexpr int kGuardMs = 60000;

struct ProgramOnXServer : ::testing::Test {
  std::unique_ptr<XServer> x;
  std::unique_ptr<XKeyboard> keyboard;
  QProcess nimbrel;
  QString said;  // the program's standard error so far

  void SetUp() override {
    x = std::make_unique<XServer>();
    ASSERT_TRUE(x->ok()) << qPrintable(x->error());
    keyboard = std::make_unique<XKeyboard>(x->display());
    ASSERT_TRUE(keyboard->ok()) << qPrintable(keyboard->error());
  }
  void TearDown() override {
    if (nimbrel.state() != QProcess::NotRunning) {
      nimbrel.kill();
      nimbrel.waitForFinished(10000);
    }
    keyboard.reset();
    x.reset();
  }

  // The environment of a terminal on a machine whose only display is the
  // test's X server, and no session bus.
  QProcessEnvironment terminal() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x->display());
    env.remove(QStringLiteral("XAUTHORITY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + tempRoot() + QStringLiteral("/no-bus"));
    return env;
  }
  void start() {
    nimbrel.setProcessEnvironment(terminal());
    nimbrel.start(program(), {});
    ASSERT_TRUE(nimbrel.waitForStarted(kGuardMs)) << qPrintable(nimbrel.errorString());
  }
  // Waits until standard error holds `text` (or the program ended).
  bool waitToHear(const QString& text, int ms = kGuardMs) {
    waitUntil([&] {
      said += QString::fromLocal8Bit(nimbrel.readAllStandardError());
      return said.contains(text) || nimbrel.state() == QProcess::NotRunning;
    }, ms);
    said += QString::fromLocal8Bit(nimbrel.readAllStandardError());
    return said.contains(text);
  }
  // Gives the focus to the window whose title begins so once it is shown
  // (the top one, once there are `count` of that title), then types the keys
  // into it (the program hears of the focus first).
  void answer(const QString& title, std::initializer_list<const char*> keys, int count = 1) {
    ASSERT_TRUE(waitUntil([&] { return keyboard->focusWindow(title, count); }, kGuardMs)) << "no window \"" << qPrintable(title) << "\"\n"
                                                                                   << qPrintable(said);
    for (const char* key : keys) ASSERT_TRUE(keyboard->type(key)) << key;
  }
};

// A first run whose unit does not answer (its port does not open): the
// terminal hears of the box as it appears, with the command that shows it,
// and the program ends with a status that says the set-up failed.
TEST_F(ProgramOnXServer, AFirstRunWithoutAUnitSaysSoAsItsBoxAppearsAndEndsWithTheSetUpsStatus) {
  QDir().mkpath(platform::portsFolder());
  ASSERT_TRUE(QFile::link(tempRoot() + QStringLiteral("/no-such-port"), StoredLinkSettings::portLink(1)));
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(waitToHear(QStringLiteral("the first-run questions wait on the X display ") + x->display())) << qPrintable(said);
  ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Initializing Device"), {"Return"}));  // Yes
  ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Select COM  port"), {"Tab", "Tab", "Tab", "space"}));  // Initialize
  const QString notice = QStringLiteral(
                             "Vyk_Nimbrel: Device is not communicating. Check COM port number. The program ends with "
                             "status 4, its first-run set-up failed (it asks again at its next start), once its message "
                             "\"Program will unload now.\" is answered OK on the X display %1.\n")
                             .arg(x->display());
  ASSERT_TRUE(waitToHear(notice)) << qPrintable(said);
  EXPECT_EQ(nimbrel.state(), QProcess::Running) << "the box waits";
  EXPECT_TRUE(said.contains(QStringLiteral("Vyk_Nimbrel: a picture of it: DISPLAY=%1 %2 window.png\n").arg(x->display(), grabber())))
      << qPrintable(said);
  // The box has the title of the window, which names the role chosen: the
  // second of that title, on top.
  ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Vyk_Nimbrel MASTER ("), {"Return"}, 2));  // OK
  ASSERT_TRUE(nimbrel.waitForFinished(kGuardMs)) << qPrintable(said);
  said += QString::fromLocal8Bit(nimbrel.readAllStandardError());
  EXPECT_EQ(nimbrel.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(nimbrel.exitCode(), kFirstRunFailedExitStatus) << qPrintable(said);
}

// The first-run questions answered at the window, and no start option: the
// terminal hears that nothing is read until Start. Yes, with a unit that
// answers, makes a MASTER; No a REMOTE.
TEST_F(ProgramOnXServer, AFirstRunAnsweredAtTheWindowSaysThatNothingIsReadUntilStart) {
  QDir().mkpath(platform::portsFolder());
  sim::SimulatedUnit unit(StoredLinkSettings::portLink(1).toStdString());
  ASSERT_TRUE(unit.start()) << unit.error();
  struct Case {
    const char* name;
    std::initializer_list<const char*> question;  // keys into "Is this the MASTER installation ?"
    bool dialog;                                  // the first-run dialog follows
    const char* installation;
  };
  const Case cases[] = {
      {"MASTER", {"Return"}, true, "a MASTER installation, its sensor unit answered"},
      {"REMOTE", {"Tab", "Return"}, false, "a REMOTE installation"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QFile::remove(settingsFile());  // a first run each
    said.clear();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(waitToHear(QStringLiteral("the first-run questions wait on the X display "))) << qPrintable(said);
    ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Initializing Device"), c.question));
    if (c.dialog) {
      ASSERT_NO_FATAL_FAILURE(answer(QStringLiteral("Select COM  port"), {"Tab", "Tab", "Tab", "space"}));
    }
    const QString notice = QStringLiteral(
                               "Vyk_Nimbrel: the first-run set-up is done (%1): nothing is read until Start is pressed "
                               "on the X display %2 (or an automation client calls Device_Start).\n")
                               .arg(QString::fromLatin1(c.installation), x->display());
    EXPECT_TRUE(waitToHear(notice)) << qPrintable(said);
    EXPECT_EQ(nimbrel.state(), QProcess::Running) << qPrintable(said);
    ::kill(static_cast<pid_t>(nimbrel.processId()), SIGTERM);
    ASSERT_TRUE(nimbrel.waitForFinished(kGuardMs));
    EXPECT_EQ(nimbrel.exitCode(), 0);
  }
}

// The picture of the window is written in the format its file name asks for;
// a name that asks for none the tool writes is refused, with nothing
// written.
TEST_F(ProgramOnXServer, TheWindowsPictureIsWrittenInTheFormatItsNameAsksFor) {
  StoredLinkSettings::store("Electrical", "Initiliazed", QStringLiteral("1"));  // no first-run question
  ASSERT_NO_FATAL_FAILURE(start());
  auto grab = [&](const QString& name) {
    QProcess tool;
    QProcessEnvironment env = terminal();
    env.remove(QStringLiteral("QT_QPA_PLATFORM"));
    tool.setProcessEnvironment(env);
    tool.setWorkingDirectory(tempRoot());
    tool.start(grabber(), {name});
    EXPECT_TRUE(tool.waitForFinished(kGuardMs));
    return std::pair{tool.exitCode(), QString::fromLocal8Bit(tool.readAllStandardError())};
  };
  // Once the window is up.
  ASSERT_TRUE(waitUntil([&] { return grab(QStringLiteral("first.png")).first == 0; }, kGuardMs)) << qPrintable(said);
  struct Case {
    const char* name;
    QByteArray format;  // as a reader finds it in the file's bytes
  };
  const Case written[] = {{"grab.jpg", "jpeg"}, {"grab.JPEG", "jpeg"}, {"grab.png", "png"}, {"grab.bmp", "bmp"}};
  for (const Case& c : written) {
    SCOPED_TRACE(c.name);
    const auto [status, errors] = grab(QString::fromLatin1(c.name));
    EXPECT_EQ(status, 0) << qPrintable(errors);
    QFile file(tempRoot() + QLatin1Char('/') + QString::fromLatin1(c.name));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // By the bytes alone, whatever the name says.
    QImageReader reader(&file, QByteArray());
    reader.setDecideFormatFromContent(true);
    EXPECT_EQ(reader.format(), c.format);
    EXPECT_GT(reader.size().width(), 700) << "the main window";
  }
  for (const char* refused : {"grab.gif", "grab", "grab.jpg.txt"}) {
    SCOPED_TRACE(refused);
    const auto [status, errors] = grab(QString::fromLatin1(refused));
    EXPECT_EQ(status, 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("vyk_window_grab: %1: the name asks for no picture format this tool writes; end it in .png, .jpg or .bmp")
                                    .arg(QString::fromLatin1(refused))))
        << qPrintable(errors);
    EXPECT_FALSE(QFileInfo::exists(tempRoot() + QLatin1Char('/') + QString::fromLatin1(refused)));
  }
}

}  // namespace
