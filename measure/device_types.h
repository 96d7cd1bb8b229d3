#pragma once
// What the program knows of the sensor unit itself.

namespace vyk {

// The unit's electrical constants, with the built-in values that every
// serial-number reply restores (resistances in kilohms, voltage in volts).
struct ElectricalConstants {
  double ZenerVoltage = 2.54;
  double LDRMaxResistance = 2000;
  double LDRPullupResistance = 56;
  double RainBeta = 3450;
  double RainResAt25 = 1;
  double RainPullUpResistance = 1;
  double AmbBeta = 3811;
  double AmbResAt25 = 10;
  double AmbPullUpResistance = 9.9;
};

// Firmware version digits; 0.0.0 until the unit has told its version.
struct FirmwareVersion {
  int FirmwareMajor = 0;
  int FirmwareMinor = 0;
  int FirmwarePatch = 0;
  bool known() const { return FirmwareMajor != 0; }
  int code() const { return FirmwareMajor * 100 + FirmwareMinor * 10 + FirmwarePatch; }
};

}  // namespace vyk
