// Fills the output snapshot from the main window.

#include "window/form_outputs_snapshot.h"

#include <QLabel>

#include "measure/classification.h"
#include "outputs/output_format.h"
#include "base/helpers.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/setting_controls.h"

namespace vyk {
namespace {

// Reads a magnitude's three level captions in order; a missing label gives an empty caption, so
// the result always has three entries.
LevelCaptions captionsOf(const LabelTriple& labels) {
  LevelCaptions c;
  for (int i = 0; i < 3; ++i) c[i] = labels[i] ? labels[i]->text() : QString();
  return c;
}

QVector<double> samplesOf(const ReplySampleStore& store) {
  // Slot 0 holds no sample.
  QVector<double> out;
  // Copying from index 1 on turns a store of n slots into n - 1 samples; a store with one slot or
  // none yields an empty vector.
  for (std::size_t i = 1; i < store.values.size(); ++i) out.append(store.values[i]);
  return out;
}

// A setting's live value as the snapshot keeps it; nothing from a control
// that is not there.
double snapshotValue(const VykGetNumber* field) { return field ? field->Value() : 0.0; }
qint32 snapshotValue(const QCheckBox* box) { return box ? CheckBoxValue(box) : 0; }
// Labels and line edits give their text and a combo box gives the text of its current entry, so
// these settings are quoted as the user sees them.
QString snapshotValue(const QLabel* label) { return label ? label->text() : QString(); }
QString snapshotValue(const QLineEdit* edit) { return edit ? edit->text() : QString(); }
QString snapshotValue(const QComboBox* list) { return list ? list->currentText() : QString(); }

}  // namespace

// When the form's clock hook is set, it supplies milliseconds since the epoch, which lets a caller
// fix the time; otherwise the system's local time is read.
QDateTime OutputClockNow(const VykNimbrelForm& form) {
  if (form.hooks.OutputClockMs) return QDateTime::fromMSecsSinceEpoch(form.hooks.OutputClockMs());
  return QDateTime::currentDateTime();
}

// The clock is read once here, so every time stamp built from this snapshot shares one instant.
OutputSnapshot CurrentOutputSnapshot(VykNimbrelForm& form) { return CurrentOutputSnapshot(form, OutputClockNow(form)); }

// Fills the snapshot field by field from the station's readings and conditions, the unit's reply
// state, the safety decision, the panel controls and the program's version numbers.
OutputSnapshot CurrentOutputSnapshot(VykNimbrelForm& form, const QDateTime& now) {
  OutputSnapshot s;
  s.Now = now;
  s.Separators = separatorsOf(form.locale());
  // Remote only when the second role button exists and is checked; a missing or unchecked button
  // counts as Master.
  s.Role = form.setupNetwork->NBRole[1] && form.setupNetwork->NBRole[1]->isChecked() ? OutputRole::Remote : OutputRole::Master;

  // Readings come from two places: the station's readings, and the unit's reply state for rain
  // heat, wind, gust, humidity, pressure and the switch.
  const FormReadings& r = form.station.readings;
  const ReplyState& u = form.unit();
  s.Value_Cloud = r.Value_Cloud;
  s.Value_CloudRaw = r.Value_CloudRaw;
  s.Value_CloudTemp = r.Value_CloudTemp;
  s.Value_Temp = r.Value_Temp;
  s.Value_Rain = r.Value_Rain;
  s.Value_RainTemp = r.Value_RainTemp;
  s.Value_RainHeat = u.Value_RainHeat;
  s.Value_Day = r.Value_Day;
  s.Value_Wind = u.Value_Wind;
  s.Value_Gust = u.Value_Gust;
  s.Value_HumidityRel = u.Value_HumidityRel;
  s.Value_HumSensTemp = u.Value_HumSensTemp;
  s.Value_DewPointT = r.Value_DewPointT;
  s.Value_AbsPressure = u.Value_AbsPressure;
  s.Value_RelPressure = u.Value_RelPressure;
  s.Value_Cycle = r.Value_Cycle;
  s.Value_Switch = u.Value_Switch;
  s.SupplyVoltage = r.SupplyVoltage;

  const FormConditions& c = form.station.conditions;
  s.Vyk_CloudCondition = c.Vyk_CloudCondition;
  s.Vyk_RainCondition = c.Vyk_RainCondition;
  s.Vyk_DayCondition = c.Vyk_DayCondition;
  s.Vyk_WindCondition = c.Vyk_WindCondition;
  s.Vyk_HumidityCondition = c.Vyk_HumidityCondition;
  s.Vyk_PressureCondition = c.Vyk_PressureCondition;
  const SafetyDecision& d = form.safetyDecision();
  // Each safe flag is stored as a qint32.
  s.Vyk_CloudSafe = static_cast<qint32>(d.Vyk_CloudSafe);
  s.Vyk_RainSafe = static_cast<qint32>(d.Vyk_RainSafe);
  s.Vyk_DaySafe = static_cast<qint32>(d.Vyk_DaySafe);
  s.Vyk_WindSafe = static_cast<qint32>(d.Vyk_WindSafe);
  s.Vyk_HumiditySafe = static_cast<qint32>(d.Vyk_HumiditySafe);
  s.Vyk_PressureSafe = static_cast<qint32>(d.Vyk_PressureSafe);
  s.Value_Unsafe = d.Value_Unsafe;
  s.SecondsSinceGoodData = form.SecondsSinceGoodData();

  // The texts use the level labels' current captions, so a renamed level shows under its new name;
  // only cloud, rain, day and wind get a text.
  s.CloudConditionText = CloudConditionText(c.Vyk_CloudCondition, captionsOf(form.limits->ColorCloud));
  s.RainConditionText = RainConditionText(c.Vyk_RainCondition, captionsOf(form.limits->ColorRain));
  s.DayConditionText = DayConditionText(c.Vyk_DayCondition, captionsOf(form.limits->ColorDay));
  s.WindConditionText = WindConditionText(c.Vyk_WindCondition, captionsOf(form.limits->ColorWind));

  s.LightIsFrequency = u.LightIsFrequency;
  s.HumiditySensorState = u.HumiditySensorState;
  s.PressureSensorState = u.PressureSensorState;
  s.UnitTempStr = form.device.UnitTempStr;
  s.UnitSpeedStr = form.device.UnitSpeedStr;

  s.LblHeating = snapshotValue(form.statusLines->LblHeating);
  // The RS232 error count comes from the station's counter as a decimal string, not from a label.
  s.LblRS232Errors = QString::number(form.station.counters.RS232ErrorTotal);

  s.SerialNo = u.SerialNo;
  s.FirmwareMajor = u.FirmwareMajor;
  s.FirmwareMinor = u.FirmwareMinor;
  s.FirmwarePatch = u.FirmwarePatch;
  s.ProgramMajor = VYK_VERSION_MAJOR;
  s.ProgramMinor = VYK_VERSION_MINOR;
  s.ProgramRevision = VYK_VERSION_REVISION;

  // Both are empty before the first reading and the first Start.
  if (form.station.run.LastReading != 0) s.LastReading = form.station.run.LastReading;
  // The time of the last safety change is kept as the day number given by dayNumberOf.
  if (d.LastSafetyChange.isValid()) s.LastSafetyChange = dayNumberOf(d.LastSafetyChange);

  // Each sample vector drops slot 0 of its store; the reference samples come from the Supply
  // store.
  s.SkyIrSamples = samplesOf(u.samples.SkyIR);
  s.IrSensorSamples = samplesOf(u.samples.SensorTemp);
  s.LightSamples = samplesOf(u.samples.Light);
  s.SkyQualitySamples = samplesOf(u.samples.SkyQuality);
  s.RainTempSamples = samplesOf(u.samples.RainTemp);
  s.RainFreqSamples = samplesOf(u.samples.RainFreq);
  s.ReferenceSamples = samplesOf(u.samples.Supply);
  // The wind average buffer skips slot 0 in the same way.
  for (std::size_t i = 1; i < u.WindAverageBuffer.size(); ++i) s.WindAverageBuffer.append(u.WindAverageBuffer[i]);

  // The settings the files quote: each from the row that names its field.
#define SNAP(field) s.field = snapshotValue(control(form));
#define NO_SNAP
#define VYK_SETTING(section, key, kind, defaultValue, target, modifiers, control_, members, resetGroup, snapshot) \
  {                                                                                                              \
    [[maybe_unused]] constexpr auto control = []([[maybe_unused]] VykNimbrelForm& f) -> decltype(auto) {        \
      return (control_);                                                                                         \
    };                                                                                                           \
    snapshot                                                                                                     \
  }
#include "settings/setting_rows.def"
#undef VYK_SETTING
#undef SNAP
#undef NO_SNAP
  // The third cloud and humidity thresholds have no key: the first follows
  // the cloud Unknown limit, the second is always 100.
  s.CloudLimit[2] = snapshotValue(form.limits->CloudLimit[2]);
  // These are read after the rows, so the values in the fields at this moment are the ones the
  // snapshot keeps.
  s.HumidityLimit[2] = snapshotValue(form.limits->HumidityLimit[2]);
  // The label holds the folder that ShowNetPathForRole chose for the checked role.
  s.LblNetPath = snapshotValue(form.setupNetwork->LblNetPath);
  return s;
}

}  // namespace vyk
