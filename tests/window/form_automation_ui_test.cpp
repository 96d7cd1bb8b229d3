// The members of Nimbrel bound to a real window (offscreen): the flash of
// each entry, writes through controls that run their handlers, the state and
// command members, and the faults mended on the way (an UNSAFE override in
// the record file, a client's sound path played as a file).

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPushButton>

#include "settings/settings_panel_rules.h"
#include "window/cycle_view.h"
#include "window/form_automation.h"
#include "automation/member_values.h"
#include "dialogs/vyk_elect_const.h"
#include "outputs/graph_scale.h"
#include "outputs/graph_store.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "window/vyk_nimbrel_bas.h"
#include "tests/support/main_window.h"
#include "tests/window/nimbrel_settings_fixture.h"
#include "tests/support/alarm_player.h"
#include "tests/support/test_env.h"

using namespace vyk;
using namespace vyk::automation;

namespace {

// Test fixture that adds to NimbrelSettings a `put` that must succeed, a text read, and a way to
// read the record file. `recordDir` is empty until `startRecording` sets it, so `recordLines` is
// only meaningful after that call.
class NimbrelMembers : public vyk::automation::test::NimbrelSettings {
 protected:
  // Here every write is expected to succeed.
  void put(const char* name, Variant v) {
    // The base write returns a Result. The error text is only read when the write failed, so an ok
    // write adds nothing to the failure message.
    const auto r = NimbrelSettings::put(name, std::move(v));
    EXPECT_TRUE(r.ok()) << name << ": " << qPrintable(r.ok() ? QString() : r.error().text());
  }
  // Reads the member with its arguments and returns the answer as text. This is how the tests
  // compare string-valued members.
  QString text(const char* name, std::vector<Variant> args = {}) { return get(name, std::move(args)).bstr(); }
  // Gathers the lines of every file in the record folder, read as Latin-1 and split on CRLF. Lines
  // from several files run together in folder order, so callers join them and search for text
  // rather than counting positions.
  QStringList recordLines() const {
    QStringList lines;
    for (const QFileInfo& f : QDir(recordDir).entryInfoList(QDir::Files)) {
      QFile file(f.filePath());
      if (file.open(QIODevice::ReadOnly)) lines += QString::fromLatin1(file.readAll()).split(QStringLiteral("\r\n"));
    }
    return lines;
  }
  // Starts the record into a fresh folder under the test root with the file name "night". The
  // window reads its folder from the "LblPathName.Caption" setting, so that setting must be set
  // before `Record_Start`.
  void startRecording() {
    recordDir = vyk::test::tempRoot() + QStringLiteral("/records");
    ASSERT_TRUE(QDir().mkpath(recordDir));
    form->settingsModel().setValue(QStringLiteral("LblPathName.Caption"), recordDir);
    form->outputsView().setupNetwork().FileName->setText(QStringLiteral("night"));
    form->core().outputs().Record_Start(false);
    // An ASSERT here ends only this helper, not the calling test. The test then goes on and fails
    // at its own record checks.
    ASSERT_TRUE(form->core().outputs().recordingOn());
  }

  QString recordDir;
};

}  // namespace

// Each case reads a member once, then checks two things: how many times the COM indicator flashed,
// and whether the read started a flash period. Vyk_DataDisplayed shows that the arguments decide:
// "cloud" flashes once, "rain" not at all.
TEST_F(NimbrelMembers, EachMemberFlashesAsItsEntrySays) {
  struct Case {
    const char* member;
    std::vector<Variant> args;
    int flashes;
    bool period;
  };
  const Case cases[] = {
      {"AmbientTemperature", {}, 1, false},
      {"Condition_Cloud", {}, 1, true},
      {"Condition_Pressure", {}, 1, true},
      {"Condition_Sky", {}, 1, true},
      {"SecondsSinceGoodData", {}, 1, true},
      {"DewPointTemp", {}, 0, false},
      {"Vyk_TotalNoUsers", {}, 0, false},
      {"Name", {}, 0, false},
      {"Vyk_SpeedUnits", {}, 1, false},  // through UnitSpeed
      {"Vyk_DataDisplayed", {Variant::fromBStr(QStringLiteral("value")), Variant::fromBStr(QStringLiteral("cloud"))}, 1, false},
      {"Vyk_DataDisplayed", {Variant::fromBStr(QStringLiteral("value")), Variant::fromBStr(QStringLiteral("rain"))}, 0, false},
      {"Vyk_GraphArrayFirstElem", {Variant::fromI4(1)}, 0, false},
      {"BlinkLEDCOM", {}, 1, false},
  };
  for (const Case& c : cases) {
    const qint32 before = form->comIndicator().ComCallCount;
    // Setting -1 before each read lets the check below tell whether this read set a period start.
    form->comIndicator().ComPeriodStart = -1;
    get(c.member, c.args);
    // The difference from the count taken just before counts only this read's flashes.
    EXPECT_EQ(form->comIndicator().ComCallCount - before, c.flashes) << c.member;
    EXPECT_EQ(form->comIndicator().ComPeriodStart != -1, c.period) << c.member;
  }
}

// Speed codes are matched by case. Starting from option 0, "k" selects option 3. "km/h" and ""
// match no code and leave option 3 as it was. "M" selects 1, "m" selects 2 and "K" selects 0.
TEST_F(NimbrelMembers, UnitWritesSelectExactCodesOnlyAndRunTheUnitHandlers) {
  struct Case {
    const char* written;
    int selected;  // UnitsSpeed option after the write
  };
  form->settingsPanel().setupDevice().UnitsSpeed[0]->setChecked(true);
  const Case speeds[] = {{"k", 3}, {"km/h", 3}, {"", 3}, {"M", 1}, {"m", 2}, {"K", 0}};
  for (const Case& c : speeds) {
    put("UnitSpeed", Variant::fromBStr(QString::fromLatin1(c.written)));
    EXPECT_TRUE(form->settingsPanel().setupDevice().UnitsSpeed[size_t(c.selected)]->isChecked()) << c.written;
    // For a write that matched no code, Vyk_SpeedUnits reads the same as UnitSpeed. For a matched
    // code, it reads the code exactly as written.
    EXPECT_EQ(text("Vyk_SpeedUnits"), QString::fromLatin1(c.written).isEmpty() || c.written == std::string("km/h")
                                          ? text("UnitSpeed") : QString::fromLatin1(c.written));
  }
  // After the last case, "K", UnitSpeed reads "K".
  EXPECT_EQ(text("UnitSpeed"), QStringLiteral("K"));
  // This write goes through the other member name. The settings model showing "m" afterwards shows
  // that the unit handler ran.
  put("Vyk_SpeedUnits", Variant::fromBStr(QStringLiteral("m")));
  EXPECT_EQ(speedUnitCode(form->settingsModel()), QStringLiteral("m"));  // the handler ran

  // Temperature: only "C" and "F"; a write of the unit in place converts nothing.
  form->settingsPanel().setupDevice().UnitsTemp[0]->setChecked(true);
  // The first cloud limit in Celsius, kept to detect any conversion.
  const double clear = form->settingsPanel().limits().CloudLimit[0]->Value();
  // A lowercase "c" and then "C" are written while Celsius is already selected. Neither may change
  // the limit.
  put("Vyk_TemperatureUnits", Variant::fromBStr(QStringLiteral("c")));
  put("Vyk_TemperatureUnits", Variant::fromBStr(QStringLiteral("C")));
  EXPECT_EQ(form->settingsPanel().limits().CloudLimit[0]->Value(), clear);
  EXPECT_EQ(text("Vyk_TemperatureUnits"), QStringLiteral("C"));
  put("Vyk_TemperatureUnits", Variant::fromBStr(QStringLiteral("F")));
  EXPECT_EQ(text("Vyk_TemperatureUnits"), QStringLiteral("F"));
  // Switching to "F" converts the limit, so it no longer equals the Celsius value.
  EXPECT_NE(form->settingsPanel().limits().CloudLimit[0]->Value(), clear);
  // Writing "F" a second time while in Fahrenheit must not convert the value again.
  const double once = form->settingsPanel().limits().CloudLimit[0]->Value();
  put("Vyk_TemperatureUnits", Variant::fromBStr(QStringLiteral("F")));
  EXPECT_EQ(form->settingsPanel().limits().CloudLimit[0]->Value(), once);
}

// With REMOTE selected, a switch-control write leaves the switch role alone. With MASTER selected,
// writing true moves the switch to role 1, and the read then gives false.
TEST_F(NimbrelMembers, SwitchModeIsWrittenReversedAndOnlyByTheMaster) {
  form->outputsView().setupNetwork().NBRole[1]->setChecked(true);
  form->settingsPanel().unsafe().SWRole[0]->setChecked(true);
  put("Vyk_DeviceSwitchCtrl", Variant::fromBool(true));
  EXPECT_TRUE(form->settingsPanel().unsafe().SWRole[0]->isChecked());
  EXPECT_EQ(text("Vyk_DeviceRole"), QStringLiteral("REMOTE"));

  // A re-initialisation already asked for: the switch to MASTER only adapts
  // the window (otherwise it asks "Is this the MASTER installation ?").
  form->core().settingsSource().setDeviceInitialized(3);
  form->outputsView().setupNetwork().NBRole[0]->setChecked(true);
  EXPECT_EQ(text("Vyk_DeviceRole"), QStringLiteral("MASTER"));
  // Before the write, with switch role 0 checked, the member reads true.
  EXPECT_EQ(get("Vyk_DeviceSwitchCtrl"), Variant::fromBool(true));
  put("Vyk_DeviceSwitchCtrl", Variant::fromBool(true));
  EXPECT_EQ(get("Vyk_DeviceSwitchCtrl"), Variant::fromBool(false));
  EXPECT_TRUE(form->settingsPanel().unsafe().SWRole[1]->isChecked());
}

// The remaining-delay caption is built from the alarm decision and the two status lines. The cases
// expect the error part when the second line is not blank, with both lines trimmed into "Error: A
// (B)".
TEST_F(NimbrelMembers, SafeDelayMembersReadTheFieldAndTheStatusLines) {
  // The remaining delay's caption as the decision writes it (a SAFE delay of
  // 30 s after an UNSAFE evaluation), or none (a Start's reset); the status
  // lines as the window writes them.
  auto delay = [this](bool delayed) {
    // The steady clock is fixed at 5000, so no time passes between the two evaluations and the 30
    // s delay is still running when it is read.
    form->core().alarms().setSteadyClock([] { return 5000.0; });
    form->settingsModel().setValue(QStringLiteral("SafeDelayVal.Value"), 30);
    form->core().station().run.IsRunning = true;
    // Each case starts from a reset decision, so an earlier case's delay does not carry over.
    form->core().alarms().resetForStart();
    if (!delayed) return;
    form->core().station().conditions.Vyk_CloudCondition = 1;
    form->core().station().conditions.Vyk_DayCondition = 1;
    form->core().station().conditions.Vyk_RainCondition = 3;  // rain: UNSAFE
    form->core().alarms().evaluate();
    form->core().station().conditions.Vyk_RainCondition = 1;  // dry: SAFE after the delay
    form->core().alarms().evaluate();
  };
  struct Case {
    bool delayed;
    const char* line1;
    const char* line2;
    const char* expected;
  };
  const Case cases[] = {
      {true, "whatever", "  ", "SAFE condition delayed by 30 s"},
      {true, " A ", " B ", "SAFE condition delayed by 30 s / Error: A (B)"},
      {false, "", "e21", " / Error:  (e21)"},
  };
  for (const Case& c : cases) {
    delay(c.delayed);
    form->core().screen().ShowStatus(QString::fromLatin1(c.line1), kColourRed);
    form->core().screen().ShowStatus2(QString::fromLatin1(c.line2), kColourRed);
    EXPECT_EQ(text("Vyk_SafeDelayMsg"), QString::fromLatin1(c.expected)) << c.delayed << "|" << c.line1 << "|" << c.line2;
  }
  // Ends the run that the delay helper switched on, before the delay value is written.
  form->core().station().run.IsRunning = false;
  // The written 42.5 becomes 42 in the field.
  put("Vyk_SafeDelayValue", Variant::fromR8(42.5));  // the declared type is whole: 42
  EXPECT_EQ(form->settingsPanel().unsafe().SafeDelayVal->Value(), 42);
  EXPECT_EQ(get("Vyk_SafeDelayValue"), Variant::fromI4(42));
  put("Vyk_SafeDelayValue", Variant::fromI4(-5));  // kept as written: a negative delay waits for nothing
  EXPECT_EQ(get("Vyk_SafeDelayValue"), Variant::fromI4(-5));
}

// Readings are set directly in the station state and read through the members.
TEST_F(NimbrelMembers, ReadingsAreTheWindowsValuesAsTheyStand) {
  form->core().station().readings.Value_Cloud = -15.26;
  form->core().station().readings.Value_Rain = 873.6;
  form->core().station().unit.Value_RainHeat = 0.35;
  form->core().station().conditions.Vyk_RainCondition = 2;
  form->core().station().conditions.Vyk_CloudCondition = 1;
  form->settingsPanel().setupDevice().UnitsTemp[0]->setChecked(true);
  EXPECT_EQ(get("SkyTemperature"), Variant::fromR8(-15.26));
  // RainHeaterPercent is the unit's fraction times 100: 0.35 reads as 35.0.
  EXPECT_EQ(get("RainHeaterPercent"), Variant::fromR8(35.0));
  EXPECT_EQ(get("Condition_Sky"), Variant::fromI4(4));
  EXPECT_EQ(get("Condition_WetF"), Variant::fromBool(true));
  EXPECT_EQ(get("Safe"), Variant::fromBool(!form->core().station().safety.Value_Unsafe));
  // The decimal point comes from the current locale, so the expected text follows whatever locale
  // the test runs in.
  const QChar dp = QLocale().decimalPoint().front();
  // The displayed cloud value is rounded to one decimal and followed by the unit: -15.26 becomes
  // "-15.3 C".
  EXPECT_EQ(text("Vyk_DataDisplayed", {Variant::fromBStr(QStringLiteral("value")), Variant::fromBStr(QStringLiteral("cloud"))}),
            QStringLiteral("-15") + dp + QStringLiteral("3 C"));
  // The "color" view gives the hex text of the cloud bar's background at index 2.
  EXPECT_EQ(text("Vyk_DataDisplayed", {Variant::fromBStr(QStringLiteral("color")), Variant::fromBStr(QStringLiteral("cloud"))}),
            ColorToHex(backColourRef(form->cycleView().runFrame().BarCloud[2])).value());
}

// Each Nimbrel object created adds one to COMNoUsers, and each Release removes one. While two
// objects exist, Vyk_DeviceStop leaves the run on.
TEST_F(NimbrelMembers, ObjectsCountThemselvesAndTheClientAloneMayStopTheDevice) {
  // Set to true before the objects are created, so the safety options below answer as they would
  // after the start routine.
  form->program().objectSafety.safeForScripting = true;  // as the start routine sets it
  DispatchInterface* first = newNimbrelObject([this] { return form.get(); });
  DispatchInterface* second = newNimbrelObject([this] { return form.get(); });
  EXPECT_EQ(form->core().station().run.COMNoUsers, 2);
  form->core().station().run.IsRunning = true;
  get("Vyk_DeviceStop");  // another client is attached: nothing
  EXPECT_TRUE(form->core().station().run.IsRunning);
  second->Release();
  EXPECT_EQ(form->core().station().run.COMNoUsers, 1);
  // For the dispatch interface the object reports options {3, 1}. Any other interface id is
  // refused with NoInterface.
  EXPECT_EQ(first->GetInterfaceSafetyOptions(QString::fromLatin1(kIidDispatch)).value(), (SafetyOptions{3, 1}));
  EXPECT_EQ(first->GetInterfaceSafetyOptions(QStringLiteral("{00000000-0000-0000-0000-000000000001}")).error().code,
            errc::NoInterface);
  first->Release();
  EXPECT_EQ(form->core().station().run.COMNoUsers, 0);
}

// A dispatcher whose window lookup returns null. Name, Version and Vyk_UseClimadesk still answer,
// while a member that needs the window fails with ObjectNotSet.
TEST_F(NimbrelMembers, WithoutTheWindowOnlyNameVersionAndTheSiblingSwitchAnswer) {
  members = makeNimbrelDispatcher([] { return static_cast<VykNimbrelForm*>(nullptr); });
  EXPECT_EQ(text("Name"), QStringLiteral("Vyk_Nimbrel"));
  EXPECT_EQ(text("Version"), versionText());
  EXPECT_EQ(text("Vyk_UseClimadesk"), QStringLiteral("0"));
  const auto r = invoke("AmbientTemperature", invoke_flags::Method);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, errc::ObjectNotSet);
}

// Takes the decision, sets UNSAFE and then SAFE, and gives the decision back, each as a client
// call. Each of the four steps must leave its line in the record file even with the debug box
// clear.
TEST_F(NimbrelMembers, EveryOverrideOfTheDecisionIsWrittenToTheOpenRecordFile) {
  form->outputsView().setupNetwork().chkDebug->setChecked(false);  // written whatever the debug box says
  startRecording();
  get("Vyk_LocalControl", {Variant::fromBool(true), Variant::fromBStr(QStringLiteral("Dome PC"))});
  get("SetUnSafe", {Variant::fromBool(true)});
  get("SetUnSafe", {Variant::fromBool(false)});
  get("Vyk_LocalControl", {Variant::fromBool(false), Variant::fromBStr(QString())});
  // Recording is stopped before the folder is read, and the file is only searched after that.
  form->core().outputs().Record_Stop();
  const QString record = recordLines().join(QLatin1Char('\n'));
  for (const char* expected : {"holds the SAFE/UNSAFE decision: Dome PC", "Automation client set UNSAFE",
                               "Automation client set SAFE", "gave the SAFE/UNSAFE decision back"})
    EXPECT_TRUE(record.contains(QLatin1String(expected))) << expected << "\n" << qPrintable(record);
}

// The hold on the decision belongs to the object that last took it and ends
// with it: its release gives the decision back, UNSAFE until the next
// decision, and says so in the record file.
TEST_F(NimbrelMembers, AHoldEndsWhenTheObjectThatLastTookItIsReleased) {
  startRecording();
  // Each call looks up the name and invokes it on the given object itself. Which object holds the
  // decision therefore depends on the object used, not on the fixture's dispatcher.
  auto call = [](DispatchInterface* o, const char* name, std::vector<Variant> args) {
    const auto id = o->GetIDsOfNames({QString::fromLatin1(name)});
    ASSERT_TRUE(id.ok()) << name;
    const auto r = o->Invoke(id.value().front(), invoke_flags::Method, std::move(args));
    EXPECT_TRUE(r.ok()) << name << ": " << qPrintable(r.ok() ? QString() : r.error().text());
  };
  DispatchInterface* first = newNimbrelObject([this] { return form.get(); });
  DispatchInterface* second = newNimbrelObject([this] { return form.get(); });
  call(first, "Vyk_LocalControl", {Variant::fromBool(true), Variant::fromBStr(QStringLiteral("Dome PC"))});
  // The second object takes the decision last, so it becomes the holder.
  call(second, "Vyk_LocalControl", {Variant::fromBool(true), Variant::fromBStr(QStringLiteral("Roof PC"))});
  call(second, "SetUnSafe", {Variant::fromBool(false)});
  ASSERT_FALSE(form->core().station().safety.Value_Unsafe);

  first->Release();  // no longer the holder: nothing changes
  EXPECT_TRUE(form->core().station().safety.LocalControl);
  EXPECT_FALSE(form->core().station().safety.Value_Unsafe);
  EXPECT_FALSE(form->settingsPanel().unsafe().LblLocalControl->isHidden());

  // Releasing the holder gives the decision back. The decision reads UNSAFE, the phase returns to
  // JustStarted, the local-control label is hidden and no users remain.
  second->Release();
  EXPECT_FALSE(form->core().station().safety.LocalControl);
  EXPECT_TRUE(form->core().station().safety.Value_Unsafe);
  EXPECT_EQ(form->core().station().safety.SafetyState, SafetyPhase::JustStarted);
  EXPECT_TRUE(form->settingsPanel().unsafe().LblLocalControl->isHidden());
  EXPECT_EQ(form->core().station().run.COMNoUsers, 0);
  form->core().outputs().Record_Stop();
  const QString record = recordLines().join(QLatin1Char('\n'));
  // Exactly one "gone while it held" line is expected, from the second release. The first object's
  // release wrote none.
  EXPECT_EQ(record.count(QStringLiteral("Automation client gone while it held the SAFE/UNSAFE decision")), 1) << qPrintable(record);
  EXPECT_TRUE(record.contains(QStringLiteral("(Roof PC): the decision is given back, UNSAFE until the next decision")))
      << qPrintable(record);
}

// Each path embeds a shell command that would create the marker file if the path were run rather
// than played.
TEST_F(NimbrelMembers, ASoundPathFromAClientIsPlayedAsAFileNeverRunAsACommand) {
  const QString marker = vyk::test::tempRoot() + QStringLiteral("/ran");
  for (const QString& path : {QStringLiteral("x; touch %1").arg(marker), QStringLiteral("$(touch %1).wav").arg(marker),
                              QStringLiteral("`touch %1`|repeat").arg(marker)}) {
    get("Vyk_AlarmStart", {Variant::fromBStr(path)});
    get("Vyk_AlarmStop");
    // The marker is still missing after start and stop, so no part of the path was run.
    EXPECT_FALSE(QFile::exists(marker)) << qPrintable(path);
  }
}

// A client's sound start never waits for the sound output or the file: the
// call is back before the player has tried the sound, and a file that does
// not play is reported once it has.
TEST_F(NimbrelMembers, AlarmStartReturnsBeforeThePlayerHasTriedTheSound) {
  // A file with a .wav name that holds plain text, so the player must fail on it.
  const QString bad = QDir(vyk::test::tempRoot()).filePath(QStringLiteral("not a sound.wav"));
  {
    QFile file(bad);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is no sound");
  }
  // The status bar is cleared so that any message seen afterwards comes from this start.
  form->cycleView().statusLines().StatusBar->clear();
  get("Vyk_AlarmStart", {Variant::fromBStr(bad)});
  // The bar is still empty right after the call, which shows that the call returned before the
  // player reported anything.
  EXPECT_TRUE(form->cycleView().statusLines().StatusBar->text().isEmpty()) << "the call waited for the player: " << qPrintable(form->cycleView().statusLines().StatusBar->text());
  EXPECT_FALSE(form->cycleView().runFrame().ButtStopAlarm->isHidden()) << "a start counts as playing until the player says otherwise";
  // Once the sound has settled, the failure shows on the status bar with the file name, the stop
  // button is hidden and nothing plays.
  vyk::test::settleSound();
  EXPECT_EQ(form->cycleView().statusLines().StatusBar->text(), QStringLiteral("Alarm sound cannot be played: not a sound.wav"));
  EXPECT_TRUE(form->cycleView().runFrame().ButtStopAlarm->isHidden());
  EXPECT_FALSE(vyk::test::playing());
}

// For each of the four graphs, the copy is checked as a 2×3 array indexed from 1. Row 1 holds the
// times and row 2 the values, while cell (0,0) stays empty. The first and last indices are checked
// through the graph number 1 to 4.
TEST_F(NimbrelMembers, GraphMembersCopyTheStoresAndTheirIndices) {
  struct Case {
    const char* member;
    GraphKind kind;
    qint32 graphNo;
  };
  const Case cases[] = {{"Vyk_GraphArrayCloud", GraphKind::Cloud, 1},
                        {"Vyk_GraphArrayRain", GraphKind::Rain, 2},
                        {"Vyk_GraphArrayDay", GraphKind::Day, 3},
                        {"Vyk_GraphArrayTemp", GraphKind::Temp, 4}};
  // Selects the MASTER network role (NBRole[0]) before the graph copies are read.
  form->outputsView().setupNetwork().NBRole[0]->setChecked(true);
  for (const Case& c : cases) {
    GraphStore& store = form->core().station().graphStore(c.kind);
    store.clear();
    // Capacity 3, four points: the ring wraps and column 1 holds the newest.
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(store.append(3, 46000.0 + i, 10.0 * c.graphNo + i));
    const Variant copy = get(c.member);
    ASSERT_EQ(copy.type(), VarType::VariantArray) << c.member;
    const VariantArray& a = copy.array();
    EXPECT_EQ(a.highRow(), 2) << c.member;
    EXPECT_EQ(a.highColumn(), 3) << c.member;
    for (int column = 1; column <= 3; ++column) {
      EXPECT_EQ(a.at(1, column).value(), Variant::fromDate(store.timeAt(column))) << c.member << " " << column;
      EXPECT_EQ(a.at(2, column).value(), Variant::fromR8(store.valueAt(column))) << c.member << " " << column;
    }
    EXPECT_TRUE(a.at(0, 0).value().isEmpty());
    EXPECT_EQ(get("Vyk_GraphArrayFirstElem", {Variant::fromI4(c.graphNo)}), Variant::fromI4(store.first())) << c.member;
    EXPECT_EQ(get("Vyk_GraphArrayLastElem", {Variant::fromI4(c.graphNo)}), Variant::fromI4(store.last())) << c.member;
    // A copy is a copy: later points do not reach it.
    ASSERT_TRUE(store.append(3, 47000.0, -1.0));
    EXPECT_EQ(copy.array(), a);
  }
  // Graph numbers outside 1..4, here 5 and 0, give index 0.
  EXPECT_EQ(get("Vyk_GraphArrayFirstElem", {Variant::fromI4(5)}), Variant::fromI4(0));
  EXPECT_EQ(get("Vyk_GraphArrayLastElem", {Variant::fromI4(0)}), Variant::fromI4(0));
}

namespace {
// A label of a client in this process: its one property is Caption (with
// `hasCaption` false it has none).
class InProcessLabel : public DispatchInterface {
 public:
  // A label whose only property is Caption, as the `ModifyField` client's control would expose it.
  explicit InProcessLabel(QString text, bool hasCaption = true) : caption(std::move(text)), hasCaption_(hasCaption) {}
  quint32 AddRef() override { return 1; }
  // Neither call counts references. Both always return 1, and the shared_ptr alone decides when
  // the label is freed.
  quint32 Release() override { return 1; }  // the test's shared_ptr owns it
  // Only the first name is looked at. "Caption" in any case maps to id 1, and anything else, or
  // any name when `hasCaption_` is false, fails with UnknownName.
  Result<std::vector<qint32>> GetIDsOfNames(const QStringList& names) override {
    if (!hasCaption_ || names.value(0).compare(QStringLiteral("Caption"), Qt::CaseInsensitive) != 0)
      return DispatchError{errc::UnknownName, QStringLiteral("Unknown name: %1").arg(names.value(0))};
    return std::vector<qint32>{1};
  }
  // The id is ignored. A put stores the first argument as text and returns an empty value, while
  // any other call returns the caption.
  Result<Variant> Invoke(qint32, quint16 flags, std::vector<Variant> args) override {
    if (flags & invoke_flags::PropertyPut) caption = args.at(0).bstr();
    return flags & invoke_flags::PropertyPut ? Variant() : Variant::fromBStr(caption);
  }
  QString caption;

 private:
  bool hasCaption_;
};
}  // namespace

// `ModifyField` is called on a label object of this process. The call returns with the editor
// open, and OK writes the edited text back through the label's Caption.
TEST_F(NimbrelMembers, ModifyFieldOnALabelInThisProcessOpensTheEditorWithoutWaitingAndOkWritesTheCaption) {
  const std::unique_ptr<MemberDispatcher> window = makeFormDispatcher([this] { return form.get(); });
  const qint32 modifyField = window->table().dispIdOf(u"ModifyField").value();
  // The label is passed inside a DispatchRef with an empty first field.
  auto modify = [&](std::shared_ptr<DispatchInterface> label) {
    return window->Invoke(modifyField, invoke_flags::Method, {Variant::fromDispatch(DispatchRef{QString(), std::move(label)})});
  };

  // A label without Caption is refused with the UnknownName from its own lookup, and no editor
  // opens.
  const Result<Variant> noCaption = modify(std::make_shared<InProcessLabel>(QStringLiteral("1"), false));
  ASSERT_FALSE(noCaption.ok());
  EXPECT_EQ(noCaption.error().code, errc::UnknownName) << qPrintable(noCaption.error().text());

  const auto label = std::make_shared<InProcessLabel>(QStringLiteral("2.54"));
  const Result<Variant> opened = modify(label);  // returns with the editor open
  ASSERT_TRUE(opened.ok()) << qPrintable(opened.error().text());
  VykElectConst* editor = nullptr;
  // Picks a visible VykElectConst among the top-level windows. If there are several, the last one
  // found is used.
  for (QWidget* w : QApplication::topLevelWidgets())
    if (auto* e = qobject_cast<VykElectConst*>(w); e && e->isVisible()) editor = e;
  ASSERT_TRUE(editor) << "no editor shown";
  EXPECT_EQ(editor->NewValue->Text(), QStringLiteral("2.54"));
  editor->NewValue->setText(QStringLiteral("2.60"));
  // Pressing OK is what writes the new text into the label's caption.
  editor->ButtOK->click();
  EXPECT_EQ(label->caption, QStringLiteral("2.60"));
}
