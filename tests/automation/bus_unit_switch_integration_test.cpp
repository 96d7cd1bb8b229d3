// The program against the simulated sensor unit while a client on the bus
// switches the display units as each read cycle begins: every file for other
// programs, the record and the bus keep the unit's true humidity, dew point
// and wind, each in the unit the output names.

#include <gtest/gtest.h>

#include <QDir>
#include <QRegularExpression>
#include <chrono>

#include "measure/conversions.h"
#include "platform/settings_tree.h"
#include "tests/automation/bus_program_fixture.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk::automation;
using namespace vyk::test;
using namespace std::chrono_literals;

namespace {

// 45 % at 10 °C: dew point about -1.4 °C (29.5 °F); wind 36 km/h (10 m/s).
constexpr double kHumidity = 45;
constexpr double kWindKmh = 36;

double numberOf(QString text) { return text.trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble(); }

struct ProgramOnHumidNight : BusProgramOnUnit {
  QString recordDir;
  void beforeProgramStarts() override {
    unit->updateScenario([](vyk::sim::Scenario& s) {
      s.humidity = kHumidity;
      s.windKmh = kWindKmh;
    });
    recordDir = tempRoot() + QStringLiteral("/records");
    ASSERT_TRUE(QDir().mkpath(recordDir));
    vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
    ASSERT_TRUE(tree.setValues({{QStringLiteral("Window"), QStringLiteral("PathName"), recordDir},
                                {QStringLiteral("Window"), QStringLiteral("FileName"), QStringLiteral("night")},
                                {QStringLiteral("Window"), QStringLiteral("AvgWindCalc"), QStringLiteral("1")}}));
  }

  // Every output names its unit (the record and the JSON file's dew point
  // do not: the record's humidity, and the dew point in degrees Celsius).
  // Every cycle has a wind reply (the first asks for it once it learns that
  // an anemometer is there).
  void expectTrueReadingsEverywhere(double dewPointC) {
    const QByteArray status = readFile(files->Json);
    const QJsonObject j = json(status);
    EXPECT_NEAR(j.value(QStringLiteral("hum")).toDouble(), kHumidity, 0.05) << status.constData();
    EXPECT_NEAR(j.value(QStringLiteral("dewp")).toDouble(), dewPointC, 0.05) << status.constData();
    const QString sldFiles[] = {QString::fromLatin1(readFile(files->Sld)), QString::fromLatin1(readFile(files->SldExt)),
                                QString::fromLatin1(readFile(files->SldComma)),
                                j.value(QStringLiteral("slddata")).toString()};
    for (const QString& record : sldFiles) {
      SCOPED_TRACE(record.toStdString());
      const QStringList f = record.split(QLatin1Char(' '), Qt::SkipEmptyParts);
      ASSERT_GE(f.size(), 10);
      EXPECT_NEAR(numberOf(f[8]), kHumidity, 0.5);
      EXPECT_NEAR(numberOf(f[9]), vyk::fromCelsius(dewPointC, f[2]), 0.1) << "dew point in " << f[2].toStdString();
      EXPECT_NEAR(numberOf(f[7]), vyk::ConvertSpeed(QStringLiteral("K"), f[3], kWindKmh), 0.05)
          << "wind in " << f[3].toStdString();
    }
    static const QRegularExpression debugHumidity(QStringLiteral("Relative humidity \\[([^\\]]*)\\]"));
    const QRegularExpressionMatch dump = debugHumidity.match(QString::fromLatin1(readFile(files->Debug)));
    ASSERT_TRUE(dump.hasMatch()) << "no humidity in the debug dump";
    EXPECT_NEAR(numberOf(dump.captured(1)), kHumidity, 0.05) << "the debug dump";
    const QStringList lines =
        QString::fromLatin1(readFile(recordDir + QStringLiteral("/night.csv"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_GE(lines.size(), 2) << "no record line";
    const QStringList header = lines.first().split(QStringLiteral("\","));
    const QStringList last = lines.last().split(QStringLiteral("\","));
    const qsizetype column = header.indexOf(QStringLiteral("\"Relative Humidity"));
    ASSERT_GE(column, 0);
    ASSERT_EQ(last.size(), header.size());
    EXPECT_NEAR(numberOf(last[column].mid(1)), kHumidity, 0.5) << "the record";
    EXPECT_NEAR(real("HumidityRelative"), kHumidity, 0.05) << "the bus";
    const QString unitNow = get(*nimbrel, QStringLiteral("Vyk_TemperatureUnits")).bstr();
    EXPECT_NEAR(real("DewPointTemp"), vyk::fromCelsius(dewPointC, unitNow), 0.05) << "the bus, in " << unitNow.toStdString();
  }
};

// The switch comes as each cycle begins, before its humidity and wind
// replies: the place where a reading computed with a held value of the old
// unit, or in the unit the cycle started with, would publish a wrong value.
TEST_F(ProgramOnHumidNight, UnitSwitchesAsEachCycleBeginsKeepTheTrueReadingsInEveryOutput) {
  get(*nimbrel, QStringLiteral("RecordStart"), {Variant::fromBool(false)});
  get(*nimbrel, QStringLiteral("Device_Start"));
  const struct {
    const char* temperature;
    const char* speed;
  } switches[] = {{"F", "m"}, {"C", "M"}};
  QByteArray status;
  std::optional<double> dewPointC;
  for (const auto& s : switches) {
    SCOPED_TRACE(std::string(s.temperature) + " " + s.speed);
    // The unit hears "v" first in every reading cycle.
    ASSERT_TRUE(unit->waitForCommand("v", 30s, unit->log().size())) << "no cycle began";
    put(*nimbrel, QStringLiteral("Vyk_TemperatureUnits"), Variant::fromBStr(QString::fromLatin1(s.temperature)));
    put(*nimbrel, QStringLiteral("Vyk_SpeedUnits"), Variant::fromBStr(QString::fromLatin1(s.speed)));
    status = nextStatus(status);
    // The true dew point, from the first cycle's status file: of 45 % at
    // 10 °C, about -1.4 °C.
    if (!dewPointC) dewPointC = json(status).value(QStringLiteral("dewp")).toDouble();
    ASSERT_NEAR(*dewPointC, -1.4, 0.1);
    expectTrueReadingsEverywhere(*dewPointC);
  }
}

}  // namespace
