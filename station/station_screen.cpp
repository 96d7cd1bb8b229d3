/*
 * Passes what the station shows to the station's kept state first and then to the painter, so the
 * kept texts and bars match what is painted. Without a view, painter or operator, the accessors
 * fall back to shared do-nothing objects, so no caller has to test for a window. The status-code
 * rule and the Start folder check are built on the status-line calls.
 */
#include "station/station_screen.h"

#include <utility>

#include "base/colours.h"
#include "base/helpers.h"
#include "station/station.h"
#include "station/station_settings.h"

namespace vyk {

namespace {

// What a core without a window shows and asks: nothing.
StationView& headlessView() {
  // Built on first use and shared by every screen, so the reference stays valid for the whole run.
  static StationView none;
  return none;
}

StationPainter& headlessPainter() {
  static StationPainter none;
  return none;
}

StationOperator& headlessOperator() {
  static StationOperator none;
  return none;
}

}  // namespace

StationView& StationScreen::view() const { return view_ ? *view_ : headlessView(); }

StationPainter& StationScreen::painter() const { return painter_ ? *painter_ : headlessPainter(); }

StationOperator& StationScreen::operatorPort() const { return operator_ ? *operator_ : headlessOperator(); }

void StationScreen::ShowStatus(const QString& text, qint32 colour) {
  const QString shown = statusLineText(text);
  station_.keepStatus(shown);
  painter().paintStatus(shown, colour);
}

void StationScreen::ShowStatus2(const QString& text, qint32 colour) {
  station_.keepStatus2(text);
  painter().paintStatus2(text, colour);
}

void StationScreen::addStatusCode(const QString& code) {
  // Example: the line shows "d11 " and the code is "c51". The split finds only "d11", and no space
  // is added after the trailing one, giving "d11 c51". A blank line becomes just "c51". A code
  // already there still shows the line again in red.
  QString text = station_.shown().StatusBar2;
  if (text.trimmed().isEmpty()) text.clear();
  if (!text.split(QLatin1Char(' '), Qt::SkipEmptyParts).contains(code)) {
    if (!text.isEmpty() && !text.endsWith(QLatin1Char(' '))) text += QLatin1Char(' ');
    text += code;
  }
  ShowStatus2(text, static_cast<qint32>(kColourRed));
}

void StationScreen::repaintStatus() { painter().repaintStatus(); }

std::optional<bool> StationScreen::checkStartFolder(const QString& what, const QString& folder) {
  ShowStatus(QStringLiteral("Checking ") + what + QStringLiteral(" : ") + folder, kColourGreen);
  // Painted before the folder is checked or made, so the message is on screen while that work
  // runs.
  repaintStatus();
  if (FolderExists(folder)) return std::nullopt;
  CreateFolderPath(folder);
  return FolderExists(folder);
}

void StationScreen::ShowHeatingMessage(const QString& text, qint32 colour) { showHeaterLine(heatingLineText(text), colour); }

void StationScreen::showHeaterLine(const QString& text, qint32 colour) {
  station_.showHeaterStatus(text, colour);
  painter().paintHeaterLine(text, colour);
}

void StationScreen::showMeasure(const MeasureView& v) {
  // Read at each call, so a colour changed in the settings applies to the next bar shown.
  const qint32 unknown = unknownLevelColour(settings_);
  const std::pair<const std::optional<BarView>*, SafetyMagnitude> bars[] = {{&v.BarCloud, SafetyMagnitude::Cloud},
                                                                            {&v.BarDay, SafetyMagnitude::Day},
                                                                            {&v.BarRain, SafetyMagnitude::Rain},
                                                                            {&v.BarWindSpeed, SafetyMagnitude::Wind}};
  for (const auto& [bar, magnitude] : bars)
    if (*bar) station_.showBar(magnitude, **bar, levelLook(settings_, magnitude).colours, unknown);
  painter().paintMeasure(v);
}

void StationScreen::clearReadingBars() {
  station_.blankBars();
  painter().paintReadingsCleared();
}

}  // namespace vyk
