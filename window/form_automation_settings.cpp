// The setting members of Nimbrel: numeric fields, check boxes, colour labels,
// captions and texts of the main window. Each member is named in the row of
// the setting it reaches (settings/setting_rows.def), with the way it reads
// and writes the row's control. A write goes through the control, so the
// control's change or click handler runs as on the user's entry; the checks
// made when the user leaves a field do not run.

#include <QLineEdit>
#include <cstdio>
#include <tuple>

#include "window/form_automation.h"
#include "automation/member_values.h"
#include "base/helpers.h"
#include "window/vyk_get_number.h"
#include "window/vyk_nimbrel_form.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/setting_controls.h"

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

// The alarm pictures follow the sound; a level without a sound never stays
// switched on.
void followSound(VykNimbrelForm& f, TaggedCheckBox* box) {
  const bool sound = !box->Tag.isEmpty();
  f.SetAlarmIcons(box, sound);
  if (!sound) setCheckBoxValue(box, 0);
}

// ---- The ways a member reads and writes its row's control ----------------
// `control` returns the row's control for a window.

template <typename Control>
void bindNumber(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet, [control](VykNimbrelForm& f, Arguments&) { return numberRead(control(f)); });
  bindWindow(d, form, name, K::PropertyPut, [control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    control(f)->setValue(a[0].i4());
    return kNothing;
  });
}

// The read alone, as a method; the optional argument is not used.
template <typename Control>
void bindNumberMethod(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::Method, [control](VykNimbrelForm& f, Arguments&) { return numberRead(control(f)); });
}

template <typename Control>
void bindCheck(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(CheckBoxValue(control(f))); });
  bindWindow(d, form, name, K::PropertyPut,
             [control](VykNimbrelForm& f, Arguments& a) { return checkWrite(control(f), a[0]); });
}

template <typename Control>
void bindColour(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet, [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    return Variant::fromI4(qint32(backColourRef(control(f))));
  });
  bindWindow(d, form, name, K::PropertyPut,
             [control](VykNimbrelForm& f, Arguments& a) { return colourWrite(control(f), a[0].i4()); });
}

template <typename Control>
void bindCaption(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(control(f)->text()); });
  bindWindow(d, form, name, K::PropertyPut, [control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    control(f)->setText(a[0].bstr());
    return kNothing;
  });
}

// A folder caption (record folder, image folder): any folder the client
// names is taken (only the same user reaches the bus), an empty one is not.
template <typename Control>
void bindFolder(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(control(f)->text()); });
  bindWindow(d, form, name, K::PropertyPut, [control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    if (a[0].bstr().isEmpty())
      return DispatchError::classic(380, QStringLiteral("Invalid property value: the folder is empty"));
    control(f)->setText(a[0].bstr());
    return kNothing;
  });
}

// The record file name: a plain name in the record folder, never a path.
template <typename Control>
void bindPlainFileName(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(control(f)->text()); });
  bindWindow(d, form, name, K::PropertyPut, [control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    if (const std::optional<QString> problem = plainFileNameProblem(a[0].bstr()))
      return DispatchError::classic(380, QStringLiteral("Invalid property value: %1").arg(*problem));
    control(f)->setText(a[0].bstr());
    return kNothing;
  });
}

// The sky correction switch: the flag, then the window follows it.
template <typename Control>
void bindTempFactorSwitch(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBool(control(f)); });
  bindWindow(d, form, name, K::PropertyPut, [control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const bool on = a[0].boolValue() != 0;
    control(f) = on;
    f.CloudTempSet(on);
    return kNothing;
  });
}

// The temperature graph's axis limits: whole numbers at the interface, the
// window keeps doubles (a unit switch may leave a fraction). The method
// reads; its argument is not used.
template <typename Control>
void bindAxisLimit(MemberDispatcher& d, const FormGetter& form, const char* property, const char* method, Control control) {
  auto read = [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    const Result<qint32> v = roundToI4(control(f));
    if (!v) return v.error();
    return Variant::fromI4(v.value());
  };
  bindWindow(d, form, property, K::PropertyGet, read);
  bindWindow(d, form, method, K::Method, read);
  bindWindow(d, form, property, K::PropertyPut, [control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    control(f) = a[0].i4();
    return kNothing;
  });
}

// A level's alarm state and its sound.
template <typename Control>
void bindAlarm(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(CheckBoxValue(control(f))); });
  bindWindow(d, form, name, K::PropertyPut, [control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const Result<Variant> written = checkWrite(control(f), a[0]);
    if (!written) return written;
    followSound(f, control(f));
    return kNothing;
  });
}

template <typename Control>
void bindSound(MemberDispatcher& d, const FormGetter& form, const char* name, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(control(f)->Tag); });
  bindWindow(d, form, name, K::PropertyPut, [control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    control(f)->Tag = a[0].bstr();
    followSound(f, control(f));
    return kNothing;
  });
}

// An unsafe-level box of a magnitude's three.
template <typename Control, typename Boxes>
void bindUnsafeLevel(MemberDispatcher& d, const FormGetter& form, const char* name, Control control, Boxes boxes) {
  bindWindow(d, form, name, K::PropertyGet,
             [control](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(CheckBoxValue(control(f))); });
  bindWindow(d, form, name, K::PropertyPut, [control, boxes](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const Result<Variant> written = checkWrite(control(f), a[0]);
    if (!written) return written;
    // An unsafe level 2 makes level 3 unsafe too (a greyed box counts as clear).
    CheckTriple& triple = boxes(f);
    if (CheckBoxValue(triple[1]) == 1 && CheckBoxValue(triple[2]) != 1) setCheckBoxValue(triple[2], 1);
    return kNothing;
  });
}

// A threshold member writes its fields in the order given (a coupled pair
// writes both, each running its change handler) and reads the first. An
// Unknown limit (whole) is a whole number, rounded on reading.
template <typename... Fields>
void bindThreshold(MemberDispatcher& d, const FormGetter& form, const char* name, bool whole, Fields... fields) {
  const auto first = std::get<0>(std::tuple<Fields...>(fields...));
  bindWindow(d, form, name, K::PropertyGet, [whole, first](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    if (whole) return numberRead(first(f));
    return Variant::fromR8(first(f)->Value());
  });
  bindWindow(d, form, name, K::PropertyPut, [whole, fields...](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const double v = whole ? double(a[0].i4()) : a[0].r8();
    (fields(f)->setValue(v), ...);
    return kNothing;
  });
}

}  // namespace

void bindSettingMembers(MemberDispatcher& d, const FormGetter& form) {
#define MEMBERS(...) __VA_OPT__((__VA_ARGS__);)
#define VYK_SETTING_FIELD(expression) [](VykNimbrelForm& f) -> decltype(auto) { return (expression); }
#define AsNumber(name) bindNumber(d, form, name, control)
#define AsNumberMethod(name) bindNumberMethod(d, form, name, control)
#define AsCheck(name) bindCheck(d, form, name, control)
#define AsColour(name) bindColour(d, form, name, control)
#define AsCaption(name) bindCaption(d, form, name, control)
#define AsFolder(name) bindFolder(d, form, name, control)
#define AsPlainFileName(name) bindPlainFileName(d, form, name, control)
#define AsThreshold(name, ...) bindThreshold(d, form, name, false, control __VA_OPT__(, VYK_SETTING_FIELD(__VA_ARGS__)))
#define AsWholeThreshold(name, ...) bindThreshold(d, form, name, true, control __VA_OPT__(, VYK_SETTING_FIELD(__VA_ARGS__)))
#define AsUnsafeLevel(name, boxes) bindUnsafeLevel(d, form, name, control, VYK_SETTING_FIELD(boxes))
#define AsAlarm(name) bindAlarm(d, form, name, control)
#define AsSound(name) bindSound(d, form, name, control)
#define AsAxisLimit(property, method) bindAxisLimit(d, form, property, method, control)
#define AsTempFactorSwitch(name) bindTempFactorSwitch(d, form, name, control)
#define VYK_SETTING(section, key, kind, defaultValue, target, modifiers, control_, members, resetGroup, snapshot) \
  {                                                                                                              \
    [[maybe_unused]] constexpr auto control = []([[maybe_unused]] VykNimbrelForm& f) -> decltype(auto) { return (control_); }; \
    members                                                                                                      \
  }
#include "settings/setting_rows.def"
#undef VYK_SETTING
#undef MEMBERS
#undef VYK_SETTING_FIELD
#undef AsNumber
#undef AsNumberMethod
#undef AsCheck
#undef AsColour
#undef AsCaption
#undef AsFolder
#undef AsPlainFileName
#undef AsThreshold
#undef AsWholeThreshold
#undef AsUnsafeLevel
#undef AsAlarm
#undef AsSound
#undef AsAxisLimit
#undef AsTempFactorSwitch

  // CloudLimit(2) has no key of its own (it follows the cloud Unknown
  // limit), so its member has no row: it writes the threshold, then the
  // Unknown limit, and reads the threshold.
  bindThreshold(d, form, "ThreshTempVCloudy", false, [](VykNimbrelForm& f) { return f.limits->CloudLimit[2]; },
                [](VykNimbrelForm& f) { return f.limits->UnknowCloudGT; });
}

}  // namespace vyk::automation
