// The window shell: minimising with and without a notification area, the
// icon's picture and tip, the menus, keys and help, start at log-on through
// the box, and the About, temperature-limit and legend dialogs.

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QFile>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QUrl>

#include "dialogs/vyk_about.h"
#include "dialogs/vyk_legend.h"
#include "dialogs/vyk_temp_limits.h"
#include "base/helpers.h"
#include "base/run_at_logon.h"
#include "settings/settings_store.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/form_automation.h"
#include "tests/support/main_window.h"
#include "tests/window/window_shell_test_support.h"
#include "tests/support/test_env.h"
#include "tests/support/unwritable_folder.h"
#include "tests/support/loaded_window.h"

using namespace vyk;
using vyk::test::FakeTray;
using vyk::test::TrayInPlace;

namespace {

// Returns null when the shell's tray is not a FakeTray, for instance when no TrayInPlace was set
// up or it reported no notification area.
FakeTray* fakeTray(VykNimbrelForm& form) { return dynamic_cast<FakeTray*>(form.shellView().tray()); }

// Acts on the next modal window once it shows; the text of a message box
// (or the object name of a dialog) is kept.
std::shared_ptr<QString> onNextModal(std::function<void(QWidget*)> act) {
  // The result is shared so that it outlives this call. The timer fills it in later, while the
  // modal's own event loop is running inside whatever call opened it, and callers read it after
  // that call returns.
  auto seen = std::make_shared<QString>();
  auto* timer = new QTimer;
  // Polls every 10 ms, because the modal only appears once the call under test is already blocked
  // in it.
  timer->setInterval(10);
  QObject::connect(timer, &QTimer::timeout, [timer, seen, act] {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal) return;
    // The timer is stopped before act runs, since act may itself spin event loops (see the nested
    // shortcut below). Otherwise a later tick could handle the same modal twice.
    timer->stop();
    timer->deleteLater();
    // A VykError message box records its text; any other modal records its object name, e.g.
    // "VykLegend" or "VykTempLimForm".
    if (auto* box = qobject_cast<VykError*>(modal)) *seen = box->ERR_Description->text();
    else *seen = modal->objectName();
    act(modal);
  });
  timer->start();
  return seen;
}

void closeModal(QWidget* modal) {
  // Message boxes close through their first button and other dialogs are rejected; a modal that is
  // neither is left open.
  if (auto* box = qobject_cast<VykError*>(modal)) box->Butt[0]->click();
  else if (auto* d = qobject_cast<QDialog*>(modal)) d->reject();
}

// Returns the index of the first tab whose text matches the caption exactly, or -1 when none does.
int tabWithCaption(QTabWidget* tabs, const char* caption) {
  for (int i = 0; i < tabs->count(); ++i)
    if (tabs->tabText(i) == QLatin1String(caption)) return i;
  return -1;
}

}  // namespace

TEST(WindowShell, MinimiseHidesTheWindowOnlyWithANotificationArea) {
  // The Minimise and Restore items are always enabled opposite to each other. A notification area
  // additionally hides the minimised window; without one, the window stays visible.
  for (bool trayAvailable : {true, false}) {
    SCOPED_TRACE(trayAvailable ? "with a notification area" : "without one");
    // Declared before the window, so the window is destroyed first and the previous tray factory
    // is restored only afterwards, before the next iteration builds a new window.
    TrayInPlace tray(trayAvailable);
    auto form = vyk::test::loadedWindow();
    ASSERT_EQ(form->shellView().tray() != nullptr, trayAvailable);
    EXPECT_TRUE(form->shellView().menus.mPopMinimize->isEnabled());
    EXPECT_FALSE(form->shellView().menus.mPopRestore->isEnabled());
    form->shellView().mPopMinimize_Click();
    // The state is waited for with a 2 s limit rather than checked at once, because minimising
    // does not finish synchronously here.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isMinimized(); }, 2000));
    EXPECT_TRUE(form->shellView().menus.mPopRestore->isEnabled());
    EXPECT_FALSE(form->shellView().menus.mPopMinimize->isEnabled());
    if (trayAvailable) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 2000));
    } else {
      QCoreApplication::processEvents();  // runs a queued hide, were there one
      EXPECT_TRUE(form->isVisible());
    }
    form->shellView().mPopRestore_Click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible() && !form->isMinimized(); }, 2000));
    EXPECT_FALSE(form->shellView().menus.mPopRestore->isEnabled());
    form->close();
  }
}

TEST(WindowShell, TheIconShowsTheCloudColourWhileMinimised) {
  TrayInPlace tray(true);
  vyk::ProgramState program;
  program.AppTitle = QStringLiteral("Vyk_Nimbrel (v1.05.007)");
  auto form = vyk::test::loadedWindow(&program);
  FakeTray* icon = fakeTray(*form);
  ASSERT_NE(icon, nullptr);
  // On load the icon is already shown, carries the window's popup menu mPop, and uses the program
  // title as its tip.
  EXPECT_TRUE(icon->shown);
  EXPECT_EQ(icon->menu, form->shellView().menus.mPop);
  EXPECT_EQ(icon->tip, QStringLiteral("Vyk_Nimbrel (v1.05.007)"));

  // Minimised before any reading: the program's own picture and the title.
  form->shellView().mPopMinimize_Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 2000));
  EXPECT_EQ(icon->tip, QStringLiteral("Vyk_Nimbrel (v1.05.007)"));

  // A green cloud condition: the glyph in green, the conditions in the tip.
  setBackColourRef(form->cycleView().runFrame().BarCloud[2], kColourGreen);
  form->cycleView().runFrame().BarCloud[2]->setText(QStringLiteral("Clear"));
  form->cycleView().runFrame().BarRain[2]->setText(QStringLiteral("Dry"));
  form->cycleView().runFrame().BarDay[2]->setText(QStringLiteral("Dark"));
  form->shellView().UpdateTrayIcon();
  EXPECT_EQ(icon->tip, QStringLiteral("Vyk_Nimbrel: CLEAR-DRY-DARK"));
  const QImage picture = icon->icon.pixmap(32, 32).toImage();
  ASSERT_EQ(picture.size(), QSize(32, 32));
  // The corner pixel is black and the cloud colour begins one pixel in. The same colour is also
  // kept in TrayIconColour.
  EXPECT_EQ(picture.pixelColor(0, 0), QColor(Qt::black));
  EXPECT_EQ(picture.pixelColor(1, 1), colorFromRef(kColourGreen));
  EXPECT_EQ(form->shellView().trayIcon.TrayIconColour, kColourGreen);

  // Restored: the program's own icon and the title again.
  form->shellView().mPopRestore_Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 2000));
  EXPECT_EQ(icon->tip, QStringLiteral("Vyk_Nimbrel (v1.05.007)"));
  // Restoring switches back to the program's own picture and records this in TrayDefaultIcon.
  EXPECT_TRUE(form->shellView().trayIcon.TrayDefaultIcon);

  // A double click on the icon minimises the window again, and restores it.
  icon->clicked(TrayHost::Click::DoubleClick);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 2000));
  icon->clicked(TrayHost::Click::DoubleClick);
  EXPECT_TRUE(QTest::qWaitFor([&] { return form->isVisible() && !form->isMinimized(); }, 2000));
  form->close();
}

TEST(WindowShell, MenusOfferStartOrStopAndLockExitWhileAClientIsAttached) {
  auto form = vyk::test::loadedWindow();
  // Each word appears only when the main-menu item and the popup item agree. QAction visibility is
  // the action's own flag, so it is meaningful without the window being shown.
  auto offered = [&] {
    return QStringLiteral("%1%2%3%4%5")
        .arg(form->shellView().menus.mnuStart->isVisible() && form->shellView().menus.mPopStart->isVisible() ? "start " : "")
        .arg(form->shellView().menus.mnuStop->isVisible() && form->shellView().menus.mPopStop->isVisible() ? "stop " : "")
        .arg(form->shellView().menus.mSep0->isVisible() && form->shellView().menus.mSep1->isVisible() ? "separators " : "")
        .arg(form->shellView().menus.mnuExit->isEnabled() && form->shellView().menus.mPopExit->isEnabled() ? "exit" : "")
        .arg(QString());
  };
  // Stopped and with no client: start is offered, stop is not, and exit is enabled.
  EXPECT_EQ(offered(), QStringLiteral("start separators exit"));
  // With a client registered, the start and stop items and both separators are hidden and exit is
  // locked, so the string is empty. Unregistering restores the first state.
  automation::RegisterUsers(form->automation(), +1);
  EXPECT_EQ(offered(), QString());
  automation::RegisterUsers(form->automation(), -1);
  EXPECT_EQ(offered(), QStringLiteral("start separators exit"));
  EXPECT_EQ(form->shellView().menus.mnuHelp1->text(), QStringLiteral("&Contents ..."));
  EXPECT_EQ(form->shellView().menus.mnuAbout->text(), QStringLiteral("&About"));
}

TEST(WindowShell, ATabChangeClearsBothStatusLines) {
  auto form = vyk::test::loadedWindow();
  form->core().screen().ShowStatus(QStringLiteral("first"), kColourRed);
  form->core().screen().ShowStatus2(QStringLiteral("d13 "), kColourRed);
  // Steps to the next tab modulo the count, so there is a real change even from the last tab.
  form->shellView().SSTab1().setCurrentIndex((form->shellView().SSTab1().currentIndex() + 1) % form->shellView().SSTab1().count());
  // Both lines are reset to a single space, not to an empty string.
  EXPECT_EQ(form->cycleView().statusLines().StatusBar->text(), QStringLiteral(" "));
  EXPECT_EQ(form->cycleView().statusLines().StatusBar2->text(), QStringLiteral(" "));
}

TEST(WindowShell, HelpOpensAtTheContextOfTheSelectedTab) {
  // An empty help file is enough for it to exist. The opener is replaced, so nothing is launched
  // and only the requested context numbers are collected.
  QFile help(vyk::test::programDir() + QStringLiteral("/Vyk_Nimbrel.chm"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  auto form = vyk::test::loadedWindow();
  QList<int> opened;
  form->shellView().setHelpOpener([&](const QString& file, int context) {
    EXPECT_EQ(file, form->shellView().HelpFile);
    opened << context;
    return true;
  });
  // Every page of the main tab set, and every sub-tab of "Setup".
  struct Case {
    int tab;
    int setupTab;
    int number;
  };
  // Tabs 0 to 3 give 2001 to 2004 and tab 5 gives 2060. Only the Setup tab (4) looks at its
  // sub-tab, giving 2051 to 2055.
  const Case cases[] = {{0, 0, 2001}, {1, 0, 2002}, {2, 0, 2003}, {3, 0, 2004}, {4, 0, 2051}, {4, 1, 2052},
                        {4, 2, 2053}, {4, 3, 2054}, {4, 4, 2055}, {5, 0, 2060}};
  for (const Case& c : cases) {
    form->shellView().SSTab1().setCurrentIndex(c.tab);
    form->shellView().SSTab3().setCurrentIndex(c.setupTab);
    QTest::keyPress(form.get(), Qt::Key_F1);
    // F1 calls the opener synchronously, so the number is there right after the key press.
    ASSERT_FALSE(opened.isEmpty()) << c.tab << "/" << c.setupTab;
    EXPECT_EQ(opened.takeLast(), c.number) << c.tab << "/" << c.setupTab;
  }
  form->shellView().menus.mnuHelp1->trigger();  // the contents, whatever the tab
  // The menu item is waited for, unlike F1. Contents always maps to 1000, and HelpFromMenu is 0
  // again afterwards.
  ASSERT_TRUE(QTest::qWaitFor([&] { return !opened.isEmpty(); }, 2000));
  EXPECT_EQ(opened.takeLast(), 1000);
  EXPECT_EQ(form->shellView().HelpFromMenu, 0);
}

namespace {
// Takes the addresses the desktop is asked to open, in place of its viewers.
class DesktopOpens : public QObject {
  Q_OBJECT
 public:
  // Every address passed to open, in the order received.
  QList<QUrl> urls;
 public slots:
  void open(const QUrl& url) { urls << url; }
};
}  // namespace

// What the README says F1 does: the desktop gets the help file itself, with
// no topic; the page's number stays with the window.
TEST(WindowShell, F1HandsTheDesktopTheHelpFileAlone) {
  QFile help(vyk::test::programDir() + QStringLiteral("/Vyk_Nimbrel.chm"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  auto form = vyk::test::loadedWindow();
  DesktopOpens desktop;
  // Sends QDesktopServices requests for file URLs to this object's open slot, found by name; that
  // lookup needs Q_OBJECT and the moc include at the end of the file.
  QDesktopServices::setUrlHandler(QStringLiteral("file"), &desktop, "open");
  form->shellView().SSTab1().setCurrentIndex(4);
  form->shellView().SSTab3().setCurrentIndex(3);
  QTest::keyPress(form.get(), Qt::Key_F1);
  // Removed before any assertion, so a failing ASSERT cannot leave the handler installed for later
  // tests.
  QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
  ASSERT_EQ(desktop.urls.size(), 1);
  EXPECT_EQ(desktop.urls.front(), QUrl::fromLocalFile(form->shellView().HelpFile));
  // Tab 4 with sub-tab 3 gives 2054, matching the table above; the number stays in HelpContextID
  // and is not part of the URL.
  EXPECT_EQ(form->shellView().HelpContextID, 2054);
}

// A help file that no viewer opens (the test's offscreen desktop has none)
// is said where a missing one is: on the status line, in red.
TEST(WindowShell, F1WithAHelpFileThatNoViewerOpensSaysSo) {
  QFile help(vyk::test::programDir() + QStringLiteral("/Vyk_Nimbrel.chm"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  auto form = vyk::test::loadedWindow();
  // The status line starts as a blank in dark blue, so the check below sees both the text and the
  // colour change to red.
  form->core().screen().ShowStatus(QStringLiteral(" "), kColourDarkBlue);
  QTest::keyPress(form.get(), Qt::Key_F1);
  EXPECT_EQ(form->cycleView().statusLines().StatusBar->text(), QStringLiteral("No viewer opens the help file Vyk_Nimbrel.chm"));
  EXPECT_EQ(form->cycleView().statusLines().StatusBar->palette().color(QPalette::WindowText), colorFromRef(kColourRed));
}

TEST(WindowShell, ShiftF5IsRefusedWhileRunningAndNeverNestsAnInitialisation) {
  auto form = vyk::test::loadedWindow();
  // The shortcut acts only on the Device tab, so that tab is chosen by its caption.
  form->shellView().SSTab1().setCurrentIndex(tabWithCaption(&form->shellView().SSTab1(), "Device"));
  // Another tab or another shift state does nothing.
  form->shellView().runShortcut(116, 0);
  form->shellView().runShortcut(116, 3);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  // Running is set directly; the refusal box is captured and closed by onNextModal. The flag is
  // cleared afterwards so the next part starts stopped.
  form->core().station().run.IsRunning = true;
  auto refused = onNextModal(closeModal);
  form->shellView().runShortcut(116, 1);
  EXPECT_EQ(*refused, QStringLiteral("Must STOP device before performing this operation."));
  form->core().station().run.IsRunning = false;

  // Stopped: the initialisation asks its question; a second Shift+F5 while
  // it waits opens nothing and leaves the state alone.
  form->core().settingsSource().setDeviceInitialized(2);
  QStringList questions;
  auto second = std::make_shared<bool>(false);
  // The lambda runs inside the runShortcut call further down, while the question is open, so the
  // locals it captures by reference are still alive.
  auto first = onNextModal([&, second](QWidget* modal) {
    questions << qobject_cast<VykError*>(modal)->ERR_Description->text();
    form->core().settingsSource().setDeviceInitialized(1);  // a value the second request must not overwrite
    form->shellView().runShortcut(116, 1);
    *second = QApplication::activeModalWidget() == modal;
    // The nested request must leave the value set just before it untouched.
    EXPECT_EQ(form->core().station().deviceInitialized(), 1);
    form->core().settingsSource().setDeviceInitialized(3);
    // "No": a REMOTE installation, nothing more to set up.
    qobject_cast<VykError*>(modal)->Butt[1]->click();
  });
  form->shellView().runShortcut(116, 1);
  EXPECT_EQ(questions, QStringList{QStringLiteral("Is this the MASTER installation ?")});
  EXPECT_TRUE(*second);
  // After "No", no initialisation is left running.
  EXPECT_FALSE(form->core().cycle().initializationRunning());
}

TEST(WindowShell, RightReleaseOnTheSecondStatusLineOpensTheLegend) {
  auto form = vyk::test::loadedWindow();
  const QPoint at(2, 2);
  // A left release opens nothing; only the right button opens the legend.
  QTest::mouseRelease(form->cycleView().statusLines().StatusBar2, Qt::LeftButton, {}, at);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

  QStringList lines;
  auto seen = onNextModal([&](QWidget* modal) {
    auto* legend = qobject_cast<VykLegend*>(modal);
    ASSERT_NE(legend, nullptr);
    for (int i = 0; i < legend->List1->count(); ++i) lines << legend->List1->item(i)->text();
    QTest::keyClick(legend, Qt::Key_Escape);
  });
  QTest::mouseRelease(form->cycleView().statusLines().StatusBar2, Qt::RightButton, {}, at);
  EXPECT_EQ(*seen, QStringLiteral("VykLegend"));
  // The legend has 18 lines, five of them empty, running from c51 to w42. Escape closes it, so
  // afterwards no modal remains.
  ASSERT_EQ(lines.size(), 18);
  EXPECT_EQ(lines.first(), QStringLiteral("c51 - CCDAutopilot Data File - open/write error"));
  EXPECT_EQ(lines.last(), QStringLiteral("w42 - COMM Data too old"));
  EXPECT_EQ(lines.count(QString()), 5);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST(WindowShell, TemperatureLimitsAreWrittenOnlyWhenTheMinimumIsBelowTheMaximum) {
  struct Case {
    const char* min;
    const char* max;
    bool written;
  };
  for (const Case& c : {Case{"0", "30", true}, Case{"30", "30", false}, Case{"-10", "40", true},
                        Case{"35", "30", false}}) {
    SCOPED_TRACE(std::string(c.min) + " .. " + c.max);
    double graphMax = 25, graphMin = -5;
    // The dialog starts from the two locals and writes the accepted values back into them.
    VykTempLimForm dialog(nullptr, graphMax, graphMin);
    EXPECT_EQ(dialog.TempMax->Value(), 25);
    EXPECT_EQ(dialog.TempMin->Value(), -5);
    dialog.TempMin->setText(QString::fromLatin1(c.min));
    dialog.TempMax->setText(QString::fromLatin1(c.max));
    std::shared_ptr<QString> message;
    // The refusal box blocks inside ButtOK_Click, so its handler must be armed beforehand.
    if (!c.written) message = onNextModal(closeModal);
    dialog.ButtOK_Click();
    if (c.written) {
      EXPECT_EQ(dialog.result(), QDialog::Accepted);
      EXPECT_EQ(graphMin, QString::fromLatin1(c.min).toDouble());
      EXPECT_EQ(graphMax, QString::fromLatin1(c.max).toDouble());
    } else {
      // Equal values are refused too, since the minimum must be strictly below the maximum. On
      // refusal both locals keep 25 and -5.
      EXPECT_EQ(*message, QStringLiteral("Minimum value must be smaller then Maximum value "));
      EXPECT_EQ(graphMax, 25);
      EXPECT_EQ(graphMin, -5);
      EXPECT_EQ(dialog.TempMin->Text(), QString::fromLatin1(c.min));  // the fields stay as typed
    }
  }
}

TEST(WindowShell, TemperatureLimitsCancelWritesNothingAndTheMaximumTakesNoMinus) {
  auto form = vyk::test::loadedWindow();
  form->settingsModel().setValue(QStringLiteral("GraphTempMax"), 30);
  form->settingsModel().setValue(QStringLiteral("GraphTempMin"), -30);
  onNextModal([](QWidget* modal) {
    auto* d = qobject_cast<VykTempLimForm*>(modal);
    ASSERT_NE(d, nullptr);
    d->TempMax->setText(QString());
    // Typed through the inner field so that input filtering applies: the minus is dropped and "-4"
    // becomes "4". setText at the next line bypasses typing.
    QTest::keyClicks(d->TempMax->textField(), QStringLiteral("-4"));
    EXPECT_EQ(d->TempMax->Text(), QStringLiteral("4"));
    d->TempMin->setText(QStringLiteral("-20"));
    d->ButtCancel->click();
  });
  // Cancel makes showTempLimits return false and leaves the stored 30 and -30 alone, even though
  // -20 was entered.
  EXPECT_FALSE(form->shellView().showTempLimits());
  EXPECT_EQ(form->settingsModel().number(QStringLiteral("GraphTempMax")), 30);
  EXPECT_EQ(form->settingsModel().number(QStringLiteral("GraphTempMin")), -30);
}

TEST(WindowShell, AboutShowsTheVersionAndOpensTheLink) {
  VykAbout about(12, 10, 5);
  // The third part is padded to three digits: 5 becomes "005".
  EXPECT_EQ(about.lblVersion->text(), QStringLiteral("Version 12.10.005"));
  EXPECT_EQ(about.lblTitle->text(), QStringLiteral("Vyk_Nimbrel"));
  QUrl opened;
  // Replaced so a click on the link reaches this lambda instead of a browser.
  about.openLink = [&](const QUrl& url) { opened = url; };
  about.show();
  QTest::mouseClick(about.Label2, Qt::LeftButton);
  EXPECT_EQ(opened, QUrl(VykAbout::linkAddress()));
  QTest::keyClick(&about, Qt::Key_Escape);
  EXPECT_FALSE(about.isVisible());
}

TEST(WindowShell, StartAtLogOnBoxWritesAndDeletesTheEntry) {
  auto form = vyk::test::loadedWindow();
  const QString entry = VykRegisterKeys::autostartEntryPath(QStringLiteral("Vyk_Nimbrel"));
  EXPECT_FALSE(form->settingsPanel().setupDevice().CheckStartApp->isChecked());
  form->settingsPanel().setupDevice().CheckStartApp->setChecked(true);
  // Ticking the box writes the entry file and unticking deletes it.
  EXPECT_TRUE(QFile::exists(entry));
  form->settingsPanel().setupDevice().CheckStartApp->setChecked(false);
  EXPECT_FALSE(QFile::exists(entry));
  form->settingsPanel().setupDevice().CheckStartApp->setChecked(true);
  // With the entry already gone, unticking must still leave the box clear.
  QFile::remove(entry);  // removed by someone else
  form->settingsPanel().setupDevice().CheckStartApp->setChecked(false);
  EXPECT_FALSE(form->settingsPanel().setupDevice().CheckStartApp->isChecked());
}

TEST(WindowShell, AnEntryFoundAtLoadTicksTheBoxAndIsWrittenAgain) {
  // The entry points to another place. At load the box is ticked and the entry rewritten with the
  // current program folder.
  ASSERT_TRUE(VykRegisterKeys::AddRunAtLogon(QStringLiteral("Vyk_Nimbrel"), QStringLiteral("/old/place/Vyk_Nimbrel")));
  auto form = vyk::test::loadedWindow();
  EXPECT_TRUE(form->settingsPanel().setupDevice().CheckStartApp->isChecked());
  QFile f(VykRegisterKeys::autostartEntryPath(QStringLiteral("Vyk_Nimbrel")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_FALSE(text.contains(QStringLiteral("/old/place"))) << qPrintable(text);
  EXPECT_TRUE(text.contains(vyk::test::programDir())) << qPrintable(text);
}

TEST(WindowShell, AnUnwritableAutostartFolderGivesOneMessageAndAClearBox) {
  auto form = vyk::test::loadedWindow();
  vyk::test::UnwritableFolder autostart(VykRegisterKeys::autostartFolder());
  ASSERT_TRUE(autostart.refusesWrites());
  QStringList messages;
  // Unlike onNextModal, this timer keeps running for the whole test and closes every message box,
  // so a second box would show up as a second message.
  auto driver = std::make_unique<QTimer>();
  driver->setInterval(10);
  QObject::connect(driver.get(), &QTimer::timeout, [&] {
    if (auto* box = qobject_cast<VykError*>(QApplication::activeModalWidget())) {
      messages << box->ERR_Description->text();
      box->Butt[0]->click();
    }
  });
  driver->start();
  form->settingsPanel().setupDevice().CheckStartApp->setChecked(true);
  EXPECT_EQ(messages, QStringList{QStringLiteral("Could not register the program to start automatically")});
  // The failed write unticks the box again.
  EXPECT_FALSE(form->settingsPanel().setupDevice().CheckStartApp->isChecked());
}

TEST(WindowShell, ClearReadingsDisplayBlanksTheReadingsAndKeepsTheSerialNumber) {
  auto form = vyk::test::loadedWindow();
  const std::vector<QLabel*> device = {
      form->cycleView().devicePage().LblVref, form->cycleView().devicePage().lblVersion, form->cycleView().devicePage().LblSkyIRTemp, form->cycleView().devicePage().LblSkySensorTemp, form->cycleView().devicePage().LblRainF,
      form->cycleView().devicePage().LblRainH, form->cycleView().devicePage().LblRainT, form->cycleView().devicePage().LblAtmPres, form->cycleView().devicePage().LblRH, form->cycleView().devicePage().lblRHTemp, form->cycleView().devicePage().LblLDR,
      form->cycleView().devicePage().LblSQMFreq, form->cycleView().runFrame().LblBuffer, form->cycleView().devicePage().LblPECByte1, form->cycleView().devicePage().LblPECByte2, form->cycleView().devicePage().LblPECByte3,
      form->cycleView().devicePage().LblPECByte4, form->cycleView().devicePage().LblPECTot4, form->cycleView().devicePage().LblRS232Errors, form->cycleView().devicePage().LblReadCycle};
  // Twenty reading labels are filled in, along with the serial number and the cloud bars.
  for (QLabel* l : device) l->setText(QStringLiteral("12.3"));
  form->cycleView().devicePage().lblSerial->setText(QStringLiteral("SN 4711"));
  for (QLabel* l : form->cycleView().runFrame().BarCloud) {
    l->setText(QStringLiteral("Clear"));
    setBackColourRef(l, kColourGreen);
  }
  form->core().station().run.XFERFileErr = true;
  form->core().readings().ClearReadingsDisplay();
  // Trimmed, so a label left holding spaces still counts as blank. The cloud bars fall back to
  // light grey, the serial number stays, and the transfer-error flag is cleared.
  for (QLabel* l : device) EXPECT_TRUE(l->text().trimmed().isEmpty()) << qPrintable(l->objectName());
  for (QLabel* l : form->cycleView().runFrame().BarCloud) {
    EXPECT_TRUE(l->text().trimmed().isEmpty());
    EXPECT_EQ(backColourRef(l), kColourLightGrey);
  }
  EXPECT_EQ(form->cycleView().devicePage().lblSerial->text(), QStringLiteral("SN 4711"));
  EXPECT_FALSE(form->core().station().run.XFERFileErr);
}

TEST(WindowShell, TheScrolledPanelsOpenAtTheirStoredPositions) {
  // Positions in window units, 15 to the pixel; none stored opens at 15.
  struct Case {
    const char* vertical;
    const char* horizontal;
    int v, h;
  };
  // Positions are in window units, 15 to the pixel. An empty string writes nothing and must open
  // at 15; the other case opens at 315 and 1900.
  for (const Case& c : {Case{"", "", 15, 15}, Case{"315", "1900", 315, 1900}}) {
    vyk::test::setUpTestEnvironment();
    if (*c.vertical) {
      SettingsStore store;
      // VScrollPos0 drives the device-setup bar and HScrollPos1 the graph-setup bar, as the checks
      // below show.
      ASSERT_TRUE(store.WriteSetting(QStringLiteral("Window"), QStringLiteral("VScrollPos0"), QString::fromLatin1(c.vertical)));
      ASSERT_TRUE(store.WriteSetting(QStringLiteral("Window"), QStringLiteral("HScrollPos1"), QString::fromLatin1(c.horizontal)));
    }
    auto form = vyk::test::loadedWindow();
    form->show();
    QScrollBar* v = form->settingsPanel().setupDevice().VScrol;
    QScrollBar* h = form->graphsView().setupGraph().HScrol;
    EXPECT_EQ(v->value(), c.v) << c.vertical;
    EXPECT_EQ(h->value(), c.h) << c.horizontal;
    // The panel stands where the bar says: its first 15 units out of sight at 15.
    const int edge = form->settingsPanel().setupDevice().scroller->PicFrame->frameWidth();
    // The panel moves up by the value divided by 15, e.g. 315 gives edge - 21 and 15 gives edge -
    // 1; the horizontal 1900 gives 126 by integer division.
    EXPECT_EQ(form->settingsPanel().setupDevice().scroller->Picture3->y(), edge - c.v / 15);
    EXPECT_EQ(form->graphsView().setupGraph().scroller->Picture3->x(), edge - c.h / 15);
    v->setValue(90);
    h->setValue(15);
    // Each move of a bar is copied into the model at once.
    EXPECT_EQ(form->settingsModel().whole(QStringLiteral("SavedVScrollPos")), 90);  // kept for the save at close
    EXPECT_EQ(form->settingsModel().whole(QStringLiteral("SavedHScrollPos")), 15);
  }
}

TEST(WindowShell, TheConditionUpdatesBringTheIconUpToDate) {
  TrayInPlace tray(true);
  auto form = vyk::test::loadedWindow();
  FakeTray* icon = fakeTray(*form);
  ASSERT_NE(icon, nullptr);
  form->shellView().mPopMinimize_Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isHidden(); }, 2000));
  // Minimised before any reading, so this is the program title.
  const QString title = icon->tip;
  form->core().station().readings.Value_Cloud = -30;  // a clear sky
  // Under -30 the cloud update fills the tip with conditions and takes the icon colour from the
  // third cloud bar.
  form->core().readings().show(&Station::UpdateCloudCondition);
  EXPECT_TRUE(icon->tip.startsWith(QStringLiteral("Vyk_Nimbrel: "))) << qPrintable(icon->tip);
  EXPECT_EQ(form->shellView().trayIcon.TrayIconColour, backColourRef(form->cycleView().runFrame().BarCloud[2]));
  form->shellView().mPopRestore_Click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return form->isVisible(); }, 2000));
  EXPECT_EQ(icon->tip, title);
  // Once restored, a pressure update leaves the title in the tip.
  form->core().readings().show(&Station::UpdatePressureCondition);  // not minimised: the program's icon stays
  EXPECT_EQ(icon->tip, title);
}

TEST(WindowShell, TheTemperatureGraphOpensTheLimitDialog) {
  auto form = vyk::test::loadedWindow();
  form->settingsModel().setValue(QStringLiteral("GraphTempMax"), 30);
  form->settingsModel().setValue(QStringLiteral("GraphTempMin"), -30);
  // The dialog is modal, so it is filled in and accepted from the timer while LblMore_Click waits.
  // The model then holds 25 and -5.
  auto seen = onNextModal([](QWidget* modal) {
    auto* d = qobject_cast<VykTempLimForm*>(modal);
    ASSERT_NE(d, nullptr);
    d->TempMax->setText(QStringLiteral("25"));
    d->TempMin->setText(QStringLiteral("-5"));
    d->ButtOK->click();
  });
  form->graphsView().LblMore_Click();
  EXPECT_EQ(*seen, QStringLiteral("VykTempLimForm"));
  EXPECT_EQ(form->settingsModel().number(QStringLiteral("GraphTempMax")), 25);
  EXPECT_EQ(form->settingsModel().number(QStringLiteral("GraphTempMin")), -5);
}

#include "window_shell_ui_test.moc"
