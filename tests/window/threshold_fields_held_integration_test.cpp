// A threshold typed out of its order ("Clear" 25 over "Cloudy" 0) keeps the
// operator in its field on the real window, whatever the way out: a main
// tab, the keys that turn pages, the menu bar by a click and by its key, a
// right click on a level label that opens the colour chooser, a click on
// another field or on a label, Tab, Enter, and the window's close. After each
// the focus is still in the field, the page has not turned, the message was
// shown once, no crossed pair is in the settings (a +4.6 °C sky, an overcast
// one, stays "Overcast" for the read cycle) and none is saved. Put right,
// the value is taken; a crossed value still typed when the system closes the
// program is not saved. On an X server, 1366 x 768.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QLocale>
#include <QMenuBar>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <functional>
#include <string>

#include "controls/vyk_error.h"
#include "measure/classification.h"
#include "platform/settings_tree.h"
#include "station/station_settings.h"
#include "tests/support/loaded_window.h"
#include "tests/support/on_x_display.h"
#include "tests/support/window_clicks.h"

namespace vyk {
namespace {

const QString kCrossed = QStringLiteral("CLEAR value CANNOT be greater or equal than CLOUDY value");

// Answers every message box (and closes any other dialog) that opens, and
// says what it met.
class Boxes {
 public:
  Boxes() {
    watch_.setInterval(10);
    QObject::connect(&watch_, &QTimer::timeout, [this] {
      QWidget* modal = QApplication::activeModalWidget();
      if (auto* box = qobject_cast<VykError*>(modal); box && box->isVisible()) {
        messages << box->ERR_Description->text();
        box->Butt[0]->click();
      } else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && dialog->isVisible()) {
        dialogs << dialog->metaObject()->className();
        dialog->reject();
      }
    });
    watch_.start();
  }
  QStringList messages;
  QStringList dialogs;

 private:
  QTimer watch_;
};

// The level the read cycle gives a sky reading with the settings as they stand.
long cloudLevelOf(VykNimbrelForm& f, double sky) {
  const StationSettings s = stationSettingsFromModel(f.settingsModel(), StationRuntimeInputs{});
  return UpdateCloudCondition(sky, ConditionState{}, s.measure.CloudLimit, s.unknown, s.measure.ColorCloud,
                              QStringLiteral("ºC"))
      .state.level;
}

QString stored(const char* key) {
  return platform::SettingsTree(QStringLiteral("Vyk_Nimbrel")).value(QStringLiteral("Limit"), QString::fromLatin1(key)).value_or(QString());
}

int pageIndex(QTabWidget& tabs, const char* caption) {
  for (int i = 0; i < tabs.count(); ++i)
    if (tabs.tabText(i).remove(QLatin1Char('&')) == QLatin1String(caption)) return i;
  return -1;
}

struct Way {
  const char* name;
  std::function<void(VykNimbrelForm& f)> go;
};

TEST(ThresholdFields, ACrossedThresholdHoldsTheOperatorOnEveryWayOut) {
  if (!test::onXDisplay()) return test::runOnXDisplay(QSize(1366, 768));
  QLocale::setDefault(QLocale::c());
  VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::point());
  auto form = test::loadedWindow();
  VykNimbrelForm& f = *form;
  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  Boxes boxes;
  QTabWidget& pages = f.shellView().SSTab1();
  const int limitsPage = pageIndex(pages, "Limits");
  const int sensorPage = pageIndex(pages, "Sensor");
  ASSERT_GE(limitsPage, 0);
  pages.setCurrentIndex(limitsPage);
  LimitsPanel& limits = f.settingsPanel().limits();
  VykGetNumber* clear = limits.CloudLimit[0];
  QLineEdit* text = clear->textField();
  ASSERT_DOUBLE_EQ(limits.CloudLimit[1]->Value(), 0);
  ASSERT_EQ(cloudLevelOf(f, 4.6), 3) << "a +4.6 ºC sky is overcast under the defaults";

  test::clickThroughWindow(text);
  ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000));
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("25"));

  QMenuBar* menus = f.menuBar();
  using test::clickThroughWindow;
  const Way ways[] = {
      {"the main tab \"Sensor\"", [&](VykNimbrelForm&) {
         clickThroughWindow(pages.tabBar(), Qt::LeftButton, pages.tabBar()->tabRect(sensorPage).center());
       }},
      {"Ctrl+Tab, the next page", [&](VykNimbrelForm&) { QTest::keyClick(text, Qt::Key_Tab, Qt::ControlModifier); }},
      {"the menu \"File\"", [&](VykNimbrelForm&) {
         clickThroughWindow(menus, Qt::LeftButton, menus->actionGeometry(menus->actions().first()).center());
       }},
      {"the menu's key Alt+H", [&](VykNimbrelForm&) { QTest::keyClick(text, Qt::Key_H, Qt::AltModifier); }},
      {"the colour chooser of \"Cloudy\" (a right click)",
       [&](VykNimbrelForm&) { clickThroughWindow(limits.ColorCloud[1], Qt::RightButton); }},
      {"a click on the field \"Cloudy\"", [&](VykNimbrelForm&) { clickThroughWindow(limits.CloudLimit[1]->textField()); }},
      {"a click on the field \"Dry\"", [&](VykNimbrelForm&) { clickThroughWindow(limits.RainLimit[0]->textField()); }},
      {"a click on a level label", [&](VykNimbrelForm&) { clickThroughWindow(limits.ColorRain[0]); }},
      {"a click on the STOP/START button", [&](VykNimbrelForm& w) { clickThroughWindow(w.cycleView().runFrame().ButtSTART); }},
      {"Tab", [&](VykNimbrelForm&) { QTest::keyClick(text, Qt::Key_Tab); }},
      {"Enter", [&](VykNimbrelForm&) { QTest::keyClick(text, Qt::Key_Return); }},
      {"the window's close", [&](VykNimbrelForm& w) { EXPECT_FALSE(w.close()) << "the window closed"; }},
  };
  for (const Way& way : ways) {
    SCOPED_TRACE(way.name);
    const qsizetype messagesBefore = boxes.messages.size();
    way.go(f);
    // No window manager runs on the test's X server to give the window back
    // its activation when the message box closes: the test does.
    if (QApplication::activeWindow() != &f) f.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    (void)QTest::qWaitFor([text] { return text->hasFocus(); }, 2000);
    QTest::qWait(50);
    EXPECT_TRUE(text->hasFocus()) << "the focus left the field";
    EXPECT_EQ(f.focusWidget(), text);
    EXPECT_EQ(pages.currentIndex(), limitsPage) << "the page turned";
    ASSERT_EQ(boxes.messages.size(), messagesBefore + 1) << "the message was not shown once";
    EXPECT_EQ(boxes.messages.last().toStdString(), kCrossed.toStdString());
    EXPECT_TRUE(boxes.dialogs.isEmpty()) << "a dialog opened: " << qPrintable(boxes.dialogs.join(u' '));
    boxes.dialogs.clear();
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr) << "a menu opened";
    if (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(clear->Text(), QStringLiteral("25")) << "what was typed is kept";
    EXPECT_DOUBLE_EQ(f.settingsModel().number(Setting::CloudLimit_0), -5) << "the crossed value reached the settings";
    EXPECT_EQ(cloudLevelOf(f, 4.6), 3) << "a crossed pair classifies the sky";
    f.settingsBinding().saveSettings();
    EXPECT_EQ(stored("Clear").toStdString(), "-5") << "a crossed pair was saved";
  }

  // Put right, the value is taken as the focus moves on.
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("-2.5"));
  const qsizetype messagesBefore = boxes.messages.size();
  test::clickThroughWindow(limits.CloudLimit[1]->textField());
  ASSERT_TRUE(QTest::qWaitFor([&] { return limits.CloudLimit[1]->textField()->hasFocus(); }, 5000));
  EXPECT_EQ(boxes.messages.size(), messagesBefore);
  EXPECT_DOUBLE_EQ(f.settingsModel().number(Setting::CloudLimit_0), -2.5);
  EXPECT_EQ(cloudLevelOf(f, -3), 1);

  // Crossed again and still typed when the system closes the program: the
  // last value in order is the one saved.
  test::clickThroughWindow(text);
  ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000));
  text->selectAll();
  QTest::keyClicks(text, QStringLiteral("25"));
  EXPECT_TRUE(f.closeOnSystemOrder());
  EXPECT_EQ(stored("Clear").toStdString(), "-2.5");
  EXPECT_EQ(stored("Cloudy").toStdString(), "0");
  VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
}

// A crossed pair written by code (the settings file edited by hand, a
// client on the bus) is taken as it stands, unchecked: the load shows no
// message, the read cycle classifies by it (every sky up to +25 ºC is
// "Clear"), and the close saves it back. The operator who comes into its
// field is held there until the pair is in order again.
TEST(ThresholdFields, ACrossedPairFromTheSettingsFileIsTakenAsItStands) {
  QLocale::setDefault(QLocale::c());
  VykGetNumber::setSeparatorsOverrideForTests(NumberSeparators::point());
  ASSERT_TRUE(platform::SettingsTree(QStringLiteral("Vyk_Nimbrel"))
                  .setValues({{QStringLiteral("Limit"), QStringLiteral("Clear"), QStringLiteral("25")},
                              {QStringLiteral("Limit"), QStringLiteral("Cloudy"), QStringLiteral("0")}}));
  Boxes boxes;
  auto form = test::loadedWindow();
  VykNimbrelForm& f = *form;
  QCoreApplication::processEvents();
  EXPECT_TRUE(boxes.messages.isEmpty()) << "the load checked the pair";
  EXPECT_DOUBLE_EQ(f.settingsModel().number(Setting::CloudLimit_0), 25);
  EXPECT_EQ(cloudLevelOf(f, 4.6), 1);

  f.show();
  f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  QTabWidget& pages = f.shellView().SSTab1();
  pages.setCurrentIndex(pageIndex(pages, "Limits"));
  QLineEdit* text = f.settingsPanel().limits().CloudLimit[0]->textField();
  text->setFocus(Qt::TabFocusReason);
  ASSERT_TRUE(QTest::qWaitFor([text] { return text->hasFocus(); }, 5000));
  QTest::keyClick(text, Qt::Key_Tab);
  ASSERT_EQ(boxes.messages.size(), 1);
  EXPECT_EQ(boxes.messages.last().toStdString(), kCrossed.toStdString());
  if (QApplication::activeWindow() != &f) f.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
  EXPECT_TRUE(text->hasFocus());

  EXPECT_TRUE(f.closeOnSystemOrder());
  EXPECT_EQ(stored("Clear").toStdString(), "25");
  VykGetNumber::setSeparatorsOverrideForTests(std::nullopt);
}

}  // namespace
}  // namespace vyk
