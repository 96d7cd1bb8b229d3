#pragma once
// VykInitialForm, the first-run setup of a MASTER installation: the serial
// port of the sensor unit (with a test that only opens and closes it) and
// one shared folder for the network data file, the record file, the graph
// images and the data files for other programs.
//
// "Initialize" writes the choices into the main window and sets its
// installation state to 1; "Cancel" sets it to 0; closing the window any
// other way changes nothing. The initialisation step that opens the dialog
// decides what follows.

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QPushButton;

namespace vyk {
class VykNimbrelForm;
namespace platform {
class SerialPort;
}

class VykInitialForm : public QDialog {
  Q_OBJECT
 public:
  // The dialog works on the main window and tests ports with the given
  // serial port (the main window's own).
  VykInitialForm(VykNimbrelForm& mainForm, platform::SerialPort& port);
  ~VykInitialForm() override;

  QComboBox* COMPort = nullptr;       // the main window's port list, "COM1" .. "COM32"
  QLabel* LblLineSettings = nullptr;  // the line settings the port test applies
  QPushButton* ButtCOMMTest = nullptr;
  QLabel* StatMsg = nullptr;
  QPushButton* ButtPATH = nullptr;
  QLabel* LBLPath = nullptr;
  QPushButton* ButtOK = nullptr;      // "Initialize"
  QPushButton* ButtCancel = nullptr;

  QString PortLineSettings;

  void ButtCOMMTest_Click();
  void ButtPATH_Click();
  void ButtOK_Click();
  void ButtCancel_Click();

  // Modal, as a wait that a close of the program ends; the dialog then
  // closes as by its frame and changes nothing.
  int exec() override;

 private:
  void Form_Load();
  bool OpenPort();
  void ClosePort();

  VykNimbrelForm& main_;
  platform::SerialPort& port_;
};

}  // namespace vyk
