// The real program: one instance per session, and SIGTERM, SIGINT and SIGHUP
// close it, saving the settings; a settings file that is not a regular file
// is reported and the program runs on defaults.

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "outputs/data_file_builder.h"
#include "outputs/graph_scale.h"
#include "platform/serial_port.h"
#include "platform/settings_tree.h"
#include "tests/support/line_budget.h"
#include "tests/support/program_settings.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

namespace {

QString program() { return vyk::test::binDir() + QStringLiteral("/Vyk_Nimbrel"); }
QString iconFile() { return vyk::test::programDir() + QStringLiteral("/Vyk_Icn.ico"); }
using vyk::test::settingsFile;

QByteArray readAll(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Starts the program and waits until its window has loaded (it writes its icon file).
void startLoaded(QProcess& p) {
  QFile::remove(iconFile());
  p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  p.start(program(), {});
  ASSERT_TRUE(p.waitForStarted(10000));
  ASSERT_TRUE(vyk::test::waitUntil([] { return QFile::exists(iconFile()); })) << "the program did not load";
}

void terminate(QProcess& p, int signo = SIGTERM) {
  ::kill(static_cast<pid_t>(p.processId()), signo);
  ASSERT_TRUE(p.waitForFinished(15000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(p.exitCode(), 0);
}

}  // namespace

TEST(Program, SecondStartEndsAtOnceAndSigtermSaves) {
  // A stored installation state that needs no question at start.
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  ASSERT_TRUE(tree.setValue(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")));
  const QByteArray before = readAll(settingsFile());

  QProcess first;
  startLoaded(first);

  QProcess second;
  second.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  second.start(program(), {});
  ASSERT_TRUE(second.waitForFinished(10000));
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(readAll(settingsFile()), before);  // the second start changed nothing
  EXPECT_TRUE(first.state() == QProcess::Running);

  terminate(first);
  const QByteArray saved = readAll(settingsFile());
  EXPECT_TRUE(saved.contains("[Communication]"));
  EXPECT_TRUE(saved.contains("Initiliazed=1"));
  EXPECT_FALSE(QFile::exists(iconFile()));

  // The next run reads back the same text and writes it again unchanged.
  QProcess again;
  startLoaded(again);
  terminate(again);
  EXPECT_EQ(readAll(settingsFile()), saved);
}

// A second start ends at once, as before, but says so, and where the one
// that runs is (the terminal of the second may not be the first one's).
TEST(Program, ASecondStartSaysThatTheProgramRunsAlreadyAndWhere) {
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  ASSERT_TRUE(tree.setValue(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.insert(QStringLiteral("DISPLAY"), QStringLiteral(":77"));
  const QString bus = QStringLiteral("unix:path=") + vyk::test::tempRoot() + QStringLiteral("/no-bus");
  env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
  QFile::remove(iconFile());
  QProcess first;
  first.setProcessEnvironment(env);
  first.start(program(), {});
  ASSERT_TRUE(first.waitForStarted(10000));
  ASSERT_TRUE(vyk::test::waitUntil([] { return QFile::exists(iconFile()); })) << "the program did not load";

  QProcess second;
  QProcessEnvironment elsewhere = QProcessEnvironment::systemEnvironment();
  elsewhere.insert(QStringLiteral("DISPLAY"), QStringLiteral(":78"));
  second.setProcessEnvironment(elsewhere);
  second.start(program(), {});
  ASSERT_TRUE(second.waitForFinished(10000)) << "a second start ends at once";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(QString::fromLocal8Bit(second.readAllStandardError()),
            QStringLiteral("Vyk_Nimbrel runs already for this user (process %1; its window on DISPLAY=:77; automation "
                           "clients reach it with DBUS_SESSION_BUS_ADDRESS=%2): this start ends\n")
                .arg(first.processId())
                .arg(bus));
  EXPECT_EQ(first.state(), QProcess::Running);
  terminate(first);
}

TEST(Program, HangUpAndInterruptSaveLikeSigterm) {
  for (int signo : {SIGHUP, SIGINT}) {
    SCOPED_TRACE(::strsignal(signo));
    QFile::remove(settingsFile());
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
    ASSERT_TRUE(tree.setValue(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")));
    QProcess p;
    startLoaded(p);
    terminate(p, signo);
    EXPECT_TRUE(readAll(settingsFile()).contains("[Communication]"));
  }
}

TEST(Program, ASettingsFileThatIsANamedPipeIsReportedAndTheProgramRunsOnDefaults) {
  // A named pipe in place of the settings file used to hold the program
  // before its window and bus name existed, with no message.
  QDir().mkpath(QFileInfo(settingsFile()).absolutePath());
  const QByteArray fifo = QFile::encodeName(settingsFile());
  ASSERT_EQ(::mkfifo(fifo.constData(), 0600), 0) << std::strerror(errno);
  QFile::remove(iconFile());
  QProcess p;
  p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  p.start(program(), {});
  ASSERT_TRUE(p.waitForStarted(10000));
  // Bounded by a guard for a slow start of the program on a busy machine.
  const bool loaded = vyk::test::waitUntil([] { return QFile::exists(iconFile()); }, 30000);
  if (!loaded) {
    // A program that waits on the pipe is let go by a writer that opens and
    // closes it, so that it can be ended.
    const int fd = ::open(fifo.constData(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) ::close(fd);
  }
  EXPECT_TRUE(loaded) << "the program did not load with a named pipe for its settings file";
  ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
  ASSERT_TRUE(p.waitForFinished(15000));
  EXPECT_EQ(p.exitStatus(), QProcess::NormalExit);
  const QString errors = QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_TRUE(errors.contains(settingsFile() + QStringLiteral(": is not a regular file (a named pipe)")))
      << qPrintable(errors);
  struct stat info {};
  ASSERT_EQ(::stat(fifo.constData(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the settings file was written over";
}

// Started outside a login session (no XDG_RUNTIME_DIR), the program makes a
// private runtime folder of its own and says nothing of it; a second start
// finds the first one's lock there and ends at once.
TEST(Program, WithoutARuntimeFolderItMakesItsOwnQuietlyAndStillRunsOnce) {
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  ASSERT_TRUE(tree.setValue(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")));
  const QString tmp = vyk::test::tempRoot() + QStringLiteral("/tmp");
  ASSERT_TRUE(QDir().mkpath(tmp));
  QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
  env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
  env.insert(QStringLiteral("TMPDIR"), tmp);

  QFile::remove(iconFile());
  QProcess first;
  first.setProcessEnvironment(env);
  first.start(program(), {});
  ASSERT_TRUE(first.waitForStarted(10000));
  ASSERT_TRUE(vyk::test::waitUntil([] { return QFile::exists(iconFile()); })) << "the program did not load";
  const QString own = tmp + QStringLiteral("/Vyk-runtime-") + QString::number(::getuid());
  struct stat info {};
  ASSERT_EQ(::stat(QFile::encodeName(own).constData(), &info), 0) << qPrintable(own);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);

  QProcess second;
  second.setProcessEnvironment(env);
  second.start(program(), {});
  ASSERT_TRUE(second.waitForFinished(10000)) << "a second start ends at once";
  EXPECT_EQ(second.exitCode(), 0);
  EXPECT_EQ(first.state(), QProcess::Running);

  terminate(first);
  const QString said = QString::fromLocal8Bit(first.readAllStandardError() + second.readAllStandardError());
  EXPECT_FALSE(said.contains(QStringLiteral("XDG_RUNTIME_DIR"))) << qPrintable(said);
}

// On first use the questions wait on the window, which may stand on a
// display nobody sees: the program says so on standard error as it asks,
// and how to set up without them. Ended by a signal while they wait, it
// says that the close, not an answer, ended it.
TEST(Program, TheFirstRunQuestionsAreAnnouncedOnStandardErrorAndASignalWhileTheyWaitIsNamed) {
  QProcess p;
  p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  p.start(program(), {});
  ASSERT_TRUE(p.waitForStarted(10000));
  QString said;
  // Bounded by a guard for a slow start of the program on a busy machine.
  const bool asked = vyk::test::waitUntil([&] {
    said += QString::fromLocal8Bit(p.readAllStandardError());
    return said.contains(QStringLiteral("--first-run-master COMn"));
  }, 30000);
  ASSERT_TRUE(asked) << qPrintable(said);
  EXPECT_TRUE(said.contains(QStringLiteral("Vyk_Nimbrel: the first-run questions wait on "))) << qPrintable(said);
  EXPECT_TRUE(said.contains(QStringLiteral("\"Is this the MASTER installation ?\""))) << qPrintable(said);
  EXPECT_TRUE(said.contains(settingsFile())) << "the file to move aside\n" << qPrintable(said);
  terminate(p);
  said += QString::fromLocal8Bit(p.readAllStandardError());
  EXPECT_TRUE(said.contains(QStringLiteral("Vyk_Nimbrel: the program closes before its first-run set-up ended")))
      << qPrintable(said);
  EXPECT_FALSE(said.contains(QStringLiteral("answered Cancel"))) << qPrintable(said);
}

// An image folder that cannot be made, while the program reads the unit
// with a graph point every reading: its standard error names each graph's
// failure once, not once a graph at every point.
TEST(Program, AGraphImageThatCannotBeWrittenIsSaidOncePerGraph) {
  QDir().mkpath(vyk::platform::portsFolder());
  vyk::sim::SimulatedUnit unit((vyk::platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
  ASSERT_TRUE(unit.start()) << unit.error();
  const QString dataFolder = vyk::test::tempRoot() + QStringLiteral("/data");
  QDir().mkpath(dataFolder);
  constexpr int kPeriodSeconds = 10;
  ASSERT_TRUE(vyk::test::storeLinkAndDataFolder(dataFolder, kPeriodSeconds));
  // A file where the image folder's parent should be.
  const QString blocked = vyk::test::tempRoot() + QStringLiteral("/a-file");
  {
    QFile f(blocked);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  const QString images = blocked + QStringLiteral("/images");
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  ASSERT_TRUE(tree.setValues({{QStringLiteral("Window"), QStringLiteral("GraphImagePath"), images},
                              {QStringLiteral("Window"), QStringLiteral("GraphFreq"), QStringLiteral("1")},
                              {QStringLiteral("Window"), QStringLiteral("AutoStartRecording"), QStringLiteral("1")}}));
  const std::optional<vyk::DataFilePaths> files = vyk::dataFilePaths(dataFolder, QStringLiteral("Vyk_SLD.dat"), nullptr);
  ASSERT_TRUE(files);

  QProcess p;
  p.setProcessEnvironment(QProcessEnvironment::systemEnvironment());
  p.start(program(), {});
  ASSERT_TRUE(p.waitForStarted(10000));
  // Two readings, so two points of every graph: the first at the start, the
  // next a period later.
  int readings = 0;
  QByteArray last;
  const int budget = 2 * kPeriodSeconds * 1000 + vyk::test::lineBudgetMs(vyk::test::exchangeCharacters(200));
  EXPECT_TRUE(vyk::test::waitUntil([&] {
    const QByteArray now = readAll(files->Json);
    if (!now.isEmpty() && now != last) {
      last = now;
      ++readings;
    }
    return readings >= 2 || p.state() == QProcess::NotRunning;
  }, budget)) << "no second reading";
  terminate(p);
  const QStringList said = QString::fromLocal8Bit(p.readAllStandardError()).split(QLatin1Char('\n'));
  const QStringList failures = said.filter(QStringLiteral("graph image not written: "));
  EXPECT_FALSE(failures.isEmpty()) << qPrintable(said.join(QLatin1Char('\n')));
  for (vyk::GraphKind kind : vyk::kGraphKinds) {
    const QString file = QDir(images).filePath(vyk::graphImageBaseName(kind) + QStringLiteral(".png"));
    EXPECT_LE(failures.filter(file).size(), 1) << qPrintable(file) << "\n" << qPrintable(failures.join(QLatin1Char('\n')));
  }
  EXPECT_LE(failures.size(), static_cast<qsizetype>(vyk::kGraphKinds.size())) << qPrintable(failures.join(QLatin1Char('\n')));
}
