#include "window/form_automation.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <atomic>
#include <cstdio>
#include <optional>

#include "automation/async_properties.h"
#include "automation/bus_server.h"
#include "automation/bus_service_file.h"
#include "automation/member_values.h"
#include "automation/object_safety.h"
#include "outputs/graph_scale.h"
#include "outputs/graph_store.h"
#include "platform/settings_tree.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "station/safety_alarms.h"
#include "window/vyk_nimbrel_form.h"
#include <QLineEdit>
#include <tuple>
#include "window/setting_controls.h"
#include "settings/settings_model.h"

namespace vyk::automation {
namespace {

constexpr ColourRef kFlashColour = 0x80FFFF;
constexpr int kTwipsPerPixel = 15;
using K = MemberKind;
using Action = std::function<Result<Variant>(VykNimbrelForm& form, Arguments& args)>;

DispatchError windowGone() {
  return DispatchError::classic(91, QStringLiteral("Object variable not set: the main window is closed"));
}

// Binds an action that needs the window; a missing window is a failure.
void bindForm(MemberDispatcher& d, const FormGetter& form, const char* name, MemberKind kind, Action action) {
  const bool known = d.bind(QString::fromLatin1(name), kind, [form, action](const MemberEntry&, Arguments& args) -> Result<Variant> {
    VykNimbrelForm* f = form();
    if (!f) return windowGone();
    return action(*f, args);
  });
  if (!known) std::fprintf(stderr, "Vyk_Nimbrel: automation: no member %s in the table\n", name);
}

// A read of a value of the window.
template <typename Read>
void bindRead(MemberDispatcher& d, const FormGetter& form, const char* name, MemberKind kind, Read read) {
  bindForm(d, form, name, kind, [read](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return read(f); });
}

Variant text(const QString& s) { return Variant::fromBStr(s); }
Variant real(double v) { return Variant::fromR8(v); }
Variant whole(qint32 v) { return Variant::fromI4(v); }
Variant boolean(bool v) { return Variant::fromBool(v); }
const Variant kNothing;

// A client takes the SAFE/UNSAFE decision (true) or gives it back; the
// record file tells which client did. `holder` is the object that calls (0:
// none): the hold belongs to the object that last took it and ends when that
// object goes (VykNimbrelForm::ClientHolderGone).
void clientTakesDecision(VykNimbrelForm& f, bool take, const QString& label, quint64 holder = 0) {
  f.HasControl(take, label, holder);
  f.Record_ClientDecisionInfo(take ? QStringLiteral("Automation client holds the SAFE/UNSAFE decision: %1").arg(label)
                                   : QStringLiteral("Automation client gave the SAFE/UNSAFE decision back: %1").arg(label));
}

// The prologue of every member: the flash its entry asks for.
void flashFor(const FormGetter& form, const MemberEntry& entry) {
  if (entry.flash != FlashRule::Flash && entry.flash != FlashRule::FlashPeriod) return;
  if (VykNimbrelForm* f = form()) f->BlinkLEDCOM(kFlashColour, entry.flash == FlashRule::FlashPeriod);
}

// Selects an option (its click handler runs on the change); selecting the
// one already selected changes nothing.
void selectOption(QRadioButton* option) {
  if (option && !option->isChecked()) option->setChecked(true);
}

void bindCommandAndState(MemberDispatcher& d, const FormGetter& form, quint64 holder) {
  // Sibling switch: the only member that reaches no window.
  d.bind(QStringLiteral("Vyk_UseClimadesk"), K::Method, [](const MemberEntry&, Arguments&) -> Result<Variant> {
    const platform::SettingsTree tree(QStringLiteral("Vyk_Climadesk"));
    return text(tree.value(QStringLiteral("Setup"), QStringLiteral("Emulator")).value_or(QStringLiteral("0")));
  });
  bindRead(d, form, "Vyk_SafeDelayValue", K::PropertyGet, [](VykNimbrelForm& f) -> Result<Variant> {
    const Result<qint32> v = roundToI4(f.unsafe->SafeDelayVal->Value());
    if (!v) return v.error();
    return whole(v.value());
  });
  bindForm(d, form, "Vyk_SafeDelayValue", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.unsafe->SafeDelayVal->setValue(a[0].i4());
    return kNothing;
  });
  bindRead(d, form, "Vyk_SafeDelayMsg", K::PropertyGet, [](VykNimbrelForm& f) {
    return text(safeDelayMessage(f.runFrame->SafeDelayMsg->text(), f.statusLines->StatusBar->text(), f.statusLines->StatusBar2->text()));
  });
  bindRead(d, form, "Vyk_SafeDelayWait", K::PropertyGet,
           [](VykNimbrelForm& f) { return whole(static_cast<qint32>(f.alarms().decision().SafeDelayWait)); });
  // The cloud, rain, light and temperature graph stores: indices and copies.
  static constexpr GraphKind kStores[] = {GraphKind::Cloud, GraphKind::Rain, GraphKind::Day, GraphKind::Temp};
  bindForm(d, form, "Vyk_GraphArrayFirstElem", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    std::array<qint32, 4> first{};
    for (size_t i = 0; i < 4; ++i) first[i] = f.station.graphStore(kStores[i]).first();
    return whole(graphArrayIndex(a[0].i4(), first));
  });
  bindForm(d, form, "Vyk_GraphArrayLastElem", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    std::array<qint32, 4> last{};
    for (size_t i = 0; i < 4; ++i) last[i] = f.station.graphStore(kStores[i]).last();
    return whole(graphArrayIndex(a[0].i4(), last));
  });
  const char* copies[] = {"Vyk_GraphArrayCloud", "Vyk_GraphArrayRain", "Vyk_GraphArrayDay", "Vyk_GraphArrayTemp"};
  for (size_t i = 0; i < 4; ++i) {
    const GraphKind kind = kStores[i];
    bindRead(d, form, copies[i], K::Method, [kind](VykNimbrelForm& f) {
      const GraphStore& store = f.station.graphStore(kind);
      // Times as the cycle's reading time was held: a date in the MASTER role.
      const TimeStampKind timeKind = f.setupNetwork->NBRole[0]->isChecked() ? TimeStampKind::Date : TimeStampKind::DayNumber;
      std::vector<GraphStorePoint> points;
      for (int column = 1; column <= store.capacity(); ++column)
        if (store.hasPoint(column))
          points.push_back({column, lastReadingValue(store.timeAt(column), timeKind), store.valueAt(column)});
      return Variant::fromArray(graphStoreCopy(store.capacity(), points));
    });
  }

  bindForm(d, form, "Vyk_AlarmStart", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.AlarmStart(a[0].bstr());
    return kNothing;
  });
  bindForm(d, form, "Vyk_AlarmStop", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.AlarmStop();
    return kNothing;
  });
  bindRead(d, form, "Vyk_CloudAlarmDelay", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.Vyk_CloudAlarmDelay()); });
  bindForm(d, form, "Vyk_CloudAlarmDelay", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.setVyk_CloudAlarmDelay(a[0].i4());
    return kNothing;
  });
  bindRead(d, form, "Vyk_DeviceRole", K::PropertyGet, [](VykNimbrelForm& f) {
    return text(f.setupNetwork->NBRole[0]->isChecked() ? QStringLiteral("MASTER") : QStringLiteral("REMOTE"));
  });
  bindRead(d, form, "Vyk_DeviceSwitchCtrl", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.unsafe->SWRole[0]->isChecked()); });
  // The write's sense is the reverse of the read's: true hands the relay to
  // the client ("Disabled"). Only the MASTER switches.
  bindForm(d, form, "Vyk_DeviceSwitchCtrl", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    if (f.setupNetwork->NBRole[0]->isChecked()) selectOption(f.unsafe->SWRole[a[0].boolValue() != 0 ? 1 : 0]);
    return kNothing;
  });
  bindRead(d, form, "Vyk_IsWindPresent", K::Method, [](VykNimbrelForm& f) { return boolean(f.unit().IsWindPresent); });
  // Taking or giving back the decision is written to the record file, so an
  // operator can see later who decided.
  bindForm(d, form, "Vyk_LocalControl", K::Method, [holder](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    clientTakesDecision(f, a[0].boolValue() != 0, a[1].bstr(), holder);
    return kNothing;
  });
  bindForm(d, form, "Vyk_SetSwitch", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.SetSwitch(a[0].i4());
    return kNothing;
  });

  // Units. Vyk_SpeedUnits goes through UnitSpeed (and flashes only there).
  bindRead(d, form, "UnitSpeed", K::PropertyGet, [](VykNimbrelForm& f) {
    std::array<bool, 4> selected{};
    for (int i = 0; i < 4; ++i) selected[i] = f.setupDevice->UnitsSpeed[i]->isChecked();
    return text(speedUnitRead(selected));
  });
  bindForm(d, form, "UnitSpeed", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    if (const auto option = speedUnitOption(a[0].bstr())) selectOption(f.setupDevice->UnitsSpeed[*option]);
    return kNothing;
  });
  MemberDispatcher* self = &d;
  const qint32 unitSpeedId = d.table().dispIdOf(u"UnitSpeed").value();
  d.bind(QStringLiteral("Vyk_SpeedUnits"), K::PropertyGet, [self, unitSpeedId](const MemberEntry&, Arguments&) {
    return self->Invoke(unitSpeedId, invoke_flags::PropertyGet, {});
  });
  d.bind(QStringLiteral("Vyk_SpeedUnits"), K::PropertyPut, [self, unitSpeedId](const MemberEntry&, Arguments& a) {
    return self->Invoke(unitSpeedId, invoke_flags::PropertyPut, {a[0]});
  });
  bindRead(d, form, "Vyk_TemperatureUnits", K::PropertyGet, [](VykNimbrelForm& f) {
    return text(temperatureUnitRead(f.setupDevice->UnitsTemp[0]->isChecked(), f.setupDevice->UnitsTemp[1]->isChecked()));
  });
  bindForm(d, form, "Vyk_TemperatureUnits", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    if (const auto option = temperatureUnitOption(a[0].bstr())) selectOption(f.setupDevice->UnitsTemp[*option]);
    return kNothing;
  });

  bindRead(d, form, "Vyk_XFERFileErr", K::Method, [](VykNimbrelForm& f) { return boolean(f.station.run.XFERFileErr); });
  bindForm(d, form, "RecordStart", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.Record_Start(a[0].boolValue() != 0);
    return kNothing;
  });
  bindForm(d, form, "RecordSetMode", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    setCheckBoxValue(f.setupNetwork->LastReadOnly, a[0].boolValue() != 0 ? 1 : 0);
    return kNothing;
  });
  bindForm(d, form, "RecordStop", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.Record_Stop();
    return kNothing;
  });
  bindForm(d, form, "SetUnSafe", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const bool unsafe = a[0].boolValue() != 0;
    f.SetUnSafe(unsafe);
    f.Record_ClientDecisionInfo(QStringLiteral("Automation client set %1%2")
                                    .arg(unsafe ? QStringLiteral("UNSAFE") : QStringLiteral("SAFE"),
                                         f.alarms().decision().LocalControl ? QString()
                                                                         : QStringLiteral(" (replaced by the next decision)")));
    return kNothing;
  });
  bindRead(d, form, "DeviceIsRunning", K::Method, [](VykNimbrelForm& f) { return boolean(f.station.run.IsRunning); });

  bindForm(d, form, "WindowNormal", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.showNormal();
    f.show();
    return kNothing;
  });
  bindForm(d, form, "WindowMinimize", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.showMinimized();
    return kNothing;
  });
  bindRead(d, form, "WindowLeft", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.x() * kTwipsPerPixel); });
  bindRead(d, form, "WindowTop", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.y() * kTwipsPerPixel); });
  bindForm(d, form, "WindowLeft", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.move(qRound(a[0].i4() / double(kTwipsPerPixel)), f.y());
    return kNothing;
  });
  bindForm(d, form, "WindowTop", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.move(f.x(), qRound(a[0].i4() / double(kTwipsPerPixel)));
    return kNothing;
  });

  bindForm(d, form, "BlinkLEDCOM", K::Method, [](VykNimbrelForm&, Arguments&) -> Result<Variant> { return kNothing; });
  bindForm(d, form, "Device_Start", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.Start_Device();
    return kNothing;
  });
  bindForm(d, form, "Device_Stop", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.Stop_Device();
    return kNothing;
  });
  bindForm(d, form, "Vyk_DeviceStop", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    if (f.station.run.COMNoUsers == 1) f.Stop_Device();
    return kNothing;
  });
  bindRead(d, form, "LastReading", K::Method, [](VykNimbrelForm& f) {
    const std::optional<double> t = f.station.run.LastReading != 0 ? std::optional<double>(f.station.run.LastReading) : std::nullopt;
    return lastReadingValue(t, f.setupNetwork->NBRole[0]->isChecked() ? TimeStampKind::Date : TimeStampKind::DayNumber);
  });
  bindRead(d, form, "Vyk_TotalNoUsers", K::Method, [](VykNimbrelForm& f) { return whole(f.station.run.COMNoUsers); });
  d.bind(QStringLiteral("Name"), K::PropertyGet,
         [](const MemberEntry&, Arguments&) -> Result<Variant> { return text(QStringLiteral("Vyk_Nimbrel")); });
  d.bind(QStringLiteral("Version"), K::PropertyGet,
         [](const MemberEntry&, Arguments&) -> Result<Variant> { return text(versionText()); });
}

void bindReadings(MemberDispatcher& d, const FormGetter& form) {
  auto readReal = [&](const char* name, double (*read)(VykNimbrelForm&)) {
    bindRead(d, form, name, K::Method, [read](VykNimbrelForm& f) { return real(read(f)); });
  };
  auto readWhole = [&](const char* name, qint32 (*read)(VykNimbrelForm&)) {
    bindRead(d, form, name, K::Method, [read](VykNimbrelForm& f) { return whole(read(f)); });
  };
  readReal("AmbientTemperature", [](VykNimbrelForm& f) { return f.station.readings.Value_Temp; });
  readWhole("Condition_Cloud", [](VykNimbrelForm& f) { return f.station.conditions.Vyk_CloudCondition; });
  readWhole("Condition_Pressure", [](VykNimbrelForm& f) { return f.station.conditions.Vyk_PressureCondition; });
  readReal("RelativePressure", [](VykNimbrelForm& f) { return f.unit().Value_RelPressure; });
  readReal("AbsolutePressure", [](VykNimbrelForm& f) { return f.unit().Value_AbsPressure; });
  readWhole("Condition_Brightness", [](VykNimbrelForm& f) { return f.station.conditions.Vyk_DayCondition; });
  readWhole("Condition_Rain", [](VykNimbrelForm& f) { return f.station.conditions.Vyk_RainCondition; });
  readWhole("Condition_Sky", [](VykNimbrelForm& f) {
    return Condition_Sky(f.station.conditions.Vyk_RainCondition, f.station.conditions.Vyk_CloudCondition);
  });
  bindRead(d, form, "Condition_WetF", K::Method,
           [](VykNimbrelForm& f) { return boolean(Condition_WetF(f.station.conditions.Vyk_RainCondition)); });
  readWhole("Condition_Wind", [](VykNimbrelForm& f) { return f.station.conditions.Vyk_WindCondition; });
  bindRead(d, form, "DataReady", K::Method, [](VykNimbrelForm& f) { return boolean(f.station.run.Vyk_DataReady); });
  readReal("BrightnessValue", [](VykNimbrelForm& f) { return f.station.readings.Value_Day; });
  readReal("DewPointTemp", [](VykNimbrelForm& f) { return f.station.readings.Value_DewPointT; });
  readReal("HumidityRelative", [](VykNimbrelForm& f) { return f.unit().Value_HumidityRel; });
  readReal("RainHeaterPercent", [](VykNimbrelForm& f) { return f.unit().Value_RainHeat * 100.0; });
  bindRead(d, form, "RainHeaterStatus", K::Method, [](VykNimbrelForm& f) { return text(f.station.heaterStatus().text); });
  readReal("RainHeaterTemperature", [](VykNimbrelForm& f) { return f.station.readings.Value_RainTemp; });
  readReal("RainValue", [](VykNimbrelForm& f) { return f.station.readings.Value_Rain; });
  bindRead(d, form, "Safe", K::Method, [](VykNimbrelForm& f) { return boolean(!f.alarms().decision().Value_Unsafe); });
  readWhole("SecondsSinceGoodData", [](VykNimbrelForm& f) { return f.SecondsSinceGoodData(); });
  readReal("SkySensorTemperature", [](VykNimbrelForm& f) { return f.station.readings.Value_CloudTemp; });
  readReal("SkyTemperature", [](VykNimbrelForm& f) { return f.station.readings.Value_Cloud; });
  readWhole("SwitchStatus", [](VykNimbrelForm& f) { return f.unit().Value_Switch; });
  readReal("WindDir", [](VykNimbrelForm& f) { return f.station.readings.Value_WindDir; });
  readReal("WindValue", [](VykNimbrelForm& f) { return f.unit().Value_Wind; });

  MemberDispatcher* self = &d;
  const qint32 temperatureUnitsId = d.table().dispIdOf(u"Vyk_TemperatureUnits").value();
  bindForm(d, form, "Vyk_DataDisplayed", K::Method, [self, temperatureUnitsId](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    DisplayedPanel p;
    p.cloudColour = backColourRef(f.runFrame->BarCloud[2]);
    p.cloudCaption = f.runFrame->BarCloud[2]->text();
    p.cloudValue = f.station.readings.Value_Cloud;
    p.rainColour = backColourRef(f.runFrame->BarRain[2]);
    p.rainCaption = f.runFrame->BarRain[2]->text();
    p.rainValue = f.station.readings.Value_Rain;
    p.windPresent = f.unit().IsWindPresent;
    p.windColour = backColourRef(f.runFrame->BarWindSpeed[2]);
    p.windCaption = f.devicePage->LblWind->text();
    p.windValue = f.unit().Value_Wind;
    p.speedUnitCode = f.device.UnitSpeedStr;
    p.dayColour = backColourRef(f.runFrame->BarDay[2]);
    p.dayCaption = f.runFrame->BarDay[2]->text();
    p.dayValue = f.station.readings.Value_Day;
    p.unknownColour = static_cast<ColourRef>(unknownLevelColour(f.settingsModel()));
    p.decimal = QLocale().decimalPoint().front();
    p.temperatureUnit = [self, temperatureUnitsId] {
      const Result<Variant> unit = self->Invoke(temperatureUnitsId, invoke_flags::PropertyGet, {});
      return unit ? unit.value().bstr() : QString();
    };
    const Result<QString> r = Vyk_DataDisplayed(a[0].bstr(), a[1].bstr(), p);
    if (!r) return r.error();
    return text(r.value());
  });
}

// ---- The window object of MForm ---------------------------------------------

constexpr qint32 kFormBase = 0x60040000;
const MemberEntry kFormEntries[] = {
    {"COMNoUsers", kFormBase + 1, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"IsRunning", kFormBase + 2, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"DeviceInitialized", kFormBase + 3, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"XFERFileErr", kFormBase + 4, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"Vyk_DataReady", kFormBase + 5, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"Value_Unsafe", kFormBase + 6, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"Value_Cloud", kFormBase + 7, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_Temp", kFormBase + 8, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_Rain", kFormBase + 9, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_Day", kFormBase + 10, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Vyk_CloudCondition", kFormBase + 11, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_RainCondition", kFormBase + 12, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_DayCondition", kFormBase + 13, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_WindCondition", kFormBase + 14, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"UnitTempStr", kFormBase + 15, K::PropertyGet, ParamType::BStr, 0, {}, FlashRule::NoFlash},
    {"UnitSpeedStr", kFormBase + 16, K::PropertyGet, ParamType::BStr, 0, {}, FlashRule::NoFlash},
    {"Vyk_CloudAlarmDelay", kFormBase + 17, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_CloudAlarmDelay", kFormBase + 17, K::PropertyPut, ParamType::None, 1, {{{"value", ParamType::I4}}}, FlashRule::NoFlash},
    {"Visible", kFormBase + 18, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"Value_Cycle", kFormBase + 19, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_CloudRaw", kFormBase + 20, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_CloudTemp", kFormBase + 21, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_DewPointT", kFormBase + 22, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_HumidityRel", kFormBase + 23, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_HumSensTemp", kFormBase + 24, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_RainHeat", kFormBase + 25, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_RainTemp", kFormBase + 26, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_Switch", kFormBase + 27, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Value_Wind", kFormBase + 28, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_Gust", kFormBase + 29, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_AbsPressure", kFormBase + 30, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_RelPressure", kFormBase + 31, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Vyk_HumidityCondition", kFormBase + 32, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_PressureCondition", kFormBase + 33, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"SafeDelayWait", kFormBase + 34, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"LocalControl", kFormBase + 35, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"IsWindPresent", kFormBase + 36, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"SerialNo", kFormBase + 37, K::PropertyGet, ParamType::BStr, 0, {}, FlashRule::NoFlash},
    {"DeviceMode", kFormBase + 38, K::PropertyGet, ParamType::BStr, 0, {}, FlashRule::NoFlash},
    {"CloudTempFactor", kFormBase + 39, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"LastReading", kFormBase + 60, K::PropertyGet, ParamType::Date, 0, {}, FlashRule::NoFlash},
    {"ZenerVoltage", kFormBase + 61, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"LDRMaxResistance", kFormBase + 62, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"LDRPullupResistance", kFormBase + 63, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"RainBeta", kFormBase + 64, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"RainResAt25", kFormBase + 65, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"RainPullUpResistance", kFormBase + 66, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"AmbBeta", kFormBase + 67, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"AmbResAt25", kFormBase + 68, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"AmbPullUpResistance", kFormBase + 69, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_DewPointDelta", kFormBase + 70, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_WindDir", kFormBase + 71, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Value_Altitude", kFormBase + 72, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"GraphTempMax", kFormBase + 73, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"GraphTempMin", kFormBase + 74, K::PropertyGet, ParamType::R8, 0, {}, FlashRule::NoFlash},
    {"Vyk_CloudSafe", kFormBase + 75, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_RainSafe", kFormBase + 76, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_WindSafe", kFormBase + 77, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_DaySafe", kFormBase + 78, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_HumiditySafe", kFormBase + 79, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Vyk_PressureSafe", kFormBase + 80, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"VykMsgReply", kFormBase + 81, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"AlarmWindowON", kFormBase + 82, K::PropertyGet, ParamType::Bool, 0, {}, FlashRule::NoFlash},
    {"LastMusicDir", kFormBase + 83, K::PropertyGet, ParamType::BStr, 0, {}, FlashRule::NoFlash},
    {"NetPathMaster", kFormBase + 84, K::PropertyGet, ParamType::BStr, 0, {}, FlashRule::NoFlash},
    {"CloudArrayFst", kFormBase + 90, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"CloudArrayLst", kFormBase + 91, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"RainArrayFst", kFormBase + 92, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"RainArrayLst", kFormBase + 93, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"WindArrayFst", kFormBase + 94, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"WindArrayLst", kFormBase + 95, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"DayArrayFst", kFormBase + 96, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"DayArrayLst", kFormBase + 97, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"TempArrayFst", kFormBase + 98, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"TempArrayLst", kFormBase + 99, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"HumidityArrayFst", kFormBase + 100, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"HumidityArrayLst", kFormBase + 101, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"PressureArrayFst", kFormBase + 102, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"PressureArrayLst", kFormBase + 103, K::PropertyGet, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"Start_Device", kFormBase + 40, K::Method, ParamType::None, 0, {}, FlashRule::NoFlash},
    {"Stop_Device", kFormBase + 41, K::Method, ParamType::None, 0, {}, FlashRule::NoFlash},
    {"SecondsSinceGoodData", kFormBase + 42, K::Method, ParamType::I4, 0, {}, FlashRule::NoFlash},
    {"BlinkLEDCOM", kFormBase + 43, K::Method, ParamType::None, 2,
     {{{"colour", ParamType::I4}, {"showPeriod", ParamType::Bool}}}, FlashRule::NoFlash},
    {"DispUnsafeStat", kFormBase + 44, K::Method, ParamType::None, 0, {}, FlashRule::NoFlash},
    {"AlarmStop", kFormBase + 45, K::Method, ParamType::None, 0, {}, FlashRule::NoFlash},
    {"Record_Start", kFormBase + 46, K::Method, ParamType::None, 1, {{{"append", ParamType::Bool}}}, FlashRule::NoFlash},
    {"Record_Stop", kFormBase + 47, K::Method, ParamType::None, 0, {}, FlashRule::NoFlash},
    {"ModifyField", kFormBase + 48, K::Method, ParamType::None, 1, {{{"label", ParamType::Dispatch}}}, FlashRule::NoFlash},
    {"AlarmStart", kFormBase + 49, K::Method, ParamType::None, 1, {{{"soundReference", ParamType::BStr}}}, FlashRule::NoFlash},
    {"SetSwitch", kFormBase + 50, K::Method, ParamType::None, 1, {{{"value", ParamType::I4}}}, FlashRule::NoFlash},
    {"HasControl", kFormBase + 51, K::Method, ParamType::None, 2,
     {{{"flag", ParamType::Bool}, {"text", ParamType::BStr}}}, FlashRule::NoFlash},
    {"CloudTempSet", kFormBase + 52, K::Method, ParamType::None, 1, {{{"show", ParamType::Bool}}}, FlashRule::NoFlash},
    {"SOSTraza", kFormBase + 53, K::Method, ParamType::None, 1, {{{"text", ParamType::BStr}}}, FlashRule::NoFlash},
};

// Counted objects: the last Release deletes.
class CountedObject : public DispatchInterface {
 public:
  quint32 AddRef() override { return ++refs_; }
  quint32 Release() override {
    const quint32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  std::atomic<quint32> refs_{1};
};

class DispatcherObject : public CountedObject {
 public:
  explicit DispatcherObject(std::unique_ptr<MemberDispatcher> d) : dispatcher_(std::move(d)) {}
  Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) override { return dispatcher_->GetIDsOfNames(names); }
  Result<Variant> Invoke(qint32 dispid, quint16 flags, std::vector<Variant> args) override {
    return dispatcher_->Invoke(dispid, flags, std::move(args));
  }
  Result<SafetyOptions> GetInterfaceSafetyOptions(const QString& iid) override {
    const SafetyAnswer a = getInterfaceSafetyOptions(iid, flags());
    if (a.result != 0) return DispatchError{a.result, QStringLiteral("No such interface supported")};
    return SafetyOptions{a.supported, a.enabled.value_or(0)};
  }
  Status SetInterfaceSafetyOptions(const QString& iid, quint32 mask, quint32 enabled) override {
    const quint32 r = setInterfaceSafetyOptions(iid, mask, enabled, flags());
    if (r == errc::NoInterface) return DispatchError{r, QStringLiteral("No such interface supported")};
    if (r != 0) return DispatchError{r, QStringLiteral("Unspecified error: these options are not safe")};
    return Done{};
  }

 private:
  static SafetyFlags flags() { return {VykNimbrelBas::SafeForScripting, VykNimbrelBas::SafeForInitializing}; }
  std::unique_ptr<MemberDispatcher> dispatcher_;
};

// Each Nimbrel object (and each connection that holds through the window
// object) has a number of its own, never reused, by which the window knows
// who holds the decision.
quint64 nextObjectNumber() {
  static std::atomic<quint64> next{1};
  return next++;
}

// The window object is one for every client: a hold taken through its
// HasControl belongs to the bus connection that called (a number of its own
// for each), and ends when that connection leaves the bus. A call from this
// process (no connection) holds without an owner.
QHash<QString, quint64>& connectionHolders() {
  static QHash<QString, quint64> holders;
  return holders;
}
quint64 holderOfCaller() {
  const QString caller = currentBusCaller();
  if (caller.isEmpty()) return 0;
  auto it = connectionHolders().find(caller);
  if (it == connectionHolders().end()) it = connectionHolders().insert(caller, nextObjectNumber());
  return it.value();
}

// One Nimbrel object: counted by the window while it lives. When it goes
// (its last Release: the client's Release(), or the server's when the
// client's connection left the bus) while it holds the decision, the hold
// ends with it.
class NimbrelObject : public DispatcherObject {
 public:
  NimbrelObject(FormGetter form, quint64 number)
      : DispatcherObject(makeNimbrelDispatcher(form, number)), form_(form()), number_(number) {
    if (form_) form_->RegisterUsers(+1);
  }
  ~NimbrelObject() override {
    if (!form_) return;
    form_->ClientHolderGone(number_);
    form_->RegisterUsers(-1);
  }

 private:
  QPointer<VykNimbrelForm> form_;
  quint64 number_;
};

// MForm hands out the one window object of the process.
std::shared_ptr<DispatchInterface>& windowObject() {
  static std::shared_ptr<DispatchInterface> object;
  return object;
}

// ModifyField(label): the label is an object of the client with the text
// property Caption. The call returns once the editor is shown (or, for a
// client on the bus, once its Caption is asked for): the editor is modal to
// the window, never a wait of the caller's call. Its OK writes the entry's
// text into Caption. One editor at a time.
void bindModifyField(MemberDispatcher& d, const FormGetter& form) {
  const QString caption = QStringLiteral("Caption");
  auto asking = std::make_shared<bool>(false);  // a client's Caption is asked for
  bindForm(d, form, "ModifyField", K::Method, [caption, asking](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const DispatchRef label = a[0].dispatch();
    if (label.isNothing())
      return DispatchError::classic(91, QStringLiteral("Object variable not set: ModifyField needs the label to edit"));
    if (*asking || f.ClientFieldEditorOpen())
      return DispatchError::classic(5, QStringLiteral("Invalid procedure call: the electrical-constant editor is open already"));
    // An object in this process answers within this call, and its failure
    // is the call's; a client's answers later, and its failure can only be
    // told on standard error.
    struct Call {
      bool returned = false;
      std::optional<DispatchError> failure;
    };
    auto call = std::make_shared<Call>();
    auto fail = [call](const DispatchError& e) {
      if (!call->returned) call->failure = e;
      else std::fprintf(stderr, "Vyk_Nimbrel: ModifyField: %s\n", qPrintable(e.text()));
    };
    const QPointer<VykNimbrelForm> window(&f);
    *asking = true;
    readPropertyOf(label, caption, ParamType::BStr, &f, [=](Result<Variant> text) {
      *asking = false;
      if (!text) return fail(text.error());
      window->ModifyFieldWithoutWaiting(text.value().bstr(), [=](const QString& entry) {
        if (!window) return;
        writePropertyOf(label, caption, Variant::fromBStr(entry), window, [=](Status written) {
          if (!written) fail(written.error());
        });
      });
    });
    call->returned = true;
    if (call->failure) return *call->failure;
    return kNothing;
  });
}

}  // namespace

std::unique_ptr<MemberDispatcher> makeNimbrelDispatcher(FormGetter form, quint64 holder) {
  auto d = std::make_unique<MemberDispatcher>(MemberTable::nimbrel());
  d->setPrologue([form](const MemberEntry& e) { flashFor(form, e); });
  bindCommandAndState(*d, form, holder);
  bindForm(*d, form, "MForm", K::Method, [form](VykNimbrelForm&, Arguments&) -> Result<Variant> {
    std::shared_ptr<DispatchInterface>& object = windowObject();
    if (!object)
      object = std::shared_ptr<DispatchInterface>(new DispatcherObject(makeFormDispatcher(form)),
                                                  [](DispatchInterface* o) { o->Release(); });
    return Variant::fromDispatch(DispatchRef{QString(), object});
  });
  bindReadings(*d, form);
  bindSettingMembers(*d, form);
  return d;
}

const MemberTable& formMemberTable() {
  static const MemberTable table(kFormEntries);
  return table;
}

std::unique_ptr<MemberDispatcher> makeFormDispatcher(FormGetter form) {
  auto d = std::make_unique<MemberDispatcher>(formMemberTable());
  bindRead(*d, form, "COMNoUsers", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.station.run.COMNoUsers); });
  bindRead(*d, form, "IsRunning", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.station.run.IsRunning); });
  bindRead(*d, form, "DeviceInitialized", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.station.run.DeviceInitialized); });
  bindRead(*d, form, "XFERFileErr", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.station.run.XFERFileErr); });
  bindRead(*d, form, "Vyk_DataReady", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.station.run.Vyk_DataReady); });
  bindRead(*d, form, "Value_Unsafe", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.alarms().decision().Value_Unsafe); });
  bindRead(*d, form, "Value_Cloud", K::PropertyGet, [](VykNimbrelForm& f) { return real(f.station.readings.Value_Cloud); });
  bindRead(*d, form, "Value_Temp", K::PropertyGet, [](VykNimbrelForm& f) { return real(f.station.readings.Value_Temp); });
  bindRead(*d, form, "Value_Rain", K::PropertyGet, [](VykNimbrelForm& f) { return real(f.station.readings.Value_Rain); });
  bindRead(*d, form, "Value_Day", K::PropertyGet, [](VykNimbrelForm& f) { return real(f.station.readings.Value_Day); });
  bindRead(*d, form, "Vyk_CloudCondition", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.station.conditions.Vyk_CloudCondition); });
  bindRead(*d, form, "Vyk_RainCondition", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.station.conditions.Vyk_RainCondition); });
  bindRead(*d, form, "Vyk_DayCondition", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.station.conditions.Vyk_DayCondition); });
  bindRead(*d, form, "Vyk_WindCondition", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.station.conditions.Vyk_WindCondition); });
  bindRead(*d, form, "UnitTempStr", K::PropertyGet, [](VykNimbrelForm& f) { return text(f.device.UnitTempStr); });
  bindRead(*d, form, "UnitSpeedStr", K::PropertyGet, [](VykNimbrelForm& f) { return text(f.device.UnitSpeedStr); });
  bindRead(*d, form, "Vyk_CloudAlarmDelay", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.Vyk_CloudAlarmDelay()); });
  bindForm(*d, form, "Vyk_CloudAlarmDelay", K::PropertyPut, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.setVyk_CloudAlarmDelay(a[0].i4());
    return kNothing;
  });
  bindRead(*d, form, "Visible", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.isVisible()); });
  bindRead(*d, form, "Value_Cycle", K::PropertyGet, [](VykNimbrelForm& f) { return real(f.station.readings.Value_Cycle); });
  auto readReal = [&](const char* name, double (*read)(VykNimbrelForm&)) {
    bindRead(*d, form, name, K::PropertyGet, [read](VykNimbrelForm& f) { return real(read(f)); });
  };
  readReal("Value_CloudRaw", [](VykNimbrelForm& f) { return f.station.readings.Value_CloudRaw; });
  readReal("Value_CloudTemp", [](VykNimbrelForm& f) { return f.station.readings.Value_CloudTemp; });
  readReal("Value_DewPointT", [](VykNimbrelForm& f) { return f.station.readings.Value_DewPointT; });
  readReal("Value_HumidityRel", [](VykNimbrelForm& f) { return f.unit().Value_HumidityRel; });
  readReal("Value_HumSensTemp", [](VykNimbrelForm& f) { return f.unit().Value_HumSensTemp; });
  readReal("Value_RainHeat", [](VykNimbrelForm& f) { return f.unit().Value_RainHeat; });
  readReal("Value_RainTemp", [](VykNimbrelForm& f) { return f.station.readings.Value_RainTemp; });
  bindRead(*d, form, "Value_Switch", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.unit().Value_Switch); });
  readReal("Value_Wind", [](VykNimbrelForm& f) { return f.unit().Value_Wind; });
  readReal("Value_Gust", [](VykNimbrelForm& f) { return f.unit().Value_Gust; });
  readReal("Value_AbsPressure", [](VykNimbrelForm& f) { return f.unit().Value_AbsPressure; });
  readReal("Value_RelPressure", [](VykNimbrelForm& f) { return f.unit().Value_RelPressure; });
  bindRead(*d, form, "Vyk_HumidityCondition", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.station.conditions.Vyk_HumidityCondition); });
  bindRead(*d, form, "Vyk_PressureCondition", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.station.conditions.Vyk_PressureCondition); });
  bindRead(*d, form, "SafeDelayWait", K::PropertyGet,
           [](VykNimbrelForm& f) { return whole(static_cast<qint32>(f.alarms().decision().SafeDelayWait)); });
  bindRead(*d, form, "LocalControl", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.alarms().decision().LocalControl); });
  bindRead(*d, form, "IsWindPresent", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.unit().IsWindPresent); });
  bindRead(*d, form, "SerialNo", K::PropertyGet, [](VykNimbrelForm& f) { return text(f.unit().SerialNo); });
  bindRead(*d, form, "DeviceMode", K::PropertyGet, [](VykNimbrelForm& f) { return text(f.station.run.DeviceMode); });
  bindRead(*d, form, "CloudTempFactor", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.station.run.CloudTempFactor); });
  bindRead(*d, form, "LastReading", K::PropertyGet, [](VykNimbrelForm& f) { return Variant::fromDate(f.station.run.LastReading); });
  readReal("ZenerVoltage", [](VykNimbrelForm& f) { return f.unit().electrical.ZenerVoltage; });
  readReal("LDRMaxResistance", [](VykNimbrelForm& f) { return f.unit().electrical.LDRMaxResistance; });
  readReal("LDRPullupResistance", [](VykNimbrelForm& f) { return f.unit().electrical.LDRPullupResistance; });
  readReal("RainBeta", [](VykNimbrelForm& f) { return f.unit().electrical.RainBeta; });
  readReal("RainResAt25", [](VykNimbrelForm& f) { return f.unit().electrical.RainResAt25; });
  readReal("RainPullUpResistance", [](VykNimbrelForm& f) { return f.unit().electrical.RainPullUpResistance; });
  readReal("AmbBeta", [](VykNimbrelForm& f) { return f.unit().electrical.AmbBeta; });
  readReal("AmbResAt25", [](VykNimbrelForm& f) { return f.unit().electrical.AmbResAt25; });
  readReal("AmbPullUpResistance", [](VykNimbrelForm& f) { return f.unit().electrical.AmbPullUpResistance; });
  readReal("Value_DewPointDelta", [](VykNimbrelForm& f) { return f.station.readings.Value_DewPointDelta; });
  readReal("Value_WindDir", [](VykNimbrelForm& f) { return f.station.readings.Value_WindDir; });
  readReal("Value_Altitude", [](VykNimbrelForm& f) { return f.station.readings.Value_Altitude; });
  readReal("GraphTempMax", [](VykNimbrelForm& f) { return f.exchange.GraphTempMax; });
  readReal("GraphTempMin", [](VykNimbrelForm& f) { return f.exchange.GraphTempMin; });
  auto readSafety = [&](const char* name, long SafetyDecision::*safety) {
    bindRead(*d, form, name, K::PropertyGet,
             [safety](VykNimbrelForm& f) { return whole(static_cast<qint32>(f.alarms().decision().*safety)); });
  };
  readSafety("Vyk_CloudSafe", &SafetyDecision::Vyk_CloudSafe);
  readSafety("Vyk_RainSafe", &SafetyDecision::Vyk_RainSafe);
  readSafety("Vyk_WindSafe", &SafetyDecision::Vyk_WindSafe);
  readSafety("Vyk_DaySafe", &SafetyDecision::Vyk_DaySafe);
  readSafety("Vyk_HumiditySafe", &SafetyDecision::Vyk_HumiditySafe);
  readSafety("Vyk_PressureSafe", &SafetyDecision::Vyk_PressureSafe);
  bindRead(*d, form, "VykMsgReply", K::PropertyGet, [](VykNimbrelForm& f) { return whole(f.exchange.VykMsgReply); });
  bindRead(*d, form, "AlarmWindowON", K::PropertyGet, [](VykNimbrelForm& f) { return boolean(f.alarms().alarmWindowOpen()); });
  bindRead(*d, form, "LastMusicDir", K::PropertyGet, [](VykNimbrelForm& f) { return text(f.exchange.LastMusicDir); });
  bindRead(*d, form, "NetPathMaster", K::PropertyGet, [](VykNimbrelForm& f) { return text(f.station.run.NetPathMaster); });
  // The first and last point of each graph store: <tag>ArrayFst, <tag>ArrayLst.
  for (const GraphKind kind : kGraphKinds) {
    const QByteArray tag = graphTag(kind).toLatin1();
    bindRead(*d, form, QByteArray(tag + "ArrayFst").constData(), K::PropertyGet,
             [kind](VykNimbrelForm& f) { return whole(f.station.graphStore(kind).first()); });
    bindRead(*d, form, QByteArray(tag + "ArrayLst").constData(), K::PropertyGet,
             [kind](VykNimbrelForm& f) { return whole(f.station.graphStore(kind).last()); });
  }
  bindForm(*d, form, "Start_Device", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.Start_Device();
    return kNothing;
  });
  bindForm(*d, form, "Stop_Device", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.Stop_Device();
    return kNothing;
  });
  bindRead(*d, form, "SecondsSinceGoodData", K::Method, [](VykNimbrelForm& f) { return whole(f.SecondsSinceGoodData()); });
  bindForm(*d, form, "BlinkLEDCOM", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.BlinkLEDCOM(a[0].i4(), a[1].boolValue() != 0);
    return kNothing;
  });
  bindForm(*d, form, "DispUnsafeStat", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.DispUnsafeStat();
    return kNothing;
  });
  bindForm(*d, form, "AlarmStop", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.AlarmStop();
    return kNothing;
  });
  bindForm(*d, form, "Record_Start", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.Record_Start(a[0].boolValue() != 0);
    return kNothing;
  });
  bindForm(*d, form, "Record_Stop", K::Method, [](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    f.Record_Stop();
    return kNothing;
  });
  bindForm(*d, form, "AlarmStart", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.AlarmStart(a[0].bstr());
    return kNothing;
  });
  bindForm(*d, form, "SetSwitch", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.SetSwitch(a[0].i4());
    return kNothing;
  });
  bindForm(*d, form, "HasControl", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    clientTakesDecision(f, a[0].boolValue() != 0, a[1].bstr(), holderOfCaller());
    return kNothing;
  });
  bindForm(*d, form, "CloudTempSet", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.CloudTempSet(a[0].boolValue() != 0);
    return kNothing;
  });
  bindForm(*d, form, "SOSTraza", K::Method, [](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    f.SOSTraza(a[0].bstr());
    return kNothing;
  });
  bindModifyField(*d, form);
  return d;
}

DispatchInterface* newNimbrelObject(FormGetter form) { return new NimbrelObject(std::move(form), nextObjectNumber()); }

BusClassServer* serveNimbrel(const QDBusConnection& connection, FormGetter form, QString* error) {
  BusClassServer::ClassInfo info;
  info.busName = QString::fromLatin1(kNimbrelBusName);
  info.interfacePrefix = QStringLiteral("Vyk_Nimbrel");
  info.classPath = QString::fromLatin1(kNimbrelClassPath);
  info.typedInterface = QString::fromLatin1(kNimbrelInterface);
  info.table = &MemberTable::nimbrel();
  info.create = [form]() -> Result<DispatchInterface*> {
    if (!form()) return windowGone();
    return newNimbrelObject(form);
  };
  info.connectionLeft = [form](const QString& connection) {
    const quint64 holder = connectionHolders().take(connection);
    if (VykNimbrelForm* f = form(); f && holder != 0) f->ClientHolderGone(holder);
  };
  auto* server = new BusClassServer(info, QCoreApplication::instance());
  // The window object of MForm, at /Nimbrel/MForm for as long as the server
  // runs, bound to this server's window.
  std::shared_ptr<DispatchInterface>& object = windowObject();
  object = std::shared_ptr<DispatchInterface>(new DispatcherObject(makeFormDispatcher(form)),
                                              [](DispatchInterface* o) { o->Release(); });
  server->addFixedObject(QString::fromLatin1(kFormObjectName), object.get(), &formMemberTable(),
                         QString::fromLatin1(kFormInterface));
  server->start(connection, error);
  return server;
}

BusClassServer* startNimbrelServer(const QString& executable) {
  QString error;
  if (!writeBusServiceFile(QString::fromLatin1(kNimbrelBusName), executable, &error))
    std::fprintf(stderr, "Vyk_Nimbrel: bus activation file: %s\n", qPrintable(error));
  error.clear();
  BusClassServer* server = serveNimbrel(QDBusConnection::sessionBus(), [] { return VykNimbrelBas::mainForm(); }, &error);
  if (!error.isEmpty()) std::fprintf(stderr, "Vyk_Nimbrel: automation on the session bus: %s\n", qPrintable(error));
  return server;
}

}  // namespace vyk::automation

// --------------------------------------------------------------------------
// The setting members of Nimbrel: numeric fields, check boxes, colour labels,
// captions and texts of the main window. Each member is named in the row of
// the setting it reaches (settings/setting_rows.def), with the way it reads
// and writes the setting. A member reads and writes the settings model; the
// model shows a written value in the row's control, so the control's change
// or click handler runs as on the user's entry; the checks made when the user
// leaves a field do not run.

namespace vyk::automation {
namespace {

using K = MemberKind;
using Action = std::function<Result<Variant>(VykNimbrelForm& form, Arguments& args)>;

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

// The alarm pictures follow the sound; a level without a sound never stays
// switched on.
void followSound(VykNimbrelForm& f, TaggedCheckBox* box) {
  const bool sound = !box->Tag.isEmpty();
  f.SetAlarmIcons(box, sound);
  if (!sound) setCheckBoxValue(box, 0);
}

// ---- The ways a member reads and writes its row's setting -----------------
// `place` is the row's target: the member reads the setting from the model
// and writes it there, and the model shows it in the row's control, whose
// change or click handler runs as on the user's entry. `control` returns the
// row's control for a window, for what goes with the control itself (the
// alarm pictures).

QVariant settingOf(VykNimbrelForm& f, const QString& place) { return f.settingsModel().value(place); }

Result<Variant> putSetting(VykNimbrelForm& f, const QString& place, const QVariant& value) {
  if (!f.settingsModel().setValue(place, value))
    return DispatchError::classic(380, QStringLiteral("Invalid property value"));
  return kNothing;
}

Result<Variant> wholeRead(double value) {
  const Result<qint32> v = roundToI4(value);
  if (!v) return v.error();
  return Variant::fromI4(v.value());
}

Result<Variant> checkPut(VykNimbrelForm& f, const QString& place, const Variant& value) {
  const Result<int> state = checkBoxStateOf(value);
  if (!state) return state.error();
  return putSetting(f, place, state.value());
}

void bindNumber(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place) {
  bindWindow(d, form, name, K::PropertyGet, [place](VykNimbrelForm& f, Arguments&) { return wholeRead(settingOf(f, place).toDouble()); });
  bindWindow(d, form, name, K::PropertyPut, [place](VykNimbrelForm& f, Arguments& a) { return putSetting(f, place, a[0].i4()); });
}

// The read alone, as a method; the optional argument is not used.
void bindNumberMethod(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place) {
  bindWindow(d, form, name, K::Method, [place](VykNimbrelForm& f, Arguments&) { return wholeRead(settingOf(f, place).toDouble()); });
}

void bindCheck(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(settingOf(f, place).toInt()); });
  bindWindow(d, form, name, K::PropertyPut, [place](VykNimbrelForm& f, Arguments& a) { return checkPut(f, place, a[0]); });
}

// A colour: 0x00BBGGRR. Anything outside 0..0xFFFFFF is refused, so that no
// later read of the colour as "#RRGGBB" can fail.
void bindColour(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(settingOf(f, place).toInt()); });
  bindWindow(d, form, name, K::PropertyPut, [place](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const qint32 colour = a[0].i4();
    if (colour < 0 || colour > 0xFFFFFF)
      return DispatchError::classic(
          380, QStringLiteral("Invalid property value: a colour is 0 to &HFFFFFF, not %1").arg(colour));
    return putSetting(f, place, colour);
  });
}

void bindCaption(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(settingOf(f, place).toString()); });
  bindWindow(d, form, name, K::PropertyPut, [place](VykNimbrelForm& f, Arguments& a) { return putSetting(f, place, a[0].bstr()); });
}

// A folder caption (record folder, image folder): any folder the client
// names is taken (only the same user reaches the bus), an empty one is not.
void bindFolder(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(settingOf(f, place).toString()); });
  bindWindow(d, form, name, K::PropertyPut, [place](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    if (a[0].bstr().isEmpty())
      return DispatchError::classic(380, QStringLiteral("Invalid property value: the folder is empty"));
    return putSetting(f, place, a[0].bstr());
  });
}

// The record file name: a plain name in the record folder, never a path.
void bindPlainFileName(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(settingOf(f, place).toString()); });
  bindWindow(d, form, name, K::PropertyPut, [place](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    if (const std::optional<QString> problem = plainFileNameProblem(a[0].bstr()))
      return DispatchError::classic(380, QStringLiteral("Invalid property value: %1").arg(*problem));
    return putSetting(f, place, a[0].bstr());
  });
}

// The sky correction switch: the flag, then the window follows it.
void bindTempFactorSwitch(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBool(settingOf(f, place).toBool()); });
  bindWindow(d, form, name, K::PropertyPut, [place](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const bool on = a[0].boolValue() != 0;
    const Result<Variant> written = putSetting(f, place, on);
    if (!written) return written;
    f.CloudTempSet(on);
    return kNothing;
  });
}

// The temperature graph's axis limits: whole numbers at the interface, the
// window keeps doubles (a unit switch may leave a fraction). The method
// reads; its argument is not used.
void bindAxisLimit(MemberDispatcher& d, const FormGetter& form, const char* property, const char* method, const QString& place) {
  auto read = [place](VykNimbrelForm& f, Arguments&) { return wholeRead(settingOf(f, place).toDouble()); };
  bindWindow(d, form, property, K::PropertyGet, read);
  bindWindow(d, form, method, K::Method, read);
  bindWindow(d, form, property, K::PropertyPut, [place](VykNimbrelForm& f, Arguments& a) { return putSetting(f, place, a[0].i4()); });
}

// A level's alarm state and its sound.
template <typename Control>
void bindAlarm(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(settingOf(f, place).toInt()); });
  bindWindow(d, form, name, K::PropertyPut, [place, control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const Result<Variant> written = checkPut(f, place, a[0]);
    if (!written) return written;
    followSound(f, control(f));
    return kNothing;
  });
}

template <typename Control>
void bindSound(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place, Control control) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromBStr(settingOf(f, place).toString()); });
  bindWindow(d, form, name, K::PropertyPut, [place, control](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const Result<Variant> written = putSetting(f, place, a[0].bstr());
    if (!written) return written;
    followSound(f, control(f));
    return kNothing;
  });
}

// An unsafe-level box of a magnitude's three.
template <typename Boxes>
void bindUnsafeLevel(MemberDispatcher& d, const FormGetter& form, const char* name, const QString& place, Boxes boxes) {
  bindWindow(d, form, name, K::PropertyGet,
             [place](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromI4(settingOf(f, place).toInt()); });
  bindWindow(d, form, name, K::PropertyPut, [place, boxes](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const Result<Variant> written = checkPut(f, place, a[0]);
    if (!written) return written;
    // An unsafe level 2 makes level 3 unsafe too (a greyed box counts as clear).
    CheckTriple& triple = boxes(f);
    if (CheckBoxValue(triple[1]) == 1 && CheckBoxValue(triple[2]) != 1) setCheckBoxValue(triple[2], 1);
    return kNothing;
  });
}

// A threshold member writes its setting, then the fields coupled with it in
// the order given (each running its change handler), and reads the setting.
// An Unknown limit (whole) is a whole number, rounded on reading.
template <typename... Fields>
void bindThreshold(MemberDispatcher& d, const FormGetter& form, const char* name, bool whole, const QString& place, Fields... also) {
  bindWindow(d, form, name, K::PropertyGet, [whole, place](VykNimbrelForm& f, Arguments&) -> Result<Variant> {
    const double v = settingOf(f, place).toDouble();
    if (whole) return wholeRead(v);
    return Variant::fromR8(v);
  });
  bindWindow(d, form, name, K::PropertyPut, [whole, place, also...](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const double v = whole ? double(a[0].i4()) : a[0].r8();
    const Result<Variant> written = putSetting(f, place, v);
    if (!written) return written;
    (also(f)->setValue(v), ...);
    return kNothing;
  });
}

// The same for a threshold without a setting of its own: its fields in the
// order given, the first one read.
template <typename... Fields>
void bindKeylessThreshold(MemberDispatcher& d, const FormGetter& form, const char* name, Fields... fields) {
  const auto first = std::get<0>(std::tuple<Fields...>(fields...));
  bindWindow(d, form, name, K::PropertyGet,
             [first](VykNimbrelForm& f, Arguments&) -> Result<Variant> { return Variant::fromR8(first(f)->Value()); });
  bindWindow(d, form, name, K::PropertyPut, [fields...](VykNimbrelForm& f, Arguments& a) -> Result<Variant> {
    const double v = a[0].r8();
    (fields(f)->setValue(v), ...);
    return kNothing;
  });
}

}  // namespace

void bindSettingMembers(MemberDispatcher& d, const FormGetter& form) {
#define MEMBERS(...) __VA_OPT__((__VA_ARGS__);)
#define VYK_SETTING_FIELD(expression) [](VykNimbrelForm& f) -> decltype(auto) { return (expression); }
#define AsNumber(name) bindNumber(d, form, name, place)
#define AsNumberMethod(name) bindNumberMethod(d, form, name, place)
#define AsCheck(name) bindCheck(d, form, name, place)
#define AsColour(name) bindColour(d, form, name, place)
#define AsCaption(name) bindCaption(d, form, name, place)
#define AsFolder(name) bindFolder(d, form, name, place)
#define AsPlainFileName(name) bindPlainFileName(d, form, name, place)
#define AsThreshold(name, ...) bindThreshold(d, form, name, false, place __VA_OPT__(, VYK_SETTING_FIELD(__VA_ARGS__)))
#define AsWholeThreshold(name, ...) bindThreshold(d, form, name, true, place __VA_OPT__(, VYK_SETTING_FIELD(__VA_ARGS__)))
#define AsUnsafeLevel(name, boxes) bindUnsafeLevel(d, form, name, place, VYK_SETTING_FIELD(boxes))
#define AsAlarm(name) bindAlarm(d, form, name, place, control)
#define AsSound(name) bindSound(d, form, name, place, control)
#define AsAxisLimit(property, method) bindAxisLimit(d, form, property, method, place)
#define AsTempFactorSwitch(name) bindTempFactorSwitch(d, form, name, place)
#define VYK_SETTING(section, key, kind, defaultValue, target, modifiers, control_, members, resetGroup, snapshot) \
  {                                                                                                              \
    [[maybe_unused]] constexpr auto control = []([[maybe_unused]] VykNimbrelForm& f) -> decltype(auto) { return (control_); }; \
    [[maybe_unused]] const QString place = QStringLiteral(target);                                               \
    members                                                                                                      \
  }
#include "settings/setting_rows.def"
#undef VYK_SETTING
#undef VYK_SETTING_FIELD
#include "settings/setting_row_members_end.h"

  // CloudLimit(2) has no key of its own (it follows the cloud Unknown
  // limit), so its member has no row: it writes the threshold, then the
  // Unknown limit, and reads the threshold.
  bindKeylessThreshold(d, form, "ThreshTempVCloudy", [](VykNimbrelForm& f) { return f.limits->CloudLimit[2]; },
                       [](VykNimbrelForm& f) { return f.limits->UnknowCloudGT; });
}

}  // namespace vyk::automation
