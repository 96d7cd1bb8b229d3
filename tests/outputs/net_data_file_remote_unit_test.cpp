// What a REMOTE makes of the MASTER's record: markers, unit conversions, the
// age rule and the stale rule.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "outputs/net_data_file_remote.h"

namespace vyk {
namespace {

// One second as a fraction of a day, since stamps count days: a stamp 30 seconds later is kStamp +
// 30 * kSecond.
constexpr double kSecond = 1.0 / 86400.0;
constexpr double kStamp = 46371.5;  // a day number

// Every marked reading holds an ordinary value and the units are C and K, so in each case below
// any Unknown flag can come only from the one field that case edits.
NetDataRecord plainRecord() {
  NetDataRecord r;
  r.UnitTempStr = QStringLiteral("C");
  r.UnitSpeedStr = QStringLiteral("K");
  r.Value_Temp = 12.5;
  r.Value_Cloud = -18.0;
  r.Value_CloudRaw = -21.0;
  r.Value_CloudTemp = 13.0;
  r.Value_Rain = 2450.0;
  r.Value_RainTemp = 15.0;
  r.Value_Day = 1234.0;
  r.Value_Wind = 36.0;
  r.Value_Gust = 54.0;
  r.Value_HumidityRel = 61.0;
  r.Value_RelPressure = 1013.0;
  r.Value_Switch = 1.0;
  r.LastReading = kStamp;
  return r;
}

// One row per marker: the edit applied to the plain record, then the five Unknown flags the
// mapping must set, in the order ambient, cloud, rain, day, wind.
struct MarkerCase {
  const char* name;
  void (*edit)(NetDataRecord&);
  bool ambient, cloud, rain, day, wind;
};

TEST(RemoteMapping, MarkersOfTheMasterBecomeTheRemotesMarkers) {
  // Markers are exact values: ambient 100.0 is Unknown but 100.5 is a reading, and light 65536 is
  // a marker only without LightIsFrequency, while with the flag the sky-quality limit (50 here) is
  // the marker instead.
  const MarkerCase cases[] = {
      {"none", [](NetDataRecord&) {}, false, false, false, false, false},
      {"ambient 100.0", [](NetDataRecord& r) { r.Value_Temp = 100.0; }, true, false, false, false, false},
      {"ambient 100.5 is a reading", [](NetDataRecord& r) { r.Value_Temp = 100.5; }, false, false, false, false, false},
      {"raw sky 99.0", [](NetDataRecord& r) { r.Value_CloudRaw = 99.0; }, false, true, false, false, false},
      {"rain -1.0", [](NetDataRecord& r) { r.Value_Rain = -1.0; }, false, false, true, false, false},
      {"light 65536 without the flag", [](NetDataRecord& r) { r.Value_Day = 65536.0; }, false, false, false, true, false},
      {"light 65536 with the flag is a reading",
       [](NetDataRecord& r) {
         r.Value_Day = 65536.0;
         r.LightIsFrequency = true;
       },
       false, false, false, false, false},
      {"light at the sky-quality limit with the flag",
       [](NetDataRecord& r) {
         r.Value_Day = 50.0;
         r.LightIsFrequency = true;
       },
       false, false, false, true, false},
      {"light at the sky-quality limit without the flag is a reading", [](NetDataRecord& r) { r.Value_Day = 50.0; },
       false, false, false, false, false},
      {"wind -1.0", [](NetDataRecord& r) { r.Value_Wind = -1.0; }, false, false, false, false, true},
  };
  // Only the sky-quality limit is set, to 50, so the light rows at 50 test that limit exactly.
  RemoteLocal local;
  local.UnknownSqvLimit = 50;
  for (const MarkerCase& c : cases) {
    SCOPED_TRACE(c.name);
    NetDataRecord rec = plainRecord();
    c.edit(rec);
    // Passing false for the stale argument means any Unknown here comes from the markers alone.
    const RemoteReadings r = mapMasterRecord(rec, false, local);
    EXPECT_EQ(r.ambientUnknown, c.ambient);
    EXPECT_EQ(r.cloudUnknown, c.cloud);
    EXPECT_EQ(r.rainUnknown, c.rain);
    EXPECT_EQ(r.dayUnknown, c.day);
    EXPECT_EQ(r.windUnknown, c.wind);
    // An Unknown reading takes the REMOTE's own marker (999 ambient, 99900 for all three sky
    // values, -10 rain, 99999 light, 9999 wind); a known reading passes through unchanged.
    EXPECT_EQ(r.Value_Temp, c.ambient ? 999.0 : rec.Value_Temp);
    EXPECT_EQ(r.Value_Cloud, c.cloud ? 99900.0 : rec.Value_Cloud);
    EXPECT_EQ(r.Value_CloudRaw, c.cloud ? 99900.0 : rec.Value_CloudRaw);
    EXPECT_EQ(r.Value_CloudTemp, c.cloud ? 99900.0 : rec.Value_CloudTemp);
    EXPECT_EQ(r.Value_Rain, c.rain ? -10.0 : rec.Value_Rain);
    EXPECT_EQ(r.Value_Day, c.day ? 99999.0 : rec.Value_Day);
    EXPECT_EQ(r.Value_Wind, c.wind ? 9999.0 : rec.Value_Wind);
    // The caption is a single space when ambient is Unknown, otherwise the value to one decimal, a
    // space and the unit text: 12.5 gives "12.5 ºC".
    EXPECT_EQ(remoteAmbientCaption(r, QStringLiteral("\u00BAC"), QLatin1Char('.')),
              c.ambient ? QStringLiteral(" ") : QString::number(rec.Value_Temp, 'f', 1) + QStringLiteral(" \u00BAC"));
  }
}

TEST(RemoteMapping, StaleDataMakeEveryMarkedReadingUnknown) {
  // With stale set, all five flags turn Unknown even though the plain record carries no marker.
  const RemoteReadings r = mapMasterRecord(plainRecord(), true, RemoteLocal{});
  EXPECT_TRUE(r.ambientUnknown && r.cloudUnknown && r.rainUnknown && r.dayUnknown && r.windUnknown);
  EXPECT_EQ(r.Value_Temp, 999.0);
  EXPECT_EQ(r.Value_Cloud, 99900.0);
  EXPECT_EQ(r.Value_Rain, -10.0);
  EXPECT_EQ(r.Value_Day, 99999.0);
  EXPECT_EQ(r.Value_Wind, 9999.0);
  EXPECT_EQ(remoteAmbientCaption(r, QStringLiteral("\u00BAC"), QLatin1Char('.')), QStringLiteral(" "));
}

// Fahrenheit becomes Celsius by (F - 32) * 5 / 9, so 50 gives 18 * 5 / 9 = 10; speeds go from K to
// m by dividing by 3.6, so 36 gives 10.
TEST(RemoteMapping, TemperaturesAndSpeedsAreConvertedTheRestTakenAsTheyAre) {
  NetDataRecord rec = plainRecord();
  rec.UnitTempStr = QStringLiteral("F");
  rec.UnitSpeedStr = QStringLiteral("K");
  rec.Value_Temp = 50.0;       // 10 °C
  rec.Value_Cloud = -4.0;      // -20 °C
  rec.Value_CloudRaw = 14.0;   // -10 °C
  rec.Value_CloudTemp = 68.0;  // 20 °C
  rec.Value_RainTemp = 32.0;   // 0 °C
  rec.Value_Wind = 36.0;       // 10 m/s
  rec.Value_Gust = 72.0;       // 20 m/s
  rec.Value_WindDir = 270.0;
  rec.Value_Rain = 2100.0;
  rec.Value_Day = 777.0;
  rec.Value_HumidityRel = 55.0;
  rec.Value_DewPointT = 41.0;  // not a reading the REMOTE converts
  rec.Value_RelPressure = 1002.0;
  rec.Value_RainHeat = 0.25;
  rec.Value_Cycle = 2.5;
  RemoteLocal local;
  local.UnitTempStr = QStringLiteral("C");
  local.UnitSpeedStr = QStringLiteral("m");
  const RemoteReadings r = mapMasterRecord(rec, false, local);
  const struct {
    const char* name;
    double got, want;
  } rows[] = {{"ambient", r.Value_Temp, 10.0},          {"sky", r.Value_Cloud, -20.0},
              {"raw sky", r.Value_CloudRaw, -10.0},     {"IR sensor", r.Value_CloudTemp, 20.0},
              {"rain sensor", r.Value_RainTemp, 0.0},   {"wind", r.Value_Wind, 10.0},
              {"gust", r.Value_Gust, 20.0},             {"direction", r.Value_WindDir, 270.0},
              {"rain", r.Value_Rain, 2100.0},           {"light", r.Value_Day, 777.0},
              {"humidity", r.Value_HumidityRel, 55.0},  {"dew point", r.Value_DewPointT, 41.0},
              {"pressure", r.Value_RelPressure, 1002.0}, {"heater", r.Value_RainHeat, 0.25},
              {"cycle", r.Value_Cycle, 2.5}};
  // A tolerance of 1e-9 absorbs rounding in the conversions but still catches a wrong factor or
  // offset.
  for (const auto& row : rows) EXPECT_NEAR(row.got, row.want, 1e-9) << row.name;
}

TEST(RemoteMapping, SwitchAndSensorStates) {
  const struct {
    double recordSwitch;
    qint32 want;
  } switches[] = {{1.0, 1}, {2.0, 2}, {0.0, 2}, {1.5, 2}};
  // Only a record switch of exactly 1.0 maps to 1; in these rows 2.0, 0.0 and 1.5 all map to 2.
  for (const auto& s : switches) {
    NetDataRecord rec = plainRecord();
    rec.Value_Switch = s.recordSwitch;
    EXPECT_EQ(mapMasterRecord(rec, false, {}).Value_Switch, s.want) << s.recordSwitch;
  }
  // Each record decides on its own whether the MASTER's humidity and
  // pressure sensors are valid: what an earlier record said does not carry
  // over.
  const struct {
    double recordValue;
    qint16 want;
  } states[] = {{-1.0, 0}, {0.0, 0}, {40.0, 1}, {960.0, 1}};
  // Humidity and pressure share one value per row: -1 and 0 give sensor state 0, and 40 and 960
  // give state 1.
  for (const auto& s : states) {
    NetDataRecord rec = plainRecord();
    rec.Value_HumidityRel = rec.Value_RelPressure = s.recordValue;
    const RemoteReadings r = mapMasterRecord(rec, false, {});
    EXPECT_EQ(r.HumiditySensorState, s.want) << s.recordValue;
    EXPECT_EQ(r.PressureSensorState, s.want) << s.recordValue;
  }
}

TEST(RemoteAge, AgeRule) {
  constexpr qint64 kNever = std::numeric_limits<qint64>::max();
  const struct {
    const char* name;
    double lastReading;  // 0: none yet
    double nowOffsetSeconds;
    qint64 seconds;
    bool fresh;
  } cases[] = {
      {"first read: limit + 1", 0, 0, 61, false},
      {"just written", kStamp, 0, 0, true},
      {"at the limit", kStamp, 60, 60, true},
      {"past the limit", kStamp, 61, 61, false},
      {"in the future within the limit", kStamp, -30, -30, true},
      {"in the future past the limit", kStamp, -90, -90, false},
      // A stamp that is no time is never current: its age is the largest
      // there is, of the sign it has.
      {"stamp NaN", std::numeric_limits<double>::quiet_NaN(), 0, kNever, false},
      {"stamp far in the past", -1e19, 0, kNever, false},
      {"stamp far in the future", 1e19, 0, -kNever, false},
      {"stamp infinite", std::numeric_limits<double>::infinity(), 0, -kNever, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MasterStamp stamp{c.lastReading, 7};
    // The age is now minus the stamp in whole seconds against a limit of 60: 60 is still fresh and
    // 61 is not, and a stamp 30 s ahead gives -30, which is fresh, while -90 is not.
    const ReadingAge a = readingAgeOf(stamp, kStamp + c.nowOffsetSeconds * kSecond, 60);
    EXPECT_EQ(a.seconds, c.seconds);
    EXPECT_EQ(a.fresh, c.fresh);
    // Only the first-read row, with no stamp yet, resets StaleCount to 0; in every other row
    // readingAgeOf leaves the 7 untouched.
    EXPECT_EQ(stamp.StaleCount, c.lastReading == 0 ? 0 : 7);
  }
  // A negative age, a stamp ahead of the clock, is worded as wrong by that many seconds, sign
  // included.
  EXPECT_EQ(readingAgeText(-90), QStringLiteral("Reading is -90 sec wrong"));
}

TEST(RemoteAge, StaleRule) {
  // Ten reads of one stamp after its first: stale only once it is 300 s old.
  MasterStamp stamp;
  // The first note of a stamp stores it and starts the count at 0; each later note of the same
  // stamp adds one, so ten repeats give 10.
  noteMasterStamp(stamp, kStamp);
  EXPECT_EQ(stamp.LastReading, kStamp);
  EXPECT_EQ(stamp.StaleCount, 0);
  for (int i = 1; i <= 10; ++i) {
    noteMasterStamp(stamp, kStamp);
    // At i = 10, now is 290 s past the stamp, still under 300, so even with the count at 10 the
    // data is not yet stale.
    EXPECT_FALSE(masterStampStale(stamp, kStamp + 29 * i * kSecond)) << i;
  }
  EXPECT_EQ(stamp.StaleCount, 10);
  EXPECT_FALSE(masterStampStale(stamp, kStamp + 299 * kSecond));
  // 299 s is not stale and 300 s is, so the age bound is inclusive once the count reaches 10.
  EXPECT_TRUE(masterStampStale(stamp, kStamp + 300 * kSecond));
  // Nine reads are not enough, however old.
  MasterStamp nine{kStamp, 9};
  // An hour old but read only nine times is not stale: both the count and the age must reach their
  // limits.
  EXPECT_FALSE(masterStampStale(nine, kStamp + 3600 * kSecond));
  // A new stamp restarts the count.
  noteMasterStamp(stamp, kStamp + 310 * kSecond);
  EXPECT_EQ(stamp.StaleCount, 0);
  EXPECT_FALSE(masterStampStale(stamp, kStamp + 620 * kSecond));
  // Without a stamp nothing is stale.
  EXPECT_FALSE(masterStampStale(MasterStamp{0, 50}, kStamp));
}

TEST(RemoteCommAlarm, StartsAndStopsByTheDataAndTheAlarmControls) {
  using A = CommAlarmAction;
  // The five flags are passed to commAlarmAction in this same order, so the columns of the table
  // must keep it.
  const struct {
    bool fresh, ticked, suspended, sounding, client;
    A want;
  } cases[] = {
      {false, true, false, false, false, A::Start},
      {false, true, false, true, false, A::None},   // already sounding
      {false, false, false, false, false, A::None},  // box not ticked
      {false, true, true, false, false, A::None},    // sounds suspended
      {false, true, false, false, true, A::None},    // a client holds the decision
      {false, false, false, true, false, A::Stop},   // box unticked while sounding
      {false, true, true, true, false, A::Stop},     // suspended while sounding
      {true, true, false, true, false, A::Stop},
      {true, true, false, false, false, A::None},
  };
  // In these rows, Start needs stale data, a ticked box, no suspension, no alarm already sounding
  // and no client; Stop comes while sounding when the data is fresh, the box is unticked or sounds
  // are suspended; every other row gives None.
  for (const auto& c : cases)
    EXPECT_EQ(commAlarmAction({c.fresh, c.ticked, c.suspended, c.sounding, c.client}), c.want)
        << c.fresh << c.ticked << c.suspended << c.sounding << c.client;
}

}  // namespace
}  // namespace vyk
