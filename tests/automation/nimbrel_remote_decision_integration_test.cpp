// A REMOTE station core without a window, serving Nimbrel on a session bus
// of the test's own, reading a MASTER's network data file that the test
// writes and removes, on one wall clock of the test's. A read that finds no
// file while the data read last are within COMTimeout keeps those data and
// their levels, but its cycle is no good cycle: a client's SAFE without a
// hold ends at its end and is refused after it, and SecondsSinceGoodData
// counts the seconds since the data were read. The test drives the periods
// itself. No Qt Widgets are linked.

#include <gtest/gtest.h>

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <memory>
#include <optional>

#include "automation/bus_server.h"
#include "automation/core_services.h"
#include "automation/nimbrel_object.h"
#include "base/colours.h"
#include "measure/background_sound_device.h"
#include "outputs/data_file_builder.h"
#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "platform/atomic_file.h"
#include "settings/settings_model.h"
#include "station/remote_reader.h"
#include "station/station_core.h"
#include "tests/automation/bus_test_support.h"
#include "tests/automation/core_on_bus.h"
#include "tests/support/headless_core.h"
#include "tests/support/master_record.h"
#include "tests/support/recording_sound_device.h"
#include "tests/support/wait_until.h"

using namespace vyk;
using namespace vyk::automation;
using vyk::test::SessionBus;
using vyk::test::waitUntil;

namespace {

// A REMOTE read: its first wait and, at worst, every retry of the open; the
// rest is a guard against a hang, not a measure of speed.
constexpr int kReadGuardMs =
    RemoteReader::kFirstWaitMs + RemoteReader::kOpenRetries * RemoteReader::kRetryWaitMs + 30000;
constexpr qint64 kStartMs = 1709647509000;  // 5 March 2024, 14:05:09 UTC
constexpr int kComTimeoutSeconds = 60;

using test::readAllOf;

struct RemoteOnBus : test::CoreOnBusFixture {
  qint64 nowMs = kStartMs;
  double steadyMs = 1e6;

  QString share() const { return folder.path() + QStringLiteral("/share"); }
  QString masterFile() const { return share() + QStringLiteral("/Vyk_NBNetData.dat"); }

  void SetUp() override {
    ASSERT_TRUE(folder.isValid());
    ASSERT_TRUE(bus.ok()) << "dbus-run-session did not start";
    ASSERT_TRUE(QDir().mkpath(share()));
    ASSERT_TRUE(settings.setValue(QStringLiteral("NBRole(0).Value"), false));
    ASSERT_TRUE(settings.setValue(QStringLiteral("NBRole(1).Value"), true));
    ASSERT_TRUE(settings.setValue(QStringLiteral("NetPathRemote"), share()));
    ASSERT_TRUE(settings.setValue(QStringLiteral("COMTimeout.Value"), kComTimeoutSeconds));
    ASSERT_TRUE(settings.setValue(QStringLiteral("SafeDelayVal.Value"), 0));
    serve([this](StationCore& c) { c.setClocks([this] { return steadyMs; }, [this] { return nowMs; }); });
  }
  int secondsSinceGoodData() { return call(QStringLiteral("SecondsSinceGoodData")).toInt(); }
  void clientSetsSafe() { call(QStringLiteral("SetUnSafe"), {false}); }

  // The MASTER's record of a rainy night, stamped now.
  void writeRainyRecord() {
    NetDataRecord r = test::masterRecord(dayNumberOf(QDateTime::fromMSecsSinceEpoch(nowMs)));
    r.Value_Rain = 2000.0;
    QString error;
    ASSERT_TRUE(platform::writeFileAtomically(masterFile(), encodeNetDataFile(r), &error)) << qPrintable(error);
  }

  // Start through the members; the first read runs at once, then the
  // periods are driven by the test.
  void start() {
    call(QStringLiteral("Device_Start"));
    ASSERT_TRUE(core->cycle().TimerCommOn.isActive());
    core->cycle().TimerCommOn.stop();
    ASSERT_TRUE(waitUntil([this] { return test::coreIdle(*core) && !core->remoteReader().pending(); }, kReadGuardMs))
        << "the first read did not end";
  }
  // One period, `seconds` after the last.
  void period(int seconds) {
    nowMs += seconds * 1000;
    steadyMs += seconds * 1000.0;
    core->cycle().TimerCommOn_Timer();
    ASSERT_TRUE(waitUntil([this] { return core->remoteReader().pending() || core->station().cycle.CycleBusy; }, kReadGuardMs))
        << "the read did not begin";
    ASSERT_TRUE(waitUntil([this] { return test::coreIdle(*core) && !core->remoteReader().pending(); }, kReadGuardMs))
        << "the read did not end";
  }

  // What the files for other programs say: UNSAFE or not, and the seconds
  // since good data of the single-line record.
  void expectFilesSay(bool unsafe, const char* seconds) {
    const QByteArray status = readAllOf(files->Json);
    const QJsonObject json = QJsonDocument::fromJson(status).object();
    ASSERT_FALSE(json.isEmpty()) << status.constData();
    EXPECT_EQ(json.value(QStringLiteral("safe")).toInt(), unsafe ? 0 : 1) << status.constData();
    for (const QString& record : {QString::fromLatin1(readAllOf(files->Sld)), json.value(QStringLiteral("slddata")).toString()}) {
      ASSERT_GE(record.size(), kSldRecordLength) << qPrintable(record);
      EXPECT_EQ(record.mid(74, 5), QLatin1String(seconds)) << qPrintable(record);
      EXPECT_EQ(record.mid(kSldRecordLength - 3, 3), unsafe ? QStringLiteral("1 1") : QStringLiteral("0 0"))
          << qPrintable(record);
    }
  }
  // The decision display of the core.
  bool displaySaysSafe() const { return core->station().carryOut.ShownColour == kColourBrightGreen; }
};

}  // namespace

// UNSAFE by rain on current MASTER data; the MASTER's file then goes. Within
// COMTimeout the rain and its UNSAFE stand; each read that finds no file
// ends its cycle without a decision: the client's SAFE taken over the last
// decision ends there, a later one is refused, and the seconds since good
// data grow from the last read. Past COMTimeout everything turns Unknown.
TEST_F(RemoteOnBus, AReadWithoutTheMastersFileIsNoGoodCycle) {
  ASSERT_NO_FATAL_FAILURE(writeRainyRecord());
  ASSERT_NO_FATAL_FAILURE(start());
  const Station& st = core->station();
  ASSERT_EQ(st.safety.Vyk_RainSafe, SafeCondUnsafe) << "the MASTER's rain is unsafe here";
  ASSERT_FALSE(safe());
  ASSERT_EQ(secondsSinceGoodData(), 3);
  const qint32 rainLevel = st.conditions.Vyk_RainCondition;

  // A client's SAFE without a hold over the standing decision: on the bus
  // only, until the next cycle's end.
  clientSetsSafe();
  ASSERT_TRUE(safe()) << "taken over a decision on current data";

  ASSERT_TRUE(QFile::remove(masterFile()));
  ASSERT_NO_FATAL_FAILURE(period(10));
  EXPECT_EQ(st.shown().StatusBar, QStringLiteral("Error accessing MASTER data file"));
  EXPECT_FALSE(safe()) << "the client's SAFE outlived the cycle's end";
  EXPECT_FALSE(displaySaysSafe());
  EXPECT_EQ(secondsSinceGoodData(), 10);
  ASSERT_NO_FATAL_FAILURE(expectFilesSay(true, "00010"));

  // After a cycle that read nothing, no client's SAFE without a hold is
  // taken, however often it is asked, until data are read again.
  for (int seconds : {10, 20}) {
    SCOPED_TRACE(testing::Message() << seconds << " s since the last read");
    if (seconds > 10) {
      ASSERT_NO_FATAL_FAILURE(period(10));
    }
    clientSetsSafe();
    EXPECT_FALSE(safe()) << "a client's SAFE taken after a cycle that read nothing";
    EXPECT_FALSE(core->alarms().gate().busSafe) << "Value_Unsafe";
    EXPECT_FALSE(displaySaysSafe());
    EXPECT_EQ(st.conditions.Vyk_RainCondition, rainLevel) << "the last data's levels stand";
    EXPECT_EQ(secondsSinceGoodData(), seconds);
  }
}

TEST_F(RemoteOnBus, SecondsSinceGoodDataGrowFromTheLastReadUntilCOMTimeout) {
  ASSERT_NO_FATAL_FAILURE(writeRainyRecord());
  ASSERT_NO_FATAL_FAILURE(start());
  ASSERT_TRUE(QFile::remove(masterFile()));
  const struct {
    int after;     // seconds since the last read, at this period
    int answer;    // SecondsSinceGoodData
    const char* sld;
  } rows[] = {{10, 10, "00010"}, {30, 30, "00030"}, {60, 60, "00060"}, {70, 1000, "01000"}};
  int last = 0;
  for (const auto& row : rows) {
    SCOPED_TRACE(testing::Message() << row.after << " s since the last read");
    ASSERT_NO_FATAL_FAILURE(period(row.after - last));
    last = row.after;
    EXPECT_EQ(secondsSinceGoodData(), row.answer);
    ASSERT_NO_FATAL_FAILURE(expectFilesSay(true, row.sld));
  }
  // Past COMTimeout the data no longer stand: every reading Unknown.
  EXPECT_EQ(core->station().conditions.Vyk_RainCondition, kLevelUnknown);
  // The MASTER writes again: current data at once.
  ASSERT_NO_FATAL_FAILURE(writeRainyRecord());
  ASSERT_NO_FATAL_FAILURE(period(10));
  EXPECT_EQ(secondsSinceGoodData(), 3);
}
