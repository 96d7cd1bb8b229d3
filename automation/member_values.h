#pragma once
// Pure pieces of the command, state and reading members: what they compute
// from the values the station and the settings hold. The members gather the
// inputs, call these and hand the result to the client.

#include "automation/dispatch_error.h"
#include "automation/variant.h"
#include "base/colours.h"

#include <QChar>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <span>

namespace vyk::automation {

// A colour 0x00BBGGRR as "#RRGGBB". A value above 0xFFFFFF (negative ones
// included, taken as their 32-bit pattern) fails with Invalid procedure
// call (5).
Result<QString> ColorToHex(qint64 colour);

// The combined sky condition from the rain and cloud levels (0 unknown,
// 1..3): both known and dry gives the cloud level, both known and not dry
// gives 4 (wet), either unknown gives 0.
qint32 Condition_Sky(qint32 rainLevel, qint32 cloudLevel);
// Wet or rain (level 2 or 3).
bool Condition_WetF(qint32 rainLevel);

// Wind-speed unit options 0..3 (km/h, mph, m/s, knot) and their codes.
// Read: the code of the last selected option, " " when none is.
QString speedUnitRead(const std::array<bool, 4>& selected);
// Write: the option for "K", "M", "m" or "k" (exact, case counting);
// nullopt for any other text (nothing changes).
std::optional<int> speedUnitOption(const QString& text);

// Temperature unit options 0, 1 (ºC, ºF). Read: "C", "F" or "" (neither).
QString temperatureUnitRead(bool celsiusSelected, bool fahrenheitSelected);
// Write: 0 for exactly "C", 1 for exactly "F", nullopt otherwise.
std::optional<int> temperatureUnitOption(const QString& text);

// A check-box state written by a client: the value as a 16-bit integer
// (Overflow outside -32768..32767, Type mismatch for no number), then 0, 1
// or 2 (unchecked, checked, greyed); any other state fails with Invalid
// property value (380).
Result<int> checkBoxStateOf(const Variant& value);

// "2.05.007": major, minor with two digits, revision with three.
QString versionText(int major, int minor, int revision);
// The version text of this build.
QString versionText();

// The SAFE-delay text with the status lines: the trimmed label, and when
// the trimmed second status line is not empty, " / Error: " + trimmed first
// line + " (" + trimmed second line + ")".
QString safeDelayMessage(const QString& safeDelayLabel, const QString& statusLine1, const QString& statusLine2);

// The first or last index of graph store GraphNo 1..4 (cloud, rain, light,
// temperature) from the four index variables; 0 for any other number.
qint32 graphArrayIndex(qint32 graphNo, const std::array<qint32, 4>& indices);

// How the time of the latest reading is held: an automation date (MASTER,
// and REMOTE after the reader's failure path) or a plain day number
// (REMOTE, from the MASTER's record).
enum class TimeStampKind { Date, DayNumber };
// LastReading as a variant: Empty before the first reading, else DATE or R8.
Variant lastReadingValue(std::optional<double> dayNumber, TimeStampKind kind);

// One point of a graph store: its column (1..N), its time as appended (the
// LastReading variant of its cycle) and its value.
struct GraphStorePoint {
  int column = 0;
  Variant time;
  double value = 0.0;
};
// The copy of a store handed to clients: rows 0..2, columns 0..highest
// column (0 for an empty store); row 1 the times, row 2 the values (R8);
// row 0, column 0 and columns without a point are Empty. Points outside
// 1..highest column are left out.
VariantArray graphStoreCopy(int highestColumn, std::span<const GraphStorePoint> points);

// Vyk_DataDisplayed: the texts and colours of the condition panel.
enum class DisplayedKey { Cloud, Rain, Wind, Gust, Dew, Humidity, Temperature, Brightness, Other };
// The key for a ref (turned to lower case, then compared letter for letter
// with "cloud", "rain", "wind", "gust", "dew", "humididty", "temperature",
// "brightnesss").
DisplayedKey displayedKey(const QString& ref);

struct DisplayedPanel {
  ColourRef cloudColour = 0;  // back colour of BarCloud(2)
  QString cloudCaption;       // caption of BarCloud(2)
  double cloudValue = 0.0;    // Value_Cloud
  ColourRef rainColour = 0;   // BarRain(2)
  QString rainCaption;
  double rainValue = 0.0;     // Value_Rain
  bool windPresent = false;   // IsWindPresent
  ColourRef windColour = 0;   // BarWindSpeed(2)
  QString windCaption;        // caption of LblWind
  double windValue = 0.0;     // Value_Wind
  QString speedUnitCode;      // UnitSpeedStr
  ColourRef dayColour = 0;    // BarDay(2)
  QString dayCaption;
  double dayValue = 0.0;      // Value_Day
  ColourRef unknownColour = 0;  // LblUnknowColor(0)
  QChar decimal = QLatin1Char('.');  // the user's decimal separator
  // The read of Vyk_TemperatureUnits (it flashes the indicator), asked
  // only for the value of "cloud".
  std::function<QString()> temperatureUnit;
};
inline constexpr ColourRef kDisplayedNotAvailableColour = 0xFFFF80;

// info "color", "desc" or "value" (case counting); anything else gives "".
// Fails only where ColorToHex fails.
Result<QString> Vyk_DataDisplayed(const QString& info, const QString& ref, const DisplayedPanel& panel);

// Why a file name a client writes is not a plain name in its folder: a
// separator ("/" or a backslash), "..", or a control character; nullopt for a
// plain name (the empty name included).
std::optional<QString> plainFileNameProblem(const QString& name);

}  // namespace vyk::automation
