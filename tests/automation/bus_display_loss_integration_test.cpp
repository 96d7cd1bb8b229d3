// The program on a real X server of the test's own, reading the simulated
// unit, with a client attached on a session bus of the test's own. When the
// display goes away under it (the X server killed, or the terminal's Ctrl+C
// reaching the X server a moment before the program) the program still
// closes in order before it ends: the device gets its heater-off command,
// the data files say UNSAFE instead of the last SAFE, and the setting the
// client changed is saved. A signal with the display up closes it with
// status 0.

#include <gtest/gtest.h>

#include <QDBusConnectionInterface>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <csignal>
#include <set>
#include <string>

#include "outputs/data_file_builder.h"
#include "platform/display_loss.h"
#include "platform/settings_tree.h"
#include "tests/automation/bus_program_fixture.h"
#include "tests/support/program_settings.h"
#include "tests/support/unit_heard.h"
#include "tests/support/x_server.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

enum class Ending {
  XServerKilled,          // SIGKILL to the X server alone
  CtrlCXServerFirst,      // SIGINT to the X server, then to the program
  SigintWithDisplayUp,    // SIGINT to the program alone
};

struct EndingCase {
  const char* name;
  Ending ending;
  // The exit statuses that say the program closed in order: 0 after a
  // signal, kDisplayLostExitStatus when the lost display came first.
  std::set<int> statuses;
};
void PrintTo(const EndingCase& c, std::ostream* os) { *os << c.name; }

// A heater-off power of its own, so that the close's command ("P" and the
// power on the unit's 0..1023 scale: 33 % is 338) is told apart from the
// heater commands of the cycles.
constexpr const char* kHeatOffPercent = "33";
constexpr const char* kHeaterOffCommand = "P0338";
const QString kChangedDescription = QStringLiteral("Saved when the display went away");

class DisplayGoesAway : public ::testing::TestWithParam<EndingCase> {
 protected:
  std::unique_ptr<vyk::sim::SimulatedUnit> unit;
  std::unique_ptr<XServer> x;
  std::unique_ptr<SessionBus> bus;
  QDBusConnection client{QString()};
  // After the bus: ended before it.
  std::unique_ptr<QProcess> program;
  ObjectRef nimbrel;
  QString dataFolder;
  std::optional<vyk::DataFilePaths> files;

  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(startUnitWithDataFolder(unit, dataFolder, files, 5));
    ASSERT_TRUE(vyk::platform::SettingsTree(QStringLiteral("Vyk_Nimbrel"))
                    .setValue(QStringLiteral("Heater"), QStringLiteral("OffValue"), QString::fromLatin1(kHeatOffPercent)));

    x = std::make_unique<XServer>();
    ASSERT_TRUE(x->ok()) << qPrintable(x->error());
    bus = std::make_unique<SessionBus>();
    ASSERT_TRUE(bus->ok());
    client = bus->connect(QStringLiteral("client"));

    // Started here rather than by the bus: on the X server, and as a child
    // whose exit status the test reads.
    QProcessEnvironment env = bus->environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("DISPLAY"), x->display());
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    env.remove(QStringLiteral("XAUTHORITY"));
    program = std::make_unique<QProcess>();
    program->setProcessEnvironment(env);
    program->start(nimbrelProgram(), {});
    ASSERT_TRUE(program->waitForStarted(30000)) << qPrintable(program->errorString());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          return program->state() == QProcess::NotRunning ||
                 client.interface()->isServiceRegistered(kNimbrelBus).value();
        },
        60000))
        << "the program does not serve the class";
    ASSERT_EQ(program->state(), QProcess::Running) << program->readAllStandardError().constData();
    // The program of this test serves the class, not one the bus started.
    ASSERT_EQ(bus->ownerPid(client, kNimbrelBus), program->processId());
    nimbrel = createNimbrel(client);
    ASSERT_TRUE(nimbrel);
  }

  void TearDown() override {
    nimbrel.reset();
    if (program && program->state() != QProcess::NotRunning) {
      program->kill();
      program->waitForFinished(10000);
    }
    program.reset();
    bus.reset();
    x.reset();
    unit.reset();
  }

  // Every single-line record (the three files and the JSON file's copy) and
  // the JSON file say SAFE ("0 0") or UNSAFE ("1 1").
  void expectFilesSay(bool unsafe) {
    const QByteArray status = readFile(files->Json);
    EXPECT_EQ(BusProgramOnUnit::json(status).value(QStringLiteral("safe")).toInt(), unsafe ? 0 : 1) << status.constData();
    const QString sldExt = BusProgramOnUnit::json(status).value(QStringLiteral("slddata")).toString();
    for (const QString& record : {QString::fromLatin1(readFile(files->Sld)), QString::fromLatin1(readFile(files->SldExt)),
                                  QString::fromLatin1(readFile(files->SldComma)), sldExt}) {
      ASSERT_GE(record.size(), vyk::kSldRecordLength) << qPrintable(record);
      EXPECT_EQ(record.mid(vyk::kSldRecordLength - 3, 3), unsafe ? QStringLiteral("1 1") : QStringLiteral("0 0"))
          << qPrintable(record);
    }
  }
  // The comma copy, written last, is the copy of the record beside it.
  bool filesOfOneCycle() {
    const QString sld = QString::fromLatin1(readFile(files->Sld)).left(vyk::kSldRecordLength);
    return !sld.isEmpty() &&
           QString::fromLatin1(readFile(files->SldComma)).left(vyk::kSldRecordLength).replace(QLatin1Char(','), QLatin1Char('.')) == sld;
  }
  bool unitHeardBefore(std::size_t end, const std::string& command) {
    const auto log = unit->commands();
    return std::find(log.begin(), log.begin() + static_cast<std::ptrdiff_t>(std::min(end, log.size())), command) !=
           log.begin() + static_cast<std::ptrdiff_t>(std::min(end, log.size()));
  }
};

TEST_P(DisplayGoesAway, TheProgramStillClosesInOrder) {
  const EndingCase& c = GetParam();

  // A clear, dry night: the decision is SAFE and the files say so.
  get(*nimbrel, QStringLiteral("Device_Start"));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return BusProgramOnUnit::json(readFile(files->Json)).value(QStringLiteral("safe")).toInt() == 1 &&
               filesOfOneCycle();
      },
      60000))
      << "the files never said SAFE: " << readFile(files->Json).constData();
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(false));
  // A setting changed by the client during the session.
  put(*nimbrel, QStringLiteral("DescriptionClear"), Variant::fromBStr(kChangedDescription));
  ASSERT_EQ(get(*nimbrel, QStringLiteral("DescriptionClear")).bstr(), kChangedDescription);
  const std::size_t heardBefore = unit->commands().size();
  ASSERT_FALSE(unitHeardBefore(heardBefore, kHeaterOffCommand)) << "a cycle sent the heater-off power: choose another";

  // The program's signal, unless it has ended already (and its process id
  // may be another's).
  const auto signalProgram = [&](int signo) {
    if (program->state() != QProcess::NotRunning) ::kill(static_cast<pid_t>(program->processId()), signo);
  };
  switch (c.ending) {
    case Ending::XServerKilled: x->signal(SIGKILL); break;
    case Ending::CtrlCXServerFirst:
      x->signal(SIGINT);
      QTest::qWait(50);  // the program may end meanwhile, of the lost display
      signalProgram(SIGINT);
      break;
    case Ending::SigintWithDisplayUp: signalProgram(SIGINT); break;
  }

  // Bounded: a program that did not end at all stays up for good.
  ASSERT_TRUE(program->state() == QProcess::NotRunning || program->waitForFinished(60000)) << "the program did not end";
  const QByteArray said = program->readAllStandardError();
  EXPECT_EQ(program->exitStatus(), QProcess::NormalExit) << said.constData();
  EXPECT_TRUE(c.statuses.count(program->exitCode())) << "exit status " << program->exitCode() << "\n" << said.constData();

  const vyk::platform::SettingsTree saved(QStringLiteral("Vyk_Nimbrel"));
  EXPECT_EQ(saved.value(QStringLiteral("Description"), QStringLiteral("Clear")), kChangedDescription) << said.constData();
  EXPECT_NO_FATAL_FAILURE(expectFilesSay(true)) << said.constData();
  EXPECT_TRUE(unitHeard(*unit, kHeaterOffCommand, heardBefore)) << "no heater-off command at the close\n" << said.constData();
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DisplayGoesAway,
    ::testing::Values(EndingCase{"XServerKilled", Ending::XServerKilled, {vyk::platform::kDisplayLostExitStatus}},
                      EndingCase{"CtrlCReachesTheXServerFirst", Ending::CtrlCXServerFirst,
                                 {0, vyk::platform::kDisplayLostExitStatus}},
                      EndingCase{"SigintWithTheDisplayUp", Ending::SigintWithDisplayUp, {0}}),
    [](const ::testing::TestParamInfo<EndingCase>& info) { return std::string(info.param.name); });

}  // namespace
