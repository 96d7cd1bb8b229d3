/*
 * Builds the modal first-run dialog in which the user picks a serial port from the platform's port
 * list, tests it, and picks a shared folder. Form_Load centres the dialog over the main window,
 * shows that window's NetPathMaster and reads the stored port index and line settings from the
 * settings store. Only the port test uses OpenPort and ClosePort, on the main window's own serial
 * port, and it leaves the port closed afterwards. Initialize writes the folder and the port index
 * through the main window's settings model, sets DeviceInitialized to 1 and accepts; Cancel sets
 * it to 0 and rejects.
 */
#include "dialogs/vyk_initial_form.h"

#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include "dialogs/browse_for_folder.h"
#include "platform/modal_dialog.h"
#include "platform/serial_port.h"
#include "base/helpers.h"
#include "settings/settings_model.h"
#include "base/setting_parsers.h"
#include "settings/settings_store.h"
#include "window/vyk_nimbrel_form.h"

namespace vyk {

VykInitialForm::VykInitialForm(VykNimbrelForm& mainForm, platform::SerialPort& port)
    : QDialog(&mainForm), main_(mainForm), port_(port) {
  setObjectName(QStringLiteral("VykInitialForm"));
  setWindowTitle(QStringLiteral("Select COM  port"));
  setModal(true);

  auto* grid = new QGridLayout(this);
  // Each row++ comes after the last widget of a row, which gives six rows: the port heading, the
  // port line, the test line, the folder heading, the path line and the buttons.
  int row = 0;
  grid->addWidget(new QLabel(QStringLiteral("RS232 communication port"), this), row++, 0, 1, 3);
  grid->addWidget(new QLabel(QStringLiteral("Serial Port"), this), row, 0);
  COMPort = new QComboBox(this);
  COMPort->setObjectName(QStringLiteral("COMPort"));
  COMPort->addItems(platform::portListEntries());
  grid->addWidget(COMPort, row, 1);
  LblLineSettings = new QLabel(this);
  LblLineSettings->setObjectName(QStringLiteral("LblLineSettings"));
  grid->addWidget(LblLineSettings, row++, 2);
  ButtCOMMTest = new QPushButton(QStringLiteral("Test Port"), this);
  ButtCOMMTest->setObjectName(QStringLiteral("ButtCOMMTest"));
  grid->addWidget(ButtCOMMTest, row, 0);
  StatMsg = new QLabel(this);
  StatMsg->setObjectName(QStringLiteral("StatMsg"));
  grid->addWidget(StatMsg, row++, 1, 1, 2);
  grid->addWidget(new QLabel(QStringLiteral("Network shared directory for data, graph images,etc."), this), row++, 0, 1, 3);
  ButtPATH = new QPushButton(QStringLiteral("Path"), this);
  ButtPATH->setObjectName(QStringLiteral("ButtPATH"));
  grid->addWidget(ButtPATH, row, 0);
  LBLPath = new QLabel(this);
  LBLPath->setObjectName(QStringLiteral("LBLPath"));
  grid->addWidget(LBLPath, row++, 1, 1, 2);
  ButtOK = new QPushButton(QStringLiteral("Initialize"), this);
  ButtOK->setObjectName(QStringLiteral("ButtOK"));
  ButtCancel = new QPushButton(QStringLiteral("Cancel"), this);
  ButtCancel->setObjectName(QStringLiteral("ButtCancel"));
  // With auto-default off, a button that takes the focus does not also become the one Enter
  // presses.
  ButtOK->setAutoDefault(false);
  ButtCancel->setAutoDefault(false);
  grid->addWidget(ButtOK, row, 1);
  grid->addWidget(ButtCancel, row++, 2);

  connect(ButtCOMMTest, &QPushButton::clicked, this, &VykInitialForm::ButtCOMMTest_Click);
  connect(ButtPATH, &QPushButton::clicked, this, &VykInitialForm::ButtPATH_Click);
  connect(ButtOK, &QPushButton::clicked, this, &VykInitialForm::ButtOK_Click);
  connect(ButtCancel, &QPushButton::clicked, this, &VykInitialForm::ButtCancel_Click);
  // Form_Load fills the widgets, so it can only run after all of them exist.
  Form_Load();
}

VykInitialForm::~VykInitialForm() = default;

int VykInitialForm::exec() { return platform::execModal(*this); }

void VykInitialForm::Form_Load() {
  // The dialog is sized first so that width() and height() below are its real size. For example, a
  // main window at left 100 and 800 wide and a dialog 400 wide put the dialog at x = 100 + (800 -
  // 400) / 2 = 300.
  adjustSize();
  const QRect mainRect = main_.frameGeometry();
  move(mainRect.left() + (mainRect.width() - width()) / 2, mainRect.top() + (mainRect.height() - height()) / 2);
  LBLPath->setText(main_.station.run.NetPathMaster);
  // The stored choices, not the window's current ones.
  const SettingsStore store;
  const QString communication = QString::fromLatin1(kSectionCommunication);
  // A missing or unparsable value gives 0. A stored "3", for example, selects the fourth entry of
  // the list.
  const qint16 index = ToInteger(store.ReadSetting(communication, QStringLiteral("Port"), "0"), 0,
                                 store.separators());
  // A stored index beyond the list falls back to the first port, which the
  // user sees and can change.
  COMPort->setCurrentIndex(index >= 0 && index < COMPort->count() ? index : 0);
  // When no value is stored, the test opens the port at 9600 baud, no parity, 8 data bits and 1
  // stop bit.
  PortLineSettings = store.ReadSetting(communication, QStringLiteral("RS232Setup"), "9600,n,8,1");
  LblLineSettings->setText(PortLineSettings);
}

// The checks run in order and the first one that fails sets the reason. True comes back only when
// every step succeeded, and then the port is left open, so the caller must close it.
bool VykInitialForm::OpenPort() {
  const QString entry = COMPort->currentText();
  QString why;
  const auto number = platform::portNumberFromEntry(entry);
  if (!number) {
    why = QStringLiteral("no serial port chosen");
  } else if (port_.isOpen()) {
    why = QStringLiteral("%1: the port is already open").arg(port_.devicePath());
  } else if (!port_.open(*number, PortLineSettings)) {
    why = port_.errorString();
  } else {
    // Receive notification is off and old input is discarded, so bytes that arrived before the
    // open are not seen as data.
    port_.setReceiveNotification(false);
    if (!port_.discardInput()) why = port_.errorString();
  }
  if (why.isEmpty()) return true;
  setLabelText(StatMsg, QStringLiteral("Serial port ") + entry + QStringLiteral(" error: ") + why, kColourRed);
  QApplication::beep();
  return false;
}

void VykInitialForm::ClosePort() {
  if (port_.isOpen()) port_.close();
}

void VykInitialForm::ButtCOMMTest_Click() {
  // A passing test only shows that the device path opens with these settings; the port is closed
  // again at once and no data is exchanged.
  if (!OpenPort()) return;
  ClosePort();
  setLabelText(StatMsg, QStringLiteral("Port can be opened, probably OK"), kColourDarkBlue);
}

void VykInitialForm::ButtPATH_Click() {
  const QString folder = VykNimbrelBas::BrowseForFolder(
      this, QStringLiteral("Select the shared folder to store the communication file."), LBLPath->text());
  // An empty result, as from a cancelled browse, keeps the folder shown before.
  if (!folder.isEmpty()) LBLPath->setText(folder);
}

void VykInitialForm::ButtOK_Click() {
  const QString folder = LBLPath->text();
  // Written through the window's settings, which show them on its controls;
  // no handler of the window runs.
  main_.setupNetwork->LblNetPath->setText(folder);
  for (const char* place : {"LblPathName.Caption", "GraphImagePath.Caption", "LblPathNameCCDAP4.Caption", "NetPathMaster"})
    main_.settingsModel().setValue(QLatin1String(place), folder);
  {
    const QSignalBlocker block(main_.setupDevice->COMPort);
    main_.settingsModel().setValue(QStringLiteral("COMPort.ListIndex"), COMPort->currentIndex());
  }
  // The state is set before accept() so that it holds when exec() returns to the caller.
  main_.station.run.DeviceInitialized = 1;
  accept();
}

void VykInitialForm::ButtCancel_Click() {
  main_.station.run.DeviceInitialized = 0;
  reject();
}

}  // namespace vyk
