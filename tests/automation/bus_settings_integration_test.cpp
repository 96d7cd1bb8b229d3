// The setting members against the simulated sensor unit, driven by a client
// on a session bus of the test's own: thresholds and an unsafe level written
// by the client make the next cycles UNSAFE in every output; a graph and its
// image switched on by the client give an image file; a number too long for
// its field keeps its leading digits.

#include <gtest/gtest.h>

#include <QJsonDocument>
#include <QJsonObject>

#include "outputs/data_file_builder.h"
#include "platform/serial_port.h"
#include "tests/automation/bus_program_fixture.h"
#include "tests/automation/over_long_numbers.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk::automation;
using namespace vyk::test;

namespace {

struct SettingsOnUnit : BusProgramOnUnit {};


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
  ASSERT_NO_FATAL_FAILURE(expectEveryOutputOfTheNextCycleUnsafe());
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

// Through every member that reaches a numeric field: the program cuts a
// client's number to the field's digits (25 into one digit reads back 2),
// never to the largest that fits (9).
TEST_F(SettingsOnUnit, ANumberTooLongForItsFieldKeepsItsLeadingDigits) {
  EXPECT_TRUE(membersWithoutARow().isEmpty()) << "members without a row: "
                                              << qPrintable(membersWithoutARow().join(QLatin1Char(' ')));
  for (const OverLongNumber& row : overLongNumbers()) {
    SCOPED_TRACE(std::string(row.member) + " = " + row.written.debugText().toStdString());
    put(*nimbrel, QString::fromLatin1(row.member), row.written);
    const Variant read = get(*nimbrel, QString::fromLatin1(row.member));
    EXPECT_EQ(read, row.readBack) << qPrintable(read.debugText());
  }
}
