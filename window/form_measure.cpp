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
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"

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
UnknownSettings VykNimbrelForm::unknownSettings() const {
  UnknownSettings u;
  u.UnknowCloudGT = UnknowCloudGT->Value();
  u.UnknowRainLT = UnknowRainLT->Value();
  u.UnknownDayGT = UnknownDayGT->Value();
  u.UnknownNoReading = UnknownNoReading->Value();
  u.UnknownRS232NoError = UnknownRS232NoError->Value();
  u.DisableUnknownRain = CheckBoxTicked(DisableUnknownRain);
  u.DisableUnknownDay = CheckBoxTicked(DisableUnknownDay);
  return u;
}

// ------------------------------------------------------------------ render

void VykNimbrelForm::renderRawReadings(const MeasureView& v) {
  if (v.LblSkySensorTemp) LblSkySensorTemp->setText(*v.LblSkySensorTemp);
  if (v.LblSkyIRTemp) LblSkyIRTemp->setText(*v.LblSkyIRTemp);
  if (v.LblRainT) LblRainT->setText(*v.LblRainT);
  if (v.LblRainF) LblRainF->setText(*v.LblRainF);
  if (v.LblVref) LblVref->setText(*v.LblVref);
}

// The bars in the order the steps write them. The tray icon follows each
// humidity, pressure and sky bar as it is painted, so it shows the sky's new
// level with the rain and light levels the bars had before this step.
void VykNimbrelForm::renderReadingBars(const MeasureView& v) {
  if (v.BarTemperature0) BarTemperature[0]->setText(*v.BarTemperature0);
  if (v.dewPoint) {
    if (v.dewPoint->blankGrey) {
      blankLabel(BarDewPoint[0]);
      blankLabel(BarDewPointDelta[0]);
    } else {
      if (v.dewPoint->temperature) BarTemperature[0]->setText(*v.dewPoint->temperature);
      BarDewPoint[0]->setText(v.dewPoint->dewPoint);
      BarDewPointDelta[0]->setText(v.dewPoint->dewPointDelta);
    }
  }
  if (v.BarRH) {
    paintBar(BarRH, *v.BarRH, ColorHumidity, LblUnknowColor[0]);
    UpdateTrayIcon();
  }
  if (v.BarAtmPres) {
    paintBar(BarAtmPres, *v.BarAtmPres, ColorPressure, LblUnknowColor[0]);
    UpdateTrayIcon();
  }
  if (v.BarCloud) {
    paintBar(BarCloud, *v.BarCloud, ColorCloud, LblUnknowColor[0]);
    UpdateTrayIcon();
  }
  if (v.BarDay) paintBar(BarDay, *v.BarDay, ColorDay, LblUnknowColor[0]);
  if (v.BarRain) paintBar(BarRain, *v.BarRain, ColorRain, LblUnknowColor[0]);
  if (v.BarWindSpeed) paintBar(BarWindSpeed, *v.BarWindSpeed, ColorWind, LblUnknowColor[0]);
  if (v.BarWindGust) {
    if (const auto colour = colourFor(v.BarWindGust->colour, ColorWind, LblUnknowColor[0]))
      setBackColour(BarWindGust, *colour);
    BarWindGust->setText(v.BarWindGust->caption);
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
  return vyk::CloudConditionText(station.conditions.Vyk_CloudCondition, captionsOf(ColorCloud));
}
QString VykNimbrelForm::RainConditionText() const {
  return vyk::RainConditionText(station.conditions.Vyk_RainCondition, captionsOf(ColorRain));
}
QString VykNimbrelForm::DayConditionText() const {
  return vyk::DayConditionText(station.conditions.Vyk_DayCondition, captionsOf(ColorDay));
}
QString VykNimbrelForm::WindConditionText() const {
  return vyk::WindConditionText(station.conditions.Vyk_WindCondition, captionsOf(ColorWind));
}

// ------------------------------------------------- humidity and pressure

void VykNimbrelForm::CorrectHumidityToAmbient() { station.CorrectHumidityToAmbient(stationSettings()); }
void VykNimbrelForm::ComputeDewPoint() { station.ComputeDewPoint(stationSettings()); }
void VykNimbrelForm::UpdateHumidityCondition() { runStep(*this, &Station::UpdateHumidityCondition); }
void VykNimbrelForm::UpdateAmbientTemperature() { runStep(*this, &Station::UpdateAmbientTemperature); }
void VykNimbrelForm::ComputeSeaLevelPressure() { station.ComputeSeaLevelPressure(stationSettings()); }
void VykNimbrelForm::UpdatePressureCondition() { runStep(*this, &Station::UpdatePressureCondition); }

// ------------------------------------------------------------ health figure

qint32 VykNimbrelForm::SecondsSinceGoodData() {
  return station.SecondsSinceGoodData(stationSettings());
}

// ------------------------------------------------------- sky correction UI

// Every caller passes the correction's new state, so it is kept here too.
void VykNimbrelForm::CloudTempSet(bool show) {
  station.run.CloudTempFactor = show;
  const CloudTempSetView v = vyk::CloudTempSet(show);
  VykGetNumber* factors[] = {CloudTempK1, CloudTempK2, CloudTempK3, CloudTempK4, CloudTempK5, CloudTempK6, CloudTempK7};
  for (int k = 0; k < 7; ++k) {
    if (factors[k]) factors[k]->setVisible(v.factorsVisible);
    if (QLabel* caption = Label8[kFactorCaptionLabels[k]]) caption->setVisible(v.factorsVisible);
  }
  if (Label8[24]) Label8[24]->setText(v.factorsCaption);
}

void VykNimbrelForm::ToggleCloudTempFactors() { CloudTempSet(!station.run.CloudTempFactor); }

// ------------------------------------------------------------------ display

void VykNimbrelForm::ClearMeasureDisplay() {
  for (const LabelTriple* bar : {&BarCloud, &BarRain, &BarDay, &BarWindSpeed, &BarRH, &BarAtmPres, &BarDewPointDelta})
    for (QLabel* l : *bar) blankLabel(l);
  for (QLabel* l : {BarWindGust, BarTemperature[0], BarDewPoint[0]}) blankLabel(l);
  for (QLabel* l : {LblSkyIRTemp, LblSkySensorTemp, LblRainT, LblRainF, LblVref}) l->setText(QString());
}

void VykNimbrelForm::buildMeasureControls() {
  auto named = [](QLabel* l, const QString& name) {
    l->setObjectName(name);
    return l;
  };

  // The run frame: one row of bars per magnitude.
  auto* frame = new QGroupBox(QStringLiteral("Readings"), centralWidget());
  frame->setObjectName(QStringLiteral("FrameReadings"));
  auto* grid = new QGridLayout(frame);
  int row = 0;
  auto addBar = [&](LabelTriple& bar, const char* name, const QString& caption) {
    grid->addWidget(new QLabel(caption, frame), row, 0);
    for (int i = 0; i < 3; ++i) {
      bar[i] = named(new QLabel(frame), QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(i));
      bar[i]->setMinimumWidth(60);
      grid->addWidget(bar[i], row, i + 1);
    }
    ++row;
  };
  auto addSingle = [&](QLabel*& label, const char* name, const QString& caption) {
    grid->addWidget(new QLabel(caption, frame), row, 0);
    label = named(new QLabel(frame), QString::fromLatin1(name));
    grid->addWidget(label, row++, 1);
  };
  addBar(BarCloud, "BarCloud", QStringLiteral("Sky"));
  addBar(BarRain, "BarRain", QStringLiteral("Rain"));
  addBar(BarDay, "BarDay", QStringLiteral("Light"));
  addBar(BarWindSpeed, "BarWindSpeed", QStringLiteral("Wind"));
  addSingle(BarWindGust, "BarWindGust", QStringLiteral("Gust"));
  Label16[2] = named(new QLabel(QStringLiteral("Wind sensor not available"), frame), QStringLiteral("Label16(2)"));
  Label16[2]->hide();
  grid->addWidget(Label16[2], row - 1, 2, 1, 2);
  addBar(BarRH, "BarRH", QStringLiteral("Humidity"));
  addBar(BarAtmPres, "BarAtmPres", QStringLiteral("Pressure"));
  addSingle(BarTemperature[0], "BarTemperature(0)", QStringLiteral("Ambient"));
  addSingle(BarDewPoint[0], "BarDewPoint(0)", QStringLiteral("Dew point"));
  addBar(BarDewPointDelta, "BarDewPointDelta", QStringLiteral("Dew point distance"));
  if (auto* layout = qobject_cast<QVBoxLayout*>(centralWidget()->layout())) {
    const int at = SSTab1 ? layout->indexOf(SSTab1) : -1;
    layout->insertWidget(at < 0 ? 0 : at, frame);
  }

  // The sensors' raw readings.
  auto* raw = new QWidget(SSTab1);
  raw->setObjectName(QStringLiteral("RawReadingsPage"));
  auto* rawGrid = new QGridLayout(raw);
  int rawRow = 0;
  auto addRaw = [&](QLabel*& label, const char* name, const QString& caption) {
    rawGrid->addWidget(new QLabel(caption, raw), rawRow, 0);
    label = named(new QLabel(raw), QString::fromLatin1(name));
    rawGrid->addWidget(label, rawRow++, 1);
  };
  addRaw(LblSkyIRTemp, "LblSkyIRTemp", QStringLiteral("Sky infrared (") + kDegree + QStringLiteral("C)"));
  addRaw(LblSkySensorTemp, "LblSkySensorTemp", QStringLiteral("Infrared sensor (") + kDegree + QStringLiteral("C)"));
  addRaw(LblRainT, "LblRainT", QStringLiteral("Rain sensor temperature"));
  addRaw(LblRainF, "LblRainF", QStringLiteral("Rain frequency"));
  addRaw(LblVref, "LblVref", QStringLiteral("Supply voltage (V)"));
  rawGrid->setRowStretch(rawRow, 1);
  SSTab1->addTab(raw, QStringLiteral("Sensors"));

  // The captions of the correction factors are the labels beside their fields.
  VykGetNumber* factors[] = {CloudTempK1, CloudTempK2, CloudTempK3, CloudTempK4, CloudTempK5, CloudTempK6, CloudTempK7};
  for (int k = 0; k < 7; ++k) {
    auto* factorGrid = factors[k] && factors[k]->parentWidget()
                           ? qobject_cast<QGridLayout*>(factors[k]->parentWidget()->layout())
                           : nullptr;
    const int index = factorGrid ? factorGrid->indexOf(factors[k]) : -1;
    if (index < 0) continue;
    int r = 0, c = 0, rs = 0, cs = 0;
    factorGrid->getItemPosition(index, &r, &c, &rs, &cs);
    QLayoutItem* item = factorGrid->itemAtPosition(r, 0);
    if (auto* caption = item ? qobject_cast<QLabel*>(item->widget()) : nullptr) {
      const int slot = kFactorCaptionLabels[k];
      caption->setObjectName(QStringLiteral("Label8(%1)").arg(slot));
      Label8[slot] = caption;
    }
    if (k == 0) {
      Label8[24] = named(new QLabel(factors[k]->parentWidget()), QStringLiteral("Label8(24)"));
      factorGrid->addWidget(Label8[24], r, 2);
    }
  }

  installFactorsCaptionOpener();

  ClearMeasureDisplay();
  CloudTempSet(station.run.CloudTempFactor);
}

}  // namespace vyk
