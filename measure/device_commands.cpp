/*
 * Builds the command texts sent to the sensor unit: the framing on the wire, four-digit heater
 * duty commands kept within the unit's 0..1023 scale, and the firmware version gates.
 * planCycleCommands turns the firmware version, the optional sensors' states and the run flags
 * into one cycle's commands in sending order. It sets the state of any sensor it leaves out to 0.
 */
#include "measure/device_commands.h"

#include <algorithm>
#include <cfenv>
#include <cmath>

namespace vyk {

QByteArray frameCommand(const QString& command) { return command.toLatin1() + '!'; }

QString heaterCommandForCount(double count) {
  // Example: 50 percent gives 511.5, which rounds to the even 512 and is sent as P0512; a count of
  // 2000 is capped and sent as P1023.
  double n = roundHalfEven(count);
  if (!(n >= 0)) n = 0;  // also NaN
  n = std::min(n, 1023.0);
  return QStringLiteral("P%1").arg(static_cast<int>(n), 4, 10, QLatin1Char('0'));
}

QString heaterCommandForDuty(double duty) { return heaterCommandForCount(duty * 1023); }

QString heaterCommandForPercent(double percent) { return heaterCommandForCount(percent * 1023 / 100); }

bool firmwareHasAnemometerQuery(const FirmwareVersion& v) { return v.FirmwareMajor >= 5; }

// Version 5.6 gives 56 and 6.0 gives 60, so both pass; 5.5 gives 55 and fails.
bool firmwareHasHumidity(const FirmwareVersion& v) { return v.FirmwareMajor * 10 + v.FirmwareMinor >= 56; }

bool firmwareHasPressure(const FirmwareVersion& v) { return v.code() != 600 && v.code() >= 582; }

CyclePlan planCycleCommands(const CyclePlanInput& in) {
  CyclePlan plan;
  plan.HumiditySensorState = in.HumiditySensorState;
  plan.PressureSensorState = in.PressureSensorState;
  if (!in.version.known()) {
    plan.commands = {DeviceCommand::Version, DeviceCommand::SerialNumber};
    return plan;
  }
  plan.readsSamples = true;
  if (firmwareHasAnemometerQuery(in.version)) plan.commands << DeviceCommand::Anemometer;
  if (firmwareHasHumidity(in.version) && (in.HumiditySensorState != 0 || in.HumiditySeen))
    plan.commands << DeviceCommand::Humidity << DeviceCommand::HumidityTemp;
  else
    plan.HumiditySensorState = 0;
  if (firmwareHasPressure(in.version) && (in.PressureSensorState != 0 || in.PressureSeen))
    plan.commands << DeviceCommand::Pressure;
  else
    plan.PressureSensorState = 0;
  if (in.IsRunning && !in.PortFault) {
    // Each round appends all four statistics commands, so the default 5 rounds add 20 commands.
    for (int round = 1; round <= in.StatsUniverse; ++round) plan.commands << DeviceCommand::StatsRound;
    if (in.IsWindPresent) plan.commands << DeviceCommand::Wind;
    plan.commands << DeviceCommand::CycleTail;
  }
  return plan;
}

}  // namespace vyk
