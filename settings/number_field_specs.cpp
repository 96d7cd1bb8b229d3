/*
 * Holds a fixed table of numeric entry fields. Each entry is keyed by window, control name and
 * control index, and gives the digits before and after the point, whether negatives are allowed,
 * the enabled state, the text colour, the alignment and the appearance. NumberFieldSpecs() hands
 * out the whole table. FindNumberFieldSpec() scans it for an entry that matches all three keys and
 * returns a pointer into the static array, valid for the program's life.
 */
#include "settings/number_field_specs.h"

#include <QString>
#include <array>

namespace vyk {

namespace {

// M shortens the main window's entries, which make up most of the table.
constexpr const char* M = kMainWindow;
// Alignment and appearance are stored as ints, so these names stand for the values in the
// positional entries below.
constexpr int kLeft = 0;
constexpr int kRight = 1;
constexpr int kFlat = 0;
constexpr int k3D = 1;
// These name the bools for negatives allowed and for enabled, so the entries read as words rather
// than as bare true and false.
constexpr bool kNeg = true;
constexpr bool kPos = false;
constexpr bool kOn = true;
constexpr bool kOff = false;

// window, control, index, digits before, digits after, negatives, enabled,
// text colour, alignment, appearance
constexpr std::array kSpecs{
    NumberFieldSpec{M, "UnknowCloudGT", -1, 2, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "UnknowRainLT", -1, 4, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "UnknownDayGT", -1, 5, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "UnknownRS232NoError", -1, 2, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "UnknownNoReading", -1, 1, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "GraphNoPoints", -1, 4, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "GraphFreq", -1, 2, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "SafeDelayVal", -1, 4, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudAlarmDelay", -1, 4, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "WindAlarmDelay", -1, 2, 0, kPos, kOff, kWindowText, kRight, kFlat},
    NumberFieldSpec{M, "CalcWindAvg", -1, 2, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "AASL", -1, 4, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "RefreshPeriod", -1, 2, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "COMTimeout", -1, 3, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "PORTTimeout", -1, 2, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "SaveFreq", -1, 3, 0, kPos, kOn, kWindowText, kRight, kFlat},
    NumberFieldSpec{M, "DarkReference", -1, 2, 2, kPos, kOn, kWindowText, kLeft, kFlat},
    NumberFieldSpec{M, "CloudTempK1", -1, 3, 0, kNeg, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudTempK2", -1, 3, 0, kNeg, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudTempK3", -1, 2, 0, kNeg, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudTempK4", -1, 3, 0, kNeg, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudTempK5", -1, 3, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudTempK6", -1, 3, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudTempK7", -1, 3, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "AmbTempOffset", -1, 2, 1, kNeg, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "IRTempOffset", -1, 2, 1, kNeg, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudLimit", 0, 2, 1, kNeg, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudLimit", 1, 2, 1, kNeg, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "CloudLimit", 2, 3, 0, kNeg, kOff, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "RainLimit", 0, 4, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "RainLimit", 1, 4, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "RainLimit", 2, 4, 0, kPos, kOff, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "WindLimit", 0, 2, 2, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "WindLimit", 1, 2, 2, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "WindLimit", 2, 3, 0, kPos, kOff, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "DayLimit", 0, 5, 2, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "DayLimit", 1, 5, 2, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "DayLimit", 2, 5, 2, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "HumidityLimit", 0, 5, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "HumidityLimit", 1, 5, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "HumidityLimit", 2, 5, 0, kPos, kOff, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "PressureLimit", 0, 5, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "PressureLimit", 1, 5, 0, kPos, kOn, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "PressureLimit", 2, 5, 0, kPos, kOff, kColourDarkBlue, kRight, kFlat},
    NumberFieldSpec{M, "HeatTemp", 0, 3, 0, kNeg, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{M, "HeatTemp", 1, 3, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{M, "HeatDelta", 0, 3, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{M, "HeatDelta", 1, 3, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{M, "HeatImpDuration", -1, 3, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{M, "HeatImpCycle", -1, 3, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{M, "HeatImpTemp", -1, 2, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{M, "HeatMinValue", -1, 2, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{M, "HeatOffValue", -1, 2, 0, kPos, kOn, kColourRed, kRight, kFlat},

    NumberFieldSpec{kTempLimWindow, "TempMax", -1, 3, 0, kPos, kOn, kWindowText, kRight, k3D},
    NumberFieldSpec{kTempLimWindow, "TempMin", -1, 3, 0, kNeg, kOn, kWindowText, kRight, k3D},

    NumberFieldSpec{kElectConstWindow, "NewValue", -1, 4, 2, kPos, kOn, kWindowText, kLeft, k3D},

    // The correction-graph dialog's copies of the main window's factors.
    NumberFieldSpec{kTempFactorGraphWindow, "CloudTempK1", -1, 3, 0, kNeg, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{kTempFactorGraphWindow, "CloudTempK2", -1, 3, 0, kNeg, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{kTempFactorGraphWindow, "CloudTempK3", -1, 2, 0, kNeg, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{kTempFactorGraphWindow, "CloudTempK4", -1, 3, 0, kNeg, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{kTempFactorGraphWindow, "CloudTempK5", -1, 3, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{kTempFactorGraphWindow, "CloudTempK6", -1, 3, 0, kPos, kOn, kColourRed, kRight, kFlat},
    NumberFieldSpec{kTempFactorGraphWindow, "CloudTempK7", -1, 3, 0, kPos, kOn, kColourRed, kRight, kFlat},
};

// The count ties the table to 63 entries, so adding or removing an entry must change it too. Index
// -1 marks a control with no index. The limit controls have separate entries for 0, 1 and 2, and
// index 2 is disabled for all but DayLimit. The correction-graph window's CloudTempK entries copy
// the main window's digit counts and signs but differ in colour, and as separate entries they are
// not updated when the main ones change.
static_assert(kSpecs.size() == 63);

}  // namespace

// The span covers the whole static array, in table order.
std::span<const NumberFieldSpec> NumberFieldSpecs() { return kSpecs; }

// A linear scan over all 63 entries. The index must match exactly, so an indexed control needs its
// index and any other control needs -1.
const NumberFieldSpec* FindNumberFieldSpec(QStringView window, QStringView control, int index) {
  for (const NumberFieldSpec& spec : kSpecs) {
    // The first match wins, so a later entry with the same keys is never found. Names are compared
    // case-sensitively, Latin-1 against the views.
    if (spec.index == index && QLatin1StringView(spec.window) == window &&
        QLatin1StringView(spec.control) == control)
      return &spec;
  }
  // A key with no entry gives nullptr.
  return nullptr;
}

}  // namespace vyk
