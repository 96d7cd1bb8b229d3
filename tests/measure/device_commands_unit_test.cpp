/*
 * Checks the text sent to the device: the '!' framing, the heater's four-digit duty command, the
 * firmware gates for optional sensors, and the list of commands planned for one cycle. The planner
 * depends on the firmware version, the sensor states and seen flags, the port-fault flag and the
 * number of statistics rounds.
 */
#include <gtest/gtest.h>

#include "measure/device_commands.h"

using namespace vyk;

TEST(DeviceCommands, FramingAddsTheBang) {
  EXPECT_EQ(frameCommand(QStringLiteral("z")), QByteArray("z!"));
  EXPECT_EQ(frameCommand(QStringLiteral("P0512")), QByteArray("P0512!"));
}

// Duty maps onto 0..1023 and then rounds half to even: 50 % gives 511.5, which becomes 512, and 10
// % gives 102.3, which becomes 102. Values outside 0..100 % are held to P0000 or P1023.
TEST(DeviceCommands, HeaterDigitsRoundHalvesToEven) {
  struct Case {
    double percent;
    const char* expected;
  } cases[] = {
      {50, "P0512"},    // 511.5 goes up to the even 512
      {0, "P0000"},
      {100, "P1023"},
      {10, "P0102"},    // 102.3
      {150, "P1023"},   // never more than four digits
      {-5, "P0000"},    // never a sign
  };
  for (const auto& c : cases) EXPECT_EQ(heaterCommandForPercent(c.percent), QLatin1String(c.expected)) << c.percent;
  EXPECT_EQ(heaterCommandForDuty(0.5), QStringLiteral("P0512"));
  EXPECT_EQ(heaterCommandForCount(510.5), QStringLiteral("P0510"));
  EXPECT_EQ(heaterCommandForCount(512), QStringLiteral("P0512"));
  EXPECT_EQ(roundHalfEven(2.5), 2);
  EXPECT_EQ(roundHalfEven(3.5), 4);
  EXPECT_EQ(roundHalfEven(-2.5), -2);
}

// The pressure gate is not monotonic across majors: 5.8.2 and 6.0.1 have it, but 6.0.0 does not.
TEST(DeviceCommands, FirmwareGates) {
  struct Case {
    int major, minor, patch;
    bool anemometer, humidity, pressure;
  } cases[] = {
      {4, 9, 9, false, false, false},
      {5, 5, 9, true, false, false},
      {5, 6, 0, true, true, false},
      {5, 8, 1, true, true, false},
      {5, 8, 2, true, true, true},
      {6, 0, 0, true, true, false},
      {6, 0, 1, true, true, true},
  };
  for (const auto& c : cases) {
    const FirmwareVersion v{c.major, c.minor, c.patch};
    EXPECT_EQ(firmwareHasAnemometerQuery(v), c.anemometer) << v.code();
    EXPECT_EQ(firmwareHasHumidity(v), c.humidity) << v.code();
    EXPECT_EQ(firmwareHasPressure(v), c.pressure) << v.code();
  }
}

// With no known version only "B" and "K" are asked, and no samples are read.
TEST(DeviceCommands, CyclePlanWithUnknownVersionAsksVersionOnly) {
  const CyclePlan plan = planCycleCommands({});
  EXPECT_EQ(plan.commands, (QStringList{"B", "K"}));
  EXPECT_FALSE(plan.readsSamples);
}

TEST(DeviceCommands, CyclePlanFullUnit) {
  CyclePlanInput in;
  in.version = {5, 8, 2};
  in.StatsUniverse = 5;
  in.IsWindPresent = true;
  const CyclePlan plan = planCycleCommands(in);
  QStringList expected{"v", "h", "t", "p"};
  // Each statistics round adds the same four commands, so 5 rounds give 20.
  for (int i = 0; i < 5; ++i) expected << "S" << "T" << "C" << "E";
  expected << "V" << "Q" << "D" << "F";
  EXPECT_EQ(plan.commands, expected);
  EXPECT_EQ(plan.HumiditySensorState, -1);
  EXPECT_EQ(plan.PressureSensorState, -1);
}

// A humidity or pressure sensor switched off by its errors after it was
// seen since the Start is asked on, so that it can answer again; one never
// seen is not.
TEST(DeviceCommands, CyclePlanAsksASwitchedOffSensorThatWasSeen) {
  const struct {
    bool humiditySeen, pressureSeen;
    QStringList asked;
  } rows[] = {
      {false, false, {"v"}},
      {true, false, {"v", "h", "t"}},
      {false, true, {"v", "p"}},
      {true, true, {"v", "h", "t", "p"}},
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(testing::Message() << "seen " << r.humiditySeen << r.pressureSeen);
    CyclePlanInput in;
    in.version = {5, 8, 2};
    // Both sensors start switched off; whether a sensor is asked depends only on its seen flag,
    // and the planned state stays 0 until an answer sets it.
    in.HumiditySensorState = in.PressureSensorState = 0;
    in.HumiditySeen = r.humiditySeen;
    in.PressureSeen = r.pressureSeen;
    in.PortFault = true;  // no statistics: the sensors' commands alone
    const CyclePlan plan = planCycleCommands(in);
    EXPECT_EQ(plan.commands, r.asked);
    EXPECT_EQ(plan.HumiditySensorState, 0) << "the answer sets it";
    EXPECT_EQ(plan.PressureSensorState, 0);
  }
}

TEST(DeviceCommands, CyclePlanMarksMissingSensorsAndSkipsStatsOnFault) {
  CyclePlanInput in;
  in.version = {6, 0, 0};
  in.HumiditySensorState = 0;
  in.PortFault = true;
  const CyclePlan plan = planCycleCommands(in);
  EXPECT_EQ(plan.commands, (QStringList{"v"}));
  EXPECT_EQ(plan.HumiditySensorState, 0);
  EXPECT_EQ(plan.PressureSensorState, 0);
  // 23 rounds and every optional command still fit in one run of 100.
  in = {};
  in.version = {5, 8, 2};
  in.StatsUniverse = 23;
  in.IsWindPresent = true;
  EXPECT_LE(planCycleCommands(in).commands.size(), 100);
}
