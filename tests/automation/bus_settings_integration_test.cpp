// The setting members against the simulated sensor unit, driven by a client
// on a session bus of the test's own: thresholds and an unsafe level written
// by the client make the next cycles UNSAFE in every output; a graph and its
// image switched on by the client give an image file.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "outputs/data_file_builder.h"
#include "platform/serial_port.h"
#include "tests/automation/bus_test_support.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

QByteArray readFile(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

struct SettingsOnUnit : ::testing::Test {
  std::unique_ptr<vyk::sim::SimulatedUnit> unit;
  std::unique_ptr<SessionBus> bus;
  QDBusConnection client{QString()};
  ObjectRef nimbrel;
  QString dataFolder;
  std::optional<vyk::DataFilePaths> files;

  void SetUp() override {
    QDir().mkpath(vyk::platform::portsFolder());
    unit = std::make_unique<vyk::sim::SimulatedUnit>((vyk::platform::portsFolder() + QStringLiteral("/COM1")).toStdString());
    ASSERT_TRUE(unit->start()) << unit->error();
    dataFolder = tempRoot() + QStringLiteral("/data");
    QDir().mkpath(dataFolder);
    QDir().mkpath(homeDir() + QStringLiteral("/Documents"));
    files = vyk::dataFilePaths(dataFolder, QStringLiteral("Vyk_SLD.dat"), nullptr);
    ASSERT_TRUE(files);
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
    ASSERT_TRUE(tree.setValues({{QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")},
                                {QStringLiteral("Communication"), QStringLiteral("Port"), QStringLiteral("0")},
                                {QStringLiteral("Communication"), QStringLiteral("Timeout"), QStringLiteral("2")},
                                {QStringLiteral("Communication"), QStringLiteral("RefreshPeriod"), QStringLiteral("10")},
                                {QStringLiteral("COMMFile"), QStringLiteral("PathNameCCDAP4"), dataFolder},
                                {QStringLiteral("COMMFile"), QStringLiteral("FileNameCCDAP4"), QStringLiteral("Vyk_SLD.dat")}}));
    bus = std::make_unique<SessionBus>();
    ASSERT_TRUE(bus->ok());
    client = bus->connect(QStringLiteral("client"));
    installNimbrelActivation();
    nimbrel = createNimbrel(client);
    ASSERT_TRUE(nimbrel);
    bus->ownerPid(client, kNimbrelBus);
  }
  void TearDown() override {
    nimbrel.reset();
    bus.reset();
    unit.reset();
  }

  QByteArray nextStatus(const QByteArray& previous, int ms = 30000) {
    QByteArray now;
    EXPECT_TRUE(QTest::qWaitFor([&] {
      now = readFile(files->Json);
      return !now.isEmpty() && now != previous;
    }, ms)) << "no new status file";
    return now;
  }
  static QJsonObject json(const QByteArray& text) { return QJsonDocument::fromJson(text).object(); }
};

}  // namespace

TEST_F(SettingsOnUnit, ThresholdsAndACloudyUnsafeLevelFromAClientMakeEveryOutputUnsafe) {
  put(*nimbrel, QStringLiteral("Vyk_CloudAlarmDelay"), Variant::fromI4(0));
  get(*nimbrel, QStringLiteral("Device_Start"));
  const QByteArray first = nextStatus({});
  ASSERT_EQ(json(first).value(QStringLiteral("safe")).toInt(), 1) << "the simulated sky should be safe\n" << first.constData();
  ASSERT_EQ(get(*nimbrel, QStringLiteral("Condition_Cloud")), Variant::fromI4(1)) << "the simulated sky should be clear";

  // The sky is now above the clear limit and within the cloudy one.
  const double sky = get(*nimbrel, QStringLiteral("SkyTemperature")).r8();
  put(*nimbrel, QStringLiteral("ThreshTempClear"), Variant::fromR8(std::floor(sky) - 5));
  put(*nimbrel, QStringLiteral("ThreshTempCloudy"), Variant::fromR8(std::ceil(sky) + 3));
  put(*nimbrel, QStringLiteral("SafeCloudy"), Variant::fromI4(1));
  EXPECT_EQ(get(*nimbrel, QStringLiteral("SafeCloudy")), Variant::fromI4(1));

  ASSERT_TRUE(QTest::qWaitFor([&] { return get(*nimbrel, QStringLiteral("Condition_Cloud")) == Variant::fromI4(2); }, 60000))
      << "the sky did not turn cloudy";
  // Every output of the next cycle.
  const QString outputs[] = {files->Json, files->Sld, files->SldExt, files->SldComma};
  std::map<QString, QByteArray> before;
  for (const QString& f : outputs) before[f] = readFile(f);
  for (const QString& f : outputs)
    EXPECT_TRUE(QTest::qWaitFor([&] { return readFile(f) != before[f]; }, 30000)) << qPrintable(f) << " not written";
  const QByteArray next = readFile(files->Json);
  EXPECT_EQ(json(next).value(QStringLiteral("safe")).toInt(), 0) << next.constData();
  const QString sldExt = json(next).value(QStringLiteral("slddata")).toString();
  for (const QString& record : {QString::fromLatin1(readFile(files->Sld)), QString::fromLatin1(readFile(files->SldExt)),
                                QString::fromLatin1(readFile(files->SldComma)), sldExt}) {
    ASSERT_GE(record.size(), vyk::kSldRecordLength) << qPrintable(record);
    EXPECT_EQ(record.mid(vyk::kSldRecordLength - 3, 3), QStringLiteral("1 1")) << qPrintable(record);
  }
  EXPECT_EQ(get(*nimbrel, QStringLiteral("Safe")), Variant::fromBool(false));
}

TEST_F(SettingsOnUnit, ACloudGraphAndItsImageSwitchedOnByAClientWriteTheImage) {
  const QString images = tempRoot() + QStringLiteral("/images");
  ASSERT_TRUE(QDir().mkpath(images));
  put(*nimbrel, QStringLiteral("GraphImagePath"), Variant::fromBStr(images));
  put(*nimbrel, QStringLiteral("GraphFrequency"), Variant::fromI4(1));
  put(*nimbrel, QStringLiteral("GraphGenerateCloud"), Variant::fromI4(1));
  put(*nimbrel, QStringLiteral("GraphCreateImageCloud"), Variant::fromI4(1));
  EXPECT_EQ(get(*nimbrel, QStringLiteral("GraphCreateImageCloud")), Variant::fromI4(1));
  get(*nimbrel, QStringLiteral("Device_Start"));
  QStringList written;
  EXPECT_TRUE(QTest::qWaitFor([&] {
    written = QDir(images).entryList({QStringLiteral("*Cloud*")}, QDir::Files);
    return !written.isEmpty() && QFileInfo(images + QLatin1Char('/') + written.front()).size() > 0;
  }, 60000)) << "no cloud graph image in " << qPrintable(images);
  const VariantArray copy = get(*nimbrel, QStringLiteral("Vyk_GraphArrayCloud")).array();
  EXPECT_GT(copy.highColumn(), 0);  // the store the image was drawn from
}
