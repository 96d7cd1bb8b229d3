// The station's outputs without a window: one cycle's result, taken at one
// reading of the wall clock, written by every writer into real files in the
// test's folder, carries one time in every file; and the level names in the
// files are the settings model's, so a changed name reaches the next files.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <cmath>

#include "outputs/net_data_file.h"
#include "outputs/output_format.h"
#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_outputs.h"
#include "station/station_settings.h"
#include "tests/support/shown_codes.h"
#include "tests/support/test_env.h"

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vyk;

namespace {

QByteArray readAll(const QString& path) {
  QFile f(path);
  if (!f.open(QIODevice::ReadOnly)) return {};
  return f.readAll();
}

struct StationOutputsTest : ::testing::Test {
  Station station;
  SettingsModel model;
  test::ShownCodes shown{station, model};
  StationClock clock;
  StationSettingsSource source{model, station, shown.screen};
  StationOutputs outputs{station, model, source, shown.screen, clock};
  QString dir;
  // The wall clock: every reading is 1.5 s after the one before, so two
  // readings never give the same second.
  qint64 clockMs = QDateTime(QDate(2025, 11, 3), QTime(23, 59, 58)).toMSecsSinceEpoch();
  int clockReadings = 0;
  QStringList& codes = shown.codes;

  void SetUp() override {
    dir = test::tempRoot() + QStringLiteral("/out");
    ASSERT_TRUE(QDir().mkpath(dir));
    clock.setWall([this] {
      ++clockReadings;
      const qint64 ms = clockMs;
      clockMs += 1500;
      return ms;
    });
    model.setValue(QStringLiteral("NBRole(0).Value"), true);
    model.setValue(QStringLiteral("NBRole(1).Value"), false);
    model.setValue(QStringLiteral("LblPathName.Caption"), dir);
    model.setValue(QStringLiteral("FileName.Text"), QStringLiteral("night"));
    model.setValue(QStringLiteral("LblPathNameCCDAP4.Caption"), dir);
    model.setValue(QStringLiteral("FileNameCCDAP4.Text"), QStringLiteral("Vyk_SLD.dat"));
    model.setValue(QStringLiteral("LblNetFileName.Caption"), QStringLiteral("Vyk_NBNetData.dat"));
    model.setValue(QStringLiteral("LastReadOnly.Value"), 0);
    model.setValue(QStringLiteral("NetPathMaster"), dir);
    station.run.IsRunning = true;
    station.run.LastReading = dayNumberOf(QDateTime(QDate(2025, 11, 3), QTime(23, 59, 40)));
    station.readings.Value_Cloud = -21.5;
    station.readings.Value_Temp = 8.2;
    station.conditions.Vyk_CloudCondition = 3;
    station.conditions.Vyk_RainCondition = 1;
    station.conditions.Vyk_DayCondition = 1;
    station.conditions.Vyk_WindCondition = 1;
    station.showHeaterStatus(QStringLiteral(" Heating UP"), 0x800000);
  }

  // One cycle's end: the result taken once and every writer fed with it.
  OutputSnapshot writeCycle() {
    const StationSettings settings = stationSettingsFromModel(model, StationRuntimeInputs{});
    const OutputSnapshot result = outputs.takeResult(settings, OutputRuntimeInputs{});
    outputs.WriteRecordLine(result);
    EXPECT_TRUE(outputs.WriteNetDataFile(result));
    EXPECT_TRUE(outputs.WriteOutputFiles(result).Written);
    return result;
  }

  QStringList recordLine(int fromEnd = 1) const {
    const QStringList lines =
        QString::fromUtf8(readAll(dir + QStringLiteral("/night.csv"))).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    if (lines.size() < fromEnd) return {};
    QStringList items = lines[lines.size() - fromEnd].split(QStringLiteral("\","));
    for (QString& item : items) item.remove(QLatin1Char('"'));
    return items;
  }
  NetDataRecord netRecord() const {
    const auto r = decodeNetDataFile(readAll(dir + QStringLiteral("/Vyk_NBNetData.dat")));
    return r ? *r : NetDataRecord{};
  }
  QJsonObject json() const {
    return QJsonDocument::fromJson(readAll(dir + QStringLiteral("/vyk_json.dat"))).object();
  }
  QString dumpLine(const QString& start) const {
    for (const QString& line : QString::fromUtf8(readAll(dir + QStringLiteral("/DebugData.txt"))).split(QStringLiteral("\r\n")))
      if (line.startsWith(start)) return line.mid(start.size());
    return QStringLiteral("<no line>");
  }
};

TEST_F(StationOutputsTest, EveryFileOfOneCycleCarriesTheResultsOneTime) {
  ASSERT_TRUE(outputs.startRecording(false));
  clockReadings = 0;
  const OutputSnapshot result = writeCycle();
  EXPECT_EQ(clockReadings, 1) << "one clock reading for the whole cycle";
  const QDateTime t = result.Now;
  ASSERT_EQ(t.time(), QTime(23, 59, 58));
  EXPECT_TRUE(codes.isEmpty()) << qPrintable(codes.join(QLatin1Char(' ')));

  // Record file: the Date and Time columns.
  const QStringList line = recordLine();
  ASSERT_GE(line.size(), 2);
  EXPECT_EQ(line[0], QStringLiteral("2025-11-03"));
  EXPECT_EQ(line[1], t.toString(QStringLiteral("HH:mm:ss")));
  // The single-line files: date, time and day number.
  for (const char* name : {"Vyk_SLD.dat", "Vyk_SLDs.dat"}) {
    const QString sld = QString::fromLatin1(readAll(dir + QLatin1Char('/') + QLatin1String(name)));
    ASSERT_GE(sld.size(), 104) << name;
    EXPECT_EQ(sld.left(19), QStringLiteral("2025-11-03 23:59:58")) << name;
    EXPECT_NEAR(sld.mid(80, 12).toDouble(), dayNumberOf(t), 1e-5) << name;
  }
  const QString comma = QString::fromLatin1(readAll(dir + QStringLiteral("/CS-Vyk_SLD.dat")));
  EXPECT_EQ(comma.left(19), QStringLiteral("2025-11-03 23:59:58"));
  // JSON status file and debug dump.
  EXPECT_EQ(json().value(QStringLiteral("dateLocalTime")).toString(), QStringLiteral("2025/11/03 23:59:58"));
  EXPECT_EQ(dumpLine(QStringLiteral("Local Time : ")), QStringLiteral("2025/11/03 23:59:58"));
  // The network data file's time stamp.
  EXPECT_DOUBLE_EQ(netRecord().LastReading, dayNumberOf(t));

  // The next cycle: a new time, again the same in every file.
  const OutputSnapshot next = writeCycle();
  ASSERT_GT(next.Now, t);
  EXPECT_EQ(recordLine()[1], next.Now.toString(QStringLiteral("HH:mm:ss")));
  EXPECT_EQ(json().value(QStringLiteral("dateLocalTime")).toString(),
            next.Now.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss")));
  EXPECT_DOUBLE_EQ(netRecord().LastReading, dayNumberOf(next.Now));
}

// The level names and colours come from the settings model: a name changed
// there is in the next cycle's files, with no window and no label anywhere.
TEST_F(StationOutputsTest, LevelNamesAndColoursFollowTheModel) {
  ASSERT_TRUE(outputs.startRecording(false));
  const QStringList header = recordLine();
  const int cloudColumn = int(header.indexOf(QStringLiteral("Cloud Condition")));
  ASSERT_GE(cloudColumn, 0);

  writeCycle();
  EXPECT_EQ(recordLine()[cloudColumn], QStringLiteral("Overcast")) << "the default name of cloud level 3";
  EXPECT_EQ(netRecord().levels[2].caption, QStringLiteral("Overcast"));

  model.setValue(QStringLiteral("ColorCloud(2).Caption"), QStringLiteral("Thick clouds"));
  model.setValue(QStringLiteral("ColorCloud(2).BackColor"), 0x123456);
  model.setValue(QStringLiteral("ColorRain(0).Caption"), QStringLiteral("Bone dry"));
  const OutputSnapshot result = writeCycle();
  EXPECT_EQ(result.CloudConditionText, QStringLiteral("Thick clouds"));
  EXPECT_EQ(recordLine()[cloudColumn], QStringLiteral("Thick clouds"));
  const NetDataRecord r = netRecord();
  EXPECT_EQ(r.levels[2].caption, QStringLiteral("Thick clouds"));
  EXPECT_EQ(r.levels[2].colour, 0x123456);
  EXPECT_EQ(r.levels[3].caption, QStringLiteral("Bone dry"));
  // The heater's status line is the station's.
  EXPECT_EQ(r.LblHeating.trimmed(), QStringLiteral("Heating UP"));
  EXPECT_EQ(r.LblHeatingColour, 0x800000);
}

// The record file's runtime: the save-every count, and a file whose folder
// went away reported as "d11" without counting the reading.
TEST_F(StationOutputsTest, RecordEveryAndAMissingFolder) {
  EXPECT_EQ(outputs.setRecordEvery(2.5), 2) << "halves to even";
  EXPECT_EQ(outputs.setRecordEvery(0), 1);
  outputs.setRecordEvery(2);
  ASSERT_TRUE(outputs.startRecording(false));
  const auto lines = [&] {
    return QString::fromUtf8(readAll(dir + QStringLiteral("/night.csv"))).count(QStringLiteral("\r\n"));
  };
  for (int i = 0; i < 4; ++i) writeCycle();
  EXPECT_EQ(lines(), 1 + 2) << "header and readings 1 and 3";

  const QString records = dir + QStringLiteral("/records");
  model.setValue(QStringLiteral("LblPathName.Caption"), records);
  outputs.stopRecording();
  outputs.restartRecordCount();
  ASSERT_TRUE(outputs.startRecording(false));
  EXPECT_TRUE(codes.contains(QStringLiteral("d11"))) << "the missing folder was made, and said so";
  shown.clear();
  ASSERT_TRUE(QDir(records).removeRecursively());
  writeCycle();
  EXPECT_TRUE(codes.contains(QStringLiteral("d11")));
  EXPECT_EQ(outputs.recordSkipCount(), 0) << "the unwritten reading does not count";
  outputs.stopRecording();
  EXPECT_FALSE(outputs.recordingOn());
}

}  // namespace
