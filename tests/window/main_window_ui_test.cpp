/*
 * Exercises the main window through Google Test by building a loaded window, or running
 * VykNimbrelBas::Main, and checking widgets, station state and files on disk. Each test drives the
 * window through the automation calls, the settings tree or one of the two close paths. The
 * settings file is expected to be absent until a close that is allowed writes it. The icon file
 * exists while the window is open and is gone after a successful close. A message box is answered
 * only if answerNextBox, or a queued timer, is armed before the call that raises it.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QGroupBox>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include "platform/free_image.h"
#include "platform/settings_tree.h"
#include "base/app_title.h"
#include "base/helpers.h"
#include "controls/vyk_error.h"
#include "controls/vyk_get_number.h"
#include "window/cycle_view.h"
#include "window/vyk_nimbrel_bas.h"
#include "window/form_automation.h"
#include "tests/support/main_window.h"
#include "tests/support/modal_boxes.h"
#include "tests/support/test_env.h"
#include "tests/support/test_files.h"
#include "tests/support/widget_colours.h"
#include "tests/support/loaded_window.h"

using vyk::VykNimbrelForm;
using vyk::test::answerNextBox;
using vyk::test::backColourOf;
using vyk::test::settingsFile;

TEST(MainWindow, LoadGivesTitleStartValuesAndIconFile) {
  vyk::ProgramState program;
  // The caption below shows how the parts 1, 5 and 7 are printed: as v1.05.007, with two digits
  // for the second part and three for the third.
  program.AppTitle = vyk::buildAppTitle(1, 5, 7);
  auto form = vyk::test::loadedWindow(&program);
  // The load applies the stored role once: the caption carries its word.
  EXPECT_EQ(form->windowTitle(), QStringLiteral("Vyk_Nimbrel MASTER (v1.05.007)"));
  // On failure, the streamed problems print one per line, so a broken key is named in the test
  // output.
  EXPECT_TRUE(form->settingsBinding().loadCompleted()) << qPrintable(form->settingsBinding().loadProblems().join('\n'));
  EXPECT_EQ(form->core().station().run.DeviceMode, QStringLiteral("MASTER"));
  EXPECT_EQ(form->core().station().unit.Value_HumidityRel, 50);
  EXPECT_EQ(form->core().station().unit.Value_RelPressure, 1000);
  EXPECT_EQ(form->core().station().conditions.Vyk_CloudCondition, 0);
  // The icon file is written at load time into the program folder, and the successful close at the
  // end must remove it again.
  EXPECT_TRUE(QFile::exists(form->core().iconFiles().iconPath()));
  EXPECT_TRUE(form->core().iconFiles().iconPath().startsWith(vyk::test::programDir()));
  EXPECT_TRUE(form->shellView().HelpFile.isEmpty());  // no help file in the program folder
  // qobject_cast gives nullptr when the warning widget is not a QLabel, so the ASSERT stops the
  // test before text() is called on it.
  auto* portCheck = qobject_cast<QLabel*>(form->cycleView().runFrame().WarningCOMPort);
  ASSERT_NE(portCheck, nullptr);
  EXPECT_EQ(portCheck->text(), QStringLiteral("Program checking COM port"));
  EXPECT_TRUE(form->close());
  EXPECT_FALSE(QFile::exists(form->core().iconFiles().iconPath()));
}

// The help file is found whatever its letter case, and F1 opens the file
// under the name it has in the folder.
TEST(MainWindow, HelpFileIsTakenFromTheProgramFolder) {
  // The file is created empty with an upper-case extension; the expected HelpFile keeps exactly
  // that case.
  QFile help(vyk::test::programDir() + QStringLiteral("/vyk_nimbrel.CHM"));
  ASSERT_TRUE(help.open(QIODevice::WriteOnly));
  help.close();
  auto form = vyk::test::loadedWindow();
  EXPECT_EQ(form->shellView().HelpFile, vyk::test::programDir() + QStringLiteral("/vyk_nimbrel.CHM"));
  EXPECT_TRUE(QFile::exists(form->shellView().HelpFile));
}

TEST(MainWindow, IconFilesGoToTheCacheWhenTheProgramFolderIsReadOnly) {
  // A program folder that cannot take files (a path under a plain file).
  QFile blocker(vyk::test::tempRoot() + QStringLiteral("/blocker"));
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  // Pointing VYK_PROGRAM_FOLDER below a plain file makes every write into it fail, which forces
  // the icon to fall back to the cache folder.
  qputenv("VYK_PROGRAM_FOLDER", (vyk::test::tempRoot() + QStringLiteral("/blocker/bin")).toLocal8Bit());
  auto form = vyk::test::loadedWindow();
  EXPECT_TRUE(form->settingsBinding().loadCompleted());
  EXPECT_TRUE(form->core().iconFiles().iconPath().startsWith(vyk::test::cacheHome())) << qPrintable(form->core().iconFiles().iconPath());
  EXPECT_TRUE(QFile::exists(form->core().iconFiles().iconPath()));
  form->close();
}

TEST(MainWindow, RegisterUsersCountsClientsAndLocksTheClose) {
  auto form = vyk::test::loadedWindow();
  // Stopped all along: with no client left the frame offers Start alone.
  struct Step { int delta; int count; bool frame; bool stop; bool exitEnabled; };
  // Each row gives the delta applied and the expected user count, COM frame visibility, Stop
  // visibility and whether exit is enabled. The deltas +1, +1, -1, -1, -1 give counts of 1, 2, 1,
  // 0, 0.
  const Step steps[] = {
      {+1, 1, true, false, false},
      {+1, 2, true, false, false},
      {-1, 1, true, false, false},
      {-1, 0, false, false, true},
      {-1, 0, false, false, true},  // never below 0
  };
  for (const auto& s : steps) {
    vyk::automation::RegisterUsers(form->automation(), s.delta);
    EXPECT_EQ(form->core().station().run.COMNoUsers, s.count);
    EXPECT_EQ(form->cycleView().runFrame().LblUsers->text(), QStringLiteral("Attached Users: %1").arg(s.count));
    EXPECT_EQ(form->cycleView().runFrame().FrameCOM->isVisibleTo(form.get()), s.frame) << s.count;
    EXPECT_EQ(form->cycleView().runFrame().ButtStop->isVisibleTo(form.get()), s.stop) << s.count;
    EXPECT_TRUE(form->cycleView().runFrame().ButtSTART->isVisibleTo(form.get())) << s.count;
    EXPECT_EQ(form->shellView().menus.mnuExit->isEnabled(), s.exitEnabled);
    EXPECT_EQ(form->shellView().menus.mPopExit->isEnabled(), s.exitEnabled);
    EXPECT_EQ(form->shellView().menus.mnuStart->isVisible(), s.exitEnabled);
    EXPECT_FALSE(form->shellView().menus.mnuStop->isVisible());  // stopped: only Start is offered
    // The title-bar close button follows the same rule as the Exit menu items: it is offered only
    // with no client attached.
    EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowCloseButtonHint), s.exitEnabled);
    EXPECT_TRUE(form->isVisible());
  }
}

TEST(MainWindow, FirstClientResetsTheCallCounters) {
  auto form = vyk::test::loadedWindow();
  // The counter is preset to 17 so that the reset is visible. Only the step from no client to one
  // client clears it, as the second call shows.
  form->comIndicator().ComCallCount = 17;
  form->cycleView().runFrame().COMCalls->setText(QStringLiteral("17"));
  vyk::automation::RegisterUsers(form->automation(), +1);
  EXPECT_EQ(form->comIndicator().ComCallCount, 0);
  EXPECT_EQ(form->cycleView().runFrame().COMCalls->text(), QStringLiteral(" "));
  EXPECT_EQ(form->cycleView().runFrame().COMPeriod->text(), QStringLiteral(" "));
  form->cycleView().runFrame().COMCalls->setText(QStringLiteral("5"));
  vyk::automation::RegisterUsers(form->automation(), +1);  // a second client changes only the label
  EXPECT_EQ(form->cycleView().runFrame().COMCalls->text(), QStringLiteral("5"));
}

TEST(MainWindow, BlinkLEDCOMAlternatesAndWraps) {
  auto form = vyk::test::loadedWindow();
  // The colours are named as backColourOf reports them. Each flash moves the lit lamp to the other
  // LED and counts one call, so two flashes show "2".
  const quint32 grey = 0xC0C0C0, yellow = 0x80FFFF;
  form->automation().flashComLamp(0x80FFFF, false);
  EXPECT_EQ(backColourOf(form->cycleView().runFrame().LEDCOM[0]), yellow);
  EXPECT_EQ(backColourOf(form->cycleView().runFrame().LEDCOM[1]), grey);
  form->automation().flashComLamp(0x80FFFF, false);
  EXPECT_EQ(backColourOf(form->cycleView().runFrame().LEDCOM[0]), grey);
  EXPECT_EQ(backColourOf(form->cycleView().runFrame().LEDCOM[1]), yellow);
  EXPECT_EQ(form->cycleView().runFrame().COMCalls->text(), QStringLiteral("2"));

  // From 9999, the next flash shows "0": the shown count wraps instead of reaching 10000.
  form->comIndicator().ComCallCount = 9999;
  form->automation().flashComLamp(0x80FFFF, false);
  EXPECT_EQ(form->cycleView().runFrame().COMCalls->text(), QStringLiteral("0"));

  // The period started 12500 ms ago. With true as the second argument, the period label shows
  // whole seconds truncated, so 12.5 s reads "12s".
  form->comIndicator().ComPeriodStart = vyk::NowMilliseconds() - 12500;
  form->automation().flashComLamp(0x80FFFF, true);
  EXPECT_EQ(form->cycleView().runFrame().COMPeriod->text(), QStringLiteral("12s"));
}

TEST(MainWindow, CloseWithAClientAttachedIsRefusedAndWritesNothing) {
  auto form = vyk::test::loadedWindow();
  vyk::automation::RegisterUsers(form->automation(), +1);
  // The answer is armed before close() so that the refusal box is accepted and its text captured.
  auto text = answerNextBox();
  EXPECT_FALSE(form->close());
  EXPECT_EQ(*text, QStringLiteral("There are other users present - cannot UNLOAD"));
  // A refused close writes no settings and leaves the icon file in place.
  EXPECT_FALSE(QFile::exists(settingsFile()));
  EXPECT_TRUE(QFile::exists(form->core().iconFiles().iconPath()));

  vyk::automation::RegisterUsers(form->automation(), -1);
  EXPECT_TRUE(form->close());
  EXPECT_TRUE(QFile::exists(settingsFile()));
}

// The system's order (a signal, the session's end) is not the close button:
// it closes and saves with a client attached, where the button refuses.
TEST(MainWindow, TheSystemsOrderClosesAndSavesWithAClientAttached) {
  auto form = vyk::test::loadedWindow();
  vyk::automation::RegisterUsers(form->automation(), +1);
  // The caption is set through the model under one key and read back from the saved tree under
  // "Description". The default "Clear" would appear only if the key were missing.
  form->settingsModel().setValue(QStringLiteral("ColorCloud(0).Caption"), QStringLiteral("Saved by the system's order"));
  auto text = answerNextBox();
  EXPECT_FALSE(form->close());
  EXPECT_EQ(*text, QStringLiteral("There are other users present - cannot UNLOAD"));
  EXPECT_FALSE(QFile::exists(settingsFile()));

  // This second armed answer stays empty unless closeOnSystemOrder raises a box of its own.
  auto refusal = answerNextBox();  // a refusal would show its box again
  EXPECT_TRUE(form->closeOnSystemOrder());
  EXPECT_TRUE(refusal->isEmpty()) << qPrintable(*refusal);
  EXPECT_FALSE(QFile::exists(form->core().iconFiles().iconPath()));
  const vyk::platform::SettingsTree saved(QStringLiteral("Vyk_Nimbrel"));
  EXPECT_EQ(saved.value(QStringLiteral("Description"), QStringLiteral("Clear")),
            QStringLiteral("Saved by the system's order"));
}

TEST(MainWindow, CloseSavesAndTheNextLoadReadsTheSameText) {
  {
    auto form = vyk::test::loadedWindow();
    form->settingsPanel().setupDevice().RefreshPeriod->setValue(30);
    form->settingsPanel().setupDevice().HeatOffValue->setValue(50);
    // The leading and trailing spaces must survive the save and the next load unchanged.
    form->outputsView().setupNetwork().FileNameCCDAP4->setText(QStringLiteral("  spaced.dat "));
    ASSERT_TRUE(form->close());
  }
  QFile f(settingsFile());
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray first = f.readAll();
  f.close();
  {
    auto form = vyk::test::loadedWindow();
    EXPECT_EQ(form->settingsPanel().setupDevice().RefreshPeriod->Value(), 30);
    EXPECT_EQ(form->settingsPanel().setupDevice().HeatOffValue->Value(), 50);
    EXPECT_EQ(form->outputsView().setupNetwork().FileNameCCDAP4->text(), QStringLiteral("  spaced.dat "));
    ASSERT_TRUE(form->close());
  }
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The second save, made from the values loaded back, must be byte-for-byte the same as the
  // first.
  EXPECT_EQ(f.readAll(), first);
}

TEST(MainWindow, AnUnreadableValueTakesItsDefaultAndTheLoadGoesOn) {
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  // "soon" is not a number, so RefreshPeriod falls back to 10 and the load records a problem
  // naming it. Timeout is still read as 7.
  ASSERT_TRUE(tree.setValues({{QStringLiteral("Communication"), QStringLiteral("RefreshPeriod"), QStringLiteral("soon")},
                              {QStringLiteral("Communication"), QStringLiteral("Timeout"), QStringLiteral("7")}}));
  auto form = vyk::test::loadedWindow();
  EXPECT_EQ(form->settingsPanel().setupDevice().RefreshPeriod->Value(), 10);
  EXPECT_EQ(form->settingsPanel().setupDevice().PORTTimeout->Value(), 7);
  EXPECT_TRUE(form->settingsBinding().loadProblems().join('\n').contains(QStringLiteral("RefreshPeriod")));
  EXPECT_TRUE(form->settingsBinding().loadCompleted());
}

TEST(MainWindow, FreeImageSwitchedOffIsNeverCalledAndHidesTheImageControls) {
  vyk::platform::SettingsTree tree(QStringLiteral("Vyk_Nimbrel"));
  ASSERT_TRUE(tree.setValue(QStringLiteral("FreeImage"), QStringLiteral("FreeImageUse"), QStringLiteral("False")));
  const int callsBefore = vyk::platform::FreeImageLibrary::callCount();
  // The program state is static because the window deletes itself on close and may still use it
  // afterwards.
  static vyk::ProgramState program;  // outlives the window, which deletes itself
  ASSERT_TRUE(VykNimbrelBas::Main(program));
  auto* form = VykNimbrelBas::mainForm();
  ASSERT_NE(form, nullptr);
  // Stopping the initialisation timer keeps the start-up sequence from running during the checks.
  form->core().cycle().TimerInitialization.stop();
  EXPECT_FALSE(program.FreeImageAvailable);
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);  // no message
  EXPECT_FALSE(form->graphsView().setupGraph().GraphCloudImage->isVisibleTo(form));
  EXPECT_EQ(form->graphsView().setupGraph().GraphCloudImage->checkState(), Qt::Unchecked);
  EXPECT_TRUE(form->graphsView().setupGraph().Label7[6]->text().isEmpty());
  EXPECT_TRUE(form->close());
  // Processing events lets the window's deferred deletion run before the library calls are
  // counted.
  QApplication::processEvents();
  EXPECT_EQ(vyk::platform::FreeImageLibrary::callCount(), callsBefore);
  EXPECT_EQ(vyk::platform::SettingsTree(QStringLiteral("Vyk_Nimbrel")).value(QStringLiteral("FreeImage"), QStringLiteral("FreeImageUse")),
            QStringLiteral("False"));  // read only, never rewritten
}

TEST(MainWindow, FreeImageThatCannotLoadShowsItsMessageAndTheProgramGoesOn) {
  // An installation that asks nothing at start: the initialisation may run
  // while the message is open (a slow start lets its timer come first).
  ASSERT_TRUE(vyk::platform::SettingsTree(QStringLiteral("Vyk_Nimbrel"))
                  .setValue(QStringLiteral("Electrical"), QStringLiteral("Initiliazed"), QStringLiteral("1")));
  qputenv("VYK_FREEIMAGE_LIBRARY", "libnot-there.so");
  std::shared_ptr<QString> text = std::make_shared<QString>();
  // A zero-delay timer fires only once an event loop runs, such as the one a modal message box
  // opens. It then records the box text and accepts the box so that Main can continue.
  QTimer::singleShot(0, [text] {
    if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
      *text = box->text();
      box->accept();
    }
  });
  static vyk::ProgramState program;  // outlives the window, which deletes itself
  ASSERT_TRUE(VykNimbrelBas::Main(program));
  // The variable is cleared after Main so that later tests load the library normally.
  qunsetenv("VYK_FREEIMAGE_LIBRARY");
  EXPECT_TRUE(text->startsWith(QStringLiteral("FreeImage.dll file must be present in directory\n\r")));
  auto* form = VykNimbrelBas::mainForm();
  ASSERT_NE(form, nullptr);
  form->core().cycle().TimerInitialization.stop();
  EXPECT_TRUE(form->isVisible());
  form->close();
}
