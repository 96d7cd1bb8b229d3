// The main window's conversions, derived values, conditions and readings
// display. The arithmetic and the classification are pure code
// (sample_stats.h, conversions.h, classification.h); the procedures here
// gather their inputs from the window's state and controls and write the
// results back.

#include <QGridLayout>
#include <QGroupBox>
#include <QLocale>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>
#include <limits>
#include <span>

#include "measure/classification.h"
#include "measure/conversions.h"
#include "measure/sample_stats.h"
#include "base/helpers.h"
#include "base/number_separators.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/vyk_nimbrel_form.h"
#include <QLabel>
#include <QPointer>
#include "dialogs/vyk_temp_factor_graph.h"
#include "platform/modal_dialog.h"

namespace vyk {
namespace {

const QString kDegree = QString(QChar(0x00BA));

std::array<double, 3> limitsOf(const NumberTriple& fields) {
  return {fields[0]->Value(), fields[1]->Value(), fields[2]->Value()};
}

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

// Slots 1 to the upper bound of a store (slot 0 is never a sample).
std::span<const double> slotsOf(const ReplySampleStore& store) {
  std::span<const double> all(store.values);
  return all.empty() ? all : all.subspan(1);
}

// An Unknown level never keeps the safety value of an earlier known level.
void setLevel(VykNimbrelForm& form, qint32& condition, SafetyMagnitude magnitude, long level) {
  condition = static_cast<qint32>(level);
  if (level == kLevelUnknown) form.SetSafetyUnknown(magnitude);
}

}  // namespace

// ------------------------------------------------------------ shared inputs

namespace {

struct MeasureInputs {
  QString unitTempStr;
  QString unitTempText;
  bool master = false;
  QChar decimal{u'.'};  // the user's regional decimal separator
};

MeasureInputs inputsOf(const VykNimbrelForm& f) {
  MeasureInputs in;
  if (f.setupDevice->UnitsTemp[1] && f.setupDevice->UnitsTemp[1]->isChecked())
    in.unitTempStr = QStringLiteral("F");
  else if (f.setupDevice->UnitsTemp[0] && f.setupDevice->UnitsTemp[0]->isChecked())
    in.unitTempStr = QStringLiteral("C");
  else
    in.unitTempStr = f.device.UnitTempStr == QLatin1String("F") ? QStringLiteral("F") : QStringLiteral("C");
  in.unitTempText = kDegree + in.unitTempStr;
  in.master = f.setupNetwork->NBRole[0] && f.setupNetwork->NBRole[0]->isChecked();
  in.decimal = NumberSeparators::of(QLocale()).decimal;
  return in;
}

CloudTempFactors factorsOf(const VykNimbrelForm& f) {
  return {f.setupDevice->CloudTempK1->Value(), f.setupDevice->CloudTempK2->Value(), f.setupDevice->CloudTempK3->Value(), f.setupDevice->CloudTempK4->Value(),
          f.setupDevice->CloudTempK5->Value(), f.setupDevice->CloudTempK6->Value(), f.setupDevice->CloudTempK7->Value()};
}

Reduction reduce(VykNimbrelForm& f, const ReplySampleStore& store, SampleStore which) {
  return reduceCycleSamples(slotsOf(store), store.count, f.device.StatsSigma,
                            sampleErrorValue(which, f.device.SkyQualityErrorValue), f.station.cycle.SamplesForcedUnknown);
}

HumidityDerivationInput humidityInputOf(VykNimbrelForm& f, const MeasureInputs& m) {
  HumidityDerivationInput in;
  in.HumiditySensorState = f.unit().HumiditySensorState;
  in.AmbientValid = f.station.valid.AmbientValid;
  in.Value_HumidityRel = f.unit().Value_HumidityRel;
  in.Value_HumSensTemp = f.unit().Value_HumSensTemp;
  in.Value_Temp = f.station.readings.Value_Temp;
  in.UnitTempStr = m.unitTempStr;
  return in;
}

}  // namespace

UnknownSettings VykNimbrelForm::unknownSettings() const {
  UnknownSettings u;
  u.UnknowCloudGT = limits->UnknowCloudGT->Value();
  u.UnknowRainLT = limits->UnknowRainLT->Value();
  u.UnknownDayGT = limits->UnknownDayGT->Value();
  u.UnknownNoReading = limits->UnknownNoReading->Value();
  u.UnknownRS232NoError = limits->UnknownRS232NoError->Value();
  u.DisableUnknownRain = CheckBoxTicked(limits->DisableUnknownRain);
  u.DisableUnknownDay = CheckBoxTicked(limits->DisableUnknownDay);
  return u;
}

// ------------------------------------------------------------- conversions

void VykNimbrelForm::convertReadings() {
  // Without a humidity sensor the ambient temperature is the infrared
  // sensor's body: read it first, or the first cycle after a start has no
  // ambient temperature and every later one the previous cycle's.
  UpdateSensorTemp();
  UpdateAmbientNtc();
  UpdateSkyTemp();
  UpdateRainTemp();
  UpdateLight();
  UpdateRainFrequency();
  UpdateWindReadings();
}

void VykNimbrelForm::UpdateSupplyVoltage() {
  const MeasureInputs m = inputsOf(*this);
  if (!m.master) return;
  const auto r = vyk::UpdateSupplyVoltage(reduce(*this, unit().samples.Supply, SampleStore::Supply),
                                          unit().electrical.ZenerVoltage, m.decimal);
  station.readings.SupplyVoltage = r.SupplyVoltage;
  devicePage->LblVref->setText(r.LblVref);
}

void VykNimbrelForm::UpdateAmbientNtc() {
  const MeasureInputs m = inputsOf(*this);
  if (!m.master) return;
  station.valid.AmbientValid = false;
  if (!ambientFromThermistor(unit().firmware())) {
    UpdateAmbientTemperature();
  } else {
    const auto r = vyk::UpdateAmbientNtc(reduce(*this, unit().samples.Ambient, SampleStore::Ambient),
                                         unit().electrical, m.unitTempStr, setupDevice->AmbTempOffset->Value());
    station.readings.Value_Temp = r.Value_Temp;
    station.valid.AmbientValid = r.AmbientValid;
  }
  // Without an ambient temperature humidity and pressure keep their levels;
  // the bars of a sensor that is off are blanked all the same.
  if (!station.valid.AmbientValid) {
    UpdateHumidityCondition();
    UpdatePressureCondition();
  }
}

void VykNimbrelForm::UpdateSkyTemp() {
  const MeasureInputs m = inputsOf(*this);
  if (m.master) {
    const auto r = skyRawFromSamples(reduce(*this, unit().samples.SkyIR, SampleStore::SkyIR), m.unitTempStr,
                                     setupDevice->IRTempOffset->Value(), m.decimal);
    station.readings.Value_CloudRaw = r.Value_CloudRaw;
    devicePage->LblSkyIRTemp->setText(r.LblSkyIRTemp);
  }
  // A missing ambient temperature must not correct the sky as if it were 20°.
  const double ambient = station.valid.AmbientValid ? station.readings.Value_Temp : std::numeric_limits<double>::quiet_NaN();
  station.readings.Value_Cloud =
      correctedSkyTemperature(station.readings.Value_CloudRaw, ambient, m.unitTempStr, station.run.CloudTempFactor, factorsOf(*this));
  UpdateCloudCondition();
}

void VykNimbrelForm::UpdateSensorTemp() {
  const MeasureInputs m = inputsOf(*this);
  if (m.master) {
    const auto r = vyk::UpdateSensorTemp(reduce(*this, unit().samples.SensorTemp, SampleStore::SensorTemp),
                                         m.unitTempStr, setupDevice->AmbTempOffset->Value(), m.decimal);
    station.readings.Value_CloudTemp = r.Value_CloudTemp;
    devicePage->LblSkySensorTemp->setText(r.LblSkySensorTemp);
  }
  station.valid.SensorTempValid = true;
}

void VykNimbrelForm::UpdateRainTemp() {
  const MeasureInputs m = inputsOf(*this);
  if (!m.master) return;
  const auto r = vyk::UpdateRainTemp(reduce(*this, unit().samples.RainTemp, SampleStore::RainTemp),
                                     unit().electrical, m.unitTempStr, m.decimal);
  station.readings.Value_RainTemp = r.Value_RainTemp;
  devicePage->LblRainT->setText(r.LblRainT);
}

void VykNimbrelForm::UpdateLight() {
  const MeasureInputs m = inputsOf(*this);
  if (m.master) {
    LightInput in;
    in.LightIsFrequency = unit().LightIsFrequency;
    in.firmware = unit().firmware();
    in.light = reduce(*this, unit().samples.Light, SampleStore::Light);
    in.skyQuality = reduce(*this, unit().samples.SkyQuality, SampleStore::SkyQuality);
    in.Value_Temp = station.readings.Value_Temp;
    in.UnitTempStr = m.unitTempStr;
    in.sqm.DarkReference = setupDevice->DarkReference->Value();
    in.sqm.SqmGain = device.SqmGain;
    in.LDRPullupResistance = unit().electrical.LDRPullupResistance;
    station.readings.Value_Day = vyk::UpdateLight(in);
  }
  UpdateDayCondition();
}

void VykNimbrelForm::UpdateRainFrequency() {
  const MeasureInputs m = inputsOf(*this);
  if (m.master) {
    const auto r = vyk::UpdateRainFrequency(reduce(*this, unit().samples.RainFreq, SampleStore::RainFreq), m.decimal);
    station.readings.Value_Rain = r.Value_Rain;
    devicePage->LblRainF->setText(r.LblRainF);
  }
  UpdateRainCondition();
}

void VykNimbrelForm::UpdateWindReadings() {
  if (unit().IsWindPresent) {
    UpdateWindCondition();
    return;
  }
  const NoWindView v = windNotPresent();
  unit().Value_Wind = v.Value_Wind;
  unit().Value_Gust = v.Value_Gust;
  auto& window = unit().WindAverageBuffer;
  for (std::size_t i = 1; i < window.size(); ++i) window[i] = 0;
  station.conditions.Vyk_WindCondition = static_cast<qint32>(v.level);
  paintBar(runFrame->BarWindSpeed, v.speedBar, limits->ColorWind, limits->LblUnknowColor[0]);
}

// -------------------------------------------------------------- conditions

void VykNimbrelForm::UpdateCloudCondition() {
  const MeasureInputs m = inputsOf(*this);
  const auto r = vyk::UpdateCloudCondition(station.readings.Value_Cloud,
                                           {station.conditions.Vyk_CloudCondition, station.cycle.CloudUnknownCount},
                                           limitsOf(limits->CloudLimit), unknownSettings(), captionsOf(limits->ColorCloud),
                                           m.unitTempText, m.decimal);
  setLevel(*this, station.conditions.Vyk_CloudCondition, SafetyMagnitude::Cloud, r.state.level);
  station.cycle.CloudUnknownCount = r.state.unknownCount;
  paintBar(runFrame->BarCloud, r.bar, limits->ColorCloud, limits->LblUnknowColor[0]);
  UpdateTrayIcon();
}

void VykNimbrelForm::UpdateRainCondition() {
  const auto r = vyk::UpdateRainCondition(station.readings.Value_Rain, {station.conditions.Vyk_RainCondition, station.cycle.RainUnknownCount},
                                          limitsOf(limits->RainLimit), unknownSettings(), captionsOf(limits->ColorRain),
                                          inputsOf(*this).decimal);
  setLevel(*this, station.conditions.Vyk_RainCondition, SafetyMagnitude::Rain, r.state.level);
  station.cycle.RainUnknownCount = r.state.unknownCount;
  paintBar(runFrame->BarRain, r.bar, limits->ColorRain, limits->LblUnknowColor[0]);
}

void VykNimbrelForm::UpdateDayCondition() {
  const auto r = vyk::UpdateDayCondition(station.readings.Value_Day, unit().LightIsFrequency,
                                         {station.conditions.Vyk_DayCondition, station.cycle.DayUnknownCount}, limitsOf(limits->DayLimit),
                                         unknownSettings(), captionsOf(limits->ColorDay), inputsOf(*this).decimal);
  setLevel(*this, station.conditions.Vyk_DayCondition, SafetyMagnitude::Day, r.state.level);
  station.cycle.DayUnknownCount = r.state.unknownCount;
  paintBar(runFrame->BarDay, r.bar, limits->ColorDay, limits->LblUnknowColor[0]);
}

void VykNimbrelForm::UpdateWindCondition() {
  const auto r = vyk::UpdateWindCondition(unit().Value_Wind, unit().Value_Gust,
                                          {station.conditions.Vyk_WindCondition, station.cycle.WindUnknownCount}, limitsOf(limits->WindLimit),
                                          unknownSettings(), captionsOf(limits->ColorWind), inputsOf(*this).decimal);
  unit().Value_Gust = r.Value_Gust;
  setLevel(*this, station.conditions.Vyk_WindCondition, SafetyMagnitude::Wind, r.state.level);
  station.cycle.WindUnknownCount = r.state.unknownCount;
  paintBar(runFrame->BarWindSpeed, r.speedBar, limits->ColorWind, limits->LblUnknowColor[0]);
  if (const auto colour = colourFor(r.gustColour, limits->ColorWind, limits->LblUnknowColor[0])) setBackColour(runFrame->BarWindGust, *colour);
  runFrame->BarWindGust->setText(r.gustCaption);
}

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

void VykNimbrelForm::CorrectHumidityToAmbient() {
  station.cycle.HumidityDerivedValid = false;
  if (const auto rh = vyk::CorrectHumidityToAmbient(humidityInputOf(*this, inputsOf(*this)))) {
    unit().Value_HumidityRel = *rh;
    station.cycle.HumidityDerivedValid = true;
  }
}

void VykNimbrelForm::ComputeDewPoint() {
  station.cycle.HumidityDerivedValid = false;
  if (const auto d = vyk::ComputeDewPoint(humidityInputOf(*this, inputsOf(*this)))) {
    station.readings.Value_DewPointT = d->Value_DewPointT;
    station.readings.Value_DewPointDelta = d->Value_DewPointDelta;
    station.cycle.HumidityDerivedValid = true;
  }
}

namespace {

void paintDewPointBars(VykNimbrelForm& f, const MeasureInputs& m, bool withTemperature) {
  const DewPointBarsView v = dewPointBars(f.station.cycle.HumidityDerivedValid, f.station.readings.Value_Temp,
                                          f.station.readings.Value_DewPointT, f.station.readings.Value_DewPointDelta,
                                          m.unitTempText, withTemperature, m.decimal);
  if (v.blankGrey) {
    blankLabel(f.runFrame->BarDewPoint[0]);
    blankLabel(f.runFrame->BarDewPointDelta[0]);
    return;
  }
  if (v.temperature) f.runFrame->BarTemperature[0]->setText(*v.temperature);
  f.runFrame->BarDewPoint[0]->setText(v.dewPoint);
  f.runFrame->BarDewPointDelta[0]->setText(v.dewPointDelta);
}

}  // namespace

void VykNimbrelForm::UpdateHumidityCondition() {
  const MeasureInputs m = inputsOf(*this);
  HumidityConditionInput in;
  in.AmbientValid = station.valid.AmbientValid;
  in.HumiditySensorState = unit().HumiditySensorState;
  in.Value_HumidityRel = unit().Value_HumidityRel;
  in.HumidityLimit = {limits->HumidityLimit[0]->Value(), limits->HumidityLimit[1]->Value()};
  in.decimal = m.decimal;
  const LevelResult r = vyk::UpdateHumidityCondition(in, captionsOf(limits->ColorHumidity));
  if (r.level) setLevel(*this, station.conditions.Vyk_HumidityCondition, SafetyMagnitude::Humidity, *r.level);
  paintBar(runFrame->BarRH, r.bar, limits->ColorHumidity, limits->LblUnknowColor[0]);
  UpdateTrayIcon();
  if (!in.AmbientValid) return;
  ComputeDewPoint();
  paintDewPointBars(*this, m, true);
}

void VykNimbrelForm::UpdateAmbientTemperature() {
  const MeasureInputs m = inputsOf(*this);
  AmbientTemperatureInput in;
  // Once the link was declared dead, the sensors' last temperatures are as
  // old as the link's last answer: no source.
  const bool dead = station.cycle.SamplesForcedUnknown;
  in.RHTempValid = unit().RHTempValid && !dead;
  in.Value_HumSensTemp = unit().Value_HumSensTemp;
  in.SensorTempValid = station.valid.SensorTempValid && !dead;
  in.Value_CloudTemp = station.readings.Value_CloudTemp;
  in.UnitTempStr = m.unitTempStr;
  in.UnitTempText = m.unitTempText;
  in.AmbTempOffset = setupDevice->AmbTempOffset->Value();
  in.decimal = m.decimal;
  const AmbientTemperatureResult r = vyk::UpdateAmbientTemperature(in);
  station.readings.Value_Temp = r.Value_Temp;
  // The 20° shown without a source is a placeholder, never a valid ambient
  // temperature for the derivations.
  station.valid.AmbientValid = r.AmbientValid;
  runFrame->BarTemperature[0]->setText(r.BarTemperature0);
  ComputeDewPoint();
  paintDewPointBars(*this, m, false);
}

void VykNimbrelForm::ComputeSeaLevelPressure() {
  PressureDerivationInput in;
  in.PressureSensorState = unit().PressureSensorState;
  in.AmbientValid = station.valid.AmbientValid;
  in.Value_AbsPressure = unit().Value_AbsPressure;
  in.AASL = setupDevice->AASL->Value();
  in.Value_Temp = station.readings.Value_Temp;
  in.UnitTempStr = inputsOf(*this).unitTempStr;
  if (const auto r = vyk::ComputeSeaLevelPressure(in)) {
    station.readings.Value_Altitude = r->Value_Altitude;
    unit().Value_RelPressure = r->Value_RelPressure;
  }
}

void VykNimbrelForm::UpdatePressureCondition() {
  PressureConditionInput in;
  in.decimal = inputsOf(*this).decimal;
  in.AmbientValid = station.valid.AmbientValid;
  in.PressureSensorState = unit().PressureSensorState;
  in.Value_RelPressure = unit().Value_RelPressure;
  in.PressureLimit = {limits->PressureLimit[0]->Value(), limits->PressureLimit[1]->Value()};
  const LevelResult r = vyk::UpdatePressureCondition(in, captionsOf(limits->ColorPressure));
  if (r.level) setLevel(*this, station.conditions.Vyk_PressureCondition, SafetyMagnitude::Pressure, *r.level);
  paintBar(runFrame->BarAtmPres, r.bar, limits->ColorPressure, limits->LblUnknowColor[0]);
  UpdateTrayIcon();
}

// ------------------------------------------------------------ health figure

qint32 VykNimbrelForm::SecondsSinceGoodData() {
  return station.SecondsSinceGoodData(stationSettings());
}

// ------------------------------------------------------- sky correction UI

// Every caller passes the correction's new state, so it is kept here too.
void VykNimbrelForm::CloudTempSet(bool show) {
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
  QPointer<VykTempFactorGraph> dialog = new VykTempFactorGraph(*setupDevice);
  const QRect mainRect = frameGeometry();
  dialog->move(mainRect.left() + (mainRect.width() - dialog->width()) / 2,
               mainRect.top() + (mainRect.height() - dialog->height()) / 2);
  platform::execModal(*dialog);
  if (self) delete dialog.data();  // a closed window has taken it with it
}

}  // namespace vyk
