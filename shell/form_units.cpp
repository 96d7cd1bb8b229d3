// The unit options of the main window and the rules that keep the Unknown
// thresholds beyond the level thresholds.

#include <QButtonGroup>
#include <QRadioButton>

#include "measure/conversions.h"
#include "shell/vyk_get_number.h"
#include "shell/vyk_nimbrel_form.h"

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
  if (conditionRulesConnected_) return;
  conditionRulesConnected_ = true;
  // Every option array is one group, whatever panel holds it: automatic
  // exclusivity spans all the option buttons below one parent, so an image
  // quality chosen in the settings panel would clear the role or the relay
  // mode beside it.
  auto group = [this](auto& options) {
    auto* g = new QButtonGroup(this);
    for (QAbstractButton* b : options) g->addButton(b);
  };
  group(UnitsTemp);
  group(UnitsSpeed);
  group(SWAnemoModel);
  group(NBRole);
  group(SWRole);
  group(ImageQuality);
  group(RecOption);
  for (int i = 0; i < static_cast<int>(UnitsTemp.size()); ++i)
    connect(UnitsTemp[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsTemp_Click(i);
    });
  for (int i = 0; i < static_cast<int>(UnitsSpeed.size()); ++i)
    connect(UnitsSpeed[i], &QRadioButton::toggled, this, [this, i](bool on) {
      if (on) UnitsSpeed_Click(i);
    });
  connect(UnknowCloudGT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknowCloudGT_Change);
  connect(UnknowRainLT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknowRainLT_Change);
  connect(UnknownDayGT, &VykGetNumber::Change, this, &VykNimbrelForm::UnknownDayGT_Change);
}

// Option 0 selected: Celsius; otherwise Fahrenheit. The values held in the
// other unit are converted into the new one, the stored points of the cloud
// and temperature graphs too.
void VykNimbrelForm::UnitsTemp_Click(int) {
  const QString unit = UnitsTemp[0]->isChecked() ? QStringLiteral("C") : QStringLiteral("F");
  const QString old = unit == QLatin1String("C") ? QStringLiteral("F") : QStringLiteral("C");
  device.UnitTempStr = unit;
  device.UnitTempText = QString(kOrdinalIndicator) + unit;
  auto convert = [&](double x) { return ConvertTemperature(old, unit, x); };
  for (VykGetNumber* field : CloudLimit) field->setValue(convert(field->Value()));
  // Its change rule mirrors it into CloudLimit(2) once more.
  UnknowCloudGT->setValue(convert(UnknowCloudGT->Value()));
  exchange.GraphTempMax = convert(exchange.GraphTempMax);
  exchange.GraphTempMin = convert(exchange.GraphTempMin);
  convertTemperatureStore(graphStore(GraphKind::Temp), old, unit);
  convertTemperatureStore(graphStore(GraphKind::Cloud), old, unit);
}

// The first selected option gives the unit; none selected keeps it. While the
// settings load runs, the stored thresholds are already in the stored unit:
// nothing is converted.
void VykNimbrelForm::UnitsSpeed_Click(int) {
  static const char* const codes[4] = {"K", "M", "m", "k"};
  for (int i = 0; i < 4; ++i) {
    if (UnitsSpeed[i]->isChecked()) {
      device.UnitSpeedStr = QString::fromLatin1(codes[i]);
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
  for (int i = 0; i < 2; ++i) WindLimit[i]->setValue(ConvertSpeed(from, to, WindLimit[i]->Value()));
  std::vector<double>& window = unit().WindAverageBuffer;
  for (size_t i = 1; i < window.size(); ++i) window[i] = ConvertSpeed(from, to, window[i]);
  convertSpeedStore(graphStore(GraphKind::Wind), from, to);
  device.PrevUnitSpeedStr = to;
}

// Kept above CloudLimit(1); mirrored into CloudLimit(2). The correcting write
// comes back here; that nested run only mirrors, so a value the field cannot
// hold (cut to its digits) never makes the rule chase itself.
void VykNimbrelForm::UnknowCloudGT_Change() {
  if (!unknownRuleRunning_ && CloudLimit[1]->Value() >= UnknowCloudGT->Value()) {
    FlagScope running(unknownRuleRunning_);
    UnknowCloudGT->setValue(CloudLimit[1]->Value() + 1);
  }
  CloudLimit[2]->setValue(UnknowCloudGT->Value());
}

// Kept below RainLimit(1); mirrored into RainLimit(2).
void VykNimbrelForm::UnknowRainLT_Change() {
  if (!unknownRuleRunning_ && RainLimit[1]->Value() <= UnknowRainLT->Value()) {
    FlagScope running(unknownRuleRunning_);
    UnknowRainLT->setValue(RainLimit[1]->Value() - 1);
  }
  RainLimit[2]->setValue(UnknowRainLT->Value());
}

// Kept above DayLimit(0). DayLimit(2) is a threshold of its own: no mirror.
void VykNimbrelForm::UnknownDayGT_Change() {
  if (!unknownRuleRunning_ && DayLimit[0]->Value() >= UnknownDayGT->Value()) {
    FlagScope running(unknownRuleRunning_);
    UnknownDayGT->setValue(DayLimit[0]->Value() + 1000);
  }
}

}  // namespace vyk
