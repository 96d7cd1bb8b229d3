// ./run.sh and its helpers (scripts/common.sh): the session bus it gives the
// program (a fresh headless machine has none, and automation clients must be
// able to reach the program), the build's parallel jobs, and the script
// itself run for real as on a fresh headless machine: it reads the simulated
// unit with no click, says how to reach the window, the bus and the files,
// and a signal to it closes the program in order before the X server, the
// unit and the bus end.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <csignal>
#include <unistd.h>

#include "outputs/data_file_builder.h"
#include "platform/settings_tree.h"
#include "tests/automation/bus_program_fixture.h"
#include "tests/automation/bus_test_support.h"
#include "tests/support/line_budget.h"
#include "tests/support/test_env.h"
#include "tests/support/wait_until.h"

using namespace vyk::test;

namespace {

QString sourceRoot() { return QDir(QStringLiteral(VYK_TEST_FIXTURES_DIR "/../..")).canonicalPath(); }
QString commonScript() { return sourceRoot() + QStringLiteral("/scripts/common.sh"); }

// Runs the shell commands after sourcing the script, with the environment
// given; standard output and error together.
QString runWithScript(const QProcessEnvironment& env, const QString& commands, int* exitCode) {
  QProcess bash;
  bash.setProcessEnvironment(env);
  bash.setProcessChannelMode(QProcess::MergedChannels);
  bash.start(QStringLiteral("bash"), {QStringLiteral("-c"), QStringLiteral(". \"$1\"; ") + commands,
                                      QStringLiteral("bash"), commonScript()});
  // Bounded: starting a bus and one call on it; a hang fails the test.
  EXPECT_TRUE(bash.waitForFinished(30000)) << "the script did not end";
  *exitCode = bash.exitCode();
  return QString::fromUtf8(bash.readAll());
}

}  // namespace

TEST(RunScript, StartsASessionBusWhenThereIsNoneAndPrintsItsAddress) {
  // The test's own XDG_RUNTIME_DIR has no bus of a login session.
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
  int code = -1;
  const QString out = runWithScript(
      env,
      QStringLiteral("vyk_session_bus || exit 10; "
                     "gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus "
                     "--method org.freedesktop.DBus.GetId >/dev/null || { kill \"$VYK_BUS_PID\"; exit 11; }; "
                     "[ -n \"$VYK_BUS_PID\" ] || exit 12; kill \"$VYK_BUS_PID\""),
      &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_TRUE(out.contains(QStringLiteral("\nDBUS_SESSION_BUS_ADDRESS=unix:"))) << out.toStdString();
}

TEST(RunScript, LeavesABusThatIsSetAlone) {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nowhere/bus"));
  int code = -1;
  const QString out = runWithScript(
      env, QStringLiteral("vyk_session_bus && [ -z \"$VYK_BUS_PID\" ] && echo \"$DBUS_SESSION_BUS_ADDRESS\""), &code);
  EXPECT_EQ(code, 0) << out.toStdString();
  EXPECT_EQ(out, QStringLiteral("unix:path=/nowhere/bus\n"));
}

// The build's parallel jobs: one per processor, unless CMAKE_BUILD_PARALLEL_LEVEL
// says how many (cmake --build reads it itself when no -j is given).
TEST(RunScript, TheBuildHonoursTheParallelLevelSetInTheEnvironment) {
  const QString clone = tempRoot() + QStringLiteral("/clone");
  QDir().mkpath(clone + QStringLiteral("/build"));
  QFile ninja(clone + QStringLiteral("/build/build.ninja"));  // configured already
  ASSERT_TRUE(ninja.open(QIODevice::WriteOnly));
  ninja.close();
  // cmake stands in: it says how it was called.
  const QString commands = QStringLiteral("cmake() { echo \"cmake $*\"; }; vyk_build \"$2\" Vyk_Nimbrel; echo \"nproc $(nproc)\"");
  struct Case {
    const char* level;  // nullptr: not set
    const char* jobs;   // the build's options before its targets, then the processors
  };
  const Case cases[] = {{nullptr, "-j (\\d+) --target Vyk_Nimbrel\\nnproc \\1"}, {"3", "--target Vyk_Nimbrel\\nnproc \\d+"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level ? c.level : "unset");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("CI"));
    env.remove(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"));
    if (c.level) env.insert(QStringLiteral("CMAKE_BUILD_PARALLEL_LEVEL"), QString::fromLatin1(c.level));
    QProcess bash;
    bash.setProcessEnvironment(env);
    bash.start(QStringLiteral("bash"),
               {QStringLiteral("-c"), QStringLiteral(". \"$1\"; ") + commands, QStringLiteral("bash"), commonScript(), clone});
    ASSERT_TRUE(bash.waitForFinished(30000));
    const QString out = QString::fromUtf8(bash.readAllStandardOutput());
    const QRegularExpression expected(QStringLiteral("^cmake --build %1/build %2\\n$")
                                          .arg(QRegularExpression::escape(clone), QString::fromLatin1(c.jobs)));
    EXPECT_TRUE(expected.match(out).hasMatch()) << qPrintable(out) << bash.readAllStandardError().constData();
  }
}

namespace {

// ---- ./run.sh on a fresh headless machine -------------------------------------------------

// How the script is stopped once the program reads.
struct Ending {
  const char* name;
  int signo;
  bool toGroup;  // to the script's process group (a terminal's keys, a service manager), else the script alone
};
void PrintTo(const Ending& e, std::ostream* os) { *os << e.name; }

// A fresh headless machine: no display, no session bus, no settings; the
// test's own HOME and XDG folders.
QProcessEnvironment freshMachine() {
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "XAUTHORITY", "DBUS_SESSION_BUS_ADDRESS", "QT_QPA_PLATFORM", "CI",
                           "VYK_NO_SIMULATOR", "CMAKE_BUILD_PARALLEL_LEVEL", "XDG_RUNTIME_DIR"})
    env.remove(QString::fromLatin1(name));
  // No login session, so no runtime folder: the programs make their own
  // in the temporary folder, the test's.
  const QString tmp = tempRoot() + QStringLiteral("/tmp");
  QDir().mkpath(tmp);
  env.insert(QStringLiteral("TMPDIR"), tmp);
  return env;
}

// The script's words: its standard output and error, with the program's.
class ScriptRun {
 public:
  ScriptRun() {
    // A clone with the build already made: run.sh only checks it and starts.
    const QString clone = tempRoot() + QStringLiteral("/clone");
    QDir().mkpath(clone + QStringLiteral("/scripts"));
    for (const char* file : {"run.sh", "scripts/common.sh"}) {
      const QString name = QString::fromLatin1(file);
      EXPECT_TRUE(QFile::copy(sourceRoot() + QLatin1Char('/') + name, clone + QLatin1Char('/') + name)) << file;
    }
    EXPECT_TRUE(QFile::link(QFileInfo(binDir()).absolutePath(), clone + QStringLiteral("/build")));
    QProcessEnvironment env = freshMachine();
    unitLog = tempRoot() + QStringLiteral("/unit.log");
    env.insert(QStringLiteral("VYK_SIMUNIT_OPTIONS"), QStringLiteral("--log ") + unitLog);
    script.setProcessEnvironment(env);
    script.setProcessChannelMode(QProcess::MergedChannels);
    // A process group of its own, as a terminal gives a command.
    script.setChildProcessModifier([] { ::setsid(); });
    script.start(QStringLiteral("bash"), {clone + QStringLiteral("/run.sh")});
  }
  ~ScriptRun() {
    if (script.state() == QProcess::NotRunning) return;
    ::kill(-static_cast<pid_t>(script.processId()), SIGKILL);
    script.waitForFinished(10000);
  }

  // What the script has said so far.
  const QString& said() {
    out += QString::fromLocal8Bit(script.readAll());
    return out;
  }
  // The text after "prefix" on a line of its own.
  QString lineAfter(const QString& prefix) {
    const QRegularExpression line(QStringLiteral("^") + QRegularExpression::escape(prefix) + QStringLiteral("(.*)$"),
                                  QRegularExpression::MultilineOption);
    return line.match(said()).captured(1);
  }
  bool waitForLine(const QString& prefix, int ms) {
    return waitUntil([&] { return !lineAfter(prefix).isEmpty() || script.state() == QProcess::NotRunning; }, ms) &&
           !lineAfter(prefix).isEmpty();
  }
  QStringList unitLogLines() const {
    QFile f(unitLog);
    return f.open(QIODevice::ReadOnly) ? QString::fromLocal8Bit(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)
                                       : QStringList();
  }

  QProcess script;
  QString out;
  QString unitLog;
};

class FreshMachine : public ::testing::TestWithParam<Ending> {};

TEST_P(FreshMachine, RunReadsTheSimulatedUnitAtOnceAndASignalClosesTheProgramBeforeWhatTheScriptStarted) {
  ScriptRun run;
  ASSERT_TRUE(run.script.waitForStarted(30000)) << qPrintable(run.script.errorString());
  // Checking the packages and the build, then starting the bus, the unit and
  // the X server: bounded against a hang.
  // Everything the program writes goes to the one shared folder of a first run.
  const QString written = QStringLiteral(
      "The data files (Vyk_SLD.dat, vyk_json.dat, DebugData.txt), the record file (Nimbrel.csv), the network file "
      "(Vyk_NBNetData.dat) and the graph pictures go to: ");
  ASSERT_TRUE(run.waitForLine(written, 240000)) << qPrintable(run.said());
  const QString dataFolder = run.lineAfter(written);
  EXPECT_EQ(dataFolder, homeDir() + QStringLiteral("/Documents")) << "the shared folder of a first run";
  const QString busAddress = run.lineAfter(QStringLiteral("DBUS_SESSION_BUS_ADDRESS="));
  ASSERT_FALSE(busAddress.isEmpty()) << qPrintable(run.said());
  // The display and its cookie, and the command that takes a picture.
  const QRegularExpression display(QStringLiteral("^DISPLAY=(:\\d+) XAUTHORITY=(\\S+)$"), QRegularExpression::MultilineOption);
  const QRegularExpressionMatch shown = display.match(run.said());
  ASSERT_TRUE(shown.hasMatch()) << qPrintable(run.said());
  const QString cookie = shown.captured(2);
  EXPECT_TRUE(QFileInfo::exists(cookie));
  const QRegularExpression grab(QStringLiteral("^DISPLAY=:\\d+ XAUTHORITY=\\S+ (\\S+/vyk_window_grab) window.png$"),
                                QRegularExpression::MultilineOption);
  const QString grabber = grab.match(run.said()).captured(1);
  EXPECT_TRUE(QFileInfo(grabber).isExecutable()) << qPrintable(run.said());
  // The settings a first run ends with, written before the program started.
  const vyk::platform::SettingsTree settings(QStringLiteral("Vyk_Nimbrel"));
  EXPECT_EQ(settings.value(QStringLiteral("Electrical"), QStringLiteral("Initiliazed")), QStringLiteral("1"));

  // The program serves the bus once its window has loaded.
  vyk::automation::registerBusTypes();
  QDBusConnection bus = QDBusConnection::connectToBus(busAddress, QStringLiteral("run-script"));
  ASSERT_TRUE(bus.isConnected()) << qPrintable(busAddress);
  ASSERT_TRUE(waitUntil([&] { return bus.interface()->isServiceRegistered(kNimbrelBus).value(); }, 120000))
      << qPrintable(run.said());
  // It reads with no click: the single-line file within two read periods of
  // 10 s (the first read begins at once) and the line's time for a read.
  const std::optional<vyk::DataFilePaths> files = vyk::dataFilePaths(dataFolder, QStringLiteral("Vyk_SLD.dat"), nullptr);
  ASSERT_TRUE(files);
  EXPECT_TRUE(waitUntil([&] { return QFileInfo::exists(files->Sld) && QFileInfo::exists(files->Json); },
                        2 * 10000 + lineBudgetMs(exchangeCharacters(100))))
      << "no data file\n" << qPrintable(run.said());
  {
    ObjectRef nimbrel = createNimbrel(bus);
    ASSERT_TRUE(nimbrel);
    EXPECT_EQ(get(*nimbrel, QStringLiteral("Safe")).type(), vyk::automation::VarType::Bool) << "Safe answers";
  }
  // The automation client's command as the script printed it, run as a user
  // would paste it into another shell: the client the script built answers.
  const QRegularExpression client(QStringLiteral("^(DBUS_SESSION_BUS_ADDRESS=\\S+ \\S+/vyk_automation Vyk_Nimbrel\\.Nimbrel Safe)$"),
                                  QRegularExpression::MultilineOption);
  const QString command = client.match(run.said()).captured(1);
  ASSERT_FALSE(command.isEmpty()) << qPrintable(run.said());
  {
    QProcess shell;
    QProcessEnvironment clientEnv = QProcessEnvironment::systemEnvironment();
    clientEnv.remove(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"));
    shell.setProcessEnvironment(clientEnv);
    shell.start(QStringLiteral("bash"), {QStringLiteral("-c"), command});
    // Bounded: one call to a program that is up.
    ASSERT_TRUE(shell.waitForFinished(30000)) << qPrintable(command);
    EXPECT_EQ(shell.exitCode(), 0) << shell.readAllStandardError().constData();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^(True|False)\\n$")).match(QString::fromLocal8Bit(shell.readAllStandardOutput())).hasMatch())
        << qPrintable(command);
  }
  QDBusConnection::disconnectFromBus(QStringLiteral("run-script"));
  // A picture of the window, by the command the script printed.
  QProcess picture;
  QProcessEnvironment grabEnv = QProcessEnvironment::systemEnvironment();
  grabEnv.insert(QStringLiteral("DISPLAY"), shown.captured(1));
  grabEnv.insert(QStringLiteral("XAUTHORITY"), cookie);
  picture.setProcessEnvironment(grabEnv);
  picture.setWorkingDirectory(tempRoot());
  picture.start(grabber, {QStringLiteral("window.png")});
  ASSERT_TRUE(picture.waitForFinished(60000));
  EXPECT_EQ(picture.exitCode(), 0) << picture.readAllStandardError().constData();
  const QImage window(tempRoot() + QStringLiteral("/window.png"));
  EXPECT_GT(window.width(), 700) << "the main window";
  EXPECT_GT(window.height(), 500) << "the main window";

  // Right after a read, so that no read of the unit ends while the program
  // closes: its heater-off command is the close's.
  const QByteArray lastStatus = readFile(files->Json);
  ASSERT_TRUE(waitUntil([&] { return readFile(files->Json) != lastStatus; }, 10000 + lineBudgetMs(exchangeCharacters(100))))
      << "no next read";
  const qsizetype heardBefore = run.unitLogLines().size();
  const Ending& ending = GetParam();
  const pid_t pid = static_cast<pid_t>(run.script.processId());
  ASSERT_EQ(::kill(ending.toGroup ? -pid : pid, ending.signo), 0);
  // Bounded: a program that does not close stays up for good.
  ASSERT_TRUE(run.script.waitForFinished(60000)) << "the script did not end\n" << qPrintable(run.said());
  run.said();
  EXPECT_EQ(run.script.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(run.script.exitCode(), 0) << "the program's status after a close in order\n" << qPrintable(run.out);

  // Closed in order: the unit still heard the heater-off command, the files
  // say UNSAFE, the settings were saved (a save writes every key).
  const QStringList heard = run.unitLogLines().mid(heardBefore);
  EXPECT_TRUE(std::any_of(heard.begin(), heard.end(), [](const QString& l) { return l.contains(QStringLiteral("rx \"P")); }))
      << "no heater-off command at the close\n" << qPrintable(heard.join('\n')) << "\n" << qPrintable(run.out);
  const QByteArray status = readFile(files->Json);
  EXPECT_EQ(BusProgramOnUnit::json(status).value(QStringLiteral("safe")).toInt(), 0) << status.constData();
  const vyk::platform::SettingsTree saved(QStringLiteral("Vyk_Nimbrel"));
  EXPECT_TRUE(saved.contains(QStringLiteral("Electrical"), QStringLiteral("Stats_Sigma"))) << "the close saved nothing";
  // Then the script ended the unit, the X server (its cookie gone with it)
  // and the bus.
  EXPECT_TRUE(run.out.contains(QStringLiteral("vyk_simunit: stopped"))) << qPrintable(run.out);
  // With no runtime folder from a session, no word of Qt's about it.
  EXPECT_FALSE(run.out.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << qPrintable(run.out);
  EXPECT_FALSE(QFileInfo::exists(vyk::platform::portsFolder() + QStringLiteral("/COM1")));
  EXPECT_FALSE(QFileInfo::exists(cookie));
  EXPECT_TRUE(waitUntil([&] {
    QDBusConnection gone = QDBusConnection::connectToBus(busAddress, QStringLiteral("run-script-after"));
    const bool connected = gone.isConnected();
    QDBusConnection::disconnectFromBus(QStringLiteral("run-script-after"));
    return !connected;
  }, 10000)) << "the bus outlived the script";
}

INSTANTIATE_TEST_SUITE_P(Endings, FreshMachine,
                         ::testing::Values(Ending{"SigtermToTheScript", SIGTERM, false},
                                           Ending{"SighupToTheScript", SIGHUP, false},
                                           Ending{"SigtermToItsProcessGroup", SIGTERM, true},
                                           Ending{"CtrlCInItsTerminal", SIGINT, true}),
                         [](const ::testing::TestParamInfo<Ending>& info) { return std::string(info.param.name); });

// A second ./run.sh while the program runs for this user: the program's
// start would end at once, so the script says where the one that runs is
// and starts nothing (no bus, no X server, no unit) whose address or display
// no program would use.
TEST(RunScript, WhileTheProgramRunsItStartsNothingAndSaysWhereTheProgramRuns) {
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  ASSERT_TRUE(tree.setValue(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")));
  // The first one, started from another terminal of the same machine.
  QProcess first;
  QProcessEnvironment env = freshMachine();
  env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":77"));
  first.setProcessEnvironment(env);
  first.start(nimbrelProgram(), {});
  ASSERT_TRUE(first.waitForStarted(30000));
  // Bounded by a guard for a slow start on a busy machine.
  ASSERT_TRUE(waitUntil([&] {
    QProcess ask;
    ask.setProcessEnvironment(freshMachine());
    ask.start(binDir() + QStringLiteral("/vyk_settings"), {QStringLiteral("--program-runs")});
    return ask.waitForFinished(30000) && ask.exitCode() == 0;
  }, 60000)) << "the first program does not run";

  ScriptRun run;
  ASSERT_TRUE(run.script.waitForStarted(30000)) << qPrintable(run.script.errorString());
  // Checking the packages and the build: bounded against a hang.
  ASSERT_TRUE(run.script.waitForFinished(240000)) << qPrintable(run.said());
  run.said();
  EXPECT_EQ(run.script.exitCode(), 0) << qPrintable(run.out);
  EXPECT_TRUE(run.out.contains(QStringLiteral("Vyk_Nimbrel runs already for this user (process %1; its window on DISPLAY=:77): "
                                              "./run.sh starts nothing more.\n")
                                   .arg(first.processId())))
      << qPrintable(run.out);
  for (const char* unused : {"DBUS_SESSION_BUS_ADDRESS=", "XAUTHORITY=", "Simulated sensor unit", "No display"})
    EXPECT_FALSE(run.out.contains(QString::fromLatin1(unused))) << unused << "\n" << qPrintable(run.out);
  EXPECT_FALSE(QFileInfo::exists(vyk::platform::portsFolder() + QStringLiteral("/COM1"))) << "a unit was started";
  EXPECT_EQ(first.state(), QProcess::Running);
  ::kill(static_cast<pid_t>(first.processId()), SIGTERM);
  ASSERT_TRUE(first.waitForFinished(30000));
  EXPECT_EQ(first.exitCode(), 0);
}

}  // namespace
