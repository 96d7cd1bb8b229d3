// The unit options of the main window and the rules that keep the Unknown
// thresholds beyond the level thresholds.

#include <QButtonGroup>
#include <QRadioButton>

#include "measure/conversions.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

namespace {

// Sets a flag for the life of a scope.
class FlagScope {
 public:
  explicit FlagScope(bool& flag) : flag_(flag) { flag_ = true; }
  ~FlagScope() { flag_ = false; }
  FlagScope(const FlagScope&) = delete;
  FlagScope& operator=(const FlagScope&) = delete;

 private:
  bool& flag_;
};

const QChar kOrdinalIndicator(0xBA);  // "º", not the degree sign

}  // namespace

void VykNimbrelForm::connectConditionRules() {
  if (panelUi_.conditionRulesConnected_) return;
  panelUi_.conditionRulesConnected_ = true;
  // Every option array is one group, whatever panel holds it: automatic
  // exclusivity spans all the option buttons below one parent, so an image
  // quality chosen in the settings panel would clear the role or the relay
  // mode beside it.
  auto group = [this](auto& options) {
    auto* g = new QButtonGroup(this);
    for (QAbstractButton* b : options) g->addButton(b);
  };
  group(setupDevice->UnitsTemp);
  group(setupDevice->UnitsSpeed);
  group(setupDevice->SWAnemoModel);
  group(setupNetwork->NBRole);
  group(unsafe->SWRole);
  group(setupGraph->ImageQuality);
  group(setupNetwork->RecOption);
  for (int i = 0; i < static_cast<int>(setupDevice->UnitsTemp.size()); ++i)
    connect(setupDevice->UnitsTemp[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsTemp_Click(i);
    });
  for (int i = 0; i < static_cast<int>(setupDevice->UnitsSpeed.size()); ++i)
    connect(setupDevice->UnitsSpeed[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsSpeed_Click(i);
    });
  // The role switch acts from the load on (the load applies the stored role
  // once, after the relay mode).
  for (int i = 0; i < static_cast<int>(setupNetwork->NBRole.size()); ++i)
    connect(setupNetwork->NBRole[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on && !LoadingSettings) NBRole_Click(i);
    });
  connectThresholdRules();
  connect(limits->UnknowCloudGT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknowCloudGT_Change);
  connect(limits->UnknowRainLT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknowRainLT_Change);
  connect(limits->UnknownDayGT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknownDayGT_Change);
}

// Option 0 selected: Celsius; otherwise Fahrenheit. The values held in the
// other unit are converted into the new one, the stored points of the cloud
// and temperature graphs too.
void VykNimbrelForm::UnitsTemp_Click(int) {
  const QString unit = setupDevice->UnitsTemp[0]->isChecked() ? QStringLiteral("C") : QStringLiteral("F");
  const QString old = unit == QLatin1String("C") ? QStringLiteral("F") : QStringLiteral("C");
  device.UnitTempStr = unit;
  device.UnitTempText = QString(kOrdinalIndicator) + unit;
  auto convert = [&](double x) { return ConvertTemperature(old, unit, x); };
  // A converted value the field cannot hold becomes the largest it holds.
  for (VykGetNumber* field : limits->CloudLimit) field->setValue(convert(field->Value()));
  // Its change rule mirrors it into CloudLimit(2) once more.
  limits->UnknowCloudGT->setValue(convert(limits->UnknowCloudGT->Value()));
  exchange.GraphTempMax = convert(exchange.GraphTempMax);
  exchange.GraphTempMin = convert(exchange.GraphTempMin);
  if (setupDevice->Label8[13]) setupDevice->Label8[13]->setText(device.UnitTempText);
  convertTemperatureStore(station.graphStore(GraphKind::Temp), old, unit);
  convertTemperatureStore(station.graphStore(GraphKind::Cloud), old, unit);
}

// The first selected option gives the unit and the wind thresholds' unit
// captions; none selected keeps them. While the settings load runs, the stored
// thresholds are already in the stored unit: nothing is converted.
void VykNimbrelForm::UnitsSpeed_Click(int) {
  static const char* const codes[4] = {"K", "M", "m", "k"};
  for (int i = 0; i < 4; ++i) {
    if (setupDevice->UnitsSpeed[i]->isChecked()) {
      device.UnitSpeedStr = QString::fromLatin1(codes[i]);
      for (int k = 34; k <= 36; ++k)
        if (setupGraph->Label7[k]) setupGraph->Label7[k]->setText(setupDevice->UnitsSpeed[i]->text());
      break;
    }
  }
  if (LoadingSettings) {
    device.PrevUnitSpeedStr = device.UnitSpeedStr;
    return;
  }
  const QString from = device.PrevUnitSpeedStr;
  const QString to = device.UnitSpeedStr;
  // WindLimit(2) is the ceiling of plausible readings: the same number in
  // every unit.
  for (int i = 0; i < 2; ++i) limits->WindLimit[i]->setValue(ConvertSpeed(from, to, limits->WindLimit[i]->Value()));
  std::vector<double>& window = unit().WindAverageBuffer;
  for (size_t i = 1; i < window.size(); ++i) window[i] = ConvertSpeed(from, to, window[i]);
  convertSpeedStore(station.graphStore(GraphKind::Wind), from, to);
  device.PrevUnitSpeedStr = to;
}

// The couplings of the Unknown thresholds. The correcting write comes back
// here and is ignored, so one change runs each coupling once; the mirror
// takes the value the field holds (a value too large for it is held as the
// largest it can show).
void VykNimbrelForm::UnknowCloudGT_Change() {
  if (panelUi_.unknownRuleRunning_) return;
  FlagScope running(panelUi_.unknownRuleRunning_);
  const UnknownCoupling c = cloudUnknownCoupling(limits->CloudLimit[1]->Value(), limits->UnknowCloudGT->Value());
  if (c.correctedUnknown) limits->UnknowCloudGT->setValue(*c.correctedUnknown);
  limits->CloudLimit[2]->setValue(limits->UnknowCloudGT->Value());
}

void VykNimbrelForm::UnknowRainLT_Change() {
  if (panelUi_.unknownRuleRunning_) return;
  FlagScope running(panelUi_.unknownRuleRunning_);
  const UnknownCoupling c = rainUnknownCoupling(limits->RainLimit[1]->Value(), limits->UnknowRainLT->Value());
  if (c.correctedUnknown) limits->UnknowRainLT->setValue(*c.correctedUnknown);
  limits->RainLimit[2]->setValue(limits->UnknowRainLT->Value());
}

// DayLimit(2) is a threshold of its own: no mirror.
void VykNimbrelForm::UnknownDayGT_Change() {
  if (panelUi_.unknownRuleRunning_) return;
  FlagScope running(panelUi_.unknownRuleRunning_);
  const UnknownCoupling c = dayUnknownCoupling(limits->DayLimit[0]->Value(), limits->UnknownDayGT->Value());
  if (c.correctedUnknown) limits->UnknownDayGT->setValue(*c.correctedUnknown);
}

}  // namespace vyk
