#pragma once
// Physical value -> raw value the sensor unit sends. Each function inverts the
// host's conversion of that raw value, so that the host, fed the raw value,
// computes (within the resolution of the raw value) the physical value again.
//
// Converter counts come from a 10-bit converter (0 to 1023) and are rounded
// to the nearest whole count; values out of the converter's range are clamped.

namespace vyk::sim {

// Electrical constants built into the unit (the host restores the same ones
// whenever it reads the serial number).
struct ElectricalConstants {
  double zenerVoltage = 2.54;        // volts
  double ldrPullupResistance = 56;   // kilohms
  double rainBeta = 3450;
  double rainResAt25 = 1;
  double rainPullUpResistance = 1;
  double ambBeta = 3811;
  double ambResAt25 = 10;
  double ambPullUpResistance = 9.9;
};

inline constexpr ElectricalConstants kBuiltInConstants{};

// Sky-quality constants the host uses by default.
inline constexpr double kDefaultDarkReference = 19.6;
inline constexpr double kDefaultSqmGain = 2.5;
inline constexpr double kSqmReferenceFrequency = 250000.0;

// Infrared temperatures ("1" sky, "2" sensor body): hundredths of a degree
// Celsius.
int hundredthsOfDegree(double celsius);

// Resistance of an NTC thermistor with the given Beta and resistance at
// 25 degrees C, at the given temperature.
double thermistorResistance(double celsius, double beta, double resAt25);

// Count of a voltage divider: pull-up resistor to the reference, the sensor to
// ground, read by the 10-bit converter. The host computes the sensor's
// resistance as pullUp / (1023 / count - 1).
int dividerCount(double resistance, double pullUp);

// Ambient thermistor count ("3", firmware before 3).
int ambientCount(double celsius, const ElectricalConstants& k = kBuiltInConstants);

// Rain-sensor thermistor count ("5").
int rainTempCount(double celsius, const ElectricalConstants& k = kBuiltInConstants);

// Light-dependent-resistor count ("4", firmware before 6) for a resistance in
// kilohms.
int ldrCount(double kilohms, const ElectricalConstants& k = kBuiltInConstants);

// Reference (Zener) count ("6") for a supply voltage; the host computes
// 1023 * zener / count.
int supplyCount(double volts, const ElectricalConstants& k = kBuiltInConstants);

// Humidity sensor replies. The newer sensor ("h" sub-code) sends 16-bit raw
// values; the older one sends small whole numbers, 100 meaning "not fitted".
int humidityRawNewer(double percent);
int humidityRawOlder(double percent);
int humidityTempRawNewer(double celsius);
int humidityTempRawOlder(double celsius);

// Pressure reply "p": sixteenths of a hectopascal.
int pressureRaw(double hectopascals);

// Sky-quality frequency ("8") that gives the sky brightness `magnitude` (mag
// per square arc-second) at the ambient temperature, with the host's dark
// reference and gain.
double skyQualityFrequency(double magnitude, double ambientCelsius,
                           double darkReference = kDefaultDarkReference,
                           double gain = kDefaultSqmGain);

// Raw speed to send so that a host set to the "Black" anemometer shows `kmh`
// (that host computes raw * 0.84 + 3 for raw above 0). Speeds of 3 km/h or
// less give 0.
double blackAnemometerRaw(double kmh);

// Heater duty count (0 to 1023) for a duty fraction 0 to 1.
int heaterDutyCount(double fraction);

}  // namespace vyk::sim
