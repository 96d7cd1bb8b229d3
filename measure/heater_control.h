#pragma once
// The rain-sensor heater: holds the sensor some degrees above the ambient
// temperature and runs heat impulses while it stays wet. Once per finished
// read cycle (MASTER only) the station calls HeaterControl::control and
// carries out the result: it queues the duty command to the unit and shows
// the message on the heater's line (LblHeating) through its screen, which
// keeps the line and has a window paint it.
//
// The law works in degrees Celsius whatever the display unit: readings and
// settings arrive in the display unit and are converted here (breakpoint
// temperatures as temperatures, the wanted differences as differences), so
// the step table, the 40 degree cap and the impulse target mean the same in
// Fahrenheit as in Celsius.
//
// The duty command: the caller sends the heater power command of the device
// command set with dutyCount (0..1023, four digits on the wire) through the
// command queue; this code does not build the command text.

#include <QString>
#include <array>
#include <optional>

#include "base/colours.h"

namespace vyk {

struct HeaterSettings {  // section Heater; values as the entries hold them
  std::array<double, 2> HeatTemp{0, 20};    // breakpoint ambient temperatures, display unit
  std::array<double, 2> HeatDelta{6, 4};    // wanted difference above ambient there, display unit
  double HeatImpTemp = 10;                  // impulse target above ambient, display unit
  double HeatImpDuration = 60;              // s
  double HeatImpCycle = 600;                // s
  double HeatMinValue = 10;                 // percent
};

struct HeaterInputs {
  bool remoteRole = false;      // NBRole option 1: no heater control
  bool fahrenheit = false;      // display temperature unit is ºF
  double Value_RainTemp = 0;    // display unit
  double Value_Temp = 0;        // display unit
  double Value_RainHeat = 0;    // duty the unit reports, 0..1
  long Vyk_RainCondition = 0;
  HeaterSettings settings;
};

struct HeaterResult {
  bool acted = false;               // false in the REMOTE role: send nothing, write nothing
  std::optional<int> dutyCount;     // duty to send, 0..1023
  QString message;                  // for LblHeating
  long colour = kColourDarkBlue;
  bool messageAfterCommand = false; // the idle blank is shown after the command
  double newDuty = 0;               // duty the step chose (0 when no step ran)
  int direction = 0;                // +1 heating up, -1 cooling down, 0 no change
};

// The settings in ºC: breakpoint temperatures converted as temperatures, the
// wanted differences and the impulse target as differences.
HeaterSettings heaterSettingsInCelsius(const HeaterSettings& settings, bool fahrenheit);

// The heater's lowest duty (HeatMinValue) is kept at this many percent or
// below, whoever sets it.
inline constexpr double kHeatMinValueCeiling = 30.0;

// HeatMinValue_Change: kept at kHeatMinValueCeiling or below.
double clampHeatMinValue(double value);

// The duty as the count of the command: value × 1023, nearest whole number,
// halves to the even neighbour.
int dutyToCount(double duty);

class HeaterControl {
 public:
  // ControlRainHeater, at the steady time nowMs.
  HeaterResult control(const HeaterInputs& in, double nowMs);

  // Start: the first call afterwards resets the impulse machine and restarts
  // the wet-time clock.
  void onStart() { HeatImpulseRainCondition = 0; }

  // Target temperature in ºC for an ambient temperature in ºC, settings
  // already in ºC (breakpoints as temperatures, deltas as differences).
  double targetCelsius(double ambientC, const HeaterSettings& settingsC) const;
  // Duty step for a temperature error in ºC.
  double step(double errorC, double rainHeat) const;

  // Impulse state: 1 normal, 2 warming up, 3 holding; 0 before the first call.
  long HeatState = 0;
  long HeatImpulseRainCondition = 0;
  double HeatImpulseStart = 0;   // ms
  double HeatHoldStart = 0;      // ms; 0 outside the holding phase

  // Kept for the life of the program, not reset by Start or Stop.
  double LastHeaterChange = 0;   // ms
  double LastRainTemp = 0;       // ºC
  bool HeaterStarted = false;

 private:
  void updateHeatImpulse(bool enabled, const HeaterInputs& in, const HeaterSettings& sc,
                         double rainTempC, double ambientC, double nowMs);
  void resetImpulse(long rainCondition, double nowMs);
};

}  // namespace vyk
