// The first-run dialog: what it reads when it opens, what Initialize, Cancel
// and a plain close leave in the main window, and the port test on a real
// pseudo-terminal port.

#include <gtest/gtest.h>

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "dialogs/vyk_initial_form.h"
#include "platform/serial_port.h"
#include "base/helpers.h"
#include "settings/settings_store.h"
#include "window/dialog_hosts.h"
#include "tests/support/main_window.h"
#include "tools/simunit/lib/simulated_unit.h"

using namespace vyk;

namespace {

// A fatal ASSERT inside this void helper returns only from the helper; the calling test goes on.
void store(const char* key, const QString& value) {
  SettingsStore s;
  ASSERT_TRUE(s.WriteSetting(QStringLiteral("Communication"), QString::fromLatin1(key), value));
}

// Each test gets its own main window and a port that is not open.
struct InitialForm : ::testing::Test {
  VykNimbrelForm main;
  platform::SerialPort port;
};

TEST_F(InitialForm, OpensWithTheStoredPortAndLineSettings) {
  struct Case {
    const char* port;        // nullptr: not stored
    const char* lineSettings;
    const char* shownPort;
    const char* shownSettings;
  };
  // The cases run in order against the same store. The port is kept as an index from 0, so "11"
  // shows COM12. A value beyond the list, or one that is not a number, shows COM1. The first case
  // stores nothing and gets the defaults.
  const Case cases[] = {
      {nullptr, nullptr, "COM1", "9600,n,8,1"},
      {"0", nullptr, "COM1", "9600,n,8,1"},
      {"11", "19200,e,7,2", "COM12", "19200,e,7,2"},
      // The line settings stored above stay.
      {"20", nullptr, "COM21", "19200,e,7,2"},  // the window's list reaches COM32 too
      {"31", nullptr, "COM32", "19200,e,7,2"},
      {"32", nullptr, "COM1", "19200,e,7,2"},  // beyond the list
      {"x", nullptr, "COM1", "19200,e,7,2"},
  };
  // The folder is set in the window's model; the dialog shows it in LBLPath.
  main.settingsModel().setValue(QStringLiteral("NetPathMaster"), QStringLiteral("/srv/shared"));
  for (const Case& c : cases) {
    if (c.port) store("Port", QString::fromLatin1(c.port));
    if (c.lineSettings) store("RS232Setup", QString::fromLatin1(c.lineSettings));
    main.settingsPanel().setupDevice().COMPort->setCurrentIndex(5);  // the window's own choice is not what the dialog shows
    VykInitialForm dialog(initialFormHost(main), port);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Select COM  port"));
    // The dialog's list is a copy of the window's, entry by entry.
    ASSERT_EQ(dialog.COMPort->count(), main.settingsPanel().setupDevice().COMPort->count());  // the window's list
    for (int i = 0; i < main.settingsPanel().setupDevice().COMPort->count(); ++i)
      EXPECT_EQ(dialog.COMPort->itemText(i), main.settingsPanel().setupDevice().COMPort->itemText(i));
    EXPECT_EQ(dialog.COMPort->currentText(), QString::fromLatin1(c.shownPort)) << (c.port ? c.port : "none");
    // The line settings reach both the dialog's member and its label.
    EXPECT_EQ(dialog.PortLineSettings, QString::fromLatin1(c.shownSettings));
    EXPECT_EQ(dialog.LblLineSettings->text(), QString::fromLatin1(c.shownSettings));
    EXPECT_EQ(dialog.LBLPath->text(), QStringLiteral("/srv/shared"));
  }
}

TEST_F(InitialForm, InitializeCancelAndCloseLeaveTheirState) {
  main.settingsModel().setValue(QStringLiteral("NetPathMaster"), QStringLiteral("/srv/old"));
  // Each of the four path labels is marked, so any write to it shows.
  for (QLabel* l : {main.outputsView().setupNetwork().LblNetPath, main.outputsView().setupNetwork().LblPathName, main.graphsView().setupGraph().GraphImagePath, main.outputsView().setupNetwork().LblPathNameCCDAP4})
    l->setText(QStringLiteral("untouched"));

  {
    // The counter is set to 3, so it is plain that the close box below leaves it as it was.
    main.core().settingsSource().setDeviceInitialized(3);
    VykInitialForm dialog(initialFormHost(main), port);
    dialog.close();  // the window's close box
    EXPECT_EQ(main.core().station().deviceInitialized(), 3);
    EXPECT_EQ(main.outputsView().setupNetwork().LblPathName->text(), QStringLiteral("untouched"));
  }
  {
    VykInitialForm dialog(initialFormHost(main), port);
    dialog.ButtCancel->click();
    // Cancel sets the counter to 0 but leaves the path labels alone.
    EXPECT_EQ(main.core().station().deviceInitialized(), 0);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_EQ(main.outputsView().setupNetwork().LblNetPath->text(), QStringLiteral("untouched"));
  }
  {
    // Initialize without choosing a folder: the folder shown, the old one.
    VykInitialForm dialog(initialFormHost(main), port);
    // Index 22 shows COM23, the choice the window's own list takes on OK.
    dialog.COMPort->setCurrentIndex(22);
    dialog.ButtOK->click();
    // Initialize sets the counter to 1 and copies the folder shown to all four labels and to
    // NetPathMaster.
    EXPECT_EQ(main.core().station().deviceInitialized(), 1);
    for (QLabel* l : {main.outputsView().setupNetwork().LblNetPath, main.outputsView().setupNetwork().LblPathName, main.graphsView().setupGraph().GraphImagePath, main.outputsView().setupNetwork().LblPathNameCCDAP4})
      EXPECT_EQ(l->text(), QStringLiteral("/srv/old")) << qPrintable(l->objectName());
    EXPECT_EQ(main.settingsModel().text(QStringLiteral("NetPathMaster")), QStringLiteral("/srv/old"));
    EXPECT_EQ(main.settingsPanel().setupDevice().COMPort->currentText(), QStringLiteral("COM23"));
  }
}

TEST_F(InitialForm, PortTestOpensAndClosesWithoutSendingAnything) {
  // The simulated unit listens under the ports folder, at the path of COM3.
  QDir().mkpath(platform::portsFolder());
  sim::SimulatedUnit unit((platform::portsFolder() + QStringLiteral("/COM3")).toStdString());
  ASSERT_TRUE(unit.start()) << unit.error();
  // Stored index 2 is COM3, the unit's port.
  store("Port", QStringLiteral("2"));
  VykInitialForm dialog(initialFormHost(main), port);
  dialog.ButtCOMMTest->click();
  // A port that opens is reported in dark blue, and the test closes it again, leaving `port` shut.
  EXPECT_EQ(dialog.StatMsg->text(), QStringLiteral("Port can be opened, probably OK"));
  EXPECT_EQ(dialog.StatMsg->palette().color(QPalette::WindowText), colorFromRef(kColourDarkBlue));
  EXPECT_FALSE(port.isOpen());
  // Deliberately a fixed wait: room for a wrongly sent command to arrive.
  QTest::qWait(50);
  // The unit received no command at all, so the test only opened and closed the port.
  EXPECT_TRUE(unit.commands().empty());

  // A port that is open already, and one that does not exist.
  ASSERT_TRUE(port.open(3, QStringLiteral("9600,n,8,1")));
  dialog.ButtCOMMTest->click();
  EXPECT_TRUE(dialog.StatMsg->text().startsWith(QStringLiteral("Serial port COM3 error: ")))
      << qPrintable(dialog.StatMsg->text());
  EXPECT_TRUE(port.isOpen()) << "a failed test closes nothing";
  port.close();
  // /dev/ttyS7 must be missing, so that index 7, COM8, cannot open. The message then names that
  // device path and is shown in red.
  ASSERT_FALSE(QFileInfo::exists(QStringLiteral("/dev/ttyS7")));
  dialog.COMPort->setCurrentIndex(7);
  dialog.ButtCOMMTest->click();
  EXPECT_TRUE(dialog.StatMsg->text().startsWith(QStringLiteral("Serial port COM8 error: ")))
      << qPrintable(dialog.StatMsg->text());
  EXPECT_TRUE(dialog.StatMsg->text().contains(QStringLiteral("/dev/ttyS7")));
  EXPECT_EQ(dialog.StatMsg->palette().color(QPalette::WindowText), colorFromRef(kColourRed));
}

}  // namespace
