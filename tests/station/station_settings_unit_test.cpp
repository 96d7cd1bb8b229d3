// The read cycle's settings taken from the settings model: a value of its
// own in every setting the cycle reads arrives in its own field, and the
// offsets are taken off where the conversions use them.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_settings.h"
#include "tests/support/measure_cycle.h"

// Gives gtest a readable form for a QString in failure messages: the text wrapped in double
// quotes.
inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

using namespace vyk;

namespace {

using Number = std::function<double(const StationSettings&)>;

// Each numeric field of the station's settings and the place of the model
// it comes from, as the program's documentation names the place.
const std::vector<std::pair<const char*, Number>>& numberFields() {
  // Built once, on the first call, and then shared. Each entry pairs the place that model.indexOf
  // and model.number look up with a reader for the field it should fill. There are 44 entries, and
  // EveryNumberArrivesInItsOwnField walks them twice in the same order. Every reader returns
  // double, including the one for CloudAlarmDelay, which is cast explicitly.
  static const std::vector<std::pair<const char*, Number>> fields = {
      {"UnknowCloudGT.Value", [](const StationSettings& s) { return s.unknown.UnknowCloudGT; }},
      {"UnknowRainLT.Value", [](const StationSettings& s) { return s.unknown.UnknowRainLT; }},
      {"UnknownDayGT.Value", [](const StationSettings& s) { return s.unknown.UnknownDayGT; }},
      {"UnknownNoReading.Value", [](const StationSettings& s) { return s.unknown.UnknownNoReading; }},
      {"UnknownRS232NoError.Value", [](const StationSettings& s) { return s.unknown.UnknownRS232NoError; }},
      {"WindLimit(2).Value", [](const StationSettings& s) { return s.WindLimit2; }},
      {"SkyQualityErrorValue", [](const StationSettings& s) { return s.SkyQualityErrorValue; }},
      {"SafeDelayVal.Value", [](const StationSettings& s) { return s.decision.SafeDelayVal; }},
      {"CloudAlarmDelay.Value", [](const StationSettings& s) { return double(s.decision.CloudAlarmDelay); }},
      {"HeatTemp(0).Value", [](const StationSettings& s) { return s.heater.HeatTemp[0]; }},
      {"HeatTemp(1).Value", [](const StationSettings& s) { return s.heater.HeatTemp[1]; }},
      {"HeatDelta(0).Value", [](const StationSettings& s) { return s.heater.HeatDelta[0]; }},
      {"HeatDelta(1).Value", [](const StationSettings& s) { return s.heater.HeatDelta[1]; }},
      {"HeatImpTemp.Value", [](const StationSettings& s) { return s.heater.HeatImpTemp; }},
      {"HeatImpDuration.Value", [](const StationSettings& s) { return s.heater.HeatImpDuration; }},
      {"HeatImpCycle.Value", [](const StationSettings& s) { return s.heater.HeatImpCycle; }},
      {"HeatMinValue.Value", [](const StationSettings& s) { return s.heater.HeatMinValue; }},
      {"StatsSigma", [](const StationSettings& s) { return s.measure.StatsSigma; }},
      {"SqmGain", [](const StationSettings& s) { return s.measure.SqmGain; }},
      {"DarkReference.Value", [](const StationSettings& s) { return s.measure.DarkReference; }},
      {"AmbTempOffset.Value", [](const StationSettings& s) { return s.measure.AmbTempOffset; }},
      {"IRTempOffset.Value", [](const StationSettings& s) { return s.measure.IRTempOffset; }},
      {"AASL.Value", [](const StationSettings& s) { return s.measure.AASL; }},
      {"CloudTempK1.Value", [](const StationSettings& s) { return s.measure.CloudTempK[0]; }},
      {"CloudTempK2.Value", [](const StationSettings& s) { return s.measure.CloudTempK[1]; }},
      {"CloudTempK3.Value", [](const StationSettings& s) { return s.measure.CloudTempK[2]; }},
      {"CloudTempK4.Value", [](const StationSettings& s) { return s.measure.CloudTempK[3]; }},
      {"CloudTempK5.Value", [](const StationSettings& s) { return s.measure.CloudTempK[4]; }},
      {"CloudTempK6.Value", [](const StationSettings& s) { return s.measure.CloudTempK[5]; }},
      {"CloudTempK7.Value", [](const StationSettings& s) { return s.measure.CloudTempK[6]; }},
      {"CloudLimit(0).Value", [](const StationSettings& s) { return s.measure.CloudLimit[0]; }},
      {"CloudLimit(1).Value", [](const StationSettings& s) { return s.measure.CloudLimit[1]; }},
      {"RainLimit(0).Value", [](const StationSettings& s) { return s.measure.RainLimit[0]; }},
      {"RainLimit(1).Value", [](const StationSettings& s) { return s.measure.RainLimit[1]; }},
      {"RainLimit(2).Value", [](const StationSettings& s) { return s.measure.RainLimit[2]; }},
      {"DayLimit(0).Value", [](const StationSettings& s) { return s.measure.DayLimit[0]; }},
      {"DayLimit(1).Value", [](const StationSettings& s) { return s.measure.DayLimit[1]; }},
      {"DayLimit(2).Value", [](const StationSettings& s) { return s.measure.DayLimit[2]; }},
      {"WindLimit(0).Value", [](const StationSettings& s) { return s.measure.WindLimit[0]; }},
      {"WindLimit(1).Value", [](const StationSettings& s) { return s.measure.WindLimit[1]; }},
      {"HumidityLimit(0).Value", [](const StationSettings& s) { return s.measure.HumidityLimit[0]; }},
      {"HumidityLimit(1).Value", [](const StationSettings& s) { return s.measure.HumidityLimit[1]; }},
      {"PressureLimit(0).Value", [](const StationSettings& s) { return s.measure.PressureLimit[0]; }},
      {"PressureLimit(1).Value", [](const StationSettings& s) { return s.measure.PressureLimit[1]; }},
  };
  // The vector is a function-local static, so the returned reference stays valid for the rest of
  // the run.
  return fields;
}

using Flag = std::function<bool(const StationSettings&)>;

// Each check box the station reads, ticked (1) or not.
const std::vector<std::pair<QString, Flag>>& boxFields() {
  // An immediately invoked lambda fills the static list once. It holds four fixed boxes, then
  // three places for each of the six level checks and each of the four alarms. That makes 4 + 18 +
  // 12 = 34 entries, all with distinct names.
  static const std::vector<std::pair<QString, Flag>> fields = [] {
    std::vector<std::pair<QString, Flag>> f = {
        {QStringLiteral("DisableUnknownRain.Value"), [](const StationSettings& s) { return s.unknown.DisableUnknownRain; }},
        {QStringLiteral("DisableUnknownDay.Value"), [](const StationSettings& s) { return s.unknown.DisableUnknownDay; }},
        {QStringLiteral("UnKnownUnsafe.Value"), [](const StationSettings& s) { return s.decision.UnKnownUnsafe; }},
        {QStringLiteral("SuspendSoundAlarm.Value"), [](const StationSettings& s) { return s.decision.SuspendSoundAlarm; }},
    };
    // Pointers to members of SafetyInputs, the type of StationSettings::decision. One table drives
    // all six level checks instead of eighteen hand-written readers.
    const std::pair<const char*, LevelBoxes SafetyInputs::*> levels[] = {
        {"CheckCloud", &SafetyInputs::CheckCloud}, {"CheckRain", &SafetyInputs::CheckRain},
        {"CheckWind", &SafetyInputs::CheckWind},   {"CheckDay", &SafetyInputs::CheckDay},
        {"CheckHumidity", &SafetyInputs::CheckHumidity}, {"CheckPressure", &SafetyInputs::CheckPressure}};
    // The lambda captures member and i by value, because both loop variables are gone by the time
    // a test calls the reader. For example, "CheckCloud" with i = 1 gives the place
    // "CheckCloud(1).Value", which reads decision.CheckCloud[1].
    for (const auto& [name, member] : levels)
      for (int i = 0; i < 3; ++i)
        f.emplace_back(QStringLiteral("%1(%2).Value").arg(QLatin1String(name)).arg(i),
                       [member, i](const StationSettings& s) { return (s.decision.*member)[i]; });
    // Only these four magnitudes have alarm boxes. An AlarmBoxes element carries both a ticked
    // flag, read here, and a tag, read by the caption-and-sound test.
    const std::pair<const char*, AlarmBoxes SafetyInputs::*> alarms[] = {
        {"AlarmCloud", &SafetyInputs::AlarmCloud}, {"AlarmRain", &SafetyInputs::AlarmRain},
        {"AlarmWind", &SafetyInputs::AlarmWind},   {"AlarmDay", &SafetyInputs::AlarmDay}};
    for (const auto& [name, member] : alarms)
      for (int i = 0; i < 3; ++i)
        f.emplace_back(QStringLiteral("%1(%2).Value").arg(QLatin1String(name)).arg(i),
                       [member, i](const StationSettings& s) { return (s.decision.*member)[i].ticked; });
    // The finished list is moved into the static, so the loops above run only on the first call to
    // boxFields.
    return f;
  }();
  return fields;
}

// Builds from the model alone, with default runtime inputs. Fields that come from those inputs
// (Fahrenheit, decimal, AlarmWindowON) therefore keep their defaults in every test that uses this
// helper.
StationSettings built(const SettingsModel& model) { return stationSettingsFromModel(model, StationRuntimeInputs{}); }

TEST(StationSettingsFromModel, EveryNumberArrivesInItsOwnField) {
  SettingsModel model;
  // Values start at 3 and step by 2: 3, 5, 7 and so on up to 89 across the 44 places. A field
  // wired to a neighbouring place would therefore read a different number from the one expected.
  double v = 3;
  for (const auto& [target, field] : numberFields()) {
    const int n = model.indexOf(QString::fromLatin1(target));
    ASSERT_GE(n, 0) << target;
    ASSERT_TRUE(model.setValue(n, v)) << target;  // every value differs from the others
    v += 2;
  }
  const StationSettings s = built(model);
  // The expectation is what the model holds for the place after setValue, not the v that was
  // written, so each field is checked against the model's own value.
  for (const auto& [target, field] : numberFields())
    EXPECT_EQ(field(s), model.number(QString::fromLatin1(target))) << target;
  EXPECT_EQ(s.StatsUniverse, 5);  // the default, within 1..23
  // A value above the range arrives as the top of the range, so 40 is read back as 23.
  model.setValue(QStringLiteral("StatsUniverse"), 40);
  EXPECT_EQ(built(model).StatsUniverse, 23);
}

// One box ticked at a time: only its own field is true (and, for an unsafe
// level 2, the level 3 the model's rule ticks with it).
TEST(StationSettingsFromModel, EveryBoxArrivesInItsOwnField) {
  SettingsModel model;
  // ASSERT inside the lambda is allowed because the lambda returns void. A failure ends the
  // lambda, not the test.
  auto clearAll = [&] {
    for (const auto& [target, field] : boxFields()) ASSERT_TRUE(model.setValue(target, 0)) << target.toStdString();
  };
  // Every box starts clear, so the one ticked in each round is the only ticked box the model's
  // rules did not add.
  clearAll();
  for (const auto& [target, field] : boxFields()) {
    SCOPED_TRACE(target.toStdString());
    model.setValue(target, 1);
    const StationSettings s = built(model);
    // Only a level 2 check box, place index (1), brings level 3 with it. For "CheckRain(1).Value"
    // the expected ticked set is that box plus "CheckRain(2).Value". A level 3 box ticks nothing
    // else.
    const bool impliesLevel3 = target.startsWith(QLatin1String("Check")) && target.contains(QLatin1String("(1)"));
    for (const auto& [other, otherField] : boxFields()) {
      const bool ticked = other == target || (impliesLevel3 && other == QString(target).replace(QLatin1String("(1)"), QLatin1String("(2)")));
      // Two checks per box: model.whole shows what the model holds after its rule ran, and
      // otherField shows what the built settings carry. A box set by the model's rule must reach
      // the settings too.
      EXPECT_EQ(model.whole(other) == 1, ticked) << other.toStdString();
      EXPECT_EQ(otherField(s), ticked) << other.toStdString();
    }
    model.setValue(target, 2);  // greyed counts as clear
    EXPECT_FALSE(field(built(model)));
    // Clearing everything again also clears a level 3 box added by the rule, so the next round
    // starts with no box ticked.
    clearAll();
  }
}

// Each caption and each sound tag is set to the text of its own place, for example
// "ColorRain(1).Caption". A field filled from the wrong place shows in the failure which place it
// came from.
TEST(StationSettingsFromModel, EveryCaptionAndSoundArrivesInItsOwnField) {
  SettingsModel model;
  const std::pair<const char*, LevelCaptions MeasureSettings::*> captions[] = {
      {"ColorCloud", &MeasureSettings::ColorCloud}, {"ColorRain", &MeasureSettings::ColorRain},
      {"ColorDay", &MeasureSettings::ColorDay},     {"ColorWind", &MeasureSettings::ColorWind},
      {"ColorHumidity", &MeasureSettings::ColorHumidity}, {"ColorPressure", &MeasureSettings::ColorPressure}};
  const std::pair<const char*, AlarmBoxes SafetyInputs::*> sounds[] = {
      {"AlarmCloud", &SafetyInputs::AlarmCloud}, {"AlarmRain", &SafetyInputs::AlarmRain},
      {"AlarmWind", &SafetyInputs::AlarmWind},   {"AlarmDay", &SafetyInputs::AlarmDay}};
  // Builds a place such as "AlarmWind(2).Tag" from a name, an index and a property.
  auto place = [](const char* name, int i, const char* property) {
    return QStringLiteral("%1(%2).%3").arg(QLatin1String(name)).arg(i).arg(QLatin1String(property));
  };
  for (const auto& [name, member] : captions)
    for (int i = 0; i < 3; ++i) model.setValue(place(name, i, "Caption"), place(name, i, "Caption"));
  for (const auto& [name, member] : sounds)
    for (int i = 0; i < 3; ++i) model.setValue(place(name, i, "Tag"), place(name, i, "Tag"));
  const StationSettings s = built(model);
  for (const auto& [name, member] : captions)
    for (int i = 0; i < 3; ++i) EXPECT_EQ((s.measure.*member)[i], place(name, i, "Caption"));
  for (const auto& [name, member] : sounds)
    for (int i = 0; i < 3; ++i) EXPECT_EQ((s.decision.*member)[i].tag, place(name, i, "Tag"));
}

// The scripts' files and folders and the communication alarm's sound, each
// from its own place.
TEST(StationSettingsFromModel, TheScriptsAndTheCommunicationAlarmArriveInTheirOwnFields) {
  SettingsModel model;
  // The two files come from .Text places and the two folders from .Caption places. Each is set to
  // its own place name so that a swap between file and folder, or between SAFE and UNSAFE, shows.
  const std::pair<const char*, QString SafetyScriptSettings::*> scripts[] = {
      {"ScriptFileUNSAFE.Text", &SafetyScriptSettings::fileUnsafe},
      {"ScriptPathUNSAFE.Caption", &SafetyScriptSettings::folderUnsafe},
      {"ScriptFileSAFE.Text", &SafetyScriptSettings::fileSafe},
      {"ScriptPathSAFE.Caption", &SafetyScriptSettings::folderSafe}};
  for (const auto& [target, member] : scripts) ASSERT_TRUE(model.setValue(QString::fromLatin1(target), QString::fromLatin1(target))) << target;
  // The communication alarm has a single .Tag place with no index, unlike the per-level alarms.
  ASSERT_TRUE(model.setValue(QStringLiteral("AlarmCom.Tag"), QStringLiteral("AlarmCom.Tag")));
  const StationSettings s = built(model);
  for (const auto& [target, member] : scripts) EXPECT_EQ(s.scripts.*member, QString::fromLatin1(target)) << target;
  EXPECT_EQ(s.AlarmComSound, QStringLiteral("AlarmCom.Tag"));
}

TEST(StationSettingsFromModel, RolesUnitsAndRelayComeFromTheirOptions) {
  SettingsModel model;
  // The default model gives a MASTER that drives the relay and reads in Celsius.
  StationSettings s = built(model);
  EXPECT_TRUE(s.MasterRole);
  EXPECT_FALSE(s.RemoteRole);
  EXPECT_TRUE(s.decision.masterRole);
  EXPECT_TRUE(s.decision.relayEnabled);
  EXPECT_EQ(s.measure.UnitTempStr, QStringLiteral("C"));
  // The index 0 and index 1 options are alternatives, so both are written to leave the model with
  // one choice per group. SWRole(0) is cleared in the same step, and after the rebuild the relay
  // is no longer enabled.
  model.setValue(QStringLiteral("NBRole(0).Value"), false);
  model.setValue(QStringLiteral("NBRole(1).Value"), true);
  model.setValue(QStringLiteral("SWRole(0).Value"), false);
  model.setValue(QStringLiteral("UnitsTemp(0).Value"), false);
  model.setValue(QStringLiteral("UnitsTemp(1).Value"), true);
  s = built(model);
  EXPECT_FALSE(s.MasterRole);
  EXPECT_TRUE(s.RemoteRole);
  EXPECT_FALSE(s.decision.masterRole);
  EXPECT_FALSE(s.decision.relayEnabled);
  // UnitTempStr in the measure settings follows the model's UnitsTemp option here. The Fahrenheit
  // flag, by contrast, comes from the runtime inputs, as the next test shows.
  EXPECT_EQ(s.measure.UnitTempStr, QStringLiteral("F"));
}

TEST(StationSettingsFromModel, TheWindowsStateComesFromTheRuntimeInputs) {
  SettingsModel model;
  StationRuntimeInputs r;
  r.UnitTempStr = QStringLiteral("F");
  r.decimal = QLatin1Char(',');
  r.AlarmWindowON = true;
  model.setValue(QStringLiteral("UnknowCloudGT.Value"), 27);
  // The runtime inputs set the temperature unit, the decimal sign and the alarm window's state.
  // The model supplies the Unknown cloud threshold, which also becomes CloudLimit[2].
  const StationSettings s = stationSettingsFromModel(model, r);
  EXPECT_TRUE(s.Fahrenheit);
  EXPECT_EQ(s.measure.decimal, QLatin1Char(','));
  EXPECT_TRUE(s.decision.AlarmWindowON);
  EXPECT_EQ(s.measure.CloudLimit[2], 27);
}

// The offsets, each where the conversions take it off: the ambient offset
// from the sensor's body temperature, the infrared one from the sky.
TEST(StationSettingsFromModel, TheOffsetsAreTakenOffWhereTheConversionsUseThem) {
  SettingsModel model;
  model.setValue(QStringLiteral("AmbTempOffset.Value"), 2);
  model.setValue(QStringLiteral("IRTempOffset.Value"), 1.5);
  // CloudTempFactor is cleared before the build, so no other setting from it enters the expected
  // differences below.
  model.setValue(QStringLiteral("CloudTempFactor"), false);
  const StationSettings s = built(model);
  Station st;
  vyk::test::presetMeasureUnit(st.unit);
  st.unit.RHTempValid = false;  // ambient from the infrared sensor's body
  // Each cycle is fed, then the supply voltage is updated, then the readings are converted. The
  // expectations read the state left by the second cycle.
  for (int i = 0; i < 2; ++i) {
    vyk::test::feedMeasureCycle(st.unit, vyk::test::MeasureCycle{});
    st.UpdateSupplyVoltage(s);
    st.convertReadings(s);
  }
  // With RHTempValid cleared, both the cloud temperature and the ambient one come from the body
  // reading, each with the 2 degree offset taken off: 10 - 2 = 8. The sky reading loses only the
  // infrared offset: -25 - 1.5 = -26.5.
  EXPECT_DOUBLE_EQ(st.readings.Value_CloudTemp, 10 - 2);
  EXPECT_DOUBLE_EQ(st.readings.Value_Temp, 10 - 2);
  EXPECT_DOUBLE_EQ(st.readings.Value_CloudRaw, -25 - 1.5);
}

}  // namespace

// The settings a cycle reads are built once and again after every change of
// the model or of the runtime inputs, never left stale.
TEST(StationSettingsCache, BuiltOnceUntilTheModelOrTheRuntimeInputsChange) {
  SettingsModel model;
  // builds() counts how many times the cache has built the settings, so the test can tell a
  // rebuild from a reuse.
  StationSettingsCache cache(model);
  const StationRuntimeInputs runtime;
  cache.settings(runtime);
  cache.settings(runtime);
  // Two asks with an unchanged model and unchanged runtime inputs give a single build.
  EXPECT_EQ(cache.builds(), 1);

  struct Change {
    const char* target;
    QVariant value;
    std::function<QVariant(const StationSettings&)> read;
  };
  const Change changes[] = {
      {"CloudLimit(1).Value", -7.5, [](const StationSettings& s) { return QVariant(s.measure.CloudLimit[1]); }},
      {"RainLimit(0).Value", 123.0, [](const StationSettings& s) { return QVariant(s.measure.RainLimit[0]); }},
      {"SafeDelayVal.Value", 77.0, [](const StationSettings& s) { return QVariant(s.decision.SafeDelayVal); }},
      {"CheckRain(2).Value", 0, [](const StationSettings& s) { return QVariant(s.decision.CheckRain[2] ? 1 : 0); }},
      {"ColorDay(1).Caption", QStringLiteral("Dusky"), [](const StationSettings& s) { return QVariant(s.measure.ColorDay[1]); }},
  };
  qint64 builds = cache.builds();
  for (const Change& c : changes) {
    // Each new value first differs from the current one, so an unchanged field cannot pass the
    // later check by chance. The cases cover a number, a check box and a caption.
    ASSERT_NE(c.read(cache.settings(runtime)), c.value) << c.target;
    ASSERT_TRUE(model.setValue(QLatin1String(c.target), c.value)) << c.target;
    EXPECT_EQ(c.read(cache.settings(runtime)), c.value) << c.target << " reaches the next ask";
    // Exactly one rebuild follows each change: the ask before the change reused the earlier build.
    EXPECT_EQ(cache.builds(), ++builds) << c.target;
  }

  StationRuntimeInputs other = runtime;
  other.UnitTempStr = QStringLiteral("F");
  other.decimal = QLatin1Char(',');
  // Changing only the runtime inputs, with the model untouched, also triggers a rebuild, and the
  // new unit and decimal sign appear in the result.
  const StationSettings& s = cache.settings(other);
  EXPECT_TRUE(s.Fahrenheit);
  EXPECT_EQ(s.measure.decimal, QLatin1Char(','));
  EXPECT_EQ(cache.builds(), ++builds);
}

// A box ticked through the model between two cycles decides the second.
TEST(StationSettingsCache, ASettingChangedBetweenCyclesDecidesTheNextCycle) {
  SettingsModel model;
  ASSERT_TRUE(model.setValue(QStringLiteral("CheckRain(2).Value"), 0));
  // A SAFE delay of 0 keeps a waiting period from entering the decision. Heavy rain's box starts
  // unticked.
  ASSERT_TRUE(model.setValue(QStringLiteral("SafeDelayVal.Value"), 0.0));
  StationSettingsCache cache(model);
  const StationRuntimeInputs runtime;
  Station st;
  st.run.IsRunning = true;
  double nowMs = 1'000'000;
  auto now = [&] { return SafetyTime{nowMs, QDateTime(QDate(2024, 3, 5), QTime(22, 0)).addMSecs(qint64(nowMs))}; };
  st.safety.resetForStart(now());
  ConditionLevels& c = st.conditions;
  // Every level is at its best except rain, which is at level 3, so rain's check box alone
  // decides.
  c.Vyk_CloudCondition = c.Vyk_WindCondition = c.Vyk_DayCondition = c.Vyk_HumidityCondition = c.Vyk_PressureCondition = 1;
  c.Vyk_RainCondition = 3;

  st.EvaluateSafety(cache.settings(runtime), now());
  ASSERT_FALSE(st.safety.Value_Unsafe) << "heavy rain is not unsafe while its box is unticked";
  ASSERT_TRUE(model.setValue(QStringLiteral("CheckRain(2).Value"), 1));
  nowMs += 10'000;
  // The clock moves on 10 s between the two decisions. With rain's level 3 box now ticked, the
  // rebuilt settings make this decision UNSAFE.
  st.EvaluateSafety(cache.settings(runtime), now());
  EXPECT_TRUE(st.safety.Value_Unsafe) << "the box ticked since the last cycle";
}

// CloudLimit(2) has no setting of its own: the station takes the cloud
// Unknown threshold, with no window, and follows each change of it.
TEST(StationSettingsFromModel, TheTopCloudThresholdFollowsTheUnknownCloudThreshold) {
  SettingsModel model;
  StationSettingsCache cache(model);
  // Before any change, the default Unknown cloud threshold of 30 is also the top cloud threshold.
  EXPECT_EQ(cache.settings({}).measure.CloudLimit[2], 30);  // the default
  // The values span 1 to 99. After each change both fields carry the same number, taken from the
  // one place.
  for (const double unknown : {1.0, 27.0, 86.0, 99.0}) {
    SCOPED_TRACE(unknown);
    ASSERT_TRUE(model.setValue(QStringLiteral("UnknowCloudGT.Value"), unknown));
    const StationSettings& s = cache.settings({});
    EXPECT_EQ(s.measure.CloudLimit[2], unknown);
    EXPECT_EQ(s.unknown.UnknowCloudGT, unknown);
  }
}

// The level names and colours of every magnitude, and the Unknown colour, as
// the settings hold them: a reader needs no window to describe a level.
TEST(LevelLook, NamesAndColoursOfEveryMagnitudeComeFromTheSettings) {
  // Every level of every magnitude gets a caption and a colour of its own: 18 places, n from 0 to
  // 17. The caption is "Level n" and the colour is 0x010101 * (n + 1), so n = 0 gives 0x010101 and
  // n = 17 gives 0x121212, all distinct.
  SettingsModel model;
  const std::pair<SafetyMagnitude, const char*> magnitudes[] = {
      {SafetyMagnitude::Cloud, "ColorCloud"}, {SafetyMagnitude::Rain, "ColorRain"},         {SafetyMagnitude::Wind, "ColorWind"},
      {SafetyMagnitude::Day, "ColorDay"},     {SafetyMagnitude::Humidity, "ColorHumidity"}, {SafetyMagnitude::Pressure, "ColorPressure"}};
  int n = 0;
  for (const auto& [magnitude, labels] : magnitudes)
    for (int i = 0; i < 3; ++i, ++n) {
      const QString at = QStringLiteral("%1(%2).").arg(QLatin1String(labels)).arg(i);
      ASSERT_TRUE(model.setValue(at + QStringLiteral("Caption"), QStringLiteral("Level %1").arg(n)));
      ASSERT_TRUE(model.setValue(at + QStringLiteral("BackColor"), 0x010101 * (n + 1)));
    }
  ASSERT_TRUE(model.setValue(QStringLiteral("LblUnknowColor(0).BackColor"), 0x123456));
  n = 0;
  for (const auto& [magnitude, labels] : magnitudes) {
    SCOPED_TRACE(labels);
    const LevelLook look = levelLook(model, magnitude);
    for (int i = 0; i < 3; ++i, ++n) {
      EXPECT_EQ(look.names[static_cast<size_t>(i)], QStringLiteral("Level %1").arg(n));
      EXPECT_EQ(look.colours[static_cast<size_t>(i)], 0x010101 * (n + 1));
    }
  }
  // The Unknown colour comes from its own BackColor place, set to a value none of the level
  // colours uses.
  EXPECT_EQ(unknownLevelColour(model), 0x123456);
}
