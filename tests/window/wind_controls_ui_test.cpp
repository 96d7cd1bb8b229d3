// The wind widgets of the main window: with an anemometer the wind rows,
// graph and averaging field; without one the notices in their place.

#include <gtest/gtest.h>

#include <QLabel>
#include <memory>

#include "settings/settings_model.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/cycle_view.h"
#include "tests/support/main_window.h"

using vyk::VykNimbrelForm;

namespace {

// Each test gets a fresh, never-shown main window with the first NBRole option checked. The
// averaging-field tests below show that this first option is the role under which CalcWindAvg,
// Label13 and Label8(36) appear with an anemometer.
class WindControls : public ::testing::Test {
 protected:
  void SetUp() override {
    f = std::make_unique<VykNimbrelForm>();
    f->program().FreeImageAvailable = true;
    f->outputsView().setupNetwork().NBRole[0]->setChecked(true);
  }
  // Destroys the window here, so no widget from one test is still alive when the next test's
  // fixture builds its own.
  void TearDown() override {
    f.reset();
  }
  // Writes the anemometer flag first, then has the cycle view apply it to the widgets. Tests that
  // change the role call this afterwards, so the visibility is worked out under the new role.
  void showWind(bool wind) {
    f->core().station().unit.IsWindPresent = wind;
    f->cycleView().ShowWindControls();
  }
  // Searches the whole widget tree by object name and returns null when nothing has that name,
  // which is why callers assert before using the result.
  QWidget* named(const QString& name) const { return f->findChild<QWidget*>(name); }
  std::unique_ptr<VykNimbrelForm> f;
};

// Each widget by its name, and whether it is shown with an anemometer (the
// notices are shown without one).
struct Switched {
  // The object name exactly as the window sets it, index in parentheses included, e.g.
  // "ColorWind(2)".
  QString name;
  // True for widgets shown with an anemometer; false for the notices, which show only without one.
  bool withWind;
};

// Builds 33 entries: three graph widgets, two graph colours, eight widgets for each of the three
// wind rows, and four trailing ones.
std::vector<Switched> switchedWidgets() {
  std::vector<Switched> w;
  auto add = [&](const QString& name, bool withWind) { w.push_back({name, withWind}); };
  add(QStringLiteral("GraphWind"), true);
  add(QStringLiteral("GraphWindGenerate"), true);
  add(QStringLiteral("GraphWindImage"), true);
  for (int i = 0; i < 2; ++i) add(QStringLiteral("GraphColorWind(%1)").arg(i), true);
  for (int i = 0; i < 3; ++i) {
    add(QStringLiteral("ColorWind(%1)").arg(i), true);
    add(QStringLiteral("WindLimit(%1)").arg(i), true);
    add(QStringLiteral("CheckWind(%1)").arg(i), true);
    add(QStringLiteral("AlarmWind(%1)").arg(i), true);
    // Row captions use offset numbers: row 0 is Label2(14), Label7(34) and Shape7(9), and row 2 is
    // Label2(16), Label7(36) and Shape7(11).
    add(QStringLiteral("Label2(%1)").arg(14 + i), true);
    add(QStringLiteral("Label7(%1)").arg(34 + i), true);
    add(QStringLiteral("Shape7(%1)").arg(9 + i), true);
    add(QStringLiteral("Label16(%1)").arg(i), false);
  }
  add(QStringLiteral("Label17"), false);
  // These three are the averaging field. They count as wind widgets only under the fixture's role.
  add(QStringLiteral("CalcWindAvg"), true);
  add(QStringLiteral("Label13"), true);
  add(QStringLiteral("Label8(36)"), true);
  return w;
}

TEST_F(WindControls, AnemometerShowsTheWindWidgetsAndItsAbsenceTheNotices) {
  // Going present, absent, present checks the switch in both directions, not just from the start
  // state.
  for (bool wind : {true, false, true}) {
    showWind(wind);
    for (const Switched& s : switchedWidgets()) {
      SCOPED_TRACE(::testing::Message() << qPrintable(s.name) << (wind ? " with" : " without") << " anemometer");
      QWidget* w = named(s.name);
      ASSERT_NE(w, nullptr);
      // isHidden is used because the window is never shown, so isVisible would be false
      // everywhere. For example, GraphWind (true) without wind gives true != false, so it must be
      // hidden, while Label17 (false) without wind gives false, so it must not be.
      EXPECT_EQ(w->isHidden(), s.withWind != wind);
    }
  }
}

// The texts are compared exactly: Label17 has a capital "Sensor" that Label16 lacks, and "Average
// of the last " keeps its trailing space.
TEST_F(WindControls, NoticeAndCaptionTexts) {
  const struct {
    const char* name;
    const char* text;
  } texts[] = {
      {"Label16(0)", "Wind sensor not available"}, {"Label16(1)", "Wind sensor not available"},
      {"Label16(2)", "Wind sensor not available"}, {"Label17", "Wind Sensor not available"},
      {"Label13", "readings"},                     {"Label8(36)", "Average of the last "},
  };
  for (const auto& t : texts) {
    SCOPED_TRACE(t.name);
    // Returns null both for a missing name and for a widget that is not a QLabel, so the assert
    // catches either case.
    auto* label = f->findChild<QLabel*>(QString::fromLatin1(t.name));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QString::fromLatin1(t.text));
  }
}

// The averaging field belongs to the installation that reads the unit.
TEST_F(WindControls, RemoteRoleHidesTheAveragingField) {
  // This is checked after the fixture's first option, and showWind comes after it so the field is
  // recomputed under this role.
  f->outputsView().setupNetwork().NBRole[1]->setChecked(true);
  showWind(true);
  for (const char* name : {"CalcWindAvg", "Label13", "Label8(36)"}) {
    SCOPED_TRACE(name);
    ASSERT_NE(named(QString::fromLatin1(name)), nullptr);
    EXPECT_TRUE(named(QString::fromLatin1(name))->isHidden());
  }
  // The graph stays shown, so only the averaging field follows the role, not the whole wind set.
  EXPECT_FALSE(named(QStringLiteral("GraphWind"))->isHidden());
}

// The role as the settings model holds it, whoever chose it (the load, a
// client, the role question at the first start).
TEST_F(WindControls, TheAveragingFieldFollowsTheRoleTheModelHolds) {
  const struct {
    bool master;
    bool wind;
    bool shown;
  } cases[] = {{true, true, true}, {false, true, false}, {true, false, false}, {false, false, false}, {true, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << (c.master ? "MASTER" : "REMOTE") << (c.wind ? " with" : " without") << " anemometer");
    // Both role values are written into the settings model rather than through the check boxes.
    // The assert then confirms that the model holds the intended role before visibility is
    // checked.
    f->settingsModel().setValue(QStringLiteral("NBRole(1).Value"), !c.master);
    f->settingsModel().setValue(QStringLiteral("NBRole(0).Value"), c.master);
    ASSERT_EQ(f->settingsModel().flag(QStringLiteral("NBRole(0).Value")), c.master);
    showWind(c.wind);
    for (const char* name : {"CalcWindAvg", "Label13", "Label8(36)"}) {
      SCOPED_TRACE(name);
      // For example, REMOTE with an anemometer has shown false, so all three must be hidden.
      EXPECT_EQ(named(QString::fromLatin1(name))->isHidden(), !c.shown);
    }
  }
}

}  // namespace
