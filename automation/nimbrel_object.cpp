/*
 * Builds the automation members a client reaches: each member name in a MemberTable is bound to a
 * lambda that fetches the program's services through a getter at call time, then reads or changes
 * the station, alarms, settings model or window. makeNimbrelDispatcher serves counted objects made
 * for each client, and makeFormDispatcher serves one shared window object that MForm hands out.
 * serveNimbrel publishes both on a D-Bus connection and keeps a holder number for each calling
 * connection, so a hold on the decision ends when its object or its connection goes. The setting
 * members at the end come from rows of an X-macro file, each row binding members for its own
 * setting.
 */
#include "automation/nimbrel_object.h"

#include <QCoreApplication>
#include <QHash>
#include <QLocale>
#include <QPointer>
#include <array>
#include <atomic>
#include <cstdio>
#include <optional>
#include <vector>

#include "automation/async_properties.h"
#include "automation/bus_server.h"
#include "automation/bus_service_file.h"
#include "automation/member_values.h"
#include "automation/object_safety.h"
#include "outputs/graph_scale.h"
#include "outputs/graph_store.h"
#include "platform/settings_tree.h"
#include "settings/settings_model.h"
#include "settings/settings_panel_rules.h"
#include "station/safety_alarms.h"
#include "station/station.h"
#include "station/station_cycle.h"
#include "station/station_outputs.h"
#include "station/station_settings.h"

namespace vyk::automation {

namespace {

// Colour given to the lamp flash that the member prologue runs; the window object's BlinkLEDCOM
// takes its colour from the caller instead.
constexpr ColourRef kFlashColour = 0x80FFFF;
// Window positions cross the interface in twips and are kept in pixels: a window at x = 100 pixels
// reads as 1500, and a write of 1507 moves it to qRound(100.47) = 100.
constexpr int kTwipsPerPixel = 15;
using K = MemberKind;
using Action = std::function<Result<Variant>(NimbrelServices& s, Arguments& args)>;
using WindowAction = std::function<Result<Variant>(NimbrelServices& s, WindowAdaptor& w, Arguments& args)>;

// Returned by every core member once the services getter yields null, so a call made after the
// main window closes fails with this code and text instead of running its action.
DispatchError servicesGone() {
  return DispatchError::classic(91, QStringLiteral("Object variable not set: the main window is closed"));
}

// Returned by window members when services exist but no window does; core members still run in
// that state.
DispatchError noWindow() {
  return DispatchError::classic(91, QStringLiteral("Object variable not set: the program runs without a window"));
}

// MemberDispatcher::bind reports false for a name and kind that the table does not have; this only
// writes a line to standard error, and binding of the other members goes on.
void reportUnknown(bool known, const char* name) {
  if (!known) std::fprintf(stderr, "Vyk_Nimbrel: automation: no member %s in the table\n", name);
}

// Binds an action on the program's core objects; missing services are a
// failure.
void bindCore(MemberDispatcher& d, const ServicesGetter& services, const char* name, MemberKind kind, Action action) {
  // The getter is called again at every invocation, not once at binding, so a member bound while
  // the program runs sees the services disappear later and then fails with servicesGone. The
  // action receives the services by reference and needs no null check of its own.
  reportUnknown(d.bind(QString::fromLatin1(name), kind,
                       [services, action](const MemberEntry&, Arguments& args) -> Result<Variant> {
                         NimbrelServices* s = services();
                         if (!s) return servicesGone();
                         return action(*s, args);
                       }),
                name);
}

// Binds an action about the window itself; no window is a failure.
void bindWindow(MemberDispatcher& d, const ServicesGetter& services, const char* name, MemberKind kind,
                WindowAction action) {
  // Layered on bindCore, so the services check runs first: with no services the error is
  // servicesGone, and noWindow comes only when services exist without a window.
  bindCore(d, services, name, kind, [action](NimbrelServices& s, Arguments& args) -> Result<Variant> {
    WindowAdaptor* w = s.window();
    if (!w) return noWindow();
    return action(s, *w, args);
  });
}

// A read of a value of the core.
template <typename Read>
void bindRead(MemberDispatcher& d, const ServicesGetter& services, const char* name, MemberKind kind, Read read) {
  // Read is any callable taking the services and returning a Variant or a Result<Variant>; the
  // member's arguments are ignored, so a read bound as a method drops any argument it is given.
  bindCore(d, services, name, kind, [read](NimbrelServices& s, Arguments&) -> Result<Variant> { return read(s); });
}

// Short builders for the four result types the members return; kNothing, a default Variant, is the
// result of every member that has no value to give.
Variant text(const QString& s) { return Variant::fromBStr(s); }
Variant real(double v) { return Variant::fromR8(v); }
Variant whole(qint32 v) { return Variant::fromI4(v); }
Variant boolean(bool v) { return Variant::fromBool(v); }
const Variant kNothing;

// Settings keep numbers as doubles while these members return a 4-byte integer: roundToI4
// converts, and its error is returned as the call's error rather than a converted number.
Result<Variant> wholeRead(double value) {
  const Result<qint32> v = roundToI4(value);
  if (!v) return v.error();
  return Variant::fromI4(v.value());
}

// The prologue of every member: the flash its entry asks for.
void flashFor(const ServicesGetter& services, const MemberEntry& entry) {
  // Only Flash and FlashPeriod entries flash; any other rule returns before the services are asked
  // for. The form dispatcher sets no prologue, so members of the window object never flash here.
  if (entry.flash != FlashRule::Flash && entry.flash != FlashRule::FlashPeriod) return;
  // With no services or no window the flash is skipped without an error, so the prologue never
  // fails a call. The second argument is true only for FlashPeriod.
  if (NimbrelServices* s = services())
    if (WindowAdaptor* w = s->window()) w->flashComLamp(kFlashColour, entry.flash == FlashRule::FlashPeriod);
}

// ---- Options of the settings ------------------------------------------------------

// Selects option `index` of the group (the window runs its click handler on
// the change), then clears the others; selecting the one already selected
// changes nothing.
template <std::size_t N>
void selectOption(SettingsModel& m, const std::array<Setting, N>& options, int index) {
  // index must lie in 0..N-1 and is not checked here; every caller in this file passes an index
  // from speedUnitOption, temperatureUnitOption or a 0/1 choice.
  const Setting chosen = options[static_cast<std::size_t>(index)];
  // The chosen option is set true before the others are cleared, so at no step of the change is
  // every option of the group false.
  if (m.flag(chosen)) return;
  m.setValue(chosen, true);
  for (const Setting option : options)
    if (option != chosen) m.setValue(option, false);
}

// The MASTER role is the NBRole_0 flag; Vyk_DeviceRole, the graph copies, LastReading and the
// switch-control write all decide by it.
bool masterRole(const SettingsModel& m) { return m.flag(Setting::NBRole_0); }

// ---- Records and the device -----------------------------------------------------

qint32 secondsSinceGoodData(NimbrelServices& s) {
  // Passes the station settings and the current time in milliseconds since the epoch from
  // stationOutputs().now(); both the Nimbrel member and the window object's SecondsSinceGoodData
  // come through here, so they give the same count.
  return s.station().SecondsSinceGoodData(s.stationSettings(), s.stationOutputs().now().toMSecsSinceEpoch());
}

// Binds the Nimbrel members that run commands or report state. holder is the number of the object
// being built; Vyk_LocalControl passes it to HasControl, so a hold taken through this object ends
// with it.
void bindCommandAndState(MemberDispatcher& d, const ServicesGetter& services, quint64 holder) {
  // Sibling switch: the only member that reaches nothing of the program.
  d.bind(QStringLiteral("Vyk_UseClimadesk"), K::Method, [](const MemberEntry&, Arguments&) -> Result<Variant> {
    // No services are used, and the lambda is bound with d.bind itself, so a missing table row for
    // this name is not reported on standard error.
    const platform::SettingsTree tree(QStringLiteral("Vyk_Climadesk"));
    // value_or supplies the literal shown when the key is absent; whatever the tree holds is
    // returned as text.
    return text(tree.value(QStringLiteral("Setup"), QStringLiteral("Emulator")).value_or(QStringLiteral("0")));
  });
  // Get and put are separate bindings under one name; the table tells them apart by kind, as for
  // every property pair in this file.
  bindRead(d, services, "Vyk_SafeDelayValue", K::PropertyGet,
           [](NimbrelServices& s) { return wholeRead(s.settingsModel().number(Setting::SafeDelayVal)); });
  bindCore(d, services, "Vyk_SafeDelayValue", K::PropertyPut, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // The i4 argument is written to the model as given, with no range check here.
    s.settingsModel().setValue(Setting::SafeDelayVal, a[0].i4());
    return kNothing;
  });
  // The station keeps the remaining delay's caption and the status lines as
  // they are shown.
  bindRead(d, services, "Vyk_SafeDelayMsg", K::PropertyGet, [](NimbrelServices& s) {
    const ShownTexts& shown = s.station().shown();
    // safeDelayMessage builds the text from the alarms' delay caption and both status lines as the
    // station holds them.
    return text(safeDelayMessage(s.alarms().safeDelayCaption(), shown.StatusBar, shown.StatusBar2));
  });
  // SafeDelayWait is narrowed to 32 bits by static_cast, not rounded through wholeRead.
  bindRead(d, services, "Vyk_SafeDelayWait", K::PropertyGet,
           [](NimbrelServices& s) { return whole(static_cast<qint32>(s.alarms().decision().SafeDelayWait)); });
  // The cloud, rain, light and temperature graph stores: indices and copies.
  static constexpr GraphKind kStores[] = {GraphKind::Cloud, GraphKind::Rain, GraphKind::Day, GraphKind::Temp};
  // Collects first() of each store in the order of kStores (cloud, rain, day, temperature) and
  // passes the caller's argument and those four values to graphArrayIndex; the last elements below
  // use the same order.
  bindCore(d, services, "Vyk_GraphArrayFirstElem", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    std::array<qint32, 4> first{};
    for (size_t i = 0; i < 4; ++i) first[i] = s.station().graphStore(kStores[i]).first();
    return whole(graphArrayIndex(a[0].i4(), first));
  });
  bindCore(d, services, "Vyk_GraphArrayLastElem", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    std::array<qint32, 4> last{};
    for (size_t i = 0; i < 4; ++i) last[i] = s.station().graphStore(kStores[i]).last();
    return whole(graphArrayIndex(a[0].i4(), last));
  });
  // copies[i] names the member for kStores[i], so the two arrays must keep the same order.
  const char* copies[] = {"Vyk_GraphArrayCloud", "Vyk_GraphArrayRain", "Vyk_GraphArrayDay", "Vyk_GraphArrayTemp"};
  for (size_t i = 0; i < 4; ++i) {
    const GraphKind kind = kStores[i];
    // kind is captured by value, so each of the four lambdas keeps its own store after the loop
    // ends.
    bindRead(d, services, copies[i], K::Method, [kind](NimbrelServices& s) {
      const GraphStore& store = s.station().graphStore(kind);
      // Times as the cycle's reading time was held: a date in the MASTER role.
      const TimeStampKind timeKind = masterRole(s.settingsModel()) ? TimeStampKind::Date : TimeStampKind::DayNumber;
      // Columns run from 1 to capacity inclusive and only columns with a point are copied: with
      // capacity 5 and points in columns 2 and 4, the list holds two entries, for columns 2 and 4,
      // and graphStoreCopy receives 5 and that list.
      std::vector<GraphStorePoint> points;
      for (int column = 1; column <= store.capacity(); ++column)
        if (store.hasPoint(column))
          points.push_back({column, lastReadingValue(store.timeAt(column), timeKind), store.valueAt(column)});
      return Variant::fromArray(graphStoreCopy(store.capacity(), points));
    });
  }

  // AlarmStart and AlarmStop here and on the window object go straight to the alarms object with
  // the same arguments.
  bindCore(d, services, "Vyk_AlarmStart", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    s.alarms().AlarmStart(a[0].bstr());
    return kNothing;
  });
  bindCore(d, services, "Vyk_AlarmStop", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    s.alarms().AlarmStop();
    return kNothing;
  });
  // Bound with the same get and put on the window object, so both reach one setting.
  bindRead(d, services, "Vyk_CloudAlarmDelay", K::PropertyGet,
           [](NimbrelServices& s) { return wholeRead(s.settingsModel().number(Setting::CloudAlarmDelay)); });
  bindCore(d, services, "Vyk_CloudAlarmDelay", K::PropertyPut, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    s.settingsModel().setValue(Setting::CloudAlarmDelay, a[0].i4());
    return kNothing;
  });
  bindRead(d, services, "Vyk_DeviceRole", K::PropertyGet, [](NimbrelServices& s) {
    // Anything but the NBRole_0 flag being set reads as REMOTE.
    return text(masterRole(s.settingsModel()) ? QStringLiteral("MASTER") : QStringLiteral("REMOTE"));
  });
  // Reads the SWRole_0 flag as a boolean.
  bindRead(d, services, "Vyk_DeviceSwitchCtrl", K::PropertyGet,
           [](NimbrelServices& s) { return boolean(s.settingsModel().flag(Setting::SWRole_0)); });
  // The write's sense is the reverse of the read's: true hands the relay to
  // the client ("Disabled"). Only the MASTER switches.
  bindCore(d, services, "Vyk_DeviceSwitchCtrl", K::PropertyPut, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // On a REMOTE device the write is dropped and the call still succeeds. True selects option 1
    // of kSWRole and false option 0, and selectOption clears the other.
    if (masterRole(s.settingsModel())) selectOption(s.settingsModel(), kSWRole, a[0].boolValue() != 0 ? 1 : 0);
    return kNothing;
  });
  bindRead(d, services, "Vyk_IsWindPresent", K::Method, [](NimbrelServices& s) { return boolean(s.station().unit.IsWindPresent); });
  // Taking or giving back the decision is written to the record file, so an
  // operator can see later who decided.
  bindCore(d, services, "Vyk_LocalControl", K::Method, [holder](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // The first argument is the take-or-give flag and the second the text handed to HasControl;
    // holder is this object's number, not the bus caller's as in the window object's HasControl.
    HasControl(s, a[0].boolValue() != 0, a[1].bstr(), holder);
    return kNothing;
  });
  bindCore(d, services, "Vyk_SetSwitch", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // The value goes to the alarms object as given.
    s.alarms().SetSwitch(a[0].i4());
    return kNothing;
  });

  // Units. Vyk_SpeedUnits goes through UnitSpeed (and flashes only there).
  bindRead(d, services, "UnitSpeed", K::PropertyGet, [](NimbrelServices& s) {
    // One flag per speed option, in the order of kUnitsSpeed; speedUnitRead turns the selection
    // into the text returned.
    std::array<bool, 4> selected{};
    for (std::size_t i = 0; i < selected.size(); ++i) selected[i] = s.settingsModel().flag(kUnitsSpeed[i]);
    return text(speedUnitRead(selected));
  });
  bindCore(d, services, "UnitSpeed", K::PropertyPut, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // A text that speedUnitOption does not recognise leaves the settings unchanged, and the write
    // still succeeds.
    if (const auto option = speedUnitOption(a[0].bstr())) selectOption(s.settingsModel(), kUnitsSpeed, *option);
    return kNothing;
  });
  // self points at the dispatcher that will own these lambdas, so it stays valid for as long as
  // they can run.
  MemberDispatcher* self = &d;
  // The dispatch id is looked up once, at binding; UnitSpeed's row must be in the table before
  // this runs.
  const qint32 unitSpeedId = d.table().dispIdOf(u"UnitSpeed").value();
  // Going through Invoke rather than calling the bound lambda runs the dispatcher's whole path for
  // UnitSpeed, its prologue included, under UnitSpeed's entry.
  d.bind(QStringLiteral("Vyk_SpeedUnits"), K::PropertyGet, [self, unitSpeedId](const MemberEntry&, Arguments&) {
    return self->Invoke(unitSpeedId, invoke_flags::PropertyGet, {});
  });
  d.bind(QStringLiteral("Vyk_SpeedUnits"), K::PropertyPut, [self, unitSpeedId](const MemberEntry&, Arguments& a) {
    return self->Invoke(unitSpeedId, invoke_flags::PropertyPut, {a[0]});
  });
  bindRead(d, services, "Vyk_TemperatureUnits", K::PropertyGet, [](NimbrelServices& s) {
    // Two flags, UnitsTemp_0 and UnitsTemp_1, make the temperature unit's text.
    return text(temperatureUnitRead(s.settingsModel().flag(Setting::UnitsTemp_0), s.settingsModel().flag(Setting::UnitsTemp_1)));
  });
  bindCore(d, services, "Vyk_TemperatureUnits", K::PropertyPut, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // An unrecognised text is ignored without an error, as for UnitSpeed.
    if (const auto option = temperatureUnitOption(a[0].bstr())) selectOption(s.settingsModel(), kUnitsTemp, *option);
    return kNothing;
  });

  bindRead(d, services, "Vyk_XFERFileErr", K::Method, [](NimbrelServices& s) { return boolean(s.station().run.XFERFileErr); });
  bindCore(d, services, "RecordStart", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // The same call backs the window object's Record_Start; any nonzero argument counts as true.
    s.stationOutputs().Record_Start(a[0].boolValue() != 0);
    return kNothing;
  });
  bindCore(d, services, "RecordSetMode", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // Stores 1 or 0 in LastReadOnly, not a boolean.
    s.settingsModel().setValue(Setting::LastReadOnly, a[0].boolValue() != 0 ? 1 : 0);
    return kNothing;
  });
  bindCore(d, services, "RecordStop", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    s.stationOutputs().Record_Stop();
    return kNothing;
  });
  bindCore(d, services, "SetUnSafe", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // Any nonzero argument counts as true, as in every boolValue test in this file.
    SetUnSafe(s, a[0].boolValue() != 0);
    return kNothing;
  });
  bindRead(d, services, "DeviceIsRunning", K::Method, [](NimbrelServices& s) { return boolean(s.station().run.IsRunning); });

  bindWindow(d, services, "WindowNormal", K::Method, [](NimbrelServices&, WindowAdaptor& w, Arguments&) -> Result<Variant> {
    w.showNormal();
    return kNothing;
  });
  bindWindow(d, services, "WindowMinimize", K::Method, [](NimbrelServices&, WindowAdaptor& w, Arguments&) -> Result<Variant> {
    w.showMinimized();
    return kNothing;
  });
  bindWindow(d, services, "WindowLeft", K::PropertyGet, [](NimbrelServices&, WindowAdaptor& w, Arguments&) -> Result<Variant> {
    // Pixels times kTwipsPerPixel: x = 64 reads as 960.
    return whole(w.position().x() * kTwipsPerPixel);
  });
  bindWindow(d, services, "WindowTop", K::PropertyGet, [](NimbrelServices&, WindowAdaptor& w, Arguments&) -> Result<Variant> {
    return whole(w.position().y() * kTwipsPerPixel);
  });
  bindWindow(d, services, "WindowLeft", K::PropertyPut, [](NimbrelServices&, WindowAdaptor& w, Arguments& a) -> Result<Variant> {
    // Converts twips back to pixels with rounding and keeps the current y, so only the left edge
    // moves; a write of 960 gives 64, and 967 gives qRound(64.47) = 64.
    w.moveTo(QPoint(qRound(a[0].i4() / double(kTwipsPerPixel)), w.position().y()));
    return kNothing;
  });
  bindWindow(d, services, "WindowTop", K::PropertyPut, [](NimbrelServices&, WindowAdaptor& w, Arguments& a) -> Result<Variant> {
    // As WindowLeft, but keeping x and moving only the top edge.
    w.moveTo(QPoint(w.position().x(), qRound(a[0].i4() / double(kTwipsPerPixel))));
    return kNothing;
  });

  // Does nothing itself; any flash comes from the prologue, by the table's rule for this entry.
  bindCore(d, services, "BlinkLEDCOM", K::Method, [](NimbrelServices&, Arguments&) -> Result<Variant> { return kNothing; });
  bindCore(d, services, "Device_Start", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    // Device_Start and Device_Stop go to the station cycle with no condition.
    s.cycle().Start_Device();
    return kNothing;
  });
  bindCore(d, services, "Device_Stop", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    s.cycle().Stop_Device();
    return kNothing;
  });
  bindCore(d, services, "Vyk_DeviceStop", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    // Stops the device only when the run state counts exactly one user; with two users counted the
    // call returns without stopping anything, while Device_Stop always stops.
    if (s.station().run.COMNoUsers == 1) s.cycle().Stop_Device();
    return kNothing;
  });
  bindRead(d, services, "LastReading", K::Method, [](NimbrelServices& s) {
    const RunState& run = s.station().run;
    // A LastReading of exactly 0 is taken as no reading and passed as nullopt; any other value is
    // passed on as the time.
    const std::optional<double> t = run.LastReading != 0 ? std::optional<double>(run.LastReading) : std::nullopt;
    // The form follows the role: a date for MASTER, a day number otherwise. The window object's
    // LastReading returns the stored value as a date in every role.
    return lastReadingValue(t, masterRole(s.settingsModel()) ? TimeStampKind::Date : TimeStampKind::DayNumber);
  });
  bindRead(d, services, "Vyk_TotalNoUsers", K::Method, [](NimbrelServices& s) { return whole(s.station().run.COMNoUsers); });
  // Name and Version need no services and are bound with d.bind directly, so they still answer
  // after the services are gone.
  d.bind(QStringLiteral("Name"), K::PropertyGet,
         [](const MemberEntry&, Arguments&) -> Result<Variant> { return text(QStringLiteral("Vyk_Nimbrel")); });
  d.bind(QStringLiteral("Version"), K::PropertyGet,
         [](const MemberEntry&, Arguments&) -> Result<Variant> { return text(versionText()); });
}

// Binds the Nimbrel members that read the station's current values, all as methods. Most read one
// field; RainHeaterPercent scales, Condition_Sky and Condition_WetF combine conditions, and
// Vyk_DataDisplayed gathers the run frame's panel.
void bindReadings(MemberDispatcher& d, const ServicesGetter& services) {
  // readReal and readWhole capture d and services by reference; they are called only inside this
  // function, while both are still in scope, and each takes a capture-free read as a plain
  // function pointer.
  auto readReal = [&](const char* name, double (*read)(NimbrelServices&)) {
    bindRead(d, services, name, K::Method, [read](NimbrelServices& s) { return real(read(s)); });
  };
  auto readWhole = [&](const char* name, qint32 (*read)(NimbrelServices&)) {
    bindRead(d, services, name, K::Method, [read](NimbrelServices& s) { return whole(read(s)); });
  };
  readReal("AmbientTemperature", [](NimbrelServices& s) { return s.station().readings.Value_Temp; });
  readWhole("Condition_Cloud", [](NimbrelServices& s) { return s.station().conditions.Vyk_CloudCondition; });
  readWhole("Condition_Pressure", [](NimbrelServices& s) { return s.station().conditions.Vyk_PressureCondition; });
  readReal("RelativePressure", [](NimbrelServices& s) { return s.station().unit.Value_RelPressure; });
  readReal("AbsolutePressure", [](NimbrelServices& s) { return s.station().unit.Value_AbsPressure; });
  readWhole("Condition_Brightness", [](NimbrelServices& s) { return s.station().conditions.Vyk_DayCondition; });
  readWhole("Condition_Rain", [](NimbrelServices& s) { return s.station().conditions.Vyk_RainCondition; });
  // Condition_Sky combines the rain and cloud conditions into one value.
  readWhole("Condition_Sky", [](NimbrelServices& s) {
    return Condition_Sky(s.station().conditions.Vyk_RainCondition, s.station().conditions.Vyk_CloudCondition);
  });
  // The wet flag is derived from the rain condition alone.
  bindRead(d, services, "Condition_WetF", K::Method,
           [](NimbrelServices& s) { return boolean(Condition_WetF(s.station().conditions.Vyk_RainCondition)); });
  readWhole("Condition_Wind", [](NimbrelServices& s) { return s.station().conditions.Vyk_WindCondition; });
  bindRead(d, services, "DataReady", K::Method, [](NimbrelServices& s) { return boolean(s.station().run.Vyk_DataReady); });
  readReal("BrightnessValue", [](NimbrelServices& s) { return s.station().readings.Value_Day; });
  readReal("DewPointTemp", [](NimbrelServices& s) { return s.station().readings.Value_DewPointT; });
  readReal("HumidityRelative", [](NimbrelServices& s) { return s.station().unit.Value_HumidityRel; });
  // The station keeps the heater level as a fraction, so 0.35 reads as 35.0; the window object's
  // Value_RainHeat returns the fraction unscaled.
  readReal("RainHeaterPercent", [](NimbrelServices& s) { return s.station().unit.Value_RainHeat * 100.0; });
  bindRead(d, services, "RainHeaterStatus", K::Method, [](NimbrelServices& s) { return text(s.station().heaterStatus().text); });
  readReal("RainHeaterTemperature", [](NimbrelServices& s) { return s.station().readings.Value_RainTemp; });
  readReal("RainValue", [](NimbrelServices& s) { return s.station().readings.Value_Rain; });
  // Safe reads the gate's busSafe flag, and the window object's Value_Unsafe returns its negation.
  bindRead(d, services, "Safe", K::Method, [](NimbrelServices& s) { return boolean(s.alarms().gate().busSafe); });
  readWhole("SecondsSinceGoodData", [](NimbrelServices& s) { return secondsSinceGoodData(s); });
  readReal("SkySensorTemperature", [](NimbrelServices& s) { return s.station().readings.Value_CloudTemp; });
  readReal("SkyTemperature", [](NimbrelServices& s) { return s.station().readings.Value_Cloud; });
  readWhole("SwitchStatus", [](NimbrelServices& s) { return s.station().unit.Value_Switch; });
  readReal("WindDir", [](NimbrelServices& s) { return s.station().readings.Value_WindDir; });
  readReal("WindValue", [](NimbrelServices& s) { return s.station().unit.Value_Wind; });

  MemberDispatcher* self = &d;
  // Only the id is looked up here; Vyk_TemperatureUnits is bound earlier by bindCommandAndState
  // and is invoked through this id each time the panel asks for the unit text.
  const qint32 temperatureUnitsId = d.table().dispIdOf(u"Vyk_TemperatureUnits").value();
  // What the run frame shows: the reading bars' levels as the station keeps
  // them, and the wind reply's text.
  bindCore(d, services, "Vyk_DataDisplayed", K::Method,
           [self, temperatureUnitsId](NimbrelServices& s, Arguments& a) -> Result<Variant> {
             // Copies the bar looks and readings for the cloud, rain, wind and day bars into one
             // DisplayedPanel; Vyk_DataDisplayed then forms the reply from the panel and the two
             // text arguments.
             const Station& st = s.station();
             DisplayedPanel p;
             const BarLook& cloud = st.bar(SafetyMagnitude::Cloud);
             p.cloudColour = cloud.colour;
             p.cloudCaption = cloud.caption;
             p.cloudValue = st.readings.Value_Cloud;
             const BarLook& rain = st.bar(SafetyMagnitude::Rain);
             p.rainColour = rain.colour;
             p.rainCaption = rain.caption;
             p.rainValue = st.readings.Value_Rain;
             p.windPresent = st.unit.IsWindPresent;
             // The wind bar takes only its colour from the station's bar; its caption is the
             // unit's WindText.
             p.windColour = st.bar(SafetyMagnitude::Wind).colour;
             p.windCaption = st.unit.WindText;
             p.windValue = st.unit.Value_Wind;
             p.speedUnitCode = speedUnitCode(s.settingsModel());
             const BarLook& day = st.bar(SafetyMagnitude::Day);
             p.dayColour = day.colour;
             p.dayCaption = day.caption;
             p.dayValue = st.readings.Value_Day;
             // unknownLevelColour's value is cast to ColourRef for the panel.
             p.unknownColour = static_cast<ColourRef>(unknownLevelColour(s.settingsModel()));
             // The decimal separator of the default QLocale at the time of the call.
             p.decimal = QLocale().decimalPoint().front();
             // The unit text is a callback, not a value: Vyk_DataDisplayed gets it only when it
             // calls this, which runs the Vyk_TemperatureUnits getter through Invoke; a failed get
             // gives an empty string.
             p.temperatureUnit = [self, temperatureUnitsId] {
               const Result<Variant> unit = self->Invoke(temperatureUnitsId, invoke_flags::PropertyGet, {});
               return unit ? unit.value().bstr() : QString();
             };
             // A failure from Vyk_DataDisplayed becomes the member's error; a success is returned
             // as text.
             const Result<QString> r = Vyk_DataDisplayed(a[0].bstr(), a[1].bstr(), p);
             if (!r) return r.error();
             return text(r.value());
           });
}

// ---- The window object of MForm ---------------------------------------------

constexpr qint32 kFormBase = 0x60040000;
// Member rows of the window object: each has a name, an id counted from kFormBase, a kind, a type,
// a count matching the length of its parameter list, that list and a flash rule, NoFlash in every
// row. Ids 54 to 59 and 85 to 89 are unused, method rows follow the property rows though their ids
// are lower, and Vyk_CloudAlarmDelay's get and put share one id.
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
  // Increments atomically and returns the new count.
  quint32 AddRef() override { return ++refs_; }
  // Decrements atomically; the object deletes itself when the count reaches zero and returns the
  // local copy, so no member is read after the delete.
  quint32 Release() override {
    const quint32 left = --refs_;
    if (left == 0) delete this;
    return left;
  }

 private:
  // Starts at 1: the creator holds the first reference and must Release it; the window object's
  // shared_ptr deleter calls Release rather than delete.
  std::atomic<quint32> refs_{1};
};

// A counted object whose calls all go to a MemberDispatcher it owns; the services getter it keeps
// also answers the safety questions.
class DispatcherObject : public CountedObject {
 public:
  DispatcherObject(std::unique_ptr<MemberDispatcher> d, ServicesGetter services)
      : dispatcher_(std::move(d)), services_(std::move(services)) {}
  Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) override { return dispatcher_->GetIDsOfNames(names); }
  Result<Variant> Invoke(qint32 dispid, quint16 flags, std::vector<Variant> args) override {
    return dispatcher_->Invoke(dispid, flags, std::move(args));
  }
  Result<SafetyOptions> GetInterfaceSafetyOptions(const QString& iid) override {
    // safetyOptionsAnswer gives a nonzero result for an interface it does not support, returned
    // with that code; a missing enabled set reads as 0.
    const SafetyAnswer a = safetyOptionsAnswer(iid, flags());
    if (a.result != 0) return DispatchError{a.result, QStringLiteral("No such interface supported")};
    return SafetyOptions{a.supported, a.enabled.value_or(0)};
  }
  Status SetInterfaceSafetyOptions(const QString& iid, quint32 mask, quint32 enabled) override {
    // Two failures are told apart: NoInterface for an unsupported interface, and any other nonzero
    // code for options the program refuses.
    const quint32 r = safetyOptionsChange(iid, mask, enabled, flags());
    if (r == errc::NoInterface) return DispatchError{r, QStringLiteral("No such interface supported")};
    if (r != 0) return DispatchError{r, QStringLiteral("Unspecified error: these options are not safe")};
    return Done{};
  }

 private:
  // Asked at each call: the program's answers, or safe for neither once
  // the program's services are gone.
  SafetyFlags flags() const {
    // Checked at every safety call; null services give SafetyFlags{false, false}, so a request
    // made after the main window closes is answered as safe for neither.
    NimbrelServices* s = services_();
    return s ? s->objectSafety() : SafetyFlags{false, false};
  }
  // Owned here; the lambdas it holds capture the services getter by value.
  std::unique_ptr<MemberDispatcher> dispatcher_;

 protected:
  // Protected so that NimbrelObject can reach the services in its constructor and destructor.
  ServicesGetter services_;
};

// Each Nimbrel object (and each connection that holds through the window
// object) has a number of its own, never reused, by which the safety module
// knows who holds the decision.
quint64 nextObjectNumber() {
  // Starts at 1, so 0 is never issued; holderOfCaller and connectionLeft use 0 to mean no owner.
  // The atomic post-increment gives each caller a distinct number even from several threads.
  static std::atomic<quint64> next{1};
  return next++;
}

// The window object is one for every client: a hold taken through its
// HasControl belongs to the bus connection that called (a number of its own
// for each), and ends when that connection leaves the bus. A call from this
// process (no connection) holds without an owner.
QHash<QString, quint64>& connectionHolders() {
  // Maps a bus connection name to its holder number; holderOfCaller adds entries and the server's
  // connectionLeft removes them.
  static QHash<QString, quint64> holders;
  return holders;
}
quint64 holderOfCaller() {
  // An empty caller name means the call came from within the process, and the result is 0.
  const QString caller = currentBusCaller();
  if (caller.isEmpty()) return 0;
  auto it = connectionHolders().find(caller);
  // A connection's first HasControl call gets a fresh number and later calls find the same entry,
  // so two calls from one client share one hold while two clients hold under different numbers.
  if (it == connectionHolders().end()) it = connectionHolders().insert(caller, nextObjectNumber());
  return it.value();
}

// One Nimbrel object: counted while it lives. When it goes (its last
// Release: the client's Release(), or the server's when the client's
// connection left the bus) while it holds the decision, the hold ends with
// it.
class NimbrelObject : public DispatcherObject {
 public:
  // The same number goes to the dispatcher, as the holder for Vyk_LocalControl, and is kept in
  // number_ for the destructor.
  NimbrelObject(ServicesGetter services, quint64 number)
      : DispatcherObject(makeNimbrelDispatcher(services, number), services), number_(number) {
    // Counts this object as a user only if services exist now; an object made after they are gone
    // is never counted, and its destructor undoes nothing.
    if (NimbrelServices* s = services_()) RegisterUsers(*s, +1);
  }
  ~NimbrelObject() override {
    // When run from the last Release, services_ in the base is still alive here; with no services
    // by then, nothing is undone.
    NimbrelServices* s = services_();
    if (!s) return;
    // The hold is released before the user count drops.
    clientHolderGone(*s, number_);
    RegisterUsers(*s, -1);
  }

 private:
  // The holder number given at construction, distinct for each object.
  quint64 number_;
};

// MForm hands out the one window object of the process.
std::shared_ptr<DispatchInterface>& windowObject() {
  // Shared by every Nimbrel object in the process. MForm fills it on first use if it is empty, and
  // serveNimbrel replaces whatever it holds; the old object's deleter runs once no copy of its
  // shared_ptr remains.
  static std::shared_ptr<DispatchInterface> object;
  return object;
}

// ModifyField(label): the label is an object of the client with the text
// property Caption. The call returns once the editor is shown (or, for a
// client on the bus, once its Caption is asked for): the editor is modal to
// the window, never a wait of the caller's call. Its OK writes the entry's
// text into Caption. One editor at a time.
void bindModifyField(MemberDispatcher& d, const ServicesGetter& services) {
  // The property read from the client's label object and written back to it.
  const QString caption = QStringLiteral("Caption");
  // Shared by every call to this dispatcher's ModifyField: true from the Caption request until its
  // answer arrives, so a second call in that span is refused even though no editor is open yet.
  auto asking = std::make_shared<bool>(false);  // a client's Caption is asked for
  bindWindow(d, services, "ModifyField", K::Method,
             [services, caption, asking](NimbrelServices&, WindowAdaptor& w, Arguments& a) -> Result<Variant> {
    // Taken from the first argument, which the table declares as Dispatch.
    const DispatchRef label = a[0].dispatch();
    if (label.isNothing())
      return DispatchError::classic(91, QStringLiteral("Object variable not set: ModifyField needs the label to edit"));
    // Busy while a Caption answer is awaited or while the window already shows an editor; either
    // returns the error below and changes nothing.
    if (*asking || w.fieldEditorOpen())
      return DispatchError::classic(5, QStringLiteral("Invalid procedure call: the electrical-constant editor is open already"));
    // An object in this process answers within this call, and its failure
    // is the call's; a client's answers later, and its failure can only be
    // told on standard error.
    struct Call {
      // Whether ModifyField has returned; decides where a failure goes.
      bool returned = false;
      std::optional<DispatchError> failure;
    };
    // Shared by the outer call and every callback, so this state outlives the call when a bus
    // client answers later.
    auto call = std::make_shared<Call>();
    // Before the return, a failure is kept and becomes the call's result; after it, the failure
    // can only be printed.
    auto fail = [call](const DispatchError& e) {
      if (!call->returned) call->failure = e;
      else std::fprintf(stderr, "Vyk_Nimbrel: ModifyField: %s\n", qPrintable(e.text()));
    };
    // Guards every callback: once the window's context object is destroyed, the pointer becomes
    // null and the pending steps stop.
    const QPointer<QObject> context(w.context());
    *asking = true;
    // The callback may run before readPropertyOf returns, for a label in this process, or later,
    // for a bus client; the steps below hold in both orders.
    readPropertyOf(label, caption, ParamType::BStr, context, [=](Result<Variant> text) {
      *asking = false;
      if (!text) return fail(text.error());
      if (!context) return;
      // Services and window are fetched again because the window may have closed since the call
      // began; without either, no editor is shown and nothing is reported.
      NimbrelServices* s = services();
      WindowAdaptor* window = s ? s->window() : nullptr;
      if (!window) return;
      // The editor opens without blocking the call; only the text passed to the inner callback is
      // written back, so until then the label keeps its caption.
      window->modifyFieldWithoutWaiting(text.value().bstr(), [=](const QString& entry) {
        if (!context) return;
        // Written back as text to Caption; a write failure reaches the caller only when every step
        // ran before the call returned, otherwise it is printed.
        writePropertyOf(label, caption, Variant::fromBStr(entry), context, [=](Status written) {
          if (!written) fail(written.error());
        });
      });
    });
    // Set after readPropertyOf returns: a failure from a callback that already ran is stored, one
    // from a later callback will be printed.
    call->returned = true;
    // Example: a label in this process whose Caption read fails stores the error inside the
    // callback, and the call returns it here.
    if (call->failure) return *call->failure;
    return kNothing;
  });
}

}  // namespace

// Builds the member set of one Nimbrel object: the prologue is set before any binding, then the
// command and state members, MForm, the readings and the setting rows are bound in that order.
std::unique_ptr<MemberDispatcher> makeNimbrelDispatcher(ServicesGetter services, quint64 holder) {
  // Built on the shared Nimbrel table; each bound name is checked against its rows.
  auto d = std::make_unique<MemberDispatcher>(MemberTable::nimbrel());
  // Runs before each member with that member's entry; here it only flashes the lamp.
  d->setPrologue([services](const MemberEntry& e) { flashFor(services, e); });
  bindCommandAndState(*d, services, holder);
  bindCore(*d, services, "MForm", K::Method, [services](NimbrelServices&, Arguments&) -> Result<Variant> {
    std::shared_ptr<DispatchInterface>& object = windowObject();
    // Created on first use when no server has made one; the deleter calls Release, which deletes
    // at a count of zero, because the object counts its own references.
    if (!object)
      object = std::shared_ptr<DispatchInterface>(new DispatcherObject(makeFormDispatcher(services), services),
                                                  [](DispatchInterface* o) { o->Release(); });
    // Every MForm call returns the same object, so all clients share its state, its ModifyField
    // busy flag included.
    return Variant::fromDispatch(DispatchRef{QString(), object});
  });
  bindReadings(*d, services);
  bindSettingMembers(*d, services);
  return d;
}

// Built once, on the first call, from kFormEntries and kept for the life of the process; the
// server and every form dispatcher share it.
const MemberTable& formMemberTable() {
  static const MemberTable table(kFormEntries);
  return table;
}

// Binds the window object's members, mostly property reads of the same station, alarms and
// settings data that the Nimbrel members read, under the form's own names. It sets no prologue,
// and its HasControl holds for the bus caller rather than for an object.
std::unique_ptr<MemberDispatcher> makeFormDispatcher(ServicesGetter services) {
  auto d = std::make_unique<MemberDispatcher>(formMemberTable());
  // These helpers bind property gets; each passes a capture-free read as a function pointer, so
  // the stored lambda holds only that pointer.
  auto readReal = [&](const char* name, double (*read)(NimbrelServices&)) {
    bindRead(*d, services, name, K::PropertyGet, [read](NimbrelServices& s) { return real(read(s)); });
  };
  auto readWhole = [&](const char* name, qint32 (*read)(NimbrelServices&)) {
    bindRead(*d, services, name, K::PropertyGet, [read](NimbrelServices& s) { return whole(read(s)); });
  };
  auto readBool = [&](const char* name, bool (*read)(NimbrelServices&)) {
    bindRead(*d, services, name, K::PropertyGet, [read](NimbrelServices& s) { return boolean(read(s)); });
  };
  auto readText = [&](const char* name, QString (*read)(NimbrelServices&)) {
    bindRead(*d, services, name, K::PropertyGet, [read](NimbrelServices& s) { return text(read(s)); });
  };
  readWhole("COMNoUsers", [](NimbrelServices& s) { return s.station().run.COMNoUsers; });
  readBool("IsRunning", [](NimbrelServices& s) { return s.station().run.IsRunning; });
  // deviceInitialized() is returned as a whole number, matching the row's I4 type.
  readWhole("DeviceInitialized", [](NimbrelServices& s) { return s.station().deviceInitialized(); });
  readBool("XFERFileErr", [](NimbrelServices& s) { return s.station().run.XFERFileErr; });
  readBool("Vyk_DataReady", [](NimbrelServices& s) { return s.station().run.Vyk_DataReady; });
  // The negation of the flag that the Nimbrel Safe member returns.
  readBool("Value_Unsafe", [](NimbrelServices& s) { return !s.alarms().gate().busSafe; });
  readReal("Value_Cloud", [](NimbrelServices& s) { return s.station().readings.Value_Cloud; });
  readReal("Value_Temp", [](NimbrelServices& s) { return s.station().readings.Value_Temp; });
  readReal("Value_Rain", [](NimbrelServices& s) { return s.station().readings.Value_Rain; });
  readReal("Value_Day", [](NimbrelServices& s) { return s.station().readings.Value_Day; });
  readWhole("Vyk_CloudCondition", [](NimbrelServices& s) { return s.station().conditions.Vyk_CloudCondition; });
  readWhole("Vyk_RainCondition", [](NimbrelServices& s) { return s.station().conditions.Vyk_RainCondition; });
  readWhole("Vyk_DayCondition", [](NimbrelServices& s) { return s.station().conditions.Vyk_DayCondition; });
  readWhole("Vyk_WindCondition", [](NimbrelServices& s) { return s.station().conditions.Vyk_WindCondition; });
  // The unit codes come from the settings model, not from the text members Vyk_TemperatureUnits
  // and UnitSpeed.
  readText("UnitTempStr", [](NimbrelServices& s) { return temperatureUnitCode(s.settingsModel()); });
  readText("UnitSpeedStr", [](NimbrelServices& s) { return speedUnitCode(s.settingsModel()); });
  bindRead(*d, services, "Vyk_CloudAlarmDelay", K::PropertyGet,
           [](NimbrelServices& s) { return wholeRead(s.settingsModel().number(Setting::CloudAlarmDelay)); });
  bindCore(*d, services, "Vyk_CloudAlarmDelay", K::PropertyPut, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    s.settingsModel().setValue(Setting::CloudAlarmDelay, a[0].i4());
    return kNothing;
  });
  // Visible needs a window and fails with noWindow without one.
  bindWindow(*d, services, "Visible", K::PropertyGet,
             [](NimbrelServices&, WindowAdaptor& w, Arguments&) -> Result<Variant> { return boolean(w.isVisible()); });
  readReal("Value_Cycle", [](NimbrelServices& s) { return s.station().readings.Value_Cycle; });
  readReal("Value_CloudRaw", [](NimbrelServices& s) { return s.station().readings.Value_CloudRaw; });
  readReal("Value_CloudTemp", [](NimbrelServices& s) { return s.station().readings.Value_CloudTemp; });
  readReal("Value_DewPointT", [](NimbrelServices& s) { return s.station().readings.Value_DewPointT; });
  readReal("Value_HumidityRel", [](NimbrelServices& s) { return s.station().unit.Value_HumidityRel; });
  readReal("Value_HumSensTemp", [](NimbrelServices& s) { return s.station().unit.Value_HumSensTemp; });
  // The fraction unscaled; the Nimbrel member RainHeaterPercent multiplies it by 100.
  readReal("Value_RainHeat", [](NimbrelServices& s) { return s.station().unit.Value_RainHeat; });
  readReal("Value_RainTemp", [](NimbrelServices& s) { return s.station().readings.Value_RainTemp; });
  readWhole("Value_Switch", [](NimbrelServices& s) { return s.station().unit.Value_Switch; });
  readReal("Value_Wind", [](NimbrelServices& s) { return s.station().unit.Value_Wind; });
  readReal("Value_Gust", [](NimbrelServices& s) { return s.station().unit.Value_Gust; });
  readReal("Value_AbsPressure", [](NimbrelServices& s) { return s.station().unit.Value_AbsPressure; });
  readReal("Value_RelPressure", [](NimbrelServices& s) { return s.station().unit.Value_RelPressure; });
  readWhole("Vyk_HumidityCondition", [](NimbrelServices& s) { return s.station().conditions.Vyk_HumidityCondition; });
  readWhole("Vyk_PressureCondition", [](NimbrelServices& s) { return s.station().conditions.Vyk_PressureCondition; });
  // Narrowed to 32 bits, as in Vyk_SafeDelayWait.
  readWhole("SafeDelayWait", [](NimbrelServices& s) { return static_cast<qint32>(s.alarms().decision().SafeDelayWait); });
  readBool("LocalControl", [](NimbrelServices& s) { return s.alarms().decision().LocalControl; });
  readBool("IsWindPresent", [](NimbrelServices& s) { return s.station().unit.IsWindPresent; });
  readText("SerialNo", [](NimbrelServices& s) { return s.station().unit.SerialNo; });
  readText("DeviceMode", [](NimbrelServices& s) { return s.station().run.DeviceMode; });
  // The same flag that CloudTempSet writes.
  readBool("CloudTempFactor", [](NimbrelServices& s) { return s.settingsModel().flag(Setting::CloudTempFactor); });
  // Returned as a date whatever its value, 0 included, with no role-dependent form.
  bindRead(*d, services, "LastReading", K::PropertyGet,
           [](NimbrelServices& s) { return Variant::fromDate(s.station().run.LastReading); });
  readReal("ZenerVoltage", [](NimbrelServices& s) { return s.station().unit.electrical.ZenerVoltage; });
  readReal("LDRMaxResistance", [](NimbrelServices& s) { return s.station().unit.electrical.LDRMaxResistance; });
  readReal("LDRPullupResistance", [](NimbrelServices& s) { return s.station().unit.electrical.LDRPullupResistance; });
  readReal("RainBeta", [](NimbrelServices& s) { return s.station().unit.electrical.RainBeta; });
  readReal("RainResAt25", [](NimbrelServices& s) { return s.station().unit.electrical.RainResAt25; });
  readReal("RainPullUpResistance", [](NimbrelServices& s) { return s.station().unit.electrical.RainPullUpResistance; });
  readReal("AmbBeta", [](NimbrelServices& s) { return s.station().unit.electrical.AmbBeta; });
  readReal("AmbResAt25", [](NimbrelServices& s) { return s.station().unit.electrical.AmbResAt25; });
  readReal("AmbPullUpResistance", [](NimbrelServices& s) { return s.station().unit.electrical.AmbPullUpResistance; });
  readReal("Value_DewPointDelta", [](NimbrelServices& s) { return s.station().readings.Value_DewPointDelta; });
  readReal("Value_WindDir", [](NimbrelServices& s) { return s.station().readings.Value_WindDir; });
  readReal("Value_Altitude", [](NimbrelServices& s) { return s.station().readings.Value_Altitude; });
  readReal("GraphTempMax", [](NimbrelServices& s) { return s.settingsModel().number(Setting::GraphTempMax); });
  readReal("GraphTempMin", [](NimbrelServices& s) { return s.settingsModel().number(Setting::GraphTempMin); });
  // Takes a pointer to a long member of SafetyDecision, so one helper binds all six safety reads;
  // each value is narrowed to 32 bits.
  auto readSafety = [&](const char* name, long SafetyDecision::*safety) {
    bindRead(*d, services, name, K::PropertyGet,
             [safety](NimbrelServices& s) { return whole(static_cast<qint32>(s.alarms().decision().*safety)); });
  };
  readSafety("Vyk_CloudSafe", &SafetyDecision::Vyk_CloudSafe);
  readSafety("Vyk_RainSafe", &SafetyDecision::Vyk_RainSafe);
  readSafety("Vyk_WindSafe", &SafetyDecision::Vyk_WindSafe);
  readSafety("Vyk_DaySafe", &SafetyDecision::Vyk_DaySafe);
  readSafety("Vyk_HumiditySafe", &SafetyDecision::Vyk_HumiditySafe);
  readSafety("Vyk_PressureSafe", &SafetyDecision::Vyk_PressureSafe);
  // The message box's reply: 0 without a window, which shows none.
  readWhole("VykMsgReply", [](NimbrelServices& s) { return s.window() ? s.window()->messageReply() : 0; });
  readBool("AlarmWindowON", [](NimbrelServices& s) { return s.alarms().alarmWindowOpen(); });
  readText("LastMusicDir", [](NimbrelServices& s) { return s.settingsModel().text(Setting::LastMusicDir); });
  readText("NetPathMaster", [](NimbrelServices& s) { return s.settingsModel().text(Setting::NetPathMaster); });
  // The first and last point of each graph store: <tag>ArrayFst, <tag>ArrayLst.
  for (const GraphKind kind : kGraphKinds) {
    // A tag T gives the names T+ArrayFst and T+ArrayLst; a name with no table row is reported on
    // standard error. The temporary QByteArray lives until the bind call returns, and bindCore
    // copies the name into a QString before then.
    const QByteArray tag = graphTag(kind).toLatin1();
    bindRead(*d, services, QByteArray(tag + "ArrayFst").constData(), K::PropertyGet,
             [kind](NimbrelServices& s) { return whole(s.station().graphStore(kind).first()); });
    bindRead(*d, services, QByteArray(tag + "ArrayLst").constData(), K::PropertyGet,
             [kind](NimbrelServices& s) { return whole(s.station().graphStore(kind).last()); });
  }
  bindCore(*d, services, "Start_Device", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    s.cycle().Start_Device();
    return kNothing;
  });
  bindCore(*d, services, "Stop_Device", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    s.cycle().Stop_Device();
    return kNothing;
  });
  bindRead(*d, services, "SecondsSinceGoodData", K::Method, [](NimbrelServices& s) { return whole(secondsSinceGoodData(s)); });
  // Unlike the Nimbrel BlinkLEDCOM, this flashes with the caller's colour and period flag, and it
  // needs a window.
  bindWindow(*d, services, "BlinkLEDCOM", K::Method, [](NimbrelServices&, WindowAdaptor& w, Arguments& a) -> Result<Variant> {
    w.flashComLamp(a[0].i4(), a[1].boolValue() != 0);
    return kNothing;
  });
  bindCore(*d, services, "DispUnsafeStat", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    // DispUnsafeStat works on the services alone; no window is asked for here.
    DispUnsafeStat(s);
    return kNothing;
  });
  bindCore(*d, services, "AlarmStop", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    s.alarms().AlarmStop();
    return kNothing;
  });
  bindCore(*d, services, "Record_Start", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    s.stationOutputs().Record_Start(a[0].boolValue() != 0);
    return kNothing;
  });
  bindCore(*d, services, "Record_Stop", K::Method, [](NimbrelServices& s, Arguments&) -> Result<Variant> {
    s.stationOutputs().Record_Stop();
    return kNothing;
  });
  bindCore(*d, services, "AlarmStart", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    s.alarms().AlarmStart(a[0].bstr());
    return kNothing;
  });
  bindCore(*d, services, "SetSwitch", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    s.alarms().SetSwitch(a[0].i4());
    return kNothing;
  });
  bindCore(*d, services, "HasControl", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // The holder is the calling bus connection's number, or 0 for a caller in this process, so a
    // hold taken through the shared window object belongs to one client and ends when that client
    // leaves the bus.
    HasControl(s, a[0].boolValue() != 0, a[1].bstr(), holderOfCaller());
    return kNothing;
  });
  // Writes the flag first, then shows or hides the factors; without a window only the flag
  // changes.
  bindCore(*d, services, "CloudTempSet", K::Method, [](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    const bool show = a[0].boolValue() != 0;
    s.settingsModel().setValue(Setting::CloudTempFactor, show);
    if (WindowAdaptor* w = s.window()) w->showCloudTempFactors(show);
    return kNothing;
  });
  // The unit's trace: nothing is traced.
  bindCore(*d, services, "SOSTraza", K::Method, [](NimbrelServices&, Arguments&) -> Result<Variant> { return kNothing; });
  // Bound last; its busy flag is made here, one for each form dispatcher.
  bindModifyField(*d, services);
  return d;
}

// Returned with a count of 1 held by the caller, and counted as a user at construction when
// services exist.
DispatchInterface* newNimbrelObject(ServicesGetter services) {
  return new NimbrelObject(std::move(services), nextObjectNumber());
}

// Publishes the Nimbrel class and the window object on connection. The server is returned even
// when starting it fails; the failure text is left in error.
BusClassServer* serveNimbrel(const QDBusConnection& connection, ServicesGetter services, QString* error) {
  BusClassServer::ClassInfo info;
  info.busName = QString::fromLatin1(kNimbrelBusName);
  info.interfacePrefix = QStringLiteral("Vyk_Nimbrel");
  info.classPath = QString::fromLatin1(kNimbrelClassPath);
  info.typedInterface = QString::fromLatin1(kNimbrelInterface);
  info.table = &MemberTable::nimbrel();
  // Each client's create request makes a new counted object, or fails with servicesGone once the
  // main window is closed.
  info.create = [services]() -> Result<DispatchInterface*> {
    if (!services()) return servicesGone();
    return newNimbrelObject(services);
  };
  // Runs when a bus connection leaves: take removes its entry and gives 0 for a connection that
  // never called HasControl, so only a nonzero number ends a hold.
  info.connectionLeft = [services](const QString& connection) {
    const quint64 holder = connectionHolders().take(connection);
    if (NimbrelServices* s = services(); s && holder != 0) clientHolderGone(*s, holder);
  };
  // Parented to the application object, which deletes it.
  auto* server = new BusClassServer(info, QCoreApplication::instance());
  // The window object of MForm, at /Nimbrel/MForm for as long as the server
  // runs, bound to this server's services.
  std::shared_ptr<DispatchInterface>& object = windowObject();
  // Replaces any window object MForm made earlier, so from now on MForm hands out the object
  // published at the fixed path.
  object = std::shared_ptr<DispatchInterface>(new DispatcherObject(makeFormDispatcher(services), services),
                                              [](DispatchInterface* o) { o->Release(); });
  // Registered by raw pointer; windowObject keeps the object alive for as long as it is not
  // replaced.
  server->addFixedObject(QString::fromLatin1(kFormObjectName), object.get(), &formMemberTable(),
                         QString::fromLatin1(kFormInterface));
  // start fills error on failure; the server is returned either way.
  server->start(connection, error);
  return server;
}

// Starts the Nimbrel server on the session bus. A failure to write the bus activation file is only
// printed, and the server starts anyway.
BusClassServer* startNimbrelServer(const QString& executable, ServicesGetter services) {
  QString error;
  if (!writeBusServiceFile(QString::fromLatin1(kNimbrelBusName), executable, &error))
    std::fprintf(stderr, "Vyk_Nimbrel: bus activation file: %s\n", qPrintable(error));
  // Cleared so the next check reports only the server's own failure.
  error.clear();
  BusClassServer* server = serveNimbrel(QDBusConnection::sessionBus(), std::move(services), &error);
  if (!error.isEmpty()) std::fprintf(stderr, "Vyk_Nimbrel: automation on the session bus: %s\n", qPrintable(error));
  return server;
}

}  // namespace vyk::automation

// --------------------------------------------------------------------------
// The setting members of Nimbrel: numbers, check boxes, colours, captions and
// texts. Each member is named in the row of the setting it reaches
// (settings/setting_rows.def), with the way it reads and writes the setting.
// A member reads and writes the settings model; a window shows a written
// value in the row's control, so that the control's change or click handler
// runs as on the user's entry; the checks made when the user leaves a field
// do not run.

namespace vyk::automation {
namespace {

using K = MemberKind;

// ---- The ways a member reads and writes its row's setting -----------------
// `place` is the row's setting.

QVariant settingOf(NimbrelServices& s, Setting place) { return s.settingsModel().value(place); }

// The write path of the setting members: the model refuses a value by returning false, and the
// refusal is returned with code 380 and the text Invalid property value.
Result<Variant> putSetting(NimbrelServices& s, Setting place, const QVariant& value) {
  if (!s.settingsModel().setValue(place, value)) return DispatchError::classic(380, QStringLiteral("Invalid property value"));
  return kNothing;
}

// checkBoxStateOf turns the client's value into a check-box state or an error; only a converted
// state reaches the model.
Result<Variant> checkPut(NimbrelServices& s, Setting place, const Variant& value) {
  const Result<int> state = checkBoxStateOf(value);
  if (!state) return state.error();
  return putSetting(s, place, state.value());
}

// An alarm box's two settings, its sound (AlarmCloud(0).Tag) and its state
// (AlarmCloud(0).Value), from either of them. Evaluated as the members are
// bound: a member of another setting does not compile.
struct AlarmBox {
  // The alarm box's sound text; empty means no sound.
  Setting sound;
  // The alarm box's on/off state.
  Setting state;
};
// Searches every magnitude's level settings at compile time and returns the sound and state with
// the same index, so AsAlarm and AsSound on either setting of one box give the same pair.
consteval AlarmBox alarmBoxOf(Setting either) {
  for (const LevelSettings& levels : kLevelSettings)
    for (std::size_t i = 0; i < levels.alarm.size(); ++i)
      if (levels.sound[i] == either || levels.alarm[i] == either) return {levels.sound[i], levels.alarm[i]};
  throw "not the sound or the state of an alarm box";
}

// The three unsafe-level boxes of the magnitude of one of them.
consteval std::array<Setting, 3> unsafeBoxesOf(Setting box) {
  // Returns all three boxes of the magnitude that contains box, at compile time; a setting in no
  // unsafe group stops compilation through the throw.
  for (const LevelSettings& levels : kLevelSettings)
    for (const Setting level : levels.unsafe)
      if (level == box) return levels.unsafe;
  throw "not an unsafe-level box";
}

// The alarm pictures follow the sound; a level without a sound never stays
// switched on.
void followSound(NimbrelServices& s, const AlarmBox& box) {
  // A sound counts as present when its text is not empty.
  const bool sound = !s.settingsModel().text(box.sound).isEmpty();
  // The window shows the pictures for the state setting, told whether there is a sound.
  if (WindowAdaptor* w = s.window()) w->showAlarmPictures(box.state, sound);
  // A direct model write, not putSetting: writing 1 to an alarm whose sound text is empty
  // succeeds, then this sets the state back to 0, so the client reads 0 afterwards.
  if (!sound) s.settingsModel().setValue(box.state, 0);
}

// A whole-number setting: the get rounds the stored double through wholeRead, the put stores the
// i4 argument through putSetting.
void bindNumber(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindCore(d, sv, name, K::PropertyGet, [place](NimbrelServices& s, Arguments&) { return wholeRead(settingOf(s, place).toDouble()); });
  bindCore(d, sv, name, K::PropertyPut, [place](NimbrelServices& s, Arguments& a) { return putSetting(s, place, a[0].i4()); });
}

// The read alone, as a method; the optional argument is not used.
void bindNumberMethod(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindCore(d, sv, name, K::Method, [place](NimbrelServices& s, Arguments&) { return wholeRead(settingOf(s, place).toDouble()); });
}

// A check box: the get returns the stored state as an integer, the put goes through checkPut.
void bindCheck(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindCore(d, sv, name, K::PropertyGet,
           [place](NimbrelServices& s, Arguments&) -> Result<Variant> { return Variant::fromI4(settingOf(s, place).toInt()); });
  bindCore(d, sv, name, K::PropertyPut, [place](NimbrelServices& s, Arguments& a) { return checkPut(s, place, a[0]); });
}

// A colour: 0x00BBGGRR. Anything outside 0..0xFFFFFF is refused, so that no
// later read of the colour as "#RRGGBB" can fail.
void bindColour(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindCore(d, sv, name, K::PropertyGet,
           [place](NimbrelServices& s, Arguments&) -> Result<Variant> { return Variant::fromI4(settingOf(s, place).toInt()); });
  bindCore(d, sv, name, K::PropertyPut, [place](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    const qint32 colour = a[0].i4();
    // 0x00FF00 is accepted; -1 and 0x1000000 are refused with code 380, the message giving the
    // value in decimal.
    if (colour < 0 || colour > 0xFFFFFF)
      return DispatchError::classic(380, QStringLiteral("Invalid property value: a colour is 0 to &HFFFFFF, not %1").arg(colour));
    return putSetting(s, place, colour);
  });
}

// The text read shared by captions, folders, file names and sounds.
void bindTextRead(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindCore(d, sv, name, K::PropertyGet,
           [place](NimbrelServices& s, Arguments&) -> Result<Variant> { return Variant::fromBStr(settingOf(s, place).toString()); });
}

void bindCaption(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindTextRead(d, sv, name, place);
  // Any text is passed to the model; only the model can refuse it.
  bindCore(d, sv, name, K::PropertyPut, [place](NimbrelServices& s, Arguments& a) { return putSetting(s, place, a[0].bstr()); });
}

// A folder caption (record folder, image folder): any folder the client
// names is taken (only the same user reaches the bus), an empty one is not.
void bindFolder(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindTextRead(d, sv, name, place);
  bindCore(d, sv, name, K::PropertyPut, [place](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    if (a[0].bstr().isEmpty()) return DispatchError::classic(380, QStringLiteral("Invalid property value: the folder is empty"));
    return putSetting(s, place, a[0].bstr());
  });
}

// The record file name: a plain name in the record folder, never a path.
void bindPlainFileName(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindTextRead(d, sv, name, place);
  bindCore(d, sv, name, K::PropertyPut, [place](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // plainFileNameProblem gives the reason a text is not a plain name; that reason becomes the
    // error's text and nothing is written.
    if (const std::optional<QString> problem = plainFileNameProblem(a[0].bstr()))
      return DispatchError::classic(380, QStringLiteral("Invalid property value: %1").arg(*problem));
    return putSetting(s, place, a[0].bstr());
  });
}

// The sky correction switch: the flag, then the window shows or hides the
// factors.
void bindTempFactorSwitch(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place) {
  bindCore(d, sv, name, K::PropertyGet,
           [place](NimbrelServices& s, Arguments&) -> Result<Variant> { return Variant::fromBool(settingOf(s, place).toBool()); });
  bindCore(d, sv, name, K::PropertyPut, [place](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // Any nonzero value means on.
    const bool on = a[0].boolValue() != 0;
    const Result<Variant> written = putSetting(s, place, on);
    if (!written) return written;
    // The window is told only after the model accepted the flag; a refused write returns before
    // this.
    if (WindowAdaptor* w = s.window()) w->showCloudTempFactors(on);
    return kNothing;
  });
}

// The temperature graph's axis limits: whole numbers at the interface, the
// settings keep doubles (a unit switch may leave a fraction). The method
// reads; its argument is not used.
void bindAxisLimit(MemberDispatcher& d, const ServicesGetter& sv, const char* property, const char* method, Setting place) {
  // One read serves both the property get and the method, so the two always agree; the argument is
  // ignored.
  auto read = [place](NimbrelServices& s, Arguments&) { return wholeRead(settingOf(s, place).toDouble()); };
  bindCore(d, sv, property, K::PropertyGet, read);
  bindCore(d, sv, method, K::Method, read);
  // The put writes the i4 argument through putSetting.
  bindCore(d, sv, property, K::PropertyPut, [place](NimbrelServices& s, Arguments& a) { return putSetting(s, place, a[0].i4()); });
}

// A level's alarm state and its sound.
void bindAlarm(MemberDispatcher& d, const ServicesGetter& sv, const char* name, const AlarmBox& box) {
  bindCore(d, sv, name, K::PropertyGet,
           [box](NimbrelServices& s, Arguments&) -> Result<Variant> { return Variant::fromI4(settingOf(s, box.state).toInt()); });
  bindCore(d, sv, name, K::PropertyPut, [box](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // The state is written first; followSound runs only if the model accepted it.
    const Result<Variant> written = checkPut(s, box.state, a[0]);
    if (!written) return written;
    followSound(s, box);
    return kNothing;
  });
}

void bindSound(MemberDispatcher& d, const ServicesGetter& sv, const char* name, const AlarmBox& box) {
  bindTextRead(d, sv, name, box.sound);
  bindCore(d, sv, name, K::PropertyPut, [box](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // Once the sound text is written, followSound updates the pictures and, when the text is
    // empty, clears the state.
    const Result<Variant> written = putSetting(s, box.sound, a[0].bstr());
    if (!written) return written;
    followSound(s, box);
    return kNothing;
  });
}

// An unsafe-level box (`place`) of its magnitude's three (`boxes`).
void bindUnsafeLevel(MemberDispatcher& d, const ServicesGetter& sv, const char* name, Setting place,
                     const std::array<Setting, 3>& boxes) {
  bindCore(d, sv, name, K::PropertyGet,
           [place](NimbrelServices& s, Arguments&) -> Result<Variant> { return Variant::fromI4(settingOf(s, place).toInt()); });
  bindCore(d, sv, name, K::PropertyPut, [place, boxes](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    const Result<Variant> written = checkPut(s, place, a[0]);
    if (!written) return written;
    // An unsafe level 2 makes level 3 unsafe too (a greyed box counts as clear).
    SettingsModel& m = s.settingsModel();
    // Example: writing 1 to the level-2 box while level 3 holds 0 or 2 also writes 1 to level 3;
    // when level 2 is not 1, or level 3 is already 1, nothing else changes.
    if (m.whole(boxes[1]) == 1 && m.whole(boxes[2]) != 1) m.setValue(boxes[2], 1);
    return kNothing;
  });
}

// A threshold member writes its setting, then the setting coupled with it
// (`also`, when its row names one; each write runs its reactions), and reads
// the setting.
// An Unknown limit (whole) is a whole number, rounded on reading.
void bindThreshold(MemberDispatcher& d, const ServicesGetter& sv, const char* name, bool whole, Setting place,
                   std::optional<Setting> also = std::nullopt) {
  bindCore(d, sv, name, K::PropertyGet, [whole, place](NimbrelServices& s, Arguments&) -> Result<Variant> {
    // A whole threshold returns a rounded integer, the others the stored double as an R8.
    const double v = settingOf(s, place).toDouble();
    if (whole) return wholeRead(v);
    return Variant::fromR8(v);
  });
  bindCore(d, sv, name, K::PropertyPut, [whole, place, also](NimbrelServices& s, Arguments& a) -> Result<Variant> {
    // A whole threshold takes the i4 argument, so 12 is stored as 12.0; a real threshold takes the
    // r8 as given.
    const double v = whole ? double(a[0].i4()) : a[0].r8();
    const Result<Variant> written = putSetting(s, place, v);
    if (!written) return written;
    // The coupled setting gets the same value, through setValue directly, only after the main
    // write succeeded.
    if (also) s.settingsModel().setValue(*also, v);
    return kNothing;
  });
}

}  // namespace

// Binds every setting member named in the rows of setting_rows.def. Each row expands into a block
// that defines place as the row's setting and then runs its members text; the As* macros read
// place from that block.
void bindSettingMembers(MemberDispatcher& d, const ServicesGetter& services) {
// MEMBERS(a, b) becomes (a, b); which runs a and then b through the comma operator, while
// MEMBERS() becomes nothing, which is why place is marked maybe-unused.
#define MEMBERS(...) __VA_OPT__((__VA_ARGS__);)
// Each As* macro binds members under the given name for the current row's place.
#define AsNumber(name) bindNumber(d, services, name, place)
#define AsNumberMethod(name) bindNumberMethod(d, services, name, place)
#define AsCheck(name) bindCheck(d, services, name, place)
#define AsColour(name) bindColour(d, services, name, place)
#define AsCaption(name) bindCaption(d, services, name, place)
#define AsFolder(name) bindFolder(d, services, name, place)
#define AsPlainFileName(name) bindPlainFileName(d, services, name, place)
// AsThreshold(name, Other) passes Setting::Other as also; with no second argument, also stays
// nullopt.
#define AsThreshold(name, ...) bindThreshold(d, services, name, false, place __VA_OPT__(, Setting::__VA_ARGS__))
#define AsWholeThreshold(name, ...) bindThreshold(d, services, name, true, place __VA_OPT__(, Setting::__VA_ARGS__))
// The boxes argument is not used: the three boxes come from unsafeBoxesOf(place) at compile time.
#define AsUnsafeLevel(name, boxes) bindUnsafeLevel(d, services, name, place, unsafeBoxesOf(place))
// alarmBoxOf runs at compile time on place, so either setting of a box maps to the same pair.
#define AsAlarm(name) bindAlarm(d, services, name, alarmBoxOf(place))
#define AsSound(name) bindSound(d, services, name, alarmBoxOf(place))
#define AsAxisLimit(property, method) bindAxisLimit(d, services, property, method, place)
#define AsTempFactorSwitch(name) bindTempFactorSwitch(d, services, name, place)
// Only handle and members of each row are used here; the other columns are ignored.
#define VYK_SETTING(section, key, kind, defaultValue, target, handle, modifiers, control, members, resetGroup, snapshot) \
  {                                                                                                             \
    [[maybe_unused]] constexpr Setting place = Setting::handle;                                                 \
    members                                                                                                     \
  }
#include "settings/setting_rows.def"
#undef VYK_SETTING
#include "settings/setting_row_members_end.h"
}

}  // namespace vyk::automation
