// A client's SAFE and the end of a client's hold, on a station core without a
// window: the core runs against the simulated unit and serves Nimbrel on a
// session bus of the test's own; clients are connections of the test and
// vyk_automation processes. The test drives the periods itself, so "before
// any further cycle" is a fact, not a race. No Qt Widgets are linked.

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <algorithm>
#include <string>
#include <vector>
#include <memory>
#include <optional>

#include "automation/bus_server.h"
#include "automation/core_services.h"
#include "automation/nimbrel_object.h"
#include "measure/background_sound_device.h"
#include "outputs/data_file_builder.h"
#include "platform/serial_port.h"
#include "settings/settings_model.h"
#include "station/station_core.h"
#include "tests/automation/bus_test_support.h"
#include "tests/automation/core_on_bus.h"
#include "tests/support/headless_core.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/wait_until.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;
using namespace vyk::automation;
using vyk::test::SessionBus;
using vyk::test::waitUntil;

namespace {

constexpr int kReplyTimeoutSeconds = 1;
const QString& kTyped = test::kNimbrelTyped;
constexpr int kCallGuardMs = test::CoreOnBusFixture::kCallGuardMs;
using test::readAllOf;

// A vyk_automation process on the test's bus, reading its calls from
// standard input: one object of Nimbrel, one printed line per call.
class ClientProcess {
 public:
  explicit ClientProcess(SessionBus& bus) : p_(bus.start(test::automationClient(), {test::kNimbrelBus, QStringLiteral("-")})) {
    EXPECT_TRUE(p_.waitForStarted(10000)) << qPrintable(p_.errorString());
  }
  // Makes the call and returns the line it printed (an empty line for a
  // method without a result); "<no answer>" when none came.
  QString ask(const QString& call) {
    p_.write((call + QLatin1Char('\n')).toLocal8Bit());
    QString line = QStringLiteral("<no answer>");
    waitUntil(
        [&] {
          out_ += p_.readAllStandardOutput();
          const qsizetype end = out_.indexOf('\n');
          if (end < 0) return false;
          line = QString::fromLocal8Bit(out_.left(end));
          out_.remove(0, end + 1);
          return true;
        },
        kCallGuardMs);
    return line;
  }
  QString errors() { return QString::fromLocal8Bit(p_.readAllStandardError()); }
  // SIGKILL: no Release(), the connection just goes.
  void kill() {
    p_.kill();
    p_.waitForFinished(10000);
  }

 private:
  QProcess& p_;
  QByteArray out_;
};

struct CoreOnBus : test::CoreOnBusFixture {
  std::unique_ptr<sim::SimulatedUnit> unit;

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(bus.ok()) << "dbus-run-session did not start";
    QDir().mkpath(platform::portsFolder());
    unit = std::make_unique<sim::SimulatedUnit>((platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
    ASSERT_TRUE(unit->start()) << unit->error();
    settings.setValue(QStringLiteral("COMPort.ListIndex"), 0);
    settings.setValue(QStringLiteral("PORTTimeout.Value"), kReplyTimeoutSeconds);
    settings.setValue(QStringLiteral("StatsUniverse"), 2);
    serve();
  }
  void TearDown() override {
    CoreOnBusFixture::TearDown();
    unit.reset();
  }

  // Start through the members, with the periods then driven by the test:
  // the first cycle opens the port and asks the version only.
  void start() {
    call(QStringLiteral("Device_Start"));
    ASSERT_TRUE(core->cycle().TimerCommOn.isActive());
    core->cycle().TimerCommOn.stop();
    ASSERT_TRUE(waitUntil([this] { return test::coreIdle(*core) && core->station().unit.FirmwareMajor != 0; },
                          test::corePeriodBudgetMs()))
        << "the version cycle did not end";
  }
  qint64 readings() const { return core->station().counters.ReadingCount; }
  void runPeriod() {
    const qint64 before = readings();
    core->cycle().TimerCommOn_Timer();
    ASSERT_TRUE(waitUntil([&] { return test::coreIdle(*core) && readings() > before; }, test::corePeriodBudgetMs()))
        << "the cycle did not end";
  }
  void overcastAndWet() {
    unit->updateScenario([](sim::Scenario& s) {
      s.skyTemp = 5;
      s.rainFrequency = 2000;
    });
  }

  // Every file that other programs poll says the same decision: the three
  // single-line records and the JSON file's copy end with "1 1" (UNSAFE) or
  // "0 0", the JSON file's "safe" is 0 or 1, the debug dump says "Safe [0]"
  // or "Safe [1]".
  void expectReaderFilesSay(bool unsafe) {
    const QByteArray status = readAllOf(files->Json);
    const QJsonObject json = QJsonDocument::fromJson(status).object();
    ASSERT_FALSE(json.isEmpty()) << status.constData();
    EXPECT_EQ(json.value(QStringLiteral("safe")).toInt(), unsafe ? 0 : 1) << status.constData();
    for (const QString& record :
         {QString::fromLatin1(readAllOf(files->Sld)), QString::fromLatin1(readAllOf(files->SldExt)),
          QString::fromLatin1(readAllOf(files->SldComma)), json.value(QStringLiteral("slddata")).toString()}) {
      ASSERT_GE(record.size(), kSldRecordLength) << qPrintable(record);
      EXPECT_EQ(record.mid(kSldRecordLength - 3, 3), unsafe ? QStringLiteral("1 1") : QStringLiteral("0 0"))
          << qPrintable(record);
    }
    const QByteArray dump = readAllOf(files->Debug);
    EXPECT_TRUE(dump.contains(unsafe ? "\r\nSafe [0]\r\n" : "\r\nSafe [1]\r\n")) << dump.constData();
  }
};

// How a client's hold ends.
enum class HoldEnd {
  ObjectReleased,        // the holder's object is released, its connection stays
  ConnectionLeft,        // the holder's connection leaves the bus
  ProcessKilled,         // the holder's process is killed
  SecondHolderLeft,      // a second client took the hold over, then its process is killed
  WindowObjectHolderLeft,  // the hold was taken through MForm's HasControl, then the connection leaves
};

struct HoldEnds : CoreOnBus, ::testing::WithParamInterface<HoldEnd> {};

}  // namespace

// A client holds SAFE under an overcast, wet sky and a cycle writes that SAFE
// into every file; when the hold ends, whichever way, every file says UNSAFE
// at once, before any further cycle.
TEST_P(HoldEnds, EveryReaderFileSaysUnsafeBeforeAnyFurtherCycle) {
  ASSERT_NO_FATAL_FAILURE(start());
  overcastAndWet();

  std::optional<QDBusConnection> holder;
  std::optional<ClientProcess> first, second;
  QString held;
  switch (GetParam()) {
    case HoldEnd::ObjectReleased:
    case HoldEnd::ConnectionLeft:
      holder = bus.connect(QStringLiteral("holder"));
      held = createOn(*holder);
      callOn(*holder, held, kTyped, QStringLiteral("Vyk_LocalControl"), {true, QStringLiteral("dome")});
      callOn(*holder, held, kTyped, QStringLiteral("SetUnSafe"), {false});
      break;
    case HoldEnd::ProcessKilled:
    case HoldEnd::SecondHolderLeft:
      first.emplace(bus);
      ASSERT_EQ(first->ask(QStringLiteral("Vyk_LocalControl(true,\"dome\")")), QString()) << qPrintable(first->errors());
      ASSERT_EQ(first->ask(QStringLiteral("SetUnSafe(false)")), QString());
      if (GetParam() == HoldEnd::SecondHolderLeft) {
        second.emplace(bus);
        ASSERT_EQ(second->ask(QStringLiteral("Vyk_LocalControl(true,\"roof\")")), QString()) << qPrintable(second->errors());
      }
      break;
    case HoldEnd::WindowObjectHolderLeft:
      holder = bus.connect(QStringLiteral("holder"));
      held = createOn(*holder);
      callOn(*holder, callOn(*holder, held, kTyped, QStringLiteral("MForm")).arguments().value(0).value<QDBusObjectPath>().path(),
             QString::fromLatin1(kFormInterface), QStringLiteral("HasControl"), {true, QStringLiteral("dome")});
      callOn(*holder, held, kTyped, QStringLiteral("SetUnSafe"), {false});
      break;
  }
  ASSERT_TRUE(core->alarms().decision().LocalControl);
  ASSERT_TRUE(safe());
  ASSERT_NO_FATAL_FAILURE(runPeriod());
  ASSERT_NO_FATAL_FAILURE(expectReaderFilesSay(false)) << "a cycle under the hold writes its SAFE";

  const qint64 before = readings();
  switch (GetParam()) {
    case HoldEnd::ObjectReleased:
      callOn(*holder, held, QStringLiteral("Vyk_Nimbrel.Dispatch"), QStringLiteral("Release"));
      break;
    case HoldEnd::ConnectionLeft:
    case HoldEnd::WindowObjectHolderLeft:
      holder.reset();
      bus.disconnect(QStringLiteral("holder"));
      break;
    case HoldEnd::ProcessKilled:
      first->kill();
      break;
    case HoldEnd::SecondHolderLeft:
      second->kill();
      break;
  }
  ASSERT_TRUE(waitUntil([this] { return !core->alarms().decision().LocalControl; }, kCallGuardMs))
      << "the hold did not end";
  EXPECT_FALSE(safe());
  EXPECT_EQ(readings(), before) << "no cycle ran since the hold ended";
  ASSERT_NO_FATAL_FAILURE(expectReaderFilesSay(true));
}

INSTANTIATE_TEST_SUITE_P(Ways, HoldEnds,
                         ::testing::Values(HoldEnd::ObjectReleased, HoldEnd::ConnectionLeft, HoldEnd::ProcessKilled,
                                           HoldEnd::SecondHolderLeft, HoldEnd::WindowObjectHolderLeft),
                         [](const ::testing::TestParamInfo<HoldEnd>& p) {
                           switch (p.param) {
                             case HoldEnd::ObjectReleased: return "ObjectReleased";
                             case HoldEnd::ConnectionLeft: return "ConnectionLeft";
                             case HoldEnd::ProcessKilled: return "ProcessKilled";
                             case HoldEnd::SecondHolderLeft: return "SecondHolderLeft";
                             case HoldEnd::WindowObjectHolderLeft: break;
                           }
                           return "WindowObjectHolderLeft";
                         });

// A client process without a hold: its SAFE counts only while the device runs
// and has decided since its Start, until the next decision. Before the first
// decision and after a Stop it leaves Safe False, and so does a hold given
// back while stopped.
TEST_F(CoreOnBus, AClientsSafeWithoutAHoldCountsOnlyWhileADecisionStandsBehindIt) {
  overcastAndWet();
  ClientProcess c(bus);
  ASSERT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("False")) << qPrintable(c.errors());
  ASSERT_NO_FATAL_FAILURE(start());

  // Running, before the first decision.
  EXPECT_EQ(c.ask(QStringLiteral("SetUnSafe(false)")), QString());
  EXPECT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("False")) << "before the first decision";
  EXPECT_EQ(c.ask(QStringLiteral("SecondsSinceGoodData")), QStringLiteral("1000"));

  // Decided (UNSAFE): the client's SAFE stands until the next decision.
  ASSERT_NO_FATAL_FAILURE(runPeriod());
  ASSERT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("False"));
  c.ask(QStringLiteral("SetUnSafe(false)"));
  EXPECT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("True")) << "while a decision stands";
  ASSERT_NO_FATAL_FAILURE(runPeriod());
  EXPECT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("False")) << "the next decision replaces it";

  // Stopped.
  c.ask(QStringLiteral("Device_Stop"));
  ASSERT_TRUE(waitUntil([this] { return !core->cycle().stopping(); }, test::coreStopBudgetMs(kReplyTimeoutSeconds)));
  ASSERT_NO_FATAL_FAILURE(expectReaderFilesSay(true));
  const QByteArray stoppedStatus = readAllOf(files->Json);
  c.ask(QStringLiteral("SetUnSafe(false)"));
  EXPECT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("False")) << "while stopped";
  EXPECT_EQ(c.ask(QStringLiteral("DataReady")), QStringLiteral("False"));
  EXPECT_EQ(readAllOf(files->Json), stoppedStatus) << "a refused SAFE writes nothing";

  // A hold taken while stopped keeps its own SAFE; given back, no decision
  // follows, so it leaves UNSAFE, in the files too.
  c.ask(QStringLiteral("Vyk_LocalControl(true,\"dome\")"));
  c.ask(QStringLiteral("SetUnSafe(false)"));
  EXPECT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("True")) << "the holder owns the decision";
  c.ask(QStringLiteral("Vyk_LocalControl(false,\"dome\")"));
  EXPECT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("False")) << "the hold given back while stopped";
  ASSERT_NO_FATAL_FAILURE(expectReaderFilesSay(true));
  EXPECT_TRUE(c.errors().isEmpty());
}

namespace {

// Recording on, into a record file of the test's folder.
struct CoreOnBusRecording : CoreOnBus {
  void SetUp() override {
    ASSERT_NO_FATAL_FAILURE(CoreOnBus::SetUp());
    settings.setValue(QStringLiteral("LblPathName.Caption"), folder.path());
    settings.setValue(QStringLiteral("FileName.Text"), QStringLiteral("night"));
    call(QStringLiteral("RecordStart"), {false});
    ASSERT_TRUE(core->outputs().recordingOn());
  }
  QStringList recordLines() {
    return QString::fromLatin1(readAllOf(core->outputs().recordPath())).split(QLatin1Char('\n'));
  }
  // What the last reading line of the record says: "Safe" or "Unsafe".
  QString lastRecordDecision() {
    const QStringList lines = recordLines();
    for (auto it = lines.rbegin(); it != lines.rend(); ++it) {
      const QString line = QString(*it).remove(QLatin1Char('"')).trimmed();
      if (line.isEmpty() || !line.at(0).isDigit() || line.contains(QStringLiteral("debug msg"))) continue;
      const QStringList items = line.split(QLatin1Char(','));
      if (items.contains(QStringLiteral("Safe"))) return QStringLiteral("Safe");
      if (items.contains(QStringLiteral("Unsafe"))) return QStringLiteral("Unsafe");
    }
    return QStringLiteral("<no reading line>");
  }
};

}  // namespace

// During rain a client's SAFE without a hold stands on the bus alone. A second
// client, on a connection of its own, takes the hold through MForm's
// HasControl and never sets SAFE: the hold holds what the files said, UNSAFE,
// on the bus at once and in every file and the record of the cycle under it.
TEST_F(CoreOnBusRecording, AHoldTakenOverAnotherClientsBusOnlySafeHoldsWhatTheFilesSaid) {
  overcastAndWet();
  ClientProcess c(bus);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(runPeriod());
  ASSERT_NO_FATAL_FAILURE(expectReaderFilesSay(true));
  ASSERT_EQ(c.ask(QStringLiteral("SetUnSafe(false)")), QString()) << qPrintable(c.errors());
  ASSERT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("True")) << "a client's SAFE on the bus alone";

  QDBusConnection holder = bus.connect(QStringLiteral("holder"));
  const QString held = createOn(holder);
  const QString form =
      callOn(holder, held, kTyped, QStringLiteral("MForm")).arguments().value(0).value<QDBusObjectPath>().path();
  const std::size_t commandsBefore = unit->commands().size();
  callOn(holder, form, QString::fromLatin1(kFormInterface), QStringLiteral("HasControl"), {true, QStringLiteral("dome")});
  ASSERT_TRUE(core->alarms().decision().LocalControl);
  EXPECT_FALSE(safe()) << "the hold holds what the files said";
  EXPECT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("False"));

  ASSERT_NO_FATAL_FAILURE(runPeriod());
  ASSERT_TRUE(core->alarms().decision().LocalControl);
  EXPECT_FALSE(safe());
  ASSERT_NO_FATAL_FAILURE(expectReaderFilesSay(true)) << "a cycle under the hold, during rain";
  EXPECT_EQ(lastRecordDecision(), QStringLiteral("Unsafe")) << qPrintable(recordLines().join(QLatin1Char('\n')));
  // The relay was told UNSAFE by the rain and never anything else: the hold
  // sends it no further "H" (one queued then would have gone before the
  // cycle's commands, and a cycle under a hold drives no relay).
  const std::vector<std::string> commands = unit->commands();
  EXPECT_EQ(std::count(commands.begin() + static_cast<std::ptrdiff_t>(commandsBefore), commands.end(), std::string("H")), 0);
  EXPECT_TRUE(c.errors().isEmpty());
}

// A client's SAFE without a hold that is refused says in the record which
// decision stands: UNSAFE while stopped, SAFE when the station's SAFE stands
// but the last cycle got no good data.
TEST_F(CoreOnBusRecording, ARefusedSafeSaysInTheRecordWhichDecisionStands) {
  settings.setValue(QStringLiteral("UnknownRS232NoError.Value"), 6);  // failed cycles leave the decision standing
  ClientProcess c(bus);
  ASSERT_EQ(c.ask(QStringLiteral("SetUnSafe(false)")), QString()) << qPrintable(c.errors());
  EXPECT_EQ(c.ask(QStringLiteral("Safe")), QStringLiteral("False"));

  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(runPeriod());
  ASSERT_TRUE(safe()) << "a clear, dry sky";
  sim::Faults silence;
  silence.silent = true;
  unit->setFaults(silence);
  core->cycle().TimerCommOn_Timer();
  // The cycle ends at its reply time-out; the link then goes on probing.
  ASSERT_TRUE(waitUntil([this] { return core->station().cycle.RS232ErrorCount >= 1 && !core->station().cycle.CycleBusy; },
                        2 * test::lineBudgetMs(test::exchangeCharacters(4), test::kLineBaud, kReplyTimeoutSeconds * 1000)))
      << "no failed cycle";
  ASSERT_TRUE(safe()) << "a failed cycle below the count leaves the station's SAFE standing";
  ASSERT_EQ(c.ask(QStringLiteral("SetUnSafe(false)")), QString());

  const QString record = recordLines().join(QLatin1Char('\n'));
  for (const char* line : {"Automation client set SAFE: not taken, the device is stopped; UNSAFE stands",
                           "Automation client set SAFE: not taken, the last read cycle got no good data from the "
                           "unit; SAFE stands"})
    EXPECT_TRUE(record.contains(QLatin1String(line))) << line << "\n" << qPrintable(record);
  EXPECT_TRUE(c.errors().isEmpty());
}

// A SAFE refused after a cycle read under a hold names that reason, not a
// unit without good data: the unit answered that cycle whole.
TEST_F(CoreOnBusRecording, ASafeRefusedAfterACycleUnderAHoldSaysSoInTheRecord) {
  ClientProcess c(bus);
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_NO_FATAL_FAILURE(runPeriod());
  ASSERT_TRUE(safe()) << "a clear, dry sky";
  ASSERT_EQ(c.ask(QStringLiteral("Vyk_LocalControl(true,\"dome\")")), QString()) << qPrintable(c.errors());
  ASSERT_NO_FATAL_FAILURE(runPeriod());
  ASSERT_EQ(c.ask(QStringLiteral("Vyk_LocalControl(false,\"dome\")")), QString());
  ASSERT_EQ(c.ask(QStringLiteral("SetUnSafe(false)")), QString());
  EXPECT_FALSE(safe());

  const QString record = recordLines().join(QLatin1Char('\n'));
  EXPECT_TRUE(record.contains(QStringLiteral("Automation client set SAFE: not taken, the last read cycle was read while a "
                                             "client held the decision; UNSAFE stands")))
      << qPrintable(record);
  EXPECT_FALSE(record.contains(QStringLiteral("no good data from the unit"))) << qPrintable(record);
  EXPECT_TRUE(c.errors().isEmpty());
}
