#pragma once
// What the read cycle's conversions and condition updates read of the
// settings, and what they give a view to show. The station computes; the
// station core's screen keeps the reading bars of these views and hands them
// to its StationView, which writes them to its controls (headless, nothing
// does).

#include <QChar>
#include <QString>
#include <array>
#include <optional>

#include "measure/classification.h"

namespace vyk {

// The settings of the conversions and the condition updates, as the
// station's settings (station/station_settings.h) fill them from the model.
struct MeasureSettings {
  QString UnitTempStr = QStringLiteral("C");  // "C" or "F"
  QChar decimal{u'.'};                        // the user's regional decimal separator
  double StatsSigma = 0;
  double SqmGain = 0;
  double DarkReference = 0;
  double AmbTempOffset = 0;
  double IRTempOffset = 0;
  double AASL = 0;
  bool CloudTempFactor = false;                                 // the sky correction is on
  std::array<double, 7> CloudTempK{33, 0, 4, 100, 100, 0, 0};  // the sky correction factors K1 to K7
  // Thresholds, in the display units.
  std::array<double, 3> CloudLimit{}, RainLimit{}, DayLimit{}, WindLimit{};
  std::array<double, 2> HumidityLimit{50, 80}, PressureLimit{980, 1030};
  // The level captions (ColorCloud and its sisters), element i for level i + 1.
  LevelCaptions ColorCloud, ColorRain, ColorDay, ColorWind, ColorHumidity, ColorPressure;

  // "ºC" or "ºF".
  QString unitTempText() const { return QString(QChar(0x00BA)) + UnitTempStr; }
};

// The gust bar after a wind update.
struct GustView {
  BarColour colour = BarColour::Keep;
  QString caption;
};

// What a view shows after a conversion or a condition update. Each field
// is set when the step wrote that control; nullopt leaves it as it is.
struct MeasureView {
  // The sensors' raw readings.
  std::optional<QString> LblVref, LblSkyIRTemp, LblSkySensorTemp, LblRainT, LblRainF;
  // The ambient temperature bar (BarTemperature(0)) and the dew-point bars.
  std::optional<QString> BarTemperature0;
  std::optional<DewPointBarsView> dewPoint;
  // The reading bars, by magnitude. The window's tray icon follows each
  // humidity, pressure and sky bar written.
  std::optional<BarView> BarRH, BarAtmPres, BarCloud, BarRain, BarDay, BarWindSpeed;
  std::optional<GustView> BarWindGust;
};

}  // namespace vyk
