#pragma once
// The record a MASTER writes into its network data file, as the REMOTE
// tests read it: a clear, dry, calm sky in °F and km/h, with the heater's
// line, the sky correction's constants and the Unknown thresholds the REMOTE
// may reload (each constant a value of its own, so a swapped one shows).

#include <QString>

#include "outputs/net_data_file.h"

namespace vyk::test {

// Stamped with the day number `lastReading`.
inline NetDataRecord masterRecord(double lastReading) {
  NetDataRecord r;
  r.UnitTempStr = QStringLiteral("F");
  r.UnitSpeedStr = QStringLiteral("K");
  r.Value_Temp = 50.0;
  r.Value_Cloud = -4.0;  // -20 °C: clear
  r.Value_CloudRaw = 14.0;
  r.Value_CloudTemp = 50.0;
  r.Value_Rain = 3400.0;  // dry
  r.Value_RainTemp = 50.0;
  r.Value_Day = 10.0;
  r.Value_Switch = 1.0;
  r.Value_Wind = 18.0;
  r.Value_Gust = 36.0;
  r.Value_HumidityRel = -1.0;
  r.Value_DewPointT = -1.0;
  r.Value_RelPressure = -1.0;
  r.IsWindPresent = true;
  r.LblHeating = QStringLiteral(" Heating 10%");
  r.LblHeatingColour = 0x008000;
  r.CloudTempK1to5 = {30, 1, 2, 90, 95};
  r.CloudTempK6 = 6;
  r.CloudTempK7 = 7;
  r.UnknowCloudGT = 50.0;  // 10 °C
  r.UnknowRainLT = 900;
  r.UnknownDayGT = 40000;
  r.LastReading = lastReading;
  return r;
}

}  // namespace vyk::test
