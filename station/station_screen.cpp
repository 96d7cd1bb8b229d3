#include "station/station_screen.h"

#include <utility>

#include "base/helpers.h"
#include "station/station.h"
#include "station/station_settings.h"

namespace vyk {

namespace {

// What a core without a window shows and asks: nothing.
StationView& headlessView() {
  static StationView none;
  return none;
}

StationOperator& headlessOperator() {
  static StationOperator none;
  return none;
}

}  // namespace

StationView& StationScreen::view() const { return view_ ? *view_ : headlessView(); }

StationOperator& StationScreen::operatorPort() const { return operator_ ? *operator_ : headlessOperator(); }

void StationScreen::ShowStatus(const QString& text, qint32 colour) {
  station_.showStatus(text);
  view().ShowStatus(text, colour);
}

void StationScreen::ShowStatus2(const QString& text, qint32 colour) {
  station_.showStatus2(text);
  view().ShowStatus2(text, colour);
}

void StationScreen::ShowHeatingMessage(const QString& text, qint32 colour) {
  station_.showHeaterStatus(heatingLineText(text), colour);
  view().ShowHeatingMessage(text, colour);
}

void StationScreen::RenderMeasure(const MeasureView& v) {
  const qint32 unknown = unknownLevelColour(settings_);
  const std::pair<const std::optional<BarView>*, SafetyMagnitude> bars[] = {{&v.BarCloud, SafetyMagnitude::Cloud},
                                                                            {&v.BarDay, SafetyMagnitude::Day},
                                                                            {&v.BarRain, SafetyMagnitude::Rain},
                                                                            {&v.BarWindSpeed, SafetyMagnitude::Wind}};
  for (const auto& [bar, magnitude] : bars)
    if (*bar) station_.showBar(magnitude, **bar, levelLook(settings_, magnitude).colours, unknown);
  view().RenderMeasure(v);
}

void StationScreen::ClearReadingsDisplay() {
  station_.blankBars();
  view().ClearReadingsDisplay();
}

}  // namespace vyk
