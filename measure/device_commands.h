#pragma once
// The sensor unit's command set: the commands, their framing on the wire
// (the command text followed by "!"), the heater duty command "P" with four
// digits, and the firmware gates that decide which commands a read cycle may
// send.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include "measure/device_types.h"
#include "base/number_separators.h"

namespace vyk {

namespace DeviceCommand {
inline const QString Probe = QStringLiteral("z");          // answered by the end block only
inline const QString Version = QStringLiteral("B");        // "V" reply
inline const QString SerialNumber = QStringLiteral("K");   // "K" reply
inline const QString Anemometer = QStringLiteral("v");     // "v" reply
inline const QString Humidity = QStringLiteral("h");       // "h" reply
inline const QString HumidityTemp = QStringLiteral("t");   // "t" reply
inline const QString Pressure = QStringLiteral("p");       // "p" reply
inline const QString Wind = QStringLiteral("V");           // "w" reply
inline const QString HeaterDuty = QStringLiteral("Q");     // "Q" reply
inline const QString RelayOpen = QStringLiteral("G");
inline const QString RelayClose = QStringLiteral("H");
// One statistics round: the sample blocks "1" … "8", "R".
inline const QStringList StatsRound = {QStringLiteral("S"), QStringLiteral("T"), QStringLiteral("C"),
                                       QStringLiteral("E")};
// The last commands of a cycle: heater duty, error counters, relay state.
inline const QStringList CycleTail = {QStringLiteral("Q"), QStringLiteral("D"), QStringLiteral("F")};
}  // namespace DeviceCommand

// The bytes that go on the wire for a command: its text and "!".
QByteArray frameCommand(const QString& command);


// "P" and four digits for a heater duty count on the unit's 0..1023 scale,
// rounded halves to even and kept within 0..1023.
QString heaterCommandForCount(double count);
// The duty command for a duty fraction 0..1 (duty × 1023).
QString heaterCommandForDuty(double duty);
// The duty command for a percentage 0..100 (percent × 1023 / 100), as the
// heater-off and minimum-duty values are given.
QString heaterCommandForPercent(double percent);

// Firmware gates of the read cycle.
// "v" is asked from firmware 5 on.
bool firmwareHasAnemometerQuery(const FirmwareVersion& v);
// "h" and "t" from version 5.6 on.
bool firmwareHasHumidity(const FirmwareVersion& v);
// "p" from version 5.8.2 on, except 6.0.0.
bool firmwareHasPressure(const FirmwareVersion& v);

// The commands of one MASTER read cycle, in sending order, and what the
// cycle learns about the optional sensors on the way.
struct CyclePlanInput {
  FirmwareVersion version;
  int HumiditySensorState = -1;  // -1 expected, 1 valid, 0 absent
  int PressureSensorState = -1;
  // The sensor gave a good reading since the Start: it is asked on after its
  // errors switched it off, so that it can back a SAFE again once it answers.
  bool HumiditySeen = false;
  bool PressureSeen = false;
  int StatsUniverse = 5;
  bool IsWindPresent = false;
  bool IsRunning = true;
  bool PortFault = false;
};
struct CyclePlan {
  QStringList commands;
  bool readsSamples = false;      // false when only the version is asked
  int HumiditySensorState = -1;   // state after planning (0 when not asked)
  int PressureSensorState = -1;
};
CyclePlan planCycleCommands(const CyclePlanInput& in);

}  // namespace vyk
