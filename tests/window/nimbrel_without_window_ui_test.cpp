// The members of Nimbrel answer the same with a window and without one, and
// a client's change of a unit or of the role gets the station what a click on
// the window gets: the station keeps what the window shows and reacts to the
// settings' changes; the window renders.
//
// Each test drives two programs with the same state: the main window, loaded,
// and a station core with no window at all.

#include <gtest/gtest.h>

#include <QLocale>
#include <memory>
#include <vector>

#include "automation/core_services.h"
#include "automation/member_values.h"
#include "automation/nimbrel_object.h"
#include "base/helpers.h"
#include "controls/vyk_get_number.h"
#include "measure/background_sound_device.h"
#include "settings/settings_model.h"
#include "station/station_core.h"
#include "tests/automation/over_long_numbers.h"
#include "tests/support/loaded_window.h"
#include "tests/support/recording_sound_device.h"
#include "window/cycle_view.h"
#include "window/form_automation.h"
#include "window/panels.h"

using namespace vyk;
using namespace vyk::automation;

namespace {

Variant R(double v) { return Variant::fromR8(v); }
Variant I(qint32 v) { return Variant::fromI4(v); }
Variant S(const char* v) { return Variant::fromBStr(QString::fromUtf8(v)); }

struct WindowAndCore : ::testing::Test {
  std::unique_ptr<VykNimbrelForm> form;
  std::unique_ptr<MemberDispatcher> windowed;
  test::RecordingSoundDevice recorder;
  BackgroundSoundDevice player{recorder};
  SettingsModel settings;
  std::unique_ptr<StationCore> core;
  std::unique_ptr<CoreServices> services;
  std::unique_ptr<MemberDispatcher> headless;

  void SetUp() override {
    form = test::loadedWindow();
    windowed = makeNimbrelDispatcher([this] { return form.get(); });
    core = std::make_unique<StationCore>(settings, player);
    services = std::make_unique<CoreServices>(*core);
    headless = makeNimbrelDispatcher([this]() -> NimbrelServices* { return services.get(); });
  }
  void TearDown() override {
    headless.reset();
    services.reset();
    core.reset();
    windowed.reset();
    form.reset();
  }

  // Both station cores: the window's first.
  std::vector<StationCore*> cores() { return {&form->core(), core.get()}; }

  static Result<Variant> invoke(MemberDispatcher& d, const char* name, quint16 flags, std::vector<Variant> args) {
    const auto id = d.table().dispIdOf(QString::fromLatin1(name));
    EXPECT_TRUE(id.ok()) << name;
    if (!id) return id.error();
    return d.Invoke(id.value(), flags, std::move(args));
  }
  // A read of the member with a window and without: each must answer.
  std::pair<Variant, Variant> read(const char* name, std::vector<Variant> args = {}) {
    const quint16 flags = invoke_flags::Method | invoke_flags::PropertyGet;
    const Result<Variant> w = invoke(*windowed, name, flags, args);
    const Result<Variant> h = invoke(*headless, name, flags, args);
    EXPECT_TRUE(w.ok()) << name << " with a window: " << qPrintable(w.ok() ? QString() : w.error().text());
    EXPECT_TRUE(h.ok()) << name << " without a window: " << qPrintable(h.ok() ? QString() : h.error().text());
    return {w ? w.value() : Variant(), h ? h.value() : Variant()};
  }
  // The same write (or call) on both.
  void write(const char* name, std::vector<Variant> args, quint16 flags = invoke_flags::PropertyPut) {
    const Result<Variant> w = invoke(*windowed, name, flags, args);
    const Result<Variant> h = invoke(*headless, name, flags, args);
    ASSERT_TRUE(w.ok()) << name << ": " << qPrintable(w.ok() ? QString() : w.error().text());
    ASSERT_TRUE(h.ok()) << name << ": " << qPrintable(h.ok() ? QString() : h.error().text());
  }
};

// CloudLimit(2) is the model's: the field shows it, and the member reads it
// with or without a window, through the coupled writes of the pair and a
// unit switch. A number written too long for its field keeps its leading
// digits; a converted one too large is held as the largest the field holds.
TEST_F(WindowAndCore, TheTopCloudThresholdIsOneValueWithOrWithoutAWindow) {
  struct Step {
    const char* write;
    Variant value;
    double vCloudy;  // ThreshTempVCloudy then
    qint32 unknown;  // CloudUnknowConditionValue then
  };
  const Step steps[] = {
      {"ThreshTempCloudy", R(-5), 30, 30},
      // The pair written in its order: the second write stands.
      {"CloudUnknowConditionValue", I(-10), -10, -4},
      {"ThreshTempVCloudy", R(-10), -4, -4},
      // The Unknown threshold is a whole number (20.7 rounds to 21), and it is
      // copied last.
      {"ThreshTempVCloudy", R(20.7), 21, 21},
      // 150 fits CloudLimit(2)'s three digits, the Unknown threshold's two
      // keep 15, and that is copied last.
      {"ThreshTempVCloudy", R(150), 15, 15},
      {"CloudUnknowConditionValue", I(120), 120, 12},
      {"CloudUnknowConditionValue", I(60), 60, 60},
      // 60 ºC is 140 ºF: the Unknown threshold's two digits hold it as 99
      // (never 14), and that is copied there.
      {"Vyk_TemperatureUnits", S("F"), 99, 99},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(std::string(s.write) + " = " + s.value.debugText().toStdString());
    write(s.write, {s.value});
    const auto [vCloudyWindow, vCloudyCore] = read("ThreshTempVCloudy");
    EXPECT_EQ(vCloudyWindow, R(s.vCloudy));
    EXPECT_EQ(vCloudyCore, vCloudyWindow);
    EXPECT_DOUBLE_EQ(form->settingsPanel().limits().CloudLimit[2]->Value(), s.vCloudy) << "the field shows the model's value";
    const auto [unknownWindow, unknownCore] = read("CloudUnknowConditionValue");
    EXPECT_EQ(unknownWindow, I(s.unknown));
    EXPECT_EQ(unknownCore, unknownWindow);
  }
}

// A client's number too long for its field keeps its leading digits, through
// every member that reaches a numeric field, and the station without a
// window holds what the window's field holds.
TEST_F(WindowAndCore, ANumberTooLongForItsFieldKeepsItsLeadingDigitsWithOrWithoutAWindow) {
  EXPECT_TRUE(test::membersWithoutARow().isEmpty()) << "members without a row: "
                                                    << qPrintable(test::membersWithoutARow().join(QLatin1Char(' ')));
  for (const test::OverLongNumber& row : test::overLongNumbers()) {
    SCOPED_TRACE(std::string(row.member) + " = " + row.written.debugText().toStdString());
    write(row.member, {row.written});
    const auto [withWindow, withoutWindow] = read(row.member);
    EXPECT_EQ(withWindow, row.readBack) << "with a window: " << qPrintable(withWindow.debugText());
    EXPECT_EQ(withoutWindow, row.readBack) << "without a window: " << qPrintable(withoutWindow.debugText());
  }
}

// The reading bars and the wind reply's text are the station's: the member
// answers from them, and the window shows the same bars.
TEST_F(WindowAndCore, TheDisplayedTextsAreTheStationsWithOrWithoutAWindow) {
  for (StationCore* c : cores()) {
    Station& st = c->station();
    st.readings.Value_Cloud = -15.26;
    st.readings.Value_Rain = 873.6;
    st.readings.Value_Day = 12.4;
    st.unit.IsWindPresent = true;
    st.unit.Value_Wind = 7.6;
    st.unit.WindText = QStringLiteral("7.6");  // as the wind reply left it
    c->readings().show(&Station::UpdateCloudCondition);
    c->readings().show(&Station::UpdateRainCondition);
    c->readings().show(&Station::UpdateDayCondition);
    c->readings().show(&Station::UpdateWindCondition);
  }
  // A level's colour changed after the classification shows from the next.
  write("ColorClear", {I(0x00FF00)});
  const char* const infos[] = {"color", "desc", "value"};
  const char* const refs[] = {"cloud", "rain", "wind", "brightnesss", "gust", "anything"};
  auto compareAll = [&] {
    for (const char* info : infos)
      for (const char* ref : refs) {
        const auto [w, h] = read("Vyk_DataDisplayed", {S(info), S(ref)});
        EXPECT_EQ(h, w) << info << " " << ref << ": " << qPrintable(w.debugText()) << " / " << qPrintable(h.debugText());
      }
  };
  compareAll();
  auto shown = [&](const char* info, const char* ref) {
    return read("Vyk_DataDisplayed", {S(info), S(ref)}).second.bstr();
  };
  const RunFrame& run = form->cycleView().runFrame();
  EXPECT_EQ(shown("color", "cloud"), ColorToHex(backColourRef(run.BarCloud[2])).value());
  EXPECT_NE(shown("color", "cloud"), QStringLiteral("#00FF00")) << "not before the next classification";
  EXPECT_EQ(shown("desc", "cloud"), run.BarCloud[2]->text());
  EXPECT_EQ(shown("color", "rain"), ColorToHex(backColourRef(run.BarRain[2])).value());
  EXPECT_EQ(shown("desc", "brightnesss"), run.BarDay[2]->text());
  EXPECT_EQ(shown("desc", "wind"), QStringLiteral("7.6"));
  EXPECT_FALSE(shown("desc", "cloud").isEmpty());

  // Below the lowest cloud threshold: clear, in its new colour.
  for (StationCore* c : cores()) {
    c->station().readings.Value_Cloud = -30;
    c->readings().show(&Station::UpdateCloudCondition);
  }
  compareAll();
  EXPECT_EQ(shown("color", "cloud"), QStringLiteral("#00FF00"));
  EXPECT_EQ(shown("color", "cloud"), ColorToHex(backColourRef(run.BarCloud[2])).value());
}

// The SAFE delay's caption is the safety module's, the status lines the
// station's, whoever wrote them (the window's own writers included).
TEST_F(WindowAndCore, TheSafeDelayTextIsTheStationsWithOrWithoutAWindow) {
  form->core().screen().ShowStatus(QStringLiteral(" Port busy "), kColourRed);
  form->core().screen().ShowStatus2(QStringLiteral(" e21 "), kColourRed);
  core->screen().ShowStatus(QStringLiteral(" Port busy "), kColourRed);
  core->screen().ShowStatus2(QStringLiteral(" e21 "), kColourRed);
  write("Vyk_SafeDelayValue", {I(30)});
  for (StationCore* c : cores()) {
    c->alarms().setSteadyClock([] { return 5000.0; });
    Station& st = c->station();
    st.run.IsRunning = true;
    c->alarms().resetForStart();
    st.conditions.Vyk_CloudCondition = 1;
    st.conditions.Vyk_DayCondition = 1;
    st.conditions.Vyk_RainCondition = 3;  // rain: UNSAFE
    c->alarms().evaluate();
    st.conditions.Vyk_RainCondition = 1;  // dry: SAFE after the delay
    c->alarms().evaluate();
  }
  const QString delayed = QStringLiteral("SAFE condition delayed by 30 s");
  auto [w, h] = read("Vyk_SafeDelayMsg");
  EXPECT_EQ(w.bstr(), delayed + QStringLiteral(" / Error: Port busy (e21)"));
  EXPECT_EQ(h, w);
  EXPECT_EQ(form->cycleView().runFrame().SafeDelayMsg->text(), delayed);

  // A client takes the decision: the delay is no longer the station's.
  write("Vyk_LocalControl", {Variant::fromBool(true), S("scheduler")}, invoke_flags::Method);
  std::tie(w, h) = read("Vyk_SafeDelayMsg");
  EXPECT_EQ(w.bstr(), QStringLiteral(" / Error: Port busy (e21)"));
  EXPECT_EQ(h, w);
  EXPECT_EQ(form->cycleView().runFrame().SafeDelayMsg->text(), QString());

  form->core().screen().ShowStatus2(QStringLiteral("  "), kColourDarkBlue);
  core->screen().ShowStatus2(QStringLiteral("  "), kColourDarkBlue);
  std::tie(w, h) = read("Vyk_SafeDelayMsg");
  EXPECT_EQ(w.bstr(), QString());
  EXPECT_EQ(h, w);
}

// A client's unit write on a core without a window converts what a click on
// the window's option converts, once: thresholds held as their fields hold
// them, the graph axis, the graph stores and the wind averaging window.
TEST_F(WindowAndCore, AClientsUnitSwitchConvertsAsTheWindowsClickDoes) {
  const char* const places[] = {"CloudLimit(0).Value", "CloudLimit(1).Value", "CloudLimit(2).Value",
                                "UnknowCloudGT.Value", "GraphTempMax",        "GraphTempMin",
                                "WindLimit(0).Value",  "WindLimit(1).Value",  "WindLimit(2).Value"};
  const double before[] = {-5.3, 0.7, 31, 31, 35, -25.5, 5.55, 10.3, 999};
  for (StationCore* c : cores()) {
    SettingsModel& m = c->settingsModel();
    for (size_t i = 0; i < std::size(places); ++i) ASSERT_TRUE(m.setValue(QLatin1String(places[i]), before[i]));
    Station& st = c->station();
    for (const GraphKind kind : {GraphKind::Cloud, GraphKind::Temp, GraphKind::Wind}) {
      st.graphStore(kind).clear();
      for (int i = 0; i < 3; ++i) ASSERT_TRUE(st.graphStore(kind).append(5, 46000.0 + i, 3.25 * i - 2.5));
    }
    st.unit.WindAverageBuffer = {0, 3.6, 7.25, 10.8};
  }
  auto sameHeld = [&](const char* what) {
    SCOPED_TRACE(what);
    const SettingsModel& w = form->core().settingsModel();
    const Station& ws = form->core().station();
    for (const char* place : places)
      EXPECT_EQ(settings.number(QLatin1String(place)), w.number(QLatin1String(place))) << place;
    for (const GraphKind kind : {GraphKind::Cloud, GraphKind::Temp, GraphKind::Wind})
      for (int column = 1; column <= 5; ++column) {
        ASSERT_EQ(core->station().graphStore(kind).hasPoint(column), ws.graphStore(kind).hasPoint(column));
        if (ws.graphStore(kind).hasPoint(column)) {
          EXPECT_EQ(core->station().graphStore(kind).valueAt(column), ws.graphStore(kind).valueAt(column))
              << graphTag(kind).toStdString() << " " << column;
        }
      }
    EXPECT_EQ(core->station().unit.WindAverageBuffer, ws.unit.WindAverageBuffer);
    EXPECT_EQ(core->station().units.UnitTempStr, ws.units.UnitTempStr);
    EXPECT_EQ(core->station().units.PrevUnitSpeedStr, ws.units.PrevUnitSpeedStr);
  };

  form->settingsPanel().setupDevice().UnitsTemp[1]->setChecked(true);
  write("Vyk_TemperatureUnits", {S("F")});
  sameHeld("ºF");
  EXPECT_DOUBLE_EQ(settings.number(QStringLiteral("CloudLimit(0).Value")), 22.5);  // 22.46 rounded to one decimal
  EXPECT_DOUBLE_EQ(settings.number(QStringLiteral("UnknowCloudGT.Value")), 88);    // 87.8 rounded, no decimals
  EXPECT_DOUBLE_EQ(settings.number(QStringLiteral("CloudLimit(2).Value")), 88);
  EXPECT_DOUBLE_EQ(settings.number(QStringLiteral("GraphTempMin")), -13.9);
  EXPECT_DOUBLE_EQ(core->station().graphStore(GraphKind::Temp).valueAt(1), -2.5 * 9 / 5 + 32);

  form->settingsPanel().setupDevice().UnitsSpeed[2]->setChecked(true);
  write("UnitSpeed", {S("m")});
  sameHeld("m/s");
  EXPECT_DOUBLE_EQ(settings.number(QStringLiteral("WindLimit(0).Value")), 1.54);  // 1.541…, two decimals
  EXPECT_DOUBLE_EQ(settings.number(QStringLiteral("WindLimit(2).Value")), 999);
  EXPECT_EQ(core->station().units.PrevUnitSpeedStr, QStringLiteral("m"));
  EXPECT_NEAR(core->station().unit.WindAverageBuffer[1], 1.0, 1e-12);

  // And back, each once more.
  form->settingsPanel().setupDevice().UnitsTemp[0]->setChecked(true);
  write("Vyk_TemperatureUnits", {S("C")});
  form->settingsPanel().setupDevice().UnitsSpeed[3]->setChecked(true);
  write("UnitSpeed", {S("k")});
  sameHeld("ºC, knots");
  EXPECT_NEAR(core->station().graphStore(GraphKind::Temp).valueAt(1), -2.5, 1e-9);
}

// A change of the role in the settings puts the station in that role
// whoever made it: REMOTE hands the relay to the clients and the keyboard,
// MASTER asks for a re-initialisation, which runs next.
TEST_F(WindowAndCore, AChangeOfTheRoleActsAsTheWindowsClickDoes) {
  auto selectRole = [&](bool master) {
    form->outputsView().setupNetwork().NBRole[master ? 0 : 1]->setChecked(true);
    settings.setValue(QStringLiteral("NBRole(%1).Value").arg(master ? 0 : 1), true);
    settings.setValue(QStringLiteral("NBRole(%1).Value").arg(master ? 1 : 0), false);
  };
  for (StationCore* c : cores()) c->settingsSource().setDeviceInitialized(2);
  selectRole(false);
  for (StationCore* c : cores()) {
    SCOPED_TRACE(c == core.get() ? "without a window" : "with a window");
    EXPECT_EQ(c->station().run.DeviceMode, QStringLiteral("REMOTE"));
    EXPECT_TRUE(c->settingsModel().flag(QStringLiteral("SWRole(1).Value")));
    EXPECT_FALSE(c->settingsModel().flag(QStringLiteral("SWRole(0).Value")));
    EXPECT_EQ(c->station().deviceInitialized(), 2);
    EXPECT_FALSE(c->cycle().TimerInitialization.isActive());
  }
  const auto [roleWindow, roleCore] = read("Vyk_DeviceRole");
  EXPECT_EQ(roleWindow.bstr(), QStringLiteral("REMOTE"));
  EXPECT_EQ(roleCore, roleWindow);

  for (StationCore* c : cores()) c->settingsSource().setDeviceInitialized(1);
  selectRole(true);
  for (StationCore* c : cores()) {
    SCOPED_TRACE(c == core.get() ? "without a window" : "with a window");
    EXPECT_EQ(c->station().run.DeviceMode, QStringLiteral("MASTER"));
    EXPECT_TRUE(c->settingsModel().flag(QStringLiteral("SWRole(1).Value"))) << "the relay mode is kept";
    EXPECT_EQ(c->station().deviceInitialized(), 3);
    EXPECT_EQ(c->settingsModel().whole(QStringLiteral("DeviceInitialized")), 3);
    EXPECT_TRUE(c->cycle().TimerInitialization.isActive()) << "the initialisation runs next";
    c->cycle().disarmTimers();
  }
}

}  // namespace
