// The setting members of Nimbrel: numeric fields, check boxes, colour labels,
// captions and texts of the main window, each family a table of rows bound
// through a handful of accessors. A write goes through the control, so the
// control's change or click handler runs as on the user's entry; the checks
// made when the user leaves a field do not run.

#include <QLineEdit>
#include <cstdio>

#include "window/form_automation.h"
#include "automation/member_values.h"
#include "base/helpers.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk::automation {
namespace {

using K = MemberKind;
using Action = std::function<Result<Variant>(VykNimbrelForm& form, Arguments& args)>;
const Variant kNothing;

DispatchError windowClosed() {
  return DispatchError::classic(91, QStringLiteral("Object variable not set: the main window is closed"));
}

void bindWindow(MemberDispatcher& d, const FormGetter& form, const char* name, MemberKind kind, Action action) {
  const bool known = d.bind(QString::fromLatin1(name), kind, [form, action](const MemberEntry&, Arguments& args) -> Result<Variant> {
    VykNimbrelForm* f = form();
    if (!f) return windowClosed();
    return action(*f, args);
  });
  if (!known) std::fprintf(stderr, "Vyk_Nimbrel: automation: no member %s in the table\n", name);
}

// ---- Accessors: how a family reads and writes its kind of control ----------

// A numeric field: the read rounds the value to a whole number (halves to
// even); the write hands the number to the field, whose change handler sees
// it as written before the field applies its digit limits (a number too long
// for the field becomes the largest one that fits).
Result<Variant> numberRead(const VykGetNumber* field) {
  const Result<qint32> v = roundToI4(field->Value());
  if (!v) return v.error();
  return Variant::fromI4(v.value());
}

// A check box: 0 clear, 1 ticked, 2 greyed. Setting a new state runs the
// box's click handler.
Result<Variant> checkWrite(QCheckBox* box, const Variant& value) {
  const Result<int> state = checkBoxStateOf(value);
  if (!state) return state.error();
  setCheckBoxValue(box, state.value());
  return kNothing;
}

// A colour label: its back colour as 0x00BBGGRR. Anything outside 0..0xFFFFFF
// is refused, so that no later read of the colour as "#RRGGBB" can fail.
Result<Variant> colourWrite(QLabel* label, qint32 colour) {
  if (colour < 0 || colour > 0xFFFFFF)
    return DispatchError::classic(
        380, QStringLiteral("Invalid property value: a colour is 0 to &HFFFFFF, not %1").arg(colour));
  setBackColourRef(label, ColourRef(colour));
  return kNothing;
}

using NumberOf = VykGetNumber* (*)(VykNimbrelForm&);
using CheckOf = QCheckBox* (*)(VykNimbrelForm&);
using LabelOf = QLabel* (*)(VykNimbrelForm&);

struct NumberRow {
  const char* name;
  NumberOf field;
};
struct CheckRow {
  const char* name;
  CheckOf box;
};
struct LabelRow {
  const char* name;
  LabelOf label;
};

void bindNumbers(MemberDispatcher& d, const FormGetter& form, std::span<const NumberRow> rows) {
  for (const NumberRow& row : rows) {
    const NumberOf field = row.field;
    bindWindow(d, form, row.name, K::PropertyGet, [field](VykNimbrelForm& f, Arguments&) { return numberRead(field(f)); });
    bindWindow(d, form, row.name, K::PropertyPut, [field](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
      field(f)->setValue(a[0].i4());
      return kNothing;
    });
  }
}

void bindChecks(MemberDispatcher& d, const FormGetter& form, std::span<const CheckRow> rows) {
  for (const CheckRow& row : rows) {
    const CheckOf box = row.box;
    bindWindow(d, form, row.name, K::PropertyGet,
               [box](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(CheckBoxValue(box(f))); });
    bindWindow(d, form, row.name, K::PropertyPut,
               [box](VykNimbrelForm& f, Arguments& a) { return checkWrite(box(f), a[0]); });
  }
}

void bindColour(MemberDispatcher& d, const FormGetter& form, const char* name, LabelOf label) {
  bindWindow(d, form, name, K::PropertyGet, [label](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    return Variant::fromI4(qint32(backColourRef(label(f))));
  });
  bindWindow(d, form, name, K::PropertyPut, [label](VykNimbrelForm& f, Arguments& a) { return colourWrite(label(f), a[0].i4()); });
}

void bindColours(MemberDispatcher& d, const FormGetter& form, std::span<const LabelRow> rows) {
  for (const LabelRow& row : rows) bindColour(d, form, row.name, row.label);
}

// A folder caption (record folder, image folder): any folder the client
// names is taken (only the same user reaches the bus), an empty one is not.
void bindFolders(MemberDispatcher& d, const FormGetter& form, std::span<const LabelRow> rows) {
  for (const LabelRow& row : rows) {
    const LabelOf label = row.label;
    bindWindow(d, form, row.name, K::PropertyGet,
               [label](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(label(f)->text()); });
    bindWindow(d, form, row.name, K::PropertyPut, [label](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
      if (a[0].bstr().isEmpty())
        return DispatchError::classic(380, QStringLiteral("Invalid property value: the folder is empty"));
      label(f)->setText(a[0].bstr());
      return kNothing;
    });
  }
}

// ---- Graphs -------------------------------------------------------------------

const NumberRow kGraphNumbers[] = {
    {"GraphFrequency", [](VykNimbrelForm& f) { return f.GraphFreq; }},
    {"GraphNoOfPoints", [](VykNimbrelForm& f) { return f.GraphNoPoints; }},
    {"GraphPoints", [](VykNimbrelForm& f) { return f.GraphNoPoints; }},
};
const CheckRow kGraphChecks[] = {
    {"GraphGenerateCloud", [](VykNimbrelForm& f) { return f.GraphCloudGenerate; }},
    {"GraphCreateImageCloud", [](VykNimbrelForm& f) { return f.GraphCloudImage; }},
    {"GraphGenerateRain", [](VykNimbrelForm& f) { return f.GraphRainGenerate; }},
    {"GraphCreateImageRain", [](VykNimbrelForm& f) { return f.GraphRainImage; }},
    {"GraphGenerateBrightness", [](VykNimbrelForm& f) { return f.GraphDayGenerate; }},
    {"GraphCreateImageBrightness", [](VykNimbrelForm& f) { return f.GraphDayImage; }},
    {"GraphGenerateTemp", [](VykNimbrelForm& f) { return f.GraphTempGenerate; }},
    {"GraphCreateImageTemp", [](VykNimbrelForm& f) { return f.GraphTempImage; }},
};
const LabelRow kGraphColours[] = {
    {"GraphLabelColorCloud", [](VykNimbrelForm& f) { return f.GraphColorCloud[0]; }},
    {"GraphGraphColorCloud", [](VykNimbrelForm& f) { return f.GraphColorCloud[1]; }},
    {"GraphLabelColorRain", [](VykNimbrelForm& f) { return f.GraphColorRain[0]; }},
    {"GraphGraphColorRain", [](VykNimbrelForm& f) { return f.GraphColorRain[1]; }},
    {"GraphLabelColorBrightness", [](VykNimbrelForm& f) { return f.GraphColorDay[0]; }},
    {"GraphGraphColorBrightness", [](VykNimbrelForm& f) { return f.GraphColorDay[1]; }},
    {"GraphLabelColorTemp", [](VykNimbrelForm& f) { return f.GraphColorTemp[0]; }},
    {"GraphGraphColorTemp", [](VykNimbrelForm& f) { return f.GraphColorTemp[1]; }},
    {"GraphBackColorTemp", [](VykNimbrelForm& f) { return f.GraphColorTemp[2]; }},
};
const LabelRow kGraphFolders[] = {
    {"GraphImagePath", [](VykNimbrelForm& f) { return f.GraphImagePath; }},
};

// The temperature graph's axis limits: whole numbers at the interface, the
// window keeps doubles (a unit switch may leave a fraction).
using LimitOf = double& (*)(VykNimbrelForm&);
struct LimitRow {
  const char* property;
  const char* method;
  LimitOf limit;
};
const LimitRow kGraphLimits[] = {
    {"GraphMaxTempTemp", "GraphTemperatureMax", [](VykNimbrelForm& f) -> double& { return f.exchange.GraphTempMax; }},
    {"GraphMinTempTemp", "GraphTemperatureMin", [](VykNimbrelForm& f) -> double& { return f.exchange.GraphTempMin; }},
};

void bindGraphs(MemberDispatcher& d, const FormGetter& form) {
  bindNumbers(d, form, kGraphNumbers);
  bindChecks(d, form, kGraphChecks);
  bindColours(d, form, kGraphColours);
  bindFolders(d, form, kGraphFolders);
  for (const LimitRow& row : kGraphLimits) {
    const LimitOf limit = row.limit;
    auto read = [limit](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
      const Result<qint32> v = roundToI4(limit(f));
      if (!v) return v.error();
      return Variant::fromI4(v.value());
    };
    bindWindow(d, form, row.property, K::PropertyGet, read);
    bindWindow(d, form, row.method, K::Method, read);  // the argument is not used
    bindWindow(d, form, row.property, K::PropertyPut, [limit](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
      limit(f) = a[0].i4();
      return kNothing;
    });
  }
  // The read period and the point interval without the flash; the optional
  // argument is not used.
  bindWindow(d, form, "GetGraphCycle", K::Method, [](VykNimbrelForm& f, Arguments&) { return numberRead(f.RefreshPeriod); });
  bindWindow(d, form, "GetGraphFreq", K::Method, [](VykNimbrelForm& f, Arguments&) { return numberRead(f.GraphFreq); });
}

// ---- Sky correction, Unknown counts, record file, read period, heater -----

const NumberRow kDeviceNumbers[] = {
    {"TempFactorK1", [](VykNimbrelForm& f) { return f.CloudTempK1; }},
    {"TempFactorK2", [](VykNimbrelForm& f) { return f.CloudTempK2; }},
    {"TempFactorK3", [](VykNimbrelForm& f) { return f.CloudTempK3; }},
    {"TempFactorK4", [](VykNimbrelForm& f) { return f.CloudTempK4; }},
    {"TempFactorK5", [](VykNimbrelForm& f) { return f.CloudTempK5; }},
    {"TempFactorK6", [](VykNimbrelForm& f) { return f.CloudTempK6; }},
    {"TempFactorK7", [](VykNimbrelForm& f) { return f.CloudTempK7; }},
    {"NoConsecutiveUnknownReads", [](VykNimbrelForm& f) { return f.UnknownNoReading; }},
    {"NoConsecutiveRS232Errors", [](VykNimbrelForm& f) { return f.UnknownRS232NoError; }},
    {"FileSaveFrequency", [](VykNimbrelForm& f) { return f.SaveFreq; }},
    {"ReadCycle", [](VykNimbrelForm& f) { return f.RefreshPeriod; }},
    {"HeaterTempLow", [](VykNimbrelForm& f) { return f.HeatTemp[0]; }},
    {"HeaterTempHigh", [](VykNimbrelForm& f) { return f.HeatTemp[1]; }},
    {"HeaterDeltaLow", [](VykNimbrelForm& f) { return f.HeatDelta[0]; }},
    {"HeaterDeltaHigh", [](VykNimbrelForm& f) { return f.HeatDelta[1]; }},
    {"HeaterImpTemp", [](VykNimbrelForm& f) { return f.HeatImpTemp; }},
    {"HeaterImpDuration", [](VykNimbrelForm& f) { return f.HeatImpDuration; }},
    {"HeaterImpCycle", [](VykNimbrelForm& f) { return f.HeatImpCycle; }},
};
const CheckRow kDeviceChecks[] = {
    {"AlarmSuspendSound", [](VykNimbrelForm& f) { return f.SuspendSoundAlarm; }},
};
const LabelRow kDeviceFolders[] = {
    {"filePath", [](VykNimbrelForm& f) { return f.LblPathName; }},
};

void bindDeviceSettings(MemberDispatcher& d, const FormGetter& form) {
  bindNumbers(d, form, kDeviceNumbers);
  bindChecks(d, form, kDeviceChecks);
  bindFolders(d, form, kDeviceFolders);
  bindWindow(d, form, "TempFactorON", K::PropertyGet,
             [](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBool(f.station.run.CloudTempFactor); });
  bindWindow(d, form, "TempFactorON", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const bool on = a[0].boolValue() != 0;
    f.station.run.CloudTempFactor = on;
    f.CloudTempSet(on);
    return kNothing;
  });
  // The record file name: a plain name in the record folder, never a path.
  bindWindow(d, form, "FileName", K::PropertyGet,
             [](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(f.FileName->text()); });
  bindWindow(d, form, "FileName", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    if (const std::optional<QString> problem = plainFileNameProblem(a[0].bstr()))
      return DispatchError::classic(380, QStringLiteral("Invalid property value: %1").arg(*problem));
    f.FileName->setText(a[0].bstr());
    return kNothing;
  });
}

// ---- Alarms, sounds and unsafe levels ------------------------------------------

// One level of a magnitude: its box in a triple.
using AlarmOf = TaggedCheckBox* (*)(VykNimbrelForm&);
using LevelsOf = CheckTriple& (*)(VykNimbrelForm&);
struct AlarmRow {
  const char* alarm;
  const char* sound;
  AlarmOf box;
};
struct UnsafeRow {
  const char* name;
  LevelsOf boxes;
  int level;  // 0, 1, 2
};

const AlarmRow kAlarms[] = {
    {"AlarmClear", "SoundClear", [](VykNimbrelForm& f) { return f.AlarmCloud[0]; }},
    {"AlarmCloudy", "SoundCloudy", [](VykNimbrelForm& f) { return f.AlarmCloud[1]; }},
    {"AlarmOvercast", "SoundOvercast", [](VykNimbrelForm& f) { return f.AlarmCloud[2]; }},
    {"AlarmDry", "SoundDry", [](VykNimbrelForm& f) { return f.AlarmRain[0]; }},
    {"AlarmWet", "SoundWet", [](VykNimbrelForm& f) { return f.AlarmRain[1]; }},
    {"AlarmRain", "SoundRain", [](VykNimbrelForm& f) { return f.AlarmRain[2]; }},
    {"AlarmDark", "SoundDark", [](VykNimbrelForm& f) { return f.AlarmDay[0]; }},
    {"AlarmLight", "SoundLight", [](VykNimbrelForm& f) { return f.AlarmDay[1]; }},
    {"AlarmVLight", "SoundVLight", [](VykNimbrelForm& f) { return f.AlarmDay[2]; }},
};

constexpr LevelsOf kCloudLevels = [](VykNimbrelForm& f) -> CheckTriple& { return f.CheckCloud; };
constexpr LevelsOf kRainLevels = [](VykNimbrelForm& f) -> CheckTriple& { return f.CheckRain; };
constexpr LevelsOf kDayLevels = [](VykNimbrelForm& f) -> CheckTriple& { return f.CheckDay; };
constexpr LevelsOf kWindLevels = [](VykNimbrelForm& f) -> CheckTriple& { return f.CheckWind; };
const UnsafeRow kUnsafeLevels[] = {
    {"SafeClear", kCloudLevels, 0},    {"SafeCloudy", kCloudLevels, 1},    {"SafeOvercast", kCloudLevels, 2},
    {"SafeDry", kRainLevels, 0},       {"SafeWet", kRainLevels, 1},        {"SafeRain", kRainLevels, 2},
    {"SafeDark", kDayLevels, 0},       {"SafeLight", kDayLevels, 1},       {"SafeVLight", kDayLevels, 2},
    {"SafeWindCalm", kWindLevels, 0},  {"SafeWindWindy", kWindLevels, 1},  {"SafeWindVWindy", kWindLevels, 2},
};

// The alarm pictures follow the sound; a level without a sound never stays
// switched on.
void followSound(VykNimbrelForm& f, TaggedCheckBox* box) {
  const bool sound = !box->Tag.isEmpty();
  f.SetAlarmIcons(box, sound);
  if (!sound) setCheckBoxValue(box, 0);
}

void bindAlarms(MemberDispatcher& d, const FormGetter& form) {
  for (const AlarmRow& row : kAlarms) {
    const AlarmOf box = row.box;
    bindWindow(d, form, row.alarm, K::PropertyGet,
               [box](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(CheckBoxValue(box(f))); });
    bindWindow(d, form, row.alarm, K::PropertyPut, [box](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
      const Result<Variant> written = checkWrite(box(f), a[0]);
      if (!written) return written;
      followSound(f, box(f));
      return kNothing;
    });
    bindWindow(d, form, row.sound, K::PropertyGet,
               [box](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(box(f)->Tag); });
    bindWindow(d, form, row.sound, K::PropertyPut, [box](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
      box(f)->Tag = a[0].bstr();
      followSound(f, box(f));
      return kNothing;
    });
  }
  for (const UnsafeRow& row : kUnsafeLevels) {
    const LevelsOf boxes = row.boxes;
    const int level = row.level;
    bindWindow(d, form, row.name, K::PropertyGet, [boxes, level](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
      return Variant::fromI4(CheckBoxValue(boxes(f)[size_t(level)]));
    });
    bindWindow(d, form, row.name, K::PropertyPut, [boxes, level](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
      CheckTriple& triple = boxes(f);
      const Result<Variant> written = checkWrite(triple[size_t(level)], a[0]);
      if (!written) return written;
      // An unsafe level 2 makes level 3 unsafe too (a greyed box counts as clear).
      if (CheckBoxValue(triple[1]) == 1 && CheckBoxValue(triple[2]) != 1) setCheckBoxValue(triple[2], 1);
      return kNothing;
    });
  }
}

// ---- Thresholds, Unknown limits, level colours and descriptions -----------

// A threshold member writes its fields in the order given (a coupled pair
// writes both, each running its change handler) and reads the first.
using FieldOf = VykGetNumber* (*)(VykNimbrelForm&);
struct ThresholdRow {
  const char* name;
  bool whole;  // an Unknown limit: a whole number, rounded on reading
  std::array<FieldOf, 2> fields;
};
constexpr FieldOf kCloudGT = [](VykNimbrelForm& f) { return f.UnknowCloudGT; };
constexpr FieldOf kRainLT = [](VykNimbrelForm& f) { return f.UnknowRainLT; };
constexpr FieldOf kCloud2 = [](VykNimbrelForm& f) { return f.CloudLimit[2]; };
constexpr FieldOf kRain2 = [](VykNimbrelForm& f) { return f.RainLimit[2]; };
const ThresholdRow kThresholds[] = {
    {"ThreshBrightnessDark", false, {[](VykNimbrelForm& f) { return f.DayLimit[0]; }}},
    {"ThreshBrightnessLigth", false, {[](VykNimbrelForm& f) { return f.DayLimit[1]; }}},
    {"ThreshBrightnessVLigth", false, {[](VykNimbrelForm& f) { return f.DayLimit[2]; }}},
    {"BrightnessUnknowConditionValue", true, {[](VykNimbrelForm& f) { return f.UnknownDayGT; }}},
    {"ThreshRainDry", false, {[](VykNimbrelForm& f) { return f.RainLimit[0]; }}},
    {"ThreshRainWet", false, {[](VykNimbrelForm& f) { return f.RainLimit[1]; }}},
    {"ThreshRainRain", false, {kRain2, kRainLT}},
    {"RainUnknowConditionValue", true, {kRainLT, kRain2}},
    {"ThreshTempClear", false, {[](VykNimbrelForm& f) { return f.CloudLimit[0]; }}},
    {"ThreshTempCloudy", false, {[](VykNimbrelForm& f) { return f.CloudLimit[1]; }}},
    {"ThreshTempVCloudy", false, {kCloud2, kCloudGT}},
    {"CloudUnknowConditionValue", true, {kCloudGT, kCloud2}},
    {"ThreshWindCalm", false, {[](VykNimbrelForm& f) { return f.WindLimit[0]; }}},
    {"ThreshWindWindy", false, {[](VykNimbrelForm& f) { return f.WindLimit[1]; }}},
    {"ThreshWindVWindy", false, {[](VykNimbrelForm& f) { return f.WindLimit[2]; }}},
};

struct LevelRow {
  const char* colour;
  const char* description;
  LabelOf label;
};
const LevelRow kLevels[] = {
    {"ColorClear", "DescriptionClear", [](VykNimbrelForm& f) { return f.ColorCloud[0]; }},
    {"ColorCloudy", "DescriptionCloudy", [](VykNimbrelForm& f) { return f.ColorCloud[1]; }},
    {"ColorVCloudy", "DescriptionVCloudy", [](VykNimbrelForm& f) { return f.ColorCloud[2]; }},
    {"ColorDry", "DescriptionDry", [](VykNimbrelForm& f) { return f.ColorRain[0]; }},
    {"ColorWet", "DescriptionWet", [](VykNimbrelForm& f) { return f.ColorRain[1]; }},
    {"ColorRain", "DescriptionRain", [](VykNimbrelForm& f) { return f.ColorRain[2]; }},
    {"ColorDark", "DescriptionDark", [](VykNimbrelForm& f) { return f.ColorDay[0]; }},
    {"ColorLight", "DescriptionLight", [](VykNimbrelForm& f) { return f.ColorDay[1]; }},
    {"ColorVLight", "DescriptionVLight", [](VykNimbrelForm& f) { return f.ColorDay[2]; }},
    {"ColorCalm", "DescWindCalm", [](VykNimbrelForm& f) { return f.ColorWind[0]; }},
    {"ColorWindy", "DescWindWindy", [](VykNimbrelForm& f) { return f.ColorWind[1]; }},
    {"ColorVWindy", "DescWindVWindy", [](VykNimbrelForm& f) { return f.ColorWind[2]; }},
};

void bindThresholds(MemberDispatcher& d, const FormGetter& form) {
  for (const ThresholdRow& row : kThresholds) {
    const ThresholdRow r = row;
    bindWindow(d, form, r.name, K::PropertyGet, [r](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
      if (r.whole) return numberRead(r.fields[0](f));
      return Variant::fromR8(r.fields[0](f)->Value());
    });
    bindWindow(d, form, r.name, K::PropertyPut, [r](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
      const double v = r.whole ? double(a[0].i4()) : a[0].r8();
      for (const FieldOf field : r.fields)
        if (field) field(f)->setValue(v);
      return kNothing;
    });
  }
  for (const LevelRow& row : kLevels) {
    const LabelOf label = row.label;
    bindColour(d, form, row.colour, label);
    bindWindow(d, form, row.description, K::PropertyGet,
               [label](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(label(f)->text()); });
    bindWindow(d, form, row.description, K::PropertyPut, [label](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
      label(f)->setText(a[0].bstr());
      return kNothing;
    });
  }
}

}  // namespace

void bindSettingMembers(MemberDispatcher& d, const FormGetter& form) {
  bindThresholds(d, form);
  bindAlarms(d, form);
  bindDeviceSettings(d, form);
  bindGraphs(d, form);
}

}  // namespace vyk::automation
