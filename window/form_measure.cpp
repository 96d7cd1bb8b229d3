// The main window's readings display. The conversions, derived values and
// conditions run in the station (station_measure.cpp) on the settings the
// window fills in stationSettings(); the procedures here run a step and
// write the view it returns to the controls.

#include <QGridLayout>
#include <QGroupBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "measure/classification.h"
#include "measure/conversions.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "settings/settings_model.h"
#include "window/vyk_nimbrel_form.h"
#include <QLabel>
#include <QPointer>
#include "dialogs/vyk_temp_factor_graph.h"
#include "window/dialog_hosts.h"
#include "platform/modal_dialog.h"

namespace vyk {
namespace {

const QString kDegree = QString(QChar(0x00BA));

LevelCaptions captionsOf(const LabelTriple& labels) {
  return {labels[0]->text(), labels[1]->text(), labels[2]->text()};
}

// The colour a bar takes, from the level labels of its magnitude.
std::optional<QColor> colourFor(BarColour c, const LabelTriple& levels, const QLabel* unknownLabel) {
  switch (c) {
    case BarColour::Keep: return std::nullopt;
    case BarColour::Level1: return backColour(levels[0]);
    case BarColour::Level2: return backColour(levels[1]);
    case BarColour::Level3: return backColour(levels[2]);
    case BarColour::Unknown: return backColour(unknownLabel);
    case BarColour::Grey: return colorFromRef(kColourLightGrey);
  }
  return std::nullopt;
}

void paintBar(const LabelTriple& bar, const BarView& view, const LabelTriple& levels, const QLabel* unknownLabel) {
  if (view.caption[2]) bar[2]->setText(*view.caption[2]);
  if (view.caption[1]) bar[1]->setText(*view.caption[1]);
  if (view.element1CopiesElement2) bar[1]->setText(bar[2]->text());
  if (view.caption[0]) bar[0]->setText(*view.caption[0]);
  if (const auto colour = colourFor(view.colour, levels, unknownLabel))
    for (int i = 0; i < (view.element2Kept ? 2 : 3); ++i) setBackColour(bar[i], *colour);
}

void blankLabel(QLabel* label) {
  label->setText(QString());
  setBackColour(label, colorFromRef(kColourLightGrey));
}

}  // namespace

// The Unknown rules as their fields hold them.
// ------------------------------------------------------------------ render

void VykNimbrelForm::renderRawReadings(const MeasureView& v) {
  if (v.LblSkySensorTemp) devicePage->LblSkySensorTemp->setText(*v.LblSkySensorTemp);
  if (v.LblSkyIRTemp) devicePage->LblSkyIRTemp->setText(*v.LblSkyIRTemp);
  if (v.LblRainT) devicePage->LblRainT->setText(*v.LblRainT);
  if (v.LblRainF) devicePage->LblRainF->setText(*v.LblRainF);
  if (v.LblVref) devicePage->LblVref->setText(*v.LblVref);
}

// The bars in the order the steps write them. The tray icon follows each
// humidity, pressure and sky bar as it is painted, so it shows the sky's new
// level with the rain and light levels the bars had before this step.
void VykNimbrelForm::renderReadingBars(const MeasureView& v) {
  if (v.BarTemperature0) runFrame->BarTemperature[0]->setText(*v.BarTemperature0);
  if (v.dewPoint) {
    if (v.dewPoint->blankGrey) {
      blankLabel(runFrame->BarDewPoint[0]);
      blankLabel(runFrame->BarDewPointDelta[0]);
    } else {
      if (v.dewPoint->temperature) runFrame->BarTemperature[0]->setText(*v.dewPoint->temperature);
      runFrame->BarDewPoint[0]->setText(v.dewPoint->dewPoint);
      runFrame->BarDewPointDelta[0]->setText(v.dewPoint->dewPointDelta);
    }
  }
  if (v.BarRH) {
    paintBar(runFrame->BarRH, *v.BarRH, limits->ColorHumidity, limits->LblUnknowColor[0]);
    UpdateTrayIcon();
  }
  if (v.BarAtmPres) {
    paintBar(runFrame->BarAtmPres, *v.BarAtmPres, limits->ColorPressure, limits->LblUnknowColor[0]);
    UpdateTrayIcon();
  }
  if (v.BarCloud) {
    paintBar(runFrame->BarCloud, *v.BarCloud, limits->ColorCloud, limits->LblUnknowColor[0]);
    UpdateTrayIcon();
  }
  if (v.BarDay) paintBar(runFrame->BarDay, *v.BarDay, limits->ColorDay, limits->LblUnknowColor[0]);
  if (v.BarRain) paintBar(runFrame->BarRain, *v.BarRain, limits->ColorRain, limits->LblUnknowColor[0]);
  if (v.BarWindSpeed) paintBar(runFrame->BarWindSpeed, *v.BarWindSpeed, limits->ColorWind, limits->LblUnknowColor[0]);
  if (v.BarWindGust) {
    if (const auto colour = colourFor(v.BarWindGust->colour, limits->ColorWind, limits->LblUnknowColor[0]))
      setBackColour(runFrame->BarWindGust, *colour);
    runFrame->BarWindGust->setText(v.BarWindGust->caption);
  }
}

void VykNimbrelForm::renderMeasure(const MeasureView& v) {
  renderRawReadings(v);
  renderReadingBars(v);
}

// ------------------------------------------------------------- conversions

void VykNimbrelForm::convertReadings() { renderMeasure(station.convertReadings(stationSettings())); }

void VykNimbrelForm::UpdateSupplyVoltage() { renderMeasure(station.UpdateSupplyVoltage(stationSettings())); }

namespace {

// One step of the station, then what it shows.
void runStep(VykNimbrelForm& f, void (Station::*step)(const StationSettings&, MeasureView&)) {
  MeasureView v;
  (f.station.*step)(f.stationSettings(), v);
  f.renderMeasure(v);
}

}  // namespace

void VykNimbrelForm::UpdateAmbientNtc() { runStep(*this, &Station::UpdateAmbientNtc); }
void VykNimbrelForm::UpdateSkyTemp() { runStep(*this, &Station::UpdateSkyTemp); }
void VykNimbrelForm::UpdateSensorTemp() { runStep(*this, &Station::UpdateSensorTemp); }
void VykNimbrelForm::UpdateRainTemp() { runStep(*this, &Station::UpdateRainTemp); }
void VykNimbrelForm::UpdateLight() { runStep(*this, &Station::UpdateLight); }
void VykNimbrelForm::UpdateRainFrequency() { runStep(*this, &Station::UpdateRainFrequency); }
void VykNimbrelForm::UpdateWindReadings() { runStep(*this, &Station::UpdateWindReadings); }

// -------------------------------------------------------------- conditions

void VykNimbrelForm::UpdateCloudCondition() { runStep(*this, &Station::UpdateCloudCondition); }
void VykNimbrelForm::UpdateRainCondition() { runStep(*this, &Station::UpdateRainCondition); }
void VykNimbrelForm::UpdateDayCondition() { runStep(*this, &Station::UpdateDayCondition); }
void VykNimbrelForm::UpdateWindCondition() { runStep(*this, &Station::UpdateWindCondition); }

QString VykNimbrelForm::CloudConditionText() const {
  return vyk::CloudConditionText(station.conditions.Vyk_CloudCondition, captionsOf(limits->ColorCloud));
}
QString VykNimbrelForm::RainConditionText() const {
  return vyk::RainConditionText(station.conditions.Vyk_RainCondition, captionsOf(limits->ColorRain));
}
QString VykNimbrelForm::DayConditionText() const {
  return vyk::DayConditionText(station.conditions.Vyk_DayCondition, captionsOf(limits->ColorDay));
}
QString VykNimbrelForm::WindConditionText() const {
  return vyk::WindConditionText(station.conditions.Vyk_WindCondition, captionsOf(limits->ColorWind));
}

// ------------------------------------------------- humidity and pressure

void VykNimbrelForm::CorrectHumidityToAmbient() { station.CorrectHumidityToAmbient(stationSettings()); }
void VykNimbrelForm::ComputeDewPoint() { station.ComputeDewPoint(stationSettings()); }
void VykNimbrelForm::UpdateHumidityCondition() { runStep(*this, &Station::UpdateHumidityCondition); }
void VykNimbrelForm::UpdateAmbientTemperature() { runStep(*this, &Station::UpdateAmbientTemperature); }
void VykNimbrelForm::ComputeSeaLevelPressure() { station.ComputeSeaLevelPressure(stationSettings()); }
void VykNimbrelForm::UpdatePressureCondition() { runStep(*this, &Station::UpdatePressureCondition); }

// ------------------------------------------------------------ health figure

// ------------------------------------------------------- sky correction UI

// Every caller passes the correction's new state, so it is kept here too.
void VykNimbrelForm::CloudTempSet(bool show) {
  // A setting; while the window is still being built there are no settings
  // yet, and the load brings the stored state.
  if (settings_)
    settings_->setValue(QStringLiteral("CloudTempFactor"), show);
  else
    station.run.CloudTempFactor = show;
  const CloudTempSetView v = vyk::CloudTempSet(show);
  VykGetNumber* factors[] = {setupDevice->CloudTempK1, setupDevice->CloudTempK2, setupDevice->CloudTempK3, setupDevice->CloudTempK4, setupDevice->CloudTempK5, setupDevice->CloudTempK6, setupDevice->CloudTempK7};
  for (int k = 0; k < 7; ++k) {
    if (factors[k]) factors[k]->setVisible(v.factorsVisible);
    if (QLabel* caption = setupDevice->Label8[kFactorCaptionLabels[k]]) caption->setVisible(v.factorsVisible);
  }
  if (setupDevice->Label8[24]) setupDevice->Label8[24]->setText(v.factorsCaption);
}

void VykNimbrelForm::ToggleCloudTempFactors() { CloudTempSet(!station.run.CloudTempFactor); }

// ------------------------------------------------------------------ display

void VykNimbrelForm::ClearMeasureDisplay() {
  for (const LabelTriple* bar : {&runFrame->BarCloud, &runFrame->BarRain, &runFrame->BarDay, &runFrame->BarWindSpeed, &runFrame->BarRH, &runFrame->BarAtmPres, &runFrame->BarDewPointDelta})
    for (QLabel* l : *bar) blankLabel(l);
  for (QLabel* l : {runFrame->BarWindGust, runFrame->BarTemperature[0], runFrame->BarDewPoint[0]}) blankLabel(l);
  for (QLabel* l : {devicePage->LblSkyIRTemp, devicePage->LblSkySensorTemp, devicePage->LblRainT, devicePage->LblRainF, devicePage->LblVref}) l->setText(QString());
}

void VykNimbrelForm::buildMeasureControls() {
  // The design's speed unit after the wind thresholds; the settings load
  // moves it.
  for (int i = 34; i <= 36; ++i) setupGraph->Label7[i]->setText(setupDevice->UnitsSpeed[3]->text());
  installFactorsCaptionOpener();

  ClearMeasureDisplay();
  CloudTempSet(station.run.CloudTempFactor);
}

}  // namespace vyk

// --------------------------------------------------------------------------
// The main window's opener of the sky-correction dialog: a press of the right
// mouse button on the "Factors" caption, while the correction is on, shows
// VykTempFactorGraph centred over the window.

namespace vyk {

void VykNimbrelForm::installFactorsCaptionOpener() {
  if (!setupDevice->Label8[24]) return;
  onMouseButton(setupDevice->Label8[24], false,
                [this](int button, int shift, float x, float y) { Label8_MouseDown(24, button, shift, x, y); });
}

void VykNimbrelForm::Label8_MouseDown(int index, int button, int /*shift*/, float /*x*/, float /*y*/) {
  if (index != 24 || button != 2 || !station.run.CloudTempFactor) return;
  // Created afresh at each opening from the window's factors.
  const QPointer<VykNimbrelForm> self(this);
  QPointer<VykTempFactorGraph> dialog = new VykTempFactorGraph(tempFactorGraphHost(*setupDevice));
  const QRect mainRect = frameGeometry();
  dialog->move(mainRect.left() + (mainRect.width() - dialog->width()) / 2,
               mainRect.top() + (mainRect.height() - dialog->height()) / 2);
  platform::execModal(*dialog);
  if (self) delete dialog.data();  // a closed window has taken it with it
}

}  // namespace vyk
