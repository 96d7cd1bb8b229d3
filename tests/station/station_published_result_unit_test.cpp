// The cycle's result taken field by field: every field of the published
// result comes from its own place in the station, the settings model, the
// cycle's settings or the runtime inputs. One table says where each field
// comes from; every source gets a value no other source has, so a copy that
// takes one source for another (humidity's safety value for pressure's, the
// rain level colours for the light ones) turns the test red. A second check
// makes sure no field of the result is left out of the table.

#include <gtest/gtest.h>

#include <QDate>
#include <QDateTime>
#include <QTime>
#include <QVector>
#include <array>
#include <cmath>
#include <cstddef>
#include <limits>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "outputs/output_format.h"
#include "outputs/output_snapshot.h"
#include "settings/settings_model.h"
#include "station/station.h"
#include "station/station_clock.h"
#include "station/station_outputs.h"
#include "station/station_screen.h"
#include "station/station_settings.h"

using namespace vyk;

namespace {

// What a result's field is taken from, for one run of the table: a fresh
// station and settings model, the cycle's settings and runtime inputs, and
// the time the result is taken at.
struct Sources {
  Station station;
  SettingsModel model;
  StationSettings settings = stationSettingsFromModel(model, StationRuntimeInputs{});
  OutputRuntimeInputs runtime;
  QDateTime now = QDateTime(QDate(2025, 11, 3), QTime(22, 0));
};

// A value as the table compares it: flags, numbers, texts and sample lists.
using Value = std::variant<bool, double, QString, QVector<double>>;

std::string describe(const Value& v) {
  std::ostringstream out;
  if (const bool* b = std::get_if<bool>(&v)) out << (*b ? "true" : "false");
  if (const double* d = std::get_if<double>(&v)) out << *d;
  if (const QString* s = std::get_if<QString>(&v)) out << '"' << s->toStdString() << '"';
  if (const QVector<double>* l = std::get_if<QVector<double>>(&v)) {
    out << '{';
    for (double x : *l) out << ' ' << x;
    out << " }";
  }
  return out.str();
}

// A result field (or a source) as a Value.
Value valueOf(bool b) { return b; }
Value valueOf(const QString& s) { return s; }
Value valueOf(QChar c) { return QString(c); }
Value valueOf(const QVector<double>& v) { return v; }
Value valueOf(OutputRole role) { return role == OutputRole::Remote; }
Value valueOf(const QDateTime& t) { return static_cast<double>(t.toMSecsSinceEpoch()); }
// An absent time is no number at all, so it equals nothing.
Value valueOf(const std::optional<double>& d) { return d.value_or(std::numeric_limits<double>::quiet_NaN()); }
template <class T>
  requires(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>)
Value valueOf(T n) {
  return static_cast<double>(n);
}

// Puts a value into a source of the station or of the runtime inputs.
template <class T>
void assign(T& target, const Value& v) {
  if constexpr (std::is_same_v<T, bool>)
    target = std::get<bool>(v);
  else if constexpr (std::is_arithmetic_v<T>)
    target = static_cast<T>(std::get<double>(v));
  else if constexpr (std::is_same_v<T, QString>)
    target = std::get<QString>(v);
}

// A setting's value as the result's field of that type takes it.
template <class Field>
Value settingAs(const SettingsModel& m, const char* target) {
  const QString t = QString::fromLatin1(target);
  if constexpr (std::is_same_v<Field, QString>)
    return m.text(t);
  else if constexpr (std::is_same_v<Field, double>)
    return m.number(t);
  else
    return static_cast<double>(m.whole(t));
}

void giveSetting(SettingsModel& m, const char* target, const Value& v) {
  const QString t = QString::fromLatin1(target);
  ASSERT_GE(m.indexOf(t), 0) << "no setting " << target;
  if (const QString* s = std::get_if<QString>(&v))
    ASSERT_TRUE(m.setValue(t, *s)) << target;
  else
    ASSERT_TRUE(m.setValue(t, std::get<double>(v))) << target;
}

// The bytes of the result a row reads.
struct Span {
  const char* begin = nullptr;
  std::size_t size = 0;
};
template <class T>
Span bytesOf(const T& field) {
  return {reinterpret_cast<const char*>(&field), sizeof field};
}

// How a row's source is given its value in each run of the table.
enum class Kind {
  Number,   // a number no other row has
  Text,     // a text no other row has
  Flag,     // true or false, a pattern over the runs no other flag has
  Small,    // a value from a short range (a level, a check box), one per run, from the row
  Samples,  // a list of samples no other row has
  Derived,  // nothing given: follows from what the other rows give
  Fixed,    // nothing given: the program's own constant
};

struct Row {
  using Give = void (*)(Sources&, const Value&);
  using Expected = Value (*)(Sources&);
  using Taken = Value (*)(const OutputSnapshot&);
  using Bytes = Span (*)(const OutputSnapshot&);
  Row(const char* f, const char* src, Kind k, Give g, Expected e, Taken t, Bytes b, std::array<int, 3> runs = {})
      : field(f), source(src), kind(k), give(g), expected(e), taken(t), bytes(b), small(runs) {}

  const char* field;   // the result's field
  const char* source;  // where its value comes from
  Kind kind;
  Give give;           // puts a value into the source; none for Derived and Fixed
  Expected expected;   // what the source holds once every row has given its value
  Taken taken;         // what the result's field holds
  Bytes bytes;         // the bytes of the result the field takes
  std::array<int, 3> small;  // Kind::Small: the value in each run
};

// The table's rows. A row names the result's field, its source, and how
// the source is given its value and read back.
//
// A field copied from a member of the station.
#define FROM_STATION(field, member, kind, ...)                                \
  Row {                                                                       \
    #field, "station." #member, Kind::kind,                                   \
        [](Sources& x, const Value& v) { assign(x.station.member, v); },      \
        [](Sources& x) { return valueOf(x.station.member); },                 \
        [](const OutputSnapshot& s) { return valueOf(s.field); },             \
        [](const OutputSnapshot& s) { return bytesOf(s.field); }, __VA_ARGS__ \
  }
// A field copied from the runtime inputs.
#define FROM_RUNTIME(field, member, kind)                                \
  Row {                                                                  \
    #field, "runtime." #member, Kind::kind,                              \
        [](Sources& x, const Value& v) { assign(x.runtime.member, v); }, \
        [](Sources& x) { return valueOf(x.runtime.member); },            \
        [](const OutputSnapshot& s) { return valueOf(s.field); },        \
        [](const OutputSnapshot& s) { return bytesOf(s.field); }         \
  }
// A field copied from the cycle's settings.
#define FROM_CYCLE_SETTINGS(field, member)                                \
  Row {                                                                   \
    #field, "settings." #member, Kind::Number,                            \
        [](Sources& x, const Value& v) { assign(x.settings.member, v); }, \
        [](Sources& x) { return valueOf(x.settings.member); },            \
        [](const OutputSnapshot& s) { return valueOf(s.field); },         \
        [](const OutputSnapshot& s) { return bytesOf(s.field); }          \
  }
// A field copied from a setting of the model, read as the field's type.
#define FROM_SETTING(field, target, kind, ...)                                                \
  Row {                                                                                       \
    #field, target, Kind::kind,                                                               \
        [](Sources& x, const Value& v) { giveSetting(x.model, target, v); },                  \
        [](Sources& x) {                                                                      \
          using Field = std::remove_cvref_t<decltype(std::declval<OutputSnapshot&>().field)>; \
          return settingAs<Field>(x.model, target);                                           \
        },                                                                                    \
        [](const OutputSnapshot& s) { return valueOf(s.field); },                             \
        [](const OutputSnapshot& s) { return bytesOf(s.field); }, __VA_ARGS__                 \
  }
// A field with its own rule: how its source is given a value and what the
// field must then hold.
#define OWN_RULE(field, source, kind, give, expected)             \
  Row {                                                           \
    #field, source, Kind::kind, give, expected,                   \
        [](const OutputSnapshot& s) { return valueOf(s.field); }, \
        [](const OutputSnapshot& s) { return bytesOf(s.field); }  \
  }
// A field of samples copied from a sample store of the unit's replies.
#define SAMPLES(field, store)                                                                  \
  Row {                                                                                        \
    #field, "station.unit.samples." #store " from slot 1", Kind::Samples,                      \
        [](Sources& x, const Value& v) { fillSlots(x.station.unit.samples.store.values, v); }, \
        [](Sources& x) { return fromSlot1(x.station.unit.samples.store.values); },             \
        [](const OutputSnapshot& s) { return valueOf(s.field); },                              \
        [](const OutputSnapshot& s) { return bytesOf(s.field); }                               \
  }

// Sample stores keep nothing in slot 0; the result takes slots 1 on.
void fillSlots(std::vector<double>& store, const Value& v) {
  const QVector<double>& samples = std::get<QVector<double>>(v);
  store.assign(1, -samples.front());  // slot 0: a value that must not be taken
  store.insert(store.end(), samples.begin(), samples.end());
}
Value fromSlot1(const std::vector<double>& store) { return QVector<double>(store.begin() + 1, store.end()); }

// The caption of a magnitude's level label for a level 1..3.
Value levelCaption(const SettingsModel& m, const char* labels, qint32 level) {
  return m.text(QStringLiteral("%1(%2).Caption").arg(QLatin1String(labels)).arg(level - 1));
}

// Where every field of the result comes from.
const std::vector<Row>& rows() {
  static const std::vector<Row> table = {
      OWN_RULE(Now, "the time the result is taken at", Number,
               [](Sources& x, const Value& v) { x.now = x.now.addSecs(static_cast<qint64>(std::get<double>(v))); },
               [](Sources& x) { return valueOf(x.now); }),
      OWN_RULE(Separators.Decimal, "runtime.Separators.Decimal", Text,
               [](Sources& x, const Value&) { x.runtime.Separators.Decimal = QLatin1Char(';'); },
               [](Sources& x) { return valueOf(x.runtime.Separators.Decimal); }),
      OWN_RULE(Separators.Date, "runtime.Separators.Date", Text,
               [](Sources& x, const Value&) { x.runtime.Separators.Date = QLatin1Char('#'); },
               [](Sources& x) { return valueOf(x.runtime.Separators.Date); }),
      OWN_RULE(Separators.Time, "runtime.Separators.Time", Text,
               [](Sources& x, const Value&) { x.runtime.Separators.Time = QLatin1Char('|'); },
               [](Sources& x) { return valueOf(x.runtime.Separators.Time); }),
      OWN_RULE(Role, "NBRole(1).Value (REMOTE selected)", Flag,
               [](Sources& x, const Value& v) {
                 const bool remote = std::get<bool>(v);
                 ASSERT_TRUE(x.model.setValue(QStringLiteral("NBRole(0).Value"), !remote));
                 ASSERT_TRUE(x.model.setValue(QStringLiteral("NBRole(1).Value"), remote));
               },
               [](Sources& x) { return Value(x.model.flag(QStringLiteral("NBRole(1).Value"))); }),

      FROM_STATION(Value_Cloud, readings.Value_Cloud, Number),
      FROM_STATION(Value_CloudRaw, readings.Value_CloudRaw, Number),
      FROM_STATION(Value_CloudTemp, readings.Value_CloudTemp, Number),
      FROM_STATION(Value_Temp, readings.Value_Temp, Number),
      FROM_STATION(Value_Rain, readings.Value_Rain, Number),
      FROM_STATION(Value_RainTemp, readings.Value_RainTemp, Number),
      FROM_STATION(Value_RainHeat, unit.Value_RainHeat, Number),
      FROM_STATION(Value_Day, readings.Value_Day, Number),
      FROM_STATION(Value_Wind, unit.Value_Wind, Number),
      FROM_STATION(Value_Gust, unit.Value_Gust, Number),
      FROM_STATION(Value_HumidityRel, unit.Value_HumidityRel, Number),
      FROM_STATION(Value_HumSensTemp, unit.Value_HumSensTemp, Number),
      FROM_STATION(Value_DewPointT, readings.Value_DewPointT, Number),
      FROM_STATION(Value_AbsPressure, unit.Value_AbsPressure, Number),
      FROM_STATION(Value_RelPressure, unit.Value_RelPressure, Number),
      FROM_STATION(Value_Cycle, readings.Value_Cycle, Number),
      FROM_STATION(Value_Switch, unit.Value_Switch, Number),
      FROM_STATION(Value_WindDir, readings.Value_WindDir, Number),
      FROM_STATION(SupplyVoltage, readings.SupplyVoltage, Number),
      FROM_STATION(IsWindPresent, unit.IsWindPresent, Flag),

      // The four levels that have a name in the result stay within 1..3.
      FROM_STATION(Vyk_CloudCondition, conditions.Vyk_CloudCondition, Small, {1, 2, 3}),
      FROM_STATION(Vyk_RainCondition, conditions.Vyk_RainCondition, Small, {2, 3, 1}),
      FROM_STATION(Vyk_DayCondition, conditions.Vyk_DayCondition, Small, {3, 1, 2}),
      FROM_STATION(Vyk_WindCondition, conditions.Vyk_WindCondition, Small, {1, 3, 2}),
      FROM_STATION(Vyk_HumidityCondition, conditions.Vyk_HumidityCondition, Number),
      FROM_STATION(Vyk_PressureCondition, conditions.Vyk_PressureCondition, Number),
      FROM_STATION(Vyk_CloudSafe, safety.Vyk_CloudSafe, Number),
      FROM_STATION(Vyk_RainSafe, safety.Vyk_RainSafe, Number),
      FROM_STATION(Vyk_DaySafe, safety.Vyk_DaySafe, Number),
      FROM_STATION(Vyk_WindSafe, safety.Vyk_WindSafe, Number),
      FROM_STATION(Vyk_HumiditySafe, safety.Vyk_HumiditySafe, Number),
      FROM_STATION(Vyk_PressureSafe, safety.Vyk_PressureSafe, Number),
      // The files take the decision through the gate: a running device's
      // SAFE with the station's evaluation behind it.
      OWN_RULE(Value_Unsafe, "the gate's reading of station.safety for the files", Flag,
               [](Sources& x, const Value& v) {
                 x.station.safety.Value_Unsafe = std::get<bool>(v);
                 x.station.safety.Backing = SafeBacking::Evaluation;
                 x.station.run.IsRunning = true;
               },
               [](Sources& x) { return valueOf(!safeGate(x.station.safety, x.station.run.IsRunning).filesSafe); }),
      // Good data (3) once the station has decided since its Start, none
      // (1000) before.
      OWN_RULE(SecondsSinceGoodData, "the station's SecondsSinceGoodData", Flag,
               [](Sources& x, const Value& v) { x.station.cycle.judgedSinceStart = std::get<bool>(v); },
               [](Sources& x) { return valueOf(x.station.SecondsSinceGoodData(x.settings, x.now.toMSecsSinceEpoch())); }),

      OWN_RULE(CloudConditionText, "ColorCloud(cloud level - 1).Caption", Derived, nullptr,
               [](Sources& x) { return levelCaption(x.model, "ColorCloud", x.station.conditions.Vyk_CloudCondition); }),
      OWN_RULE(RainConditionText, "ColorRain(rain level - 1).Caption", Derived, nullptr,
               [](Sources& x) { return levelCaption(x.model, "ColorRain", x.station.conditions.Vyk_RainCondition); }),
      OWN_RULE(DayConditionText, "ColorDay(light level - 1).Caption", Derived, nullptr,
               [](Sources& x) { return levelCaption(x.model, "ColorDay", x.station.conditions.Vyk_DayCondition); }),
      // The wind's level names reach the result only through its level text.
      OWN_RULE(WindConditionText, "ColorWind(wind level - 1).Caption", Text,
               [](Sources& x, const Value& v) {
                 for (int i = 0; i < 3; ++i)
                   ASSERT_TRUE(x.model.setValue(QStringLiteral("ColorWind(%1).Caption").arg(i),
                                                QStringLiteral("%1 %2").arg(std::get<QString>(v)).arg(i)));
               },
               [](Sources& x) { return levelCaption(x.model, "ColorWind", x.station.conditions.Vyk_WindCondition); }),

      FROM_STATION(LightIsFrequency, unit.LightIsFrequency, Flag),
      FROM_STATION(HumiditySensorState, unit.HumiditySensorState, Number),
      FROM_STATION(PressureSensorState, unit.PressureSensorState, Number),
      FROM_RUNTIME(UnitTempStr, UnitTempStr, Text),
      FROM_RUNTIME(UnitSpeedStr, UnitSpeedStr, Text),

      OWN_RULE(LblHeating, "the station's heater status text", Text,
               [](Sources& x, const Value& v) {
                 x.station.showHeaterStatus(std::get<QString>(v), x.station.heaterStatus().colour);
               },
               [](Sources& x) { return valueOf(x.station.heaterStatus().text); }),
      OWN_RULE(LblHeatingColour, "the station's heater status colour", Number,
               [](Sources& x, const Value& v) {
                 x.station.showHeaterStatus(x.station.heaterStatus().text, static_cast<qint32>(std::get<double>(v)));
               },
               [](Sources& x) { return valueOf(x.station.heaterStatus().colour); }),
      // The serial time-out count, as the text its label shows.
      Row{"LblRS232Errors", "station.counters.RS232ErrorTotal", Kind::Number,
          [](Sources& x, const Value& v) { assign(x.station.counters.RS232ErrorTotal, v); },
          [](Sources& x) { return valueOf(x.station.counters.RS232ErrorTotal); },
          [](const OutputSnapshot& s) {
            bool ok = false;
            const qint64 n = s.LblRS232Errors.toLongLong(&ok);
            return ok ? valueOf(n) : Value(s.LblRS232Errors);
          },
          [](const OutputSnapshot& s) { return bytesOf(s.LblRS232Errors); }},

      FROM_SETTING(CloudLevelNames[0], "ColorCloud(0).Caption", Text),
      FROM_SETTING(CloudLevelNames[1], "ColorCloud(1).Caption", Text),
      FROM_SETTING(CloudLevelNames[2], "ColorCloud(2).Caption", Text),
      FROM_SETTING(RainLevelNames[0], "ColorRain(0).Caption", Text),
      FROM_SETTING(RainLevelNames[1], "ColorRain(1).Caption", Text),
      FROM_SETTING(RainLevelNames[2], "ColorRain(2).Caption", Text),
      FROM_SETTING(DayLevelNames[0], "ColorDay(0).Caption", Text),
      FROM_SETTING(DayLevelNames[1], "ColorDay(1).Caption", Text),
      FROM_SETTING(DayLevelNames[2], "ColorDay(2).Caption", Text),
      FROM_SETTING(CloudLevelColours[0], "ColorCloud(0).BackColor", Number),
      FROM_SETTING(CloudLevelColours[1], "ColorCloud(1).BackColor", Number),
      FROM_SETTING(CloudLevelColours[2], "ColorCloud(2).BackColor", Number),
      FROM_SETTING(RainLevelColours[0], "ColorRain(0).BackColor", Number),
      FROM_SETTING(RainLevelColours[1], "ColorRain(1).BackColor", Number),
      FROM_SETTING(RainLevelColours[2], "ColorRain(2).BackColor", Number),
      FROM_SETTING(DayLevelColours[0], "ColorDay(0).BackColor", Number),
      FROM_SETTING(DayLevelColours[1], "ColorDay(1).BackColor", Number),
      FROM_SETTING(DayLevelColours[2], "ColorDay(2).BackColor", Number),

      FROM_STATION(SerialNo, unit.SerialNo, Text),
      FROM_STATION(FirmwareMajor, unit.FirmwareMajor, Number),
      FROM_STATION(FirmwareMinor, unit.FirmwareMinor, Number),
      FROM_STATION(FirmwarePatch, unit.FirmwarePatch, Number),
      OWN_RULE(ProgramMajor, "the program's version", Fixed, nullptr,
               [](Sources&) { return valueOf(VYK_VERSION_MAJOR); }),
      OWN_RULE(ProgramMinor, "the program's version", Fixed, nullptr,
               [](Sources&) { return valueOf(VYK_VERSION_MINOR); }),
      OWN_RULE(ProgramRevision, "the program's version", Fixed, nullptr,
               [](Sources&) { return valueOf(VYK_VERSION_REVISION); }),
      FROM_RUNTIME(COMPortText, COMPortText, Text),

      // The latest reading's time, a day number; the latest SAFE/UNSAFE
      // change's local time, as a day number.
      FROM_STATION(LastReading, run.LastReading, Number),
      OWN_RULE(LastSafetyChange, "station.safety.LastSafetyChange as a day number", Number,
               [](Sources& x, const Value& v) {
                 x.station.safety.LastSafetyChange =
                     QDateTime(QDate(2025, 10, 1), QTime(0, 0)).addSecs(60 * static_cast<qint64>(std::get<double>(v)));
               },
               [](Sources& x) { return valueOf(dayNumberOf(x.station.safety.LastSafetyChange)); }),

      SAMPLES(SkyIrSamples, SkyIR),
      SAMPLES(IrSensorSamples, SensorTemp),
      SAMPLES(LightSamples, Light),
      SAMPLES(SkyQualitySamples, SkyQuality),
      SAMPLES(RainTempSamples, RainTemp),
      SAMPLES(RainFreqSamples, RainFreq),
      SAMPLES(ReferenceSamples, Supply),
      Row{"WindAverageBuffer", "station.unit.WindAverageBuffer from slot 1", Kind::Samples,
          [](Sources& x, const Value& v) { fillSlots(x.station.unit.WindAverageBuffer, v); },
          [](Sources& x) { return fromSlot1(x.station.unit.WindAverageBuffer); },
          [](const OutputSnapshot& s) { return valueOf(s.WindAverageBuffer); },
          [](const OutputSnapshot& s) { return bytesOf(s.WindAverageBuffer); }},

      FROM_SETTING(CloudTempK[0], "CloudTempK1.Value", Number),
      FROM_SETTING(CloudTempK[1], "CloudTempK2.Value", Number),
      FROM_SETTING(CloudTempK[2], "CloudTempK3.Value", Number),
      FROM_SETTING(CloudTempK[3], "CloudTempK4.Value", Number),
      FROM_SETTING(CloudTempK[4], "CloudTempK5.Value", Number),
      FROM_SETTING(CloudTempK[5], "CloudTempK6.Value", Number),
      FROM_SETTING(CloudTempK[6], "CloudTempK7.Value", Number),
      FROM_SETTING(HeatTemp[0], "HeatTemp(0).Value", Number),
      FROM_SETTING(HeatTemp[1], "HeatTemp(1).Value", Number),
      FROM_SETTING(HeatDelta[0], "HeatDelta(0).Value", Number),
      FROM_SETTING(HeatDelta[1], "HeatDelta(1).Value", Number),
      FROM_SETTING(HeatImpTemp, "HeatImpTemp.Value", Number),
      FROM_SETTING(HeatImpDuration, "HeatImpDuration.Value", Number),
      FROM_SETTING(HeatImpCycle, "HeatImpCycle.Value", Number),
      FROM_SETTING(HeatMinValue, "HeatMinValue.Value", Number),
      FROM_SETTING(HeatOffValue, "HeatOffValue.Value", Number),
      FROM_SETTING(CloudLimit[0], "CloudLimit(0).Value", Number),
      FROM_SETTING(CloudLimit[1], "CloudLimit(1).Value", Number),
      // The third cloud threshold has no key of its own: the cycle's
      // settings hold it.
      FROM_CYCLE_SETTINGS(CloudLimit[2], measure.CloudLimit[2]),
      FROM_SETTING(RainLimit[0], "RainLimit(0).Value", Number),
      FROM_SETTING(RainLimit[1], "RainLimit(1).Value", Number),
      FROM_SETTING(RainLimit[2], "RainLimit(2).Value", Number),
      FROM_SETTING(DayLimit[0], "DayLimit(0).Value", Number),
      FROM_SETTING(DayLimit[1], "DayLimit(1).Value", Number),
      FROM_SETTING(DayLimit[2], "DayLimit(2).Value", Number),
      FROM_SETTING(WindLimit[0], "WindLimit(0).Value", Number),
      FROM_SETTING(WindLimit[1], "WindLimit(1).Value", Number),
      FROM_SETTING(WindLimit[2], "WindLimit(2).Value", Number),
      FROM_SETTING(HumidityLimit[0], "HumidityLimit(0).Value", Number),
      FROM_SETTING(HumidityLimit[1], "HumidityLimit(1).Value", Number),
      // Nor has the top humidity threshold: the runtime inputs bring it.
      FROM_RUNTIME(HumidityLimit[2], HumidityLimit2, Number),
      FROM_SETTING(PressureLimit[0], "PressureLimit(0).Value", Number),
      FROM_SETTING(PressureLimit[1], "PressureLimit(1).Value", Number),
      FROM_SETTING(PressureLimit[2], "PressureLimit(2).Value", Number),
      FROM_SETTING(UnknowCloudGT, "UnknowCloudGT.Value", Number),
      FROM_SETTING(UnknowRainLT, "UnknowRainLT.Value", Number),
      FROM_SETTING(UnknownDayGT, "UnknownDayGT.Value", Number),
      FROM_SETTING(UnKnownUnsafe, "UnKnownUnsafe.Value", Small, {2, 0, 1}),

      FROM_SETTING(PathNameCCDAP4, "LblPathNameCCDAP4.Caption", Text),
      FROM_SETTING(FileNameCCDAP4, "FileNameCCDAP4.Text", Text),
      // The network data file's folder of the role selected.
      OWN_RULE(LblNetPath, "NetPathMaster or NetPathRemote, by the role", Text,
               [](Sources& x, const Value& v) {
                 const QString folder = std::get<QString>(v);
                 ASSERT_TRUE(x.model.setValue(QStringLiteral("NetPathMaster"), folder + QStringLiteral(" MASTER")));
                 ASSERT_TRUE(x.model.setValue(QStringLiteral("NetPathRemote"), folder + QStringLiteral(" REMOTE")));
               },
               [](Sources& x) {
                 const bool remote = x.model.flag(QStringLiteral("NBRole(1).Value"));
                 const QString folder = remote ? QStringLiteral("NetPathRemote") : QStringLiteral("NetPathMaster");
                 return valueOf(x.model.text(folder));
               }),
      FROM_SETTING(LblNetFileName, "LblNetFileName.Caption", Text),
  };
  return table;
}
#undef FROM_STATION
#undef FROM_RUNTIME
#undef FROM_CYCLE_SETTINGS
#undef FROM_SETTING
#undef OWN_RULE
#undef SAMPLES

// The table is run this many times. Each run gives every Number, Text and
// Samples row a value no other row has; the Flag and Small rows, which have
// few values, get a pattern over the runs that no other row has.
constexpr int kRuns = 3;

// One run's values: what each row's source holds after every source was
// given its value, and what the result's field holds.
struct TableRun {
  std::vector<Value> expected;
  std::vector<Value> taken;
};

// The source is a setting that a numeric entry field shows.
bool shownInAField(const SettingsModel& model, const char* source) {
  const int index = model.indexOf(QString::fromLatin1(source));
  return index >= 0 && model.digits(index).has_value();
}

TableRun runTable(int run) {
  Sources x;
  int numbers = 0, fieldNumbers = 0, flags = 0, samples = 0;
  for (const Row& row : rows()) {
    Value v;
    switch (row.kind) {
      case Kind::Number:
        // Never a whole number, so that a copy through a whole number loses
        // something; sources that hold whole numbers keep 5, 7, 9 ... A
        // setting shown in a numeric field (the model holds it as the field
        // does, cut to its digits) gets one below 100 that every field holds
        // whole but for its decimals: 2.5, 4.5, 6.5 ... (whole: even).
        v = shownInAField(x.model, row.source) ? 2.5 + 2 * fieldNumbers++ : 5.25 + 2 * numbers++;
        break;
      case Kind::Text:
        v = QString::fromLatin1(row.field);
        break;
      case Kind::Flag:
        // Flag i reads i + 1 in binary over the runs: never all false nor
        // all true, and no two flags alike.
        v = (((flags++ + 1) >> run) & 1) != 0;
        break;
      case Kind::Small:
        v = static_cast<double>(row.small[static_cast<std::size_t>(run)]);
        break;
      case Kind::Samples: {
        const double first = 1000.5 + 10 * samples++;
        v = QVector<double>{first, first + 1, first + 2};
        break;
      }
      case Kind::Derived:
      case Kind::Fixed:
        break;
    }
    if (row.give) row.give(x, v);
  }
  StationScreen screen(x.station, x.model);
  const StationClock clock;
  const StationSettingsSource source(x.model, x.station, screen);
  StationOutputs outputs(x.station, x.model, source, screen, clock);
  const OutputSnapshot result = outputs.resultAt(x.now, x.settings, x.runtime);
  TableRun r;
  for (const Row& row : rows()) {
    r.expected.push_back(row.expected(x));
    r.taken.push_back(row.taken(result));
  }
  return r;
}

std::vector<TableRun> runAll() {
  std::vector<TableRun> runs;
  for (int run = 0; run < kRuns; ++run) runs.push_back(runTable(run));
  return runs;
}

TEST(PublishedResult, EveryFieldComesFromItsOwnSource) {
  const std::vector<TableRun> runs = runAll();
  const std::vector<Row>& table = rows();
  const OutputSnapshot untouched;

  // The table's own strength first: each source's values differ from every
  // other source's of the same kind in at least one run (else the two could
  // be swapped unseen) and from what an untouched result holds (else a
  // field left out of the copy would pass).
  for (std::size_t a = 0; a < table.size(); ++a) {
    if (table[a].kind == Kind::Fixed) continue;
    bool differsFromUntouched = false;
    for (const TableRun& r : runs) differsFromUntouched |= r.expected[a] != table[a].taken(untouched);
    EXPECT_TRUE(differsFromUntouched) << table[a].field << " is given what an untouched result holds";
    for (std::size_t b = a + 1; b < table.size(); ++b) {
      if (table[b].kind == Kind::Fixed || runs[0].expected[a].index() != runs[0].expected[b].index()) continue;
      bool differ = false;
      for (const TableRun& r : runs) differ |= r.expected[a] != r.expected[b];
      EXPECT_TRUE(differ) << table[a].field << " and " << table[b].field << " are given the same value in every run";
    }
  }

  for (int run = 0; run < kRuns; ++run) {
    SCOPED_TRACE(testing::Message() << "run " << run);
    const TableRun& r = runs[static_cast<std::size_t>(run)];
    for (std::size_t i = 0; i < table.size(); ++i)
      EXPECT_TRUE(r.taken[i] == r.expected[i])
          << table[i].field << " holds " << describe(r.taken[i]) << ", but its source " << table[i].source << " holds "
          << describe(r.expected[i]);
  }
}

// Every member of the result with its bytes. The binding names each member
// once, in the order of the struct; it does not compile once a member is
// added or removed, so a new field cannot be forgotten here, and the test
// below then asks for its row.
std::vector<std::pair<const char*, Span>> resultMembers(const OutputSnapshot& s) {
  const auto& [Now, Separators, Role, Value_Cloud, Value_CloudRaw, Value_CloudTemp, Value_Temp, Value_Rain,
               Value_RainTemp, Value_RainHeat, Value_Day, Value_Wind, Value_Gust, Value_HumidityRel, Value_HumSensTemp,
               Value_DewPointT, Value_AbsPressure, Value_RelPressure, Value_Cycle, Value_Switch, Value_WindDir,
               SupplyVoltage, IsWindPresent, Vyk_CloudCondition, Vyk_RainCondition, Vyk_DayCondition, Vyk_WindCondition,
               Vyk_HumidityCondition, Vyk_PressureCondition, Vyk_CloudSafe, Vyk_RainSafe, Vyk_DaySafe, Vyk_WindSafe,
               Vyk_HumiditySafe, Vyk_PressureSafe, Value_Unsafe, SecondsSinceGoodData, CloudConditionText,
               RainConditionText, DayConditionText, WindConditionText, LightIsFrequency, HumiditySensorState,
               PressureSensorState, UnitTempStr, UnitSpeedStr, LblHeating, LblHeatingColour, LblRS232Errors,
               CloudLevelNames, RainLevelNames, DayLevelNames, CloudLevelColours, RainLevelColours, DayLevelColours,
               SerialNo, FirmwareMajor, FirmwareMinor, FirmwarePatch, ProgramMajor, ProgramMinor, ProgramRevision,
               COMPortText, LastReading, LastSafetyChange, SkyIrSamples, IrSensorSamples, LightSamples,
               SkyQualitySamples, RainTempSamples, RainFreqSamples, ReferenceSamples, WindAverageBuffer, CloudTempK,
               HeatTemp, HeatDelta, HeatImpTemp, HeatImpDuration, HeatImpCycle, HeatMinValue, HeatOffValue, CloudLimit,
               RainLimit, DayLimit, WindLimit, HumidityLimit, PressureLimit, UnknowCloudGT, UnknowRainLT, UnknownDayGT,
               UnKnownUnsafe, PathNameCCDAP4, FileNameCCDAP4, LblNetPath, LblNetFileName] = s;
#define MEMBER(name) {#name, bytesOf(name)}
  return {MEMBER(Now), MEMBER(Separators), MEMBER(Role), MEMBER(Value_Cloud), MEMBER(Value_CloudRaw),
          MEMBER(Value_CloudTemp), MEMBER(Value_Temp), MEMBER(Value_Rain), MEMBER(Value_RainTemp),
          MEMBER(Value_RainHeat), MEMBER(Value_Day), MEMBER(Value_Wind), MEMBER(Value_Gust), MEMBER(Value_HumidityRel),
          MEMBER(Value_HumSensTemp), MEMBER(Value_DewPointT), MEMBER(Value_AbsPressure), MEMBER(Value_RelPressure),
          MEMBER(Value_Cycle), MEMBER(Value_Switch), MEMBER(Value_WindDir), MEMBER(SupplyVoltage),
          MEMBER(IsWindPresent), MEMBER(Vyk_CloudCondition), MEMBER(Vyk_RainCondition), MEMBER(Vyk_DayCondition),
          MEMBER(Vyk_WindCondition), MEMBER(Vyk_HumidityCondition), MEMBER(Vyk_PressureCondition),
          MEMBER(Vyk_CloudSafe), MEMBER(Vyk_RainSafe), MEMBER(Vyk_DaySafe), MEMBER(Vyk_WindSafe),
          MEMBER(Vyk_HumiditySafe), MEMBER(Vyk_PressureSafe), MEMBER(Value_Unsafe), MEMBER(SecondsSinceGoodData),
          MEMBER(CloudConditionText), MEMBER(RainConditionText), MEMBER(DayConditionText), MEMBER(WindConditionText),
          MEMBER(LightIsFrequency), MEMBER(HumiditySensorState), MEMBER(PressureSensorState), MEMBER(UnitTempStr),
          MEMBER(UnitSpeedStr), MEMBER(LblHeating), MEMBER(LblHeatingColour), MEMBER(LblRS232Errors),
          MEMBER(CloudLevelNames), MEMBER(RainLevelNames), MEMBER(DayLevelNames), MEMBER(CloudLevelColours),
          MEMBER(RainLevelColours), MEMBER(DayLevelColours), MEMBER(SerialNo), MEMBER(FirmwareMajor),
          MEMBER(FirmwareMinor), MEMBER(FirmwarePatch), MEMBER(ProgramMajor), MEMBER(ProgramMinor),
          MEMBER(ProgramRevision), MEMBER(COMPortText), MEMBER(LastReading), MEMBER(LastSafetyChange),
          MEMBER(SkyIrSamples), MEMBER(IrSensorSamples), MEMBER(LightSamples), MEMBER(SkyQualitySamples),
          MEMBER(RainTempSamples), MEMBER(RainFreqSamples), MEMBER(ReferenceSamples), MEMBER(WindAverageBuffer),
          MEMBER(CloudTempK), MEMBER(HeatTemp), MEMBER(HeatDelta), MEMBER(HeatImpTemp), MEMBER(HeatImpDuration),
          MEMBER(HeatImpCycle), MEMBER(HeatMinValue), MEMBER(HeatOffValue), MEMBER(CloudLimit), MEMBER(RainLimit),
          MEMBER(DayLimit), MEMBER(WindLimit), MEMBER(HumidityLimit), MEMBER(PressureLimit), MEMBER(UnknowCloudGT),
          MEMBER(UnknowRainLT), MEMBER(UnknownDayGT), MEMBER(UnKnownUnsafe), MEMBER(PathNameCCDAP4),
          MEMBER(FileNameCCDAP4), MEMBER(LblNetPath), MEMBER(LblNetFileName)};
#undef MEMBER
}

// Every byte of every member is read by exactly one row: no field (nor an
// element of an array field) is left out, and none has two sources.
TEST(PublishedResult, TheTableHasOneRowForEveryFieldOfTheResult) {
  const OutputSnapshot s;
  std::vector<Span> read;
  for (const Row& row : rows()) read.push_back(row.bytes(s));
  std::vector<int> readers(sizeof s, 0);
  const char* base = reinterpret_cast<const char*>(&s);
  for (const Span& span : read)
    for (std::size_t i = 0; i < span.size; ++i) ++readers[static_cast<std::size_t>(span.begin - base) + i];

  for (const auto& [name, member] : resultMembers(s)) {
    const std::size_t at = static_cast<std::size_t>(member.begin - base);
    int unread = 0, twice = 0;
    for (std::size_t i = at; i < at + member.size; ++i) {
      unread += readers[i] == 0;
      twice += readers[i] > 1;
    }
    EXPECT_EQ(unread, 0) << name << ": " << unread << " of its " << member.size << " bytes have no row";
    EXPECT_EQ(twice, 0) << name << ": " << twice << " of its bytes have more than one row";
  }
}

}  // namespace
